/*
 * Drives the advanced search screen end to end: a test opens its route, fills the controller's
 * fields, runs a search against the fake service, then checks the request body, the controller's
 * state and what the widgets show. The fixture keeps the sign-in flag and the analytics chain that
 * the screen works with, and takes them down once the widgets are gone. A test stubs the search
 * endpoint first and opens the screen before it asks for the controller, which lives no longer
 * than the route. The cases cover input filtering, failure, overlapping searches, chips, layout
 * breakpoints and leaving the screen.
 */
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/advanced_search/advanced_search.layout.h"
#include "app/presentation/advanced_search/advanced_search.screen.h"
#include "app/presentation/advanced_search/controllers/advanced_search.controller.h"
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace search_testing;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

const QString kPath = QStringLiteral("/v1/roots/advanced-search");

// Builds the body of a search answer from (surah, ayah) pairs. {{2, 255}, {3, 2}} gives two
// objects in that order, both with the same one-element roots array, so tests vary only in which
// verses come back.
QJsonArray verses(const QList<std::pair<int, int>>& keys) {
    QJsonArray out;
    for (const auto& [surah, ayah] : keys)
        out.append(QJsonObject{{"surah_id", surah}, {"ayah_id", ayah}, {"roots", QJsonArray{"قول"}}});
    return out;
}

// Adds sign-in state, analytics and the advanced search route to the shared search fixture. The
// objects are chained by raw pointers, so the order of SetUp, TearDown and the fields matters.
class AdvancedSearchTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here before http and the navigator are used.
        if (IsSkipped()) return;
        // Analytics events are posted to the same fake service as the searches. Answering them
        // here also lets a test look them up later among the recorded requests.
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        eventsRepository = std::make_unique<EventsRepository>(http.get());
        events = std::make_unique<EventsService>(eventsRepository.get());
        platform::Registry::instance().put(std::make_shared<AnalyticsService>(events.get()));
        signedIn.set(true);
        // AuthState gets the address of the fixture's own flag, so a test can sign out by setting
        // signedIn, and TearDown has to unbind it before the fixture is destroyed.
        AuthState::bind(&signedIn);
        nav().addRoute({QStringLiteral("/advanced-search"), [] { return new AdvancedSearchScreen; }, advancedSearchControllerBinding(),
                        std::nullopt});
    }
    void TearDown() override {
        // Takes things down in order of dependence: the sign-in flag is unbound, the widget tree
        // is destroyed and pending work settles, and then the analytics service leaves the
        // registry. The events objects it points to are fields, so they outlive this function.
        AuthState::bind(nullptr);
        // There is no root when the base SetUp skipped the test, as TearDown still runs then.
        if (root) root.reset();
        settle();
        platform::Registry::instance().remove<AnalyticsService>({}, true);
        SearchScreensTest::TearDown();
    }
    // Sizes the window before pushing the route, so the first layout is already the one under
    // test. The check on the screen does not end the test, because a fatal assertion needs a void
    // function; a missing screen comes back as null.
    AdvancedSearchScreen* open(QSize window) {
        resizeWindow(window);
        nav().push(QStringLiteral("/advanced-search"));
        settle(8);
        auto* screen = root->findChild<AdvancedSearchScreen*>();
        EXPECT_TRUE(screen);
        return screen;
    }
    // Looks the controller up afresh on each call, since popping the route removes it and the next
    // open makes another.
    AdvancedSearchController* controller() { return platform::tryFind<AdvancedSearchController>(); }
    // Runs a search to its end: the event loop is pumped until isLoading drops, then a little
    // longer so that the widgets catch up. A timeout fails the test but leaves only this helper,
    // and the caller's next lines still run.
    void search() {
        controller()->performSearch();
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
            settle(1);
            return !controller()->isLoading.peek();
        }));
        settle(6);
    }

    // Bound by address in SetUp, so it must stay a field and not become a local there.
    platform::Rx<bool> signedIn = false;
    // Declared before events, which holds a raw pointer to it: fields are destroyed in reverse
    // order, so the repository goes last.
    std::unique_ptr<EventsRepository> eventsRepository;
    std::unique_ptr<EventsService> events;
};

