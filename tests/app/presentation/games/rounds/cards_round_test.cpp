// The letter cards round over the shipped seed on a virtual clock: the pile fitted to the team
// count, lays judged at the third card (a wrong one held 300 ms, then the turn passes), the refill
// from the pile's top, the new hand's price of three pile cards, the stuck hand, owed turns closed
// at the end, a cleared pile and the key map.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/cards/cards_game.controller.h"
#include "app/presentation/games/cards/cards_game.screen.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

class CardsRoundTest : public RoundFixture {
protected:
    std::shared_ptr<CardsGameController> begin(GameDifficulty d, int teams = 1) {
        auto c = std::make_shared<CardsGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        c->configure(setup);
        return startRound(c);
    }
    // Three card ids of the hand that spell a root in that order, or none.
    std::optional<QList<int>> play(const CardsGameController& c) const {
        const QList<LetterCard>& hand = c.hand.peek();
        const RootSet roots(pool->trilateralRoots());
        for (const LetterCard& a : hand)
            for (const LetterCard& b : hand)
                for (const LetterCard& d : hand)
                    if (a.id != b.id && b.id != d.id && a.id != d.id && roots.contains(a.letter + b.letter + d.letter))
                        return QList<int>{a.id, b.id, d.id};
        return std::nullopt;
    }
    // Three cards that spell no root in that order.
    std::optional<QList<int>> noPlay(const CardsGameController& c) const {
        const QList<LetterCard>& hand = c.hand.peek();
        const RootSet roots(pool->trilateralRoots());
        for (const LetterCard& a : hand)
            for (const LetterCard& b : hand)
                for (const LetterCard& d : hand)
                    if (a.id != b.id && b.id != d.id && a.id != d.id && !roots.contains(a.letter + b.letter + d.letter))
                        return QList<int>{a.id, b.id, d.id};
        return std::nullopt;
    }
    void lay(CardsGameController& c, const QList<int>& ids) {
        for (int id : ids) c.toggleCard(id);
        advance(CardsGameController::kWrongLayMs);
    }
};

}  // namespace

TEST(CardsPile, ThePileIsFittedToTheTeamCount) {
    const struct {
        GameDifficulty d;
        int piles[4];
    } table[] = {
        {GameDifficulty::easy, {24, 23, 29, 29}},
        {GameDifficulty::medium, {20, 18, 21, 18}},
        {GameDifficulty::hard, {16, 19, 22, 19}},
    };
    for (const auto& row : table)
        for (int teams = 1; teams <= 4; ++teams) {
            const CardsConfig c = CardsGameController::configFor(row.d, teams);
            EXPECT_EQ(c.pileSize, row.piles[teams - 1]) << gameDifficultyName(row.d).toStdString() << " " << teams;
            if (teams > 1) {
                EXPECT_EQ((c.handSize + c.pileSize) % (3 * teams), 0);
            }
        }
}

TEST_F(CardsRoundTest, ATwoTeamHardRoundDealsNineteenPileCardsAndAValidLayRefillsFromTheTop) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, 2);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(c->hand.peek().size(), 5);
    EXPECT_EQ(c->pile.peek().size(), 19);
    EXPECT_EQ(c->secondsLeft.peek(), 75);
    for (int guard = 0; guard < 5 && !play(*c); ++guard) c->redeal();
    const std::optional<QList<int>> ids = play(*c);
    if (!ids) GTEST_SKIP() << "no playable hand came";
    const QList<LetterCard> pile = c->pile.peek();
    const int top = pile.last().id, second = pile.at(pile.size() - 2).id;
    c->toggleCard(ids->at(0));
    c->toggleCard(ids->at(1));
    EXPECT_EQ(c->selection.peek().size(), 2);
    c->toggleCard(ids->at(2));
    EXPECT_TRUE(c->selection.peek().isEmpty());
    EXPECT_EQ(c->laidRoots().size(), 1);
    EXPECT_EQ(c->hand.peek().size(), 5);
    EXPECT_EQ(c->hand.peek().at(2).id, top);  // the top card first, at the hand's end
    EXPECT_EQ(c->hand.peek().at(3).id, second);
    EXPECT_EQ(c->pile.peek().size(), pile.size() - 3);
    EXPECT_EQ(c->balances.peek(), (QList<int>{20, 10}));
    EXPECT_EQ(c->turn.peek(), 1);
}

TEST_F(CardsRoundTest, AWrongLayHoldsItsCardsRefusesPicksThenPassesTheTurn) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 2);
    const std::optional<QList<int>> ids = noPlay(*c);
    ASSERT_TRUE(ids);
    for (int id : *ids) c->toggleCard(id);
    EXPECT_EQ(c->shakeTick.peek(), c->wrongLays - 1);
    EXPECT_EQ(c->selection.peek(), *ids);  // held picked while the hand shakes
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    c->toggleCard(ids->first());  // refused during the feedback
    EXPECT_EQ(c->selection.peek(), *ids);
    EXPECT_EQ(c->turn.peek(), 0);
    advance(CardsGameController::kWrongLayMs);
    EXPECT_FALSE(c->shakeTick.peek());
    EXPECT_TRUE(c->selection.peek().isEmpty());
    EXPECT_EQ(c->turn.peek(), 1);
    EXPECT_EQ(c->hand.peek().size(), 7);  // the cards stay in the hand
}

