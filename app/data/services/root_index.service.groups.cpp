// The groupings of the root index: the catalogue indexes recognised by their names (the
// alphabetical one, and the surah and juz ones whose groups are titled by surah or juz), and the
// flat topic list.
#include "app/data/services/root_index.service.h"

#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/utils/digits.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

namespace app {

namespace {

// The text is taken by value because remove() edits it in place; the pattern is compiled once and
// reused.
QString withoutSpaces(QString text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.remove(spaces);
}

// Catalogue order decides, not marker order: the first index whose folded name contains one of the
// markers is returned, even when a later index matches an earlier marker. The markers themselves
// are compared as written, so a new one can match only if it has no spaces and is spelled as
// normalizeArabicForSearch leaves the text.
std::optional<TopicIndexModel> findByMarkers(const QList<TopicIndexModel>& indexes, const QStringList& markers) {
    for (const TopicIndexModel& index : indexes) {
        if (index.name.isEmpty()) continue;
        const QString folded = withoutSpaces(normalizeArabicForSearch(index.name));
        for (const QString& marker : markers)
            if (folded.contains(marker)) return index;
    }
    return std::nullopt;
}

// The main groups and the distinctive ones of a surah or juz index.
struct ChosenGroups {
    QList<RootTopicItemModel> main;
    QList<RootTopicItemModel> distinctive;
};

// Picks at most two types: the first whose name carries a distinctive marker, and the first of the
// others as the main one. With the distinctive type at position 0 and a plain one at 1, main
// becomes 1; a third type is not used. An index without types gives its flat topicItems as the
// main groups.
ChosenGroups chooseGroups(const RootTopicsByIndexModel& index) {
    if (index.types.isEmpty()) return {index.topicItems, {}};
    const QStringList markers = {QStringLiteral("مميز"), QStringLiteral("مميزه"), QStringLiteral("تمييز")};
    int distinctive = -1;
    for (int i = 0; i < index.types.size(); ++i)
        if (containsAnyNormalized(index.types[i].typeName, markers)) {
            distinctive = i;
            break;
        }
    // Zero stands when the loop finds no other type, so an index whose single type is the
    // distinctive one gives the same topics for both lists.
    int main = 0;
    for (int i = 0; i < index.types.size(); ++i)
        if (i != distinctive) {
            main = i;
            break;
        }
    return {index.types[main].topics, distinctive >= 0 ? index.types[distinctive].topics : QList<RootTopicItemModel>()};
}

// Number to roots in first-seen order of the numbers; a later group of a number replaces the roots.
using NumberedRoots = std::vector<std::pair<int, QList<RootModel>>>;

// NumberOf is a template parameter so that a capturing lambda (surahs) and a plain static function
// (juz) both fit. Groups whose title yields no number are dropped. Titles numbered 3, 1, 3 give
// two entries, 3 then 1, with 3 holding the roots of the last group.
template <typename NumberOf>
NumberedRoots numbered(const QList<RootTopicItemModel>& groups, NumberOf numberOf) {
    NumberedRoots out;
    for (const RootTopicItemModel& group : groups) {
        const std::optional<int> number = numberOf(group.topic);
        if (!number) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == *number; });
        if (it == out.end()) out.emplace_back(*number, group.roots);
        else it->second = group.roots;
    }
    return out;
}

// Works on its own copy, so the caller's list keeps its order. The sort is stable: roots with
// equal counts stay in the order the index gave them.
QList<RootModel> byCountDescending(QList<RootModel> roots) {
    std::stable_sort(roots.begin(), roots.end(), [](const RootModel& a, const RootModel& b) { return a.count > b.count; });
    return roots;
}

// A number that is absent gives an empty list, which is how a surah or juz without distinctive
// roots ends up with none.
QList<RootModel> rootsOf(const NumberedRoots& map, int number) {
    for (const auto& [n, roots] : map)
        if (n == number) return roots;
    return {};
}

}  // namespace

std::optional<TopicIndexModel> RootIndexService::findAlphabetTopicIndex(const QList<TopicIndexModel>& indexes) {
    return findByMarkers(indexes, {QStringLiteral("ابجدي")});
}

