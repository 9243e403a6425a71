// The crossword tried as a new user would, in a navigator on the offscreen platform: a whole grid
// typed from the keyboard alone, the board zoomed to 3.5 and back with the view following the
// cursor, the clue list beside the board on wide windows and the strip above it on narrow ones,
// the keyboard's keys, and the screenshots of each state at 1280 × 800 and 420 × 860.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/crossword/crossword_game.screen.h"
#include "app/presentation/games/crossword/widgets/crossword_board.h"
#include "app/presentation/games/crossword/widgets/crossword_clues.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"
#include "platform/accessibility/semantics.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class CrosswordScreenTest : public GameScreenFixture {
protected:
    QSize windowSize() const override { return {1280, 800}; }
    CrosswordRoundView* open(int teams = 1, const QString& difficulty = {}) {
        return GameScreenFixture::open<CrosswordRoundView>(QStringLiteral("crossword"), teams, difficulty);
    }
    // The arrow that moves the cursor one column in the right-to-left board.
    static int arrowFor(int dx) { return dx > 0 ? Qt::Key_Left : Qt::Key_Right; }
    void settleFlight(CrosswordStage* stage) {
        advance(CrosswordStage::kFlightMs + 40);
        pumpUntil([&] { return !stage->isFlying(); });
    }
    // At that size, which the page keeps after the shot; the cells' looks blend in 180 ms.
    void shot(const QString& name, QSize size) {
        root->resize(size);
        navtest::settle();
        advance(400);
        pump();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name + QStringLiteral("_") + QString::number(size.width()) + ".png"));
    }
};

}  // namespace

