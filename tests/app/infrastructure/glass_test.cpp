/*
 * Paints glass widgets over a striped backdrop and checks colours, pixels and the number of
 * backdrop captures. Surfaces in one window share a BackdropGroup, which supplies the picture of
 * what lies behind them. The AppTheme singleton changes their look while they live, so the fixture
 * resets it before and after each test. Where a window is shown, events must be processed before
 * the checks, because painting and the expiry of a capture happen in the event loop.
 */
#include "tests/support/shots.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/blur.h"
#include "support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QPainter>

using namespace app;

namespace {
// A striped backdrop so that blur and fill are visible.
class Stripes : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Bands 10 pixels wide start at each multiple of 20 and alternate: at 0 and 40, x % 40 is
        // 0 and the band is blue; at 20 and 60 it is 20 and the band is red. The gaps between them
        // stay unpainted.
        for (int x = 0; x < width(); x += 20) p.fillRect(x, 0, 10, height(), x % 40 ? QColor(0xF25D5A) : QColor(0x4363D8));
    }
};

// A 400 x 300 window whose whole backdrop is stripes.
void striped(QWidget& window) {
    window.resize(400, 300);
    // The window owns the stripes through setParent. They must be added before the glass widgets,
    // since later siblings are stacked on top.
    auto* bg = new Stripes;
    bg->setParent(&window);
    bg->setGeometry(window.rect());
}
}  // namespace

class GlassTest : public ::testing::Test {
protected:
    void SetUp() override { app::test::useBuildDataDir(); app::test::resetTheme(); }
    void TearDown() override { app::test::resetTheme(); }
};

TEST_F(GlassTest, SaturationMatrixRow) {
    const auto m = platform::saturationMatrix(1.7);
    // For 1.7: 0.213 + 0.787 * 1.7 = 1.5509, 0.715 * (1 - 1.7) = -0.5005 and 0.072 * (1 - 1.7) =
    // -0.0504. The three add up to 1, so greys stay as they are.
    EXPECT_NEAR(m[0], 1.5509, 1e-4);
    EXPECT_NEAR(m[1], -0.5005, 1e-4);
    EXPECT_NEAR(m[2], -0.0504, 1e-4);
    EXPECT_EQ(m[18], 1);
}

TEST_F(GlassTest, SurfacesShareOneCaptureAndTurnOpaqueLive) {
    QWidget window;
    striped(window);
    auto* surface = new GlassSurface(new QLabel("الرئيسية"), 100.0, QMargins(16, 8, 16, 8), QColor(0x4363D8), &window);
    surface->setGeometry(20, 20, 200, 80);
    // With nullopt where the surface above has 100.0, this one counts as a circle.
    auto* circle = new GlassSurface(nullptr, std::nullopt, {}, {}, &window);
    circle->setGeometry(260, 20, 80, 80);
    auto* pill = new GlassPill(new QLabel("١٢"), &window);
    pill->setGeometry(20, 140, 120, 50);
    auto* card = new LiquidGlass(new QLabel("تم الحفظ"), &window);
    card->setGeometry(160, 140, 220, 110);
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();  // the capture of the first paint expires with its turn

    EXPECT_TRUE(circle->isCircle());
    EXPECT_FALSE(surface->isCircle());
    auto* group = platform::BackdropGroup::of(&window);
    // Painting on screen has already made captures, so only the increase caused by the grab is
    // compared.
    const int before = group->captureCount();
    const QImage glass = window.grab().toImage();
    EXPECT_EQ(group->captureCount(), before + 1);  // four surfaces, one capture
    testing_support::saveShot(glass, "glass.png");

    // The widgets already exist when the theme changes, so the second grab shows that they follow
    // it live.
    AppTheme::instance().removeTransparency = true;
    EXPECT_TRUE(pill->isOpaque());
    const QImage opaque = window.grab().toImage();
    testing_support::saveShot(opaque, "glass_opaque.png");
    // Inside the opaque card the surface colour (white) shows, where the glass let stripes through.
    const QPoint inside = card->geometry().topLeft() + QPoint(40, 20);
    // Both pictures are read at (200, 160), the card's corner (160, 140) plus (40, 20), so the
    // theme switch alone explains the difference.
    EXPECT_EQ(QColor(opaque.pixel(inside)).rgb(), QColor(Qt::white).rgb());
    EXPECT_NE(QColor(glass.pixel(inside)).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(pill->fillColor(), QColor(Qt::white));
    EXPECT_EQ(pill->rimColor().alphaF(), 1.0f);
    AppTheme::instance().removeTransparency = false;
    EXPECT_NEAR(pill->fillColor().alphaF(), 0.4, 0.01);
}

namespace {
QStringList& warnings() {
    static QStringList list;
    return list;
}
}  // namespace

TEST_F(GlassTest, AGlassOnScreenTakesWhatLiesBehindItWithoutPaintingItselfAgain) {
    QWidget window;
    striped(window);
    auto* held = new QWidget;
    // A plain child widget does not fill its background by itself; without this there would be no
    // green to look for in the capture.
    held->setAutoFillBackground(true);
    QPalette green = held->palette();
    green.setColor(QPalette::Window, QColor(0x3CB44B));
    held->setPalette(green);
    auto* surface = new GlassSurface(held, 8.0, QMargins(16, 8, 16, 8), {}, &window);
    surface->setGeometry(40, 40, 300, 200);

    warnings().clear();
    // Qt takes a plain function pointer as handler, so the lambda may capture nothing and writes
    // to a static list. Qt reports a recursive repaint as a warning, which is what would land
    // there.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings() << text;
    });
    // On screen: the surface asks for its backdrop while it paints, in the first frame and in
    // a later one.
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();

    // What lies behind it is the stripes, without the surface's own content.
    const QImage behind = platform::BackdropGroup::of(&window)->backdropFor(surface, 1.0);
    ASSERT_FALSE(behind.isNull());
    int greenish = 0, striped = 0;
    for (int y = 0; y < behind.height(); y += 2)
        for (int x = 0; x < behind.width(); x += 2) {
            const QColor c = behind.pixelColor(x, y);
            // The margin of 40 separates the colours: green (60, 180, 75) passes here, as 180
            // exceeds 100 and 115. The stripes (242, 93, 90) and (67, 99, 216) pass the next test,
            // with 242 over 133 and 216 over 139.
            if (c.green() > c.red() + 40 && c.green() > c.blue() + 40) ++greenish;
            if (c.red() > c.green() + 40 || c.blue() > c.green() + 40) ++striped;
        }
    EXPECT_EQ(greenish, 0);
    EXPECT_GT(striped, 100);
    EXPECT_TRUE(held->isVisible()) << "left out of the capture only while it is taken";
    EXPECT_FALSE(surface->isHidden());
}

TEST_F(GlassTest, PillFillOpacityHoldsInBothThemes) {
    GlassPill::Style style;
    style.fillOpacity = 0.2;
    GlassPill given(nullptr, style);
    GlassPill plain(nullptr);
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        // Both pills were made before the mode changes, so fillColor has to consult the theme at
        // each call. An opacity given in the style outranks the theme's own 0.4 in light and 0.06
        // in dark.
        AppTheme::instance().mode = m;
        EXPECT_NEAR(given.fillColor().alphaF(), 0.2, 0.01);
        EXPECT_NEAR(plain.fillColor().alphaF(), m == ThemeMode::dark ? 0.06 : 0.4, 0.01);
    }
}
