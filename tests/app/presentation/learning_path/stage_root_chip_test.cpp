// A stage's root chip as the pointer comes and goes: it repaints, whatever the style, and takes
// its hover wash while the pointer is over it.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <QCommonStyle>
#include <QTest>

#include <memory>

using namespace app;

TEST(StageRootChipTest, RepaintsAsThePointerComesAndGoes) {
    app::test::useBuildDataDir();
    app::test::resetTheme();
    AppTheme::instance().install();
    for (const bool learned : {false, true}) {
        SCOPED_TRACE(learned ? "learned" : "not learned");
        auto window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(240, 80);
        auto* chip = new StageRootChip(QStringLiteral("رحم"), learned, window.get());
        // A style that tracks no hover of its own: the chip alone must ask for its repaint.
        QCommonStyle plainStyle;
        chip->setStyle(&plainStyle);
        chip->setGeometry(QRect(QPoint(40, 20), chip->sizeHint()));
        // The focus sits elsewhere, since a focused chip wears the same wash as a hovered one.
        auto* focusHolder = new QWidget(window.get());
        focusHolder->setFocusPolicy(Qt::StrongFocus);
        focusHolder->setGeometry(0, 70, 10, 10);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        focusHolder->setFocus();
        ASSERT_FALSE(chip->hasFocus());
        QTest::mouseMove(window.get(), {4, 4});
        testing_support::settleEvents(3);
        const QImage bare = chip->grab().toImage();
        app::test::PaintCounter paints;
        chip->installEventFilter(&paints);

        QTest::mouseMove(chip, chip->rect().center());
        testing_support::settleEvents(3);
        ASSERT_TRUE(chip->underMouse());
        EXPECT_GT(paints.count, 0) << "the pointer came and the chip kept its old look";
        EXPECT_NE(chip->grab().toImage(), bare);

        paints.count = 0;
        QTest::mouseMove(window.get(), {4, 4});
        testing_support::settleEvents(3);
        ASSERT_FALSE(chip->underMouse());
        EXPECT_GT(paints.count, 0) << "the pointer left and the chip kept its hovered look";
        EXPECT_EQ(chip->grab().toImage(), bare);
        chip->removeEventFilter(&paints);
    }
    app::test::resetTheme();
}
