// The pieces around the deck as tables (layout by width, pane geometry, edge glows, drag hints,
// the reading indicator) and as widgets over a controller: the strip at 40 and 41 cards, the
// counts, the action bar's enabled moves and key hints, the tutorial's texts and dismissal, the
// root card's covers, the reading pane that follows the top card, and the ink of a press.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_journey/journey.layout.h"
#include "app/presentation/learning_journey/widgets/journey_pill.h"
#include "app/presentation/learning_journey/widgets/journey_progress.h"
#include "app/presentation/shared/journey/journey_tutorial.h"
#include "app/presentation/learning_journey/widgets/reading_views.h"
#include "app/presentation/learning_journey/widgets/root_name_card.h"
#include "app/presentation/shared/journey/tap_ripple.h"
#include "platform/time/clock.h"
#include "platform/views/backdrop_group.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace journey_testing;

// Widths come in pairs one pixel either side of each threshold. Only single gains a pane, from
// 900. The grids go to two columns at 840, and groups and difference to three at 1280, while
// binary is still at two at 2000.
TEST(JourneyLayoutTest, ColumnsAndPaneByWidth) {
    using T = LearningJourneyType;
    const struct {
        T type;
        double w;
        bool pane;
        int columns;
    } cases[] = {
        {T::single, 899, false, 1},  {T::single, 900, true, 1},    {T::binary, 839, false, 1},
        {T::binary, 840, false, 2},  {T::binary, 2000, false, 2},  {T::groups, 839, false, 1},
        {T::groups, 840, false, 2},  {T::groups, 1279, false, 2},  {T::groups, 1280, false, 3},
        {T::difference, 1279, false, 2}, {T::difference, 1280, false, 3},
    };
    // The row's width is printed on failure, because the shared loop gives no other sign of which
    // case broke.
    for (const auto& c : cases) EXPECT_EQ(JourneyLayout::resolve(c.type, c.w), (JourneyLayout{c.pane, c.columns})) << c.w;
    // In each triple the first and third figures plus twice the second make up the whole width:
    // 440 + 460 = 900, 600 + 760 + 2 × 20 = 1400, 600 + 760 + 2 × 120 = 1600. Between the last two
    // widths only the second figure grows, so the outer two are at their caps.
    EXPECT_EQ(JourneyLayout::paneGeometry(900), (JourneyPaneGeometry{440, 0, 460}));
    EXPECT_EQ(JourneyLayout::paneGeometry(1400), (JourneyPaneGeometry{600, 20, 760}));
    EXPECT_EQ(JourneyLayout::paneGeometry(1600), (JourneyPaneGeometry{600, 120, 760}));
}

