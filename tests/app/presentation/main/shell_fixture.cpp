/*
 * Builds a fresh shell environment for each test and steps it on virtual time. SetUp installs the
 * clock and registers the recording tabs before it creates the navigator root and its routes;
 * openShell then builds the screen. TearDown takes the root down first, while the registry and
 * clock its widgets may use still exist.
 */
#include "shell_fixture.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "test_dirs.h"

namespace shelltest {

void ShellFixture::SetUp() {
    qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
    auto& theme = app::AppTheme::instance();
    theme.transitionMs = 0;
    theme.reduceMotion = false;
    theme.removeTransparency = false;
    theme.mode = app::ThemeMode::light;
    scopedClock = std::make_unique<platform::ScopedClock>(clock);
    platform::Registry::instance().reset();
    auto& r = platform::Registry::instance();
    r.put<app::ShellRootsTab>(roots);
    r.put<app::ShellToolsTab>(tools);
    root = std::make_unique<platform::NavRoot>();
    nav().setAnimationsEnabled(false);
    auto binding = app::mainBinding();
    nav().setRoutes({
        {QStringLiteral("/main"), [] { return new app::MainScreen; }, binding, std::nullopt},
        {QStringLiteral("/mushaf"),
         [this] {
             ++readerPushes;
             return new QLabel(QStringLiteral("reader"));
         },
         nullptr, std::nullopt},
        {QStringLiteral("/sheet"), [] { return new QLabel(QStringLiteral("sheet")); }, nullptr, std::nullopt},
    });
}

void ShellFixture::TearDown() {
    root.reset();
    settle();
    platform::Registry::instance().reset();
    scopedClock.reset();
    app::AppTheme::instance().mode = app::ThemeMode::system;
}

// The size is set before the route is built, so the first layout already has the wanted width.
// offAll replaces the whole stack, which lets a test call this repeatedly.
void ShellFixture::openShell(int width, int height) {
    root->resize(width, height);
    nav().offAll(QStringLiteral("/main"));
    root->show();
    settle();
}

void ShellFixture::resizeTo(int width, int height) {
    root->resize(width, height);
    settle();
}

void ShellFixture::advance(qint64 ms) {
    // Time moves in whole 16 ms frames, so it rounds up: 600 becomes 38 frames, or 608 ms.
    for (qint64 t = 0; t < ms; t += 16) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
    settle();
}

app::MainScreen* ShellFixture::screen() const { return root->findChild<app::MainScreen*>(); }

QStringList ShellFixture::routeNames() const {
    QStringList names;
    for (const auto& r : root->nav().stack()) names << r.name;
    return names;
}

}  // namespace shelltest