std::optional<TopicIndexModel> RootIndexService::findSurahTopicIndex(const QList<TopicIndexModel>& indexes) {
    return findByMarkers(indexes, {QStringLiteral("سور"), QStringLiteral("سوره")});
}

std::optional<TopicIndexModel> RootIndexService::findJuzTopicIndex(const QList<TopicIndexModel>& indexes) {
    return findByMarkers(indexes, {QStringLiteral("اجزاء"), QStringLiteral("اجزا"), QStringLiteral("جزء")});
}

// Both sides of a name match go through here: the surah names in surahNumbersByFoldedName and the
// topic titles in quranOrderOfTopic. A change to the folding must keep serving both, or titles
// stop matching.
QString RootIndexService::foldSurahName(const QString& text) {
    QString folded = withoutSpaces(normalizeArabicForSearch(text));
    // The four-letter prefix is tested before the three-letter one it contains. For the folded
    // text "سورهالبقره" this leaves "البقره"; the shorter test first would leave "هالبقره", which
    // matches no name.
    if (folded.startsWith(QStringLiteral("سوره"))) return folded.mid(4);
    if (folded.startsWith(QStringLiteral("سور"))) return folded.mid(3);
    return folded;
}

// Only the first run counts and a sign is not part of it: "10 - 20" gives 10 and "-5" gives 5.
std::optional<int> RootIndexService::extractIntToken(const QString& text) {
    const QString ascii = toWesternDigits(text);
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch match = digits.match(ascii);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = match.captured(0).toInt(&ok);
    // A run too long for an int, such as 99999999999, makes toInt report failure and counts as no
    // number.
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Digits in the title win over its name and are not checked against the range of surahs. The name
// lookup is exact, so foldedNames must be keyed by foldSurahName.
std::optional<int> RootIndexService::quranOrderOfTopic(const QString& title, const QMap<QString, int>& foldedNames) {
    if (const auto n = extractIntToken(title)) return n;
    if (foldedNames.isEmpty()) return std::nullopt;
    const auto it = foldedNames.constFind(foldSurahName(title));
    return it == foldedNames.cend() ? std::nullopt : std::optional<int>(*it);
}

QCoro::Task<QMap<QString, int>> RootIndexService::surahNumbersByFoldedName() {
    // Cached values leave as const: the task's return_value moves from any other lvalue, which
    // would empty the cache for every later caller.
    if (foldedSurahNames_) co_return std::as_const(*foldedSurahNames_);
    QMap<QString, int> names;
    try {
        auto loading = quran_->surahs();
        platform::RxList<QuranSurah>* surahs = co_await std::move(loading);
        for (const QuranSurah& s : surahs->peek()) names.insert(foldSurahName(s.name), s.id);
    } catch (...) {
        // Titles are then matched by their numbers only.
    }
    // An empty map, as left by a failed load, is not kept, so the next call asks the Quran service
    // again.
    if (!names.isEmpty()) foldedSurahNames_ = names;
    co_return names;
}

// The unguarded loads throw and can therefore call one another without unwrapping a Result;
// safeCall at this outer edge makes the Result. The lambda is no coroutine itself, it just hands
// back the member's task, so nothing suspended depends on the lambda's captures.
QCoro::Task<Result<QList<SurahGroup>>> RootIndexService::fetchSurahGroups() {
    co_return co_await safeCall([this] { return surahGroupsUnguarded(); });
}

QCoro::Task<Result<QList<JuzGroup>>> RootIndexService::fetchJuzGroups() {
    co_return co_await safeCall([this] { return juzGroupsUnguarded(); });
}

QCoro::Task<Result<QList<TopicModel>>> RootIndexService::fetchTopics() {
    co_return co_await safeCall([this] { return topicsUnguarded(); });
}

// No member is touched after the co_await, so this call and the competition calls below need no
// check that the service is still open.
QCoro::Task<CompetitionModel> RootIndexService::fetchCompetitions() {
    auto fetching = repository_->fetchCompetitions();
    CompetitionModel competition = co_await std::move(fetching);
    co_return competition;
}

QCoro::Task<CompetitionExamStart> RootIndexService::startCompetitionExam(qint64 topicId) {
    auto starting = repository_->startCompetitionExam(topicId);
    CompetitionExamStart start = co_await std::move(starting);
    co_return start;
}

// The strings are taken by value because a coroutine outlives the call expression that started it;
// a reference parameter could dangle by the time it is read.
QCoro::Task<CompetitionExamAnswer> RootIndexService::submitCompetitionAnswer(qint64 attemptId, qint64 questionId,
                                                                             QString choiceId, qint64 topicId) {
    auto sending = repository_->submitCompetitionAnswer(attemptId, questionId, std::move(choiceId), topicId);
    CompetitionExamAnswer answer = co_await std::move(sending);
    co_return answer;
}

QCoro::Task<CompetitionCertificate> RootIndexService::requestCertificate(qint64 attemptId, QString name,
                                                                         bool publishAchievements, bool receiveNews) {
    auto requesting = repository_->requestCertificate(attemptId, std::move(name), publishAchievements, receiveNews);
    CompetitionCertificate certificate = co_await std::move(requesting);
    co_return certificate;
}

QCoro::Task<QByteArray> RootIndexService::downloadCertificatePng(QString certificateId) {
    auto downloading = repository_->downloadCertificatePng(std::move(certificateId));
    QByteArray png = co_await std::move(downloading);
    co_return png;
}

// Shared first half of the surah and juz loads: take the catalogue, let find choose an index by
// name, then load the groups of that index by its id.
QCoro::Task<std::optional<RootTopicsByIndexModel>> RootIndexService::recognisedIndex(IndexFinder find) {
    // The local copy of the shared flag stays readable even when the service is destroyed during a
    // wait. It has to be taken before the first co_await and checked after each one, before any
    // member is used.
    auto alive = alive_;
    auto catalogue = topicIndexesUnguarded();
    const QList<TopicIndexModel> indexes = co_await std::move(catalogue);
    throwIfClosed(*alive);
    const std::optional<TopicIndexModel> recognised = find(indexes);
    if (!recognised) co_return std::nullopt;
    auto loading = rootTopicsByIndexUnguarded(recognised->id);
    RootTopicsByIndexModel index = co_await std::move(loading);
    throwIfClosed(*alive);
    co_return index;
}

// Runs in a fixed order: recognise the index, read the surah list, number the group titles, build
// and sort the groups, feed the colouring store, and only then keep the result. An exception on
// the way leaves surahGroups_ unset, so the next call starts again.
QCoro::Task<QList<SurahGroup>> RootIndexService::surahGroupsUnguarded() {
    if (surahGroups_) co_return std::as_const(*surahGroups_);
    auto alive = alive_;
    // Noted before the first wait. If a clear moves the counter from 4 to 5 meanwhile, the
    // comparison at the end fails and the outdated list is not kept, though this caller still
    // receives it.
    const quint64 noted = generation_;
    auto finding = recognisedIndex(&RootIndexService::findSurahTopicIndex);
    const std::optional<RootTopicsByIndexModel> found = co_await std::move(finding);
    throwIfClosed(*alive);
    if (!found) {
        // Finding no such index is a valid answer and is kept as an empty list, so the catalogue
        // is not searched again until the cache is cleared.
        if (noted == generation_) surahGroups_ = QList<SurahGroup>();
        co_return QList<SurahGroup>();
    }
    const RootTopicsByIndexModel& index = *found;
    auto listing = quran_->surahs();
    platform::RxList<QuranSurah>* surahList = co_await std::move(listing);
    throwIfClosed(*alive);
    // Held as a list of its own, since the wait below gives other code a chance to change the
    // reactive list.
    const QList<QuranSurah> surahs = surahList->peek();
    const ChosenGroups chosen = chooseGroups(index);
    auto naming = surahNumbersByFoldedName();
    const QMap<QString, int> folded = co_await std::move(naming);
    throwIfClosed(*alive);

    auto numberOf = [&folded](const QString& title) { return quranOrderOfTopic(title, folded); };
    const NumberedRoots main = numbered(chosen.main, numberOf);
    const NumberedRoots distinctive = numbered(chosen.distinctive, numberOf);

    QList<SurahGroup> groups;
    // The main groups decide which surahs appear; a distinctive group whose number has no main
    // group is left out.
    for (const auto& [number, roots] : main) {
        const auto surah = std::find_if(surahs.begin(), surahs.end(), [n = number](const QuranSurah& s) { return s.id == n; });
        // A number read from a title may belong to no known surah: 200 would be named "السورة 200"
        // instead of being dropped.
        const QString name = surah != surahs.end() ? surah->name : QStringLiteral("السورة ") + QString::number(number);
        groups << SurahGroup{number, name, byCountDescending(roots), byCountDescending(rootsOf(distinctive, number))};
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SurahGroup& a, const SurahGroup& b) { return a.surahNumber < b.surahNumber; });

    // Built after the sort, so the colouring store receives the surahs in number order. The
    // distinctive source reuses the surah number and differs by the suffix on its name.
    QList<IndexGroupSource> mainSources, distinctSources;
    for (const SurahGroup& g : groups) {
        mainSources << IndexGroupSource{g.surahNumber, g.name, rootTexts(g.roots)};
        distinctSources << IndexGroupSource{g.surahNumber, g.name + QStringLiteral(" - جذور مميزة"), rootTexts(g.distinctiveRoots)};
    }
    auto refreshMain = quran_->indexGroups().refreshIndexGroupCacheForSurahs(mainSources);
    co_await std::move(refreshMain);
    // quran_ is read again for the second refresh, so the service must be known to be open between
    // the two waits.
    throwIfClosed(*alive);
    auto refreshDistinct = quran_->indexGroups().refreshIndexGroupCacheForSurahDistinct(distinctSources);
    co_await std::move(refreshDistinct);
    throwIfClosed(*alive);
    if (noted == generation_) surahGroups_ = groups;
    co_return groups;
}

