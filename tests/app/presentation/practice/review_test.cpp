// The review list against the fake service: the roots of GET "/v2/progress", the search and the
// chips, marks that survive a restart, definitions asked once per root, and the screen played
// offscreen at its three widths (panel, flip card, Escape, empty state), with screenshots.
#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/practice/practice.open.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review.screen.h"
#include "app/presentation/practice/review/review_definition_panel.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/markdown/markdown.view.h"
#include "tests/app/presentation/learning_journey/journey_fixture.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace journey_testing;

namespace {

// The order equals the id, so in the replies below source 2 comes before source 3.
QJsonObject source(int id, const char* name, const char* slug) {
    return QJsonObject{{"id", id}, {"name", name}, {"slug", slug}, {"order", id}};
}

// Adds a virtual clock, a store of marks and a fake root search to the journey fixture. Tests use
// it in two ways: controller() gives a bare controller for the logic, openScreen() the real screen
// on the navigator.
class ReviewTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it uses what the base did not prepare.
        if (IsSkipped()) return;
        clockGuard = std::make_unique<platform::ScopedClock>(clock);
        // Theme changes take effect without a transition, so a picture taken right after one shows
        // the final colours. TearDown sets the length back to 200.
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().install();
        auto& r = platform::Registry::instance();
        // controller() hands the search service and the marks over directly, but
        // openReviewScreen() is given just a root, so both are registered as well.
        r.put<SearchService>(searchService);
        marksKv = std::make_shared<testing_support::MemoryStorageProvider>();
        marks = std::make_shared<NeedsReviewStore>(marksKv);
        r.put<NeedsReviewStore>(marks);
        // The second-last root contains the first one, so a search for the first matches two
        // entries. Several tests count on that, and on this order.
        setProgress({{"كتب", 3}, {"علم", 2}, {"قول", 1}, {"كتبة", 0.5}, {"سمع", 4}});
        service.on("GET", "/v3/root/search", [this](const FakeRequest& req) {
            // The flag is read at each request, so a test can make the service fail and recover
            // while a controller or screen is alive.
            if (definitionsFail) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            // The root travels percent-encoded in the address and has to be decoded fully before
            // it can be echoed in the reply.
            const QString root = req.query().queryItemValue("q", QUrl::FullyDecoded);
            // The definition of source 2 is nothing but blanks, so whatever shows a meaning has to
            // pass over it to source 3. That one carries bold markup and an image tag, for the
            // checks on how markdown is rendered.
            return FakeResponse::json(QJsonArray{QJsonObject{
                {"root", root},
                {"sources", QJsonArray{source(2, "لسان العرب", "lisan"), source(3, "الوسيط", "wasit")}},
                {"def", QJsonArray{QJsonObject{{"sourceId", 2}, {"def", "  "}},
                                   QJsonObject{{"sourceId", 3}, {"def", QStringLiteral("**معنى** الجذر %1 <img src=\"http://x/y.png\">").arg(root)}}}}}});
        });
    }
    // Controllers and screens are closed before the services are taken out of the registry, so
    // none of them is left running without what it uses.
    void TearDown() override {
        for (auto& c : madeControllers) c->closeNow();
        madeControllers.clear();
        // TearDown runs even when SetUp stopped early, and then there may be no navigator.
        if (nav) {
            nav->nav().clearSnackBars();
            navtest::resultOf(nav->nav().offAll("/main"));
            navtest::settle();
        }
        auto& r = platform::Registry::instance();
        r.remove<ReviewController>({}, true);
        r.remove<NeedsReviewStore>({}, true);
        r.remove<SearchService>({}, true);
        // Mode and transition length belong to the process-wide theme, so they are put back for
        // other tests.
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().transitionMs = 200;
        JourneyTest::TearDown();
        // Released last, so the base's own TearDown still runs under the virtual clock.
        clockGuard.reset();
    }
    // Moves time in steps of 16 ms with events handled after each, so that an animation started by
    // the end of another gets its own share of time; a single jump would not give it that. The
    // total rounds up to whole steps: frames(600) makes 38 of them, 608 ms.
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
        navtest::settle();
    }

    // Returns once the first load has ended, whether ready, empty or failed, so each test checks
    // the state it expects. The controller is also kept in a list for TearDown to close.
    std::shared_ptr<ReviewController> controller() {
        auto c = std::make_shared<ReviewController>(learning, searchService, marks);
        c->onInit();
        EXPECT_TRUE(FakeService::waitUntil([&] { return c->loadState.peek() != ReviewLoadState::loading; }));
        madeControllers << c;
        return c;
    }
    // The review screen opened on the navigator at this window width.
    ReviewScreen* openScreen(int width, std::optional<QString> root = std::nullopt) {
        // The width is set before the screen opens, so its first layout is already the one under
        // test.
        nav->resize(width, 900);
        openReviewScreen(root);
        navtest::settle();
        auto* screen = nav->findChild<ReviewScreen*>();
        // ASSERT macros need a function returning void, so a missing screen is recorded here and
        // handed back as null. Callers assert on the result before using it.
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        // The service answers later than the screen opens. The settle after this wait lets the
        // widgets take in the loaded list.
        EXPECT_TRUE(FakeService::waitUntil([&] { return screen->controller()->loadState.peek() != ReviewLoadState::loading; }));
        navtest::settle();
        return screen;
    }
    void theme(bool dark) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // Several rounds, so that events posted while the change of theme is being handled are
        // handled too.
        for (int i = 0; i < 4; ++i) navtest::settle();
    }

    platform::VirtualClock clock;
    // Held by pointer because the guard starts after the base SetUp and ends after the base
    // TearDown, not with the fixture object.
    std::unique_ptr<platform::ScopedClock> clockGuard;
    std::shared_ptr<testing_support::MemoryStorageProvider> marksKv;
    std::shared_ptr<NeedsReviewStore> marks;
    QList<std::shared_ptr<ReviewController>> madeControllers;
    bool definitionsFail = false;
};

