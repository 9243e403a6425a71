// bench_table: runs the `*_bench` programs beside it, each as often as its plan below says (with
// its own arguments and environment: the mushaf's turns at 1x and at 2x, its page mode and its
// text-size drag), and prints one table of what they report against a reference of the same run:
// the figure (median, min–max), the reference, the ratio of the medians, the budget and whether
// the figure is over it or within.
//
//   bench_table [--only TEXT] [--timeout SECONDS] [--load]
//
// --only runs the runs whose bench name or label holds TEXT; --timeout stops a run after that long
// (600 s by default; a stopped run gets a row that says so, beside the figures it printed);
// --load prints the machine's load before each run. A bench beside it that the plan does not
// name runs once without arguments, its figures without a budget ("?"). Every run is offscreen
// unless QT_QPA_PLATFORM says otherwise.
//
// Budgets, set for each figure by name in the plan (the first rule of its run that matches):
//   frame  16 ms: anything that must land inside one frame (a frame, a keystroke, a step, a
//          tick), over when its median or its slowest sample is above;
//   turn   8 ms: a mushaf page turn, over when its median or its slowest is above;
//   wait   100 ms: anything a user waits on (a first paint, a load, a deal, a capture), over
//          when its median is above;
//   ratio  a ratio to the reference (the page paints against their direct glyph runs, the first
//          frame against a bare window), over when the ratio of the medians is above;
//   info   no budget: the whole work of an animation whose frames are judged on their own rows,
//          or the app against another of its own figures.
// Only lines in bench::reportRatio's format count.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <vector>

