// Start-up benchmark: the time from process start to the first frame of "/main", and the resident
// memory then, against a bare Qt window started the same way, in turns within one run: medians,
// min and max, and the ratio of the medians.
//
//   startup_bench [runs]     (default 9; offscreen unless QT_QPA_PLATFORM is set)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample {
    double ms = -1;
    double rssKb = -1;
};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Sample runOnce(const QString& program, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("first-frame-ms=([0-9.]+) rss-kb=([0-9]+)")).match(out);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

struct Figures {
    std::vector<double> ms, rssMib;
};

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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), QDir(home.path()).filePath(QStringLiteral("Documents")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TAVREL_REPORT_FIRST_FRAME"), QStringLiteral("1"));

    runOnce(tavrel, env);  // first start copies the databases; not counted
    std::vector<Sample> appRuns, baseline;
    for (int i = 0; i < runs; ++i) {
        appRuns.push_back(runOnce(tavrel, env));
        baseline.push_back(runOnce(bareWindow, env));
    }
    const Figures app = figuresOf(appRuns), bare = figuresOf(baseline);
    std::printf("platform %s, %zu of %d runs\n", qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), app.ms.size(),
                runs);
    report("first frame", "ms", app.ms, bare.ms);
    report("memory", "MiB", app.rssMib, bare.rssMib);
    return 0;
}
