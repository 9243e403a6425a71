// Renders a sample screen of the shared controls in both themes (look at the PNGs under /tmp).
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/views/controls.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace app;

TEST(SampleScreenTest, SharedControlsInBothThemes) {
    app::test::useBuildDataDir();
    app::test::resetTheme();
    auto& theme = AppTheme::instance();
    theme.install();
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        theme.mode = m;
        const ThemeData& t = theme.current();
        QWidget w;
        w.setLayoutDirection(Qt::RightToLeft);
        w.setAutoFillBackground(true);
        auto* col = new QVBoxLayout(&w);
        auto* heroText = new QLabel("مجموعات الجذور");
        heroText->setFont(t.textTheme.titleLarge.font());
        heroText->setStyleSheet("color:white;background:transparent;");
        col->addWidget(new FeatureHero(heroText, {QColor(0x4363D8), QColor(0x5B7BF0), QColor(0x22AFFF)}, 0.12));
        auto* chips = new QHBoxLayout;
        chips->addWidget(new AppChip({.label = "الكل", .count = QString("١٢"), .selected = true}));
        chips->addWidget(new AppChip({.label = "المحفوظة", .count = QString("3")}));
        chips->addWidget(new AppChip({.label = "عل\u06E6م", .large = true}));
        chips->addStretch();
        col->addLayout(chips);
        auto* stats = new QHBoxLayout;
        stats->addWidget(new StatsDataCard("١٢٠", "جذراً محفوظاً"));
        stats->addWidget(new StatsDataCard("45", "يوماً"));
        auto* toggle = new platform::ToggleSwitch;
        toggle->setChecked(true);
        stats->addWidget(toggle);
        stats->addWidget(new ThemeModeButton);
        stats->addWidget(new AppIcon("search"));
        col->addLayout(stats);
        col->addWidget(new WipBadgeWidget());
        col->addWidget(skeletonRowCard());
        col->addWidget(new LiquidGlass(new QLabel("تم حفظ الملاحظة")));
        col->addStretch();
        w.resize(420, 560);
        w.show();
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        testing_support::saveShot(img, QString("controls_%1.png").arg(m == ThemeMode::dark ? "dark" : "light"));
        EXPECT_FALSE(img.isNull());
    }
    app::test::resetTheme();
}