TEST_F(CrosswordScreenTest, AWholeGridIsTypedFromTheKeyboardAloneToItsEndSheet) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open(1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(view->clueList()->isVisible());
    EXPECT_FALSE(view->clueStrip()->isVisible());
    shot("crossword_playing", {1280, 800});
    const CrosswordRound r = *c->round.peek();
    // Entry by entry: Tab to it (from the first), then its letters typed in order.
    int guard = 0;
    while (c->phase.peek() == RoundPhase::playing && guard++ < 200) {
        const std::optional<int> cell = c->selectedCell.peek();
        ASSERT_TRUE(cell);
        key(view, Qt::Key_unknown, *r.cells.at(*cell));
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(c->crosswordPhase(), CrosswordPhase::solved);
    EXPECT_EQ(view->endSheetsShown(), 1);
    auto* sheet = qobject_cast<GameResultSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(static_cast<QAbstractButton*>(sheet->secondaryButton())->text(), QStringLiteral("إنهاء"));
    shot("crossword_solved_sheet", {1280, 800});
    shot("crossword_solved_sheet", {420, 860});
    closeAppSheet(view->openEndSheet());
    navtest::settle();
    EXPECT_TRUE(view->afterRoundButtons()->isVisible());
    EXPECT_FALSE(view->caption()->isVisible());
    shot("crossword_solved", {1280, 800});
    EXPECT_EQ(reportsSent(), 1);
}

TEST_F(CrosswordScreenTest, ZoomReachesThreeAndAHalfTheViewFollowsTheCursorAndFitReturns) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    root->resize(420, 860);
    navtest::settle();
    auto* view = open(1, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    CrosswordStage* stage = view->stage();
    EXPECT_TRUE(view->clueStrip()->isVisible());
    EXPECT_FALSE(view->clueList()->isVisible());
    const QList<QAbstractButton*> rail = stage->railButtons();
    ASSERT_EQ(rail.size(), 3);
    EXPECT_EQ(rail.at(0)->accessibleName(), QStringLiteral("تكبير الشبكة"));
    EXPECT_TRUE(rail.at(0)->isEnabled());
    EXPECT_FALSE(rail.at(1)->isEnabled());
    EXPECT_FALSE(rail.at(2)->isEnabled());
    const double expected[] = {1.5, 2.25, 3.375, 3.5};
    for (double s : expected) {
        click(rail.at(0));
        settleFlight(stage);
        EXPECT_NEAR(stage->scale(), s, 1e-9);
    }
    EXPECT_FALSE(rail.at(0)->isEnabled());
    EXPECT_TRUE(rail.at(1)->isEnabled());
    EXPECT_TRUE(rail.at(2)->isEnabled());
    shot("crossword_zoomed", {420, 860});
    // The cursor walks the grid by Tab from entry to entry, then by arrows; after every move the
    // selected cell lies 8 inside the view.
    const QRectF viewport(QPointF(0, 0), stage->viewportSize());
    const CrosswordRound r = *c->round.peek();
    int moves = 0;
    auto check = [&](int code, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const std::optional<int> before = c->selectedCell.peek();
        key(view, code, {}, m);
        settleFlight(stage);
        if (c->selectedCell.peek() == before) return;
        ++moves;
        const std::optional<QRectF> cell = stage->selectedCellOnScreen();
        ASSERT_TRUE(cell);
        EXPECT_TRUE(viewport.adjusted(7.5, 7.5, -7.5, -7.5).contains(*cell))
            << moves << ": " << cell->x() << "," << cell->y() << " in " << viewport.width() << "x" << viewport.height();
    };
    // From the first entry (Tab past the last would hand the keyboard on to the page).
    c->selectEntry(0);
    settleFlight(stage);
    for (int i = 1; i < r.entries.size(); ++i) check(Qt::Key_Tab);
    for (int i = 1; i < r.entries.size(); ++i) check(Qt::Key_Backtab, Qt::ShiftModifier);
    for (const int code : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) check(code);
    // Entries that share a start cell share the cursor too.
    QSet<int> starts;
    for (const CrosswordEntry& e : r.entries) starts.insert(e.start);
    EXPECT_GE(moves, 2 * (int(starts.size()) - 1));
    // Fit shows the whole grid again.
    click(rail.at(2));
    settleFlight(stage);
    EXPECT_EQ(stage->scale(), 1.0);
    EXPECT_TRUE(stage->offset().isNull());
    // With the whole grid in view no selection pans it, which would push the far column out.
    for (int i = 0; i < r.entries.size(); ++i) {
        c->selectEntry(i);
        pump();
        settleFlight(stage);
        EXPECT_TRUE(stage->offset().isNull()) << i << ": " << stage->offset().x() << "," << stage->offset().y();
    }
    // The wheel zooms about the pointer, never past 3.5; a new deal returns to the whole grid.
    for (int i = 0; i < 20; ++i) stage->zoomAround(QPointF(50, 50), 1.2);
    EXPECT_EQ(stage->scale(), CrosswordStage::kMaxScale);
    c->newRound();
    pump();
    EXPECT_EQ(stage->scale(), 1.0);
    EXPECT_TRUE(stage->offset().isNull());
}

TEST_F(CrosswordScreenTest, TheStageSizesCellsClampsThePanAndSizesTheRail) {
    CrosswordRound r;
    r.size = 5;
    r.cells = QList<std::optional<QString>>(25);
    for (int column = 0; column < 5; ++column) r.cells[5 + column] = QStringLiteral("ا");
    r.cells[15] = QStringLiteral("ب");
    const CrosswordGridBounds b = CrosswordGridBounds::of(r);
    EXPECT_EQ(b, (CrosswordGridBounds{1, 3, 0, 4}));
    EXPECT_NEAR(CrosswordStage::fitCell(b, {300, 200}), std::min(299.5 / 5, 199.5 / 3), 1e-9);
    EXPECT_EQ(CrosswordStage::fitCell(b, {3000, 2000}), 88.0);
    EXPECT_EQ(CrosswordStage::fitCell(b, {0, 200}), 1.0);
    EXPECT_EQ(CrosswordStage::railSideFor(0), 40.0);
    EXPECT_EQ(CrosswordStage::railSideFor(102), 30.0);
    EXPECT_EQ(CrosswordStage::railSideFor(1000), 40.0);
    // lower = E − (E + 20) × s, upper = 20 × s.
    EXPECT_EQ(CrosswordStage::clampOffset({-1000, 1000}, 2, {400, 300}), QPointF(-440, 40));
    EXPECT_EQ(CrosswordStage::clampOffset({5, -5}, 1, {400, 300}), QPointF(5, -5));
    EXPECT_EQ(CrosswordStage::clampOffset({50, -50}, 1, {400, 300}), QPointF(20, -20));
    EXPECT_EQ(CrosswordKeyboard::keyWidthFor(576), 67.625);
}

TEST_F(CrosswordScreenTest, TheKeyboardRowsRunFromTheRightAndItsKeysActOnlyWhileAllowed) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    root->resize(420, 860);
    navtest::settle();
    auto* view = open();
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    CrosswordKeyboard* keyboard = view->keyboard();
    const QList<QAbstractButton*> keys = keyboard->letterKeys();
    ASSERT_EQ(keys.size(), 28);
    EXPECT_EQ(keys.at(0)->accessibleName(), QStringLiteral("ا"));
    EXPECT_GT(keys.at(0)->x(), keys.at(1)->x());          // ا stands at the right
    EXPECT_EQ(keys.at(8)->y(), keys.at(15)->y());          // ذ to ط share the second row
    EXPECT_EQ(keys.at(24)->y(), keyboard->clearKey()->y());  // the clear key ends the fourth
    EXPECT_GT(keys.at(27)->x(), keyboard->clearKey()->x());
    EXPECT_EQ(keyboard->clearKey()->accessibleName(), QStringLiteral("مسح الحرف"));
    // The right letter by its key; the clear key takes it away again.
    const int cell = *c->selectedCell.peek();
    const QString letter = *c->round.peek()->cells.at(cell);
    click(keys.at(crosswordKeyboardLetters().indexOf(letter)));
    pump();
    EXPECT_EQ(c->typedLetters.peek().at(cell), letter);
    click(keyboard->clearKey());
    pump();
    EXPECT_FALSE(c->typedLetters.peek().at(cell));
    shot("crossword_narrow", {420, 860});
    // After the round every key is dim.
    advance(181000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_FALSE(keys.at(0)->isEnabled());
    EXPECT_FALSE(keyboard->clearKey()->isEnabled());
    auto* sheet = qobject_cast<GameResultSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(static_cast<QAbstractButton*>(sheet->secondaryButton())->text(), QStringLiteral("إعادة المحاولة"));
    shot("crossword_time_up_sheet", {420, 860});
    click(sheet->secondaryButton());
    navtest::settle();
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(keys.at(0)->isEnabled());
}

// The on-screen keyboard reached by Tab: the arrows walk its keys (the board's cursor stays),
// and Enter or Space on the right letter types it as a click on that key does, Space too,
// which on the board would switch the entry's direction.
TEST_F(CrosswordScreenTest, AKeyChosenByTheArrowsAndPressedTypesWhatAClickOnItTypes) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open();
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    CrosswordKeyboard* keyboard = view->keyboard();
    const platform::Semantics* s = platform::declaredSemantics(keyboard);
    ASSERT_TRUE(s && s->focusedPart);
    const int cell = *c->selectedCell.peek();
    const QString letter = *c->round.peek()->cells.at(cell);
    const int target = int(crosswordKeyboardLetters().indexOf(letter));
    ASSERT_GE(target, 0);
    const std::optional<int> entry = c->activeEntry.peek();
    // By the mouse: what the key types and where the cursor goes next.
    click(keyboard->letterKeys().at(target));
    ASSERT_EQ(c->typedLetters.peek().at(cell), letter);
    const std::optional<int> nextCell = c->selectedCell.peek();
    const std::optional<int> nextEntry = c->activeEntry.peek();
    ASSERT_NE(nextCell, std::optional<int>(cell));
    for (const Qt::Key press : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(press == Qt::Key_Space ? "Space" : "Enter");
        // The same cell again, emptied.
        c->selectCell(cell);
        c->eraseLetter();
        pump();
        ASSERT_EQ(c->selectedCell.peek(), std::optional<int>(cell));
        ASSERT_EQ(c->activeEntry.peek(), entry);
        ASSERT_FALSE(c->typedLetters.peek().at(cell));
        keyboard->setFocus(Qt::TabFocusReason);
        pump();
        ASSERT_TRUE(keyboard->hasFocus());
        // Eight keys a row: down by rows, then along the row, toward the key.
        for (int step = 0; step < 40 && s->focusedPart() != target; ++step) {
            const int at = s->focusedPart();
            const int rowsApart = target / 8 - at / 8;
            testing_support::userKey(keyboard, rowsApart > 0   ? Qt::Key_Down
                                               : rowsApart < 0 ? Qt::Key_Up
                                               : target > at   ? Qt::Key_Left
                                                               : Qt::Key_Right);
            pump();
            EXPECT_EQ(c->selectedCell.peek(), std::optional<int>(cell));
        }
        ASSERT_EQ(s->focusedPart(), target);
        testing_support::userKey(keyboard, press);
        pump();
        EXPECT_EQ(c->typedLetters.peek().at(cell), letter);
        EXPECT_EQ(c->selectedCell.peek(), nextCell);
        EXPECT_EQ(c->activeEntry.peek(), nextEntry);
        EXPECT_EQ(c->wrongCount, 0);
    }
}

