// The root builder and word wheel rounds over the shipped seed: goals, bonus time, the early end,
// rejected words, reversed pairs on the hard wheel, key maps and records, on a virtual clock.
#include "app/data/services/game_points.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/circle/circle_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays whole builder and wheel rounds through their controllers, feeding letters in by index and
// reading the observable state back with peek(). begin() configures and starts a controller, then
// build() or trace() enters one root and runs the virtual clock past its feedback. Tests that must
// see a verdict while it is showing enter the indices themselves and advance the clock later. Two
// tests work without a round: one checks a pure width function, the other drives a stage widget
// directly.
class BuilderWheelTest : public RoundFixture {
protected:
    // The difficulty and team count must reach configure() before startRound() deals. A test that
    // starts more than one round passes a different tag for each.
    template <typename C>
    std::shared_ptr<C> begin(GameDifficulty d, int teams = 1, const QString& tag = QStringLiteral("round")) {
        auto c = std::make_shared<C>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        c->configure(setup);
        return startRound(c, tag);
    }
    // Turns the root into tray indices and toggles them in order; the last toggle submits the
    // word, so there is no separate submit call. The clock then runs for kRejectMs so that
    // feedback from this word cannot overlap the next one.
    void build(BuilderGameController& c, const QString& root) {
        for (int i : BuilderEngine::pathFor(c.round.peek()->tray, root)) c.toggleSlot(i);
        advance(BuilderGameController::kRejectMs);
    }
    // The wheel's counterpart of build(): entering the last letter judges the word. Skipping the
    // wait would leave the path in place, since it is held for the length of the verdict.
    void trace(CircleGameController& c, const QString& root) {
        for (int i : CircleEngine::pathFor(c.round.peek()->letters, root)) c.onNodeEntered(i);
        advance(CircleGameController::kVerdictMs);
    }
};

}  // namespace

TEST_F(BuilderWheelTest, AnEasyBuilderRoundEndsAtItsGoalWithoutAClock) {
    // FAIL() also returns from the test, so nothing below runs against a missing seed.
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin<BuilderGameController>(GameDifficulty::easy);
    ASSERT_TRUE(c->hasDeal());
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    EXPECT_FALSE(c->canEndRoundEarly());
    const QStringList solutions = c->round.peek()->solutions.ordered();
    for (const QString& s : solutions) EXPECT_TRUE(pool->keys()->contains(s)) << s.toStdString();
    const int goal = c->goalCount();
    ASSERT_GE(goal, 1);
    // Only the first goal roots are built, one after another with no rejected word between them,
    // so the streak grows by one each time. The sum below relies on that.
    for (int i = 0; i < goal; ++i) build(*c, solutions.at(i));
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->starsEarned(), 3);
    int expected = 0;
    for (int i = 1; i <= goal; ++i) expected += GameEconomy::awardForStreak(i, 10);
    EXPECT_EQ(c->points.peek(), expected);  // untimed: no clock bonus
    ASSERT_EQ(reportsSent(), 1);
    // The comparison is sensitive to order as well as names. The check after it reads the
    // difficulty by position: counting from 0, it is entry 12.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_built", "roots_possible",
                                         "roots_goal", "reached_goal", "bonus_found", "hints_used", "meanings_correct",
                                         "meanings_asked", "difficulty", "players"}));
    EXPECT_EQ(reports.last().at(12).second.toString(), QStringLiteral("easy"));
}

TEST_F(BuilderWheelTest, AMediumBuilderRoundGoesIntoBonusTimeAndEndsEarlyWithAThirdOfItsSeconds) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin<BuilderGameController>(GameDifficulty::medium);
    const QStringList solutions = c->round.peek()->solutions.ordered();
    const int goal = c->goalCount();
    for (int i = 0; i < goal; ++i) build(*c, solutions.at(i));
    EXPECT_EQ(c->stage.peek(), RoundStage::bonus);
    // Reaching the goal switches the stage to bonus even when no root is left to find, so this
    // exit comes after the stage check.
    if (solutions.size() == goal) return;  // the goal took every root: the round ended
    EXPECT_TRUE(c->canEndRoundEarly());
    // Fixes the clock so the bonus is known: a third of 60 seconds is 20 points, capped at the
    // score itself. A score of 50 would end at 70, a score of 10 at 20.
    c->secondsLeft = 60;
    const int score = c->points.peek();
    c->endRoundEarly();
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->points.peek(), score + std::min(20, score));
    EXPECT_EQ(c->secondsLeft.peek(), 0);
}

