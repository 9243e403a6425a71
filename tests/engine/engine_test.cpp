/*
 * Checks how an engine is created from a data folder and what it offers once it runs. The creation
 * tests build a temporary folder, with or without an app.so, and hand it over as an EngineProject,
 * either to Engine::create or to a ViewController. Failure shows as a null engine with an error
 * text. On success the fixture library runs and answers questions about itself over the
 * "fixture/app" channel. An AppLibraryPreload may load the library beforehand, and engine creation
 * then picks up its result.
 */
#include "engine/app_host.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include "test_dirs.h"
#include "tests/support/event_loop.h"

using testing_support::spinUntil;

using namespace engine;

namespace {

// A data folder holding the given library as app.so.
QString dataFolderWith(const QTemporaryDir& dir, const QString& library) {
    // mkpath also succeeds when the folder exists, so a test may call this again for the same
    // directory. An empty library name leaves the folder without app.so.
    const QString data = dir.filePath("data");
    QDir().mkpath(data);
    if (!library.isEmpty()) {
        // QFile::copy does not overwrite, so a directory can receive a library only once. EXPECT
        // is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(QFile::copy(library, data + "/app.so")) << library.toStdString();
    }
    return data;
}

const QString kFixture = (testdirs::binary() + QStringLiteral("/tests/host_fixture/fixture_app.so"));

}  // namespace

TEST(EngineProjectTest, PathsFollowTheDataFolder) {
    EngineProject project("data");
    EXPECT_EQ(project.aotLibraryPath(), "data/app.so");
    EXPECT_EQ(project.icuDataPath(), "data/icudtl.dat");
    EXPECT_EQ(project.assetsPath(), "data/assets");
    EXPECT_TRUE(project.entrypoint().empty());
    // Only the resolved path is absolute: a relative data folder is anchored at the executable's
    // directory, not at the working directory.
    EXPECT_EQ(project.resolvedAotLibraryPath(), QCoreApplication::applicationDirPath() + "/data/app.so");
}

TEST(EngineCreation, FailsWithoutTheLibraryOrItsEntryPoint) {
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(Engine::create(EngineProject(dataFolderWith(dir, {})), &error), nullptr);
    EXPECT_TRUE(error.contains("missing"));

    QTemporaryDir other;
    // A genuine shared library that loads but is no app, so creation gets past loading and fails
    // at the entry point lookup.
    const QString notAnApp = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Test.so.6";
    EXPECT_EQ(Engine::create(EngineProject(dataFolderWith(other, notAnApp)), &error), nullptr);
    EXPECT_TRUE(error.contains("entry point"));

    QTemporaryDir broken;
    const QString data = dataFolderWith(broken, {});
    // The file exists, so the missing check passes and the loader itself has to reject it. Closing
    // it first flushes the text to disk.
    QFile junk(data + "/app.so");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    EXPECT_EQ(Engine::create(EngineProject(data), &error), nullptr);

    // A constructor cannot return null, so a failed creation leaves the controller with a null
    // engine and view. Callers must check these before use.
    ViewController controller(100, 100, EngineProject(dataFolderWith(dir, {})));
    EXPECT_EQ(controller.engine(), nullptr);
    EXPECT_EQ(controller.view(), nullptr);
}

TEST(EngineCreation, RunsTheAppWithItsArgumentsAndReportsTheFirstFrame) {
    QTemporaryDir dir;
    EngineProject project(dataFolderWith(dir, kFixture));
    // Set before the controller is built from the project. The non-ASCII arguments show that the
    // text survives the way into the library and back.
    project.setDartEntrypointArguments({"tavrel://roots/كتب", "--flag", "ünï"});
    ViewController controller(320, 200, project);
    ASSERT_NE(controller.engine(), nullptr) << controller.error().toStdString();
    ASSERT_NE(controller.view(), nullptr);
    bool shown = false;
    // Registered before the redraw is requested, so the frame cannot be missed. The callback does
    // not run inside forceRedraw, only on a later turn.
    controller.engine()->setNextFrameCallback([&] { shown = true; });
    controller.forceRedraw();
    EXPECT_FALSE(shown);
    ASSERT_TRUE(spinUntil([&] { return shown; }));
    EXPECT_NE(controller.view()->root(), nullptr);
    EXPECT_EQ(controller.view()->lastOffscreenFrameSize(), QSize(320, 200));

    MethodChannel app(controller.engine()->messenger(), "fixture/app");
    const MethodResult r = QCoro::waitFor(app.call("arguments"));
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(r.value().toStringList(), (QStringList{"tavrel://roots/كتب", "--flag", "ünï"}));
}

