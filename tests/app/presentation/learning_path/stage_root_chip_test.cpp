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
        app::test::expectRepaintsAsThePointerComesAndGoes(window.get(), chip);
    }
    app::test::resetTheme();
}