// Follows the same steps as surahGroupsUnguarded, but a title is numbered by its digits alone. A
// juz title that spells its number in words gives no group.
QCoro::Task<QList<JuzGroup>> RootIndexService::juzGroupsUnguarded() {
    if (juzGroups_) co_return std::as_const(*juzGroups_);
    auto alive = alive_;
    const quint64 noted = generation_;
    auto finding = recognisedIndex(&RootIndexService::findJuzTopicIndex);
    const std::optional<RootTopicsByIndexModel> found = co_await std::move(finding);
    throwIfClosed(*alive);
    if (!found) {
        if (noted == generation_) juzGroups_ = QList<JuzGroup>();
        co_return QList<JuzGroup>();
    }
    const ChosenGroups chosen = chooseGroups(*found);
    const NumberedRoots main = numbered(chosen.main, &RootIndexService::extractIntToken);
    const NumberedRoots distinctive = numbered(chosen.distinctive, &RootIndexService::extractIntToken);

    QList<JuzGroup> groups;
    for (const auto& [number, roots] : main)
        groups << JuzGroup{number, byCountDescending(roots), byCountDescending(rootsOf(distinctive, number))};
    std::stable_sort(groups.begin(), groups.end(),
                     [](const JuzGroup& a, const JuzGroup& b) { return a.juzNumber < b.juzNumber; });

    QMap<int, QStringList> mainRoots, distinctRoots;
    for (const JuzGroup& g : groups) {
        mainRoots.insert(g.juzNumber, rootTexts(g.roots));
        distinctRoots.insert(g.juzNumber, rootTexts(g.distinctiveRoots));
    }
    auto refreshMain = quran_->indexGroups().refreshIndexGroupCacheForJuz(mainRoots);
    co_await std::move(refreshMain);
    throwIfClosed(*alive);
    auto refreshDistinct = quran_->indexGroups().refreshIndexGroupCacheForJuzDistinct(distinctRoots);
    co_await std::move(refreshDistinct);
    throwIfClosed(*alive);
    if (noted == generation_) juzGroups_ = groups;
    co_return groups;
}

