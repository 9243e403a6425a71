// Every shared control and every existing screen follows a live theme switch: after light → dark
// (and back) each looks exactly as one built fresh in the new theme, and not as before.

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/launch/route_placeholder.screen.h"
#include "app/presentation/launch/update_required.screen.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/data/repositories/slider.repository.h"
#include "app/data/services/slider.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "app/presentation/main/controllers/slider.controller.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/main/widgets/main_bottom_navigation_bar.widget.h"
#include "app/presentation/main/widgets/main_navigation_rail.widget.h"
#include "app/presentation/main/widgets/slider.widget.h"
#include "app/presentation/onboarding/controllers/onboarding.controller.h"
#include "app/presentation/onboarding/onboarding.screen.h"
#include "tests/app/presentation/main/shell_fixture.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "platform/widgets/rebuild_box.h"
#include "platform/time/clock.h"
#include "tests/app/infrastructure/support.h"
#include "tests/app/presentation/shared/sample_ayah.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>

using namespace app;

namespace {

// Photographs each listed widget in both themes and compares the pictures pixel by pixel. One live
// instance is shot in light, after the switch to dark and after the switch back, while a second
// instance is built under dark as the reference. A Case brings a factory, a host size and an
// optional settling time; cases() lists them, hosted() wraps what the factory returns, shot()
// turns it into an image, and the parameterised test runs the sequence. The shell controller and
// the slider cards are made on first need and then kept for the process, so both instances of a
// case read the same data. A separate test at the end counts how often a RebuildBox rebuilds
// during one animated switch.
struct Case {
    const char* name;
    // Called twice per test, for the live view and for the fresh one, so it must return a new
    // widget each time; the host then takes ownership of it.
    std::function<QWidget*()> make;
    // Size of the host, not of the widget: hosted() keeps 8 px on each side, so {420, 480} gives
    // the layout 404 × 464 to hand out.
    QSize size;
    // Animated views: time stands on a virtual clock, moved this far after each one is made.
    qint64 settleMs = -1;
};

// A host that places the widget as a screen would: right to left, on the themed window colour.
QWidget* hosted(QWidget* child, QSize size) {
    // The layout makes the child a child widget of the host, so the caller owns only the host and
    // deleting it deletes both.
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
    // The focus goes to the newest window: a focused button's look is not the theme's.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // Showing a widget or switching the theme can queue layout and paint work that queues more in
    // turn; several passes let it drain before the grab.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The sample screen of the shared controls (without the blurred glass, which samples its backdrop).
QWidget* sampleScreen() {
    // Many controls share one picture here, so a stale colour in any visible one of them fails the
    // whole case.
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

// The shell's elements read the shell's controller; one for these cases, over recording tabs.
MainController* shellController() {
    // Never deleted, so it outlives every widget that was handed the raw pointer.
    static MainController* controller = new MainController(std::make_shared<shelltest::RecordingRootsTab>(),
                                                           std::make_shared<shelltest::RecordingToolsTab>());
    return controller;
}

// The slider's cards come from the fake service through the real service, once.
void ensureSliderCards() {
    // The registry entry is the guard: the first case that needs cards loads them, and later calls
    // return here without starting another service.
    if (platform::Registry::instance().isRegistered<SliderController>()) return;
    // The fake service, the storage and the HTTP helper are held by raw static pointers and never
    // freed, because the registered controller goes on using them after this function returns.
    static auto* service = [] {
        auto* fake = new testing_support::FakeService;
        auto card = [](int id, const char* text) {
            return QJsonObject{{"id", id}, {"url", ""}, {"slider_id", 1}, {"text", QString::fromUtf8(text)},
                               {"imageUrl", ""}, {"description", QStringLiteral("وصف البطاقة")}};
        };
        // The slug has to match the "roots-drawer" that the DrawerFooter and SliderCard cases ask
        // for.
        const QJsonArray sets{QJsonObject{{"slug", "roots-drawer"}, {"cards", QJsonArray{card(1, "أ"), card(2, "ب")}}}};
        // The reply is captured by value, since the handler runs long after this initialiser has
        // returned.
        fake->on("GET", "/v2/slider", [sets](const auto&) { return testing_support::FakeResponse::json(sets); });
        return fake;
    }();
    static auto* storage = new testing_support::MemoryStorageProvider;
    static auto* http = new HttpHelperImpl(BuildSettingsObject::local(service->port()), storage);
    auto controller = std::make_shared<SliderController>(
        std::make_shared<SliderService>(std::make_shared<SliderRepository>(http)));
    // Loading runs to its end before the controller is registered, so a widget that looks the
    // controller up does not meet a load still under way.
    testing_support::runTask(controller->loadSliderCards());
    platform::Registry::instance().put<SliderController>(controller);
}

QWidget* floatingAppBar() {
    FloatingAppBarOptions o;
    o.title = new QLabel("الجذور");
    o.menuEntries = {FloatingAppBarPopupMenuButton{"settings", "الإعدادات", [] {}}};
    return new FloatingAppBar(o);
}

// The table holds factories rather than widgets, so reading it to register the tests creates no
// QWidget, which would need a running QApplication.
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
             // The sheet gets the holder as its parent and is laid out by it, so the factory still
             // returns a single widget that owns everything.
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
        {"MainBottomNavigationBar", [] { return new MainBottomNavigationBar(shellController()); }, {420, 140}, 600},
        {"MainNavigationRail", [] { return new MainNavigationRail(true, 220, [] {}); }, {260, 560}, 600},
        {"DrawerFooter",
         [] {
             // The cards must be in place before the widget is built; calling this inside the
             // factory also delays the service until the case really runs.
             ensureSliderCards();
             return new DrawerFooter([](const ThemeData& t) { return t.colorScheme.primary; }, "roots-drawer");
         },
         {320, 360}, 600},
        {"FloatingAppBar", [] { return floatingAppBar(); }, {420, 120}, 600},
        {"SliderCard",
         [] {
             ensureSliderCards();
             return new SliderWidget("roots-drawer", {});
         },
         {320, 220}, 600},
        {"OnboardingScreen",
         [] {
             // Both views share this controller. The settling time of the case adds the splash's
             // sequence and fade to the 600 ms used by the other animated cases, so the picture is
             // taken after the splash has run.
             static auto* controller = new OnboardingController;
             return new OnboardingScreen(controller);
         },
         {400, 760}, LensSplashOverlay::kSequenceMs + LensSplashOverlay::kFadeMs + 600},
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
    // Sets the mode and runs the event loop once, so work queued by the change is handled before
    // the next step.
    static void use(ThemeMode m) {
        AppTheme::instance().mode = m;
        QApplication::processEvents();
    }
};

}  // namespace

TEST_P(ThemeSwitchTest, FollowsALiveSwitchBothWays) {
    const Case& c = GetParam();
    QTemporaryDir shots;
    // Declared before the scoped clock and the widgets: locals are destroyed in reverse, so the
    // views go first, then the scope, and the clock they used goes last.
    platform::VirtualClock clock;
    std::optional<platform::ScopedClock> frozen;
    // The default of -1 leaves real time running; 0 would freeze the clock without moving it.
    if (c.settleMs >= 0) {
        frozen.emplace(clock);
        // Looping motion would give two views of different ages different pictures.
        AppTheme::instance().reduceMotion = true;
    }
    // A new view runs its entrance to its end before it is looked at.
    auto made = [&] {
        std::unique_ptr<QWidget> w(hosted(c.make(), c.size));
        w->show();
        // Steps of one 16 ms frame, rounded up: 600 ms takes 38 steps and moves the clock 608 ms.
        // With -1 the body never runs.
        for (qint64 t = 0; t < c.settleMs; t += 16) {
            clock.advance(16);
            QApplication::processEvents();
        }
        return w;
    };
    use(ThemeMode::light);
    std::unique_ptr<QWidget> live = made();
    const QImage light = shot(live.get());
    use(ThemeMode::dark);
    const QImage switched = shot(live.get());
    // Built while dark is already set, so it cannot carry anything over from light and serves as
    // the reference for the switched view.
    std::unique_ptr<QWidget> fresh = made();
    const QImage dark = shot(fresh.get());
    // Saved before the comparisons, so the pictures exist whichever of them fails.
    switched.save(shots.filePath(QString("%1_switched.png").arg(c.name)));
    dark.save(shots.filePath(QString("%1_fresh.png").arg(c.name)));
    // Guards the other two checks: a widget that looks the same in both themes would pass them
    // without proving anything.
    EXPECT_NE(light, dark) << c.name << ": the probe shows no theme colour";
    EXPECT_EQ(switched, dark) << c.name << " keeps a colour of the light theme (" << shots.path().toStdString() << ")";
    use(ThemeMode::light);
    // The way back is compared with the first shot of this same instance, so no second fresh view
    // is needed.
    const QImage back = shot(live.get());
    back.save(shots.filePath(QString("%1_back.png").arg(c.name)));
    light.save(shots.filePath(QString("%1_light.png").arg(c.name)));
    EXPECT_EQ(back, light) << c.name << " keeps a colour of the dark theme (" << shots.path().toStdString() << ")";
    // The temporary directory is normally removed with the object; after a failure it stays, so
    // the path printed in the message can be opened.
    if (HasFailure()) shots.setAutoRemove(false);
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(EveryControlAndScreen, ThemeSwitchTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A blend repaints; a builder that reads the theme is made again once, when the switch settles.
TEST(ThemeBlendTest, RebuildBoxRebuildsOncePerSwitch) {
    app::test::resetTheme();
    platform::VirtualClock clock;
    // In place before the box is built and the switch begins, so the blend advances only when the
    // loop below moves the clock.
    platform::ScopedClock scoped(clock);
    auto& theme = AppTheme::instance();
    theme.install();
    theme.mode = ThemeMode::light;
    QColor built;
    platform::RebuildBox box([&] {
        // The colour of the latest build is kept, so the test can tell which theme the builder saw
        // last.
        built = AppTheme::of(nullptr).colorScheme.surface;
        return new QLabel("x");
    });
    QApplication::processEvents();
    // Taken once the first build has settled; only the difference from this count belongs to the
    // switch.
    const int before = box.buildCount();
    theme.transitionMs = 200;
    theme.mode = ThemeMode::dark;
    // Runs 16 steps, 256 ms in all, which passes the 200 ms blend with some frames to spare for
    // the rebuild that follows it.
    for (int t = 0; t <= 240; t += 16) {
        clock.advance(16);
        QApplication::processEvents();
    }
    EXPECT_FALSE(theme.isTransitioning());
    // A rebuild on every frame would give about a dozen here, as 200 / 16 = 12.5.
    EXPECT_EQ(box.buildCount() - before, 1);
    // Shows that the one rebuild came at the end: a build in the middle of the blend would have
    // caught a mixed colour.
    EXPECT_EQ(built, AppTheme::dark().colorScheme.surface);
    app::test::resetTheme();
}
