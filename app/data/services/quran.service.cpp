/*
 * Matches search words against verse tokens and fronts the repository for text, pages and
 * settings. Colours are QColor towards callers and ARGB numbers towards storage, converted here in
 * both directions. The last page and the khatma bookmark are observables created on first use from
 * the stored value; saving writes the repository first and then the observable. Index groups go
 * through a cache built on the repository's storage. Coroutines that touch members after an await
 * first check the shared alive flag.
 */
#include "app/data/services/quran.service.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/quran_settings.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace app {

namespace {

// Wide: a stored page is any number.
int clampPage(qint64 page) { return int(std::clamp<qint64>(page, quran::kFirstPage, quran::kPageCount)); }

// The direction matters: the verse token contains or starts with the query word, not the reverse.
// Both sides must already be folded alike, because the comparison itself is literal.
bool tokenMatches(const QString& token, const QString& word, SearchMode mode) {
    switch (mode) {
    case SearchMode::exact: return token == word;
    case SearchMode::contains: return token.contains(word);
    case SearchMode::startsWith: return token.startsWith(word);
    }
    return false;
}

// std::unique drops only neighbouring duplicates, so the sort has to come first: 3, 1, 3 becomes
// 1, 3, 3 and then 1, 3.
QList<int> sortedUnique(QList<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// An unset colour stays empty instead of turning into black. The cast keeps the low 32 bits, so
// opaque colours such as 0xFF112233 (4279312947), too large for a signed 32-bit int, come through
// whole. fromRgba keeps the alpha byte.
std::optional<QColor> colorOf(std::optional<qint64> argb) {
    if (!argb) return std::nullopt;
    return QColor::fromRgba(QRgb(quint32(*argb)));
}

QMap<QString, QColor> toColors(const QMap<QString, quint32>& map) {
    QMap<QString, QColor> out;
    for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), QColor::fromRgba(it.value()));
    return out;
}

// rgba() includes alpha, which the fromRgba calls above read back, so a translucent colour
// survives a save and a load.
QMap<QString, quint32> toArgb(const QMap<QString, QColor>& map) {
    QMap<QString, quint32> out;
    for (auto it = map.begin(); it != map.end(); ++it) out.insert(it.key(), it.value().rgba());
    return out;
}

// Appends in the order read, because entry order carries meaning here; a QMap would sort the
// entries by key.
OrderedEntries<QColor> toColors(const OrderedEntries<quint32>& entries) {
    OrderedEntries<QColor> out;
    for (const auto& [key, argb] : entries) out.append({key, QColor::fromRgba(argb)});
    return out;
}

OrderedEntries<quint32> toArgb(const OrderedEntries<QColor>& entries) {
    OrderedEntries<quint32> out;
    for (const auto& [key, color] : entries) out.append({key, color.rgba()});
    return out;
}

}  // namespace

// The count rises only after the vocative token has its own number, so it is the next token that
// repeats it. For the tokens "a", "يا", "b", "c" the numbers are 1, 2, 2, 3. The result has one
// number per token, which lets matchVerseWords index both lists alike.
QList<int> tokenWordNumbers(const QStringList& tokens) {
    QList<int> numbers;
    numbers.reserve(tokens.size());
    int vocatives = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        numbers.append(int(i) + 1 - vocatives);
        if (tokens[i] == QStringLiteral("يا")) ++vocatives;
    }
    return numbers;
}

