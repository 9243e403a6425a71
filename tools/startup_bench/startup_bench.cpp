// Start-up benchmark: the time from process start to the first frame of "/main", and the resident
// memory then, against a bare Qt window started the same way, in turns within one run: medians,
// min and max, and the ratio of the medians (the first frame as bench::reportRatio prints it).
//
//   startup_bench [runs] [--steps]   (default 9; offscreen unless QT_QPA_PLATFORM is set)
//
// With --steps the app and the bare window also report their start-up steps, and the bench lists
// each step's median time since the step before, the UI thread's CPU time in it, the memory it
// added and the threads then, for both.
#include "platform/diagnostics/process_stats.h"
#include "tools/bench/bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Step {
    QString name;
    double ms = 0;
    double rssKb = 0;
    double cpuMs = -1;  // the reporting thread's CPU time
    int threads = -1;
};

struct Sample {
    double ms = -1;
    double rssKb = -1;
    std::vector<Step> steps;
};

using bench::median;

Sample runOnce(const QString& program, const QProcessEnvironment& env) {
    QProcess p;
    // The start to the microsecond: the kernel's record of it is rounded to 10 ms ticks, an error
    // as large as a third of the bare window's whole time.
    QProcessEnvironment launched = env;
    launched.insert(QStringLiteral("TAVREL_LAUNCHED_AT"), QString::number(platform::bootClockMs(), 'f', 3));
    p.setProcessEnvironment(launched);
    p.start(program, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("first-frame-ms=([0-9.]+) rss-kb=([0-9]+)")).match(out);
    if (!m.hasMatch()) return {};
    Sample sample{m.captured(1).toDouble(), m.captured(2).toDouble(), {}};
    auto it = QRegularExpression(QStringLiteral("startup-step name=(\\S+) ms=([0-9.]+) rss-kb=([0-9]+)(?: cpu-ms=([0-9.]+) threads=([0-9]+))?"))
                  .globalMatch(out);
    while (it.hasNext()) {
        const auto s = it.next();
        Step step{s.captured(1), s.captured(2).toDouble(), s.captured(3).toDouble()};
        if (!s.captured(4).isEmpty()) {
            step.cpuMs = s.captured(4).toDouble();
            step.threads = s.captured(5).toInt();
        }
        sample.steps.push_back(step);
    }
    return sample;
}

// Each step's median time since the step before (the first since process start), the UI
// thread's CPU time in it, the memory it added and the threads running at its end, in the order
// of the first run. Wall time well above CPU time is time the UI thread waited.
void reportSteps(const std::vector<Sample>& samples) {
    std::vector<QString> order;
    std::map<QString, std::vector<double>> ms, cpu, kb, threads;
    for (const Sample& s : samples) {
        double prevMs = 0, prevKb = 0, prevCpu = 0;
        for (const Step& step : s.steps) {
            if (!ms.count(step.name)) order.push_back(step.name);
            ms[step.name].push_back(step.ms - prevMs);
            kb[step.name].push_back(step.rssKb - prevKb);
            if (step.cpuMs >= 0) {
                cpu[step.name].push_back(step.cpuMs - prevCpu);
                threads[step.name].push_back(step.threads);
                prevCpu = step.cpuMs;
            }
            prevMs = step.ms;
            prevKb = step.rssKb;
        }
    }
    if (order.empty()) return;
    std::printf("steps (median ms since the step before, UI thread CPU ms in it, MiB added, threads):\n");
    for (const QString& name : order)
        std::printf("  %-22s %7.2f ms %7.2f cpu %7.2f MiB %3.0f threads\n", qPrintable(name), median(ms[name]),
                    median(cpu[name]), median(kb[name]) / 1024.0, median(threads[name]));
}

struct Figures {
    std::vector<double> ms, rssMib;
};

// The machine's load (the one-minute average), where the system tells it: the figures of a
// shared machine are read against it.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

Figures figuresOf(const std::vector<Sample>& samples) {
    Figures f;
    for (const Sample& s : samples) {
        if (s.ms < 0) continue;
        f.ms.push_back(s.ms);
        f.rssMib.push_back(s.rssKb / 1024.0);
    }
    return f;
}

void report(const char* what, const char* unit, const std::vector<double>& app, const std::vector<double>& bare) {
    if (app.empty() || bare.empty()) {
        std::printf("%-12s no runs\n", what);
        return;
    }
    const auto [lo, hi] = std::minmax_element(app.begin(), app.end());
    const auto [blo, bhi] = std::minmax_element(bare.begin(), bare.end());
    std::printf("%-12s tavrel %.1f %s (min %.1f, max %.1f)  bare window %.1f %s (min %.1f, max %.1f)  ratio %.2f\n",
                what, median(app), unit, *lo, *hi, median(bare), unit, *blo, *bhi, median(app) / median(bare));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int runs = 9;
    bool steps = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--steps") steps = true;
        else runs = std::max(1, atoi(argv[i]));
    }
    const QString dir = QCoreApplication::applicationDirPath();
    const QString tavrel = QDir(dir).filePath(QStringLiteral("../tavrel"));
    const QString bareWindow = QDir(dir).filePath(QStringLiteral("bare_window"));

    // A user who finished onboarding, so that the first screen is "/main".
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QFile container(QDir(home.path()).filePath(QStringLiteral("Documents/tavrel.gs")));
    container.open(QIODevice::WriteOnly);
    container.write(R"({"finished_onboarding":"true"})");
    container.close();

    // A runtime folder of its own: the single-instance claim lives there, so a Tavrel already
    // running for this user (one started by hand, another bench) does not take over these starts.
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), QDir(home.path()).filePath(QStringLiteral("Documents")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TAVREL_REPORT_FIRST_FRAME"), QStringLiteral("1"));

    QProcessEnvironment appEnv = env;
    if (steps) appEnv.insert(QStringLiteral("TAVREL_STARTUP_TRACE"), QStringLiteral("1"));
    const QString loadBefore = loadAverage();
    runOnce(tavrel, appEnv);  // first start copies the databases; not counted
    std::vector<Sample> appRuns, baseline;
    for (int i = 0; i < runs; ++i) {
        appRuns.push_back(runOnce(tavrel, appEnv));
        baseline.push_back(runOnce(bareWindow, appEnv));
    }
    const Figures app = figuresOf(appRuns), bare = figuresOf(baseline);
    std::printf("platform %s, %zu of %d runs, load %s before and %s after\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), app.ms.size(), runs, qPrintable(loadBefore),
                qPrintable(loadAverage()));
    if (app.ms.empty() || bare.ms.empty()) std::printf("first frame  no runs\n");
    bench::reportRatio("first frame", app.ms, "bare window", bare.ms);
    report("memory", "MiB", app.rssMib, bare.rssMib);
    if (steps) {
        std::printf("tavrel ");
        reportSteps(appRuns);
        std::printf("bare window ");
        reportSteps(baseline);
    }
    return 0;
}
