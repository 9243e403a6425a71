// The memory pairs round over the shipped seed, on a virtual clock: a miss turning back after the
// level's delay, a match with its meaning question, busy boards refusing cards, the hint's glow,
// pairs rounded to the team count with owed turns closed at the end, the accuracy bonus, and the
// board's layout and flip.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/memory/memory_game.controller.h"
#include "app/presentation/games/memory/widgets/memory_board.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

class MemoryRoundTest : public RoundFixture {
protected:
    // As each difficulty, team count and meaning setting shapes the deal, they are configured
    // before the round starts. Tests that start several controllers pass a different tag for each.
    std::shared_ptr<MemoryGameController> begin(GameDifficulty d, int teams = 1, bool meanings = false,
                                                const QString& tag = QStringLiteral("memory")) {
        auto c = std::make_shared<MemoryGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        setup.askMeaning = meanings;
        c->configure(setup);
        return startRound(c, tag);
    }
    // Reads the dealt round directly, so it can only be called once a deal exists. Tests use it to
    // know where a pair lies without turning cards.
    static QList<MemoryCard> pair(const MemoryGameController& c, int pairId) { return MemoryEngine::cardsOfPair(*c.round.peek(), pairId); }
    // Two cards of different pairs.
    static std::pair<int, int> mismatch(const MemoryGameController& c, int pairA, int pairB) {
        // The two ids must be of different pairs; the same id twice would give one card, which is
        // no attempt at all.
        return {pair(c, pairA).first().id, pair(c, pairB).first().id};
    }
    // Taps both cards of a pair and runs the event loop, but moves no time on. The board must not
    // be busy when this is called, or the taps are refused; after a miss the caller first advances
    // past the delay.
    void match(MemoryGameController& c, int pairId) {
        const QList<MemoryCard> cards = pair(c, pairId);
        c.onCardTap(cards.at(0).id);
        c.onCardTap(cards.at(1).id);
        pump();
    }
};

}  // namespace

TEST_F(MemoryRoundTest, AMissTurnsBackAfterTheLevelsDelayAndBusyBoardsRefuseCards) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        GameDifficulty difficulty;
        qint64 delay;
    };
    int n = 0;
    // The harder the level, the sooner a miss is turned back, so there is less time to learn the
    // two cards.
    for (const Case k : {Case{GameDifficulty::easy, 1200}, Case{GameDifficulty::medium, 850}, Case{GameDifficulty::hard, 600}}) {
        auto c = begin(k.difficulty, 1, false, QStringLiteral("memory") + QString::number(n++));
        ASSERT_EQ(c->phase.peek(), MemoryPhase::playing);
        const auto [a, b] = mismatch(*c, 0, 1);
        c->onCardTap(a);
        c->onCardTap(a);  // the same card again is no attempt
        EXPECT_EQ(c->attempts.peek(), 0);
        c->onCardTap(b);
        EXPECT_EQ(c->attempts.peek(), 1);
        EXPECT_TRUE(c->isBusy.peek());
        EXPECT_TRUE(c->missTrigger.peek());
        // The score is still 0, so the miss's 3 points cannot come off it and are kept as
        // overdraft.
        EXPECT_EQ(c->overdraft, 3);
        c->onCardTap(pair(*c, 2).first().id);  // a third card while two are up
        EXPECT_EQ(c->faceUpCards.peek(), (QList<int>{a, b}));
        c->takeHint();  // and no hint while busy
        EXPECT_EQ(c->hintsUsed.peek(), 0);
        // Checks both sides of the limit. On easy the clock stands at 1100 of 1200 ms with the
        // card still up, and the last 100 ms turn it down and free the board.
        advance(k.delay - 100);
        EXPECT_TRUE(c->isFaceUp(a));
        advance(100);
        EXPECT_FALSE(c->isFaceUp(a));
        EXPECT_FALSE(c->isBusy.peek());
        EXPECT_FALSE(c->missTrigger.peek());
    }
}

