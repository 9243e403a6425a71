// The tools tour over the real tools screen and the progress page: started from their menus'
// "المساعدة" on a first and a second visit, by mouse and by keyboard, over the real dashboard
// cards, with a real key-value file; a picture of every step and of the "seen" dialog at 420 and
// 1280, light and dark.

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "app/presentation/tools/tools.screen.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "tests/app/presentation/coaching/tour_walk.h"
#include "tests/app/presentation/progress/progress_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {

using namespace app;
using namespace tour_testing;

// The ids in showing order, which are also the storage keys: walk() expects "true" under each one
// after its step, and forget() removes them so that a later round starts as a first visit. A new
// step has to be added here and to the cards list in walk() at the same position.
const char* const kStepIds[] = {"tools.tour.heatmap", "tools.tour.chart", "tools.tour.group"};

// Puts a real store in a temporary folder behind the registry, then opens either the tools tab or
// the progress page for the same signed-in learner. The store lasts for the whole test, so a test
// that goes round by theme or width calls visitTwice() and then forget() in each round.
class ToolsTourScreensTest : public progress_testing::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // A skip in the base SetUp() returns from that function alone, so this one has to stop by
        // itself before it uses what the base may not have built.
        if (IsSkipped()) return;
        ASSERT_TRUE(dir.isValid());
        file = StorageProviderImpl::open(QStringLiteral("tours"), dir.path());
        // The registry is asked for the interface, so the pointer is cast up. Both pointers share
        // one object, which lets the test read through file just what the tour wrote.
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(file));
        TutorialCoach::install();
        // With motion reduced a step's cut-out is in place after settle(), so walk() can measure
        // it without waiting for an animation.
        AppTheme::instance().reduceMotion = true;
        root->nav().setRoutes({navtest::page(QStringLiteral("/main")), toolsSectionPage(ToolsSection::progress)});
        navtest::resultOf(root->nav().offAll(QStringLiteral("/main")));
        settle();
        learner();
    }
    void TearDown() override {
        // The tour is stopped while the cards it points at still exist; the tab is deleted after
        // that.
        if (auto* o = currentCoachOverlay()) o->stop();
        settle();
        // Null when the test used just the progress page or has deleted its tab already, and
        // deleting null does nothing.
        delete tab;
        settle();
        // The runners go with the test: other suites expect the entries without a tour.
        ToolTutorial::runner() = {};
        RootsTour::runner() = {};
        MushafTutorial::runner() = {};
        ProgressTest::TearDown();
    }

    // A signed-in learner with some roots learned and two goals.
    void learner() {
        auth->signIn();
        testing_support::runTask(index->loadRoots());
        QList<std::pair<QString, double>> levels;
        // Steps of 7 pick roots from across the list and the modulo wraps them: with 100 roots, i
        // = 15 gives 105 % 100 = 5. The levels run 1, 2, 3, 4 and start again. An empty list ends
        // the loop before the modulo could divide by zero.
        for (int i = 0; i < 60 && i < index->allRoots.size(); ++i) levels.append({*index->allRoots[i * 7 % index->allRoots.size()].root, 1.0 + i % 4});
        for (const auto& [r, l] : levels) progressRows << testing_support::progressRow(r, l);
        setProgress(levels);
        QList<GroupModel> groups;
        groups << GroupModel::fromJson(progress_testing::groupJson(QString::fromUtf8("مجموع الكلمات"), true, 120, 40, QStringLiteral("mosque")))
               << GroupModel::fromJson(progress_testing::groupJson(QString::fromUtf8("الأنبياء"), true, 50, 12, QStringLiteral("mosque")));
        groupService->groups.assignAll(groups);
    }

    // The tools tab as the shell's "/main" page holds it, with its board up (wide and signed in).
    ToolsScreen* openToolsTab(int width) {
        // The window gets its size before the tab is built, so the tab starts out at the width
        // under test.
        root->resize(width, kHeight);
        settle();
        QWidget* page = root->nav().surfaceOf(root->nav().current().id);
        tab = new ToolsScreen(page);
        tab->setGeometry(0, 0, width, kHeight);
        tab->show();
        activate();
        waitForCards();
        return tab;
    }
    // The progress page of its own, as the narrow tools tab opens it.
    ToolsSectionScreen* openProgressPage(int width, int height = kHeight) {
        root->resize(width, height);
        navtest::resultOf(root->nav().push(QStringLiteral("/tools/progress")));
        settle();
        activate();
        // Null when the push built no such page, so a caller has to check the result before using
        // it.
        auto* page = root->findChild<ToolsSectionScreen*>(toolsSectionPageName(ToolsSection::progress));
        waitForCards();
        return page;
    }
    void activate() {
        root->activateWindow();
        // activateWindow() is a request to the window system, while this call takes effect at
        // once. Without an active window QApplication::focusWidget() is null, and the keyboard
        // half of the tests would have nothing to press.
        QApplication::setActiveWindow(root.get());
        settle();
    }
    void waitForCards() {
        // The search covers the whole window, so the visibility test keeps a hidden card from
        // ending the wait.
        testing_support::FakeService::waitUntil([&] {
            for (auto* j : root->findChildren<WordsJourneyCard*>())
                if (j->isVisible() && !j->isLoading()) return true;
            return false;
        }, 20000);
        settle();
    }
    QWidget* card(const QString& key) const { return findCoachTarget(root.get(), key); }
    static QString theme() { return AppTheme::instance().mode.peek() == ThemeMode::dark ? "dark" : "light"; }

    // Runs the whole tour from the entry: the three steps in order, each on its card, pictured.
    void walk(FloatingAppBar* bar, By by, const QString& tag) {
        const ToolTourKeys keys;
        // cards[i] belongs to kStepIds[i], so both lists must keep the same order.
        const QString cards[] = {keys.heatmap, keys.chart, keys.group};
        for (int i = 0; i < 3; ++i) {
            // Asked for anew in each round because a press may end the tour. A failed ASSERT
            // leaves walk() alone, and its caller goes on.
            auto* o = currentCoachOverlay();
            ASSERT_TRUE(o) << tag.toStdString() << " step " << i;
            EXPECT_EQ(o->currentId(), kStepIds[i]);
            // pressStepButton() tabs onward from the focused widget, so the keyboard walk depends
            // on this starting point.
            EXPECT_EQ(QApplication::focusWidget(), stepButton("coach.next")) << "the step's next button takes the keys";
            expectStepLooksRight(card(cards[i]), tag + QString::number(i));
            shoot(root.get(), QStringLiteral("tour_tools_%1_%2.png").arg(tag).arg(i));
            ASSERT_TRUE(pressStepButton("coach.next", by)) << tag.toStdString() << " step " << i;
        }
        EXPECT_FALSE(currentCoachOverlay());
        for (const char* id : kStepIds) EXPECT_EQ(file->getString(QString::fromLatin1(id)), QStringLiteral("true")) << id;
        Q_UNUSED(bar);
    }
    void forget() {
        for (const char* id : kStepIds) file->remove(QString::fromLatin1(id));
    }

    // First visit: the tour, walked by one input; second visit: the dialog, its "no", then its
    // "yes" and the tour again by the other input.
    void visitTwice(const std::function<FloatingAppBar*()>& bar, const QString& tag) {
        const QString help = QString::fromUtf8("المساعدة");
        // The bar is fetched again at each use. If its page has gone, the callback can give null
        // and chooseMenuEntry() returns false.
        ASSERT_TRUE(chooseMenuEntry(bar(), help, By::mouse));
        walk(bar(), By::mouse, tag);

        ASSERT_TRUE(chooseMenuEntry(bar(), help, By::keyboard));
        EXPECT_FALSE(currentCoachOverlay());
        ASSERT_EQ(root->nav().current().name, "/confirm");
        shoot(root.get(), QStringLiteral("tour_tools_seen_dialog_%1.png").arg(tag));
        ASSERT_TRUE(answerSeenDialog(root.get(), false, By::keyboard));
        EXPECT_FALSE(currentCoachOverlay());

        // The "no" changed nothing in the store, so the same entry asks again.
        ASSERT_TRUE(chooseMenuEntry(bar(), help, By::keyboard));
        ASSERT_TRUE(answerSeenDialog(root.get(), true, By::mouse));
        ASSERT_TRUE(currentCoachOverlay());
        EXPECT_EQ(currentCoachOverlay()->currentId(), kStepIds[0]);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(pressStepButton("coach.next", By::keyboard)) << i;
        EXPECT_FALSE(currentCoachOverlay());
    }

    static constexpr int kHeight = 800;
    QTemporaryDir dir;
    std::shared_ptr<StorageProviderImpl> file;
    // Set by openToolsTab(). A test that deletes the tab itself must set this back to null, or
    // TearDown() would delete it a second time.
    ToolsScreen* tab = nullptr;
};