// Without consecutiveWords, each query word must match some token, in any order, and all matching
// tokens are highlighted. With it, the words must match neighbouring tokens in query order. An
// empty query matches every verse with no highlights, so the caller rejects it beforehand.
std::optional<QList<int>> matchVerseWords(const QStringList& tokens, const QStringList& queryWords, SearchMode mode,
                                          bool consecutiveWords) {
    const QList<int> numbers = tokenWordNumbers(tokens);
    if (!consecutiveWords) {
        QList<int> found;
        for (const QString& word : queryWords) {
            bool any = false;
            for (qsizetype i = 0; i < tokens.size(); ++i) {
                if (tokenMatches(tokens[i], word, mode)) {
                    found.append(numbers[i]);
                    any = true;
                }
            }
            // One query word without a match rules out the whole verse, whatever the others found.
            if (!any) return std::nullopt;
        }
        // Two query words can hit the same token, and a vocative shares its number with its
        // follower, so duplicates are normal here.
        return sortedUnique(found);
    }
    // Slides a window of the query's length over the tokens; a query longer than the verse never
    // enters the loop. The first full match decides the result, so later runs in the verse are not
    // highlighted. With 5 tokens and 2 words, s runs from 0 to 3.
    for (qsizetype s = 0; s + queryWords.size() <= tokens.size(); ++s) {
        bool all = true;
        for (qsizetype j = 0; j < queryWords.size(); ++j) {
            if (!tokenMatches(tokens[s + j], queryWords[j], mode)) {
                all = false;
                break;
            }
        }
        if (all) {
            QList<int> found;
            for (qsizetype j = 0; j < queryWords.size(); ++j) found.append(numbers[s + j]);
            return sortedUnique(found);
        }
    }
    return std::nullopt;
}

// The repository must not be null, as its storage is fetched at once. It is not owned and has to
// outlive the service.
QuranService::QuranService(QuranRepository* repository)
    : repository_(repository), indexGroups_(std::make_unique<IndexGroupCache>(repository->storage())) {}

// Coroutines still suspended hold their own copy of this pointer, so they can read the flag after
// the members are gone.
QuranService::~QuranService() { *alive_ = false; }

QCoro::Task<platform::RxList<QuranSurah>*> QuranService::surahs() {
    // Copied into the coroutine frame before the await; reading alive_ afterwards would go through
    // a service that may be destroyed.
    const auto alive = alive_;
    auto task = repository_->getQuranSurahs();
    QList<QuranSurah> list = co_await std::move(task);
    if (!*alive) throw OwnerClosed();
    surahs_.assignAll(std::move(list));
    // The pointer leads to a member, so it is valid only while the service lives, and the next
    // call replaces the list's contents.
    co_return &surahs_;
}

// Like the other plain forwards, this returns the repository's task without a coroutine of its
// own, so nothing here touches the service after the call returns.
QCoro::Task<QList<QuranAyah>> QuranService::getAyahsById(int id) { return repository_->getAyahsById(id); }
QCoro::Task<QList<QuranAyah>> QuranService::getAyahsByVerseKey(QStringList keys) {
    return repository_->getAyahsByVerseKey(std::move(keys));
}
QCoro::Task<QList<QuranWord>> QuranService::getWordRange(int firstId, int lastId) {
    return repository_->getQuranWords(firstId, lastId);
}
QCoro::Task<QMap<int, PageStartInfo>> QuranService::getPageStartInfo() { return repository_->getPageStartInfo(); }
QCoro::Task<int> QuranService::getPageByAyah(int surah, int ayah) { return repository_->getPageByAyah(surah, ayah); }

// --- last page and khatma bookmark

int QuranService::getLastPage() const { return int(repository_->getLastPage().value_or(1)); }

// The repository receives the page as given, while observers see it clamped to
// kFirstPage..kPageCount.
void QuranService::saveLastPage(int page) {
    repository_->saveLastPage(page);
    lastOpenedPage().set(clampPage(page));
}

// Created on first use from the stored page, then kept. Later reads do not go back to storage, so
// changes must come through saveLastPage to be seen.
platform::Rx<int>& QuranService::lastOpenedPage() {
    if (!lastOpenedPage_) lastOpenedPage_ = std::make_unique<platform::Rx<int>>(clampPage(getLastPage()));
    return *lastOpenedPage_;
}

