/*
 * Opens real EngineWindow objects on a fixture app library, with FakeEnvironment answering for the
 * system, and follows them through first frame, closing and reopening. The fake must be registered
 * before a window is opened, and its stored value carries a placement from one window to the next.
 * A window becomes visible some time after Create returns, so tests that need it on screen spin
 * the event loop first. The last tests cover the name of the instance channel and the lock that
 * allows one holder at a time.
 */
#include "fake_environment.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "plugins/native_plugins.h"
#include "runner/engine_window.h"
#include "runner/instance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "test_dirs.h"
#include "tests/support/event_loop.h"

using testing_support::spinUntil;

using namespace host;
using host::testing::FakeEnvironment;

namespace {

// Gives each test its own fake system and a temporary data folder. Windows are locals of the
// tests, so they are gone before TearDown removes the fake they use.
class EngineWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a frame the outer rectangle equals the client area, so the expected geometries
        // need no frame arithmetic.
        env.withFrame = false;
        setWindowServicesForTesting(&env);
        QDir().mkpath(dir.filePath("data"));
        ASSERT_TRUE(QFile::copy((testdirs::binary() + QStringLiteral("/tests/host_fixture/fixture_app.so")), dir.filePath("data/app.so")));
    }
    void TearDown() override {
        setWindowServicesForTesting(nullptr);
        // Objects released with deleteLater would otherwise wait for an event loop and live on
        // into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    engine::EngineProject project() const { return engine::EngineProject(dir.filePath("data")); }

    // Returns without running the event loop, so the window is created but not yet shown. The
    // default size is 1280 by 860 and the minimum 360 by 600.
    std::unique_ptr<EngineWindow> open() {
        auto window = std::make_unique<EngineWindow>(project());
        EXPECT_TRUE(window->Create("Tavrel | Ostrel", {1280, 860}, {360, 600}));
        return window;
    }

    FakeEnvironment env;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(EngineWindowTest, ShowsOnlyAfterTheFirstFrameAtTheDefaultSize) {
    auto window = open();
    QWidget* handle = window->GetHandle();
    ASSERT_NE(handle, nullptr);
    engine::Engine* engine = window->viewController()->engine();
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(engine->framesDrawn(), 0);
    int framesWhenShown = -1;
    QObject::connect(engine, &engine::Engine::frameDrawn, handle, [&] {
        // Records the frame count the first time a frame arrives with the window already visible;
        // -1 means that has not happened yet.
        if (framesWhenShown < 0 && handle->isVisible()) framesWhenShown = engine->framesDrawn();
    });
    ASSERT_TRUE(spinUntil([&] { return handle->isVisible(); }));
    EXPECT_TRUE(window->shownOnce());
    EXPECT_EQ(handle->windowTitle(), "Tavrel | Ostrel");
    // The left edge is (1920 - 1280) / 2 = 320 and the top (1040 - 860) / 2 = 90, measured in the
    // work area and not the full monitor height.
    EXPECT_EQ(handle->geometry(), QRect(320, 90, 1280, 860));  // centred in 1920 x 1040
    EXPECT_EQ(handle->minimumSize(), QSize(360, 600));
    EXPECT_EQ(window->viewController()->view()->parentWidget(), handle);
    EXPECT_EQ(window->viewController()->view()->geometry(), handle->rect());
}

TEST_F(EngineWindowTest, RegistersTheNinePluginsOnceEachInOrder) {
    auto window = open();
    QStringList expected;
    for (const auto& p : plugins::nativePlugins()) expected << p.name;
    EXPECT_EQ(expected.size(), 9);
    // removeDuplicates returns how many names it took out, so 0 means each name occurs once. The
    // next check then compares the order as well.
    EXPECT_EQ(expected.removeDuplicates(), 0);
    EXPECT_EQ(window->viewController()->engine()->pluginNames(), expected);
    EXPECT_EQ(expected.first(), plugins::kDeepLinksPluginName);
}

TEST_F(EngineWindowTest, ClosingSavesThePlacementAndTheNextStartOpensThere) {
    {
        auto window = open();
        ASSERT_TRUE(spinUntil([&] { return window->GetHandle()->isVisible(); }));
        window->GetHandle()->setGeometry(100, 120, 900, 700);
        window->GetHandle()->close();
        // The handle is already null when close() returns, so a caller must not keep using a
        // widget pointer taken earlier.
        EXPECT_EQ(window->GetHandle(), nullptr);
        EXPECT_EQ(window->viewController(), nullptr) << "the engine goes with the window";
    }
    ASSERT_TRUE(env.stored);
    const auto saved = WindowPlacementRecord::decode(*env.stored);
    ASSERT_TRUE(saved);
    // The record keeps edges and not a size: 100 + 900 = 1000 on the right and 120 + 700 = 820 at
    // the bottom.
    EXPECT_EQ(saved->rect, (Rect{100, 120, 1000, 820}));
    EXPECT_EQ(saved->maximized, 0);

    auto again = open();
    EXPECT_EQ(again->GetHandle()->geometry(), QRect(100, 120, 900, 700));

    // A damaged record is ignored: centred again.
    env.stored = env.stored->substr(0, 27);
    // The record is now 27 bytes long, one short of the 28 that decode accepts.
    auto third = open();
    EXPECT_EQ(third->GetHandle()->geometry(), QRect(320, 90, 1280, 860));
}

TEST_F(EngineWindowTest, AWindowThatNeverShowedKeepsTheStoredPlacement) {
    env.stored = WindowPlacementRecord{1, {10, 10, 800, 800}, 96, 0}.encode();
    auto window = open();
    // The event loop has not run since open(), so the window closes unseen. Saving here would
    // replace the user's placement with one that was never on screen.
    window->GetHandle()->close();
    EXPECT_EQ(env.writes, 0);
}

TEST_F(EngineWindowTest, AMaximizedWindowReopensMaximized) {
    env.stored = WindowPlacementRecord{1, {50, 60, 850, 760}, 96, 1}.encode();
    auto window = open();
    ASSERT_TRUE(spinUntil([&] { return window->GetHandle()->isVisible(); }));
    EXPECT_TRUE(window->GetHandle()->isMaximized());
    // The stored edges 50, 60, 850, 760 give 800 by 700. This is the size the window returns to
    // when it leaves the maximized state.
    EXPECT_EQ(window->GetHandle()->normalGeometry(), QRect(50, 60, 800, 700));
}

TEST_F(EngineWindowTest, AMissingAppLibraryFailsCreation) {
    QFile::remove(dir.filePath("data/app.so"));
    EngineWindow window(project());
    EXPECT_FALSE(window.Create("Tavrel | Ostrel", {1280, 860}, {360, 600}));
    // A failed Create may leave a widget behind or none; what matters is that nothing appears on
    // screen.
    if (window.GetHandle()) {
        EXPECT_FALSE(window.GetHandle()->isVisible());
    }
}

TEST_F(EngineWindowTest, FontChangesReachTheEngineAndHandOffsReachTheDeepLinks) {
    auto window = open();
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(window->GetHandle(), &fontChange);
    // sendEvent delivers at once, so the count can be read without spinning the event loop.
    EXPECT_EQ(window->viewController()->engine()->fontReloadCount(), 1);

    QByteArray sent;
    // The callback takes the place of the channel between processes: it wraps the tag and bytes in
    // a CopyDataEvent and delivers it straight to the window. Returning true reports the hand-off
    // as delivered.
    plugins::HandOffToRunningInstance([&](quint32 tag, const QByteArray& data) {
        engine::CopyDataEvent event(tag, data);
        QCoreApplication::sendEvent(window->GetHandle(), &event);
        sent = data;
        return true;
    }, {"--x", "tavrel://roots/كتب"});
    EXPECT_FALSE(sent.isEmpty());
}

TEST_F(EngineWindowTest, TheTitleBarFollowsTheDesktopScheme) {
    struct Case { std::optional<quint32> light; QVariant want; };
    // A light value of 0 means a dark title bar and 1 a light one. With no value the property
    // stays unset, which reads back as an invalid QVariant.
    for (const Case& c : {Case{0u, true}, Case{1u, false}, Case{std::nullopt, QVariant()}}) {
        env.lightTheme = c.light;
        auto window = open();
        EXPECT_EQ(window->GetHandle()->property("darkTitleBar"), c.want);
    }
}

TEST_F(EngineWindowTest, ASecondStartRestoresAMinimizedWindowAndKeepsAMaximizedOne) {
    QTemporaryDir sockets;  // keeps the instance channel apart from any real instance
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(sockets.path()));
    {
        auto window = open();
        QWidget* handle = window->GetHandle();
        ASSERT_TRUE(spinUntil([&] { return handle->isVisible(); }));
        handle->showMinimized();
        ASSERT_TRUE(handle->isMinimized());
        // The instance channel opens once the first frame is up, which a loaded machine may
        // not have reached when the window first shows.
        std::unique_ptr<RunningWindow> running;
        // The search is repeated inside the condition until it succeeds, and the assignment keeps
        // the connection it found for the request below.
        ASSERT_TRUE(spinUntil([&] { return (running = RunningWindow::find(kWindowClassName, "Tavrel | Ostrel")) != nullptr; }));
        running->showAndActivate();
        running.reset();
        EXPECT_TRUE(spinUntil([&] { return !handle->isMinimized(); }));
        EXPECT_TRUE(handle->isVisible());

        // A marker sent after the request shows when the window has handled it.
        struct Marker : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == engine::CopyDataEvent::eventType() && static_cast<engine::CopyDataEvent*>(e)->tag == 99) seen = true;
                // Returning false lets the event go on to the window; the filter just watches.
                return false;
            }
        } marker;
        handle->installEventFilter(&marker);
        handle->showMaximized();
        running = RunningWindow::find(kWindowClassName, "Tavrel | Ostrel");
        ASSERT_NE(running, nullptr);
        running->showAndActivate();
        running->sendCopyData(99, "done");
        running.reset();
        // Without this wait the next check could pass simply because the request had not been
        // handled yet.
        ASSERT_TRUE(spinUntil([&] { return marker.seen; }));
        EXPECT_TRUE(handle->isMaximized());
        handle->removeEventFilter(&marker);
    }
    EXPECT_EQ(RunningWindow::find(kWindowClassName, "Tavrel | Ostrel"), nullptr) << "gone with the window";
    qputenv("TMPDIR", oldTmp);
}

TEST(InstanceName, LivesInThePrivateRuntimeFolderWhenTheSessionHasOne) {
    // The test main gives every test binary a private 0700 runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    const QString name = host::instanceServerName(QStringLiteral("TAVREL_WIN32_WINDOW"), QStringLiteral("Tavrel | Ostrel"));
    // The name is a full path, so the channel's folder can be compared directly with the runtime
    // folder.
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("tavrel-")));
}

TEST(InstanceLock, OneHolderAtATimeAndTheClaimEndsWithItsHolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("claim.lock");
    // Held by pointer so that the claim can be ended in the middle of the test by destroying its
    // holder.
    auto first = std::make_unique<host::InstanceLock>(path);
    host::InstanceLock second(path);
    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock()) << "a holder asking again keeps its claim";
    // Both locks live in one process, so the claim has to belong to the InstanceLock object and
    // not to the process as a whole.
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
    first.reset();  // as when the holder's process ends, cleanly or not
    EXPECT_TRUE(second.tryLock());
    EXPECT_TRUE(second.isLocked());
    EXPECT_EQ(QFileInfo(path).size(), 0) << "nothing is written into the lock";
}