TEST_F(CardsRoundTest, ANewHandCostsThreePileCardsAndNoPointsOrTurn) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium, 2);
    const QList<LetterCard> before = c->hand.peek();
    const int pile = int(c->pile.peek().size());
    c->toggleCard(before.first().id);
    c->redeal();
    EXPECT_TRUE(c->selection.peek().isEmpty());
    EXPECT_EQ(c->pile.peek().size(), pile - 3);
    EXPECT_EQ(c->hand.peek().size(), 6);
    EXPECT_EQ(c->turn.peek(), 0);
    EXPECT_EQ(c->balances.peek(), (QList<int>{10, 10}));
    // Three of the old hand's cards were the price; the rest lie at the pile's bottom.
    int kept = 0;
    for (const LetterCard& card : before) kept += c->pile.peek().contains(card) ? 1 : 0;
    EXPECT_EQ(kept, 3);
}

TEST_F(CardsRoundTest, ANewHandThatLeavesFewerThanThreeCardsEndsTheRoundNotCleared) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, 2);
    c->passTurn();  // the first team has laid once
    QList<LetterCard> hand = c->hand.peek();
    c->pile = QList<LetterCard>{};
    c->hand = hand;
    c->redeal();  // 5 under an empty pile, 3 discarded, 2 drawn
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_FALSE(c->clearedDeck.peek());
    EXPECT_EQ(c->hand.peek().size(), 2);
    EXPECT_TRUE(c->turnsAreEven());  // the second team's owed turn was closed
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_laid", "cards_left",
                                         "cleared_deck", "best_streak", "meanings_correct", "meanings_asked", "difficulty"}));
}

TEST_F(CardsRoundTest, AStuckHandIsNoticedAndAClearedPileEndsWithTheClockBonus) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    // A hand that spells nothing is stuck, and its exchange costs three pile cards.
    QList<LetterCard> stuck;
    for (int i = 0; i < 7; ++i) stuck << LetterCard{9000 + i, i % 2 ? QStringLiteral("ظ") : QStringLiteral("غ")};
    c->hand = stuck;
    ASSERT_TRUE(c->isStuck());
    const int before = c->cardsLeft();
    c->redeal();
    EXPECT_EQ(c->cardsLeft(), before - 3);
    // Then a hand and pile cycling through the letters of one root, so that every hand holds a
    // root: the pile is laid to its end.
    QString root;
    for (const QString& r : pool->trilateralRoots())
        if (r.size() == 3 && r[0] != r[1] && r[1] != r[2] && r[0] != r[2]) {
            root = r;
            break;
        }
    ASSERT_FALSE(root.isEmpty());
    QList<LetterCard> cards;
    for (int i = 0; i < 7 + c->cardsLeft(); ++i) cards << LetterCard{9100 + i, QString(root[i % 3])};
    c->hand = cards.mid(0, 7);
    QList<LetterCard> deck = cards.mid(7);
    std::reverse(deck.begin(), deck.end());  // its end is the top
    c->pile = deck;
    for (int guard = 0; guard < 60 && c->phase.peek() == RoundPhase::playing; ++guard) {
        const std::optional<QList<int>> ids = play(*c);
        ASSERT_TRUE(ids) << "a hand of the root's letters without the root";
        EXPECT_FALSE(c->isStuck());
        lay(*c, *ids);
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    ASSERT_EQ(c->phase.peek(), RoundPhase::ended);
    EXPECT_TRUE(c->clearedDeck.peek());
    EXPECT_EQ(c->starsEarned(), 3);
    int earned = 0;
    for (int i = 1; i <= c->laidRoots().size(); ++i) earned += GameEconomy::awardForStreak(i, 10);
    EXPECT_EQ(c->points.peek(), earned + std::min(c->secondsLeft.peek(), earned));
    EXPECT_TRUE(reports.last().at(6).second.toBool());
}

TEST_F(CardsRoundTest, TheKeyMapPicksFoldedLettersAndTakesPicksBack) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    const QList<LetterCard> hand = c->hand.peek();
    auto press = [&](int code, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier, text);
        return onCardsKey(*c, e);
    };
    EXPECT_EQ(press(Qt::Key_unknown, hand.at(1).letter), GameKeyResult::handled);
    const int first = hand.indexOf(*std::find_if(hand.cbegin(), hand.cend(), [&](const LetterCard& k) { return k.letter == hand.at(1).letter; }));
    EXPECT_EQ(c->selection.peek(), QList<int>{hand.at(first).id});
    EXPECT_EQ(press(Qt::Key_unknown, hand.at(3).letter), GameKeyResult::handled);
    EXPECT_EQ(c->selection.peek().size(), 2);
    EXPECT_EQ(press(Qt::Key_Backspace), GameKeyResult::handled);
    EXPECT_EQ(c->selection.peek().size(), 1);
    EXPECT_EQ(press(Qt::Key_Escape), GameKeyResult::handled);
    EXPECT_TRUE(c->selection.peek().isEmpty());
    EXPECT_EQ(press(Qt::Key_Escape), GameKeyResult::ignored);  // leaves the page
    // أ picks a card with ا when the hand holds one.
    for (const LetterCard& k : hand)
        if (k.letter == QStringLiteral("ا")) {
            EXPECT_EQ(press(Qt::Key_unknown, QStringLiteral("أ")), GameKeyResult::handled);
            EXPECT_EQ(c->selection.peek().size(), 1);
            break;
        }
}