platform::Rx<std::optional<int>>& QuranService::khatmaaBookmarkPage() {
    if (!khatmaaBookmarkPage_) {
        std::optional<int> bookmark;
        if (const auto stored = repository_->getKhatmaaBookmarkPage()) {
            // The range is tested before the cast to int. A bad bookmark is removed, not clamped,
            // since clamping would mark a page nobody chose.
            if (*stored >= quran::kFirstPage && *stored <= quran::kPageCount) bookmark = int(*stored);
            else repository_->clearKhatmaaBookmarkPage();
        } else if (repository_->storage()->contains(QuranSettings::khatmaaBookmarkPage.storageKey())) {
            // Unreadable text: not a valid page either.
            repository_->clearKhatmaaBookmarkPage();
        }
        // Storage is read only this once; afterwards the save and clear methods keep the
        // observable and the stored value in step.
        khatmaaBookmarkPage_ = std::make_unique<platform::Rx<std::optional<int>>>(bookmark);
    }
    return *khatmaaBookmarkPage_;
}

// The page should lie within kFirstPage..kPageCount: it is not checked here, and the first read in
// a later service discards a stored value outside that range.
void QuranService::saveKhatmaaBookmarkPage(int page) {
    repository_->saveKhatmaaBookmarkPage(page);
    khatmaaBookmarkPage().set(page);
}

void QuranService::clearKhatmaaBookmarkPage() {
    repository_->clearKhatmaaBookmarkPage();
    khatmaaBookmarkPage().set(std::nullopt);
}

// An empty bookmark equals no page, so toggling then saves. With page 50 marked, toggling 50
// clears it and toggling 51 moves it to 51.
void QuranService::toggleKhatmaaBookmarkForPage(int page) {
    if (khatmaaBookmarkPage().peek() == page) clearKhatmaaBookmarkPage();
    else saveKhatmaaBookmarkPage(page);
}

// --- settings

bool QuranService::getShowOccurrenceNumbers() const { return repository_->getShowOccurrenceNumbers(); }
QCoro::Task<> QuranService::saveShowOccurrenceNumbers(bool v) { return repository_->saveShowOccurrenceNumbers(v); }
bool QuranService::getShowOccurrenceNumbersForFunctional() const {
    return repository_->getShowOccurrenceNumbersForFunctional();
}
QCoro::Task<> QuranService::saveShowOccurrenceNumbersForFunctional(bool v) {
    return repository_->saveShowOccurrenceNumbersForFunctional(v);
}
bool QuranService::getColorFunctionalWords() const { return repository_->getColorFunctionalWords(); }
QCoro::Task<> QuranService::saveColorFunctionalWords(bool v) { return repository_->saveColorFunctionalWords(v); }
std::optional<QColor> QuranService::getFunctionalWordsColor() const {
    return colorOf(repository_->getFunctionalWordsColor());
}
QCoro::Task<> QuranService::saveFunctionalWordsColor(QColor c) { return repository_->saveFunctionalWordsColor(c.rgba()); }
std::optional<QColor> QuranService::getOccurrenceNumbersTextColor() const {
    return colorOf(repository_->getOccurrenceNumbersTextColor());
}
QCoro::Task<> QuranService::saveOccurrenceNumbersTextColor(QColor c) {
    return repository_->saveOccurrenceNumbersTextColor(c.rgba());
}
std::optional<QColor> QuranService::getAyahEndingsColor() const { return colorOf(repository_->getAyahEndingsColor()); }
QCoro::Task<> QuranService::saveAyahEndingsColor() { return repository_->saveAyahEndingsColor(); }
QCoro::Task<OrderedEntries<bool>> QuranService::getRootEnabled() { return repository_->getRootEnabled(); }
QCoro::Task<> QuranService::saveRootEnabled(OrderedEntries<bool> v) { return repository_->saveRootEnabled(std::move(v)); }
// A coroutine, unlike the plain forwards, because the colours are converted after the await. That
// step uses only the local result, so no alive check is needed.
QCoro::Task<OrderedEntries<QColor>> QuranService::getRootColors() {
    auto task = repository_->getRootColors();
    const auto argb = co_await std::move(task);
    co_return toColors(argb);
}
QCoro::Task<> QuranService::saveRootColors(OrderedEntries<QColor> v) { return repository_->saveRootColors(toArgb(v)); }
QCoro::Task<OrderedEntries<QColor>> QuranService::getOccurrencesColors() {
    auto task = repository_->getOccurrencesColors();
    const auto argb = co_await std::move(task);
    co_return toColors(argb);
}
QCoro::Task<> QuranService::saveOccurrencesColors(OrderedEntries<QColor> v) {
    return repository_->saveOccurrencesColors(toArgb(v));
}
QCoro::Task<OrderedEntries<bool>> QuranService::getSelectedColorOccurences() {
    return repository_->getSelectedColorOccurences();
}
QCoro::Task<> QuranService::saveColorOccurences(OrderedEntries<bool> v) {
    return repository_->saveColorOccurences(std::move(v));
}
// With nothing stored the result stays empty rather than 0, so the caller can tell an unset theme
// from a chosen one.
std::optional<int> QuranService::getQuranThemeLight() const {
    const auto v = repository_->getQuranThemeLight();
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}
std::optional<int> QuranService::getQuranThemeDark() const {
    const auto v = repository_->getQuranThemeDark();
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}
QCoro::Task<std::optional<QString>> QuranService::getAyahShareStyle() { return repository_->getAyahShareStyle(); }
QCoro::Task<> QuranService::saveAyahShareStyle(QString n) { return repository_->saveAyahShareStyle(std::move(n)); }
QCoro::Task<std::optional<QString>> QuranService::getRootShareStyle() { return repository_->getRootShareStyle(); }
QCoro::Task<> QuranService::saveRootShareStyle(QString n) { return repository_->saveRootShareStyle(std::move(n)); }
QCoro::Task<std::optional<QString>> QuranService::getAyahShareReciter() { return repository_->getAyahShareReciter(); }
QCoro::Task<> QuranService::saveAyahShareReciter(QString id) { return repository_->saveAyahShareReciter(std::move(id)); }

