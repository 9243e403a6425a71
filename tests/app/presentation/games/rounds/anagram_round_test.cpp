// The anagram round over the shipped seed: the guess, the words, the bonuses, the redeal, the key
// map and the records, on a virtual clock.
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/anagram/anagram_game.controller.h"
#include "app/presentation/games/anagram/anagram_game.screen.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Drives the controller directly, with no screen. The round fixture supplies the services, the
// clock that advance() moves and the list of reports sent.
class AnagramRoundTest : public RoundFixture {
protected:
    // The setup is applied before the round starts, because it fixes the number of teams. A second
    // round within one test passes its own tag.
    std::shared_ptr<AnagramGameController> start(int teams = 1, const QString& tag = QStringLiteral("anagram")) {
        auto c = std::make_shared<AnagramGameController>(pool, topics, scores);
        GameSetupResult setup;
        setup.playerCount = teams;
        c->configure(setup);
        return startRound(c, tag);
    }
    // Presses the tiles that spell the word and lets its verdict pass.
    void play(AnagramGameController& c, const QString& word) {
        // orderFor turns the word into tile indexes, and the last tap triggers the judgement.
        // Tests that need the state while the verdict still stands tap the tiles themselves
        // instead of calling this.
        for (int i : AnagramEngine::orderFor(c.letters(), word)) c.onTileTap(i);
        advance(AnagramGameController::kVerdictMs);
    }
    static QKeyEvent key(int code, const QString& text = {}) { return QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text); }
};

}  // namespace

TEST_F(AnagramRoundTest, ARightGuessAndAClearedClassEarnBothBonusesAndTheClockBonus) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start();
    ASSERT_EQ(c->phase.peek(), RoundPhase::guessing);
    const QStringList answers = c->round.peek()->answers;
    ASSERT_GE(answers.size(), 3);
    for (const QString& a : answers) EXPECT_TRUE(pool->keys()->contains(a)) << a.toStdString();
    // Six is the highest guess made, so a class of eight is guessed as 6 and earns no guess bonus;
    // the expected sum below follows the same rule.
    c->submitGuess(int(answers.size()) <= 6 ? int(answers.size()) : 6);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    // Seven seconds of play are spent before the first word, so the clock bonus is worked out from
    // a clock that has already moved.
    advance(7000);
    int expected = 0;
    for (int i = 0; i < answers.size(); ++i) {
        play(*c, answers.at(i));
        // The award grows with the streak: the first word in a row is worth 10 and the second 15.
        expected += GameEconomy::awardForStreak(i + 1, 10);
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    if (answers.size() <= 6) expected += 20;  // the guess
    expected += 20;                           // the cleared class
    const int left = c->secondsLeft.peek();
    // The clock bonus is one point per second left, capped at what was earned before it. Both
    // 20-point bonuses must be added first because they raise that cap: with 85 earned, 60 seconds
    // left give 60, while 90 would give 85.
    expected += std::min(left, expected);
    EXPECT_EQ(c->points.peek(), expected);
    EXPECT_EQ(c->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    // The order matters as well as the names, since the checks here and in the next test read
    // report values by position: 0 is game_id, 6 reached_goal, 13 guessed_total and 14
    // guess_was_right.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_found", "roots_possible",
                                         "reached_goal", "wrong_attempts", "hints_used", "best_streak", "class_size",
                                         "meanings_correct", "meanings_asked", "guessed_total", "guess_was_right", "players"}));
    EXPECT_EQ(reports.last().at(0).second.toString(), QStringLiteral("anagram"));
    EXPECT_EQ(reports.last().at(6).second.toBool(), true);
    // The record survives a restart: a fresh service over the same storage reads the best.
    GameScoresService reopened(storageShared);
    EXPECT_EQ(reopened.summaryFor("anagram")->bestScore, expected);
    auto next = start(1, QStringLiteral("again"));
    EXPECT_EQ(next->bestScore.peek(), expected);
}

