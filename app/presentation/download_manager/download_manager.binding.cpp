/*
 * Ties each download manager route to its screen and controller. A page function returns the
 * route, a factory for the screen and a binding, and the binding's callback registers a controller
 * factory with the registry, so no controller is built in this code itself.
 */
#include "app/presentation/download_manager/download_manager.binding.h"

#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/download_manager.screen.h"
#include "platform/registry/registry.h"

namespace app {

std::shared_ptr<platform::Binding> downloadManagerControllerBinding() {
    return platform::makeBinding([] {
        // Registered with lazyPut's defaults, unlike the section and reciter controllers, which
        // are marked recreatable.
        platform::Registry::instance().lazyPut<DownloadManagerController>([] { return std::make_shared<DownloadManagerController>(); });
    });
}

std::shared_ptr<platform::Binding> downloadManagerSectionControllerBinding() {
    return platform::makeBinding([] {
        // The factory passes no section, so the constructor gets nullopt and the same registration
        // serves whichever section is opened.
        platform::Registry::instance().lazyPut<DownloadManagerSectionController>(
            [] { return std::make_shared<DownloadManagerSectionController>(); }, {}, /*recreatable=*/true);
    });
}

std::shared_ptr<platform::Binding> downloadManagerAudioReciterControllerBinding() {
    return platform::makeBinding([] {
        platform::Registry::instance().lazyPut<DownloadManagerAudioReciterController>(
            [] { return std::make_shared<DownloadManagerAudioReciterController>(); }, {}, /*recreatable=*/true);
    });
}

platform::Page downloadManagerPage() {
    // The fields are positional: route, screen factory, binding, then an optional left empty. Each
    // run of the factory makes a new screen and hands back a raw pointer.
    return {QString::fromLatin1(kDownloadManagerRoute), [] { return new DownloadManagerScreen; }, downloadManagerControllerBinding(),
            std::nullopt};
}

platform::Page downloadManagerSectionPage() {
    return {QString::fromLatin1(kDownloadManagerSectionRoute), [] { return new DownloadManagerSectionScreen; },
            downloadManagerSectionControllerBinding(), std::nullopt};
}

platform::Page downloadManagerAudioReciterPage() {
    return {QString::fromLatin1(kDownloadManagerAudioReciterRoute), [] { return new DownloadManagerAudioReciterScreen; },
            downloadManagerAudioReciterControllerBinding(), std::nullopt};
}

}  // namespace app