// --- index groups

QCoro::Task<QMap<QString, QColor>> QuranService::getIndexGroupColors() {
    auto task = indexGroups_->getIndexGroupColors();
    const auto argb = co_await std::move(task);
    co_return toColors(argb);
}
QCoro::Task<QMap<QString, QStringList>> QuranService::getIndexGroupRoots() { return indexGroups_->getIndexGroupRoots(); }
QCoro::Task<QMap<QString, QString>> QuranService::getIndexGroupNames() { return indexGroups_->getIndexGroupNames(); }
QCoro::Task<QMap<QString, QString>> QuranService::getIndexGroupType() { return indexGroups_->getIndexGroupType(); }
QCoro::Task<QMap<QString, QString>> QuranService::getIndexGroupId() { return indexGroups_->getIndexGroupId(); }
QCoro::Task<QMap<QString, bool>> QuranService::getIndexGroupEnabled() { return indexGroups_->getIndexGroupEnabled(); }
QCoro::Task<> QuranService::saveIndexGroupColors(QMap<QString, QColor> colors) {
    // Only the colours need converting; the cache takes them as ARGB numbers.
    return indexGroups_->saveIndexGroupColors(toArgb(colors));
}
QCoro::Task<> QuranService::saveIndexGroupsFull(QMap<QString, QColor> colors, QMap<QString, QStringList> roots,
                                                QMap<QString, QString> names, QMap<QString, QString> kinds,
                                                QMap<QString, QString> ids) {
    return indexGroups_->saveIndexGroupsFull(toArgb(colors), std::move(roots), std::move(names), std::move(kinds),
                                             std::move(ids));
}
QCoro::Task<> QuranService::saveIndexGroupEnabled(QMap<QString, bool> enabled) {
    return indexGroups_->saveIndexGroupEnabled(std::move(enabled));
}

}  // namespace app
