/*
 * Reads timing, memory and thread figures of the running process from Linux clocks and /proc, and
 * prints them on request. Off Linux the readers give -1. startupStep combines the other functions
 * into one output line.
 */
#include "platform/diagnostics/process_stats.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <time.h>
#include <unistd.h>
#endif

namespace platform {

double bootClockMs() {
#ifdef Q_OS_LINUX
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
#else
    return -1;
#endif
}

double msSinceProcessStart() {
#ifdef Q_OS_LINUX
    bool given = false;
    const double launchedAt = qEnvironmentVariable("TAVREL_LAUNCHED_AT").toDouble(&given);
    // Both values are on the boot clock: launched at 5000 and read at 5120 gives 120 ms.
    if (given && launchedAt > 0) return bootClockMs() - launchedAt;
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    // The list begins at field 3, the state, so field 22 is at index 22 - 3 = 19.
    const double startTicks = fields[19].toDouble();  // field 22: start time in clock ticks
    // Ticks become milliseconds after boot: 250 ticks at 100 per second are 2500 ms.
    return bootClockMs() - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
#else
    return -1;
#endif
}

qint64 residentKb() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS: 1234 kB"; trimming the blanks leaves the number as the first
        // word.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
#endif
    return -1;
}

double threadCpuMs() {
#ifdef Q_OS_LINUX
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return -1;
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
#else
    return -1;
#endif
}

int threadCount() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    }
#endif
    return -1;
}

void startupStep(const char* name) {
    // Looked up once per process, so setting the variable later has no effect.
    static const bool tracing = qEnvironmentVariableIsSet("TAVREL_STARTUP_TRACE");
    if (!tracing) return;
    std::printf("startup-step name=%s ms=%.2f rss-kb=%lld cpu-ms=%.2f threads=%d\n", name, msSinceProcessStart(),
                static_cast<long long>(residentKb()), threadCpuMs(), threadCount());
    // Flushed so that a reader on a pipe gets the line at once.
    std::fflush(stdout);
}

}  // namespace platform
