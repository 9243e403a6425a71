// The reader's lifecycle: the screen stays awake while the reader is open and sleeps again when
// it closes, the tour starts 900 ms after it appears, and the page theme follows the brightness
// the app shows (the platform's in the system mode), reloading only when it really changes.
#include "app/presentation/mushaf/screen/mushaf_lifecycle.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "platform/navigation/nav_root.h"
#include "platform/power/wake_lock.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/memory_storage.h"

#include <QApplication>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Kept outside the backend because the wake lock owns that object; the test reads the counts from
// here.
struct LockCalls {
    int inhibits = 0;
    int releases = 0;
};

class FakeBackend final : public platform::WakeLock::Backend {
public:
    explicit FakeBackend(LockCalls* calls) : calls_(calls) {}
    void inhibit(const QString&) override { ++calls_->inhibits; }
    void release() override { ++calls_->releases; }

private:
    // Not owned. It points into the fixture, so the counts must outlive the lock that holds this
    // backend.
    LockCalls* calls_;
};

// Runs the reader's lifecycle inside a real navigation root with two routes. Pushing /mushaf
// builds a plain widget with a MushafLifecycle on it, and popping it destroys both. Time comes
// from a virtual clock, and tours are recorded instead of shown.
class MushafLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The theme is one object for the whole process, so it is set to a known state here and
        // put back in TearDown().
        auto& theme = AppTheme::instance();
        theme.mode = ThemeMode::light;
        theme.platformDark = false;
        lock = platform::Registry::instance().put<platform::WakeLock>(
            std::make_shared<platform::WakeLock>(std::make_unique<FakeBackend>(&calls)));
        // The recorder captures this fixture, so TearDown() has to clear it before the fixture
        // goes away.
        MushafTutorial::runner() = [this](QWidget*, bool all) { tours << all; };
        root.nav().setAnimationsEnabled(false);
        root.resize(600, 800);
        root.start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt},
                    {QStringLiteral("/mushaf"),
                     [this] {
                         // Runs when the route is pushed, so lifecycle stays null until
                         // openReader().
                         auto* screen = new QWidget;
                         lifecycle = new MushafLifecycle(screen, &view, &colors);
                         return screen;
                     },
                     nullptr, std::nullopt}},
                   QStringLiteral("/home"));
        root.show();
    }
    void TearDown() override {
        MushafTutorial::runner() = nullptr;
        platform::Registry::instance().remove<platform::WakeLock>(QString(), true);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().platformDark = false;
    }
    void openReader() {
        auto pushing = root.nav().push(QStringLiteral("/mushaf"));
        Q_UNUSED(pushing);
        QApplication::processEvents();
    }
    void closeReader() {
        root.nav().pop();
        QApplication::processEvents();
        // processEvents() does not deliver deferred deletions, so they are sent by hand. Without
        // this the screen would still exist after the pop, and the checks on what closing does
        // would come too early.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The app's brightness as the page theme last followed it.
    bool followedDark() const { return colors.loadedDark(); }

    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    LockCalls calls;
    platform::WakeLock* lock = nullptr;
    testing_support::MemoryStorageProvider storage;
    MushafColorConfigService colors{&storage, [] { return false; }};
    MushafViewController view{MushafViewSettingsService(&storage)};
    QList<bool> tours;
    MushafLifecycle* lifecycle = nullptr;
    // Declared last and so destroyed first, while the view, colours, storage and clock that its
    // screens use are still alive.
    platform::NavRoot root;
};

}  // namespace

// Opening takes the lock once and closing gives it back once. Closing also empties the layout
// cache and returns the system bars to edge to edge.
TEST_F(MushafLifecycleTest, TheScreenStaysAwakeWhileTheReaderIsOpen) {
    EXPECT_FALSE(lock->enabled());
    openReader();
    EXPECT_TRUE(lock->enabled());
    EXPECT_EQ(calls.inhibits, 1);
    closeReader();
    EXPECT_FALSE(lock->enabled());
    EXPECT_EQ(calls.releases, 1);
    EXPECT_EQ(MushafLayoutCache::instance().size(), 0u);
    EXPECT_EQ(view.systemUiMode(), MushafSystemUiMode::edgeToEdge);
}