TEST_F(AdvancedSearchTest, TheBodyCarriesEmptyArraysAndTheEventIsSentForEverySearch) {
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(verses({{2, 255}, {2, 256}, {3, 2}})); });
    open({800, 900});
    AdvancedSearchController* c = controller();
    c->mainSearchController.setText(QStringLiteral(" قول "));
    EXPECT_TRUE(c->showSearchButton.peek());
    search();
    const QList<FakeRequest> sent = service.requests("POST", kPath);
    ASSERT_EQ(sent.size(), 1);
    // The spaces typed around the root are gone from the body, and the two lists are sent as empty
    // arrays instead of being left out.
    EXPECT_EQ(sent[0].jsonObject(), (QJsonObject{{"root", "قول"}, {"with", QJsonArray{}}, {"without", QJsonArray{}}}));
    // The event travels in its own request and may arrive after the search has finished, so it
    // needs its own wait. All the event requests are scanned because others can share the
    // endpoint.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        for (const FakeRequest& r : service.requests("POST", "/v2/events"))
            if (r.body.contains("advanced_search_performed")) return true;
        return false;
    }));
    // Three verses in two surahs, in the order the store gave them.
    EXPECT_EQ(c->resultAyahs.peek().size(), 3);
    ASSERT_TRUE(c->groupedResults.peek());
    EXPECT_EQ(c->groupedResults.peek()->size(), 2u);
    EXPECT_TRUE(c->hasResults.peek());
}

TEST_F(AdvancedSearchTest, AScreenReaderNamesEveryControlEmptyAndWithResults) {
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(verses({{2, 255}, {2, 256}, {3, 2}})); });
    // One width on each side of the 840 breakpoint, so both the single-pane and the two-pane
    // arrangement are audited, before and after a search.
    for (const QSize window : {QSize(560, 900), QSize(1400, 900)}) {
        open(window);
        const QString at = QString::number(window.width());
        testing_support::expectReadableScreen(root.get(), QStringLiteral("advanced search ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("advanced search ") + at);
        controller()->mainSearchController.setText(QStringLiteral("قول"));
        // Leaves an empty extra root in place, so the audit with results also covers a search made
        // with an unfilled input.
        controller()->addRoot();
        settle(2);
        search();
        testing_support::expectReadableScreen(root.get(), QStringLiteral("advanced search results ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("advanced search results ") + at);
        // Popping drops the screen and its controller, so the next width starts without this
        // round's text and results.
        nav().pop();
        settle(4);
    }
}

TEST_F(AdvancedSearchTest, InputsDecideTheButtonAndOnlyFilledOnesAreSent) {
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
    open({800, 900});
    AdvancedSearchController* c = controller();
    EXPECT_FALSE(c->canAddRoot.peek());
    // canAddRoot is false here and the item is still added: the flag does not stop a direct call.
    c->addRoot();
    c->rootItems.peek()[0]->textController->setText(QStringLiteral("   "));
    EXPECT_FALSE(c->showSearchButton.peek());  // spaces fill nothing
    EXPECT_FALSE(c->canAddRoot.peek());
    c->rootItems.peek()[0]->textController->setText(QStringLiteral("علم"));
    // The main field is still empty, so one filled extra root is enough to offer the search.
    EXPECT_TRUE(c->showSearchButton.peek());
    EXPECT_TRUE(c->canAddRoot.peek());
    c->addRoot();
    // The first item's mode is left alone and its root lands in "with" below, so that is the mode
    // an item starts in.
    c->rootItems.peek()[1]->mode = kWithoutMode;
    c->rootItems.peek()[1]->textController->setText(QStringLiteral("جهل"));
    c->addRoot();
    c->rootItems.peek()[2]->textController->setText(QStringLiteral(" "));
    // An index past the end or below zero is ignored, and the three items stay.
    c->removeRootAt(7);
    c->removeRootAt(-1);
    EXPECT_EQ(c->rootItems.peek().size(), 3);
    search();
    const QList<FakeRequest> sent = service.requests("POST", kPath);
    ASSERT_EQ(sent.size(), 1);
    // The empty main root is still sent, as an empty string, while the third item, holding a
    // single space, is in neither list.
    EXPECT_EQ(sent[0].jsonObject(), (QJsonObject{{"root", ""}, {"with", QJsonArray{"علم"}}, {"without", QJsonArray{"جهل"}}}));
    // An empty answer: an empty map, not none, and the placeholder.
    ASSERT_TRUE(c->groupedResults.peek());
    EXPECT_TRUE(c->groupedResults.peek()->empty());
    EXPECT_FALSE(c->hasResults.peek());
    auto* screen = root->findChild<AdvancedSearchScreen*>();
    EXPECT_EQ(screen->results()->shown(), AdvancedSearchResults::Shown::placeholder);
    // Suggestions: one character is not looked up; a letter and a space is.
    EXPECT_TRUE(testing_support::runTask(c->autoComplete(QStringLiteral("ق"))).isEmpty());
    EXPECT_FALSE(testing_support::runTask(c->autoComplete(QStringLiteral("قو"))).isEmpty());
}

TEST_F(AdvancedSearchTest, AFailureShowsInRedAndInASnackBar) {
    // The server's own message is "boom", but the screen is expected to show the app's general
    // error text in its place.
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "boom"}}, 500); });
    AdvancedSearchScreen* screen = open({1300, 900});
    controller()->mainSearchController.setText(QStringLiteral("قول"));
    search();
    ASSERT_TRUE(controller()->errorMessage.peek());
    EXPECT_EQ(screen->results()->shown(), AdvancedSearchResults::Shown::error);
    auto* error = screen->findChild<QLabel*>(QStringLiteral("results.error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم");
    EXPECT_EQ(error->palette().color(QPalette::WindowText).red() > 150, true);
    QWidget* snack = nav().currentSnackBar();
    ASSERT_TRUE(snack);
    EXPECT_TRUE(snack->findChild<QLabel*>() && snack->findChild<QLabel*>()->text().contains("حدث خطأ غير متوقع"));
}

