// The crossword round over the shipped seed on a virtual clock: the roots it deals, the
// selection and cursor rules, one credit per entry, the team charge and turn hand-over, a
// completed grid ending at once, the clock in team play, and the same grid dealt again.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/crossword/crossword_game.screen.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays whole crossword rounds against the controller alone, with no screen. begin() configures a
// controller over the fixture's pool and scores and starts its round; a test then acts through the
// controller's methods and checks the state they leave. The right letters come from the dealt grid
// itself, so the expectations hold for whatever grid the seed yields. Time moves through
// advance(), and pumpUntil() waits for the ended phase before the result or the report is read.
// The fixture tests stop at once when the seed database is absent.
class CrosswordRoundTest : public RoundFixture {
protected:
    // Settings go in through configure() before startRound() deals from them. Meanings are off by
    // default, so completing an entry passes the turn straight away; with them on, a question
    // holds the turn first.
    std::shared_ptr<CrosswordGameController> begin(GameDifficulty d, int teams = 1, bool meaning = false) {
        auto c = std::make_shared<CrosswordGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        setup.askMeaning = meaning;
        c->configure(setup);
        return startRound(c);
    }
    // The reference reaches into the controller's current round, so it serves while that round
    // stands. A test that deals again and compares must take a copy.
    static const CrosswordRound& deal(const CrosswordGameController& c) { return *c.round.peek(); }
    // The cell must hold a letter: a block is an empty optional, and dereferencing that is
    // undefined. Callers take their cells from playableCells() or from an entry.
    static QString letterAt(const CrosswordGameController& c, int cell) { return *deal(c).cells.at(cell); }
    // Types the right letter into a cell chosen directly.
    static void fill(CrosswordGameController& c, int cell) {
        // Sets the selection directly instead of calling selectCell(), where a second tap on a
        // selected crossing would turn the active entry. Cells can thus be filled in any order.
        c.selectedCell = cell;
        c.placeLetter(letterAt(c, cell));
    }
    static QString wrongLetterFor(const CrosswordGameController& c, int cell) {
        // Takes the first keyboard letter that differs from the right one, so the search ends at
        // the first or second letter. The result is a letter the keyboard really has, which the
        // controller counts as wrong instead of passing over it.
        for (const QString& l : crosswordKeyboardLetters())
            if (l != letterAt(c, cell)) return l;
        return {};
    }
    // A cell that two entries pass through, or -1.
    static int crossingCell(const CrosswordGameController& c) {
        // Two entries at one cell means an across and a down word cross there. A grid without a
        // crossing gives -1, which callers must rule out before using it as an index.
        for (int cell : deal(c).playableCells())
            if (deal(c).entryIndexesAt(cell).size() == 2) return cell;
        return -1;
    }
    // A typed Arabic letter is passed as Qt::Key_unknown plus its text, so the key map has to
    // recognise it by the text and not by the key code.
    static QKeyEvent press(int key, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return QKeyEvent(QEvent::KeyPress, key, m, text);
    }
};

}  // namespace

TEST(CrosswordKeyboardRoots, OnlyRootsTypedWholeOnTheKeyboardAreDealt) {
    // An alef with hamza counts as the plain alef key, so أمر and سأل can be typed. A lone ء, ة
    // and ى have no key, and one such letter rules out the whole root.
    const struct {
        const char* root;
        bool dealt;
    } cases[] = {
        {"كتب", true}, {"امن", true}, {"أمر", true}, {"سأل", true}, {"شيء", false}, {"رءي", false}, {"ملة", false}, {"هدى", false}, {"", false},
    };
    // The roots are stored as UTF-8 bytes and need fromUtf8() to become Arabic letters; the
    // failure message prints the same bytes back.
    for (const auto& k : cases) EXPECT_EQ(CrosswordGameController::isKeyboardRoot(QString::fromUtf8(k.root)), k.dealt) << k.root;
    EXPECT_EQ(crosswordKeyboardLetters().size(), 28);
}

