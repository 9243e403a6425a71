// Every shared control and every existing screen follows a live theme switch: after light → dark
// (and back) each looks exactly as one built fresh in the new theme, and not as before.

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/launch/route_placeholder.screen.h"
#include "app/presentation/launch/update_required.screen.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/widgets/rebuild_box.h"
#include "platform/time/clock.h"
#include "tests/app/infrastructure/support.h"
#include "tests/app/presentation/shared/sample_ayah.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace app;

namespace {

struct Case {
    const char* name;
    std::function<QWidget*()> make;
    QSize size;
};

// A host that places the widget as a screen would: right to left, on the themed window colour.
QWidget* hosted(QWidget* child, QSize size) {
    auto* host = new QWidget;
    host->setLayoutDirection(Qt::RightToLeft);
    host->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(child);
    host->resize(size);
    return host;
}

QImage shot(QWidget* w) {
    w->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The sample screen of the shared controls (without the blurred glass, which samples its backdrop).
QWidget* sampleScreen() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    auto* heroText = new QLabel("مجموعات الجذور");
    heroText->setStyleSheet("color:white;background:transparent;");
    col->addWidget(new FeatureHero(heroText, {QColor(0x4363D8), QColor(0x5B7BF0), QColor(0x22AFFF)}, 0.12));
    auto* chips = new QHBoxLayout;
    chips->addWidget(new AppChip({.label = "الكل", .count = QString("١٢"), .selected = true}));
    chips->addWidget(new AppChip({.label = "المحفوظة", .count = QString("3")}));
    chips->addStretch();
    col->addLayout(chips);
    auto* stats = new QHBoxLayout;
    stats->addWidget(new StatsDataCard("١٢٠", "جذراً محفوظاً"));
    stats->addWidget(new ThemeModeButton);
    stats->addWidget(new AppIcon("search"));
    col->addLayout(stats);
    col->addWidget(new WipBadgeWidget());
    col->addWidget(skeletonRowCard());
    col->addStretch();
    return w;
}

const QList<Case>& cases() {
    static const QList<Case> all = {
        {"SampleScreen", [] { return sampleScreen(); }, {420, 480}},
        {"SkeletonBone", [] { return new SkeletonBone(120, 16, 8); }, {200, 60}},
        {"skeletonRowCard", [] { return skeletonRowCard(); }, {320, 90}},
        {"AppChip", [] { return new AppChip({.label = "كتب", .count = QString("12")}); }, {200, 60}},
        {"WipBadgeWidget", [] { return new WipBadgeWidget(); }, {320, 90}},
        {"StatsDataCard", [] { return new StatsDataCard("42", "جذور محفوظة"); }, {200, 120}},
        {"AuthWall", [] { return new AuthWall("سجّل الدخول لترى ملاحظاتك", new QLabel("x")); }, {360, 420}},
        {"AppIcon", [] { return new AppIcon("lock", 32); }, {80, 80}},
        {"SheetGrabber", [] { return new SheetGrabber(QMargins(0, 8, 0, 8)); }, {120, 40}},
        {"AppSheetScaffold",
         [] {
             auto* holder = new QWidget;
             auto* l = new QVBoxLayout(holder);
             AppSheetScaffold::Options o;
             o.title = "عنوان اللوحة";
             l->addWidget(new AppSheetScaffold(new QLabel("محتوى"), o, holder));
             return holder;
         },
         {360, 200}},
        {"InfoBottomSheet",
         [] {
             auto* holder = new QWidget;
             auto* l = new QVBoxLayout(holder);
             l->addWidget(new InfoBottomSheet("معلومة", "نص <a href=\"https://example.org\">رابط</a>", holder));
             return holder;
         },
         {360, 320}},
        {"AyahCard",
         [] {
             AyahCardSettings s;
             s.ayah = app::test::sampleAyah();
             s.sourceTag = QStringLiteral("single-roots-browse");
             s.showBorder = true;
             return new AyahCard(s);
         },
         {360, 160}},
        {"RoutePlaceholderScreen", [] { return new RoutePlaceholderScreen("/notes", "الملاحظات"); }, {360, 240}},
        {"UpdateRequiredScreen", [] { return new UpdateRequiredScreen(); }, {360, 420}},
    };
    return all;
}

class ThemeSwitchTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
        AppTheme::instance().install();
    }
    void TearDown() override { app::test::resetTheme(); }
    static void use(ThemeMode m) {
        AppTheme::instance().mode = m;
        QApplication::processEvents();
    }
};

}  // namespace

TEST_P(ThemeSwitchTest, FollowsALiveSwitchBothWays) {
    const Case& c = GetParam();
    QTemporaryDir shots;
    use(ThemeMode::light);
    std::unique_ptr<QWidget> live(hosted(c.make(), c.size));
    const QImage light = shot(live.get());
    use(ThemeMode::dark);
    const QImage switched = shot(live.get());
    std::unique_ptr<QWidget> fresh(hosted(c.make(), c.size));
    const QImage dark = shot(fresh.get());
    switched.save(shots.filePath(QString("%1_switched.png").arg(c.name)));
    dark.save(shots.filePath(QString("%1_fresh.png").arg(c.name)));
    EXPECT_NE(light, dark) << c.name << ": the probe shows no theme colour";
    EXPECT_EQ(switched, dark) << c.name << " keeps a colour of the light theme (" << shots.path().toStdString() << ")";
    use(ThemeMode::light);
    EXPECT_EQ(shot(live.get()), light) << c.name << " keeps a colour of the dark theme";
    if (HasFailure()) shots.setAutoRemove(false);
}

INSTANTIATE_TEST_SUITE_P(EveryControlAndScreen, ThemeSwitchTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A blend repaints; a builder that reads the theme is made again once, when the switch settles.
TEST(ThemeBlendTest, RebuildBoxRebuildsOncePerSwitch) {
    app::test::resetTheme();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto& theme = AppTheme::instance();
    theme.install();
    theme.mode = ThemeMode::light;
    QColor built;
    platform::RebuildBox box([&] {
        built = AppTheme::of(nullptr).colorScheme.surface;
        return new QLabel("x");
    });
    QApplication::processEvents();
    const int before = box.buildCount();
    theme.transitionMs = 200;
    theme.mode = ThemeMode::dark;
    for (int t = 0; t <= 240; t += 16) {
        clock.advance(16);
        QApplication::processEvents();
    }
    EXPECT_FALSE(theme.isTransitioning());
    EXPECT_EQ(box.buildCount() - before, 1);
    EXPECT_EQ(built, AppTheme::dark().colorScheme.surface);
    app::test::resetTheme();
}
