// The wide desk's keys and search over the shipped roots: Ctrl+F, a search that pins and
// reveals, arrows across band ends, Enter on a learned and a new root, Escape twice.
#include "tests/app/presentation/heatmap/heatmap_fixture.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "platform/time/clock.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace heatmap_testing;

namespace {

// Drives the full heatmap screen inside the test navigator with keys, typed text and taps. desk()
// prepares one learned root, opens the screen, waits for its load and gives the map the focus; the
// tests then read the pin from the controller and the scroll position from the band list. key()
// calls the map's handler directly and tells whether it took the key, while QTest and userKey send
// events to a widget, so focus and event filters take part. Time is virtual, so a scroll has to be
// played with run() before its position is read.
class HeatmapKeysTest : public HeatmapTest {
protected:
    // A static function hides the base's instead of overriding it, so the base's suite set-up has
    // to be called by name.
    static void SetUpTestSuite() {
        HeatmapTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // The pages are popped first, so their screens end while the controllers that the base
    // TearDown removes are still registered.
    void TearDown() override {
        if (nav) {
            while (nav->nav().canPop()) nav->nav().pop();
            navtest::settle();
        }
        HeatmapTest::TearDown();
    }
    // The desk at this width with the first root of the first band learned.
    FullHeatmap* desk(int width = 1400) {
        auth->signIn();
        HeatmapController& probe = openLoaded();
        // Kept as a copy, since closeHeatmap below ends the probe.
        learnedRoot = *probe.bands()[0].roots[0].root;
        // Has to come before the screen opens, so that the screen's own load receives this level.
        setProgress({{learnedRoot, 2}});
        closeHeatmap();
        // The width picks the layout: 1400 has the inspector column, 1000 does not.
        nav->resize(width, 900);
        // Widgets receive keyboard focus in an active window, so this comes before the setFocus
        // below.
        nav->activateWindow();
        openFullHeatmap();
        navtest::settle();
        FullHeatmap* s = nav->findChild<FullHeatmap*>();
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        EXPECT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
        navtest::settle();
        // Starts the tests on the map, outside the search field, which would keep the arrow keys
        // for itself.
        s->mapFocus()->setFocus();
        QCoreApplication::processEvents();
        return s;
    }
    void run(int ms) {
        // Goes in steps of 16 ms with events handled in between, so an animation gets its ticks
        // instead of one jump. The time is rounded up to whole steps: run(300) makes 19 steps, 304
        // ms.
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
    static bool key(FullHeatmap* s, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        return s->onMapKey(&press);
    }
    static std::optional<HeatmapCell> pinned(FullHeatmap* s) { return s->controller()->pinned.peek(); }
    static int last(FullHeatmap* s, int band) { return int(s->controller()->bands()[band].roots.size()) - 1; }

    QString learnedRoot;
    // Declared before scoped, so it is built first and destroyed last, and the scoped clock does
    // not outlive what it points to.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(HeatmapKeysTest, CtrlFFocusesTheSearchAndSelectsItsText) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s && s->searchField());
    QTest::keyClick(s->mapFocus(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(s->searchField()->hasFocus());
    s->searchField()->insert(QStringLiteral("كت"));
    // Puts the cursor between the letters with nothing selected, so the full selection checked
    // below can come from Ctrl+F alone.
    s->searchField()->setCursorPosition(1);
    QTest::keyClick(s->searchField(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(s->searchField()->selectedText(), QStringLiteral("كت"));
    EXPECT_EQ(s->searchField()->text(), QStringLiteral("كت"));  // the F did not type
    // Meta works the same; with Alt it is left alone.
    s->mapFocus()->setFocus();
    EXPECT_TRUE(key(s, Qt::Key_F, Qt::MetaModifier));
    EXPECT_FALSE(key(s, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier));
}

TEST_F(HeatmapKeysTest, ASearchPinsTheExactRootAndRevealsItsBand) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    // A late band, so that revealing it has to move the list away from the top.
    const RootModel target = s->controller()->bands()[5].roots[3];
    EXPECT_EQ(s->bandList()->verticalScrollBar()->value(), 0);
    s->searchField()->setText(*target.root);
    ASSERT_TRUE(pinned(s));
    const std::optional<ResolvedCell> cell = s->controller()->resolve(pinned(s));
    ASSERT_TRUE(cell);
    // Compared in normalised form, because the search matches folded text and may pin another
    // spelling than the one typed.
    EXPECT_EQ(normalizeArabicForSearch(*cell->root.root), normalizeArabicForSearch(*target.root));
    EXPECT_EQ(cell->bandIndex, 5);
    // The reveal is animated, and without this the scroll bar would still stand at its old value.
    run(300);
    EXPECT_GT(s->bandList()->verticalScrollBar()->value(), 0);
    // The inspector column reads the pinned root, and deleting the text keeps the pin.
    EXPECT_EQ(s->inspector()->rootText(), *cell->root.root);
    s->searchField()->clear();
    EXPECT_EQ(s->controller()->resolve(pinned(s))->root.root, cell->root.root);
}

TEST_F(HeatmapKeysTest, OneLetterPinsTheFirstRootThatStartsWithItElseTheFirstThatContainsIt) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    const QList<HeatmapBand>& bands = s->controller()->bands();
    const QString first = normalizeArabicForSearch(*bands[0].roots[0].root).left(1);
    s->searchField()->setText(first);
    // No earlier root starts with that letter: the walk is in band order.
    EXPECT_EQ(pinned(s), (HeatmapCell{0, 0}));
    // An exact text beats an earlier root that only starts with it.
    std::optional<HeatmapCell> exact, earlierPrefix;
    // Looks in the seed for a root whose form is the beginning of an earlier root, like "علم"
    // standing after "علمي". The pair is searched for instead of written down, so the test does
    // not depend on certain roots.
    for (int b = 0; b < bands.size() && !exact; ++b) {
        for (int i = 0; i < bands[b].roots.size() && !exact; ++i) {
            const QString form = normalizeArabicForSearch(bands[b].roots[i].root.value_or(QString()));
            // Every text starts with the empty one, so a root without a form would pass as a
            // prefix of anything.
            if (form.isEmpty()) continue;
            for (int pb = 0; pb <= b && !exact; ++pb) {
                // Earlier means any place in a lower band, or a lower index in the same band.
                for (int pi = 0; pi < bands[pb].roots.size() && (pb < b || pi < i); ++pi) {
                    const QString other = normalizeArabicForSearch(bands[pb].roots[pi].root.value_or(QString()));
                    // A root with the same folded form is passed over: it would be an exact match
                    // too, not a mere prefix.
                    if (other != form && other.startsWith(form)) {
                        exact = HeatmapCell{b, i};
                        earlierPrefix = HeatmapCell{pb, pi};
                        break;
                    }
                }
            }
        }
    }
    // Without such a pair there is nothing to compare, so the test reports itself as skipped
    // instead of passing.
    if (!exact) GTEST_SKIP() << "no root of the seed is the start of an earlier one";
    s->searchField()->setText(*bands[exact->band].roots[exact->index].root);
    EXPECT_EQ(pinned(s), exact);
    EXPECT_NE(pinned(s), earlierPrefix);
}

TEST_F(HeatmapKeysTest, ArrowsWalkAcrossBandEnds) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    // Nothing pinned: any arrow pins the first dot.
    EXPECT_TRUE(key(s, Qt::Key_Down));
    EXPECT_EQ(pinned(s), (HeatmapCell{0, 0}));
    // The row length depends on the laid-out width, so the expected cell for Down is computed from
    // it, not fixed.
    const int columns = s->controller()->geometryOf(0)->columns;
    EXPECT_EQ(columns, s->bandPanel(0)->mosaic()->geometry().columns);
    // Left and Right move one dot in reading order, on into the next band. Up and Down move one
    // row; leaving a band upwards lands on the last dot of the one above, whatever the column, and
    // downwards on the first dot of the one below. At both ends of the map the pin stops at the
    // first or last dot, and the key still counts as handled.
    const struct {
        HeatmapCell from;
        int key;
        HeatmapCell to;
    } cases[] = {
        {{0, last(s, 0)}, Qt::Key_Right, {1, 0}},
        {{1, 0}, Qt::Key_Left, {0, last(s, 0)}},
        {{1, 0}, Qt::Key_Up, {0, last(s, 0)}},
        {{1, 1}, Qt::Key_Up, {0, last(s, 0)}},
        {{0, 1}, Qt::Key_Right, {0, 2}},
        {{0, 0}, Qt::Key_Down, {0, columns}},
        {{0, last(s, 0)}, Qt::Key_Down, {1, 0}},
        {{0, 0}, Qt::Key_Left, {0, 0}},
        {{0, 2}, Qt::Key_Up, {0, 0}},
        {{6, last(s, 6)}, Qt::Key_Right, {6, last(s, 6)}},
        {{6, last(s, 6)}, Qt::Key_Down, {6, last(s, 6)}},
    };
    for (const auto& c : cases) {
        // Pins the start anew, so no row depends on the one before.
        s->controller()->pin(c.from);
        EXPECT_TRUE(key(s, c.key));
        EXPECT_EQ(pinned(s), c.to) << c.from.band << "," << c.from.index << " key " << c.key;
    }
    // Across a band the list scrolls to the new band.
    s->controller()->pin(HeatmapCell{2, last(s, 2)});
    // Read before the key is sent, as the starting point for the scroll check below.
    const int before = s->bandList()->verticalScrollBar()->value();
    QTest::keyClick(s->mapFocus(), Qt::Key_Right);
    run(300);
    EXPECT_EQ(pinned(s), (HeatmapCell{3, 0}));
    EXPECT_GT(s->bandList()->verticalScrollBar()->value(), before);
    // Shift+arrow, and any arrow while the search field is focused, are left to others.
    EXPECT_FALSE(key(s, Qt::Key_Right, Qt::ShiftModifier));
    s->searchField()->setFocus();
    // The handler itself checks the focus: key() calls it directly, yet it gives the arrow back
    // and the pin stays.
    EXPECT_FALSE(key(s, Qt::Key_Right));
    EXPECT_EQ(pinned(s), (HeatmapCell{3, 0}));
}

TEST_F(HeatmapKeysTest, EnterOpensTheLearnedRootsPageAndAJourneyOnANewRoot) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    EXPECT_FALSE(key(s, Qt::Key_Return));  // nothing pinned or hovered: not handled
    // The screen loaded its own bands; this makes sure that cell 0, 0 is still the root set as
    // learned.
    ASSERT_EQ(*s->controller()->bands()[0].roots[0].root, learnedRoot);
    s->controller()->pin(HeatmapCell{0, 0});
    EXPECT_EQ(s->inspector()->actionText(), "صفحة الجذر");
    EXPECT_TRUE(key(s, Qt::Key_Return));
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == QLatin1String(kRootDetailsRoute); }, 20000));
    nav->nav().pop();
    navtest::settle();
    s->controller()->pin(HeatmapCell{0, 1});
    EXPECT_EQ(s->inspector()->actionText(), "تعلّم الجذر");
    // The keypad's Enter is another key code than Return and brings a modifier of its own, which
    // must not be taken for a shortcut.
    EXPECT_TRUE(key(s, Qt::Key_Enter, Qt::KeypadModifier));
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == "/learning-journey"; }));
    EXPECT_EQ(nav->nav().current().argument.toMap().value("title").toString(), *s->controller()->bands()[0].roots[1].root);
}

