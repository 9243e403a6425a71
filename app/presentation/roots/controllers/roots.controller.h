#pragma once
// The one controller of the roots dictionary: the entry on screen and its verses grouped by
// surah, lemmas, filters, definitions state, the list it was opened from, and the back history
// of the roots screen. Searching lives in roots.controller.search.cpp.
//
// Every asynchronous load remembers the view number at its start and applies its answer only
// while that number is unchanged; lookups and verse loads carry a number of their own as well,
// so a late answer never replaces a newer one.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/data/models/roots/filters.model.h"
#include "app/data/services/search.service.h"
#include "app/presentation/roots/roots.open.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {
class Registry;
}  // namespace platform

namespace app {

class QuranService;
class ExtractService;
class LearningService;
class AuthService;
class OfflineDefinitions;

// The verse list of an entry: surah name to its verses, shared so that a snapshot holds the
// very map the view showed.
using AyahsBySurah = std::shared_ptr<const SurahAyahGroups>;
using FilterParamsPtr = std::shared_ptr<FilterParams>;

// One entry of the roots screen's back history.
struct RootsViewSnapshot {
    bool indexOpen = false;
    std::optional<RootSearchResult> root;
    QString query;
    AyahsBySurah ayahsBySurah;
    QString ayahsError;
    std::optional<Lemmas> lemmas;
    std::optional<qint64> suggestionPreviewRootId;
    FilterParamsPtr filters;
    QList<RootDefinitionModel> definitions;
    QList<DefinitionSource> definitionSources;
    QString definitionNotice;
    bool isOfflineDefinitions = false;
    QSet<qint64> downloadedSourceIds;
    std::optional<qint64> unavailableSourceId;
    std::optional<QString> tafsirText;
    QString selectedTafsir;
    RootListContext listContext = NoRootList;
};
using RootsViewSnapshotPtr = std::shared_ptr<const RootsViewSnapshot>;

class RootsController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kMaxHistory = 30;
    static constexpr qint64 kHomeReadyFallbackMs = 2500;
    static constexpr int kMinAutoCompleteLength = 2;

    // Any service but the search and Quran ones may be null where the app has not registered it.
    RootsController(std::shared_ptr<SearchService> search, std::shared_ptr<QuranService> quran,
                    std::shared_ptr<ExtractService> extract, std::shared_ptr<LearningService> learning,
                    std::shared_ptr<AuthService> auth);
    ~RootsController() override;

    // Registers the lazy, re-creatable entry over the registered services.
    static void registerIn(platform::Registry& registry);

    void onInit() override;
    void onClose() override;

    // Search state.
    platform::Rx<QString> searchText;
    platform::Rx<std::optional<RootSearchResult>> root;
    platform::Rx<AyahsBySurah> ayahsBySurah;
    // Why the verse list could not be loaded; empty while it loads or once it is shown. The root
    // page shows it with a retry (retryAyahsLoad) in place of the list.
    platform::Rx<QString> ayahsError;
    platform::Rx<std::optional<Lemmas>> lemmas;
    platform::Rx<std::optional<qint64>> suggestionPreviewRootId;
    platform::Rx<RootListContext> listContext{NoRootList};
    platform::Rx<bool> isSearching{false};

    // Filters state; a new entry starts with fresh filters.
    platform::Rx<FilterParamsPtr> filters{std::make_shared<FilterParams>()};

    // Definitions state ("tafsir" is a definition source).
    platform::Rx<QString> selectedTafsir;
    platform::Rx<std::optional<QString>> tafsirText;
    platform::Rx<double> definitionFontSize{18.0};
    platform::RxList<RootDefinitionModel> definitions;
    platform::RxList<DefinitionSource> definitionSources;
    platform::Rx<QString> definitionNotice;
    platform::Rx<bool> isLoadingDefinitions{false};
    platform::Rx<QString> offlineBanner;
    platform::Rx<bool> isOfflineDefinitions{false};
    platform::Rx<QSet<qint64>> downloadedSourceIds;
    platform::Rx<QSet<qint64>> offlineRootSourceIds;
    platform::Rx<std::optional<qint64>> unavailableSourceId;

    // The roots screen.
    platform::Rx<bool> isIndexOpen{false};
    platform::Rx<double> homeScrollOffset{0.0};
    platform::Rx<std::function<void()>> backHandler;
    // Set by the root index while it is shown: closes its deck overlay or its drill selection
    // and answers true, or answers false when back should leave the index.
    platform::Rx<std::function<bool()>> indexBackStep;
    platform::Rx<bool> allAyahsExpanded{false};
    platform::Rx<int> ayahsExpandToken{0};
    platform::Rx<bool> homeReadyFallback{false};

