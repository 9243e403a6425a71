// The game page: the stage arrangement by size, the particle field, the tinted backdrop and
// Escape closing the page; offscreen.
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/game_turn_tint.h"
#include "platform/time/clock.h"

#include <QCoreApplication>

#include <QKeyEvent>
#include <QLabel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "tests/app/presentation/games/shared/arcade_test_palette.h"

using namespace app;

namespace {

}  // namespace

// Checks the game page's layout arithmetic through static functions, then real pages through their
// keys and reported colours. The turn tint is shared by the whole process, so it outlives a page,
// and the blend test sets it to none before and after its own use. Blending and drift are driven
// by a virtual clock in small steps, with events processed between them.
TEST(GameStage, ArrangementBySize) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QSizeF size;
        bool wide;
    };
    // 900 by 740 has a ratio of about 1.216 and is wide; 900 by 750 is exactly 1.2 and is not. 899
    // fails on width alone, and an infinite or zero height never counts as wide.
    const std::vector<Case> cases = {{{900, 740}, true}, {{900, 750}, false}, {{899, 500}, false}, {{1400, inf}, false}, {{1400, 0}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameStageLayout::isWide(c.size), c.wide) << c.size.width() << "x" << c.size.height();
    }
    // The figures fit (width - 32) × 0.36 held between 360 and 420: 1068 × 0.36 = 384.48, while
    // 1032 gives exactly 360.
    EXPECT_NEAR(GameStageLayout::infoPaneWidthFor(1100), 384.48, 1e-9);
    for (double w : {900.0, 1000.0, 1032.0}) {
        EXPECT_EQ(GameStageLayout::infoPaneWidthFor(w), 360);
    }
    EXPECT_EQ(GameStageLayout::infoPaneWidthFor(5000), 420);
    EXPECT_NEAR(GameStageLayout::stackedFieldHeight(800, 0.58), 464, 1e-9);
    // A plain 58 % share would be 290 here and 232 for 400, so shorter stages give the field less
    // than its share.
    EXPECT_NEAR(GameStageLayout::stackedFieldHeight(500, 0.58), 250, 1e-9);
    EXPECT_NEAR(GameStageLayout::stackedFieldHeight(400, 0.58), 168, 1e-9);
}

TEST(GameStage, TwentySixParticlesRiseWithinTheirOpacity) {
    const QSizeF size(800, 600);
    const auto at0 = GameScaffold::particlesAt(0, size);
    const auto later = GameScaffold::particlesAt(0.01, size);
    ASSERT_EQ(at0.size(), 26);
    int rose = 0;
    for (int i = 0; i < 26; ++i) {
        EXPECT_GE(at0[i].opacity, 0.17 - 1e-9);
        EXPECT_LE(at0[i].opacity, 0.3 + 1e-9);
        EXPECT_GE(at0[i].radius, 1);
        EXPECT_LE(at0[i].radius, 3.4);
        // Particles may sit up to 15 % of the height outside either edge, here from -90 to 690, so
        // they wrap out of sight.
        EXPECT_GE(at0[i].centre.y(), -0.15 * 600 - 1e-6);
        EXPECT_LE(at0[i].centre.y(), 1.15 * 600 + 1e-6);
        rose += later[i].centre.y() < at0[i].centre.y();
    }
    EXPECT_GT(rose, 20);  // most move up (a few wrap round to the bottom)
}

TEST(GameStage, TintedBackdropAndEscape) {
    EXPECT_EQ(GameScaffold::topColorFor(std::nullopt), QColor::fromRgba(0xFF191734));
    const QColor tinted = GameScaffold::topColorFor(QColor::fromRgba(0xFF4FA8F7));
    // The tint weighs 42 % and the base 58 %: for red, 79 × 0.42 + 25 × 0.58 is about 47.7 of 255.
    EXPECT_NEAR(tinted.redF(), 0x4F / 255.0 * 0.42 + 0x19 / 255.0 * 0.58, 0.01);
    gameTurnTint() = QColor::fromRgba(0xFF4FA8F7);
    int backs = 0;
    {
        auto* body = new QLabel(QStringLiteral("الجولة"));
        GameScaffold page(QStringLiteral("شبكة الجذور"), games_testing::kArcadeTestPalette, body);
        page.onBack = [&] { ++backs; };
        page.resize(800, 600);
        page.show();
        QTest::qWait(20);
        EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("شبكة الجذور"));
        page.keyboardScope()->setFocus();
        QTest::keyClick(page.keyboardScope(), Qt::Key_Escape);
        EXPECT_EQ(backs, 1);
    }
    EXPECT_FALSE(gameTurnTint().peek());  // the next page starts untinted
}

TEST(GameStage, ATurnColourBlendsIntoTheBackdropOnTheClockAndTheDotsDrift) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    gameTurnTint() = std::nullopt;
    GameScaffold page(QStringLiteral("شبكة الجذور"), games_testing::kArcadeTestPalette, new QWidget);
    page.resize(800, 600);
    page.show();
    auto step = [&](qint64 ms) {
        // Steps are whole 16 ms frames, so 200 really advances 208, while 112 and 400 come out
        // exact.
        for (qint64 done = 0; done < ms; done += 16) {
            QCoreApplication::processEvents();
            clock.advance(16);
        }
        QCoreApplication::processEvents();
    };
    step(200);
    EXPECT_EQ(page.shownTopColor(), QColor::fromRgba(0xFF191734));
    EXPECT_EQ(page.shownHaloColor(), games_testing::kArcadeTestPalette.glow);
    const double phase = page.driftPhase();
    EXPECT_GT(phase, 0);

    const QColor team = QColor::fromRgba(0xFF4FA8F7);
    gameTurnTint() = team;
    step(112);
    // After 112 ms the colour must be neither the start nor the target, which rules out a jump.
    const QColor midway = page.shownTopColor();
    EXPECT_NE(midway, QColor::fromRgba(0xFF191734));
    EXPECT_NE(midway, GameScaffold::topColorFor(team));
    step(400);
    EXPECT_EQ(page.shownTopColor(), GameScaffold::topColorFor(team));
    EXPECT_EQ(page.shownHaloColor(), team);
    EXPECT_GT(page.driftPhase(), phase);  // the dots went on rising
    gameTurnTint() = std::nullopt;
}
