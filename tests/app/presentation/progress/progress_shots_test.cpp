// Pictures of the dashboard for a person to look at, light and dark: written only when
// TAVREL_SHOT_DIR names a folder. A signed-in learner with a long history, and a new one.

#include "app/presentation/progress/progress_tab_body.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/progress/widgets/goals_overview_card.widget.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/shots.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <QScrollArea>

namespace progress_testing {

class ProgressShotsTest : public ProgressTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "no TAVREL_SHOT_DIR";
        ProgressTest::SetUp();
        AppTheme::instance().reduceMotion = true;
    }
    // 20,000 history items over the last 400 days, 900 roots with levels, seven system groups.
    void experienced() {
        auth->signIn();
        QRandomGenerator random(7);
        const QList<RootModel> all = [&] {
            runTaskIndex();
            return index->allRoots;
        }();
        QList<ProgressHistoryItem> history;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 20000; ++i) {
            ProgressHistoryItem item;
            item.root = all[random.bounded(int(all.size()))].root;
            item.level = QList<double>{0, 1, 2, 3, 4, 0.5}[random.bounded(6)];
            const int daysAgo = i < 60 ? i % 5 : int(random.bounded(400));
            item.learnedAt = now.addDays(-daysAgo).addSecs(-random.bounded(30000));
            history.append(item);
        }
        QJsonArray rows;
        for (int i = 0; i < history.size(); ++i)
            rows << historyRow(i + 1, *history[i].root, *history[i].level, *history[i].learnedAt);
        historyRows = rows;
        service.on("GET", "/v2/progress/history", [this](const FakeRequest& req) {
            const QUrlQuery q(QString::fromLatin1(req.rawQuery));
            const int page = q.queryItemValue("page").toInt(), limit = q.queryItemValue("limit").toInt();
            QJsonArray slice;
            for (int i = (page - 1) * limit; i < std::min<int>(page * limit, historyRows.size()); ++i) slice << historyRows[i];
            return FakeResponse::json(QJsonObject{{"data", slice}, {"meta", QJsonObject{{"total", historyRows.size()}}}});
        });
        QList<std::pair<QString, double>> levels;
        for (int i = 0; i < 900; ++i) levels.append({*all[i * 3 % all.size()].root, QList<double>{1, 2, 3, 4, 0.5}[i % 5]});
        for (const auto& [r, l] : levels) progressRows << testing_support::progressRow(r, l);
        setProgress(levels);
        testing_support::runTask(learning->fetchProgressHistory());
        QList<GroupModel> groups;
        const char* names[] = {"مجموع الكلمات", "أسماء الله الحسنى", "الأنبياء", "العبادات", "الأخلاق", "الجنة والنار", "الطبيعة"};
        for (int i = 0; i < 7; ++i)
            groups << GroupModel::fromJson(groupJson(QString::fromUtf8(names[i]), true, 40 + i * 13, 5 + i * 9, QStringLiteral("mosque")));
        tools->groups.assignAll(groups);
        LearningPathState& learn = paths->state(LearningPathPurpose::learn);
        LearningPlan plan;
        plan.id = 1;
        learn.activePlan = plan;
        PlanResolvedStructure structure;
        PlanBlock block;
        block.id = 5;
        block.title = QStringLiteral("جذور الصلاة والزكاة");
        block.position = 2;
        block.effectiveRootsCount = 24;
        structure.blocks = {block};
        learn.activeStructure = structure;
        QStringList stageRoots;
        for (int i = 0; i < 24; ++i) stageRoots << levels[i].first;
        learn.blockRoots.insert(5, stageRoots);
    }
    void runTaskIndex() {
        testing_support::runTask(index->loadRoots());
    }
    QString mode() const { return AppTheme::instance().mode.peek() == ThemeMode::dark ? "dark" : "light"; }
    void shoot(QWidget* w, const QString& name) {
        settle();
        QTest::qWait(50);
        settle();
        testing_support::saveShot(w->grab(), name + "-" + mode() + ".png");
    }
    QWidget* dashboard(int width) {
        auto* area = static_cast<QScrollArea*>(progressSectionBody(root.get(), 0));
        area->setLayoutDirection(Qt::RightToLeft);
        area->resize(width, 900);
        area->show();
        FakeService::waitUntil([&] {
            auto* j = area->findChild<WordsJourneyCard*>();
            return j && !j->isLoading();
        }, 20000);
        resizeDashboard(area, width);
        return area;
    }
    // The whole list, not just the first screen.
    void resizeDashboard(QWidget* d, int width) {
        auto* area = static_cast<QScrollArea*>(d);
        area->resize(width, 900);
        settle();
        QWidget* content = area->widget();
        area->resize(width, std::max(900, content->sizeHint().height()));
        settle();
    }
};

TEST_F(ProgressShotsTest, Dashboard) {
    experienced();
    // One dashboard, widened across its tiers as a window would be, in both themes.
    QWidget* d = dashboard(600);
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = m;
        for (int w : {600, 700, 900, 1280, 1400}) {
            resizeDashboard(d, w);
            shoot(d, QStringLiteral("dashboard-%1").arg(w));
        }
        for (int w : {420, 1000}) {
            auto* s = new StatisticsScreen(root.get());
            s->setLayoutDirection(Qt::RightToLeft);
            s->resize(w, 800);
            s->show();
            shoot(s, QStringLiteral("statistics-%1").arg(w));
            delete s;
        }
    }
    delete d;
}

TEST_F(ProgressShotsTest, LearningLogModesAndViews) {
    experienced();
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = m;
        const std::pair<LearningLogMode, int> modes[] = {
            {LearningLogMode::stacked, 560}, {LearningLogMode::column, 560}, {LearningLogMode::split, 1100}};
        for (const auto& [mode, width] : modes) {
            auto* log = mount(new LearningLogCard(mode), width);
            log->resize(width, log->sizeHint().height());
            for (auto view : {LearningLogCard::RootsView::list, LearningLogCard::RootsView::grid, LearningLogCard::RootsView::details}) {
                log->setView(view);
                log->resize(width, log->sizeHint().height());
                shoot(log, QStringLiteral("log-%1-%2").arg(int(mode)).arg(int(view)));
            }
            if (mode == LearningLogMode::split) {
                log->toggleFormat();
                log->resize(width, log->sizeHint().height());
                shoot(log, QStringLiteral("log-split-week"));
                root->resize(1100, 900);
                log->setView(LearningLogCard::RootsView::grid);
                log->showRootCard(log->rootItems().value(0), log->shownRoots().value(0).first, log->shownRoots().value(0).second);
                QTest::qWait(1500);
                settle();
                testing_support::saveShot(root->grab(), QStringLiteral("flip-card-") + this->mode() + ".png");
                if (auto* overlay = root->findChild<RootFlipCardOverlay*>()) overlay->dismiss();
                QTest::qWait(600);
            }
            delete log;
        }
    }
}

TEST_F(ProgressShotsTest, NewLearnerAndEmptyGoals) {
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = m;
        QWidget* d = dashboard(900);
        shoot(d, "new-learner-900");
        delete d;
        auto* goals = mount(new GoalsOverviewCard, 420);
        goals->resize(420, goals->sizeHint().height());
        shoot(goals, "goals-empty");
        delete goals;
    }
}

}  // namespace progress_testing