TEST_F(HeatmapKeysTest, EscapeClearsTheTextThenThePin) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    s->searchField()->setFocus();
    s->searchField()->insert(*s->controller()->bands()[1].roots[0].root);
    ASSERT_TRUE(pinned(s));
    // The first Escape finds text and clears just that. The second finds the field empty and goes
    // on to the pin, although the focus is still in the field.
    QTest::keyClick(s->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(s->searchField()->text().isEmpty());
    EXPECT_TRUE(pinned(s));
    QTest::keyClick(s->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(pinned(s));
    EXPECT_FALSE(key(s, Qt::Key_Escape));  // nothing left to clear
}

TEST_F(HeatmapKeysTest, WithoutTheInspectorColumnThePinnedRootShowsUnderTheIndex) {
    FullHeatmap* s = desk(1000);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->inspector());
    ASSERT_TRUE(s->pinnedInspector());
    // isVisibleTo asks whether the card would show within the screen, so the answer does not
    // depend on the window being shown.
    EXPECT_FALSE(s->pinnedInspector()->isVisibleTo(s));
    s->controller()->pin(HeatmapCell{4, 2});
    EXPECT_TRUE(s->pinnedInspector()->isVisibleTo(s));
    EXPECT_EQ(s->pinnedInspector()->rootText(), *s->controller()->bands()[4].roots[2].root);
    // A tap on a dot pins it; the pin survives a change of width.
    MosaicGrid* grid = s->bandPanel(2)->mosaic();
    // centerOf gives a point in the grid's own coordinates, which is what mouseClick expects.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->geometry().centerOf(5).toPoint());
    EXPECT_EQ(pinned(s), (HeatmapCell{2, 5}));
    // The wider window switches to the layout with the inspector column. The pin lives in the
    // controller, not in the widgets, so the new column can read it.
    nav->resize(1400, 900);
    navtest::settle();
    EXPECT_EQ(s->body(), FullHeatmap::Body::wideWithInspector);
    EXPECT_EQ(pinned(s), (HeatmapCell{2, 5}));
    EXPECT_EQ(s->inspector()->rootText(), *s->controller()->bands()[2].roots[5].root);
}

