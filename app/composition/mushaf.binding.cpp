/*
 * Builds the binding that registers the mushaf reader's controllers. Running it only stores
 * factories; the first lookup of a type runs its factory, which looks up its own dependencies and
 * so pulls in the other controllers it needs. MushafController sits at the centre: the minimap,
 * navigation and audio highlight controllers receive it, and the handler for new arguments
 * forwards to it. The page and Quran services have to be registered elsewhere, while audio is
 * optional.
 */
#include "app/composition/mushaf.binding.h"

#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/presentation/ayah_actions/ayah_actions_host.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// The open reader as the shell's launcher sees it. A separate object: registering the reader
// controller itself under a second key would run its hooks twice.
class ReaderArgsForwarder final : public MushafArgsHandler {
public:
    explicit ReaderArgsForwarder(std::weak_ptr<MushafController> reader) : reader_(std::move(reader)) {}
    void handleArgs(const MushafScreenArgs& args) override {
        // Arguments that arrive after the reader is destroyed or closed are dropped silently. The
        // locked pointer keeps the reader alive for the length of the call.
        if (auto reader = reader_.lock(); reader && !reader->isClosed()) reader->handleArgs(args);
    }

private:
    // Weak, so that a forwarder still held somewhere doesn't keep a removed reader alive.
    std::weak_ptr<MushafController> reader_;
};

// Gives the arguments of the route that is current at the moment of the call, or an invalid
// QVariant when there is no navigator.
QVariant currentArguments() {
    auto* nav = platform::Nav::tryInstance();
    return nav ? nav->current().argument : QVariant();
}

}  // namespace

std::shared_ptr<platform::Binding> mushafBinding() {
    return platform::makeBinding([] {
        auto& r = platform::Registry::instance();
        r.lazyPut<MushafViewController>(
            [] { return std::make_shared<MushafViewController>(MushafViewSettingsService::app()); });
        r.lazyPut<MushafSelectionController>([] { return std::make_shared<MushafSelectionController>(); });
        r.lazyPut<MushafAyahActionsHost>([] { return std::make_shared<AyahActionsHost>(); });
        // The route's arguments are read when this factory runs, not when the binding does, so the
        // first lookup has to happen while the reader's route is the current one.
        r.lazyPut<MushafController>([] {
            auto reader = std::make_shared<MushafController>(platform::find<MushafPageService>(),
                                                             platform::find<QuranService>(), currentArguments());
            // Route arguments that ask for the word colouring open its sheet.
            reader->coloringSheetOpener = [](std::optional<int> tab) { openColoringSheet(tab); };
            return reader;
        });
        // Registered under the interface type, which is the key the launcher must look up. Making
        // the forwarder also makes the reader if it doesn't exist yet.
        r.lazyPut<MushafArgsHandler>([] {
            return std::make_shared<ReaderArgsForwarder>(platform::Registry::instance().findShared<MushafController>());
        });
        r.lazyPut<MushafMinimapController>(
            [] { return std::make_shared<MushafMinimapController>(platform::find<MushafController>()); });
        r.lazyPut<MushafNavigationController>([] {
            return std::make_shared<MushafNavigationController>(platform::find<QuranService>(),
                                                                platform::find<MushafPageService>(),
                                                                platform::find<MushafController>());
        });
        r.lazyPut<MushafSearchController>([] {
            return std::make_shared<MushafSearchController>(platform::find<QuranService>(),
                                                            platform::find<MushafPageService>());
        });
        // This return leaves the whole binding, so a registration that doesn't depend on audio
        // belongs above it.
        if (!r.isRegistered<MushafAudioService>()) return;  // no recitation without the audio service
        r.lazyPut<MushafAudioHighlightController>([] {
            auto* selection = platform::find<MushafSelectionController>();
            // MushafAudioMarks takes the addresses of two values reached through the selection
            // controller, so that controller must outlive the use the highlight controller makes
            // of them.
            return std::make_shared<MushafAudioHighlightController>(
                platform::find<MushafAudioService>(), platform::find<MushafPageService>(),
                platform::find<MushafController>(), MushafAudioMarks{&selection->audioVerse(), &selection->audioWord()});
        });
    });
}

}  // namespace app