TEST_F(ReviewTest, EveryRootWithAProgressEntryIsListedOnceTrimmedInListOrder) {
    // Six rows come down to three roots: the third repeats the first once blanks are trimmed, the
    // fourth is blank and the fifth has no root. Level 0 does not keep a root off the list.
    progressRows = QJsonArray{QJsonObject{{"root", " كتب "}, {"level", 3}}, QJsonObject{{"root", "علم"}, {"level", 0}},
                              QJsonObject{{"root", "كتب"}, {"level", 2}}, QJsonObject{{"root", "   "}, {"level", 2}},
                              QJsonObject{{"level", 4}}, QJsonObject{{"root", "قول"}, {"level", 1}}};
    auto c = controller();
    EXPECT_EQ(c->loadState.peek(), ReviewLoadState::ready);
    EXPECT_EQ(c->roots.peek(), (QStringList{"كتب", "علم", "قول"}));
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
    // A list loaded already is taken as it is.
    auto again = controller();
    EXPECT_EQ(again->roots.peek(), c->roots.peek());
    // Both controllers share the learning service, which still holds the progress from the first
    // load, so the second one sends no request.
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
}

TEST_F(ReviewTest, NoProgressIsTheEmptyStateAndAFailedFetchTheFailedOneUntilARetryLoads) {
    progressRows = {};
    // A reply without rows is a successful load and must not be taken for a failure.
    EXPECT_EQ(controller()->loadState.peek(), ReviewLoadState::empty);
    // Drops the progress kept from the first load. Otherwise the next controller would take that
    // empty list as it is and never meet the failing reply.
    learning->progress = std::nullopt;
    service.on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    auto failed = controller();
    EXPECT_EQ(failed->loadState.peek(), ReviewLoadState::failed);
    ASSERT_TRUE(failed->loadFailure.peek());
    EXPECT_EQ(failed->loadFailure.peek()->statusCode(), 500);
    // Puts the working reply back in place of the failing one. It is given a pointer to the rows,
    // so the row set after this is what the retry receives.
    testing_support::serveProgress(service, &progressRows);
    progressRows = QJsonArray{testing_support::progressRow("كتب", 2)};
    failed->retry();
    EXPECT_TRUE(FakeService::waitUntil([&] { return failed->loadState.peek() == ReviewLoadState::ready; }));
    // A successful retry must also clear the earlier failure, not just change the state.
    EXPECT_FALSE(failed->loadFailure.peek());
    EXPECT_EQ(failed->roots.peek(), QStringList{"كتب"});
}

