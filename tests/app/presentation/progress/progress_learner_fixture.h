#pragma once
// A learner for the dashboard's whole-screen tests: signed in with 20,000 history items over the
// last 400 days (the first 60 on the last five days, so the streak is real), 900 roots with
// levels, seven system groups and an active plan whose open stage has 24 roots. Also pictures of
// a widget for a person to look at, in the current theme. The days are a fixed week's, at noon
// with real timers: a run across midnight would move "today" between the history and the screen.

#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/shifted_clock.h"
#include "tests/support/shots.h"

#include <QRandomGenerator>
#include <QScrollArea>
#include <QUrlQuery>

namespace progress_testing {

class ProgressLearnerTest : public ProgressTest {
protected:
    static constexpr int kHistoryItems = 20000;

    void experienced() {
        auth->signIn();
        QRandomGenerator random(7);
        testing_support::runTask(index->loadRoots());
        const QList<RootModel> all = index->allRoots;
        const QDateTime now = platform::Clock::current().now();
        QJsonArray rows;
        for (int i = 0; i < kHistoryItems; ++i) {
            const QString root = *all[random.bounded(int(all.size()))].root;
            const double level = QList<double>{0, 1, 2, 3, 4, 0.5}[random.bounded(6)];
            const int daysAgo = i < 60 ? i % 5 : int(random.bounded(400));
            rows << historyRow(i + 1, root, level, now.addDays(-daysAgo).addSecs(-random.bounded(30000)));
        }
        historyRows = rows;
        // The sweep reads the history page by page, as the service pages it.
        service.on("GET", "/v2/progress/history", [this](const FakeRequest& req) {
            ++historyRequests;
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
        // Six icons of the set, then a name it does not hold (the book stands in).
        const QStringList icons = islamicIconNames();
        for (int i = 0; i < 7; ++i) {
            const QString icon = i < 6 ? icons.value(i * 5 % int(icons.size())) : QStringLiteral("no-such-icon");
            groups << GroupModel::fromJson(groupJson(QString::fromUtf8(names[i]), true, 40 + i * 13, 5 + i * 9, icon));
        }
        groupService->groups.assignAll(groups);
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

    QString mode() const { return AppTheme::instance().mode.peek() == ThemeMode::dark ? "dark" : "light"; }
    // Lets animations and loads end, then keeps a picture named after the theme.
    QImage shoot(QWidget* w, const QString& name) {
        settle();
        QTest::qWait(50);
        settle();
        const QImage shot = w->grab().toImage();
        testing_support::saveShot(shot, name + "-" + mode() + ".png");
        return shot;
    }
    // The section's scrolling list at its full length, so that a picture shows every card.
    static void showWhole(QScrollArea* area, int width) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->resize(width, 900);
        settle();
        QWidget* content = area->widget();
        for (int i = 0; i < 3; ++i) {
            const int h = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
            area->resize(width, std::max(900, h));
            settle();
        }
    }
    static bool journeyLoaded(QWidget* in) {
        auto* j = in->findChild<WordsJourneyCard*>();
        return j && !j->isLoading();
    }

    int historyRequests = 0;
    testing_support::ShiftedClock clock{testing_support::middayOf(QDate(2026, 6, 17))};
    platform::ScopedClock scopedClock{clock};
};

}  // namespace progress_testing