TEST_F(ToolsTourScreensTest, TheToolsTabsHelpEntryRunsTheTourOverItsCardsAndThenAsks) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        ToolsScreen* s = openToolsTab(1280);
        ASSERT_TRUE(s->isBoardMode());
        visitTwice([s] { return s->appBar(); }, QStringLiteral("tab_%1_1280").arg(theme()));
        forget();
        delete tab;
        tab = nullptr;
        settle();
    }
}

TEST_F(ToolsTourScreensTest, TheProgressPagesHelpEntryRunsTheTourOverItsOwnCards) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        for (const int width : {420, 1280}) {
            ToolsSectionScreen* page = openProgressPage(width);
            ASSERT_TRUE(page);
            // The navigator owns this page, so the callback holds a QPointer, which turns null
            // once the page is destroyed.
            QPointer<ToolsSectionScreen> alive(page);
            visitTwice([alive] { return alive ? alive->bar() : nullptr; }, QStringLiteral("page_%1_%2").arg(theme()).arg(width));
            forget();
            // Back to "/main", so that the next round pushes a page built at its own width.
            root->nav().pop();
            settle();
        }
    }
}

TEST_F(ToolsTourScreensTest, TheChartStepBringsTheGoalsCardOnScreenInTheNarrowList) {
    openProgressPage(420, 560);
    QWidget* goals = card(ToolTourKeys{}.group);
    ASSERT_TRUE(goals);
    const auto onScreen = [&] {
        // The position is worked out at each call, so the same check gives a new answer after the
        // list has scrolled. The whole card must lie inside the window, not just a part of it.
        const QRect r(goals->mapTo(root.get(), QPoint(0, 0)), goals->size());
        return root->rect().contains(r);
    };
    EXPECT_FALSE(onScreen());  // below the fold in one column
    auto* page = root->findChild<ToolsSectionScreen*>(toolsSectionPageName(ToolsSection::progress));
    ASSERT_TRUE(chooseMenuEntry(page->bar(), QString::fromUtf8("المساعدة"), By::mouse));
    ASSERT_TRUE(pressStepButton("coach.next", By::mouse));
    // The first press passes the heatmap and this one the chart, which is the press that scrolls
    // the list to the goals card.
    ASSERT_TRUE(pressStepButton("coach.next", By::mouse));
    ASSERT_TRUE(currentCoachOverlay());
    EXPECT_EQ(currentCoachOverlay()->currentId(), "tools.tour.group");
    EXPECT_TRUE(onScreen());
    expectStepLooksRight(goals, QStringLiteral("goals"));
}

}  // namespace