TEST_F(ReviewTest, TheQueryIsAPlainTrimmedSubstringAndTheChipNarrowsToTheMarkedRoots) {
    auto c = controller();
    marks->add("سمع");
    marks->add("غيب");  // marked but never learned: listed nowhere, counted nowhere
    const struct {
        const char* query;
        ReviewFilter filter;
        QStringList shown;
    } cases[] = {
        {"", ReviewFilter::all, {"كتب", "علم", "قول", "كتبة", "سمع"}},
        {"  كتب ", ReviewFilter::all, {"كتب", "كتبة"}},
        {"كُتب", ReviewFilter::all, {}},  // no removal of diacritics
        {"zz", ReviewFilter::all, {}},
        {"", ReviewFilter::needsReview, {"سمع"}},
        {"كتب", ReviewFilter::needsReview, {}},
    };
    // One controller goes through all the cases. Each sets both the query and the chip, so nothing
    // is left over from the case before.
    for (const auto& k : cases) {
        c->search(QString::fromUtf8(k.query));
        c->setFilter(k.filter);
        EXPECT_EQ(c->filteredRoots(), k.shown) << k.query;
    }
    EXPECT_EQ(c->query.peek(), "كتب");  // stored as typed
    EXPECT_EQ(c->needsReviewCount(), 1);
    EXPECT_EQ(c->totalCount(), 5);
    // Marking the last marked root as known turns the all chip back on.
    c->search("");
    // The chip stands on the marked roots after the last case, so the change is visible. The root
    // that was never learned is still marked in the store, so the return to all goes by the marked
    // roots in the list and not by an empty store.
    c->markKnown("سمع");
    EXPECT_EQ(c->filter.peek(), ReviewFilter::all);
    // With nothing marked the chip still turns on, over an empty grid.
    c->setFilter(ReviewFilter::needsReview);
    EXPECT_EQ(c->filter.peek(), ReviewFilter::needsReview);
    EXPECT_TRUE(c->filteredRoots().isEmpty());
}

TEST_F(ReviewTest, MarksSurviveARestart) {
    auto c = controller();
    c->markNeedsReview("علم");
    // The repeat must not add a second entry: the reloaded list holds this root once.
    c->markNeedsReview("علم");
    c->markNeedsReview("قول");
    c->markKnown("قول");
    // A second store over the same storage stands for the next start of the app. It can know the
    // marks only from what the first one wrote.
    NeedsReviewStore reloaded(marksKv);
    EXPECT_EQ(reloaded.roots.peek(), QStringList{"علم"});
}

TEST_F(ReviewTest, DefinitionsAreAskedOncePerRootAFailureIncluded) {
    auto c = controller();
    const auto first = runTask(c->definitionsFor("كتب"));
    ASSERT_TRUE(first);
    // The blank definition is part of the result. Passing over it is left to firstRootDefinition,
    // which therefore picks the second source.
    ASSERT_EQ(first->size(), 2);
    EXPECT_EQ(firstRootDefinition(*first)->source.slug, "wasit");  // the first one with text
    runTask(c->definitionsFor("كتب"));
    EXPECT_EQ(service.count("GET", "/v3/root/search"), 1);
    // A failure is not kept as "no definitions": it is handed on, and the next look asks again.
    definitionsFail = true;
    // No value means the request failed, while an empty list would mean a root without
    // definitions. Keeping the two apart is what allows another try.
    EXPECT_FALSE(runTask(c->definitionsFor("علم")).has_value());
    EXPECT_FALSE(c->hasDefinitionsFor("علم"));
    definitionsFail = false;
    const auto again = runTask(c->definitionsFor("علم"));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isEmpty());
    // One request for the first root, then the failed one and its repeat for the second.
    EXPECT_EQ(service.count("GET", "/v3/root/search"), 3);
    EXPECT_TRUE(c->hasDefinitionsFor("علم"));
}