TEST_F(CrosswordScreenTest, ChoosingACluePicksItsEntryAndTheListScrollsToTheActiveRow) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    root->resize(1280, 640);
    navtest::settle();
    auto* view = open(1, QStringLiteral("hard"));
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    const CrosswordRound r = *c->round.peek();
    const QList<CrosswordClueItem*> rows = view->clueList()->rows();
    ASSERT_EQ(rows.size(), r.entries.size());
    const int last = int(rows.size()) - 1;
    click(rows.at(last));
    pump();
    EXPECT_EQ(c->activeEntry.peek(), last);
    EXPECT_EQ(c->selectedCell.peek(), r.entries.at(last).cells(r.size).first());
    advance(CrosswordClueList::kScrollMs + 40);
    QScrollBar* bar = view->clueList()->verticalScrollBar();
    if (bar->maximum() > 0) {
        EXPECT_GT(bar->value(), 0);
    }
    // Tab back to the first entry scrolls back up.
    for (int i = 0; i < last; ++i) key(view, Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(c->activeEntry.peek(), 0);
    advance(CrosswordClueList::kScrollMs + 40);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(rows.at(0)->spokenLabel().startsWith(QStringLiteral("1 ")), true);
}

TEST_F(CrosswordScreenTest, ATeamRoundShowsTheTurnBarAndTheTeamsOnItsEndSheet) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open(2);
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    const int cell = *c->selectedCell.peek();
    QString wrong;
    for (const QString& l : crosswordKeyboardLetters())
        if (l != *c->round.peek()->cells.at(cell)) wrong = l;
    key(view, Qt::Key_unknown, wrong);
    EXPECT_EQ(c->turn.peek(), 1);
    shot("crossword_teams", {1280, 800});
    advance(181000);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);  // the second team is owed its turn
    key(view, Qt::Key_unknown, wrong);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    ASSERT_TRUE(view->openEndSheet());
    shot("crossword_teams_sheet", {1280, 800});
}

