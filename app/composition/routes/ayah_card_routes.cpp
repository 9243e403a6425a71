/*
 * Formats a verse as shareable text and connects the verse card's two actions to the rest of the
 * app. The wiring stores callbacks in the shared AyahCardRoutes instance, so it has to run before
 * a card's action is used. Each callback finds what it needs when it is invoked, not when it is
 * wired.
 */
#include "app/composition/routes/ayah_card_routes.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"
#include "engine/channels.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

QString mushafVerseShareText(const QuranAyah& verse) {
    QString surah = verse.surahName.value_or(QString());
    // Without a name on the verse, the cached chapter list supplies one. Surahs count from 1 and
    // the list from 0, so surah 2 reads index 1; the range check keeps 0 or a number past the end
    // from indexing it.
    if (surah.isEmpty())
        if (auto* pages = platform::tryFind<MushafPageService>();
            pages && pages->cachedChapters() && verse.surah >= 1 && verse.surah <= pages->cachedChapters()->size())
            surah = (*pages->cachedChapters())[verse.surah - 1].name;
    const QString text = verse.uthmani.isEmpty() ? verse.text : verse.uthmani;
    // If no name was found, the verse key stands in for the surah and number.
    const QString place = surah.isEmpty() ? verse.verseKey
                                          : QStringLiteral("سورة ") + surah + QStringLiteral(" ") +
                                                AppUtils::toArabicNumbers(verse.ayah);
    return QStringLiteral("﴿") + text + QStringLiteral("﴾\n") + place;
}

void wireAyahCardRoutes(engine::BinaryMessenger& messenger) {
    Q_UNUSED(messenger);  // the share sheet reaches the share plugin through ShareService
    auto& routes = AyahCardRoutes::instance();
    routes.pushMushaf = [](const QString& source, int page, const QString& verseKey) {
        auto* main = platform::tryFind<MainController>();
        if (!main) return;
        MushafLaunch launch;
        launch.verseKey = verseKey;
        // An invalid page leaves launch.page at its default, and the verse key alone says where to
        // open.
        if (quran::isPage(page)) launch.page = page;
        main->pushMushaf(source, launch);
    };
    // The card's share opens the share sheet: the verse, and the root of the page it is on.
    routes.shareAyah = [](const QuranAyah& ayah, const std::optional<RootShareData>& root) {
        platform::detach(showAyahShareSheet(ayah, root));
    };
}

}  // namespace app