TEST_F(ReviewTest, APanelWhoseDefinitionsFailedSaysWhyWithARetryInsteadOfNoMeaning) {
    definitionsFail = true;
    ReviewScreen* screen = openScreen(1400, QStringLiteral("كتب"));
    ASSERT_TRUE(screen && screen->panel());
    // The reply comes in later and the widget is made after that, so each turn of the wait settles
    // the events before it looks again.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return screen->panel()->findChild<LoadErrorState*>("review.panel.error") != nullptr;
    }));
    auto* error = screen->panel()->findChild<LoadErrorState*>("review.panel.error");
    EXPECT_EQ(error->cause(), FailureCause::service);
    // The panel must not claim that the root has no meaning when the definitions could not be
    // fetched.
    EXPECT_FALSE(screen->panel()->findChild<QLabel*>("review.panel.none"));
    ASSERT_TRUE(error->retryButton());
    testing_support::saveShot(nav->grab(), "review_1400_definitions_failed.png");
    // The service recovers before the click, so the retry itself is what brings the text.
    definitionsFail = false;
    testing_support::userClick(error->retryButton());
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return screen->panel()->findChild<QWidget*>("review.panel.text") != nullptr;
    }));
    EXPECT_FALSE(screen->panel()->findChild<LoadErrorState*>("review.panel.error"));
}

TEST_F(ReviewTest, AWideWindowOpenedWithARootShowsItsDefinitionAndEscapeKeepsTheQuery) {
    ReviewScreen* screen = openScreen(1400, QStringLiteral("  كتب "));
    ASSERT_TRUE(screen);
    ReviewController* c = screen->controller();
    // The root given on opening becomes the query, trimmed of its blanks, as well as the
    // selection. The grid therefore shows the two roots that contain it.
    EXPECT_EQ(screen->searchField()->text(), "كتب");
    EXPECT_EQ(screen->grid()->shown(), (QStringList{"كتب", "كتبة"}));
    EXPECT_TRUE(screen->grid()->selects());
    ASSERT_TRUE(screen->panel());
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->panel()->findChild<QWidget*>("review.panel.text"); }));
    navtest::settle();
    auto* text = screen->panel()->findChild<platform::MarkdownView*>("review.panel.text");
    ASSERT_TRUE(text);
    // Markdown without raw HTML or resources.
    EXPECT_TRUE(text->toPlainText().contains("معنى"));
    // Zero refusals means the image in the definition never got as far as asking for a resource,
    // rather than asking and being turned down.
    EXPECT_EQ(text->sealedDocument()->refusedResources(), 0);
    EXPECT_FALSE(text->toHtml().contains("<img"));
    EXPECT_EQ(screen->panel()->findChild<QLabel*>("review.panel.source")->text(), "الوسيط");
    theme(false);
    testing_support::saveShot(nav->grab(), "review_1400_light.png");
    theme(true);
    testing_support::saveShot(nav->grab(), "review_1400_dark.png");
    theme(false);

    // The panel's "needs review" marks the tile, "known" clears it.
    auto* again = screen->panel()->findChild<ReviewPanelAction*>("review.panel.again");
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_TRUE(c->isNeedsReview("كتب"));
    EXPECT_TRUE(again->isActive());
    // The count on the chip follows the mark made in the panel, so panel, controller and chip
    // agree.
    EXPECT_EQ(screen->findChild<QWidget*>("review.chip.needsReview")->property("text").toString(), "أحتاج مراجعة (1)");
    QTest::mouseClick(screen->panel()->findChild<ReviewPanelAction*>("review.panel.known"), Qt::LeftButton);
    EXPECT_FALSE(c->isNeedsReview("كتب"));
    EXPECT_FALSE(again->isActive());

    // Selecting a root fetched before shows it without a request.
    const int asked = service.count("GET", "/v3/root/search");
    c->select("كتبة");
    // A root not seen before costs one request. Going back to the first costs none, so the count
    // stays at asked + 1.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v3/root/search") == asked + 1; }));
    c->select("كتب");
    navtest::settle();
    EXPECT_EQ(service.count("GET", "/v3/root/search"), asked + 1);

    // Escape inside the grid clears the selection, the query stays.
    screen->grid()->setFocus();
    QTest::keyClick(screen->grid(), Qt::Key_Escape);
    navtest::settle();
    EXPECT_FALSE(c->selectedRoot.peek());
    EXPECT_EQ(c->query.peek(), "كتب");
    EXPECT_TRUE(screen->panel()->findChild<QWidget*>("review.panel.nothing"));

    // The app's Escape arrives as a back request: with the focus in the grid it clears the
    // selection and the screen stays; without a selection the screen leaves.
    c->select("كتبة");
    screen->grid()->setFocus();
    const int depth = nav->nav().depth();
    // False tells that the request did not close the screen: it was spent on clearing the
    // selection, and the depth stays as it was.
    EXPECT_FALSE(nav->nav().maybePop());
    EXPECT_FALSE(c->selectedRoot.peek());
    EXPECT_EQ(nav->nav().depth(), depth);

    // A tile click selects; the keyboard walks and selects too.
    const QRectF second = screen->grid()->tileRect(1);
    // The grid scrolls, so mouse events have to go to its viewport, where the tile's rectangle is
    // used as the position.
    QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, second.center().toPoint());
    EXPECT_EQ(c->selectedRoot.peek(), "كتبة");
    // Home goes to the first tile and Return selects it, which moves the selection from the second
    // root back to the first.
    QTest::keyClick(screen->grid(), Qt::Key_Home);
    QTest::keyClick(screen->grid(), Qt::Key_Return);
    EXPECT_EQ(c->selectedRoot.peek(), "كتب");
}

