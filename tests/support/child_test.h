// Runs one test of the current test binary in a child process, for faults that show only as a
// process ends (a hang or a crash on the way out). The child test reads envVar to know it is one.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

}  // namespace testing_support
