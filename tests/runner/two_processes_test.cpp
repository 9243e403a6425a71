// The real executable, started twice with a stand-in app library.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include "test_dirs.h"

namespace {

// Each test gets its own temporary tree with a copy of the executable. Processes that one test
// starts share the tree's config, runtime and temp directories, so they can meet each other but
// not a copy started by another test.
class HostProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("bin/data"));
        QDir().mkpath(root.filePath("config"));
        QDir().mkpath(root.filePath("tmp"));
        // This becomes XDG_RUNTIME_DIR, which must belong to the user with mode 0700, hence the
        // chmod below.
        QDir().mkpath(root.filePath("run"));
        ::chmod(QFile::encodeName(root.filePath("run")).constData(), 0700);
        // The executable is copied, not run in place, so that the test decides whether data/app.so
        // lies beside it.
        ASSERT_TRUE(QFile::copy((testdirs::binary() + QStringLiteral("/tavrel")), root.filePath("bin/tavrel")));
        QFile(root.filePath("bin/tavrel")).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Kept out of SetUp so that a test can run without the library. Call it before start().
    void withApp() {
        ASSERT_TRUE(QFile::copy((testdirs::binary() + QStringLiteral("/tests/host_fixture/fixture_app.so")), root.filePath("bin/data/app.so")));
    }

    // Returns once the process runs, which says nothing about its window; callers wait for output
    // with waitFor.
    std::unique_ptr<QProcess> start(const QStringList& args, int startDelayMs = 0) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (startDelayMs > 0) env.insert("TAVREL_FIXTURE_START_DELAY_MS", QString::number(startDelayMs));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        env.insert("TMPDIR", root.filePath("tmp"));  // where the instance socket lives
        // The tests follow the start-up through log lines on stderr, such as "instance claimed"
        // and "window shown".
        env.insert("QT_LOGGING_RULES", "tavrel.*.debug=true");
        p->setProcessEnvironment(env);
        p->start(root.filePath("bin/tavrel"), args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    // Reads the process's output until it holds text.
    static bool waitFor(QProcess& p, QByteArray& seen, const QByteArray& text, bool err) {
        // At most 100 rounds of up to 100 ms, so about ten seconds of silence before giving up.
        // seen grows over calls on the same buffer, so text split between two reads, or read by an
        // earlier call, is still found.
        for (int i = 0; i < 100 && !seen.contains(text); ++i) {
            p.waitForReadyRead(100);
            seen += err ? p.readAllStandardError() : p.readAllStandardOutput();
            if (p.state() == QProcess::NotRunning) {
                // Output may arrive between the read above and the process's end; this last read
                // collects it before the loop gives up early.
                seen += err ? p.readAllStandardError() : p.readAllStandardOutput();
                break;
            }
        }
        return seen.contains(text);
    }

    // Asks with terminate() first so that the app can save and exit with code 0, which the tests
    // check; kill() is for a process that ignores it for five seconds.
    static void stop(QProcess& p) {
        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
        p.waitForFinished(5000);
    }

    // Removed with the fixture, after the test body's processes are gone.
    QTemporaryDir root;
};

}  // namespace

TEST_F(HostProcesses, ASecondStartHandsItsLinkToTheRunningInstance) {
    withApp();
    // Arguments outside ASCII show that the text survives the way from the command line to the app
    // library.
    auto first = start({"--first", "ünï", "كتب"});
    QByteArray firstErr, firstOut;
    ASSERT_TRUE(waitFor(*first, firstErr, "window shown", true)) << firstErr.constData();
    ASSERT_TRUE(waitFor(*first, firstOut, "arguments:", false));
    EXPECT_TRUE(firstOut.contains(QStringLiteral("arguments: --first|ünï|كتب").toUtf8())) << firstOut.constData();

    // Started from the same root, so it finds the first instance. It must end by itself; stop() is
    // not called on it.
    auto second = start({QStringLiteral("tavrel://roots/كتب")});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QByteArray secondErr = second->readAllStandardError();
    EXPECT_FALSE(secondErr.contains("window shown")) << "a second start opens no window";
    EXPECT_FALSE(second->readAllStandardOutput().contains("arguments:")) << "nor runs the app";

    EXPECT_TRUE(waitFor(*first, firstOut, QStringLiteral("incoming link: tavrel://roots/كتب").toUtf8(), false))
        << firstOut.constData();
    // Taking the link must not end the first instance.
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(HostProcesses, ASecondStartDuringTheFirstsStartUpLeavesOneWindowAndTheLinkReachesIt) {
    withApp();
    // Started before the launch so that the wait below counts from there.
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    auto first = start({}, 3000);  // its window shows only after three seconds
    QByteArray firstErr, firstOut;
    // The claim is taken first thing; waiting for it keeps a loaded machine from swapping the roles.
    ASSERT_TRUE(waitFor(*first, firstErr, "instance claimed", true)) << firstErr.constData();
    // Leaves at least 200 ms between the two launches: a claim seen after 120 ms adds a sleep of
    // 80 ms. That is far below the 3000 ms delay, so the second start still falls within the
    // first's start-up.
    if (sinceFirst.elapsed() < 200) QThread::msleep(200 - sinceFirst.elapsed());
    EXPECT_FALSE(firstErr.contains("window shown")) << "the first is still starting";

    auto second = start({QStringLiteral("tavrel://roots/x")});
    // Longer than in the test above, as the first instance needs three seconds before its window
    // shows.
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardError().contains("window shown")) << "a second start opens no window";
    EXPECT_FALSE(second->readAllStandardOutput().contains("arguments:")) << "nor runs the app";

    EXPECT_TRUE(waitFor(*first, firstErr, "window shown", true)) << firstErr.constData();
    EXPECT_TRUE(waitFor(*first, firstOut, "incoming link: tavrel://roots/x", false)) << firstOut.constData();
    stop(*first);
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(HostProcesses, TheEndOfTheSessionSavesThePlacementAndADamagedOneIsIgnored) {
    withApp();
    const QString record = root.filePath("config/Tavrel/Tavrel Quran App/WindowPlacement");
    auto first = start({});
    QByteArray err;
    ASSERT_TRUE(waitFor(*first, err, "window shown", true)) << err.constData();
    // terminate() plays the end of the session. The record is read after the process has ended, so
    // no write is still under way.
    stop(*first);
    EXPECT_EQ(first->exitCode(), 0);
    QFile saved(record);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    ASSERT_EQ(bytes.size(), 28);
    // The explicit length keeps the zero bytes; without it the literal would end at the first one.
    EXPECT_EQ(bytes.left(4), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.mid(20, 4), QByteArray("\x60\0\0\0", 4));  // 96 DPI

    // WriteOnly truncates, so the 28 bytes give way to 7.
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("damaged");
    saved.close();
    auto again = start({});
    QByteArray err2;
    EXPECT_TRUE(waitFor(*again, err2, "window shown", true)) << err2.constData();
    stop(*again);
}

TEST_F(HostProcesses, TheFirstStartsLinkIsTheInitialLink) {
    withApp();
    // With no instance running, the link must arrive as "initial link", not as the "incoming link"
    // of a handover.
    auto first = start({"tavrel://quran?page=3"});
    QByteArray out;
    EXPECT_TRUE(waitFor(*first, out, "initial link: tavrel://quran?page=3", false)) << out.constData();
    stop(*first);
}

TEST_F(HostProcesses, AMissingAppLibraryEndsWithCodeOneAndNoWindow) {
    // withApp() is left out on purpose, so bin/data is empty.
    auto p = start({});
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitCode(), 1);
    EXPECT_FALSE(p->readAllStandardError().contains("window shown"));
}