TEST_F(ReviewTest, NarrowWindowsOpenTheFlipCardWhoseActionsMarkAndClose) {
    for (int width : {500, 700}) {
        ReviewScreen* screen = openScreen(width);
        ASSERT_TRUE(screen);
        ReviewController* c = screen->controller();
        EXPECT_FALSE(screen->panel());
        EXPECT_FALSE(screen->grid()->selects());
        // Three columns at 500 and four at 700. The bound on the tile keeps wider windows adding
        // columns instead of stretching the tiles.
        EXPECT_EQ(screen->grid()->metrics().columns, width == 500 ? 3 : 4);
        EXPECT_LE(screen->grid()->metrics().tile, 160.5);
        // Gives the pictures a marked tile beside the unmarked ones.
        c->markNeedsReview("علم");
        theme(false);
        testing_support::saveShot(nav->grab(), QStringLiteral("review_%1_light.png").arg(width));
        theme(true);
        testing_support::saveShot(nav->grab(), QStringLiteral("review_%1_dark.png").arg(width));
        theme(false);
        // A tap opens the card; no tile is ever drawn selected here.
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, screen->grid()->tileRect(0).center().toPoint());
        navtest::settle();
        EXPECT_FALSE(c->selectedRoot.peek());
        // The card is looked for under the navigator, not the screen, since it lies over the whole
        // window.
        auto* card = nav->findChild<RootFlipCardOverlay*>();
        ASSERT_TRUE(card);
        // The definitions come from the service and the turn runs on the clock, so the reply is
        // awaited first and the time moved afterwards.
        ASSERT_TRUE(FakeService::waitUntil([&] { return !card->isLoading(); }));
        frames(1400);  // it grows, then turns over by itself
        EXPECT_DOUBLE_EQ(card->flipValue(), 1.0);
        ASSERT_TRUE(card->back()->findChild<QWidget*>(QStringLiteral("flip.back.text")));
        if (width == 500) {
            testing_support::saveShot(nav->grab(), "review_flip_500_light.png");
            theme(true);
            testing_support::saveShot(nav->grab(), "review_flip_500_dark.png");
            theme(false);
        }
        const QList<QWidget*> actions = card->back()->findChildren<QWidget*>(QStringLiteral("flip.action"));
        ASSERT_EQ(actions.size(), 2);
        // The second action is the one for needs review. It marks the root and starts closing the
        // card in the same click, and the overlay is gone once the closing animation has run.
        QTest::mouseClick(actions[1], Qt::LeftButton);
        EXPECT_TRUE(c->isNeedsReview("كتب"));
        EXPECT_TRUE(card->isDismissing());
        frames(600);
        EXPECT_FALSE(nav->findChild<RootFlipCardOverlay*>());
        // The marks outlive the screen, so the root is cleared again. Otherwise the check at the
        // second width would hold even if the click did nothing.
        c->markKnown("كتب");
        // Closes this screen so that the next round finds the one opened at its own width.
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
    }
}

TEST_F(ReviewTest, ALearnerWithoutRootsSeesTheEmptyStateAndGoesBack) {
    progressRows = {};
    ReviewScreen* screen = openScreen(500);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    theme(false);
    testing_support::saveShot(nav->grab(), "review_empty_light.png");
    auto* back = screen->findChild<QPushButton*>("review.empty.back");
    ASSERT_TRUE(back);
    const int depth = nav->nav().depth();
    QTest::mouseClick(back, Qt::LeftButton);
    navtest::settle();
    // The button leaves the review screen and nothing more, one step down the stack.
    EXPECT_EQ(nav->nav().depth(), depth - 1);
}

}  // namespace