// A glow is the drag distance over 110, capped at 1: 55 gives 0.5 and 200 down gives 1. The
// intensities stand in the order next, revision, skip. A short drag of 12 lights nothing, though
// 12 / 110 is above zero. An armed action is lit in full whatever the distance, as at 30. On an
// exact diagonal the horizontal axis wins, so (40, 40) glows for next, and (-40, -40) lights
// nothing because a leftward drag has no glow.
TEST(JourneyChromeTable, EdgeGlowsGrowWithTheDrag) {
    using A = SwipeDeckAction;
    const struct {
        QPointF o;
        std::optional<A> armed;
        EdgeGlowIntensities g;
    } cases[] = {
        {{12, 0}, {}, {0, 0, 0}},       {{55, 0}, {}, {0.5, 0, 0}},   {{110, 0}, {}, {1, 0, 0}},
        {{30, 0}, A::next, {1, 0, 0}},  {{-80, 0}, {}, {0, 0, 0}},    {{40, 40}, {}, {40 / 110.0, 0, 0}},
        {{-40, -40}, {}, {0, 0, 0}},    {{0, -55}, {}, {0, 0.5, 0}},  {{0, 30}, A::skip, {0, 0, 1}},
        {{0, 200}, {}, {0, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(edgeGlowIntensities(c.o, c.armed), c.g) << c.o.x() << "," << c.o.y();
}

// A hint starts at 12 units, so 11 gives none on either axis. A tie between the axes goes to the
// horizontal one: (30, 30) is next, and (-30, 30) is no hint at all rather than skip. The revision
// flag swaps the labels but leaves the moves as they are.
TEST(JourneyChromeTable, DragHints) {
    const struct {
        QPointF o;
        bool revision;
        std::optional<SwipeDeckAction> move;
        const char* label;
    } cases[] = {
        {{11, 0}, false, {}, ""},
        {{0, -11}, false, {}, ""},
        {{12, 0}, false, SwipeDeckAction::next, "تعلمت"},
        {{-30, 30}, false, {}, ""},
        {{30, 30}, false, SwipeDeckAction::next, "تعلمت"},
        {{0, 40}, false, SwipeDeckAction::skip, "تخطي"},
        {{0, -40}, false, SwipeDeckAction::revision, "مراجعة"},
        {{40, 0}, true, SwipeDeckAction::next, "أتذكّره"},
        {{0, -40}, true, SwipeDeckAction::revision, "بصعوبة"},
        {{0, 40}, true, SwipeDeckAction::skip, "نسيته"},
    };
    for (const auto& c : cases) {
        const std::optional<DragHint> h = dragHintFor(c.o, c.revision);
        // The hint is reduced to its move so that a missing hint compares equal to a row with no
        // move. The label is read only when a hint exists, which is why the empty labels in the
        // table are never compared.
        EXPECT_EQ(h ? std::optional(h->move) : std::nullopt, c.move) << c.o.x() << "," << c.o.y();
        if (h) { EXPECT_EQ(h->label, QString::fromUtf8(c.label)); }
    }
}

TEST(JourneyChromeTable, ReadingIndicator) {
    EXPECT_EQ(readingIndicatorFor(0, 400, 0), (ReadingIndicator{0, 1}));
    EXPECT_EQ(readingIndicatorFor(19 * 400, 400, 0), (ReadingIndicator{0, 0.1}));  // 1/20 raised to 0.1
    EXPECT_EQ(readingIndicatorFor(400, 400, 400), (ReadingIndicator{1, 0.5}));
    EXPECT_EQ(readingIndicatorFor(400, 400, 900), (ReadingIndicator{1, 0.5}));
}

// The last two arguments say whether there is a keyboard and whether the reading pane is beside
// the deck. The pane replaces the second line even when the keyboard is there too. All three
// overlays share one counter, so the final checks also prove that building them dismisses nothing.
TEST(JourneyTutorialTest, TextsFollowKeyboardAndPaneAndAnyTapDismisses) {
    int dismissed = 0;
    SingleTutorialOverlay keys([&] { ++dismissed; }, {}, true, false);
    EXPECT_EQ(keys.mainLine(), QStringLiteral("اسحب البطاقة أو استعمل الأسهم\n«←» يعيد البطاقة السابقة"));
    EXPECT_EQ(keys.secondLine(), QStringLiteral("وانقر على المعنى أو اضغط Enter لقراءته كاملًا"));
    EXPECT_EQ(keys.hints()[0]->hint(), QStringLiteral("اسحب لأعلى · أو ↑"));
    SingleTutorialOverlay touch([&] { ++dismissed; }, {}, false, false);
    EXPECT_EQ(touch.mainLine(), QStringLiteral("اسحب البطاقة\nفي الاتجاه المناسب"));
    EXPECT_EQ(touch.secondLine(), QStringLiteral("وانقر على المعنى لقراءته كاملًا"));
    // The word looked for is the "or" that joins the arrow key to the swipe in the keyboard hints,
    // so a touch hint without it offers no key.
    for (TutorialHint* h : touch.hints()) EXPECT_FALSE(h->hint().contains(QStringLiteral("أو")));
    SingleTutorialOverlay pane([&] { ++dismissed; }, {}, true, true);
    EXPECT_EQ(pane.secondLine(), QStringLiteral("والمعنى كاملًا في اللوحة المجاورة"));
    keys.resize(600, 800);
    keys.show();
    // The click goes to the overlay itself and not to a child, which shows that a tap away from
    // the start button dismisses too.
    QTest::mouseClick(&keys, Qt::LeftButton, {}, QPoint(40, 700));
    EXPECT_EQ(dismissed, 1);
    // The overlay reports each press and keeps no once-only guard, so this second dismissal raises
    // the count from 1 to 2.
    keys.startButton()->click();
    EXPECT_EQ(dismissed, 2);
}

namespace {

class JourneyChromeTest : public JourneyTest {
protected:
    static void SetUpTestSuite() {
        // This static method hides the base one of the same name, and the framework calls only the
        // most derived, so the base setup has to be called by hand.
        JourneyTest::SetUpTestSuite();
        // Fonts and theme are set up once for the suite, before any widget is built, since the
        // tests measure and compare what the widgets draw.
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // A controller whose cards are set by hand: no loading.
    std::shared_ptr<LearningJourneyController> withCards(int n, bool revision = false) {
        // The single chunk here only gives the controller valid arguments. The cards assigned
        // further down replace whatever it would have made of it.
        QVariantMap args{{"type", "single"}, {"chunks", chunksOf({"كتب"})}};
        if (revision) args.insert("revisionSession", true);
        auto c = std::make_shared<LearningJourneyController>(searchService, learning, args);
        made << c;
        QList<QList<RootSearchResult>> cards;
        for (int i = 0; i < n; ++i) {
            RootSearchResult r;
            // Roots are numbered from zero so that each card differs. The name of card 0 has to
            // match the root in the fake reply of the failed-meaning test below.
            r.root = QStringLiteral("ج%1").arg(i);
            r.semanticMeanings = {QStringLiteral("معنى")};
            // Each card is a list of its own holding one result, the shape of a single journey,
            // where one chunk is one root.
            cards << QList<RootSearchResult>{r};
        }
        c->loadedChunks.assignAll(cards);
        // The flag is set on the controller as well as in the arguments, so the session kind holds
        // without the loading step having run.
        c->revisionSession = revision;
        return c;
    }
};

}  // namespace

TEST_F(JourneyChromeTest, TheStripHasASegmentPerCardUpTo40ThenABar) {
    // The widgets take a bare pointer to the controller. Declaring the controller first means it
    // is destroyed after them, an order the other tests here keep as well.
    auto c40 = withCards(40);
    JourneyProgressStrip strip40(c40.get());
    EXPECT_FALSE(strip40.proportional());
    auto c41 = withCards(41);
    JourneyProgressStrip strip41(c41.get());
    EXPECT_TRUE(strip41.proportional());
    c41->cardActions.insert(0, SwipeDeckAction::next);
    c41->cardActions.insert(1, SwipeDeckAction::next);
    c41->cardActions.insert(2, SwipeDeckAction::skip);
    // The strip was built before the moves were recorded, so this also checks that it reads the
    // controller's current state. Parts with no cards are left out: two learned, one skipped and
    // 41 - 3 = 38 untouched.
    const auto parts = strip41.parts();
    ASSERT_EQ(parts.size(), 3);  // no revision part
    EXPECT_EQ(parts[0].second, 2);
    EXPECT_EQ(parts[1].second, 1);
    EXPECT_EQ(parts[2].second, 38);
    // A segment takes its move's colour once its animation has run.
    c40->cardActions.insert(3, SwipeDeckAction::revision);
    ASSERT_TRUE(FakeService::waitUntil([&] { return strip40.segmentColor(3) == moveColor(SwipeDeckAction::revision); }));
    // Two segments without a move are compared with each other, so the check does not depend on
    // the theme's resting opacity.
    EXPECT_EQ(strip40.segmentColor(4).alphaF(), strip40.segmentColor(0).alphaF());
}

TEST_F(JourneyChromeTest, CountsAndTheActionBar) {
    auto c = withCards(3);
    SessionStatsRow stats(c.get());
    // The counts run next, revision, skip, so one next and one skip read as 1, 0, 1 below. The
    // moves are recorded after the row exists, to prove it follows the controller.
    EXPECT_EQ(stats.counts(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(stats.showsToday());
    c->cardActions.insert(0, SwipeDeckAction::next);
    c->cardActions.insert(1, SwipeDeckAction::skip);
    EXPECT_EQ(stats.counts(), (std::array<int, 3>{1, 0, 1}));

    SingleActionBar bar(c.get(), std::nullopt, true);
    EXPECT_FALSE(bar.button(SwipeDeckAction::back)->hasAction());  // the first card
    EXPECT_TRUE(bar.button(SwipeDeckAction::next)->hasAction());
    EXPECT_EQ(bar.button(SwipeDeckAction::revision)->toolTip(), QStringLiteral("مراجعة  ↑"));
    // Moving the index is enough to enable back on the existing bar, with no rebuild by the test.
    c->singleIndex = 1;
    EXPECT_TRUE(bar.button(SwipeDeckAction::back)->hasAction());
    c->armedAction = SwipeDeckAction::skip;
    EXPECT_TRUE(bar.button(SwipeDeckAction::skip)->isArmed());
    EXPECT_FALSE(bar.button(SwipeDeckAction::next)->isArmed());
    // This controller is not a revision session, so the changed wording can only come from the
    // labels passed in. With key hints off the tooltip is empty, not just shortened.
    SingleActionBar noHints(c.get(), MoveLabels::revisionSession(), false);
    EXPECT_TRUE(noHints.button(SwipeDeckAction::next)->toolTip().isEmpty());
    EXPECT_EQ(noHints.button(SwipeDeckAction::next)->text(), QStringLiteral("أتذكّره"));
    c->isEnded = true;
    // The index still stands at 1, where back was enabled a moment ago, so it is the ended flag
    // that takes every move away.
    SingleActionBar ended(c.get(), std::nullopt, true);
    for (SwipeDeckAction m : {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip, SwipeDeckAction::back})
        EXPECT_FALSE(ended.button(m)->hasAction());

    auto review = withCards(2, true);
    SessionStatsRow reviewStats(review.get());
    EXPECT_FALSE(reviewStats.showsToday());
}

TEST_F(JourneyChromeTest, RevisionCardsCoverTheNameOrTheMeaning) {
    auto c = withCards(2, true);
    const RootSearchResult root = c->loadedChunks.peek()[0][0];
    int reveals = 0;
    // Before the reveal exactly one side is covered: the meaning when the root comes first, the
    // root when the meaning does. After the reveal neither is.
    const struct {
        bool meaningFirst, revealed, rootCovered, meaningCovered;
    } cases[] = {{false, false, false, true}, {true, false, true, false}, {true, true, false, false}};
    for (const auto& k : cases) {
        RootNameCard card({root, c.get(), {}, {}, k.revealed, [&] { ++reveals; }, k.meaningFirst, false});
        card.resize(480, 640);
        EXPECT_EQ(card.rootCovered(), k.rootCovered);
        EXPECT_EQ(card.meaningCovered(), k.meaningCovered);
        // The chips must be present exactly when the meaning is open, because on a covered card
        // they would give the answer away.
        EXPECT_EQ(card.findChild<QWidget*>("rootNameCardChips") != nullptr, !k.meaningCovered);
        EXPECT_FALSE(card.findChild<QPushButton*>("rootNameCardDetails"));  // never in revision
        if (k.rootCovered) {
            // The assertion stops the test before the null dereference on the next line. A covered
            // root still leaves the meaning preview in place, but without the chevron.
            ASSERT_TRUE(card.preview());
            EXPECT_FALSE(card.preview()->hasChevron());
        }
    }
    // A drag tints the card and raises its look change once per new hint.
    RootNameCard card({root, c.get(), {}, {}, true, {}, false, false});
    // The return value tells whether the hint changed, not whether the card moved. 11 is under the
    // 12 that starts a hint, 12 brings in next, and (40, 2) is still next, so it reports nothing
    // new.
    EXPECT_FALSE(card.setDragOffset({11, 0}));
    EXPECT_TRUE(card.setDragOffset({12, 0}));
    EXPECT_EQ(card.hint()->label, QStringLiteral("أتذكّره"));
    EXPECT_FALSE(card.setDragOffset({40, 2}));
}

TEST_F(JourneyChromeTest, ACardWhoseMeaningFetchFailedSaysWhyWithARetryNotThatThereIsNone) {
    bool down = true;
    // The handler holds the flag by reference and reads it on each request, so flipping it later
    // changes the answer without registering the route again.
    service.on("GET", "/v3/root/search", [&](const FakeRequest&) {
        if (down) return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
        return FakeResponse::json(QJsonArray{QJsonObject{
            {"root", "ج0"},
            {"sources", QJsonArray{QJsonObject{{"id", 1}, {"name", "المعنى الجامع للجذور"}, {"slug", "comprehensive-meaning"}}}},
            {"def", QJsonArray{QJsonObject{{"sourceId", 1}, {"def", "جمع الشيء"}}}}}});
    });
    auto c = withCards(1);
    // The record holds no text of its own, so nothing on the device stands in for the meaning.
    const RootSearchResult root = c->loadedChunks.peek()[0][0];
    RootNameCard card({root, c.get(), {}, {}, true, {}, false, false});
    card.resize(480, 640);
    card.show();
    c->ensureComprehensiveMeaning(root);
    // The error widget is looked up on every call instead of being kept, since a successful retry
    // removes it and a stored pointer would dangle.
    auto errorOf = [&] { return card.preview() ? card.preview()->findChild<LoadErrorState*>("meaningPreviewError") : nullptr; };
    ASSERT_TRUE(FakeService::waitUntil([&] {
        // Settling inside the poll lets queued rebuilds reach the widget tree before it is
        // searched.
        navtest::settle();
        return errorOf() != nullptr;
    }));
    EXPECT_EQ(errorOf()->cause(), FailureCause::service);
    EXPECT_FALSE(card.preview()->textView());
    // The reading pane's article says the same.
    ReadingArticle article(c.get(), root, true, false, false);
    // The article is never shown, so isVisible would be false throughout. isVisibleTo asks whether
    // the widget would show if the article did, and a hidden leftover error counts as none.
    auto articleError = [&] {
        auto* e = article.meaningBox()->findChild<LoadErrorState*>("readingMeaningError");
        return e && e->isVisibleTo(&article) ? e : nullptr;
    };
    EXPECT_TRUE(articleError());
    EXPECT_FALSE(article.meaningBox()->findChild<QWidget*>("readingMeaningText"));
    ASSERT_TRUE(errorOf()->retryButton());
    // The service answers again: the retry asks once more and the meaning shows.
    down = false;
    testing_support::userClick(errorOf()->retryButton());
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        // Text alone is not enough to wait for. The pending flag has to clear too, or the checks
        // below could run before the controller has finished with the reply.
        return card.preview() && card.preview()->textView() && !c->isMeaningPendingFor(root);
    }));
    EXPECT_FALSE(errorOf());
    EXPECT_FALSE(articleError());
    EXPECT_TRUE(article.meaningBox()->findChild<QWidget*>("readingMeaningText"));
    EXPECT_FALSE(c->meaningFailureFor(root));
    EXPECT_EQ(c->meaningTextFor(root), "جمع الشيء");
    // One failed request and one retry. The article read the failure from the shared controller
    // and asked for nothing itself.
    EXPECT_EQ(service.count("GET", "/v3/root/search"), 2);
}

TEST_F(JourneyChromeTest, ARepaintedCardBlitsItsFrameGlowAndGlass) {
    auto c = withCards(1);
    RootNameCard card({c->loadedChunks.peek()[0][0], c.get(), {}, {}, false, {}, false, false});
    card.resize(480, 640);
    card.show();
    navtest::settle();
    const QImage first = card.grab().toImage();
    auto* group = platform::BackdropGroup::of(&card);
    const int captures = group->captureCount();
    // Without this the equality below could hold as zero against zero and prove nothing about
    // reuse.
    ASSERT_GT(captures, 0);  // the chips are glass here
    navtest::settle();
    card.repaint();
    navtest::settle();
    EXPECT_EQ(group->captureCount(), captures);  // the chips kept their backdrop
    EXPECT_EQ(card.grab().toImage(), first);
    // A hint changes the frame: tinted green, then plain again.
    const QPoint inside(int(card.cardRect().center().x()), int(card.cardRect().bottom()) - 6);
    // The sample point lies 6 units above the card's bottom edge at mid-width. A drag of (40, 0)
    // brings the next hint, whose tint is judged by green against red, not by an exact colour.
    ASSERT_TRUE(card.setDragOffset({40, 0}));
    const QColor tinted = card.grab().toImage().pixelColor(inside);
    EXPECT_GT(tinted.green(), tinted.red());
    // Losing the hint is a change as well, so returning to rest reports true, unlike a small drag
    // that never had one.
    ASSERT_TRUE(card.setDragOffset({0, 0}));
    EXPECT_EQ(card.grab().toImage().pixelColor(inside), first.pixelColor(inside));
}

TEST_F(JourneyChromeTest, TheReadingPaneFollowsTheTopCard) {
    auto c = withCards(3, true);
    ReadingPane pane(c.get());
    pane.resize(600, 700);
    EXPECT_EQ(pane.bodyKey(), QStringLiteral("reading-pane-0"));
    // Root first and hidden: a band instead of the badge, the reminder instead of the article.
    const bool meaningFirst = c->isMeaningFirstAt(0);
    // Which side card 0 shows first is the controller's choice, so the expectation is taken from
    // it and the test holds either way.
    EXPECT_EQ(pane.body()->findChild<QWidget*>("coveredMeaning") != nullptr, !meaningFirst);
    // Revealing goes through the controller and not the pane, so the article appearing shows that
    // the pane listens to it.
    c->revealCard(0);
    navtest::settle();
    EXPECT_TRUE(pane.body()->findChild<QWidget*>("readingArticle"));
    EXPECT_TRUE(pane.body()->findChild<QWidget*>("readingRootName"));
    EXPECT_FALSE(pane.body()->findChild<QPushButton*>("readingDetails"));
    c->singleIndex = 1;
    EXPECT_EQ(pane.bodyKey(), QStringLiteral("reading-pane-1"));
    // Three cards have the indices 0 to 2, so 3 is the position past the end. The pane then has an
    // empty key and a null body, which callers must allow for.
    c->singleIndex = 3;  // after the last card
    EXPECT_TRUE(pane.bodyKey().isEmpty());
    EXPECT_FALSE(pane.body());
}

TEST_F(JourneyChromeTest, ThePanesSourceBadgeOpensThePickerWithItsChevron) {
    auto c = withCards(2);
    ReadingPane pane(c.get());
    pane.resize(600, 700);
    // The helper never sets the category, so this pins the default the test rests on and stops
    // early should that default change.
    ASSERT_EQ(c->loadedChunks.peek()[0][0].category, WordCategory::root);
    auto* pill = pane.findChild<JourneyPill*>("readingSourceBadge");
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->hasAction());
    EXPECT_EQ(pill->icon(), QStringLiteral("chevron-down"));
}

TEST_F(JourneyChromeTest, TheScrollIndicatorShowsOnlyWhenTheTextIsLonger) {
    auto* tall = new QWidget;
    tall->setMinimumHeight(8000);
    ReadingScroll scroll(tall, {});
    scroll.resize(300, 400);
    scroll.show();
    // The thumb is full until layout gives the scroll bar a range, so the test waits for that
    // first.
    ASSERT_TRUE(FakeService::waitUntil([&] { return scroll.indicator().thumb < 1; }));
    // At most 400 visible of at least 8000 is 0.05 or less, which the floor raises to exactly 0.1.
    EXPECT_DOUBLE_EQ(scroll.indicator().thumb, 0.1);
    scroll.scrollArea()->verticalScrollBar()->setValue(scroll.scrollArea()->verticalScrollBar()->maximum());
    EXPECT_DOUBLE_EQ(scroll.indicator().progress, 1.0);
    // The thumb's position is computed in floating point, hence the small tolerance. At full
    // progress its bottom meets the bottom of the track.
    EXPECT_NEAR(scroll.thumbRect().bottom(), scroll.trackRect().bottom(), 0.01);
    auto* small = new QWidget;
    small->setFixedHeight(50);
    ReadingScroll fits(small, {});
    fits.resize(300, 400);
    fits.show();
    // The expected result equals the state before layout, so there is no change to wait for and
    // the events are simply left to settle.
    navtest::settle();
    EXPECT_EQ(fits.indicator().thumb, 1.0);
    EXPECT_TRUE(fits.thumbRect().isEmpty());
}

TEST(JourneyRippleTest, APressInksTheButtonOnTheClockAndReducedMotionShowsNone) {
    platform::VirtualClock clock;
    // Animation time now moves only when the test advances it. The clock outlives the button
    // because locals are destroyed in reverse order.
    platform::ScopedClock scoped(clock);
    int taps = 0;
    SingleActionButton button(QStringLiteral("check"), QStringLiteral("تعلمت"), moveColor(SwipeDeckAction::next), [&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();
    const QPoint centre(button.width() / 2, 24);
    QTest::mousePress(&button, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(button.ripple()->isActive());
    // Halfway through the growth the ink has some radius but not its full one. Events are
    // processed so that the tick reaches the ripple.
    clock.advance(TapRipple::kGrowMs / 2);
    QCoreApplication::processEvents();
    const double half = button.ripple()->radius();
    EXPECT_GT(half, 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
    // The tap counts on release, while the ink is still running, so the action does not wait for
    // the animation.
    EXPECT_EQ(taps, 1);
    // Steps of 16 ms imitate frames, and the extra 64 ms leave room for the last tick. The radius
    // keeps its grown size once the ripple has ended.
    for (int t = 0; t < TapRipple::kGrowMs + TapRipple::kFadeMs + 64; t += 16) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(button.ripple()->radius(), half);
    EXPECT_FALSE(button.ripple()->isActive());
    // The theme is shared by the whole process, so the setting must be put back at the end. The
    // checks between are EXPECT, which carries on after a failure, so the reset is still reached.
    AppTheme::instance().reduceMotion = true;
    QTest::mousePress(&button, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(button.ripple()->isActive());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps, 2);
    AppTheme::instance().reduceMotion = false;
}
