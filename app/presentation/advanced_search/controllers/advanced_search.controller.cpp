/*
 * Keeps the query and the answer of the advanced search as observable values. Edits in the main
 * field or in a root row lead to updateShowButton, which decides whether searching and adding a
 * row are offered. performSearch takes a trimmed snapshot of the query, clears the earlier answer,
 * waits for the service and then publishes an error, an empty grouping or the verses, both flat
 * and grouped. Closing and starting a search both raise searchSerial_, which is how an answer that
 * arrives late is recognised and dropped.
 */
#include "app/presentation/advanced_search/controllers/advanced_search.controller.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/registry/registry.h"

namespace app {

namespace {
constexpr int kMinSuggestLength = 2;

// Text of spaces alone counts as empty, in line with the trimming in rootsOfMode, so such a row
// neither offers the search nor reaches the service.
bool filled(const QString& text) { return !text.trimmed().isEmpty(); }
}  // namespace

AdvancedSearchController::AdvancedSearchController(std::shared_ptr<SearchService> service)
    : searchService(std::move(service)) {}

AdvancedSearchController::~AdvancedSearchController() = default;

void AdvancedSearchController::onInit() {
    mainListener_ = connect(&mainSearchController, &SearchTextController::textChanged, this, [this] { updateShowButton(); });
}

void AdvancedSearchController::onClose() {
    // Disconnected before the text is emptied; otherwise setText would run updateShowButton in the
    // middle of the teardown.
    disconnect(mainListener_);
    mainSearchController.setText(QString());
    rootItems.clear();
    resultAyahs.clear();
    groupedResults = std::nullopt;
    errorMessage = std::nullopt;
    isLoading = false;
    // A search still under way is applied to nothing.
    ++searchSerial_;
}

void AdvancedSearchController::updateShowButton() {
    const bool mainFilled = filled(mainSearchController.text());
    bool anyFilled = false;
    for (const RootItemPtr& item : rootItems.peek()) anyFilled = anyFilled || filled(item->text());
    showSearchButton = mainFilled || anyFilled;
    // Another row is offered only once the last one is filled, or the main field while there are
    // no rows. With a filled main field and rows "a" and "", the search is offered but a further
    // row is not.
    canAddRoot = rootItems.peek().isEmpty() ? mainFilled : filled(rootItems.peek().last()->text());
}

void AdvancedSearchController::addRoot() {
    auto item = std::make_shared<RootItem>();
    connect(item->textController.get(), &SearchTextController::textChanged, this, [this] {
        // An edit changes the item and not the list that points to it, so the list's observers
        // have to be told by hand.
        rootItems.refresh();
        updateShowButton();
    });
    rootItems.add(item);
    // The new row is empty, so this turns canAddRoot off until something is typed into it.
    updateShowButton();
}

void AdvancedSearchController::removeRootAt(int index) {
    if (index < 0 || index >= rootItems.peek().size()) return;
    // This copy keeps the item alive past removeAt, so that its signal can still be disconnected
    // below.
    RootItemPtr item = rootItems.peek().at(index);
    rootItems.removeAt(index);
    // Someone else may still hold the item; without this, its edits would go on refreshing the
    // list it has left.
    if (item->textController) item->textController->disconnect(this);
    updateShowButton();
}

QCoro::Task<QList<QuranWord>> AdvancedSearchController::autoComplete(QString text) {
    // Counted before trimming: a letter and a space is looked up.
    if (text.size() < kMinSuggestLength || !searchService) co_return QList<QuranWord>();
    // The local copy holds the service for as long as the lookup is suspended.
    std::shared_ptr<SearchService> service = searchService;
    QCoro::Task<Result<QList<QuranWord>>> asking = service->autoComplete(text, true);
    const Result<QList<QuranWord>> words = co_await std::move(asking);
    // A failed lookup gives an empty list, so callers cannot tell it from a lookup without
    // suggestions.
    co_return words ? *words : QList<QuranWord>();
}

// Keeps the order of the rows and any duplicates. The mode is compared as text, so a row set to
// neither kWithMode nor kWithoutMode would be in neither list.
QStringList AdvancedSearchController::rootsOfMode(const QString& mode) const {
    QStringList out;
    for (const RootItemPtr& item : rootItems.peek()) {
        const QString text = item->text().trimmed();
        if (!text.isEmpty() && item->mode.peek() == mode) out << text;
    }
    return out;
}

QStringList AdvancedSearchController::withRoots() const { return rootsOfMode(kWithMode); }
QStringList AdvancedSearchController::withoutRoots() const { return rootsOfMode(kWithoutMode); }

QCoro::Task<> AdvancedSearchController::performSearch() {
    // Held in the coroutine's frame across the wait, because members are used again after it.
    auto alive = keepAlive();
    hasSearched = true;
    hasResults = false;
    const QString main = mainSearchController.text().trimmed();
    const QStringList with = withRoots();
    const QStringList without = withoutRoots();
    clearResults();
    isLoading = true;
    // If search 1 is waiting when search 2 starts, the answer to 1 finds 2 here and leaves without
    // touching isLoading, which by then belongs to search 2.
    const int serial = ++searchSerial_;
    Track::advancedSearchPerformed(main, int(with.size()), int(without.size()));
    std::shared_ptr<SearchService> service = searchService;
    // The absence of such roots is passed as nullopt, not as an empty list.
    const std::optional<QStringList> withArg = with.isEmpty() ? std::nullopt : std::optional<QStringList>(with);
    const std::optional<QStringList> withoutArg = without.isEmpty() ? std::nullopt : std::optional<QStringList>(without);
    QCoro::Task<Result<SurahAyahGroups>> searching = service->advancedSearch(main, withArg, withoutArg);
    const Result<SurahAyahGroups> result = co_await std::move(searching);
    // Closed, or a newer search began: only the newest answer counts.
    if (isClosed() || serial != searchSerial_) co_return;
    isLoading = false;
    if (!result) {
        const Message message = Message::fromFailure(result.error());
        errorMessage = message;
        GetSnackbars::shortSnackbar(message.toString());
        co_return;
    }
    if (result->empty()) {
        // An empty grouping, unlike nullopt, records that a search ended and found nothing;
        // hasResults stays false.
        groupedResults = SurahAyahGroups();
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد نتائج"));
        co_return;
    }
    QList<QuranAyah> all;
    for (const auto& [name, ayahs] : *result) all << ayahs;
    resultAyahs.assignAll(all);
    groupedResults = *result;
    // Raised last, so that whoever reacts to it finds both the flat and the grouped verses in
    // place.
    hasResults = true;
    GetSnackbars::shortSnackbar(QStringLiteral("تم جلب ") + arabicCount(all.size(), nouns::verse(), ArabicCase::genitive));
}

// Leaves isLoading and the serial alone: a search under way when this is called from outside still
// delivers its answer.
void AdvancedSearchController::clearResults() {
    resultAyahs.clear();
    groupedResults = std::nullopt;
    errorMessage = std::nullopt;
    hasResults = false;
}

// Lowers only the flag; the verses stay until the next clearResults or onClose.
void AdvancedSearchController::switchToInputMode() { hasResults = false; }

std::shared_ptr<platform::Binding> advancedSearchControllerBinding() {
    return platform::makeBinding([] {
        platform::Registry::instance().lazyPut<AdvancedSearchController>([] {
            // The service is looked up when the controller is made, so it must be registered by
            // then, not when the binding is created.
            return std::make_shared<AdvancedSearchController>(platform::Registry::instance().findShared<SearchService>());
        });
    });
}

}  // namespace app