    // View history, oldest first.
    const QList<RootsViewSnapshotPtr>& viewHistory() const { return viewHistory_; }
    bool canGoBackInRoots() const { return !viewHistory_.isEmpty(); }
    void pushCurrentViewToHistory();
    void clearNavigationHistory() { viewHistory_.clear(); }
    // One back step of the roots screen; false when there was nothing to go back to.
    bool goBackInRoots();
    // Back to a snapshot still held in the history (by identity); false when it is not there.
    bool returnToView(const RootsViewSnapshotPtr& snapshot);
    void expandAllAyahsTiles();
    void collapseAllAyahsTiles();

    // Searching.
    QCoro::Task<> search(QString query, WordCategory category, std::optional<RootListContext> list = std::nullopt,
                         bool fromList = false);
    QCoro::Task<> searchRoot(QString query, bool withOverlay);
    QCoro::Task<> searchAsmaHorof(QString query, bool withOverlay);
    // A root by its server id (deep links); the search field and recent searches stay as they are.
    QCoro::Task<> searchRootById(qint64 id);
    QCoro::Task<> getAyahsForRoot(QString rootText);
    QCoro::Task<> getAyahsForAsmaHorof(QString text);
    void clearSearch();
    QCoro::Task<QList<QuranWord>> autoComplete(QString text);
    // Lemmas and conjugations. The lemmas sheet lives with the root page, which registers its
    // opener here: it takes the lemmas and the conjugations selected so far and gives the chosen
    // ones, or none when the sheet was dismissed.
    using LemmasSheetOpener = std::function<QCoro::Task<std::optional<QStringList>>(Lemmas, QStringList)>;
    void setLemmasSheetOpener(LemmasSheetOpener opener) { lemmasSheetOpener_ = std::move(opener); }
    QCoro::Task<std::optional<QStringList>> selectLemmas(std::optional<QStringList> initialConjugations = std::nullopt);
    QCoro::Task<> showAllLemmas(bool fetch = true);
    QCoro::Task<> applyConjugations(QStringList conjugations, bool fetch);
    // Reloads the shown entry's verses with the current filters; nothing without an entry.
    QCoro::Task<> refetchAyahsForCurrentRoot();
    // Adds or removes one lemma form of the shown root (a noun lemma, else a verb form) and
    // starts a verse reload.
    void toggleMorphologicalForm(const QString& form);
    // Filter edits work on a copy; only a changed copy replaces filters and reloads the verses.
    using FilterEdit = std::shared_ptr<platform::Rx<FilterParamsPtr>>;
    FilterEdit beginFilterEdit() const;
    bool filterEditHasChanges(const FilterEdit& edit) const;
    QCoro::Task<> commitFilterEdit(FilterEdit edit);
    // The filters sheet lives with its own feature, which registers its opener here: it edits
    // the copy for the shown record and completes when the sheet closes.
    using FiltersSheetOpener = std::function<QCoro::Task<>(RootSearchResult, FilterEdit)>;
    void setFiltersSheetOpener(FiltersSheetOpener opener) { filtersSheetOpener_ = std::move(opener); }
    QCoro::Task<> showFilters();
    // Writes the shown entry with its verses (and a root's lemmas, loaded first when missing)
    // to a workbook; the path written, or none when nothing was written.
    QCoro::Task<std::optional<QString>> extractRoot();
    // The root page's retry after a failed verse load.
    QCoro::Task<> retryAyahsLoad() { return refetchAyahsForCurrentRoot(); }
    // Position of the shown root in the list it was opened from; -1 when absent.
    int listPosition() const;
    // Steps to another row of that list without a history entry; false when nothing opened.
    QCoro::Task<bool> openListRow(int row);
    // Only these conjugations, no forms or feature codes; observers are told once.
    static void writeConjugations(platform::Rx<FilterParamsPtr>& filters, const QStringList& conjugations);
    // The morphological part of speech sent with a verse load: "N", "V" or empty.
    static QString partOfSpeechFor(const FilterParams& filters);

    // Definitions of the shown root ("tafsir" is a definition source). Online they come from the
    // service; offline, or when it fails, from the sources downloaded to the device, with a
    // notice saying what is missing.
    static constexpr double kDefaultDefinitionFontSize = 18;
    static constexpr double kMinDefinitionFontSize = 12;
    static constexpr double kMaxDefinitionFontSize = 32;
    static constexpr double kDefinitionFontStep = 2;
    QCoro::Task<> fetchAllRootDefinitions(QString rootText);
    QCoro::Task<> changeTafsir(QString slug, QString trigger = QStringLiteral("user"));
    // Slug to source name over definitionSources (a later source with the same slug wins).
    QMap<QString, QString> availableTafsirs() const;
    std::optional<QString> defaultDefinitionSourceSlug() const;
    void setDefinitionFontSize(double size);
    void increaseDefinitionFontSize() { setDefinitionFontSize(definitionFontSize.peek() + kDefinitionFontStep); }
    void decreaseDefinitionFontSize() { setDefinitionFontSize(definitionFontSize.peek() - kDefinitionFontStep); }
    void resetDefinitionFontSize() { setDefinitionFontSize(kDefaultDefinitionFontSize); }
    bool isSourceDownloaded(qint64 sourceId) const { return downloadedSourceIds.peek().contains(sourceId); }
    // The download manager at its definitions section; one reload of the definitions on close.
    QCoro::Task<> openDefinitionsDownloadManager();
    QCoro::Task<> retryRootDefinitionsLoad();
    // Opens the root index over the roots screen with one history entry to come back to.
    void openIndex();

