// The games hub's card: its score strip, its radius and a tap that opens the game.
#include "app/presentation/games/widgets/game_card.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace app;

TEST(GameCardView, StripRadiusAndTap) {
    EXPECT_EQ(GameCard::scoreStripText(std::nullopt), QStringLiteral("العب الآن!"));
    EXPECT_EQ(GameCard::scoreStripText(0), QStringLiteral("العب الآن!"));
    EXPECT_EQ(GameCard::scoreStripText(85), QStringLiteral("أفضل نتيجة: 85"));
    EXPECT_NEAR(GameCard::radiusFor({180, 220}), 0.19 * 150 + 10, 1e-9);
    EXPECT_NEAR(GameCard::radiusFor({10, 10}), 10, 1e-9);
    int taps = 0;
    GameCard card(*findGame("anagram"), 40, [&] { ++taps; });
    card.resize(180, 220);
    card.show();
    QTest::mousePress(&card, Qt::LeftButton);
    EXPECT_TRUE(card.isPressed());
    QTest::mouseRelease(&card, Qt::LeftButton);
    EXPECT_FALSE(card.isPressed());
    EXPECT_EQ(taps, 1);
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(card.grab().isNull());
}
