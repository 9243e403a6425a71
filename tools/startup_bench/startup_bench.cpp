// Start-up benchmark: the median time from process start to the first frame of "/main", and the
// resident memory then, against a bare Qt window started the same way.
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

void report(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> ms, rss;
    for (const Sample& s : samples) {
        if (s.ms < 0) continue;
        ms.push_back(s.ms);
        rss.push_back(s.rssKb);
    }
    std::printf("%-10s runs=%zu median-first-frame-ms=%.1f median-rss-mib=%.1f\n", name, ms.size(), median(ms),
                median(rss) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString tavrel = QDir(dir).filePath(QStringLiteral("../tavrel"));
    const QString bare = QDir(dir).filePath(QStringLiteral("bare_window"));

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
        baseline.push_back(runOnce(bare, env));
    }
    report("tavrel", appRuns);
    report("bare-qt", baseline);
    return 0;
}
