// Pictures of every glass surface over a lit page, light, dark and opaque: the heatmap's panel
// and its two buttons, the reader's sheet shell (floating and docked) with its controls, and the
// side drawers. Each is kept as a picture (TAVREL_SHOT_DIR keeps them, so that two builds can be
// compared), and each shows its theme: a dark grab is darker than a light one.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "app/presentation/mushaf/widgets/mushaf_drawer.widget.h"
#include "app/presentation/roots/widgets/roots_drawer.widget.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/tools/widgets/tools_drawer.widget.h"
#include "tests/app/presentation/shared/glass/glass_sample.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace app;

namespace {

enum class Look { light, dark, opaque };

const char* nameOf(Look look) {
    switch (look) {
    case Look::light: return "light";
    case Look::dark: return "dark";
    case Look::opaque: return "opaque";
    }
    return "";
}

// A page with colour under the glass, so that its blur and its fill both show.
class LitPage : public QWidget {
public:
    explicit LitPage(bool dark) : dark_(dark) { setLayoutDirection(Qt::RightToLeft); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, dark_ ? argb(0xFF1B2433) : argb(0xFFF3E6CF));
        g.setColorAt(1, dark_ ? argb(0xFF2E1B33) : argb(0xFFD6E8F5));
        p.fillRect(rect(), g);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor::fromHsv((i * 55) % 360, 160, dark_ ? 150 : 235));
            p.drawEllipse(QPointF(40 + i * 70, 60 + (i % 3) * 150), 34, 34);
        }
    }

private:
    bool dark_;
};

double meanLightness(const QImage& image) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++n) sum += QColor(image.pixel(x, y)).lightnessF();
    return n ? sum / n : 0;
}

// The share of sampled pixels where two pictures of one size differ by more than a rounding.
double changedShare(const QImage& a, const QImage& b) {
    int changed = 0, n = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4, ++n) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            changed += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 6;
        }
    return n ? double(changed) / n : 0;
}

struct GlassLooksTest : ::testing::Test {
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        AppTheme::instance().transitionMs = 0;
    }
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().removeTransparency = false;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::processEvents();
    }
    static void use(Look look) {
        AppTheme::instance().mode = look == Look::dark ? ThemeMode::dark : ThemeMode::light;
        AppTheme::instance().removeTransparency = look == Look::opaque;
        QApplication::processEvents();
    }
    // Shows the page, lets it settle, keeps its picture and returns it.
    static QImage shoot(QWidget& page, const QString& what, Look look) {
        page.show();
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        const QImage image = page.grab().toImage();
        EXPECT_TRUE(testing_support::saveShot(image, QStringLiteral("glass-%1-%2.png").arg(what, nameOf(look))));
        return image;
    }
    // The light and the dark picture of one surface.
    template <typename Build>
    void lightAndDark(const QString& what, QSize size, Build build) {
        double lightness[3] = {};
        for (Look look : {Look::light, Look::dark, Look::opaque}) {
            use(look);
            LitPage page(look == Look::dark);
            page.resize(size);
            build(page);
            const QImage shot = shoot(page, what, look);
            lightness[int(look)] = meanLightness(shot);
            // The surface is drawn over the page: much of the picture is not the bare page.
            LitPage bare(look == Look::dark);
            bare.resize(size);
            const QImage under = bare.grab().toImage().convertToFormat(shot.format());
            EXPECT_GT(changedShare(shot, under), 0.4) << what.toStdString() << " " << nameOf(look);
        }
        EXPECT_LT(lightness[int(Look::dark)], lightness[int(Look::light)]) << what.toStdString();
    }
};

TEST_F(GlassLooksTest, TheHeatmapPanelAndButtons) {
    lightAndDark("heatmap", {420, 300}, [](QWidget& page) {
        auto* content = new QWidget;
        auto* l = new QVBoxLayout(content);
        auto* title = new QLabel(QStringLiteral("خريطة الجذور"));
        l->addWidget(title);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new GlassButton(QStringLiteral("تعلّم جذورا جديدة"), true, heatmapGlass));
        buttons->addWidget(new GlassButton(QStringLiteral("تعلّم"), false, heatmapGlass));
        auto* focused = new GlassButton(QStringLiteral("صفحة الجذر"), false, heatmapGlass);
        buttons->addWidget(focused);
        l->addLayout(buttons);
        auto* panel = new GlassPanel(content, QMargins(20, 22, 20, 22), heatmapGlass, &page);
        panel->setGeometry(20, 30, 380, 200);
        auto* alone = new GlassButton(QStringLiteral("إعادة المحاولة"), true, heatmapGlass, &page);
        alone->setGeometry(QRect(QPoint(150, 250), alone->sizeHint()));
    });
}

TEST_F(GlassLooksTest, TheReaderSheetFloating) {
    lightAndDark("reader-floating", {420, 560}, [](QWidget& page) {
        const GlassPalette s = mushafGlass(&page);
        auto* shell = new MushafSheetShell(s, glass_testing::sampleColumn(s), MushafCorners::top(MushafSheetShell::kSheetRadius), true, &page);
        shell->setGeometry(0, 40, 420, 520);
    });
}

TEST_F(GlassLooksTest, TheReaderPanelDocked) {
    lightAndDark("reader-docked", {420, 560}, [](QWidget& page) {
        const GlassPalette s = mushafGlass(&page);
        auto* shell = new MushafSheetShell(s, glass_testing::sampleColumn(s), MushafCorners::all(18), false, &page);
        shell->setGeometry(20, 20, 380, 520);
    });
}

TEST_F(GlassLooksTest, TheSideDrawers) {
    lightAndDark("roots-drawer", {320, 560}, [](QWidget& page) {
        auto* drawer = new RootsDrawer({}, &page);
        drawer->setGeometry(20, 0, 300, 560);
    });
    lightAndDark("tools-drawer", {320, 560}, [](QWidget& page) {
        auto* drawer = new ToolsDrawer({}, &page);
        drawer->setGeometry(20, 0, 300, 560);
    });
    lightAndDark("mushaf-drawer", {320, 640}, [](QWidget& page) {
        auto* drawer = new MushafDrawer(&page);
        drawer->setGeometry(20, 0, 300, 640);
    });
}

}  // namespace
