// Runs one test of the current test binary in a child process, for faults that show only as a
// process ends (a hang or a crash on the way out). The child test reads envVar to know it is one.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testing_support {

struct ChildRun {
    bool started = false;
    bool ended = false;  // false: it hung and was killed
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output;
};

inline ChildRun runChildTest(const char* envVar, const QString& testName, int timeoutMs = 60000) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(envVar), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    ChildRun run;
    run.started = child.waitForStarted(10000);
    if (!run.started) return run;
    run.ended = child.waitForFinished(timeoutMs);
    if (!run.ended) child.kill(), child.waitForFinished(5000);
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    return run;
}

// Runs the child test and expects it to start, end by itself and exit 0; its output says why not.
inline void expectChildEndsCleanly(const char* envVar, const QString& testName) {
    const ChildRun run = runChildTest(envVar, testName);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "the process hung on its way out";
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// Whether a thread of a network manager still runs in this process (Linux names a thread after
// its object, cut to 15 characters). A thread that was stopped may take a moment to leave the list.
inline bool networkThreadOutlives() {
    for (int attempt = 0; attempt < 40; ++attempt) {
        bool found = false;
        for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccess")) found = true;
        }
        if (!found) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// For a child test: once the application has ended (and before the statics made before this call
// go), the process exits 3 if a network manager's thread still runs.
inline void exitThreeIfANetworkThreadOutlivesTheApplication() {
    std::atexit([] {
        if (!networkThreadOutlives()) return;
        std::fputs("a network thread runs on after the application\n", stdout);
        std::fflush(stdout);
        std::_Exit(3);
    });
}

}  // namespace testing_support