TEST_F(AdvancedSearchTest, OverlappingSearchesEndOnTheNewestAndTheSpinnerStaysUntilThen) {
    QList<FakeExchange*> pending;
    // Holds each exchange unanswered, so the test decides when and in which order the two searches
    // finish.
    service.onDeferred("POST", kPath, [&](FakeExchange* e) { pending << e; });
    open({800, 900});
    AdvancedSearchController* c = controller();
    c->mainSearchController.setText(QStringLiteral("قول"));
    c->performSearch();
    c->mainSearchController.setText(QStringLiteral("علم"));
    c->performSearch();
    // Both requests must have arrived before either is answered. Their order of arrival is not
    // relied on: the root in the body tells which search is which.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return pending.size() == 2; }));
    // The newer one ("علم") answers first; the older one's late answer must not replace it.
    FakeExchange* older = pending[0]->request().jsonObject().value("root").toString() == QStringLiteral("قول") ? pending[0] : pending[1];
    FakeExchange* newer = older == pending[0] ? pending[1] : pending[0];
    older->respond(FakeResponse::json(verses({{1, 1}})));  // arrives first but is stale
    settle(4);
    // The condition never holds, so this just lets time pass for the stale answer to be handled.
    // Without it the next two checks could pass merely because nothing had been read yet.
    testing_support::FakeService::waitUntil([] { return false; }, 150);
    EXPECT_TRUE(c->isLoading.peek());
    EXPECT_TRUE(c->resultAyahs.peek().isEmpty());
    newer->respond(FakeResponse::json(verses({{2, 32}, {2, 33}})));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return !c->isLoading.peek();
    }));
    ASSERT_EQ(c->resultAyahs.peek().size(), 2);
    // The stale answer held a verse of surah 1, so surah 2 shows whose results were kept.
    EXPECT_EQ(c->resultAyahs.peek()[0].surah, 2);
}

TEST_F(AdvancedSearchTest, ChipsReplaceTheInputsAndDeletingOneSearchesAgain) {
    // The answer depends on the excluded roots: one verse with an exclusion, three without.
    // Deleting the chip therefore shows in the result count as well as in the request.
    service.on("POST", kPath, [](const FakeRequest& r) {
        return FakeResponse::json(r.jsonObject()["without"].toArray().isEmpty() ? verses({{2, 1}, {2, 2}, {3, 1}}) : verses({{2, 2}}));
    });
    AdvancedSearchScreen* screen = open({800, 900});
    AdvancedSearchController* c = controller();
    c->mainSearchController.setText(QStringLiteral("قول"));
    c->addRoot();
    c->rootItems.peek()[0]->mode = kWithoutMode;
    c->rootItems.peek()[0]->textController->setText(QStringLiteral("كفر"));
    settle(4);
    search();
    EXPECT_TRUE(screen->showsChips());
    // Visibility is asked relative to the screen, which tells whether the inputs themselves were
    // hidden, whatever the state of the window around it.
    EXPECT_FALSE(screen->inputs()->isVisibleTo(screen));
    testing_support::saveShot(windowShot(), QStringLiteral("advanced-800-chips-light.png"));
    setDark(true);
    testing_support::saveShot(windowShot(), QStringLiteral("advanced-800-chips-dark.png"));
    setDark(false);
    const QList<QWidget*> chips = screen->findChildren<QWidget*>(QStringLiteral("chip"));
    // The main root's chip has its own object name, so only the excluded root is counted here.
    ASSERT_EQ(chips.size(), 1);
    click(chips[0]->findChild<QWidget*>(QStringLiteral("chip.delete")));
    // Waits for the second request as well as for loading to end: isLoading alone may still be
    // false from the first search right after the click.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return service.requests("POST", kPath).size() == 2 && !c->isLoading.peek();
    }));
    settle(6);
    EXPECT_EQ(service.requests("POST", kPath)[1].jsonObject()["without"].toArray(), QJsonArray{});
    EXPECT_EQ(c->resultAyahs.peek().size(), 3);
    // The main chip brings the inputs back while the results stay.
    click(screen->findChild<QWidget*>(QStringLiteral("chip.main")));
    settle(4);
    EXPECT_FALSE(screen->showsChips());
    EXPECT_TRUE(screen->inputs()->isVisibleTo(screen));
    EXPECT_EQ(c->resultAyahs.peek().size(), 3);
}

