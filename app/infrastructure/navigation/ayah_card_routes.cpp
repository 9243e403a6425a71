/*
 * Builds the text of a shared verse and fills two callbacks on the shared AyahCardRoutes instance:
 * one launches the reader, the other sends that text over a method channel and reports the outcome
 * in a snackbar. The controller and the page service are looked up when a callback runs, so the
 * wiring itself does not need them registered.
 */
#include "app/infrastructure/navigation/ayah_card_routes.h"

#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "engine/channels.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

constexpr const char kShareChannel[] = "tavrel/share";

}  // namespace

QString mushafVerseShareText(const QuranAyah& verse) {
    QString surah = verse.surahName.value_or(QString());
    // The verse's own surah name wins; the cached chapters are only a fallback. Surahs count from
    // 1 and the list from 0, so surah 2 reads index 1, and the range check keeps 0 or a number
    // past the end out of the list.
    if (surah.isEmpty())
        if (auto* pages = platform::tryFind<MushafPageService>();
            pages && pages->cachedChapters() && verse.surah >= 1 && verse.surah <= pages->cachedChapters()->size())
            surah = (*pages->cachedChapters())[verse.surah - 1].name;
    const QString text = verse.uthmani.isEmpty() ? verse.text : verse.uthmani;
    // With no name from either source, the verse key stands in for the whole place line.
    const QString place = surah.isEmpty() ? verse.verseKey
                                          : QStringLiteral("سورة ") + surah + QStringLiteral(" ") +
                                                AppUtils::toArabicNumbers(verse.ayah);
    return QStringLiteral("﴿") + text + QStringLiteral("﴾\n") + place;
}

void wireAyahCardRoutes(engine::BinaryMessenger& messenger) {
    auto& routes = AyahCardRoutes::instance();
    routes.pushMushaf = [](const QString& source, int page, const QString& verseKey) {
        auto* main = platform::tryFind<MainController>();
        if (!main) return;
        MushafLaunch launch;
        launch.verseKey = verseKey;
        // A page outside 1 to 604 leaves the launch's page untouched; the verse key is passed
        // either way.
        if (page >= 1 && page <= 604) launch.page = page;
        main->pushMushaf(source, launch);
    };
    // The callback keeps this address beyond the present call, so the messenger must outlive every
    // share.
    engine::BinaryMessenger* channelHost = &messenger;
    routes.shareAyah = [channelHost](const QuranAyah& ayah, const std::optional<QVariantMap>&) {
        engine::MethodChannel channel(*channelHost, QString::fromLatin1(kShareChannel));
        channel.invokeMethod(QStringLiteral("shareText"), QVariantMap{{QStringLiteral("text"), mushafVerseShareText(ayah)}},
                             [](const engine::MethodResult& result) {
                                 // An error ends here with its own notice. On success, a missing
                                 // or different "method" counts as shared, not copied.
                                 if (!result.isSuccess()) return GetSnackbars::shortSnackbar(QStringLiteral("تعذّرت المشاركة"));
                                 const bool copied = result.value().toMap().value(QStringLiteral("method")) ==
                                                     QStringLiteral("clipboard");
                                 GetSnackbars::shortSnackbar(copied ? QStringLiteral("نُسخت الآية إلى الحافظة")
                                                                    : QStringLiteral("تمت المشاركة"));
                             });
    };
}

}  // namespace app
