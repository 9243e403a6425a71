// The removable root chip as the pointer comes and goes: it repaints, whatever the style, and its
// border is drawn stronger while the pointer is over it.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <QCommonStyle>
#include <QTest>

#include <memory>

using namespace app;

TEST(RemovableChipTest, RepaintsAsThePointerComesAndGoes) {
    app::test::useBuildDataDir();
    app::test::resetTheme();
    AppTheme::instance().install();
    auto window = std::make_unique<QWidget>();
    window->setLayoutDirection(Qt::RightToLeft);
    window->resize(240, 80);
    auto* chip = new RemovableChip(QStringLiteral("رحم"), window.get());
    // A style that tracks no hover of its own: the chip alone must ask for its repaint.
    QCommonStyle plainStyle;
    chip->setStyle(&plainStyle);
    chip->setGeometry(QRect(QPoint(40, 20), chip->sizeHint()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    app::test::expectRepaintsAsThePointerComesAndGoes(window.get(), chip);
    window.reset();
    app::test::resetTheme();
}
