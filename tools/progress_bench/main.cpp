// progress_bench: the progress dashboard's figures from a history of 20,000 items (the hero's
// six-week statistics and the learning log's day index), and the relayout when the window
// crosses a tier (two columns to rows and back), each against a plain reference of the same run
// (one pass over the items into a hash of dates; a bare layout of six frames moved between a
// column and a row).
// A relayout is one frame as the window makes it: the resize, the layout it posts, and one paint
// of what changed into the window's backing store (no second paint of the whole window). The plain
// window first takes both widths once, untimed (the process's first wider window costs the same
// whichever window draws it).
//   progress_bench [--items N] [--runs N] [--grab-again]
// --grab-again grabs the whole window once more after each relayout's frame, as this bench once
// measured it (a second paint that no frame on screen makes).

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/progress/progress_history_stats.h"
#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QRandomGenerator>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QList<app::ProgressHistoryItem> history(int n) {
    QRandomGenerator random(11);
    const QDateTime now = QDateTime::currentDateTime();
    QList<app::ProgressHistoryItem> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        app::ProgressHistoryItem item;
        item.root = QStringLiteral("ج%1").arg(random.bounded(1642));
        item.level = random.bounded(5);
        item.learnedAt = now.addSecs(-qint64(random.bounded(400 * 86400)));
        items.append(item);
    }
    return items;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// One frame of a window resized to `width`: the resize, the layouts it posts, and the paint of
// the backing store that follows them.
void resizeFrame(QWidget& window, int width) {
    window.resize(width, window.height());
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    int n = 20000, runs = 15;
    bool grabAgain = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !std::strcmp(argv[i], "--items")) n = std::atoi(argv[i + 1]);
        if (i + 1 < argc && !std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--grab-again")) grabAgain = true;
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;

    const QList<app::ProgressHistoryItem> items = history(n);
    std::vector<double> stats, index, reference;
    for (int r = 0; r < runs; ++r) {
        stats.push_back(bench::msOf([&] { app::ProgressHistoryStats::fromItems(items); }));
        index.push_back(bench::msOf([&] { app::learningLogIndex(items); }));
        reference.push_back(bench::msOf([&] {
            QHash<QDate, int> days;
            for (const auto& item : items) ++days[item.learnedAt->date()];
        }));
    }
    std::printf("%d history items, %d runs\n", n, runs);
    bench::reportRatio("history statistics", stats, "one pass of dates", reference);
    bench::reportRatio("log day index", index, "one pass of dates", reference);

    QScrollArea area;
    area.setWidgetResizable(true);
    area.setLayoutDirection(Qt::RightToLeft);
    auto* body = new app::ProgressTabBody;
    area.setWidget(body);
    area.resize(1000, 900);
    area.show();
    settle();
    QScrollArea plain;
    plain.setWidgetResizable(true);
    auto* frames = new QWidget;
    plain.setWidget(frames);
    QList<QFrame*> cards;
    for (int i = 0; i < 6; ++i) {
        auto* f = new QFrame(frames);
        f->setFrameShape(QFrame::StyledPanel);
        f->setMinimumHeight(120 + i * 20);
        cards << f;
    }
    plain.resize(1000, 900);
    plain.show();
    settle();
    // The plain window goes once through both widths untimed: the process's first window of a
    // new width grows its heap and starts the painter's helper threads, which whichever window is
    // timed first would otherwise pay in its first frame. The dashboard's first switch stays cold.
    resizeFrame(plain, 1200);
    resizeFrame(plain, 1000);
    settle();
    std::vector<double> relayout, plainRelayout, after;
    bench::PaintCounter bodyPaints(body), plainPaints(frames);
    for (int r = 0; r < runs; ++r) {
        const int w = r % 2 ? 1000 : 1200;  // two columns, then rows
        const int before = bodyPaints.paints, plainBefore = plainPaints.paints;
        relayout.push_back(bench::msOf([&] {
            resizeFrame(area, w);
            if (grabAgain) area.grab();
        }));
        plainRelayout.push_back(bench::msOf([&] {
            delete frames->layout();
            QBoxLayout* l = r % 2 ? static_cast<QBoxLayout*>(new QVBoxLayout(frames)) : new QHBoxLayout(frames);
            for (QFrame* f : cards) l->addWidget(f);
            resizeFrame(plain, w);
            if (grabAgain) plain.grab();
        }));
        if (bodyPaints.paints == before || plainPaints.paints == plainBefore) {
            std::fprintf(stderr, "a relayout painted nothing\n");
            return 1;
        }
        // What the frame left to the event loop runs before the next one, timed apart.
        after.push_back(bench::msOf(settle));
    }
    std::printf("dashboard painted %d times in %d relayouts; the loop's work after them: median %.2f ms, max %.2f ms\n",
                bodyPaints.paints, runs, bench::median(after), *std::max_element(after.begin(), after.end()));
    bench::reportRatio("tier relayout", relayout, "plain relayout", plainRelayout);
    return 0;
}