TEST_F(CrosswordRoundTest, StartDealsAGridOfKeyboardRootsWithTheFirstCellSelected) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    ASSERT_GE(c->clueRoots.size(), CrosswordGameController::kMinClueRoots);
    // The clue roots keep the pool's order and every one can be typed.
    const QStringList& ranked = pool->trilateralRoots();
    EXPECT_LT(ranked.indexOf(c->clueRoots.at(0)), ranked.indexOf(c->clueRoots.at(1)));
    for (const QString& r : c->clueRoots) ASSERT_TRUE(CrosswordGameController::isKeyboardRoot(r)) << r.toStdString();
    const CrosswordRound& r = deal(*c);
    EXPECT_EQ(r.size, 5);
    EXPECT_GE(r.entries.size(), 2);
    for (const CrosswordEntry& e : r.entries) EXPECT_TRUE(c->clueRoots.contains(e.word));
    EXPECT_EQ(c->secondsLeft.peek(), 180);
    const int first = r.playableCells().first();
    EXPECT_EQ(c->selectedCell.peek(), first);
    // A fresh round has an active entry before any tap: the first of those passing through the
    // first letter cell.
    EXPECT_EQ(c->activeEntry.peek(), r.entryIndexesAt(first).first());
    // Typed letters have a slot for blocks too, so one cell number indexes both the dealt and the
    // typed grid.
    EXPECT_EQ(c->typedLetters.peek().size(), r.cells.size());
    EXPECT_EQ(c->crosswordPhase(), CrosswordPhase::playing);
}

TEST_F(CrosswordRoundTest, TappingTheSelectedCrossingCellTurnsItsEntryAndOtherCellsKeepTheActiveOne) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    const int crossing = crossingCell(*c);
    ASSERT_GE(crossing, 0);
    const QList<int> through = deal(*c).entryIndexesAt(crossing);
    c->selectCell(crossing);
    // The crossing may already be the selected cell when the round opens, and then this first tap
    // turns the entry. So either of the two entries is accepted here, and the next tap is judged
    // against it.
    const std::optional<int> first = c->activeEntry.peek();
    ASSERT_TRUE(first && through.contains(*first));
    c->selectCell(crossing);
    // With two entries the other one is (index + 1) % 2: from 0 to 1, and from 1 back to 0.
    EXPECT_EQ(c->activeEntry.peek(), through.at((through.indexOf(*first) + 1) % 2));
    c->toggleDirection();  // Space does the same
    EXPECT_EQ(c->activeEntry.peek(), first);
    // Another cell of the active entry keeps that entry.
    const QList<int> cells = deal(*c).entries.at(*first).cells(deal(*c).size);
    // A cell of the entry other than the crossing: the second when the crossing comes first,
    // otherwise the first.
    const int other = cells.at(cells.at(0) == crossing ? 1 : 0);
    c->selectCell(other);
    EXPECT_EQ(c->activeEntry.peek(), first);
    EXPECT_EQ(c->selectedCell.peek(), other);
    // A block takes no tap.
    const int block = int(std::find_if(deal(*c).cells.cbegin(), deal(*c).cells.cend(), [](const auto& v) { return !v.has_value(); }) -
                          deal(*c).cells.cbegin());
    c->selectCell(block);
    EXPECT_EQ(c->selectedCell.peek(), other);
}

TEST_F(CrosswordRoundTest, TheCursorSkipsBlocksStaysInsideTheGridAndFollowsItsDirection) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    const CrosswordRound& r = deal(*c);
    const int n = r.size;
    // From every letter cell, each arrow lands on the nearest letter cell that way, or stays.
    for (int from : r.playableCells()) {
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            // Puts the cursor back before each arrow, since the previous arrow may have moved it.
            c->selectedCell = from;
            // Cells are numbered row by row. In a grid of side 5, cell 13 is row 2, column 3.
            int row = from / n, column = from % n;
            std::optional<int> expected;
            // Works out the landing cell independently of the controller: step on over blocks
            // until a letter cell turns up or the grid ends.
            for (;;) {
                row += dy;
                column += dx;
                // Row and column are checked separately because the cell number alone would run on
                // into the next row: with side 5, one step right of cell 14 is 15, which starts
                // row 3.
                if (row < 0 || row >= n || column < 0 || column >= n) break;
                if (r.cells.at(row * n + column)) {
                    expected = row * n + column;
                    break;
                }
            }
            c->moveCursor(dx, dy);
            ASSERT_EQ(c->selectedCell.peek(), expected.value_or(from)) << from << " " << dx << "," << dy;
            // When the cursor had nowhere to go, the direction of the active entry is not checked.
            if (!expected) continue;
            const std::optional<int> active = c->activeEntry.peek();
            ASSERT_TRUE(active);
            // A sideways arrow asks for an across entry, an up or down arrow for a down entry.
            const EntryDirection wanted = dx != 0 ? EntryDirection::across : EntryDirection::down;
            bool hasWanted = false;
            for (int i : r.entryIndexesAt(*expected)) hasWanted = hasWanted || r.entries.at(i).direction == wanted;
            // The landing cell may have no entry in the arrow's direction. Then the active entry
            // need only pass through that cell.
            if (hasWanted) {
                EXPECT_EQ(r.entries.at(*active).direction, wanted);
            }
            EXPECT_TRUE(r.entryIndexesAt(*expected).contains(*active));
        }
    }
    c->moveCursor(0, 0);  // no step, no move
}

