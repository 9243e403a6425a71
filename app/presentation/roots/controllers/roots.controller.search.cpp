// Putting an entry on the roots screen: lookups by text, verse lists grouped by surah, clearing,
// and the search field's suggestions.
#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/roots/controllers/roots.controller.h"

#include <algorithm>
#include <iterator>

namespace app {

namespace {

using Lookup = std::function<QCoro::Task<Result<RootSearchResult>>()>;

// The lookup under the blocking loading overlay, or without it.
QCoro::Task<Result<RootSearchResult>> runLookup(Lookup lookup, bool withOverlay) {
    // Either way the Result comes back untouched, failure included; newestLookup is the one that
    // decides what a failure shows.
    if (withOverlay) {
        QCoro::Task<Result<RootSearchResult>> covered = GetSnackbars::loading<Result<RootSearchResult>>(std::move(lookup));
        Result<RootSearchResult> result = co_await std::move(covered);
        co_return result;
    }
    // The callable is a by-value parameter, so it and its captures live in this coroutine's frame
    // until the awaited task has finished.
    QCoro::Task<Result<RootSearchResult>> bare = lookup();
    Result<RootSearchResult> result = co_await std::move(bare);
    co_return result;
}

}  // namespace

// The push comes first, while filters and lemmas still belong to the view being left. The filters
// are then replaced by a new object instead of being reset in place, so a holder of the old
// pointer keeps the old values.
void RootsController::prepareNewView(bool push) {
    if (push) pushCurrentViewToHistory();
    // Every new entry starts without filters.
    filters = std::make_shared<FilterParams>();
    // selectLemmas fills this again from the shown root when it finds it empty.
    lemmas = std::nullopt;
}

// Starts a typed search or a step within a list. A step inside the list already on screen replaces
// the entry quietly: no history push, no recent search, no overlay. Anything else counts as a new
// entry and gets all three.
QCoro::Task<> RootsController::search(QString query, WordCategory category, std::optional<RootListContext> list,
                                      bool fromList) {
    auto alive = keepAlive();
    // Not trimmed: a single space is a real search.
    if (query.isEmpty()) {
        clearSearch();
        co_return;
    }
    const RootListContext next = list.value_or(NoRootList);
    // Has to be computed before listContext is overwritten below, since it compares the incoming
    // key with the current one. openListRow passes the current list back with fromList set, so the
    // keys match and the step counts as the same list as long as that list is not empty.
    const bool sameList = fromList && next.isNotEmpty() && next.key() == listContext.peek().key();
    prepareNewView(!sameList);
    listContext = next;
    // The leading space goes into searchText alone: for the query "ktb" it holds " ktb", while the
    // recent searches and the lookups receive "ktb".
    searchText = QStringLiteral(" ") + query;
    // Runs before the answer is known, so a query whose lookup fails is still passed on as a
    // recent search.
    if (!sameList) search_->saveRecentSearch(query, category);
    if (category == WordCategory::root) {
        QCoro::Task<> lookup = searchRoot(query, !sameList);
        co_await std::move(lookup);
    } else {
        QCoro::Task<> lookup = searchAsmaHorof(query, !sameList);
        co_await std::move(lookup);
    }
}

// Runs a lookup and returns its answer if no newer one has started. Each call takes the next
// serial: if lookup 1 is still waiting when lookup 2 starts, the answer to 1 finds searchSerial_
// at 2 and is dropped. An empty return means closed, superseded or failed, so callers just stop;
// the failed callback is what reports a real failure.
QCoro::Task<std::optional<RootSearchResult>> RootsController::newestLookup(Lookup lookup, std::function<void()> failed,
                                                                           bool withOverlay, bool showsSearching) {
    auto alive = keepAlive();
    const int serial = ++searchSerial_;
    // An overlay already shows that work is going on, so the flag is raised for lookups without
    // one.
    if (showsSearching && !withOverlay) isSearching = true;
    QCoro::Task<Result<RootSearchResult>> asked = runLookup(std::move(lookup), withOverlay);
    Result<RootSearchResult> result = co_await std::move(asked);
    // A newer lookup started meanwhile: this answer changes nothing and reports nothing.
    if (isClosed() || serial != searchSerial_) co_return std::nullopt;
    // Lowered after overlay lookups too: an earlier lookup that raised the flag and was superseded
    // has returned without lowering it.
    if (showsSearching) isSearching = false;
    if (!result) {
        GetSnackbars::shortSnackbar(Message::fromFailure(result.error()).toString());
        failed();
        co_return std::nullopt;
    }
    std::optional<RootSearchResult> found = std::move(*result);
    co_return found;
}

// Switches the page to the found root and returns the number of the new view. Callers keep that
// number and compare it with viewSerial_ after each wait, to learn whether their entry is still
// the one shown.
int RootsController::showRootEntry(const RootSearchResult& found) {
    const int view = beginView();
    isIndexOpen = false;
    root = found;
    lemmas = found.lemmas();
    // The previous root's verses must not stand under the new one while its own are loading.
    ayahsBySurah = nullptr;
    suggestionPreviewRootId = std::nullopt;
    return view;
}

// Works in stages: lookup, entry, verses, then definitions. The entry appears as soon as the
// lookup answers, and the verses are waited for before the definitions start.
QCoro::Task<> RootsController::searchRoot(QString query, bool withOverlay) {
    auto alive = keepAlive();
    std::shared_ptr<SearchService> service = search_;
    // The service is captured as a shared pointer and the query by value, so the lambda does not
    // depend on the controller's members.
    Lookup lookup = [service, query] { return service->search(query); };
    const auto failed = [query] { Track::rootSearched(query, std::nullopt, false, QStringLiteral("typed")); };
    QCoro::Task<std::optional<RootSearchResult>> asked = newestLookup(std::move(lookup), failed, withOverlay);
    const std::optional<RootSearchResult> found = co_await std::move(asked);
    if (!found) co_return;
    const int view = showRootEntry(*found);
    QCoro::Task<> verses = getAyahsForRoot(query);
    co_await std::move(verses);
    if (isClosed()) co_return;
    // If another view took over while the verses loaded, the preview and definitions would belong
    // to the wrong root. The event below is still sent, because the lookup itself succeeded.
    if (view == viewSerial_) {
        loadSuggestionPreviewForCurrentRoot();  // left to run
        QCoro::Task<> definitionsLoad = loadDefinitionsOfShownRoot(query);
        co_await std::move(definitionsLoad);
        if (isClosed()) co_return;
    }
    Track::rootSearched(query, std::nullopt, true, QStringLiteral("typed"));
}

QCoro::Task<> RootsController::searchAsmaHorof(QString query, bool withOverlay) {
    auto alive = keepAlive();
    std::shared_ptr<SearchService> service = search_;
    Lookup lookup = [service, query] { return service->lookupAsmaHorof(query); };
    const auto failed = [query] { Track::asmaHorofSearched(query, std::nullopt, false); };
    QCoro::Task<std::optional<RootSearchResult>> asked = newestLookup(std::move(lookup), failed, withOverlay);
    const std::optional<RootSearchResult> found = co_await std::move(asked);
    if (!found) co_return;
    // The view number is not kept here, since nothing after the verse load writes to the view.
    beginView();
    isIndexOpen = false;
    root = found;
    ayahsBySurah = nullptr;
    // Names and letters load no definitions, lemmas or suggestions.
    const QString category = QStringLiteral("WordCategory.") + wordCategoryName(found->category);
    QCoro::Task<> verses = getAyahsForAsmaHorof(query);
    co_await std::move(verses);
    if (isClosed()) co_return;
    Track::asmaHorofSearched(query, category, true);
}

// Opens a root by its id. The view being left is pushed and the list context dropped before the
// lookup answers. The verses and definitions are then loaded by the text of the found record, as
// the id alone does not serve for them.
QCoro::Task<> RootsController::searchRootById(qint64 id) {
    auto alive = keepAlive();
    prepareNewView(true);
    listContext = NoRootList;
    std::shared_ptr<SearchService> service = search_;
    Lookup lookup = [service, id] { return service->getRootById(id); };
    const QString source = QStringLiteral("deeplink");
    const auto failed = [id, source] { Track::rootSearched(std::nullopt, id, false, source); };
    QCoro::Task<std::optional<RootSearchResult>> asked = newestLookup(std::move(lookup), failed, true, false);
    const std::optional<RootSearchResult> found = co_await std::move(asked);
    if (!found) co_return;
    const int view = showRootEntry(*found);
    // A record without root text has no verse list or definitions to load.
    const QString rootText = found->root.value_or(QString());
    if (!rootText.isEmpty()) {
        QCoro::Task<> verses = getAyahsForRoot(rootText);
        co_await std::move(verses);
        if (isClosed()) co_return;
        if (view == viewSerial_) {
            QCoro::Task<> definitionsLoad = loadDefinitionsOfShownRoot(rootText);
            co_await std::move(definitionsLoad);
            if (isClosed()) co_return;
        }
    }
    // Stands outside the block above so that a record without root text gets its preview too.
    if (view == viewSerial_) loadSuggestionPreviewForCurrentRoot();  // left to run
    Track::rootSearched(std::nullopt, id, true, source);
}

// Gives -1 when no entry is shown; otherwise the answer is whatever index the list finds for the
// shown root.
int RootsController::listPosition() const {
    const std::optional<RootSearchResult>& shown = root.peek();
    if (!shown) return -1;
    return listContext.peek().indexOf(shown->root);
}

// Returns false when there is nothing to open: no such row, a row without text, or the root
// already shown. True means that a search was run, not that it found something.
QCoro::Task<bool> RootsController::openListRow(int row) {
    auto alive = keepAlive();
    const RootListContext list = listContext.peek();
    const std::optional<RootModel> target = list.rowAt(row);
    const QString text = target ? target->root.value_or(QString()).trimmed() : QString();
    const QString shown = root.peek() ? root.peek()->root.value_or(QString()).trimmed() : QString();
    // Both sides are trimmed, so "ktb " in the list and "ktb" on the page count as the same root.
    if (text.isEmpty() || text == shown) co_return false;
    QCoro::Task<> step = search(text, list.category(), list, true);
    co_await std::move(step);
    co_return true;
}

// Lets the user pick lemmas and returns the choice without applying it; showAllLemmas does the
// applying. Without a root text, lemmas or a registered opener there is nothing to show and the
// result is empty.
QCoro::Task<std::optional<QStringList>> RootsController::selectLemmas(std::optional<QStringList> initialConjugations) {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> shown = root.peek();
    if (!shown || shown->root.value_or(QString()).isEmpty()) co_return std::nullopt;
    if (!lemmas.peek()) lemmas = shown->lemmas();
    // Held in a local for the whole wait: the screen may register another opener meanwhile.
    const LemmasSheetOpener opener = lemmasSheetOpener_;
    if (!lemmas.peek() || !opener) co_return std::nullopt;
    // Conjugations passed in win over those of the current filters, even when the passed list is
    // empty; that opens the sheet with nothing selected.
    const QStringList selected =
        initialConjugations.value_or(filters.peek() ? filters.peek()->conjugations : QStringList());
    QCoro::Task<std::optional<QStringList>> sheet = opener(*lemmas.peek(), selected);
    std::optional<QStringList> chosen = co_await std::move(sheet);
    co_return chosen;
}

QCoro::Task<> RootsController::showAllLemmas(bool fetch) {
    auto alive = keepAlive();
    QCoro::Task<std::optional<QStringList>> asked = selectLemmas();
    const std::optional<QStringList> chosen = co_await std::move(asked);
    // An empty list is still a choice and goes on to clear the conjugations; a missing one stops
    // here.
    if (!chosen || isClosed()) co_return;
    QCoro::Task<> applied = applyConjugations(*chosen, fetch);
    co_await std::move(applied);
}

// With fetch off the filters change but the verses on screen stay those of the earlier load.
QCoro::Task<> RootsController::applyConjugations(QStringList conjugations, bool fetch) {
    auto alive = keepAlive();
    writeConjugations(filters, conjugations);
    if (!fetch) co_return;
    QCoro::Task<> reload = refetchAyahsForCurrentRoot();
    co_await std::move(reload);
}

void RootsController::writeConjugations(platform::Rx<FilterParamsPtr>& filters, const QStringList& conjugations) {
    // The namespace prefix is required: without it the name would find this member again and
    // recurse without end.
    app::writeConjugations(filters, conjugations);
}

// Chosen forms outweigh the part-of-speech field, but just when they are of one kind. Verb forms
// alone give "V". With both kinds or neither, the field decides: "noun" gives "N", while "all" or
// an empty field gives no restriction.
QString RootsController::partOfSpeechFor(const FilterParams& f) {
    const bool nouns = !f.nounForms.isEmpty();
    const bool verbs = !f.verbForms.isEmpty();
    if (nouns != verbs) return verbs ? QStringLiteral("V") : QStringLiteral("N");
    if (f.partOfSpeech.isEmpty() || f.partOfSpeech == QLatin1String("all")) return {};
    return f.partOfSpeech.left(1).toUpper();
}

// Shared path of both verse loads: takes the view and load numbers, empties the list, asks, and
// hands the answer to applyAyahs, which decides whether it still counts.
QCoro::Task<> RootsController::loadAyahs(AyahsLoad load) {
    auto alive = keepAlive();
    const int view = viewSerial_;
    // Separate from the view number because one view can load its verses more than once. If load 7
    // is waiting when load 8 starts in the same view, the view check passes for both and this
    // serial drops 7.
    const int serial = ++ayahsSerial_;
    ayahsBySurah = nullptr;
    ayahsError = QString();
    // The loaders dereference this pointer, so missing filters are replaced by default ones.
    const FilterParamsPtr current = filters.peek() ? filters.peek() : std::make_shared<FilterParams>();
    QCoro::Task<Result<QList<QuranAyah>>> asked = load(current);
    Result<QList<QuranAyah>> verses = co_await std::move(asked);
    QCoro::Task<> applied = applyAyahs(view, serial, std::move(verses));
    co_await std::move(applied);
}

QCoro::Task<> RootsController::getAyahsForRoot(QString rootText) {
    std::shared_ptr<SearchService> service = search_;
    return loadAyahs([service, rootText](const FilterParamsPtr& current) {
        // Noun and verb forms are merged into one list; partOfSpeechFor sees them apart and so can
        // still tell which kind was chosen.
        const FeatureContainsModel model = FeatureContainsModel::fromScreen(
            current->featureCodes, partOfSpeechFor(*current), current->nounForms + current->verbForms);
        return service->getAyahsForRoot(rootText, model, current);
    });
}

QCoro::Task<> RootsController::getAyahsForAsmaHorof(QString text) {
    std::shared_ptr<SearchService> service = search_;
    return loadAyahs([service, text](const FilterParamsPtr& current) { return service->getAyahsForAsmaHorof(text, current); });
}

// Groups the verses by surah name and publishes them. The surah list is itself waited for, so the
// view and load numbers are checked after that wait, not before it.
QCoro::Task<> RootsController::applyAyahs(int view, int serial, Result<QList<QuranAyah>> verses) {
    auto alive = keepAlive();
    if (isClosed()) co_return;
    QCoro::Task<platform::RxList<QuranSurah>*> surahsTask = quran_->surahs();
    platform::RxList<QuranSurah>* surahs = co_await std::move(surahsTask);
    // The view was left or a newer load started: the list stays as it is.
    if (isClosed() || view != viewSerial_ || serial != ayahsSerial_) co_return;
    // A failed load is not an empty list: the root page says why and offers a retry.
    if (!verses) {
        // ayahsBySurah stays null from the start of the load. A load that found no verses ends
        // with an empty group list instead, so the two cases can be told apart.
        ayahsError = Message::fromFailure(verses.error()).toString();
        co_return;
    }
    auto groups = std::make_shared<SurahAyahGroups>();
    for (const QuranAyah& ayah : *verses) {
        QString name;
        // Surah numbers start at 1 and list positions at 0, so surah 2 is read at position 1. A
        // number out of range, or a missing surah list, leaves the name empty and the verse joins
        // the group with the empty name.
        if (surahs && ayah.surah >= 1 && ayah.surah <= surahs->peek().size()) name = surahs->peek().at(ayah.surah - 1).name;
        // Groups stand in order of first appearance, and a later verse joins its existing group:
        // verses from surahs 2, 3, 2 give two groups, the first holding two verses.
        auto it = std::find_if(groups->begin(), groups->end(), [&name](const auto& g) { return g.first == name; });
        if (it == groups->end()) {
            groups->emplace_back(name, QList<QuranAyah>());
            it = std::prev(groups->end());
        }
        it->second.append(ayah.copyWith(std::nullopt, name));
    }
    ayahsBySurah = AyahsBySurah(std::move(groups));
}

void RootsController::clearSearch() {
    // Comes first so that loads still waiting for the old view fail their view check and do not
    // refill what is emptied below.
    beginView();
    clearNavigationHistory();
    listContext = NoRootList;
    searchText = QString();
    root = std::nullopt;
    ayahsBySurah = nullptr;
    ayahsError = QString();
    suggestionPreviewRootId = std::nullopt;
    filters = std::make_shared<FilterParams>();
    isIndexOpen = false;
    lemmas = std::nullopt;
    definitions.clear();
    definitionSources.clear();
    definitionNotice = QString();
    offlineBanner = QString();
    isOfflineDefinitions = false;
    // Must be lowered here, because a definitions load that lost its view leaves the flag alone.
    isLoadingDefinitions = false;
    downloadedSourceIds = QSet<qint64>();
    unavailableSourceId = std::nullopt;
    tafsirText = std::nullopt;
}

// Suggestions are optional, so a failed request gives an empty list and no message. Text below the
// minimum length is answered without asking the service; it is not trimmed, so spaces count
// towards the length.
QCoro::Task<QList<QuranWord>> RootsController::autoComplete(QString text) {
    auto alive = keepAlive();
    if (text.size() < kMinAutoCompleteLength) co_return QList<QuranWord>();
    QCoro::Task<Result<QList<QuranWord>>> asked = search_->autoComplete(text);
    Result<QList<QuranWord>> words = co_await std::move(asked);
    if (!words) co_return QList<QuranWord>();
    QList<QuranWord> out = std::move(*words);
    co_return out;
}

}  // namespace app