TEST_F(HeatmapKeysTest, ASearchedRootsCardScrollsIntoTheIndexColumn) {
    FullHeatmap* s = desk(1000);
    ASSERT_TRUE(s && s->pinnedInspector());
    nav->resize(1000, 700);
    navtest::settle();
    // Climbs from the card to its content widget, then the viewport, then the scroll area. Placing
    // the card one level deeper would make the cast null and stop the test at the next line.
    auto* area = qobject_cast<QScrollArea*>(s->pinnedInspector()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_TRUE(area);
    // Starts from the top, so that it is the search that has to bring the card into view.
    area->verticalScrollBar()->setValue(0);
    s->searchField()->setFocus();
    // Typed letter by letter, as an Arabic keyboard sends them.
    for (const QChar letter : *s->controller()->bands()[6].roots[0].root)
        testing_support::userKey(s->searchField(), Qt::Key_unknown, {}, QString(letter), 38);
    ASSERT_TRUE(pinned(s));
    navtest::settle();
    // The card's rectangle in viewport coordinates; the check below wants all of it inside, not
    // just an edge.
    const QRect card(s->pinnedInspector()->mapTo(area->viewport(), QPoint(0, 0)), s->pinnedInspector()->size());
    EXPECT_TRUE(area->viewport()->rect().contains(card)) << card.top() << ".." << card.bottom() << " in " << area->viewport()->height();
}

TEST_F(HeatmapKeysTest, AfterATapOnADotTheArrowsWalkFromIt) {
    FullHeatmap* s = desk();
    ASSERT_TRUE(s);
    using namespace testing_support;
    // The user searched, cleared the field with Escape, then taps a dot: the arrows are the
    // map's now, not the field's nor the band list's (which would scroll instead).
    s->searchField()->setFocus();
    // A search in the same band leaves a pin and a scroll position behind, so the tap has to
    // replace an earlier pin.
    s->searchField()->insert(*s->controller()->bands()[1].roots[0].root);
    userKey(s->searchField(), Qt::Key_Escape);
    ASSERT_TRUE(s->searchField()->text().isEmpty());
    MosaicGrid* grid = s->bandPanel(1)->mosaic();
    userClick(grid, grid->geometry().centerOf(3).toPoint());
    ASSERT_EQ(pinned(s), (HeatmapCell{1, 3}));
    EXPECT_FALSE(s->searchField()->hasFocus());
    // Had the band list taken the arrows, this value would change while the pin stayed.
    const int scrolled = s->bandList()->verticalScrollBar()->value();
    userKey(grid, Qt::Key_Right);
    EXPECT_EQ(pinned(s), (HeatmapCell{1, 4}));
    userKey(grid, Qt::Key_Down);
    // One row down from dot 4: with 20 columns, for example, that is dot 24.
    EXPECT_EQ(pinned(s), (HeatmapCell{1, 4 + grid->geometry().columns}));
    EXPECT_EQ(s->bandList()->verticalScrollBar()->value(), scrolled);
    // With nothing focused before, a tap gives the map the keys all the same.
    QApplication::focusWidget()->clearFocus();
    userClick(grid, grid->geometry().centerOf(0).toPoint());
    userKey(grid, Qt::Key_Left);
    // Left from the first dot of band 1 goes to the last dot of band 0, which shows that the key
    // reached the map and started from the tapped dot.
    EXPECT_EQ(pinned(s), (HeatmapCell{0, last(s, 0)}));
}

}  // namespace