TEST_F(AnagramRoundTest, NoGuessWithinFifteenSecondsStartsPlayWithoutAGuess) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start();
    advance(14000);
    EXPECT_EQ(c->phase.peek(), RoundPhase::guessing);
    EXPECT_EQ(c->guessSecondsLeft.peek(), 1);
    advance(1000);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_FALSE(c->guess.peek());
    c->submitGuess(4);  // too late
    EXPECT_FALSE(c->guess.peek());
    // A hundred seconds with no word played run out the play clock. The round must still send its
    // one report, with the missing guess given as 0 and not right.
    advance(100000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(reports.last().at(13).second.toInt(), 0);
    EXPECT_EQ(reports.last().at(14).second.toBool(), false);
}

TEST_F(AnagramRoundTest, WrongAndRepeatedWords) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start(2);
    c->submitGuess(3);
    const QStringList answers = c->round.peek()->answers;
    // A whole-tile order that is not a root of the class, if the letters allow one.
    QString wrong;
    const QStringList l = c->letters();
    // These are all six orders of three tiles. If each one spells a root of the class, wrongOrder
    // stays empty and the wrong-word part is skipped.
    const QList<QList<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    QList<int> wrongOrder;
    for (const auto& o : orders) {
        const QString w = AnagramEngine::wordForOrder(l, o);
        if (!answers.contains(w)) {
            wrong = w;
            wrongOrder = o;
            break;
        }
    }
    if (!wrongOrder.isEmpty()) {
        // Two seconds left are too few for the full time penalty, which exposes the floor of 1.
        // The taps are made without play() so that the clock and balances are read before the
        // verdict passes.
        c->secondsLeft = 2;
        const int tick = c->shakeTick.peek();
        for (int i : wrongOrder) c->onTileTap(i);
        EXPECT_EQ(c->secondsLeft.peek(), 1);  // never below 1
        EXPECT_EQ(c->shakeTick.peek(), tick + 1);
        // The current team pays 3 from its balance although the score is 0.
        EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
        EXPECT_EQ(c->points.peek(), 0);
        advance(AnagramGameController::kVerdictMs);
        EXPECT_EQ(c->turn.peek(), 1);
        EXPECT_EQ(c->wrongAttempts.peek(), 1);
        // Puts time back, as the words played below could otherwise run out the single second
        // left.
        c->secondsLeft = 50;
    }
    play(*c, answers.first());
    EXPECT_EQ(c->foundRoots.peek(), QStringList{answers.first()});
    const int turn = c->turn.peek();
    const int score = c->points.peek();
    play(*c, answers.first());  // found before: free, shakes, keeps the turn
    EXPECT_EQ(c->points.peek(), score);
    EXPECT_EQ(c->turn.peek(), turn);
    // Pressing a selected tile again takes it out; a word is judged only with every tile.
    c->onTileTap(0);
    // After taps on 0, 1 and 0 only tile 1 remains selected. This relies on play() having let the
    // last verdict pass, which leaves the tiles free and lastResult empty.
    c->onTileTap(1);
    c->onTileTap(0);
    EXPECT_EQ(c->selection.peek(), QList<int>{1});
    EXPECT_FALSE(c->lastResult.peek());
}

TEST_F(AnagramRoundTest, ARedealDuringPlaySettlesTheAbandonedNetAndAnEndedRoundSettlesNothingMore) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start();
    c->submitGuess(5);
    const QStringList answers = c->round.peek()->answers;
    play(*c, answers.at(0));
    play(*c, answers.at(1));
    // That is 10 for the first word plus 15 for the second in a row; the guess has added nothing
    // at this point.
    EXPECT_EQ(c->points.peek(), 25);
    c->newRound();
    pump();
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 25);
    EXPECT_EQ(pointsService->totalPoints.peek(), 25);
    EXPECT_EQ(c->phase.peek(), RoundPhase::guessing);
    EXPECT_EQ(reportsSent(), 0);
    c->submitGuess(3);
    advance(101000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    // The total is compared with itself because what the second round earns depends on the class
    // dealt. The ended round has already settled, so a redeal must not pay it again.
    const int total = pointsService->totalPoints.peek();
    c->newRound();
    pump();
    EXPECT_EQ(pointsService->totalPoints.peek(), total);
}