TEST_F(MemoryRoundTest, AMatchAsksItsQuestion520MsLaterAndTheNextAttemptWaitsForIt) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 1, true);
    int pairId = -1;
    // A card may have no meaning, and then there would be nothing to ask, so the first pair that
    // has one is used.
    for (int p = 0; p < c->pairCount() && pairId < 0; ++p)
        if (!pair(*c, p).first().meaning.isEmpty()) pairId = p;
    ASSERT_GE(pairId, 0);
    match(*c, pairId);
    EXPECT_EQ(c->points.peek(), 20);
    EXPECT_TRUE(c->matchedPairs.peek().contains(pairId));
    EXPECT_EQ(c->foundRoots.peek(), QStringList{pair(*c, pairId).first().root});
    EXPECT_EQ(c->lastMeaning.peek(), pair(*c, pairId).first().meaning);
    // The board is locked from the match itself, before the question appears, so no new attempt
    // can slip into the gap.
    EXPECT_TRUE(c->isBusy.peek());
    EXPECT_FALSE(c->meaningQuestion.peek());
    advance(MemoryGameController::kQuestionDelayMs);
    ASSERT_TRUE(c->meaningQuestion.peek());
    // Some pair other than the matched one, to try a card that is still in play.
    const int other = pairId == 0 ? 1 : 0;
    c->onCardTap(pair(*c, other).first().id);  // waits for the question
    EXPECT_TRUE(c->faceUpCards.peek().isEmpty());
    c->answerMeaningQuestion(c->meaningQuestion.peek()->answerIndex);
    // 20 for the match and 10 for the right meaning.
    EXPECT_EQ(c->points.peek(), 30);
    // The answered question stays up for a while; once it goes, the board is free and the tap
    // refused earlier is taken.
    advance(1100);
    EXPECT_FALSE(c->meaningQuestion.peek());
    EXPECT_FALSE(c->isBusy.peek());
    c->onCardTap(pair(*c, other).first().id);
    EXPECT_EQ(c->faceUpCards.peek().size(), 1);
}

TEST_F(MemoryRoundTest, ClearingTheBoardEarnsTheAccuracyBonusAndReports) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->pairCount(), 4);
    EXPECT_EQ(c->round.peek()->cards.size(), 8);
    const auto [a, b] = mismatch(*c, 0, 1);
    c->onCardTap(a);
    c->onCardTap(b);
    // Waits out the easy level's delay, since cards tapped while the miss is showing would be
    // refused.
    advance(1200);
    // With meanings off, nothing holds the board after a match, so the four pairs can be taken
    // without moving the clock. Their unbroken run is what raises each match by 5 over the one
    // before.
    for (int p = 0; p < 4; ++p) match(*c, p);
    pumpUntil([&] { return c->phase.peek() == MemoryPhase::ended; });
    EXPECT_TRUE(c->isBoardClear());
    // One miss and four matches.
    EXPECT_EQ(c->attempts.peek(), 5);
    // 20, 25, 30, 35 less the miss's 3 (taken from a score of 0: overdraft), then 5 x (4 - 1).
    EXPECT_EQ(c->points.peek(), 110 + 15);
    EXPECT_EQ(c->overdraft, 3);
    EXPECT_EQ(c->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "pairs_found", "pairs_total", "cleared_board",
                                         "attempts", "best_streak", "hints_used", "meanings_correct", "meanings_asked", "difficulty"}));
    // Opening the solutions shows every card face up, and choosing a root there leads back to the
    // id of its pair.
    c->openSolutions();
    for (const MemoryCard& card : c->round.peek()->cards) EXPECT_TRUE(c->isFaceUp(card.id));
    c->selectSolution(pair(*c, 2).first().root);
    EXPECT_EQ(c->selectedPairId(), 2);
}

TEST_F(MemoryRoundTest, TheHintGlowsAPairFor900MsAndEveryHintIsPaid) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    // Enough points to pay both hints, so their prices show in the score and not in the overdraft.
    c->points = 30;
    c->takeHint();
    ASSERT_EQ(c->hintedCards.peek().size(), 2);
    EXPECT_EQ(c->points.peek(), 25);
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("زوجٌ يلمع للحظة — احفظ موضعه (تلميحاتك 1)"));
    // Whichever of the two lit cards comes first; the checks below hold for either.
    const int lit = *c->hintedCards.peek().begin();
    EXPECT_TRUE(c->isFaceUp(lit));
    c->onCardTap(lit);  // a glowing card can be turned
    // A glowing card counts as face up for display only. It is not among the turned cards until it
    // is tapped.
    EXPECT_EQ(c->faceUpCards.peek(), QList<int>{lit});
    advance(MemoryGameController::kHintGlowMs);
    EXPECT_TRUE(c->hintedCards.peek().isEmpty());
    c->takeHint();
    // The first hint cost 5 and the second costs 7: 30, 25, 18.
    EXPECT_EQ(c->points.peek(), 18);
}

TEST_F(MemoryRoundTest, PairsRoundUpToTheTeamsAndAClearedBoardClosesTheOwedTurns) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        GameDifficulty d;
        int teams;
        int pairs;
    };
    // Easy deals 4 pairs. Two or four teams share them evenly, while three need the next multiple,
    // 6, so that each team can have the same number of turns.
    const QList<Case> cases = {{GameDifficulty::easy, 2, 4},  {GameDifficulty::easy, 3, 6},  {GameDifficulty::easy, 4, 4},
                               {GameDifficulty::medium, 4, 8}, {GameDifficulty::hard, 3, 9}};
    int n = 0;
    for (const Case& k : cases) {
        auto c = begin(k.d, k.teams, false, QStringLiteral("teams") + QString::number(n++));
        EXPECT_EQ(c->pairCount(), k.pairs) << k.teams;
    }
    auto c = begin(GameDifficulty::easy, 3, false, QStringLiteral("owed"));
    ASSERT_EQ(c->pairCount(), 6);
    // Team 0 misses, then the pairs fall in turn: 7 attempts over 3 teams leave turns owed.
    const auto [a, b] = mismatch(*c, 0, 1);
    c->onCardTap(a);
    c->onCardTap(b);
    advance(1200);
    // A miss passes the turn on from team 0 to team 1.
    EXPECT_EQ(c->turn.peek(), 1);
    for (int p = 0; p < 6; ++p) match(*c, p);
    pumpUntil([&] { return c->phase.peek() == MemoryPhase::ended; });
    EXPECT_TRUE(c->turnsAreEven());
    // The 7 attempts are made up to 9, the next multiple of 3. The two turns still owed are
    // counted as taken, since a cleared board has no cards left to play them on.
    EXPECT_EQ(c->turnsTaken.peek(), (QList<int>{3, 3, 3}));
}

