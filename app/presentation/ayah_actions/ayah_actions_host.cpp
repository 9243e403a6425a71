/*
 * Serves the reader's verse actions by passing each request on to the registry, a sheet or the
 * root page. Preview controllers live in the global registry under the caller's tag, so creating,
 * querying and removing one need the same tag. The root read from a preview travels as a QVariant
 * and comes back through share, which unpacks it. Showing and sharing wait on the sheet's own
 * task, while opening a root is started and left to run.
 */
#include "app/presentation/ayah_actions/ayah_actions_host.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QClipboard>
#include <QGuiApplication>

namespace app {

void AyahActionsHost::createRootPreview(const QString& tag) {
    auto& r = platform::Registry::instance();
    r.put(std::make_shared<AyahRootPreviewController>(platform::tryFind<SearchService>(),
                                                      platform::tryFind<LearningService>(),
                                                      platform::tryFind<QuranService>()),
          tag);
}

void AyahActionsHost::removeRootPreview(const QString& tag) {
    platform::Registry::instance().remove<AyahRootPreviewController>(tag, true);
}

bool AyahActionsHost::hasRootPreview(const QString& tag) const {
    return platform::Registry::instance().isRegistered<AyahRootPreviewController>(tag);
}

QVariant AyahActionsHost::rootResultOf(const QString& tag) const {
    // A tag without a preview and a preview without a root both give an invalid QVariant, which
    // share reads as no record.
    auto* preview = platform::tryFind<AyahRootPreviewController>(tag);
    if (!preview || !preview->root.peek()) return {};
    return QVariant::fromValue(preview->root.peek());
}

QCoro::Task<> AyahActionsHost::showSheet(std::shared_ptr<MushafAyahActions> sheet) {
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom);
    // An opacity of 0.32 gives 255 * 0.32 = 81.6, cut to an alpha of 81.
    options.barrierColor = QColor(0, 0, 0, int(255 * kBarrierOpacity));
    auto shown = showAppSheet([sheet] { return new AyahActionsBottomSheet(sheet); }, options);
    co_await std::move(shown);
}

void AyahActionsHost::openRoot(const QString& base, WordType category) {
    const WordCategory c = category == WordType::name   ? WordCategory::name
                           : category == WordType::harf ? WordCategory::harf
                                                        : WordCategory::root;
    platform::detach(openRootDetails(base, c));
}

QCoro::Task<> AyahActionsHost::share(QuranAyah verse, QVariant rootResult, QString rootText, bool asRoot, QList<QuranWord> words) {
    // Only a QVariant holding exactly the optional type that rootResultOf packs is unpacked;
    // anything else leaves the record empty.
    std::optional<RootSearchResult> record;
    if (rootResult.metaType() == QMetaType::fromType<std::optional<RootSearchResult>>())
        record = rootResult.value<std::optional<RootSearchResult>>();
    std::optional<RootShareData> root = mushafShareRoot(verse, record, rootText, words);
    // Chosen before root is moved into the call below. Asking for the root tab when there is no
    // root falls back to the verse tab.
    const AyahShareTab tab = asRoot && root ? AyahShareTab::root : AyahShareTab::ayah;
    auto shown = showAyahShareSheet(verse, std::move(root), tab);
    co_await std::move(shown);
}

}  // namespace app