TEST_F(AnagramRoundTest, ARedealInATeamRoundSettlesTheTopBalance) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start(2);
    c->submitGuess(4);
    play(*c, c->round.peek()->answers.at(0));  // team one: 10 + 10
    c->newRound();
    pump();
    // Team one's balance of 20 is settled, not the 10 its word was worth and not the other team's
    // untouched 10.
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 20);
}

TEST_F(AnagramRoundTest, HintsNameFirstLettersAndAPassedGuessSaysSo) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start();
    c->takeHint();  // not while guessing
    EXPECT_EQ(c->hintsUsed.peek(), 0);
    const QStringList answers = c->round.peek()->answers;
    c->submitGuess(3);
    c->takeHint();
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    // The three wordings differ in grammatical number and gender, so any of them may appear,
    // depending on the class dealt.
    EXPECT_TRUE(c->hintMessage.peek().contains(QStringLiteral("تبدأ بحرف «")) || c->hintMessage.peek().contains(QStringLiteral("يبدأ بحرف «")) ||
                c->hintMessage.peek().contains(QStringLiteral("يبدآن بحرف «")))
        << c->hintMessage.peek().toStdString();
    // A hint costs 5. With a score of 0 the whole price is kept as overdraft instead of pushing
    // the score below zero.
    EXPECT_EQ(c->overdraft, 5);  // the score covered none of it
    c->takeHint();
    EXPECT_TRUE(c->hintMessage.peek().startsWith(QStringLiteral("جرّب ترتيبًا يبدأ بحرف «")));
    // The message needs a class larger than the guess. With exactly three roots the third word
    // would clear the class, leaving nothing more to look for.
    if (answers.size() > 3) {
        for (int i = 0; i < 3; ++i) play(*c, answers.at(i));
        EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("خمّنت 3 — وما زال في الحروف أكثر. واصل البحث."));
    }
}

TEST_F(AnagramRoundTest, TheKeyMapGuessesTypesTakesBackAndClears) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = start();
    // Guessing: 7 is ignored, "٤" in Arabic-Indic digits guesses 4.
    QKeyEvent seven = key(Qt::Key_7, "7");
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, seven), GameKeyResult::ignored);
    QKeyEvent letter = key(Qt::Key_unknown, c->letters().first());
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, letter), GameKeyResult::ignored);
    QKeyEvent four = key(Qt::Key_unknown, QStringLiteral("٤"));
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, four), GameKeyResult::handled);
    EXPECT_EQ(c->guess.peek(), 4);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    // Playing: a typed letter presses the first free tile that holds it.
    const QStringList letters = c->letters();
    QKeyEvent first = key(Qt::Key_unknown, letters.at(1));
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, first), GameKeyResult::handled);
    EXPECT_EQ(c->selection.peek().size(), 1);
    // Compares letters and not indexes: when two tiles hold the same letter, the first free one
    // may be tile 0 although the letter was taken from tile 1.
    EXPECT_EQ(letters.at(c->selection.peek().first()), letters.at(1));
    QKeyEvent back = key(Qt::Key_Backspace);
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, back), GameKeyResult::handled);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // With nothing left to take back, the same key is reported as ignored, so whoever sent it may
    // use it for something else.
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, back), GameKeyResult::ignored);
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, first), GameKeyResult::handled);
    QKeyEvent escape = key(Qt::Key_Escape);
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, escape), GameKeyResult::handled);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // With nothing selected Escape goes on to the page, which leaves the game.
    EXPECT_EQ(anagramGameScreenOnAnagramKey(*c, escape), GameKeyResult::ignored);
    // Typing a letter twice picks the second tile that holds it, if there is one.
    QKeyEvent again = key(Qt::Key_unknown, letters.at(0));
    anagramGameScreenOnAnagramKey(*c, again);
    anagramGameScreenOnAnagramKey(*c, again);
    // Unlike a tap on a selected tile, typing its letter again does not take it out. A letter held
    // by one tile leaves one selected; a letter held by two selects both.
    if (letters.count(letters.at(0)) > 1) EXPECT_EQ(c->selection.peek().size(), 2);
    else EXPECT_EQ(c->selection.peek().size(), 1);
}