TEST_F(CrosswordRoundTest, TabStepsThroughTheEntriesWithoutWrappingAndBackspaceStepsBack) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    const CrosswordRound& r = deal(*c);
    const int count = int(r.entries.size());
    c->selectEntry(count - 1);
    // false means there was no entry to step to and the active one stayed. The key map relies on
    // this to let Tab leave the board.
    EXPECT_FALSE(c->stepEntry(1));
    EXPECT_EQ(c->activeEntry.peek(), count - 1);
    c->selectEntry(0);
    EXPECT_FALSE(c->stepEntry(-1));
    EXPECT_TRUE(c->stepEntry(1));
    EXPECT_EQ(c->activeEntry.peek(), 1);
    const QList<int> cells = r.entries.at(1).cells(r.size);
    EXPECT_EQ(c->selectedCell.peek(), cells.first());
    // Backspace on the entry's empty first cell does nothing; after a letter it steps back.
    c->eraseLetter();
    EXPECT_EQ(c->selectedCell.peek(), cells.first());
    c->placeLetter(letterAt(*c, cells.first()));
    EXPECT_EQ(c->selectedCell.peek(), cells.at(1));
    // The cursor already stands on the empty second cell, so this erase goes back one and clears
    // the first. On a filled cell, erasing clears that cell in place.
    c->eraseLetter();
    EXPECT_EQ(c->selectedCell.peek(), cells.first());
    EXPECT_FALSE(c->typedLetters.peek().at(cells.first()));
}

TEST_F(CrosswordRoundTest, AnEntryIsCreditedOnceEvenWhenEmptiedAndFilledAgain) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, 2);
    const CrosswordRound& r = deal(*c);
    // The entry whose cells cross no other filled entry first: the first one.
    c->selectEntry(0);
    const QList<int> cells = r.entries.at(0).cells(r.size);
    // Right letters keep the turn until the last one completes the entry, so the first team fills
    // all of it and takes the credit.
    for (int cell : cells) fill(*c, cell);
    EXPECT_TRUE(c->creditedEntries.contains(0));
    EXPECT_EQ(c->solvedEntries().contains(0), true);
    EXPECT_EQ(c->earnedSoFar() >= CrosswordGameController::kEntryPoints, true);
    const int credited = c->balances.peek().at(0);
    EXPECT_GE(credited, 10 + CrosswordGameController::kEntryPoints);
    EXPECT_EQ(c->turn.peek(), 1);  // completing an entry passes the turn
    // Two records are told apart from here on. earnedSoFar() follows the entries solved at this
    // moment and falls when one is broken, while creditedEntries remembers what was paid and keeps
    // a refill from paying again.
    const int earned = c->earnedSoFar();
    // The last cell is filled, so erasing empties that very cell, and the refill below completes
    // the entry a second time, now during the second team's turn.
    c->selectedCell = cells.last();
    c->eraseLetter();
    EXPECT_FALSE(c->solvedEntries().contains(0));
    EXPECT_EQ(c->earnedSoFar(), earned - CrosswordGameController::kEntryPoints);
    fill(*c, cells.last());
    EXPECT_EQ(c->earnedSoFar(), earned);
    EXPECT_EQ(c->balances.peek().at(1), 10);  // the second team earned nothing for it
    EXPECT_EQ(c->turn.peek(), 1);             // and keeps the turn
}