TEST_F(CrosswordScreenTest, AScreenReaderReadsTheGridAsATableAndPressesItsCells) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open(1, QStringLiteral("medium"));
    ASSERT_TRUE(view);
    CrosswordGameController* c = view->controller();
    CrosswordBoard* board = view->stage()->board();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(board);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("شبكة الكلمات المتقاطعة"));
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_TRUE(table);
    const CrosswordRound r = *c->round.peek();
    const CrosswordGridBounds b = CrosswordGridBounds::of(r);
    // Only the rows and columns that hold letters, column 0 at the right as drawn.
    ASSERT_EQ(table->rowCount(), b.rows());
    ASSERT_EQ(table->columnCount(), b.columns());
    EXPECT_EQ(grid->childCount(), b.rows() * b.columns());
    QMap<int, int> numbers;
    for (const CrosswordEntry& e : r.entries) numbers.insert(e.start, e.number);
    std::optional<int> free;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface* cell = table->cellAt(row, column);
            ASSERT_TRUE(cell);
            ASSERT_TRUE(cell->tableCellInterface());
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            const int at = (b.minRow + row) * r.size + b.minColumn + column;
            const QString name = cell->text(QAccessible::Name);
            if (!r.cells.at(at)) {
                // A blocked cell is read as such and offers nothing.
                EXPECT_EQ(name, QStringLiteral("خانة محجوبة"));
                EXPECT_TRUE(cell->state().disabled);
                EXPECT_TRUE(testing_support::actionsOf(cell).isEmpty());
                continue;
            }
            const QString start = numbers.contains(at) ? QStringLiteral("رقم %1، ").arg(numbers.value(at)) : QString();
            EXPECT_EQ(name, start + QStringLiteral("خانة فارغة")) << row << "," << column;
            EXPECT_EQ(cell->state().selected, c->selectedCell.peek() == at);
            EXPECT_EQ(testing_support::actionsOf(cell), QStringList{QAccessibleActionInterface::pressAction()});
            // Where it is drawn on screen.
            EXPECT_EQ(cell->rect(), QRect(board->mapToGlobal(board->cellRect(at).toAlignedRect().topLeft()),
                                          board->cellRect(at).toAlignedRect().size()));
            if (!free && c->selectedCell.peek() != at) free = at;
        }
    ASSERT_TRUE(free);
    // A press on a cell selects it as a tap does; a letter typed there is read in it.
    const int index = (*free / r.size - b.minRow) * b.columns() + *free % r.size - b.minColumn;
    QAccessibleInterface* cell = grid->child(index);
    ASSERT_TRUE(cell);
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    pump();
    EXPECT_EQ(c->selectedCell.peek(), free);
    EXPECT_TRUE(cell->state().selected);
    ASSERT_EQ(table->selectedCellCount(), 1);
    EXPECT_EQ(table->selectedCells().value(0), cell);
    const QString letter = *r.cells.at(*free);
    key(view, Qt::Key_unknown, letter);
    pump();
    EXPECT_TRUE(cell->text(QAccessible::Name).contains(letter)) << qPrintable(cell->text(QAccessible::Name));
    EXPECT_FALSE(cell->text(QAccessible::Name).contains(QStringLiteral("خانة فارغة")));
}