TEST_F(AdvancedSearchTest, LayoutsAtTheirBoundaries) {
    struct Case {
        double width;
        bool twoPane;
        double query;
    };
    // The query width of the first case is never compared, because a single-pane layout has no
    // query pane to measure.
    for (const Case& k : {Case{839, false, 0}, Case{840, true, 360}, Case{1300, true, 420}}) {
        const AdvancedSearchLayout l = AdvancedSearchLayout::of(k.width);
        EXPECT_EQ(l.isTwoPane(), k.twoPane) << k.width;
        if (k.twoPane) { EXPECT_DOUBLE_EQ(*l.queryPaneWidth, k.query); }
    }
    EXPECT_DOUBLE_EQ(AdvancedSearchLayout::surahListWidth(640), 200);
    EXPECT_DOUBLE_EQ(AdvancedSearchLayout::surahListWidth(2000), 280);
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(verses({{2, 255}, {3, 18}, {3, 19}})); });
    AdvancedSearchScreen* screen = open({839, 900});
    EXPECT_FALSE(screen->isTwoPane());
    // Resizes the open screen by one pixel, so the switch to two panes must happen in place,
    // without pushing the route again.
    resizeWindow({840, 900});
    EXPECT_TRUE(screen->isTwoPane());
    EXPECT_EQ(screen->queryPaneWidth(), 360);
    controller()->mainSearchController.setText(QStringLiteral("قول"));
    search();
    // The results pane is the window less the query pane and the rule: 1300 gives 879.
    resizeWindow({1300, 900});
    EXPECT_EQ(screen->queryPaneWidth(), 420);
    EXPECT_EQ(screen->results()->shown(), AdvancedSearchResults::Shown::surahList);
    // Nothing was clicked, so the list opens on the first group of the results.
    EXPECT_EQ(screen->results()->selectedSurah(), controller()->groupedResults.peek()->front().first);
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("advanced-1300-%1.png").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    // A pane of 639 lists expandable sections, of 640 the surah list.
    for (const auto& [paneWidth, expected] :
         {std::pair{639, AdvancedSearchResults::Shown::sections}, std::pair{640, AdvancedSearchResults::Shown::surahList}}) {
        // Fixes the pane's width directly, so the 640 boundary is hit exactly, apart from the
        // window and the query pane.
        screen->results()->setFixedWidth(paneWidth);
        settle(6);
        EXPECT_EQ(screen->results()->shown(), expected) << paneWidth;
    }
}

TEST_F(AdvancedSearchTest, LeavingAfterASearchAsksForAReviewAndSignedOutSeesTheWall) {
    // Time stands still unless the clock is advanced, so the delayed review check stays pending
    // and can be counted. The clock is declared before the scope that installs it and so outlives
    // it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    service.on("POST", kPath, [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
    open({800, 900});
    controller()->mainSearchController.setText(QStringLiteral("قول"));
    search();
    nav().pop();
    settle(6);
    // Leaving the route must also release its controller; otherwise the next visit would begin
    // with the old search.
    EXPECT_FALSE(platform::Registry::instance().isMade<AdvancedSearchController>());
    // The review check falls due 250 ms after the pop.
    EXPECT_GE(clock.pendingCount(), 1);
    // Changes the bound flag after the first screen has closed, so the second open builds its
    // screen already signed out.
    signedIn.set(false);
    AdvancedSearchScreen* screen = open({800, 900});
    EXPECT_FALSE(screen->inputs()->isVisible());
    // Accepts either form of the wall: the main field was not built at all, or it exists but is
    // not visible.
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("advancedSearch.main")) == nullptr ||
                !screen->findChild<QWidget*>(QStringLiteral("advancedSearch.main"))->isVisible());
}

}  // namespace