TEST_F(CrosswordRoundTest, AWrongLetterShakesFreeAloneAndCostsATeamThreeAndItsTurn) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // One player and two teams run through the same mistake: both lose the letter and see the
    // flash, but only teams pay points and the turn.
    for (const int teams : {1, 2}) {
        auto c = begin(GameDifficulty::easy, teams);
        const int cell = *c->selectedCell.peek();
        c->placeLetter(wrongLetterFor(*c, cell));
        EXPECT_FALSE(c->typedLetters.peek().at(cell));
        // The flash carries the zero-based number of the mistake: after the first one wrongCount
        // is 1 and the flash is 0.
        EXPECT_EQ(c->wrongFlash.peek(), c->wrongCount - 1);
        EXPECT_EQ(c->points.peek(), 0);
        if (teams == 1) {
            // A lone player may have no balance entry at all, so a missing one reads as 10; if
            // there is one, it must be uncharged.
            EXPECT_EQ(c->balances.peek().value(0, 10), 10);
        } else {
            // Both teams start at 10, and the first pays 3 for its mistake: 10 - 3 = 7.
            EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
            EXPECT_EQ(c->turn.peek(), 1);
            ASSERT_TRUE(c->lastVerdict.peek());
            EXPECT_EQ(c->lastVerdict.peek()->points, -3);
        }
        advance(CrosswordGameController::kWrongFlashMs);
        EXPECT_FALSE(c->wrongFlash.peek());
        // Drops this pass's controller from the registry so that the next pass begins with its
        // own.
        platform::Registry::instance().remove<CrosswordGameController>(QStringLiteral("round"), true);
    }
}

TEST_F(CrosswordRoundTest, TheLastLetterEndsTheRoundAtOnceAsSolvedWithTheClockBonus) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    // Lets 30 seconds go by first, which the report must later give as the round's duration.
    advance(30000);
    const CrosswordRound& r = deal(*c);
    const int entries = int(r.entries.size());
    // Each letter cell is filled once; a letter at a crossing serves both of its entries, so this
    // completes the whole grid.
    for (int cell : r.playableCells()) fill(*c, cell);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->crosswordPhase(), CrosswordPhase::solved);
    const int earned = CrosswordGameController::kEntryPoints * entries;
    EXPECT_EQ(c->points.peek(), earned + GameEconomy::clockBonus(180, earned));
    EXPECT_EQ(c->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    // The order of the keys matters as well as their names, because the checks below read values
    // by position: 2 is the duration, 6 is solved and 9 is the difficulty.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "entries_solved", "entries_total", "solved",
                                         "meanings_correct", "meanings_asked", "difficulty", "player_count"}));
    EXPECT_EQ(reports.last().at(2).second.toInt(), 30);
    EXPECT_EQ(reports.last().at(6).second.toBool(), true);
    EXPECT_EQ(reports.last().at(9).second.toString(), QStringLiteral("medium"));
    EXPECT_EQ(scores->summaryFor(QStringLiteral("crossword"))->bestScore, c->points.peek());
}

TEST_F(CrosswordRoundTest, ALetterCompletingTwoEntriesCountsThirtyAndPassesTheTurnOnce) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // With three teams, a turn passed once per completed entry would land on team index 2, while
    // the single hand-over expected here lands on 1.
    auto c = begin(GameDifficulty::hard, 3);
    const CrosswordRound& r = deal(*c);
    const int crossing = crossingCell(*c);
    ASSERT_GE(crossing, 0);
    const QList<int> through = r.entryIndexesAt(crossing);
    // Everything of both entries but the crossing, by one team: completes nothing.
    for (int i : through)
        for (int cell : r.entries.at(i).cells(r.size))
            if (cell != crossing) fill(*c, cell);
    // Guards the setup: right letters alone have neither moved the turn nor completed an entry, so
    // what follows is the work of the crossing letter.
    ASSERT_EQ(c->turn.peek(), 0);
    ASSERT_TRUE(c->creditedEntries.isEmpty());
    fill(*c, crossing);
    // Both credits go to the team that placed the letter, on top of its starting 10, and a single
    // verdict reports them together as 30.
    EXPECT_EQ(c->balances.peek().at(0), 10 + 2 * CrosswordGameController::kEntryPoints);
    ASSERT_TRUE(c->lastVerdict.peek());
    EXPECT_EQ(c->lastVerdict.peek()->points, 30);
    // One verdict can name one root, and it is that of the first entry through the cell, which the
    // next check shows to be the across one.
    EXPECT_EQ(c->lastVerdict.peek()->root, r.entries.at(through.first()).word);
    EXPECT_EQ(r.entries.at(through.first()).direction, EntryDirection::across);
    EXPECT_EQ(c->turn.peek(), 1);
}