// True lets topicsUnguarded build the topics without asking the service, so each doubt (no
// catalogue, no database, a failed read) answers false.
QCoro::Task<bool> RootIndexService::installedIndexesCoverCatalog() {
    auto* catalog = platform::tryFind<TopicIndexCatalogService>();
    const QList<TopicIndexModel> known = catalog ? catalog->lastKnown() : QList<TopicIndexModel>();
    OfflineDatabase* db = platform::tryFind<OfflineDatabase>();
    // The empty catalogue has to be turned away here: the loop at the end would find nothing
    // missing and report it as covered.
    if (known.isEmpty() || !db) co_return false;
    QSet<qint64> installed;
    try {
        OfflineTopicIndexReader reader(*db);
        auto reading = reader.loadInstalledIndexIds();
        installed = co_await std::move(reading);
    } catch (...) {
        co_return false;
    }
    if (installed.isEmpty()) co_return false;
    for (const TopicIndexModel& index : known)
        if (!installed.contains(index.id)) co_return false;
    co_return true;
}

// Touches no member of the service, so the closed check is left to the caller. A read that fails
// halfway discards the topics gathered so far instead of passing on a partial list.
QCoro::Task<std::optional<QList<TopicModel>>> RootIndexService::topicsFromInstalledIndexes() {
    OfflineDatabase* db = platform::tryFind<OfflineDatabase>();
    if (!db) co_return std::nullopt;
    QList<TopicModel> topics;
    try {
        OfflineTopicIndexReader reader(*db);
        auto reading = reader.loadInstalledIndexIds();
        const QSet<qint64> installed = co_await std::move(reading);
        // The reader gives a set; ascending ids keep the walk the same from run to run.
        QList<qint64> ids(installed.begin(), installed.end());
        std::sort(ids.begin(), ids.end());
        QSet<qint64> seen;
        for (qint64 id : ids) {
            auto loading = reader.loadIndex(id);
            const std::optional<RootTopicsByIndexModel> index = co_await std::move(loading);
            if (!index) continue;
            // Typed groups come before the flat ones, so a group present in both is taken from its
            // type.
            QList<RootTopicItemModel> groups;
            for (const RootTopicTypeModel& type : index->types) groups << type.topics;
            groups << index->topicItems;
            for (const RootTopicItemModel& group : groups) {
                // A topic id is listed once, from the first index that has it: if indexes 2 and 5
                // both hold group 40, the roots come from index 2.
                if (seen.contains(group.id)) continue;
                seen.insert(group.id);
                topics << TopicModel{group.id, group.topic, rootTexts(group.roots)};
            }
        }
    } catch (...) {
        co_return std::nullopt;
    }
    // Nothing found counts as no answer, so the caller moves on to its next source rather than
    // keeping an empty list.
    if (topics.isEmpty()) co_return std::nullopt;
    co_return topics;
}

