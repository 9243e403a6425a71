/*
 * Supplies the picker's tab texts and its default data functions, each a coroutine that looks up
 * its service when it runs. The two searches and the root load answer with a Result, so a service
 * that is not registered comes back as a failure. The root summary and the surah names have no
 * error channel: a missing service, a logged exception and an absent answer all look alike to the
 * caller, as nullopt or an empty map.
 */
#include "app/presentation/share_picker/share_picker_state.h"

#include "app/data/services/offline_library.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "platform/registry/registry.h"

namespace app {

QString sharePickerTabLabel(SharePickerTab tab) { return tab == SharePickerTab::ayah ? QStringLiteral("آية") : QStringLiteral("جذر"); }

QString sharePickerTabHint(SharePickerTab tab) {
    return tab == SharePickerTab::ayah ? QStringLiteral("ابحث بكلمات الآية") : QStringLiteral("ابحث بجذر أو كلمة منه");
}

QString sharePickerTabEmptyHint(SharePickerTab tab) {
    return tab == SharePickerTab::ayah ? QStringLiteral("جرّب كلمة واحدة من الآية") : QStringLiteral("جرّب حروف الجذر مثل: ب ر ك");
}

QCoro::Task<Result<QList<QuranAyah>>> sharePickerSearchAyahs(QString text) {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return fail(UnknownFailure(QStringLiteral("QuranService is not registered")));
    auto searching = quran->searchAyahs(text, SearchMode::contains, false);
    co_return co_await std::move(searching);
}

QCoro::Task<Result<QList<RootSearchCard>>> sharePickerSearchRoots(QString text) {
    auto* search = platform::tryFind<SearchService>();
    if (!search) co_return fail(UnknownFailure(QStringLiteral("SearchService is not registered")));
    auto completing = search->autoComplete(text, false);
    const Result<QList<QuranWord>> words = co_await std::move(completing);
    // The failed word list has another value type than the card list, so its error is wrapped
    // again; the cards are then never built.
    if (!words) co_return fail(words.error());
    auto building = search->buildRootCards(*words, 12);
    co_return co_await std::move(building);
}

QCoro::Task<Result<RootSearchResult>> sharePickerLoadRoot(RootSearchCard card) {
    auto* search = platform::tryFind<SearchService>();
    if (!search) co_return fail(UnknownFailure(QStringLiteral("SearchService is not registered")));
    // The card's category chooses the path, not its text: a root card runs the full search, and a
    // card of another category is looked up with the same card.root string.
    if (card.category == WordCategory::root) {
        auto loading = search->search(card.root);
        co_return co_await std::move(loading);
    }
    auto loading = search->lookupAsmaHorof(card.root);
    co_return co_await std::move(loading);
}

QCoro::Task<std::optional<SharePickerRootSummary>> sharePickerLoadRootSummary(QString root) {
    if (!OfflineLibraryService::isRegistered()) co_return std::nullopt;
    try {
        auto loading = OfflineLibraryService::root(root);
        const std::optional<RootSearchResult> row = co_await std::move(loading);
        if (!row) co_return std::nullopt;
        SharePickerRootSummary s;
        s.occurrences = row->occurrencesCount;
        // The first meaning stands for the root. With no meanings, semantic stays unset and the
        // summary still carries the count.
        if (!row->semanticMeanings.isEmpty()) s.semantic = row->semanticMeanings.first();
        co_return s;
    } catch (const std::exception& e) {
        // After logging, control falls through to the nullopt below, so a caller sees a failed
        // read as a root without a summary.
        AppLog::error(QStringLiteral("SharePicker"), QStringLiteral("Could not summarise the root ") + root, QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<QMap<int, QString>> sharePickerSurahNames() {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return QMap<int, QString>{};
    try {
        auto loading = quran->surahs();
        platform::RxList<QuranSurah>* list = co_await std::move(loading);
        QMap<int, QString> names;
        // A null list gives an empty map. If an id came twice, the later name would replace the
        // earlier one.
        if (list)
            for (const QuranSurah& s : list->peek()) names.insert(s.id, s.name);
        co_return names;
    } catch (const std::exception& e) {
        AppLog::error(QStringLiteral("SharePicker"), QStringLiteral("Could not resolve the surah names"), QString::fromUtf8(e.what()));
    }
    co_return QMap<int, QString>{};
}

void sharePickerTrack(const QString& event, const std::optional<QVariantMap>& properties) {
    // Without a registered analytics service the event is dropped, so callers need no check of
    // their own.
    if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->capture(event, properties);
}

}  // namespace app