TEST(MemoryBoardLook, FaceTextAndTheFlipFollowTheCardsSize) {
    const MemoryCardTile::FaceText tall = MemoryCardTile::faceTextFor(100, 125, true);
    EXPECT_DOUBLE_EQ(tall.rootSize, 24);
    EXPECT_DOUBLE_EQ(tall.meaningSize, 13);
    EXPECT_EQ(tall.meaningLines, 3);
    // At a height of 40 the meaning finds no room and gets 0 lines, and the root grows from 24 to
    // 30 in its place.
    const MemoryCardTile::FaceText flat = MemoryCardTile::faceTextFor(100, 40, true);
    EXPECT_EQ(flat.meaningLines, 0);
    EXPECT_DOUBLE_EQ(flat.rootSize, 30);
    // Half way the card stands edge on; at the ends it is flat.
    const QTransform half = MemoryCardTile::flipTransform(0.5, QSizeF(100, 125));
    // Both side edges land on x = 50, the middle of a card 100 wide, so the card has no width at
    // this instant.
    EXPECT_NEAR(half.map(QPointF(0, 60)).x(), 50, 0.01);
    EXPECT_NEAR(half.map(QPointF(100, 60)).x(), 50, 0.01);
    const QTransform flat0 = MemoryCardTile::flipTransform(0, QSizeF(100, 125));
    EXPECT_NEAR(flat0.map(QPointF(10, 20)).x(), 10, 1e-9);
    // Part way, the near edge looms larger than the far one (perspective 0.0012).
    const QTransform quarter = MemoryCardTile::flipTransform(0.25, QSizeF(100, 125));
    // Two corners that share y = 0 on the flat card end at different heights, which a plain
    // narrowing without perspective would not do.
    const double left = quarter.map(QPointF(0, 0)).y();
    const double right = quarter.map(QPointF(100, 0)).y();
    EXPECT_NE(left, right);
}

TEST(MemoryBoardKeys, ArrowsMoveTheCursorOnScreenAndEnterTurnsTheCard) {
    // Collects the ids the board reports, so that the Enter key can be checked by its effect.
    QList<int> tapped;
    MemoryBoard board({QColor(0xE0A9F5), QColor(0x8B3FB8), QColor(0xB265D8)}, [&](int id) { tapped << id; });
    board.setLayoutDirection(Qt::RightToLeft);
    // The number of columns follows from the size, so the expected positions below are written
    // with columns() and not as fixed numbers.
    board.resize(400, 400);
    MemoryBoard::Inputs in;
    // Ids equal the positions in the list, so a cursor position and a tapped id can be compared
    // directly. Neighbours share a pair: cards 0 and 1 are pair 0, cards 2 and 3 pair 1.
    for (int i = 0; i < 8; ++i) in.cards << MemoryCard{i, i / 2, QStringLiteral("علم"), QString()};
    in.interactive = true;
    board.setInputs(in);
    ASSERT_GE(board.columns(), 2);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Answering ignored leaves the key free for someone else, as the board has no card to turn
    // yet.
    EXPECT_EQ(board.onKey(space), GameKeyResult::ignored);  // no cursor yet
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // The first arrow only brings the cursor in, on card 0; it is the second press that moves it.
    EXPECT_EQ(board.onKey(left), GameKeyResult::handled);
    EXPECT_EQ(board.cursor(), 0);
    board.onKey(left);  // right to left: the next card, drawn further left
    EXPECT_EQ(board.cursor(), 1);
    EXPECT_LT(board.tiles().at(1)->x(), board.tiles().at(0)->x());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    board.onKey(down);
    // Down keeps the column and goes one row on, which in list order is a step of columns().
    EXPECT_EQ(board.cursor(), 1 + board.columns());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(board.onKey(enter), GameKeyResult::handled);
    EXPECT_EQ(tapped, QList<int>{1 + board.columns()});
    // A new board removes the cursor.
    in.cards.first().root = QStringLiteral("كتب");
    board.setInputs(in);
    EXPECT_FALSE(board.cursor());
}