TEST_F(BuilderWheelTest, ARejectedBuilderWordShakesAndOnlyANonRootCostsAndPassesTheTurn) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin<BuilderGameController>(GameDifficulty::medium, 2);
    const BuilderRound deal = *c->round.peek();
    // A three-tile word that is not a root of the tray.
    QList<int> wrong;
    // Tries ordered triples of three different tiles, so no tile is used twice. Each loop also
    // tests wrong.isEmpty(), which makes the first hit stop all three.
    for (int a = 0; a < deal.tray.size() && wrong.isEmpty(); ++a)
        for (int b = 0; b < deal.tray.size() && wrong.isEmpty(); ++b)
            for (int d = 0; d < deal.tray.size() && wrong.isEmpty(); ++d)
                if (a != b && b != d && a != d && !deal.solutions.contains(deal.tray.at(a) + deal.tray.at(b) + deal.tray.at(d)))
                    wrong = {a, b, d};
    ASSERT_FALSE(wrong.isEmpty());
    for (int i : wrong) c->toggleSlot(i);
    // The tick numbers the rejections from 0. It reads as false once the feedback is over, yet the
    // count goes on: the repeated root further down gets 1.
    EXPECT_EQ(c->shakeTick.peek(), 0);
    // Both teams start with 10 points, and the wrong word takes 3 from the team that entered it.
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    EXPECT_EQ(c->turn.peek(), 0);  // the turn passes after the feedback
    c->toggleSlot(wrong.first());  // a selected tile can be taken out during it
    EXPECT_EQ(c->selection.peek().size(), 2);
    advance(BuilderGameController::kRejectMs);
    EXPECT_FALSE(c->shakeTick.peek());
    EXPECT_TRUE(c->selection.peek().isEmpty());
    EXPECT_EQ(c->turn.peek(), 1);
    // The second team takes this root, which hands the turn back to the first. The first team then
    // enters the same root to make it a repeat.
    build(*c, deal.solutions.ordered().first());
    EXPECT_EQ(c->turn.peek(), 0);
    // Toggled here without build(), because build() would run the clock past the shake before it
    // could be read.
    for (int i : BuilderEngine::pathFor(deal.tray, deal.solutions.ordered().first())) c->toggleSlot(i);
    EXPECT_EQ(c->shakeTick.peek(), 1);  // repeated: shakes, costs nothing
    advance(BuilderGameController::kRejectMs);
    EXPECT_EQ(c->turn.peek(), 0);  // and keeps the turn
    // The first team has 10 - 3 = 7, unchanged by its repeat; the second has 10 + 10 = 20 for its
    // root.
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 20}));
}

