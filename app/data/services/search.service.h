#pragma once
// The dictionary facade: roots and names-and-letters entries by text or id, light peeks, lemmas,
// word suggestions, recent searches, a root's verse lists with filters, its definitions, the
// advanced search and search cards. Lookups ask the offline database first and the service only
// when it has no row; an error of the offline database is a failure, not a reason to go online.
// Every public lookup returns Result through safeCall. A lookup whose service is destroyed while
// it waits touches nothing of the service again: it gives the answer it already holds, or fails.

#include "app/data/models/ayah.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/roots/filters.model.h"
#include "app/data/models/roots/recent_search.model.h"
#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace app {

class RootsRepository;
class QuranRepository;
class StorageProvider;
class OfflineRootsReader;
class OfflineAsmaHorofReader;

// Surah name to its verses, in the order the surahs first appear.
using SurahAyahGroups = std::vector<std::pair<QString, QList<QuranAyah>>>;

class SearchService {
public:
    static constexpr int kMaxRecentSearches = 20;
    static constexpr int kMaxPeekKeys = 6;

    SearchService(RootsRepository* roots, QuranRepository* quran, StorageProvider* storage);
    ~SearchService();

    // The root text of the last root found by search, getRootById or getLemmasForRoot.
    platform::Rx<std::optional<QString>> currentRootText;
    // The last record found by search, getRootById or lookupAsmaHorof.
    platform::Rx<std::optional<RootSearchResult>> currentResult;

    QCoro::Task<Result<RootSearchResult>> search(QString root);
    QCoro::Task<Result<RootSearchResult>> getRootById(qint64 id);
    QCoro::Task<Result<RootSearchResult>> lookupAsmaHorof(QString name);
    // Leaves the observables alone; a blank text fails at once with "empty entry".
    QCoro::Task<Result<RootSearchResult>> peekRoot(QString text, WordCategory category);
    // At most 6 distinct trimmed keys; keys that fail are left out. Never fails: an error of the
    // offline batch sends its keys online as well.
    QCoro::Task<QList<std::pair<QString, RootSearchResult>>> peekRoots(QStringList texts, WordCategory category);
    QCoro::Task<Result<Lemmas>> getLemmasForRoot(QString root);
    QCoro::Task<Result<QList<QuranWord>>> autoComplete(QString text, bool justRoots = false);

    // Verse lists, highlighted by word position (verse lists of a root).
    QCoro::Task<Result<QList<QuranAyah>>> getAyahsForRoot(QString root, FeatureContainsModel model,
                                                          std::shared_ptr<FilterParams> filters = nullptr);
    QCoro::Task<Result<QList<QuranAyah>>> getAyahsForAsmaHorof(QString name, std::shared_ptr<FilterParams> filters);

    // All sources' definitions, with the semantic field placed after the maker's own source.
    QCoro::Task<Result<QList<RootDefinitionModel>>> getRootDefinitions(QString root);
    QCoro::Task<Result<SurahAyahGroups>> advancedSearch(QString root, std::optional<QStringList> with,
                                                        std::optional<QStringList> without);
    // Errors of the Quran database or the offline reader reach the caller.
    QCoro::Task<QList<RootSearchCard>> buildRootCards(QList<QuranWord> words, int maxRoots = 8);

    // Recent searches under "recent_searches": newest first, one per query, at most 20.
    void saveRecentSearch(const QString& query, WordCategory category);
    QList<RecentSearch> getRecentSearches() const;
    void removeRecentSearch(const QString& query);
    void clearRecentSearches();

    // The offline occurrence filters, public for their tests.
    static bool shouldUseOfflineOccurrences(const FilterParams& filters);
    static QList<Ayah> filterOfflineOccurrences(const QList<LemmaOccurrence>& occurrences, const FilterParams& filters);

private:
    // Each reader shares the database's ownership: a lookup left running by a closed screen may
    // resume after the database was unregistered.
    std::shared_ptr<OfflineRootsReader> rootsReader() const;
    std::shared_ptr<OfflineAsmaHorofReader> namesReader() const;
    // What a lookup found; while the service lives it becomes the current result (and its root
    // the current root text).
    QCoro::Task<RootSearchResult> kept(QCoro::Task<RootSearchResult> lookup, bool withRootText);
    QCoro::Task<RootSearchResult> searchUnguarded(QString root);
    QCoro::Task<RootSearchResult> rootByIdUnguarded(qint64 id);
    QCoro::Task<RootSearchResult> asmaHorofUnguarded(QString name);
    QCoro::Task<RootSearchResult> peekUnguarded(QString key, WordCategory category);
    QCoro::Task<Lemmas> lemmasUnguarded(QString root);
    QCoro::Task<QList<QuranAyah>> ayahsForRootUnguarded(QString root, FeatureContainsModel model,
                                                        std::shared_ptr<FilterParams> filters);
    QCoro::Task<QList<QuranAyah>> ayahsForAsmaHorofUnguarded(QString name, std::shared_ptr<FilterParams> filters);
    QCoro::Task<QList<Ayah>> applyOfflineRangeFilter(QList<Ayah> occurrences, FilterRange range);
    QCoro::Task<QList<Ayah>> filterByJuz(QList<Ayah> occurrences, int juz);
    QCoro::Task<QList<QuranAyah>> highlightedAyahs(QList<Ayah> occurrences, bool withSurahNames);
    // Throws OwnerClosed once the service is destroyed; called after each await that more work follows.
    static void ensureOpen(const std::shared_ptr<bool>& alive);
    void storeRecentSearches(const QList<RecentSearch>& list);

    RootsRepository* roots_;
    QuranRepository* quran_;
    StorageProvider* storage_;
    // False once the service is destroyed; each lookup holds a copy.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