    // Learning levels of the shown root (Quranic roots with a server id only).
    std::optional<double> currentProgressLevel() const;
    // Rounded half away from zero when that gives 1, 2 or 3 (so familiar 0.5 shows as 1).
    std::optional<int> normalizedProgressLevel() const;
    bool hasLearningProgress() const;
    // True when the level was saved and the answer carried an id and a level.
    QCoro::Task<bool> saveLearningProgress(double level, bool silent = false);
    // The "opened" level, once per view and root, and only while connected.
    QCoro::Task<> recordRootOpened();
    QCoro::Task<> loadSuggestionPreviewForCurrentRoot();
    // Levels a guest chose, in the order chosen, one per root text.
    using GuestLevel = std::pair<QString, double>;
    const QList<GuestLevel>& pendingGuestProgress() const { return pendingGuestProgress_; }
    // The guest sheet's sign-in action: arms the flush for the next sign-in and opens "/auth".
    std::function<void()> goToSignInAndFlushGuestProgress();

    int viewSerial() const { return viewSerial_; }

private:
    RootsViewSnapshotPtr captureView() const;
    void applyView(const RootsViewSnapshot& snapshot);
    int beginView() { return ++viewSerial_; }
    void prepareNewView(bool push);
    void loadMemberData();
    using Lookup = std::function<QCoro::Task<Result<RootSearchResult>>()>;
    // Runs a numbered entry lookup; none when a newer one started meanwhile, or when it failed:
    // the failure is shown to the user, then handed to `failed`.
    QCoro::Task<std::optional<RootSearchResult>> newestLookup(Lookup lookup, std::function<void()> failed,
                                                              bool withOverlay, bool showsSearching = true);
    // Puts a found root on the screen, with its lemmas and nothing of the one before; the new view.
    int showRootEntry(const RootSearchResult& found);
    // Fetches the shown entry's verses under the current filters, numbered: a newer fetch or view
    // makes the answer go unused.
    using AyahsLoad = std::function<QCoro::Task<Result<QList<QuranAyah>>>(const FilterParamsPtr& filters)>;
    QCoro::Task<> loadAyahs(AyahsLoad load);
    // The fetched verses grouped by surah name, in the order of their first verse.
    QCoro::Task<> applyAyahs(int view, int serial, Result<QList<QuranAyah>> verses);

    // Definitions, offline side.
    std::unique_ptr<OfflineDefinitions> offlineDefinitionsReader() const;
    QCoro::Task<bool> isOffline();
    QCoro::Task<> loadOfflineAvailability(int view);
    QCoro::Task<> fallBackToOfflineDefinitions(int view);
    QCoro::Task<> populateAvailableSourcesFromCatalogOrOffline(int view);
    void sortSourcesByOfflineAvailability();
    QCoro::Task<> populateOfflineRootDefinitions(int view);
    std::optional<QString> preferredOfflineSlug() const;
    void setAvailableSourcesFromDefinitions(const QList<RootDefinitionModel>& list);
    void cacheSourcesForOfflineUse(const QList<RootDefinitionModel>& list);
    QString shownRootText() const;
    // The definitions of a newly shown root; a failure of the device's store is logged, so that
    // the search that asked still completes.
    QCoro::Task<> loadDefinitionsOfShownRoot(QString rootText);

    void promptGuestProgressSignIn(double level);
    void armGuestFlush();
    QCoro::Task<> flushGuestProgress();
    // Whether the connectivity service reports a connection; none when it is not registered or
    // cannot tell.
    static QCoro::Task<std::optional<bool>> connectionState();

    std::shared_ptr<SearchService> search_;
    std::shared_ptr<QuranService> quran_;
    std::shared_ptr<ExtractService> extract_;
    std::shared_ptr<LearningService> learning_;
    std::shared_ptr<AuthService> auth_;

    QList<RootsViewSnapshotPtr> viewHistory_;
    int viewSerial_ = 0;
    int searchSerial_ = 0;
    int ayahsSerial_ = 0;
    std::optional<quint64> homeReadyTimer_;
    LemmasSheetOpener lemmasSheetOpener_;
    FiltersSheetOpener filtersSheetOpener_;
    std::optional<std::pair<int, qint64>> lastOpenedRecord_;
    QList<GuestLevel> pendingGuestProgress_;
    QMetaObject::Connection guestFlushWorker_;
    QMetaObject::Connection guestRetryWorker_;
    QMetaObject::Connection loginWorker_;
};

}  // namespace app