TEST_F(MushafLifecycleTest, TheKeptLineBitmapsGoWhenTheReaderCloses) {
    // The kept bitmaps are static and may come from an earlier test, so the count has to start at
    // zero.
    MushafLinePainter::dropTextBitmaps();
    openReader();
    // A line's bitmap as a page paint keeps it; the line itself outlives the reader here.
    LineRenderModel line;
    line.type = MushafLineType::ayah;
    const auto layout = std::make_shared<const LineLayout>(line, QRawFont(), 0);
    LineTextJob job;
    job.size = QSize(40, 20);
    QImage bitmap(job.size, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    MushafLinePainter::keepText(layout, job, bitmap);
    // 40 x 20 pixels at 4 bytes each, 3200 bytes in all. The assertion proves there is something
    // to drop before the reader closes.
    ASSERT_EQ(MushafLinePainter::textBitmapBytes(), bitmap.sizeInBytes());
    closeReader();
    EXPECT_EQ(MushafLinePainter::textBitmapBytes(), 0);
}

// Nothing happens at 899 ms and the tour starts at 900 ms, with its flag false. Another 5000 ms
// must not start it again.
TEST_F(MushafLifecycleTest, TheTourStartsNineHundredMillisecondsAfterTheReaderAppears) {
    openReader();
    clock.advance(MushafLifecycle::kTourDelayMs - 1);
    EXPECT_TRUE(tours.isEmpty());
    clock.advance(1);
    EXPECT_EQ(tours, QList<bool>{false});
    clock.advance(5000);
    EXPECT_EQ(tours.size(), 1);
}

TEST_F(MushafLifecycleTest, ATourDueAfterTheReaderClosedNeverStarts) {
    openReader();
    clock.advance(300);
    closeReader();
    // The clock reaches 1200 ms, past the 900 ms at which the tour was due, so a timer that
    // outlived the screen would show up here.
    clock.advance(MushafLifecycle::kTourDelayMs);
    EXPECT_TRUE(tours.isEmpty());
}

TEST_F(MushafLifecycleTest, ThePageThemeFollowsTheBrightnessTheAppShows) {
    openReader();
    ASSERT_NE(lifecycle, nullptr);
    ASSERT_TRUE(colors.loaded());
    EXPECT_FALSE(followedDark());
    // Opening the reader has already loaded a theme, so reloads are counted from this generation
    // on.
    const int first = colors.generation();
    struct Step {
        ThemeMode mode;
        bool platformDark;
        bool dark;
        int reloads;  // since the first
    };
    const Step steps[] = {
        {ThemeMode::dark, false, true, 1},
        {ThemeMode::dark, true, true, 1},     // the platform does not count outside the system mode
        {ThemeMode::system, true, true, 1},   // same brightness: no reload
        {ThemeMode::system, false, false, 2}, // the platform turned light
        {ThemeMode::light, true, false, 2},
    };
    for (const Step& s : steps) {
        AppTheme::instance().mode = s.mode;
        AppTheme::instance().platformDark = s.platformDark;
        // The change is followed in the event loop. Both settings are in place by then, so the
        // step is judged by their combination.
        QApplication::processEvents();
        EXPECT_EQ(followedDark(), s.dark) << int(s.mode) << s.platformDark;
        EXPECT_EQ(colors.generation() - first, s.reloads) << int(s.mode) << s.platformDark;
    }
    EXPECT_EQ(colors.pageTheme().preset.id, "mint");
}

TEST_F(MushafLifecycleTest, TheTourRunsOnlyOnTheReaderRoute) {
    MushafTutorial::replay(nullptr);
    EXPECT_TRUE(tours.isEmpty());
    openReader();
    // The route's own surface is passed this time, and the recorded flag is true, where the timed
    // tour gives false. The clock is not advanced, so the timed tour cannot add an entry of its
    // own.
    MushafTutorial::replay(root.nav().surfaceOf(root.nav().current().id));
    EXPECT_EQ(tours, QList<bool>{true});
}