TEST(CrosswordClueText, PauseSignsOverTheWordsEndAreLeftOutAndItsSpellingKept) {
    const ArcadePalette palette{QColor::fromRgba(0xFFFFD166), QColor::fromRgba(0xFFC28A1E), QColor::fromRgba(0xFFE8B23F)};
    // تَغۡتَسِلُوا۟ with a small high jeem, "وَيَنۡعِهِۦٓ" with a small high meem, and a plain word.
    const struct {
        QString clue;
        QString shown;
    } cases[] = {
        {QStringLiteral("تَغۡتَسِلُوا۟ۚ"), QStringLiteral("تَغۡتَسِلُوا۟")},
        {QStringLiteral("وَيَنۡعِهِۦٓۖ"), QStringLiteral("وَيَنۡعِهِۦٓ")},
        {QStringLiteral("سَبِيلًا"), QStringLiteral("سَبِيلًا")},
    };
    for (const auto& c : cases) {
        CrosswordClueItem item(CrosswordClueItem::Shape::row, palette);
        CrosswordEntry entry;
        entry.word = QStringLiteral("غسل");
        entry.clue = c.clue;
        item.setEntry(entry, false, false);
        EXPECT_EQ(item.clueShown(), c.shown) << c.clue.toStdString();
        EXPECT_EQ(item.entry().clue, c.clue);
    }
}

TEST(CrosswordClueStripLayout, TheActiveClueShowsWholeInANarrowStripFromEitherEnd) {
    const ArcadePalette palette{QColor::fromRgba(0xFFFFD166), QColor::fromRgba(0xFFC28A1E), QColor::fromRgba(0xFFE8B23F)};
    CrosswordCluesInputs inputs;
    const QStringList clues = {"أَطْغَيْتُهُ", "فَلَكٍ", "أَفْتَرَىٰ", "عُتُلٍّ", "كِلَاهُمَا", "أَوْثَانًا", "يَتَسَاءَلُونَ"};
    for (int i = 0; i < clues.size(); ++i) {
        CrosswordEntry e;
        e.word = QStringLiteral("كتب");
        e.number = i + 1;
        e.clue = clues.at(i);
        e.direction = i % 2 ? EntryDirection::down : EntryDirection::across;
        inputs.entries << e;
    }
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* strip = new CrosswordClueStrip(palette, {}, &window);
    strip->setGeometry(0, 0, 360, CrosswordClueStrip::kHeight);
    window.resize(360, CrosswordClueStrip::kHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const int active : {0, int(clues.size()) - 1, 0, 3}) {
        SCOPED_TRACE(active);
        inputs.activeEntry = active;
        strip->setInputs(inputs);
        QTest::qWait(CrosswordClueStrip::kScrollMs + 200);
        ASSERT_GT(strip->widget()->width(), strip->viewport()->width()) << "the row should be wider than the strip";
        QWidget* chip = strip->chips().at(active);
        const QRect shown(chip->mapTo(strip->viewport(), QPoint(0, 0)), chip->size());
        EXPECT_TRUE(strip->viewport()->rect().contains(shown)) << "the active clue is cut at the strip's edge";
    }
}