TEST_F(CrosswordRoundTest, WithMeaningsTheQuestionHoldsTheTurnUntilItCloses) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 2, true);
    const CrosswordRound& r = deal(*c);
    // An entry whose root has a question to ask.
    int entry = -1;
    for (int i = 0; i < r.entries.size() && entry < 0; ++i)
        if (!c->meaningsByRoot.value(r.entries.at(i).word).isEmpty()) entry = i;
    // Whether a dealt root has meanings depends on the seed's data, so their absence skips the
    // test and does not fail it.
    if (entry < 0) GTEST_SKIP() << "no root of this deal has a meaning";
    for (int cell : r.entries.at(entry).cells(r.size)) fill(*c, cell);
    if (!c->isAskingMeaning()) GTEST_SKIP() << "no question could be built";
    EXPECT_EQ(c->turn.peek(), 0);
    const QList<int> cells = r.playableCells();
    // Looks for a cell still empty, since a refused letter could not be told from an accepted one
    // in a cell already filled.
    const auto blank = std::find_if(cells.cbegin(), cells.cend(), [&](int cell) { return !c->typedLetters.peek().at(cell); });
    ASSERT_NE(blank, cells.cend());
    const int other = *blank;
    c->selectedCell = other;
    c->placeLetter(letterAt(*c, other));  // refused while the question shows
    EXPECT_FALSE(c->typedLetters.peek().at(other));
    c->answerMeaningQuestion(c->meaningQuestion.peek()->answerIndex);
    EXPECT_EQ(c->bonusPoints, 10);
    // The answer does not close the question at once; the turn moves on after this delay.
    advance(MeaningQuestionRound::kCloseDelayMs);
    EXPECT_FALSE(c->isAskingMeaning());
    EXPECT_EQ(c->turn.peek(), 1);
    // The right answer's 10 is counted apart from the entries, so the total is the credit of the
    // solved entries plus 10.
    EXPECT_EQ(c->earnedSoFar(), CrosswordGameController::kEntryPoints * int(c->solvedEntries().size()) + 10);
}

TEST_F(CrosswordRoundTest, TheClockEndsATeamRoundOnlyOnceTheTurnsAreEvenAndStopsAtZero) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 2);
    const int cell = *c->selectedCell.peek();
    c->placeLetter(wrongLetterFor(*c, cell));  // team 1 has had its turn
    // Runs out the full 180 seconds of an easy round. The second team has not played yet, so the
    // round waits with evenOutPending set.
    advance(180000);
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->evenOutPending.peek());
    advance(5000);  // the clock stood still at 0
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    c->placeLetter(wrongLetterFor(*c, cell));  // team 2 has had its turn
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->crosswordPhase(), CrosswordPhase::ended);
    EXPECT_EQ(reportsSent(), 1);
    EXPECT_EQ(reports.last().last().second.toInt(), 2);  // "player_count"
}

