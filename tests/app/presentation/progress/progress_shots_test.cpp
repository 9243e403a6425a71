// Pictures of the dashboard for a person to look at, light and dark: written only when
// TAVREL_SHOT_DIR names a folder. A signed-in learner with a long history, and a new one.

#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/progress/widgets/goals_overview_card.widget.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_learner_fixture.h"

#include <QScrollArea>

namespace progress_testing {

// Renders the dashboard, the statistics screen, the learning log and the empty goals card to image
// files, in the light and the dark theme. SetUp() skips every test unless a picture folder is
// named. Each test sets the theme, builds or resizes a widget and hands it to shoot(), which
// settles it, grabs it and saves it under the given name plus the theme. Widgets are deleted once
// their pictures are taken.
class ProgressShotsTest : public ProgressLearnerTest {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "no TAVREL_SHOT_DIR";
        ProgressLearnerTest::SetUp();
        AppTheme::instance().reduceMotion = true;
    }
    // Shows the section first, then gives the journey card up to 20 seconds to load, and only then
    // stretches the area to its full content height. The returned widget is that scroll area,
    // which resizeDashboard() relies on when it casts back.
    QWidget* dashboard(int width) {
        auto* area = static_cast<QScrollArea*>(progressSectionBody(root.get(), 0));
        area->setLayoutDirection(Qt::RightToLeft);
        area->resize(width, 900);
        area->show();
        FakeService::waitUntil([&] { return journeyLoaded(area); }, 20000);
        resizeDashboard(area, width);
        return area;
    }
    void resizeDashboard(QWidget* d, int width) { showWhole(static_cast<QScrollArea*>(d), width); }
};

TEST_F(ProgressShotsTest, Dashboard) {
    experienced();
    // One dashboard, widened across its tiers as a window would be, in both themes.
    QWidget* d = dashboard(600);
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = m;
        // With the tier bounds at 752 and 1072, widths 600 and 700 give the single column, 900
        // gives two columns, and 1280 and 1400 give rows.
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
                // Each view can need another height, so the card is fitted again before every
                // picture.
                log->resize(width, log->sizeHint().height());
                // The enum values go into the file name as numbers, so reordering either enum
                // renames the pictures.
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
                // The overlay lives under root, so root is grabbed instead of the log. The loop
                // variable mode hides the method of that name, hence this->mode().
                testing_support::saveShot(root->grab(), QStringLiteral("flip-card-") + this->mode() + ".png");
                if (auto* overlay = root->findChild<RootFlipCardOverlay*>()) overlay->dismiss();
                QTest::qWait(600);
            }
            delete log;
        }
    }
}

// Without a call to experienced(), the dashboard is drawn from the fixture's starting state.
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
