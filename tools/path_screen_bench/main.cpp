// path_screen_bench: the first build of the learning path screen for a custom plan of 40 stages
// (24 roots each, a third of the plan learned), at 1400 wide (two panes) and at 899 (one pane):
// from making the screen to its rail painted, against a plain Qt reference of the same run (a
// scroll area of 40 framed rows, each with a title, a count line and a progress bar, painted).
//   path_screen_bench [--opens N] [--stages N]

#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "tools/bench/bench.h"
#include "tools/bench/path_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

using bench::PaintSpy;
using bench::spinUntil;

// The plain reference: the same rows as bare Qt widgets in a scroll area, shown and painted.
double referenceBuild(int stages, QSize size) {
    return bench::msOf([&] {
        QScrollArea area;
        area.setLayoutDirection(Qt::RightToLeft);
        area.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->addWidget(new QLabel(QStringLiteral("رحلتي")));
        for (int i = 0; i < stages; ++i) {
            auto* frame = new QFrame;
            frame->setFrameShape(QFrame::StyledPanel);
            auto* l = new QVBoxLayout(frame);
            l->addWidget(new QLabel(QStringLiteral("سورة %1").arg(i + 1)));
            l->addWidget(new QLabel(QStringLiteral("8 من 24 جذراً · بقي 16")));
            auto* bar = new QProgressBar;
            bar->setRange(0, 24);
            bar->setValue(8);
            l->addWidget(bar);
            col->addWidget(frame);
        }
        area.setWidget(content);
        PaintSpy spy;
        content->installEventFilter(&spy);
        area.resize(size);
        area.show();
        spinUntil([&] { return spy.paints > 0; });
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int opens = 9, stages = 40;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--opens" && i + 1 < args.size()) opens = args[++i].toInt();
        if (args[i] == "--stages" && i + 1 < args.size()) stages = args[++i].toInt();
    }
    bench::installStillTheme();
    bench::PathServices services;
    auto& paths = services.paths;
    auto& learning = services.learning;

    // The plan, its stages and their roots, and the learned third, held as if loaded.
    constexpr int kRoots = 24;
    app::LearningPlan plan;
    plan.id = 7;
    plan.name = QStringLiteral("رحلتي الخاصة");
    plan.type = QStringLiteral("CUSTOM");
    app::PlanResolvedStructure structure;
    structure.totalAvailableRoots = 1642;
    QList<app::ProgressLevel> progress;
    auto& state = paths->state(app::LearningPathPurpose::learn);
    for (int i = 0; i < stages; ++i) {
        app::PlanBlock b;
        b.id = 1000 + i;
        b.position = i + 1;
        b.rootTopicId = i + 1;
        b.title = QStringLiteral("سورة ") + QString::number(i + 1);
        b.effectiveRootsCount = kRoots;
        structure.blocks.append(b);
        QStringList roots;
        for (int r = 0; r < kRoots; ++r) {
            const QString root = QStringLiteral("ج%1-%2").arg(i).arg(r);
            roots << root;
            if (i < stages / 3) {
                app::ProgressLevel p;
                p.root = root;
                p.level = 3;
                progress << p;
            }
        }
        state.blockRoots.insert(*b.id, roots);
    }
    structure.coveredRootsCount = stages * kRoots;
    structure.remaining = app::PlanRemainingBlock{120};
    state.remainingRoots = QStringList{QStringLiteral("بقية")};
    learning->progress = progress;
    state.myPlans = QList<app::LearningPlan>{plan};
    state.activePlan = plan;
    state.activeStructure = structure;
    auto controller = std::make_shared<app::LearningPathController>(paths, learning, nullptr, app::LearningPathPurpose::learn);

    std::printf("path_screen_bench: first build of a path of %d stages to its painted rail (%d opens)\n", stages, opens);
    for (const QSize size : {QSize(1400, 1000), QSize(899, 1000)}) {
        std::vector<double> screen, reference;
        for (int i = 0; i < opens + 1; ++i) {
            const double ms = bench::msOf([&] {
                auto* s = new app::LearningPathScreen(controller.get());
                s->setLayoutDirection(Qt::RightToLeft);
                s->resize(size);
                s->show();
                app::PlanBody* body = s->planBody();
                PaintSpy spy;
                if (body) body->rail()->widget()->installEventFilter(&spy);
                spinUntil([&] { return spy.paints > 0; });
                if (!body || body->stageCards().size() != stages) std::fprintf(stderr, "the rail did not build\n");
                delete s;
            });
            const double ref = referenceBuild(stages, size);
            if (i == 0) continue;  // warm-up: fonts, icons and style sheets load once
            screen.push_back(ms);
            reference.push_back(ref);
            QCoreApplication::processEvents();
        }
        const QByteArray label = QStringLiteral("path %1 wide").arg(size.width()).toUtf8();
        bench::reportRatio(label.constData(), screen, "plain Qt rows", reference);
    }
    return 0;
}
