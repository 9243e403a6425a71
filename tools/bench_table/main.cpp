// bench_table: runs every `*_bench` program beside it in turn and prints one table of what they
// report against a reference of the same run: the figure (median, min–max), the reference, the
// ratio of the medians, the budget and whether the figure is over it or within.
//
//   bench_table [--only TEXT] [--timeout SECONDS] [--load]
//
// --only runs the benches whose name holds TEXT; --timeout stops a bench after that long (600 s
// by default; a stopped bench gets a row that says so); --load prints the machine's load before
// each bench. A bench that reports no figure against a reference gets one row that says so.
//
// Budgets: a frame, a keystroke or a step 16 ms; a page turn 8 ms; anything a user waits on
// (a first paint, a load, a journey's first card, a capture) 100 ms; the page paints against
// their direct glyph runs a ratio (warm 0.5×, cold 1.3×). The first row of the table that names
// a figure sets its budget.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Budget {
    const char* words;  // a part of the figure's name
    double value;
    bool ratio;  // a ratio to the reference rather than milliseconds
};

// First match wins.
constexpr Budget kBudgets[] = {
    {"page paint warm", 0.5, true},
    {"page paint cold", 1.3, true},
    {"deck turn", 24 * 16, false},  // the whole turn: 24 frames of 16 ms
    {"turn to", 8, false},
    {"turn,", 8, false},
    {"first", 100, false},
    {"load", 100, false},
    {"capture", 100, false},
    {"fit", 100, false},
    {"to rest", 100, false},
    {"download", 100, false},
    {"send", 100, false},
    {"open", 100, false},
    {"frame", 16, false},
    {"keystroke", 16, false},
    {"step", 16, false},
    {"tick", 16, false},
    {"change", 16, false},
    {"switch", 16, false},
    {"delta", 16, false},
    {"drag", 16, false},
    {"trace", 16, false},
    {"scroll", 16, false},
    {"turn", 16, false},
};
constexpr double kDefaultBudgetMs = 100;

struct Row {
    QString bench, name, reference;
    double median = 0, min = 0, max = 0, refMedian = 0, ratio = 0;
};

std::optional<Budget> budgetFor(const QString& name) {
    for (const Budget& b : kBudgets)
        if (name.contains(QLatin1String(b.words), Qt::CaseInsensitive)) return b;
    return std::nullopt;
}

// The line every bench prints through bench::reportRatio.
const QRegularExpression kRatioLine(QStringLiteral(
    R"(^(.+?)\s+(-?[\d.]+) ms \(min (-?[\d.]+), max (-?[\d.]+)\)\s+vs (.+?)\s+(-?[\d.]+) ms \(min -?[\d.]+, max -?[\d.]+\)\s+ratio (-?[\d.]+)\s*$)"));

QString loadNow() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString only;
    int timeoutS = 600;
    bool showLoad = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--only") && i + 1 < args.size()) only = args[++i];
        else if (args[i] == QLatin1String("--timeout") && i + 1 < args.size()) timeoutS = args[++i].toInt();
        else if (args[i] == QLatin1String("--load")) showLoad = true;
    }
    const QDir here(QCoreApplication::applicationDirPath());
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QStringList benches;
    for (const QFileInfo& f : here.entryInfoList({QStringLiteral("*_bench")}, QDir::Files | QDir::Executable, QDir::Name))
        if (f.fileName() != self && (only.isEmpty() || f.fileName().contains(only))) benches << f.fileName();
    if (benches.isEmpty()) {
        std::fprintf(stderr, "no *_bench programs in %s\n", qPrintable(here.path()));
        return 1;
    }

    std::vector<Row> rows;
    QStringList silent;  // benches with no figure against a reference
    for (const QString& bench : benches) {
        if (showLoad) std::fprintf(stderr, "%s (load %s)\n", qPrintable(bench), qPrintable(loadNow()));
        else std::fprintf(stderr, "%s\n", qPrintable(bench));
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setWorkingDirectory(here.path());
        p.start(here.filePath(bench), {});
        const bool ended = p.waitForFinished(timeoutS * 1000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        int found = 0;
        for (const QString& line : lines) {
            const QRegularExpressionMatch m = kRatioLine.match(line);
            if (!m.hasMatch()) continue;
            Row r;
            r.bench = bench;
            r.name = m.captured(1).trimmed();
            r.median = m.captured(2).toDouble();
            r.min = m.captured(3).toDouble();
            r.max = m.captured(4).toDouble();
            r.reference = m.captured(5).trimmed();
            r.refMedian = m.captured(6).toDouble();
            r.ratio = m.captured(7).toDouble();
            rows.push_back(r);
            ++found;
        }
        if (!ended) silent << bench + QStringLiteral(" (stopped after %1 s)").arg(timeoutS);
        else if (p.exitCode() != 0 && found == 0) silent << bench + QStringLiteral(" (exit %1)").arg(p.exitCode());
        else if (found == 0) silent << bench;
    }

    std::printf("%-26s %-30s %24s  %-24s %9s %8s %7s  %s\n", "bench", "figure", "median (min-max) ms", "reference",
                "ref ms", "ratio", "budget", "");
    int over = 0;
    for (const Row& r : rows) {
        const std::optional<Budget> b = budgetFor(r.name);
        const double budget = b ? b->value : kDefaultBudgetMs;
        const bool ratio = b && b->ratio;
        const bool isOver = ratio ? r.ratio > budget : r.median > budget;
        over += isOver;
        const QString figure = QStringLiteral("%1 (%2-%3)").arg(r.median, 0, 'f', 2).arg(r.min, 0, 'f', 1).arg(r.max, 0, 'f', 1);
        const QString budgetText = ratio ? QStringLiteral("%1x").arg(budget) : QStringLiteral("%1 ms").arg(budget);
        std::printf("%-26s %-30s %24s  %-24s %9.2f %8.2f %7s  %s\n", qPrintable(r.bench), qPrintable(r.name.left(30)),
                    qPrintable(figure), qPrintable(r.reference.left(24)), r.refMedian, r.ratio, qPrintable(budgetText),
                    isOver ? "OVER" : "within");
    }
    for (const QString& s : silent) std::printf("%-26s %s\n", qPrintable(s.section(QLatin1Char(' '), 0, 0)),
                                                qPrintable(QStringLiteral("no figure against a reference") +
                                                           (s.contains(QLatin1Char(' ')) ? QLatin1Char(' ') + s.section(QLatin1Char(' '), 1) : QString())));
    std::printf("%zu figures, %d over budget, %lld benches without a reference figure; load %s\n", rows.size(), over,
                qint64(silent.size()), qPrintable(loadNow()));
    return 0;
}