// Tries the installed indexes first when they cover the catalogue, then the service, and after a
// service error whatever indexes are installed, even if they cover only part of the catalogue.
QCoro::Task<QList<TopicModel>> RootIndexService::topicsUnguarded() {
    if (topics_) co_return std::as_const(*topics_);
    auto alive = alive_;
    const quint64 noted = generation_;
    std::optional<QList<TopicModel>> topics;
    auto covering = installedIndexesCoverCatalog();
    const bool covered = co_await std::move(covering);
    throwIfClosed(*alive);
    if (covered) {
        auto building = topicsFromInstalledIndexes();
        topics = co_await std::move(building);
        throwIfClosed(*alive);
    }
    if (!topics) {
        // The error is carried out of the handler because co_await is not allowed inside a catch
        // block, and the fallback has to wait.
        std::exception_ptr error;
        try {
            auto request = repository_->fetchTopics();
            topics = co_await std::move(request);
        } catch (...) {
            error = std::current_exception();
        }
        // Placed after the try block, since inside it the catch-all would swallow the exception
        // that reports a closed service.
        throwIfClosed(*alive);
        if (error) {
            auto building = topicsFromInstalledIndexes();
            topics = co_await std::move(building);
            throwIfClosed(*alive);
            // With no offline topics either, the caller gets the service's own error, which tells
            // why the load failed.
            if (!topics) std::rethrow_exception(error);
        }
    }
    QList<IndexGroupSource> sources;
    for (const TopicModel& t : *topics) sources << IndexGroupSource{int(t.id), t.topic, t.roots};
    auto refreshing = quran_->indexGroups().refreshIndexGroupCacheForTopics(sources);
    co_await std::move(refreshing);
    throwIfClosed(*alive);
    if (noted == generation_) topics_ = *topics;
    co_return *topics;
}

}  // namespace app
