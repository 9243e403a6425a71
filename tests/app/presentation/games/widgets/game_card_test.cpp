// The games hub's card: its score strip, its radius and a tap that opens the game.
#include "app/presentation/games/widgets/game_card.h"

#include "platform/time/clock.h"

#include "tests/support/user_input.h"

#include <QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace app;

TEST(GameCardView, StripRadiusAndTap) {
    // No score and a score of 0 give the same invitation to play; a best score is shown from there
    // up.
    EXPECT_EQ(GameCard::scoreStripText(std::nullopt), QStringLiteral("العب الآن!"));
    EXPECT_EQ(GameCard::scoreStripText(0), QStringLiteral("العب الآن!"));
    EXPECT_EQ(GameCard::scoreStripText(85), QStringLiteral("أفضل نتيجة: 85"));
    // The first radius is 28.5 + 10 = 38.5. On the tiny card the part that grows with the size is
    // 0, which leaves the base of 10.
    EXPECT_NEAR(GameCard::radiusFor({180, 220}), 0.19 * 150 + 10, 1e-9);
    EXPECT_NEAR(GameCard::radiusFor({10, 10}), 10, 1e-9);
    platform::VirtualClock clock;
    // Installed before the card is made, so its animation runs on virtual time and the scales
    // below do not depend on the machine's speed.
    platform::ScopedClock scoped(clock);
    auto run = [&](qint64 ms) {
        // Time moves in whole steps of 16 ms, so run(200) advances 13 steps, or 208 ms. The last
        // processEvents handles what the final step made due.
        for (qint64 done = 0; done < ms; done += 16) {
            QCoreApplication::processEvents();
            clock.advance(16);
        }
        QCoreApplication::processEvents();
    };
    int taps = 0;
    GameCard card(*findGame("anagram"), 40, [&] { ++taps; });
    card.resize(180, 220);
    card.show();
    testing_support::userPress(&card, card.rect().center());
    EXPECT_TRUE(card.isPressed());
    // It shrinks to 95 % over 140 ms, and grows back on release.
    run(64);
    EXPECT_LT(card.shownScale(), 1);
    EXPECT_GT(card.shownScale(), 0.95);
    // 64 + 160 = 224 ms since the press, past the 140 ms, so the scale has settled.
    run(160);
    EXPECT_DOUBLE_EQ(card.shownScale(), 0.95);
    testing_support::userRelease(&card, card.rect().center());
    EXPECT_FALSE(card.isPressed());
    EXPECT_EQ(taps, 1);
    run(200);
    EXPECT_DOUBLE_EQ(card.shownScale(), 1);
    // The key opens the game without a pointer press before it.
    QTest::keyClick(&card, Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(card.grab().isNull());
}

TEST(GameCardView, AtRestItsFaceIsDrawnOnceAndFollowsItsBestScore) {
    GameCard card(*findGame("anagram"), 40, [] {});
    card.resize(180, 220);
    const QImage first = card.grab().toImage();
    const QImage again = card.grab().toImage();
    EXPECT_EQ(first, again);
    EXPECT_EQ(card.faceRenders(), 1);  // the second paint copies the picture
    card.setBestScore(85);
    const QImage best = card.grab().toImage();
    EXPECT_EQ(card.faceRenders(), 2);
    EXPECT_NE(best, first);  // the strip shows the new best
    // A new size makes the stored picture unusable, so the next grab draws the face a third time.
    card.resize(200, 220);
    card.grab();
    EXPECT_EQ(card.faceRenders(), 3);
}
