// Renders a sample screen of the shared controls in both themes and checks their colours.
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/views/controls.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace app;

// Builds the same window once per theme, grabs it as a picture and compares sampled pixels with
// the colours of the active theme. Points are taken in a control's own coordinates, so a change in
// the layout does not move them off the control.
TEST(SampleScreenTest, SharedControlsInBothThemes) {
    app::test::useBuildDataDir();
    app::test::resetTheme();
    auto& theme = AppTheme::instance();
    theme.install();
    QImage previous;
    // The colour at a point of a control, as the window shows it.
    auto at = [](const QImage& img, QWidget* w, QWidget* control, QPoint p) {
        // The picture is of the whole window, so the control's point is first mapped into window
        // coordinates. This needs a finished layout, and a picture with one pixel per logical
        // unit.
        return QColor(img.pixel(control->mapTo(w, p))).rgb();
    };
    // A translucent colour as it shows over an opaque one.
    auto over = [](const QColor& c, const QColor& bg) {
        const double a = c.alphaF();
        // Weights the two channels by opacity and rounds to the nearest: 200 at half opacity over
        // 100 gives 150. Plain truncation could land one step lower.
        auto mix = [a](int top, int under) { return int(std::lround(top * a + under * (1 - a))); };
        return qRgb(mix(c.red(), bg.red()), mix(c.green(), bg.green()), mix(c.blue(), bg.blue()));
    };
    // Allows two steps per channel, since blending in the painter may round differently from the
    // calculation above.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        theme.mode = m;
        // Read after the mode is set, so the expected colours belong to the theme being drawn.
        const ThemeData& t = theme.current();
        // A new window for each pass, so its controls are constructed under the current mode and
        // carry nothing over from the other one.
        QWidget w;
        w.setLayoutDirection(Qt::RightToLeft);
        w.setAutoFillBackground(true);
        auto* col = new QVBoxLayout(&w);
        auto* heroText = new QLabel("مجموعات الجذور");
        heroText->setFont(t.textTheme.titleLarge.font());
        heroText->setStyleSheet("color:white;background:transparent;");
        col->addWidget(new FeatureHero(heroText, {QColor(0x4363D8), QColor(0x5B7BF0), QColor(0x22AFFF)}, 0.12));
        auto* chips = new QHBoxLayout;
        // Kept in a variable because its fill is sampled after the grab; the same goes for the
        // stats card below.
        auto* selected = new AppChip({.label = "الكل", .count = QString("١٢"), .selected = true});
        chips->addWidget(selected);
        chips->addWidget(new AppChip({.label = "المحفوظة", .count = QString("3")}));
        chips->addWidget(new AppChip({.label = "عل\u06E6م", .large = true}));
        chips->addStretch();
        col->addLayout(chips);
        auto* stats = new QHBoxLayout;
        auto* card = new StatsDataCard("١٢٠", "جذراً محفوظاً");
        stats->addWidget(card);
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
        // Lets the pending layout and paint events run before the grab, since the sampling relies
        // on final positions and sizes.
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        testing_support::saveShot(img, QString("controls_%1.png").arg(m == ThemeMode::dark ? "dark" : "light"));
        ASSERT_FALSE(img.isNull());
        SCOPED_TRACE(m == ThemeMode::dark ? "dark" : "light");
        // This corner must stay clear of controls: without the layout's outer margin, the hero
        // could lie under the point.
        EXPECT_EQ(QColor(img.pixel(2, 2)).rgb(), t.scaffoldBackground.rgb()) << "the window's background";
        // Right to left, the count sits at the chip's left end: the fill shows at its right end.
        EXPECT_EQ(at(img, &w, selected, QPoint(selected->width() - 5, selected->height() / 2)), t.colorScheme.primary.rgb())
            << "a selected chip is filled with the primary colour";
        // Two pixels in from the edge at half height avoids the text and the corners. The
        // container colour may be translucent, so it is blended before comparing.
        EXPECT_TRUE(near(at(img, &w, card, QPoint(2, card->height() / 2)), over(t.colorScheme.primaryContainer, t.appColors.background)))
            << "a stats card shows its container colour over the window";
        // On the first pass there is no earlier picture, so the comparison happens once, dark
        // against light.
        if (!previous.isNull()) { EXPECT_NE(img, previous) << "the two themes look different"; }
        previous = img;
    }
    // The theme is one object shared by the process, so dark mode would otherwise carry over into
    // later tests.
    app::test::resetTheme();
}