namespace {

enum class Kind { frame, turn, wait, ratio, info, none };

struct Budget {
    Kind kind = Kind::none;
    double value = 0;
};

constexpr Budget kFrame{Kind::frame, 16};
constexpr Budget kTurn{Kind::turn, 8};
constexpr Budget kWait{Kind::wait, 100};
constexpr Budget kInfo{Kind::info, 0};
constexpr Budget ratio(double x) { return {Kind::ratio, x}; }

// A figure whose name starts with `figure` (and whose reference starts with `reference`, when
// given) gets `budget`; an empty figure matches every name.
struct Rule {
    const char* figure;
    Budget budget;
    const char* reference = "";
};

struct Run {
    const char* bench;
    QStringList args;
    QStringList env;  // NAME=VALUE
    std::vector<Rule> rules;
    QString label() const {
        QStringList parts{QString::fromLatin1(bench)};
        for (const QString& e : env) parts << e;
        return (parts + args).join(QLatin1Char(' '));
    }
};

const std::vector<Run>& plan() {
    static const std::vector<Run> runs = {
        // A new round and the seek board's first paint are waited on; its frames are frames.
        {"board_games_bench",
         {},
         {},
         {{"pulse frame", kFrame}, {"whole settled frame", kFrame}, {"frame drawing", kFrame}, {"", kWait}}},
        {"certificate_viewer_bench", {}, {}, {{"viewer first paint", kWait}, {"viewer frame", kFrame}}},
        {"chat_bench", {}, {}, {{"answer_delta", kFrame}, {"last 50 of 500 deltas", kFrame}, {"load", kWait}}},
        // The turn's whole work spreads over its frames; the longest of them is what stutters.
        // The download runs behind the page; what each of its progress signals costs the page is
        // taken out of a frame.
        {"downloads_bench", {}, {}, {{"per-ayah download", kInfo}, {"reciter page per signal", kFrame}}},
        {"flashcards_turn_bench", {}, {}, {{"deck turn", kInfo}, {"longest frame", kFrame}}},
        // The page's first paint (one sample, with the process's first text) is told apart from
        // the drift frames.
        {"games_frame_bench", {}, {}, {{"backdrop first paint", kInfo}, {"backdrop frame", kFrame}, {"letter wheel trace", kFrame}}},
        {"games_bench", {}, {}, {{"", kWait}}},
        {"group_learning_bench", {}, {}, {{"browse keystroke", kFrame}, {"hub progress change", kFrame}}},
        {"groups_bench", {}, {}, {{"picker keystroke", kFrame}, {"progress group paint", kWait}}},
        {"heatmap_bench", {}, {}, {{"first paint", kWait}, {"hover change", kFrame}, {"search per keystroke", kFrame}}},
        {"journey_bench", {}, {}, {{"first card", kWait}}},
        // A card is built while the deck moves to it: inside a frame.
        {"journey_frame_bench", {}, {}, {{"drag frame", kFrame}, {"build one", kFrame}, {"repaint one", kFrame}}},
        // The progress tab waits on the history sweep: the pages of a local service, most of
        // whose time is the service's and the transfer's, judged against plain GETs of them.
        {"learning_bench", {}, {}, {{"history sweep", ratio(1.25)}, {"outbox load", kWait}}},
        {"leaderboard_bench", {}, {}, {{"scroll frame", kFrame}, {"page into the list", kFrame}}},
        // The time to rest is how long the layout moves, frames that are judged on their own row.
        {"letter_games_bench", {}, {}, {{"crossword viewport paint", kFrame}, {"crossword cell paint", kFrame}, {"", kWait}}},
        {"map_graph_bench",
         {},
         {},
         {{"simulation step", kFrame}, {"frame work while settling", kFrame}, {"time to rest", kInfo}, {"paint at rest", kFrame}}},
        {"membership_bench", {}, {}, {{"carousel frame", kFrame}, {"medal drag frame", kFrame}}},
        {"mushaf_bench",
         {"--turns", "--dpr", "1"},
         {"QT_SCALE_FACTOR=1"},
         {{"page paint cold", ratio(1.3)}, {"page paint warm", ratio(0.5)}, {"turn to", kTurn}, {"jump to", kTurn}}},
        {"mushaf_bench",
         {"--turns", "--dpr", "2"},
         {"QT_SCALE_FACTOR=2"},
         {{"page paint cold", ratio(1.3)}, {"page paint warm", ratio(0.5)}, {"turn to", kTurn}, {"jump to", kTurn}}},
        {"mushaf_bench",
         {"--mode-turns"},
         {"QT_SCALE_FACTOR=2"},
         {{"turn, warmed up", kInfo, "turn, no warm-up"}, {"turn,", kTurn}}},
        {"mushaf_bench", {"--scale-drag"}, {}, {{"scale step", kFrame}, {"frame", kFrame}}},
        {"path_screen_bench", {}, {}, {{"path", kWait}}},
        {"prayer_bench", {}, {}, {{"map pan frame", kFrame}, {"countdown tick", kFrame}}},
        {"prayer_tools_bench", {}, {}, {{"azkar first load", kWait}, {"calendar month change", kFrame}}},
        {"progress_bench", {}, {}, {{"history statistics", kWait}, {"log day index", kWait}, {"tier relayout", kFrame}}},
        {"review_bench", {}, {}, {{"keystroke", kFrame}}},
        {"root_index_bench", {}, {}, {{"filter rebuilt", kFrame}, {"global search, last hit", kWait}, {"global search, longest stall", kFrame}}},
        {"root_index_screen_bench", {}, {}, {{"first painted index", kWait}, {"table scroll", kFrame}, {"groups + spine scroll", kFrame}}},
        // Expanding all is waited on until the view holds its cards; each of its frames is a frame.
        {"root_page_bench",
         {},
         {},
         {{"expand all to every card in view", kWait}, {"expand all", kFrame}, {"frames after expand all", kFrame}, {"scroll frames", kFrame}}},
        {"roots_home_bench", {}, {}, {{"open", kWait}, {"slide frame", kFrame}}},
        {"roots_bench", {}, {}, {{"keystroke", kFrame}, {"search", kWait}}},
        {"roots_tree_bench", {}, {}, {{"tree ", kFrame}}},
        {"search_field_bench", {}, {}, {{"keystroke", kFrame}}},
        {"share_bench", {}, {}, {{"keystroke", kFrame}, {"frame after a keystroke", kFrame}, {"fit 2:282", kFrame}, {"", kWait}}},
        {"sort_games_bench", {}, {}, {{"", kWait}}},
        {"startup_bench", {}, {}, {{"first frame", ratio(1.5)}}},
        {"tools_tab_bench", {}, {}, {{"first show", kWait}, {"section switch", kFrame}, {"star field", kFrame}}},
        {"topic_filter_bench", {}, {}, {{"picker keystroke", kFrame}}},
        {"tours_bench", {}, {}, {{"", kWait}}},
        {"word_image_bench", {}, {}, {{"search keystroke", kFrame}, {"launcher first paint", kWait}}},
        // Each query's keystrokes through the index, against the plain scan of the word table.
        {"word_search_bench", {}, {}, {{"", kFrame}}},
    };
    return runs;
}

struct Row {
    QString run, name, reference;
    double median = 0, min = 0, max = 0, refMedian = 0, ratio = 0;
};

Budget budgetFor(const Run& run, const Row& r) {
    for (const Rule& rule : run.rules)
        if (r.name.startsWith(QLatin1String(rule.figure)) && r.reference.startsWith(QLatin1String(rule.reference)))
            return rule.budget;
    return {};
}

// Over, and on what: the median, the slowest sample or the ratio; empty when within.
QString overOn(const Budget& b, const Row& r) {
    switch (b.kind) {
    case Kind::frame:
    case Kind::turn:
        if (r.median > b.value) return QStringLiteral("OVER");
        return r.max > b.value ? QStringLiteral("OVER (max)") : QString();
    case Kind::wait: return r.median > b.value ? QStringLiteral("OVER") : QString();
    case Kind::ratio: return r.ratio > b.value ? QStringLiteral("OVER") : QString();
    case Kind::info:
    case Kind::none: return {};
    }
    return {};
}

QString budgetText(const Budget& b) {
    switch (b.kind) {
    case Kind::ratio: return QStringLiteral("%1x").arg(b.value);
    case Kind::info: return QStringLiteral("-");
    case Kind::none: return QStringLiteral("?");
    default: return QStringLiteral("%1 ms").arg(b.value);
    }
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
    std::vector<Run> runs;
    QStringList missing;
    for (const Run& r : plan())
        if (here.exists(QString::fromLatin1(r.bench))) runs.push_back(r);
        else if (!missing.contains(QString::fromLatin1(r.bench))) missing << QString::fromLatin1(r.bench);
    std::vector<QByteArray> unplanned;  // names kept alive for the runs that point at them
    for (const QFileInfo& f : here.entryInfoList({QStringLiteral("*_bench")}, QDir::Files | QDir::Executable, QDir::Name)) {
        const QByteArray name = f.fileName().toLatin1();
        bool planned = false;
        for (const Run& r : plan()) planned |= name == r.bench;
        if (!planned && f.fileName() != self) unplanned.push_back(name);
    }
    for (const QByteArray& name : unplanned) runs.push_back({name.constData(), {}, {}, {}});
    std::erase_if(runs, [&](const Run& r) { return !only.isEmpty() && !r.label().contains(only); });
    if (runs.empty()) {
        std::fprintf(stderr, "no *_bench programs to run in %s\n", qPrintable(here.path()));
        return 1;
    }

    std::vector<std::pair<Row, Budget>> rows;
    QStringList notes;  // runs with no figure against a reference, stopped or failed
    for (const Run& run : runs) {
        const QString label = run.label();
        if (showLoad) std::fprintf(stderr, "%s (load %s)\n", qPrintable(label), qPrintable(loadNow()));
        else std::fprintf(stderr, "%s\n", qPrintable(label));
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setWorkingDirectory(here.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen unless the caller chose a platform: a bench that does not choose one itself
        // would look for a display.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& e : run.env) env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
        p.start(here.filePath(QString::fromLatin1(run.bench)), run.args);
        const bool ended = p.waitForFinished(timeoutS * 1000);
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        int found = 0;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = kRatioLine.match(line);
            if (!m.hasMatch()) continue;
            Row r;
            r.run = label;
            r.name = m.captured(1).trimmed();
            r.median = m.captured(2).toDouble();
            r.min = m.captured(3).toDouble();
            r.max = m.captured(4).toDouble();
            r.reference = m.captured(5).trimmed();
            r.refMedian = m.captured(6).toDouble();
            r.ratio = m.captured(7).toDouble();
            rows.emplace_back(r, budgetFor(run, r));
            ++found;
        }
        if (!ended) notes << label + QStringLiteral(": stopped after %1 s").arg(timeoutS);
        else if (p.exitStatus() != QProcess::NormalExit) notes << label + QStringLiteral(": crashed");
        else if (p.exitCode() != 0) notes << label + QStringLiteral(": exit %1").arg(p.exitCode());
        if (ended && found == 0) notes << label + QStringLiteral(": no figure against a reference");
    }

    std::printf("%-52s %-30s %24s  %-22s %9s %8s %7s  %s\n", "run", "figure", "median (min-max) ms", "reference",
                "ref ms", "ratio", "budget", "");
    int over = 0, unbudgeted = 0;
    for (const auto& [r, b] : rows) {
        const QString verdict = overOn(b, r);
        over += !verdict.isEmpty();
        unbudgeted += b.kind == Kind::none;
        const QString figure = QStringLiteral("%1 (%2-%3)").arg(r.median, 0, 'f', 2).arg(r.min, 0, 'f', 1).arg(r.max, 0, 'f', 1);
        const char* status = b.kind == Kind::none ? "no budget" : b.kind == Kind::info ? "" : "within";
        std::printf("%-52s %-30s %24s  %-22s %9.2f %8.2f %7s  %s\n", qPrintable(r.run.left(52)), qPrintable(r.name.left(30)),
                    qPrintable(figure), qPrintable(r.reference.left(22)), r.refMedian, r.ratio, qPrintable(budgetText(b)),
                    verdict.isEmpty() ? status : qPrintable(verdict));
    }
    for (const QString& n : notes) std::printf("%s\n", qPrintable(n));
    for (const QString& m : missing) std::printf("%s: not built\n", qPrintable(m));
    std::printf("%zu figures, %d over budget, %d without a budget; %zu notes; load %s\n", rows.size(), over, unbudgeted,
                size_t(notes.size()), qPrintable(loadNow()));
    return 0;
}