TEST(EngineCreation, AnAppLibraryLoadedAheadIsTakenOverAndItsFailuresAreStillReported) {
    QTemporaryDir missing;
    {
        AppLibraryPreload preload(EngineProject(dataFolderWith(missing, {})));
        EXPECT_EQ(AppLibraryPreload::current(), nullptr);  // nothing to load
        QString error;
        // A preload that found nothing does not hide the ordinary error.
        EXPECT_EQ(Engine::create(EngineProject(dataFolderWith(missing, {})), &error), nullptr);
        EXPECT_TRUE(error.contains("missing"));
    }

    QTemporaryDir broken;
    const QString data = dataFolderWith(broken, {});
    QFile junk(data + "/app.so");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    {
        // Braces are needed here: with parentheses this line would declare a function taking an
        // EngineProject named data.
        AppLibraryPreload preload{EngineProject(data)};
        QString error;
        EXPECT_EQ(Engine::create(EngineProject(data), &error), nullptr);
        // The preload hit the load failure, but it is reported here, to whoever creates the
        // engine.
        EXPECT_TRUE(error.contains("cannot be loaded")) << error.toStdString();
    }
    EXPECT_EQ(AppLibraryPreload::current(), nullptr);

    QTemporaryDir dir;
    EngineProject project(dataFolderWith(dir, kFixture));
    AppLibraryPreload preload(project);
    EXPECT_EQ(AppLibraryPreload::current(), &preload);
    {
        AppLibraryPreload second(project);  // one at a time: the first stays the one taken over
        EXPECT_EQ(AppLibraryPreload::current(), &preload);
    }
    // Destroying the second preload must not clear a slot it never held.
    EXPECT_EQ(AppLibraryPreload::current(), &preload);
    ViewController controller(320, 200, project);
    ASSERT_NE(controller.engine(), nullptr) << controller.error().toStdString();
    bool shown = false;
    controller.engine()->setNextFrameCallback([&] { shown = true; });
    controller.forceRedraw();
    ASSERT_TRUE(spinUntil([&] { return shown; }));
    EXPECT_NE(controller.view()->root(), nullptr);
    // The library's preparation runs on the loading thread, once it has loaded.
    MethodChannel app(controller.engine()->messenger(), "fixture/app");
    QVariantMap prepared;
    // The preparation may still be running after the first frame, so the question is repeated
    // until the library answers that it ran.
    ASSERT_TRUE(spinUntil([&] {
        prepared = QCoro::waitFor(app.call("prepared")).value().toMap();
        return prepared.value("ran").toBool();
    }));
    EXPECT_TRUE(prepared.value("offTheUiThread").toBool());
}

TEST(EngineCreation, RegistrarsAreOnePerNameInOrder) {
    QTemporaryDir dir;
    auto engine = Engine::create(EngineProject(dataFolderWith(dir, kFixture)));
    ASSERT_NE(engine, nullptr);
    // The first request for a name creates its registrar and later ones return the same pointer,
    // so three requests leave two names, in order of first use.
    PluginRegistrar* a = engine->registrarForPlugin("A");
    engine->registrarForPlugin("B");
    EXPECT_EQ(engine->registrarForPlugin("A"), a);
    EXPECT_EQ(engine->pluginNames(), (QStringList{"A", "B"}));
}

TEST(EngineCreation, TopLevelEventsGoToDelegatesFirst) {
    QTemporaryDir dir;
    auto engine = Engine::create(EngineProject(dataFolderWith(dir, kFixture)));
    ASSERT_NE(engine, nullptr);
    QWidget window;
    CopyDataEvent mine(7, "x"), other(8, "y");
    // The delegate claims tag 7 by returning true and passes on everything else with nullopt. The
    // returned id is what removes it later.
    const int id = engine->registrarForPlugin("P")->registerTopLevelEventDelegate(
        [](QWidget*, QEvent* e) -> std::optional<bool> {
            if (e->type() == CopyDataEvent::eventType() && static_cast<CopyDataEvent*>(e)->tag == 7) return true;
            return std::nullopt;
        });
    EXPECT_EQ(engine->handleTopLevelWindowEvent(&window, &mine), std::optional<bool>(true));
    EXPECT_EQ(engine->handleTopLevelWindowEvent(&window, &other), std::nullopt);
    engine->removeTopLevelEventDelegate(id);
    // The same event now goes unclaimed, which shows that the earlier true came from the delegate.
    EXPECT_EQ(engine->handleTopLevelWindowEvent(&window, &mine), std::nullopt);

    engine->reloadSystemFonts();
    EXPECT_EQ(engine->fontReloadCount(), 1);
}
