/*
 * Drives the whole tree screen through zooming, searching, leaf cards and suggested buds, then
 * compares pictures of its canvas. Most tests hold the screen in a fixture with its own virtual
 * clock and step through camera moves and flights in 16 ms frames, so the states in between can be
 * checked as well as the ends. The picture tests clear the hovered root before the shots they
 * compare, and force a whole repaint by changing the growth and setting it back. Theme and thread
 * pool settings are shared by the process, so the tests that change them put them back.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/roots_tree.screen.h"
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "app/presentation/roots/widgets/tree/tree_controls.widget.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"
#include "tests/support/user_input.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::userDrag;
using tree_testing::sampleRoots;
using tree_testing::settle;

namespace {

// Member order matters: the clock is made and installed before the screen, and as members are
// destroyed in reverse, the screen is gone before the clock is taken away.
struct TreeScreen {
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    RootsTreeScreen screen;
    explicit TreeScreen(int roots = 400, QSize size = QSize(760, 680), QStringList buds = {})
        : screen(sampleRoots(roots), buds) {
        screen.resize(size);
        screen.show();
        settle();
    }
    void frames(qint64 ms) {
        // Time is rounded up to whole frames: 700 ms takes 44 steps, 704 ms in all. Events are let
        // through after each step, so what one frame starts is seen by the next.
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            settle(1);
        }
        settle();
    }
};

}  // namespace

TEST(RootsTreeScreen, ACameraMoveIsGeometricInScale) {
    TreeScreen f;
    ASSERT_FALSE(f.screen.leafPositions().isEmpty());
    // Without a zoom of its own the flight ends at 6, the base of the powers below.
    f.screen.flyTo(f.screen.leafPositions().value(QStringLiteral("قول")));
    ASSERT_TRUE(f.screen.isCameraMoving());
    double before = 0, after = 0;
    // One frame more than the duration, with v held at 1, so the last pass checks the resting
    // state as well.
    for (qint64 t = 16; t <= RootsTreeScreen::kCameraMs + 16; t += 16) {
        f.clock.advance(16);
        const double v = std::min(1.0, double(t) / RootsTreeScreen::kCameraMs);
        // The eased time is the exponent, not a share of the way from 1 to 6. Equal steps of it
        // multiply the zoom by equal factors, which looks like an even speed to the eye.
        EXPECT_NEAR(f.screen.zoom(), std::pow(6.0, platform::Curves::easeInOutCubic.transform(v)), 1e-4) << t;
        if (t == 304) before = f.screen.zoom();
        if (t == 320) after = f.screen.zoom();
    }
    // Half the time lies between these two frames: the zoom passes 6^0.5 ≈ 2.45 there.
    EXPECT_LT(before, std::sqrt(6.0));
    EXPECT_GT(after, std::sqrt(6.0));
    EXPECT_FALSE(f.screen.isCameraMoving());
    EXPECT_NEAR(f.screen.zoom(), 6, 1e-9);
    // The end state is kept inside the tree's edges.
    const QTransform c = f.screen.camera();
    const QSizeF view = f.screen.canvas()->size();
    // At zoom 6 the tree is six views wide. Its left edge may not come right of the view's, so dx
    // is at most 0, and its right edge may not come left of the view's, so dx is at least −5
    // widths: −3800 for a view of 760.
    EXPECT_LE(c.dx(), 0);
    EXPECT_GE(c.dx(), view.width() * (1 - 6) - 1e-9);
}

TEST(RootsTreeScreen, ZoomControlsAndKeys) {
    TreeScreen f;
    // At zoom 1 there is nothing to zoom out of or reset, so one button is disabled and the other
    // is not shown at all.
    EXPECT_FALSE(f.screen.zoomOutButton()->isEnabled());
    EXPECT_TRUE(f.screen.zoomInButton()->isEnabled());
    EXPECT_FALSE(f.screen.resetButton()->isVisible());
    EXPECT_EQ(f.screen.footer()->hint(), QStringLiteral("قرّب بزرّي + و − لترى بقيّة جذورك"));

    // The equals key counts as plus, so zooming in needs no Shift on layouts where both share a
    // key.
    QTest::keyClick(&f.screen, Qt::Key_Equal, Qt::ControlModifier);
    f.frames(700);
    EXPECT_NEAR(f.screen.zoom(), 1.5, 1e-9);
    EXPECT_TRUE(f.screen.resetButton()->isVisible());
    EXPECT_TRUE(f.screen.zoomOutButton()->isEnabled());
    const int n = 400;
    // The hint counts leaves, not a share: the detail times the 400 roots, rounded. Taking the
    // number from detail() keeps the check right if the curve of detail changes.
    EXPECT_EQ(f.screen.footer()->hint(), QStringLiteral("ظاهر ") + QString::number(int(std::round(f.screen.detail() * n))) +
                                             QStringLiteral(" من 400 — انقر ورقةً لتعرف جذرها"));

    // Meta works like Control and the keypad's plus like the main one. Steps multiply, so 1.5 ×
    // 1.5 gives 2.25, and the minus after it divides back to 1.5.
    QTest::keyClick(&f.screen, Qt::Key_Plus, Qt::MetaModifier | Qt::KeypadModifier);
    f.frames(700);
    EXPECT_NEAR(f.screen.zoom(), 2.25, 1e-9);
    QTest::keyClick(&f.screen, Qt::Key_Minus, Qt::ControlModifier);
    f.frames(700);
    EXPECT_NEAR(f.screen.zoom(), 1.5, 1e-9);
    QTest::keyClick(&f.screen, Qt::Key_0, Qt::ControlModifier);
    f.frames(700);
    EXPECT_NEAR(f.screen.zoom(), 1, 1e-9);
    // Zoom in stops at 10 and its button goes dim.
    for (int i = 0; i < 8; ++i) {
        f.screen.zoomBy(RootsTreeScreen::kZoomStep);
        f.frames(700);
    }
    EXPECT_NEAR(f.screen.zoom(), 10, 1e-9);
    EXPECT_FALSE(f.screen.zoomInButton()->isEnabled());
    EXPECT_DOUBLE_EQ(f.screen.detail(), 1);
}

TEST(RootsTreeScreen, DetailRisesWithZoomToEveryLeafAtFive) {
    // At zoom 1 a tree of 400 shows 197 leaves, a detail of 0.4925.
    EXPECT_DOUBLE_EQ(RootsTreeScreen::detailAt(400, 1), 197.0 / 400);
    EXPECT_DOUBLE_EQ(RootsTreeScreen::detailAt(400, 5), 1);
    // An empty tree counts as fully shown, so no division by its size of 0 may reach the result.
    EXPECT_DOUBLE_EQ(RootsTreeScreen::detailAt(0, 1), 1);
    EXPECT_GT(RootsTreeScreen::detailAt(400, 2), 197.0 / 400);
}

// A card is 420 wide and centred on its leaf, then kept 16 from both sides. In a view of 1000 a
// leaf at 500 gives 500 − 210 = 290, one at 10 gives −200 and so 16, and one at 990 gives 780 and
// so 1000 − 420 − 16 = 564. The vertical split is at 55 % of the height: 441 of 800 lies just
// below 440, so the card goes to the top.
TEST(RootsTreeScreen, CardPlacementBelowAndAboveSixHundred) {
    struct Case {
        std::optional<QPointF> anchor;
        QSizeF size;
        std::optional<LeafCardSlot> slot;
    };
    const Case cases[] = {
        {QPointF(100, 100), QSizeF(599, 800), std::nullopt},                     // narrow: spans the width
        {std::nullopt, QSizeF(1000, 800), std::nullopt},                         // no anchor
        {QPointF(500, 100), QSizeF(1000, 800), LeafCardSlot{false, 290, 420}},   // leaf high: card below
        {QPointF(500, 441), QSizeF(1000, 800), LeafCardSlot{true, 290, 420}},    // leaf in the lower 45 %
        {QPointF(10, 700), QSizeF(1000, 800), LeafCardSlot{true, 16, 420}},      // kept 16 from the edge
        {QPointF(990, 100), QSizeF(1000, 800), LeafCardSlot{false, 564, 420}},
        {QPointF(300, 100), QSizeF(600, 800), LeafCardSlot{false, 90, 420}},
        {QPointF(300, 100), QSizeF(0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<LeafCardSlot> slot = leafCardAnchor(c.anchor, c.size);
        // An assertion, because the lines after it read both slots; once they agree, checking one
        // of them for a value is enough.
        ASSERT_EQ(bool(slot), bool(c.slot)) << c.size.width();
        if (!slot) continue;
        EXPECT_EQ(slot->atTop, c.slot->atTop) << c.anchor->x() << "," << c.anchor->y();
        EXPECT_DOUBLE_EQ(slot->left, c.slot->left) << c.anchor->x() << "," << c.anchor->y();
        EXPECT_DOUBLE_EQ(slot->width, c.slot->width) << c.anchor->x() << "," << c.anchor->y();
    }
}

TEST(RootsTreeScreen, SearchNormalisation) {
    // Vowel marks, the stretching stroke and all white space go, also between the letters, so a
    // root typed with spaces or vowels still matches its plain form. Nothing but spaces leaves an
    // empty query.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("قَوْل"), QStringLiteral("قول")},
        {QStringLiteral(" قـــول "), QStringLiteral("قول")},
        {QStringLiteral("ق و ل\t"), QStringLiteral("قول")},
        {QStringLiteral("كَتَبـً"), QStringLiteral("كتب")},
        {QStringLiteral("  "), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalizeTreeQuery(in), out) << in.toStdString();
    EXPECT_EQ(cleanTreeMeaning(QStringLiteral("  **القول** _الكلام_ ")), std::optional<QString>(QStringLiteral("القول الكلام")));
    // Text made of markup signs alone has no meaning left, and that is told apart as no value, not
    // as an empty string.
    EXPECT_EQ(cleanTreeMeaning(QStringLiteral(" ## ~ ` ")), std::nullopt);
}

TEST(RootsTreeScreen, SearchFliesThereHoldsTheLeafThenOpensItsCard) {
    TreeScreen f;
    f.screen.enterSearch();
    EXPECT_TRUE(f.screen.isSearchMode());
    EXPECT_EQ(f.screen.searchField()->placeholderText(), QStringLiteral("ابحث عن جذر في شجرتك"));
    // No leaf holds this text, so the search stays open with the message in the placeholder, ready
    // for another try.
    f.screen.runSearch(QStringLiteral("غغغغ"));
    EXPECT_TRUE(f.screen.isNoMatch());
    EXPECT_EQ(f.screen.searchField()->placeholderText(), QStringLiteral("ليس في شجرتك بعد"));
    QTest::keyClicks(f.screen.searchField(), QStringLiteral("x"));
    EXPECT_FALSE(f.screen.isNoMatch());  // any edit clears it

    // The vowels and the stretching stroke are dropped before the lookup, so the plain root
    // becomes the target. A match leaves search mode at once, while the card waits for the camera
    // and the hold.
    f.screen.runSearch(QStringLiteral("قَوْلـ"));
    EXPECT_FALSE(f.screen.isSearchMode());
    EXPECT_EQ(f.screen.pendingSearchTarget(), std::optional<QString>(QStringLiteral("قول")));
    EXPECT_EQ(f.screen.canvas()->highlightedRoot(), std::optional<QString>(QStringLiteral("قول")));
    settle();
    EXPECT_TRUE(f.screen.isCameraMoving());
    f.frames(RootsTreeScreen::kCameraMs + 32);
    EXPECT_NEAR(f.screen.zoom(), 6, 1e-9);
    // The frames before ran a little past the end of the flight, so part of the hold may be used
    // up already. Stopping 100 ms short and then going 200 ms on leaves room for that on both
    // sides of the moment the card opens.
    f.clock.advance(RootsTreeScreen::kSearchHoldMs - 100);
    EXPECT_FALSE(f.screen.selectedRoot());  // still highlighted
    f.clock.advance(200);
    settle();
    EXPECT_EQ(f.screen.selectedRoot(), std::optional<QString>(QStringLiteral("قول")));
    EXPECT_EQ(f.screen.pendingSearchTarget(), std::nullopt);
    // The leaf is now shown by the card, so the canvas leaves it out of the tree.
    EXPECT_EQ(f.screen.canvas()->hiddenRoot(), std::optional<QString>(QStringLiteral("قول")));
    EXPECT_TRUE(f.screen.card()->isVisible());
    EXPECT_EQ(f.screen.card()->chipText(), QStringLiteral("قراءة"));  // level 1

    // A part of a root finds the first leaf that holds it.
    f.screen.closeCard();
    // The card's closing is let run out first, so that the next search starts from a screen at
    // rest.
    f.frames(800);
    f.screen.runSearch(QStringLiteral("تب"));
    EXPECT_EQ(f.screen.pendingSearchTarget(), std::optional<QString>(QStringLiteral("كتب")));
}

TEST(RootsTreeScreen, EscapeClosesTheCardThenTheSearch) {
    TreeScreen f;
    f.screen.onLeafTap(QStringLiteral("كتب"));
    EXPECT_EQ(f.screen.selectedRoot(), std::optional<QString>(QStringLiteral("كتب")));
    EXPECT_FALSE(f.screen.zoomInButton()->isVisible());  // no zoom controls over a card
    f.screen.enterSearch();
    // Both keys go to the search field, yet the first one closes the card and leaves the search as
    // it was. Only the second, with no card left, ends the search and empties its text.
    QTest::keyClick(f.screen.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(f.screen.selectedRoot());
    EXPECT_TRUE(f.screen.isSearchMode());
    QTest::keyClick(f.screen.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(f.screen.isSearchMode());
    EXPECT_TRUE(f.screen.searchField()->text().isEmpty());
}

TEST(RootsTreeScreen, ALeafFliesToTheCardAndBack) {
    TreeScreen f;
    const QString root = QStringLiteral("رحم");
    f.screen.onLeafTap(root);
    // The flight is set up within the tap itself, before any frame has run, so card and leaf never
    // show the root twice.
    EXPECT_EQ(f.screen.flightRoot(), std::optional<QString>(root));
    EXPECT_FALSE(f.screen.card()->collarVisible());  // the leaf is still on its way
    settle();
    // The flying leaf is looked for only after events have run; an assertion, because the next
    // line reads through it.
    ASSERT_TRUE(f.screen.flyingLeaf());
    EXPECT_TRUE(f.screen.flyingLeaf()->isVisible());
    // Two frames more than the flight takes, so it has landed by the time its end state is
    // checked.
    f.frames(RootsTreeScreen::kFlightMs + 32);
    EXPECT_EQ(f.screen.flightRoot(), std::nullopt);
    EXPECT_TRUE(f.screen.card()->collarVisible());
    // The root stays bound to the card after the landing; it is let go only when the leaf is back
    // in the tree.
    EXPECT_EQ(f.screen.cardBoundRoot(), std::optional<QString>(root));
    // Tapping the leaf's place again closes the card: hit testing still finds the hidden leaf.
    f.screen.onLeafTap(root);
    EXPECT_FALSE(f.screen.selectedRoot());
    EXPECT_TRUE(f.screen.isFlightBack());
    EXPECT_EQ(f.screen.cardBoundRoot(), std::optional<QString>(root));  // hidden until it lands
    // The way back takes as long as the way there, and only its end frees the leaf's place in the
    // tree.
    f.frames(RootsTreeScreen::kFlightMs + 32);
    EXPECT_EQ(f.screen.cardBoundRoot(), std::nullopt);
}

TEST(RootsTreeScreen, ReducedMotionOpensCardsWithoutFlights) {
    // Set before the screen is made and put back after it is gone, so the screen lives under one
    // setting throughout. With only EXPECT checks between, a failed one does not skip the reset.
    AppTheme::instance().reduceMotion = true;
    {
        TreeScreen f;
        f.screen.onLeafTap(QStringLiteral("كتب"));
        EXPECT_EQ(f.screen.flightRoot(), std::nullopt);
        EXPECT_TRUE(f.screen.card()->collarVisible());
        EXPECT_EQ(f.screen.card()->entrance(), 1);
        f.screen.closeCard();
        EXPECT_EQ(f.screen.cardBoundRoot(), std::nullopt);  // the leaf is back at once
        // No frame is run after this call, so the zoom has to be at its end as soon as it returns.
        f.screen.zoomBy(2);
        EXPECT_NEAR(f.screen.zoom(), 2, 1e-9);  // no camera move either
    }
    AppTheme::instance().reduceMotion = false;
}

TEST(RootsTreeScreen, CardsOfRootsAndBuds) {
    // One of the two suggestions is already among the learned roots and must be dropped, as a root
    // is either a leaf or a bud.
    TreeScreen f(400, QSize(760, 680), {QStringLiteral("سمع"), QStringLiteral("كتب")});
    EXPECT_EQ(f.screen.buds(), QStringList{QStringLiteral("سمع")});  // a learned root is no bud
    EXPECT_TRUE(f.screen.footer()->hasBudEntry());
    f.screen.onLeafTap(QStringLiteral("سمع"));
    LeafCard* card = f.screen.card();
    EXPECT_EQ(card->chipText(), QStringLiteral("مقترح لك"));
    EXPECT_EQ(card->mainActionText(), QStringLiteral("ابدأ تعلّمه"));
    EXPECT_FALSE(card->hasReviewAction());
    // The meaning is looked up after the tap, so events have to run before the card can say that
    // nothing was found.
    settle();
    // No search service here: the lookup finds nothing and the card says so.
    EXPECT_EQ(card->meaningText(), QStringLiteral("لم تتعلم هذا الجذر بعد"));
    // The same card takes over the next root while it is open, so the pointer read above stays in
    // use for every tap here.
    f.screen.onLeafTap(QStringLiteral("علم"));  // level 0
    settle();
    EXPECT_EQ(card->chipText(), QStringLiteral("قراءة"));
    EXPECT_EQ(card->mainActionText(), QStringLiteral("افتح التفاصيل"));
    EXPECT_TRUE(card->hasReviewAction());
    EXPECT_EQ(card->meaningText(), QStringLiteral("افتح التفاصيل لقراءة شرح الجذر"));
    f.screen.onLeafTap(QStringLiteral("كتب"));  // level 2
    EXPECT_EQ(card->chipText(), QStringLiteral("فهم بسيط"));
    // Colour indices lag behind the levels here: this root has level 2 and takes index 1. The
    // shade also depends on the theme, so it is read from the card's own.
    EXPECT_EQ(card->accent(), treeLevelColor(1, AppTheme::of(card).isDark()));
}

TEST(RootsTreeScreen, BudsComeFromTheSuggestions) {
    learning_testing::LearningSession session;
    session.signIn(7);
    // Registered before the first screen is made, as the screen is given no buds and has to find
    // the service to ask for them.
    platform::Registry::instance().put(
        std::make_shared<LearningService>(std::make_shared<LearningRepository>(session.rest())));
    QJsonArray first{"سمع", "بصر", "قول", "نصر", "صبر", "شكر"};  // "قول" is learned
    QJsonArray second{"صبر", "ذكر", "فكر", "عقل", "نور", "هدي", "خلق"};
    session.service.on("GET", "/v2/suggestion", [&](const FakeRequest&) {
        return FakeResponse::json(QJsonArray{QJsonObject{{"name", "a"}, {"unlearned_roots", first}},
                                             QJsonObject{{"name", "b"}, {"unlearned_roots", second}}});
    });
    {
        RootsTreeScreen screen(sampleRoots(50), {});
        screen.resize(700, 600);
        screen.show();
        // The two lists hold 13 names. The learned root goes, and so does the second mention of
        // the one both lists share, which leaves 11; the limit of 10 then cuts the last. Order is
        // that of first mention.
        ASSERT_TRUE(FakeService::waitUntil([&] { return screen.buds().size() == 10; }));
        EXPECT_EQ(screen.buds(), QStringList({"سمع", "بصر", "نصر", "صبر", "شكر", "ذكر", "فكر", "عقل", "نور", "هدي"}));
    }
    // A single request has served the screen, however many lists its answer held.
    EXPECT_EQ(session.service.requests("GET", "/v2/suggestion").size(), 1);
    {
        // Suggestions already held are not asked for again.
        RootsTreeScreen screen(sampleRoots(50), {QStringLiteral("حمد")});
        settle();
        EXPECT_EQ(screen.buds().first(), QStringLiteral("حمد"));
        EXPECT_EQ(screen.buds().size(), 10);
    }
    EXPECT_EQ(session.service.requests("GET", "/v2/suggestion").size(), 1);
    // The registry outlives the test, and others here count on finding no service in it.
    platform::Registry::instance().remove<LearningService>({}, true);
}

namespace {

// The pixels of two pictures of one size that differ by more than a step of colour.
int differingPixels(const QImage& a, const QImage& b) {
    // The second picture is read at the first one's coordinates, so both must have the same size;
    // callers assert that before they call.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                                    std::abs(qAlpha(p) - qAlpha(q))});
            // The largest difference of the four channels decides. Up to 2 of 255 passes as
            // rounding in the blending, and a pixel counts once however many of its channels
            // differ.
            n += d > 2;
        }
    return n;
}

}  // namespace

TEST(RootsTreeScreen, ZoomedInTheLeavesShowTheirRootsOnTheirLabels) {
    // Zoom 4 fades the labels in over their own layer; zoom 10 draws them straight.
    for (const double zoom : {4.0, 10.0}) {
        TreeScreen f(1642, QSize(900, 700));
        f.screen.zoomBy(zoom);
        f.frames(700);
        RootsTreeCanvas* canvas = f.screen.canvas();
        QImage shown(canvas->size(), QImage::Format_ARGB32);
        shown.fill(Qt::white);
        // A hovered leaf may be drawn in its own way, so the hover is cleared to count the ink of
        // plain labels only.
        canvas->hoveredRoot.set(std::nullopt);
        canvas->render(&shown);
        // The text's ink: dark, where branches and leaves are never that dark.
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb c = shown.pixel(x, y);
                // Even the brightest channel must be under 90, which keeps strong tints out: a
                // colour with one high channel is not ink.
                ink += std::max({qRed(c), qGreen(c), qBlue(c)}) < 90;
            }
        EXPECT_GT(ink, 400) << zoom;
    }
}

// The labels keep their pictures by leaf: after a theme switch and a new size (a new tree) they
// show what a tree made there shows.
TEST(RootsTreeScreen, ZoomedInLabelsFollowAThemeSwitchAndANewSizeAsANewTreeShowsThem) {
    // The theme goes back as it was for the tests after, even when a check fails midway.
    struct ThemeKept {
        // These copies are taken as the object is made, so it has to come before the first change
        // to the theme below.
        AppTheme& theme = AppTheme::instance();
        const int transitionMs = theme.transitionMs;
        const ThemeMode mode = theme.mode.peek();
        ~ThemeKept() {
            // The duration is set to 0 before the mode goes back, so the switch is done at once
            // and leaves no fade running into the next test; the old duration follows last.
            theme.transitionMs = 0;
            theme.mode = mode;
            theme.transitionMs = transitionMs;
        }
    } kept;
    AppTheme::instance().transitionMs = 0;
    // Each shot builds a screen of its own and runs the given steps on it before zooming. The
    // default is an empty function, and calling that would throw, hence the check.
    const auto shot = [](QSize size, const std::function<void(TreeScreen&)>& before = {}) {
        TreeScreen f(1642, size);
        if (before) before(f);
        f.screen.zoomBy(10);
        f.frames(700);
        f.screen.canvas()->hoveredRoot.set(std::nullopt);
        return f.screen.canvas()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QSize size(900, 700), other(760, 640);
    // Each shown zoomed in first, with its labels' pictures made, then switched or resized.
    const auto switched = [&](ThemeMode to) {
        // The mode is captured by value because the returned function is called after this one has
        // ended.
        return [to](TreeScreen& f) {
            f.screen.zoomBy(10);
            f.frames(700);
            AppTheme::instance().mode = to;
            f.frames(100);
            // Back to zoom 1, so that the zoom by 10 in the shot starts where a new screen starts
            // and ends at the same place. Without it the pictures could differ by the camera
            // alone.
            f.screen.resetView();
            f.frames(700);
        };
    };
    const QImage light = shot(size);
    // The theme stays dark after this shot, and the next one relies on that: its screen is dark
    // from the start. The later switch to light starts from dark in the same way.
    const QImage lightThenDark = shot(size, switched(ThemeMode::dark));
    const QImage dark = shot(size);
    // Shows that the switch changes the picture at all; otherwise the equalities after it would
    // hold even if labels kept their old colours.
    EXPECT_NE(dark, light);
    EXPECT_EQ(lightThenDark, dark);
    EXPECT_EQ(shot(size, switched(ThemeMode::light)), light);
    const QImage resized = shot(other, [&](TreeScreen& f) {
        // The screen starts at the other size, makes its label pictures at this one and then goes
        // back, so labels kept from the wrong size would show up in the last comparison.
        f.screen.resize(size);
        f.screen.zoomBy(10);
        f.frames(700);
        f.screen.resize(other);
        f.screen.resetView();
        f.frames(700);
    });
    EXPECT_EQ(resized, shot(other));
}

TEST(RootsTreeScreen, ADragMovesTheLastFrameAndPaintsOnlyWhatCameIntoViewAsAWholeFrameWould) {
    // Zoom 4 fades the labels in over their own layer; zoom 10 draws them straight.
    for (const double zoom : {4.0, 10.0}) {
        TreeScreen f(1642, QSize(900, 700));
        f.screen.zoomBy(zoom);
        f.frames(700);
        ASSERT_NEAR(f.screen.zoom(), zoom, 1e-9);
        RootsTreeCanvas* canvas = f.screen.canvas();
        // A frame of the view as it stands must exist before the count is read, or painting it
        // would be counted as part of the drag.
        canvas->repaint();
        const int whole = canvas->wholeFrames();
        const QPoint centre = canvas->rect().center();
        const QTransform before = canvas->camera();
        // The drag is by whole pixels, so the last frame can be moved as it is and just the strips
        // at two edges are left to paint.
        userDrag(canvas, centre, centre + QPoint(-48, 30), 6);
        canvas->repaint();
        EXPECT_NE(canvas->camera(), before) << zoom;
        // The camera moved and was painted, yet the count stands still: this is the proof that the
        // frame was reused and not merely painted alike.
        EXPECT_EQ(canvas->wholeFrames(), whole) << zoom;
        canvas->hoveredRoot.set(std::nullopt);
        const QImage panned = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The same view painted as one whole frame: another growth, then the same again.
        canvas->setGrowth(0.5);
        // This frame at half growth replaces the reused pixels, so the grab after the growth is
        // back at 1 has nothing to build on and paints everything. Those are the two whole frames
        // counted below.
        canvas->repaint();
        canvas->setGrowth(1);
        const QImage fresh = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(canvas->wholeFrames(), whole + 2) << zoom;
        ASSERT_EQ(panned.size(), fresh.size());
        // Only the last bits of a stroke's edge where a strip cut it (a few pixels of the view).
        EXPECT_LT(differingPixels(panned, fresh), panned.width() * panned.height() / 10000) << zoom;
    }
}

TEST(RootsTreeScreen, AWholeFramePaintedInBandsAtOnceMatchesOnePaintedInOnePass) {
    // One thread paints the frame in one pass; more cut it into bands of rows, more bands than
    // threads, each thread taking the next band left.
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its own limit is kept here and put back after
    // each shot.
    const int threads = pool->maxThreadCount();
    struct Case {
        double zoom;
        QPoint pan;  // a leaf or a branch cut by a band's edge, wherever the view is
    };
    for (const Case c : {Case{1, {}}, Case{4, {}}, Case{4, {-217, 133}}, Case{10, {91, -57}}}) {
        TreeScreen f(1642, QSize(900, 700), {QStringLiteral("سمع")});
        f.screen.zoomBy(c.zoom);
        f.frames(700);
        RootsTreeCanvas* canvas = f.screen.canvas();
        if (!c.pan.isNull()) {
            const QPoint centre = canvas->rect().center();
            userDrag(canvas, centre, centre + c.pan, 6);
            f.frames(100);
        }
        canvas->hoveredRoot.set(std::nullopt);
        // Paints one whole frame with the given number of threads. The frame at half growth makes
        // sure that the grab cannot reuse pixels painted earlier under another thread count.
        auto whole = [&](int bandThreads) {
            pool->setMaxThreadCount(bandThreads);
            canvas->setGrowth(0.5);
            canvas->repaint();
            canvas->setGrowth(1);
            const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            pool->setMaxThreadCount(threads);
            return shot;
        };
        const QImage onePass = whole(1);
        // Two threads are the smallest number that cuts the frame into bands. At least 8 are asked
        // for in the second pass, so that many bands are tried on a machine with few cores too.
        for (const int bandThreads : {2, std::max(threads, 8)}) {
            const QImage banded = whole(bandThreads);
            ASSERT_EQ(onePass.size(), banded.size());
            EXPECT_LT(differingPixels(onePass, banded), onePass.width() * onePass.height() / 10000) << c.zoom << " " << bandThreads;
            // Not two empty frames: the tree's ink is there.
            int ink = 0;
            // Every third pixel of every third row is looked at, a ninth of the picture, which is
            // plenty to tell a tree from an empty frame.
            for (int y = 0; y < banded.height(); y += 3)
                for (int x = 0; x < banded.width(); x += 3) ink += qAlpha(banded.pixel(x, y)) > 0;
            EXPECT_GT(ink, 200) << c.zoom;
        }
    }
}

TEST(RootsTreeScreen, AWholeFrameWhileTheLabelsFadeInShowsNoLabelOfTheLastPlace) {
    // Zoom 4 fades the labels in over their own layer, cleared for each whole frame.
    TreeScreen f(1642, QSize(900, 700));
    f.screen.zoomBy(4);
    f.frames(700);
    RootsTreeCanvas* canvas = f.screen.canvas();
    canvas->hoveredRoot.set(std::nullopt);
    canvas->repaint();
    const int whole = canvas->wholeFrames();
    // A move by part of a pixel: the last frame's pixels cannot be reused.
    const QTransform c = canvas->camera();
    // The scale is kept and only the shift changes, so the labels fade exactly as before and any
    // difference comes from the move. Halves and quarters of a pixel rule out copying the last
    // frame.
    canvas->setCamera(QTransform(c.m11(), 0, 0, c.m22(), c.dx() - 160.5, c.dy() + 90.25));
    canvas->repaint();
    // Confirms that the move took the path of a whole frame; a reused one would not test the
    // clearing of the label layer.
    EXPECT_EQ(canvas->wholeFrames(), whole + 1);
    const QImage moved = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The same place painted after a frame of it.
    canvas->setGrowth(0.5);
    // After this frame of the same place, labels left in the layer would lie under their own new
    // copies and not show. Compared with it, the first picture gives away any label that stayed
    // from the place before the move.
    canvas->repaint();
    canvas->setGrowth(1);
    const QImage again = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(moved.size(), again.size());
    EXPECT_LT(differingPixels(moved, again), moved.width() * moved.height() / 10000);
}
