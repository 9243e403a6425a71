/*
 * Answers a query along two paths. Chapter names are matched on the spot against the cached
 * chapters, while verses come from the Quran service through the coroutine searchAyahs. A text
 * change refreshes the names and restarts the timer that leads to startSearch; option changes call
 * startSearch directly. searchAyahs takes its query, option and mode as values, and searchRequest_
 * ties each answer to the search that asked for it. Answers are grouped and sorted in a local list
 * and published at the end.
 */
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

namespace {

const QString kSurahWord = QString::fromUtf8("سورة");
constexpr SearchMode kModes[] = {SearchMode::exact, SearchMode::contains, SearchMode::startsWith};

using platform::detach;

// A leading surah word is cut after folding. A query of that word alone comes out empty and falls
// under the two-character minimum in updateSurahMatches.
QString normalizedName(const QString& text) {
    QString t = normalizeArabicRoot(text);
    if (t.startsWith(kSurahWord)) t = t.mid(kSurahWord.size()).trimmed();
    return t;
}

}  // namespace

MushafSearchController::MushafSearchController(QuranService* quran, MushafPageService* pages, QObject* parent)
    : platform::Controller(parent), quran_(quran), pages_(pages) {}

MushafSearchController::~MushafSearchController() = default;

void MushafSearchController::onClose() { cancelDebounce(); }

void MushafSearchController::cancelDebounce() {
    // The member is emptied before the cancel, so debouncePending() turns false and the same id is
    // never cancelled twice.
    if (debounceTimer_) platform::Clock::current().cancel(*std::exchange(debounceTimer_, std::nullopt));
}

SearchMode MushafSearchController::searchMode() const {
    // searchModeIndex is a public field, so the index is clamped again here: a 7 written directly
    // reads entry 2, startsWith, instead of running past the table.
    return kModes[std::clamp(searchModeIndex.peek(), 0, 2)];
}

void MushafSearchController::open() {
    isOpen = true;
    pullProgressRx = 1.0;
}

void MushafSearchController::close() {
    isOpen = false;
    pullProgressRx = 0.0;
}

void MushafSearchController::dragUpdate(double fraction) { pullProgressRx = std::clamp(fraction, 0.0, 1.0); }

void MushafSearchController::dragEnd(bool openIt) {
    if (!openIt) return close();
    if (auto* analytics = platform::tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("mushaf_pull_search_opened"));
    open();
}

void MushafSearchController::onSearchTextChanged(const QString& text) {
    queryText = text;
    updateSurahMatches(text.trimmed());
    cancelDebounce();
    // A timer that fires after the panel closed still searches: the results wait for its return.
    debounceTimer_ = platform::Clock::current().singleShot(kDebounceMs, this, [this] {
        // The id is spent once the timer fires; keeping it would leave debouncePending() true.
        debounceTimer_.reset();
        startSearch(trimmedQuery());
    });
}

void MushafSearchController::setSearchModeIndex(int index) {
    searchModeIndex = std::clamp(index, 0, 2);
    // A short query goes through too: searchAyahs then clears the results instead of asking the
    // service.
    startSearch(trimmedQuery());
}

void MushafSearchController::toggleConsecutiveWords() {
    consecutiveWords = !consecutiveWords.peek();
    if (trimmedQuery().size() >= 2) startSearch(trimmedQuery());
}

void MushafSearchController::startSearch(const QString& query) {
    detach(searchAyahs(query, consecutiveWords.peek(), searchMode()));
}

QCoro::Task<> MushafSearchController::searchAyahs(QString query, bool consecutive, SearchMode mode) {
    auto alive = keepAlive();
    updateSurahMatches(query);
    // Numbered: an older search that answers late is dropped, also after a clear.
    const int request = ++searchRequest_;
    if (query.size() <= 1) {
        resultCount = 0;
        resultsBySurah = MushafSearchGroups{};
        co_return;
    }
    ++searchesStarted_;
    auto searching = quran_->searchAyahs(query, mode, consecutive);
    const Result<QList<QuranAyah>> result = co_await std::move(searching);
    // Either check can fail only because of the wait: the controller was closed, or a newer search
    // raised the number.
    if (isClosed() || request != searchRequest_) co_return;
    if (!result) co_return;  // the previous results stay
    const auto& chapters = pages_->cachedChapters();
    MushafSearchGroups groups;
    for (const QuranAyah& verse : *result) {
        // Surah numbers start at 1 and the list at 0, so surah 2 reads at(1). Without cached
        // chapters, or with a number outside them, the number itself becomes the group's name.
        const bool named = chapters && quran::isSurah(verse.surah) && verse.surah <= chapters->size();
        const QString name = named ? chapters->at(verse.surah - 1).name : QString::number(verse.surah);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
        if (group == groups.end()) {
            groups.append({name, {}});
            group = groups.end() - 1;
        }
        group->second.append(verse);
    }
    // The sort is stable: verses on pages 5, 3, 5 become 3, 5, 5, with the two on page 5 still in
    // the service's order.
    for (auto& group : groups)
        std::stable_sort(group.second.begin(), group.second.end(),
                         [](const QuranAyah& a, const QuranAyah& b) { return a.page < b.page; });
    resultCount = int(result->size());
    resultsBySurah = std::move(groups);
}

void MushafSearchController::updateSurahMatches(const QString& text) {
    const QString t = normalizedName(text);
    const auto& chapters = pages_->cachedChapters();
    if (!chapters || t.size() < 2) {
        surahMatches.clear();  // publishes only when there was something
        return;
    }
    QList<QuranSurah> begins;
    QList<QuranSurah> contains;
    for (const QuranSurah& surah : *chapters) {
        const QString name = normalizeArabicRoot(surah.name);
        if (name.startsWith(t)) begins.append(surah);
        else if (name.contains(t)) contains.append(surah);
        // Three names that begin with the text fill the list, and they rank before names that only
        // contain it, so the scan can stop.
        if (begins.size() >= kMaxSurahMatches) break;
    }
    QList<QuranSurah> matches = begins + contains;
    // Two beginnings and four containing names make six, cut to both beginnings and the first
    // containing one. The minimum matters for short lists, which resize would otherwise pad with
    // blank surahs.
    matches.resize(std::min<qsizetype>(matches.size(), kMaxSurahMatches));
    if (matches.isEmpty() && surahMatches.peek().isEmpty()) return;
    surahMatches.assignAll(std::move(matches));
}

}  // namespace app