TEST_F(CrosswordRoundTest, RetryDealsTheSameGridEmptyWithAFullClockAndANewGeneration) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    // A copy, not a reference: after the retry a reference would show the new deal and the
    // comparison would prove nothing.
    const CrosswordRound before = deal(*c);
    // Leaves one letter in the grid, so that finding it empty after the retry shows it was
    // cleared.
    fill(*c, before.playableCells().first());
    // One second past the 180 of the clock. With a single player no turn is owed, so the round
    // ends at zero.
    advance(181000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->crosswordPhase(), CrosswordPhase::ended);
    EXPECT_EQ(reportsSent(), 1);
    EXPECT_EQ(scores->summaryFor(QStringLiteral("crossword"))->gamesPlayed, 1);
    const int generation = c->roundGeneration;
    c->retrySameRound();
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(deal(*c).cells, before.cells);
    EXPECT_EQ(deal(*c).entries.size(), before.entries.size());
    EXPECT_EQ(c->roundGeneration, generation + 1);
    EXPECT_EQ(c->secondsLeft.peek(), 180);
    EXPECT_TRUE(std::none_of(c->typedLetters.peek().cbegin(), c->typedLetters.peek().cend(), [](const auto& v) { return v.has_value(); }));
    EXPECT_EQ(c->earnedSoFar(), 0);
    advance(2000);
    // The clock runs again after the retry and from the full time: 180 - 2 = 178.
    EXPECT_EQ(c->secondsLeft.peek(), 178);
    c->newRound();
    // A new deal raises the generation just as a retry does, so after one of each it stands 2
    // higher.
    EXPECT_EQ(c->roundGeneration, generation + 2);
}

TEST_F(CrosswordRoundTest, TheKeyMapFoldsAlefsPlacesKeyboardLettersAndPassesTabAtTheEnds) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    const CrosswordRound& r = deal(*c);
    // A cell holding ا, typed as أ.
    int alef = -1;
    for (int cell : r.playableCells())
        if (letterAt(*c, cell) == QStringLiteral("ا")) alef = cell;
    // The deal may hold no ا, and then this part is passed over.
    if (alef >= 0) {
        c->selectedCell = alef;
        QKeyEvent hamza = press(Qt::Key_unknown, QStringLiteral("أ"));
        EXPECT_EQ(onCrosswordKey(*c, hamza, Qt::RightToLeft), GameKeyResult::handled);
        // The grid keeps the plain ا, so the typed أ must be folded before it is compared and
        // stored.
        EXPECT_EQ(c->typedLetters.peek().at(alef), QStringLiteral("ا"));
    }
    // A letter outside the keyboard is taken and changes nothing.
    const auto before = c->typedLetters.peek();
    // ة has no key on the board's keyboard, so it is swallowed without being judged: no letter
    // placed and no mistake counted.
    const int wrongs = c->wrongCount;
    QKeyEvent marbuta = press(Qt::Key_unknown, QStringLiteral("ة"));
    EXPECT_EQ(onCrosswordKey(*c, marbuta, Qt::RightToLeft), GameKeyResult::handled);
    EXPECT_EQ(c->typedLetters.peek(), before);
    EXPECT_EQ(c->wrongCount, wrongs);
    // Tab past the last entry goes on to the page.
    c->selectEntry(int(r.entries.size()) - 1);
    QKeyEvent tab = press(Qt::Key_Tab);
    EXPECT_EQ(onCrosswordKey(*c, tab, Qt::RightToLeft), GameKeyResult::ignored);
    // Qt reports Shift+Tab as Key_Backtab, a key of its own, with the Shift modifier set.
    QKeyEvent back = press(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    EXPECT_EQ(onCrosswordKey(*c, back, Qt::RightToLeft), GameKeyResult::handled);
    EXPECT_EQ(c->activeEntry.peek(), int(r.entries.size()) - 2);
    // Left moves one column towards the left in right-to-left text: column + 1.
    const int from = *c->selectedCell.peek();
    QKeyEvent left = press(Qt::Key_Left);
    EXPECT_EQ(onCrosswordKey(*c, left, Qt::RightToLeft), GameKeyResult::handled);
    const int to = *c->selectedCell.peek();
    // The cursor stays put when no letter cell lies further left. If it moved, it must be in the
    // same row at a higher column, possibly more than one away, as blocks are skipped.
    if (to != from) {
        EXPECT_EQ(to / r.size, from / r.size);
        EXPECT_GT(to % r.size, from % r.size);
    }
    QKeyEvent escape = press(Qt::Key_Escape);
    // The board has no use for Escape, and ignored leaves the key to be handled elsewhere, as with
    // Tab at the last entry.
    EXPECT_EQ(onCrosswordKey(*c, escape, Qt::RightToLeft), GameKeyResult::ignored);
}