TEST_F(BuilderWheelTest, TheBuilderKeyMapPicksTakesBackAndClears) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin<BuilderGameController>(GameDifficulty::hard);
    const QStringList tray = c->round.peek()->tray;
    // The key code is Key_unknown, so the tile can only be found through the event's text.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, tray.at(2));
    EXPECT_EQ(builderGameScreenOnBuilderKey(*c, letter), GameKeyResult::handled);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, tray.at(4));
    builderGameScreenOnBuilderKey(*c, other);
    ASSERT_EQ(c->selection.peek().size(), 2);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_EQ(builderGameScreenOnBuilderKey(*c, back), GameKeyResult::handled);
    EXPECT_EQ(c->selection.peek().size(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(builderGameScreenOnBuilderKey(*c, escape), GameKeyResult::handled);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    // The same key gives a different answer now because the selection is already empty and there
    // is nothing to clear.
    EXPECT_EQ(builderGameScreenOnBuilderKey(*c, escape), GameKeyResult::ignored);
}

TEST_F(BuilderWheelTest, BuilderTileWidthsFollowTheStage) {
    struct Case {
        QSizeF size;
        int n;
        double largest;
        double width;
    };
    // The first case comes to 170 / 3.5, about 48.57, which is under its limit of 56. The roomy
    // 360 by 360 stage reaches that limit, the 60 wide one gets 40, and with a count of 0 the
    // limit itself is returned.
    const QList<Case> cases = {
        {{300, 200}, 9, 56, 170.0 / (2 * 31.0 / 28 + 9.0 / 7)},
        {{360, 360}, 9, 56, 56},
        {{60, 400}, 9, 56, 40},
        {{300, 200}, 0, 72, 72},
    };
    for (const Case& k : cases) EXPECT_NEAR(BuilderStage::tileWidthFor(k.size, k.n, k.largest), k.width, 0.01) << k.size.width();
}

TEST_F(BuilderWheelTest, BuilderMarksFadeOver160MsAndSlotsFillOver180MsWhileANewDealShowsAtOnce) {
    BuilderStage stage(ArcadePalette{QColor(0x8B5CF6), QColor(0x5B21B6), QColor(0xA78BFA)}, [](int) {});
    stage.resize(360, 360);
    const QStringList tray = {"ك", "ت", "ب", "ع", "ل", "م"};
    stage.setInputs({tray, {}, {}, true, std::nullopt, std::nullopt});
    EXPECT_EQ(stage.trayOpacity(0), 1.0);
    EXPECT_EQ(stage.slotFill(0), 0.0);
    stage.setInputs({tray, {0}, QStringLiteral("ك"), true, std::nullopt, std::nullopt});
    // Half of the mark time is 80 of 160 ms, so the tile's fade and the slot's fill must both be
    // strictly between their ends. Tile 1 was not picked and stays fully opaque.
    advance(BuilderStage::kMarkMs / 2);
    EXPECT_GT(stage.trayOpacity(0), 0.28);
    EXPECT_LT(stage.trayOpacity(0), 1.0);
    EXPECT_GT(stage.slotFill(0), 0.0);
    EXPECT_LT(stage.slotFill(0), 1.0);
    EXPECT_EQ(stage.trayOpacity(1), 1.0);
    // With the 80 ms already run this makes 260 ms, past the end of both animations.
    advance(BuilderStage::kSlotMs);
    EXPECT_DOUBLE_EQ(stage.trayOpacity(0), 0.28);
    EXPECT_EQ(stage.slotFill(0), 1.0);
    // A fresh tray: its marks stand at once.
    stage.setInputs({{"ع", "ل", "م"}, {2}, {}, true, std::nullopt, std::nullopt});
    // Read without advancing the clock, so a fade carried over from the old tray would show up
    // here as a value other than 0.28.
    EXPECT_DOUBLE_EQ(stage.trayOpacity(2), 0.28);
    EXPECT_EQ(stage.slotFill(0), 0.0);
}

TEST_F(BuilderWheelTest, AnEasyWheelEndsAtItsGoalAndAMediumOneOffersTheEarlyEndInBonusTime) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto easy = begin<CircleGameController>(GameDifficulty::easy, 1, "easy");
    const QStringList roots = easy->round.peek()->solutions.ordered();
    for (const QString& r : roots) EXPECT_TRUE(pool->keys()->contains(r));
    for (int i = 0; i < easy->goalCount(); ++i) trace(*easy, roots.at(i));
    pumpUntil([&] { return easy->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(easy->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    // mid(4) drops the first four keys and compares the rest in order.
    EXPECT_EQ(reportKeys().mid(4), (QStringList{"roots_found", "roots_possible", "roots_goal", "reached_goal", "bonus_found",
                                                "hints_used", "best_streak", "meanings_correct", "meanings_asked", "difficulty", "players"}));

    auto medium = begin<CircleGameController>(GameDifficulty::medium, 1, "medium");
    const QStringList mroots = medium->round.peek()->solutions.ordered();
    for (int i = 0; i < medium->goalCount(); ++i) trace(*medium, mroots.at(i));
    // If the goal used up the roots, the round is no longer playing and has no bonus time to test.
    if (medium->phase.peek() != RoundPhase::playing) return;
    EXPECT_EQ(medium->stage.peek(), RoundStage::bonus);
    EXPECT_TRUE(medium->canEndRoundEarly());
    medium->secondsLeft = 60;
    const int score = medium->points.peek();
    medium->endRoundEarly();
    pumpUntil([&] { return medium->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(medium->points.peek(), score + std::min(20, score));
}

TEST_F(BuilderWheelTest, AHardWheelCountsAReversedPairOnceAndItsHintNeverPointsAtTheBlockedOne) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // Deal until the wheel holds a root and its reversal.
    for (int attempt = 0; attempt < 30; ++attempt) {
        auto c = begin<CircleGameController>(GameDifficulty::hard, 2, QStringLiteral("hard") + QString::number(attempt));
        const CircleRound deal = *c->round.peek();
        const RootSet pairs = deal.reversedPairCanonicals();
        if (pairs.isEmpty()) continue;
        const QString root = pairs.ordered().first();
        QString back = root;
        std::reverse(back.begin(), back.end());
        // Each pair counts as one target: 8 solutions with one reversed pair make 7.
        EXPECT_EQ(c->targetCount(), deal.solutions.size() - pairs.size());
        trace(*c, root);
        EXPECT_EQ(c->turn.peek(), 1);
        const int balance = c->balanceOf(1);
        // Entered without trace() so that the result is read before the verdict time runs out.
        for (int i : CircleEngine::pathFor(deal.letters, back)) c->onNodeEntered(i);
        EXPECT_EQ(c->lastResult.peek(), CircleSubmitResult::reversedBlocked);
        advance(CircleGameController::kVerdictMs);
        EXPECT_EQ(c->balanceOf(1), balance);  // free
        EXPECT_EQ(c->turn.peek(), 0);         // but the turn passes
        // The blocked reversal is not listed as missed, as its pair was already settled by the
        // first root.
        EXPECT_FALSE(c->missedSolutions().contains(back));
        // With every other root found, the hint has nothing left to point at: not the blocked reversal.
        QStringList others = deal.solutions.ordered();
        others.removeAll(back);
        // Sets the found roots directly instead of tracing them, leaving the reversal as the only
        // solution not found.
        c->foundRoots.assignAll(others);
        c->takeHint();
        EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
        return;
    }
    GTEST_SKIP() << "no reversed pair in 30 hard wheels";
}

TEST_F(BuilderWheelTest, AWheelTraceIgnoresLettersTracedAndRefusedWordsCostOnlyWhenNotARoot) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin<CircleGameController>(GameDifficulty::medium, 2);
    const CircleRound deal = *c->round.peek();
    c->onNodeEntered(0);
    c->onNodeEntered(0);
    // Entering the same node again neither adds it twice nor takes it out, unlike a builder tile,
    // which toggles.
    EXPECT_EQ(c->path.peek(), QList<int>{0});
    c->clearPath();
    EXPECT_TRUE(c->path.peek().isEmpty());
    QList<int> wrong;
    const int n = int(deal.letters.size());
    for (int a = 0; a < n && wrong.isEmpty(); ++a)
        for (int b = 0; b < n && wrong.isEmpty(); ++b)
            for (int d = 0; d < n && wrong.isEmpty(); ++d)
                if (a != b && b != d && a != d && !deal.solutions.contains(deal.letters.at(a) + deal.letters.at(b) + deal.letters.at(d)))
                    wrong = {a, b, d};
    ASSERT_FALSE(wrong.isEmpty());
    // The third letter submits the word, and the points are taken at once, while the turn passes
    // only after the verdict.
    for (int i : wrong) c->onNodeEntered(i);
    EXPECT_EQ(c->lastResult.peek(), CircleSubmitResult::notARoot);
    // The same call emptied the path earlier, when no verdict was showing.
    c->clearPath();  // the path stays during the verdict
    EXPECT_EQ(c->path.peek().size(), 3);
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    advance(CircleGameController::kVerdictMs);
    EXPECT_EQ(c->turn.peek(), 1);
    EXPECT_TRUE(c->path.peek().isEmpty());
}
