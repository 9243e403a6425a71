// The roots tours over the real roots tab with the shipped data: its menu's "المساعدة" runs the
// home's tour (the search field) while no root is shown and the root's tour (the statistics row,
// the verse filter, the first surah heading) while one is, on a first and a second visit, by mouse
// and by keyboard, with a real key-value file; a picture of every step and of the "seen" dialog
// at 420 and 1280, light and dark.

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/roots/root_tutorial.tour.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/roots/screens/roots.screen.h"
#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "tests/app/presentation/coaching/tour_walk.h"
#include "tests/app/presentation/roots/root_page_fixture.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

using namespace app;
using namespace tour_testing;
using testing_support::runTask;

class RootsTourScreensTest : public roots_testing::RootPageTest {
protected:
    static void SetUpTestSuite() { SetUpThemedSuite(); }

    void SetUp() override {
        RootPageTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(dir.isValid());
        file = StorageProviderImpl::open(QStringLiteral("tours"), dir.path());
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(file));
        TutorialCoach::install();
        root->setLayoutDirection(Qt::RightToLeft);
    }
    void TearDown() override {
        if (auto* o = currentCoachOverlay()) o->stop();
        settle();
        delete tab;
        settle();
        // The runners go with the test: other suites expect the entries without a tour.
        ToolTutorial::runner() = {};
        RootsTour::runner() = {};
        MushafTutorial::runner() = {};
        platform::Registry::instance().remove<StorageProvider>({}, true);
        AppTheme::instance().mode = ThemeMode::light;
        RootPageTest::TearDown();
    }

    // The roots tab as the shell's "/main" page holds it.
    RootsScreen* openTab(int width) {
        root->resize(width, kHeight);
        settle();
        tab = new RootsScreen(nav().surfaceOf(nav().current().id));
        tab->setGeometry(0, 0, width, kHeight);
        tab->show();
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        for (int i = 0; i < 4; ++i) settle();
        return tab;
    }
    // Shows a root in the tab and waits for its header and, when wide, its verse list.
    void showRoot() {
        runTask(controller->search(QStringLiteral("قول"), WordCategory::root));
        testing_support::FakeService::waitUntil([&] {
            settle();
            // Below 840 the verses wait in their own tab: the statistics row is what shows.
            const bool wide = tab->width() >= 840;
            return tab->currentPane() == 2 && target(RootCoachKeys::statisticKey) &&
                   (!wide || (target(RootCoachKeys::ayahsKey) && target(RootCoachKeys::filterKey)));
        }, 20000);
        settle();
    }
    QWidget* target(const QString& key) const {
        QWidget* w = findCoachTarget(root.get(), key);
        return w && w->isVisible() ? w : nullptr;
    }
    static QString theme() { return AppTheme::instance().mode.peek() == ThemeMode::dark ? "dark" : "light"; }
    // The user works in the window, so it is the active one.
    bool help(By by) {
        QApplication::setActiveWindow(root.get());
        return chooseMenuEntry(tab->bar(), QString::fromUtf8("المساعدة"), by);
    }
    QString stored(const char* id) const { return file->getString(QString::fromLatin1(id)).value_or(QString()); }

    void walkHome(By by, const QString& tag) {
        ASSERT_TRUE(help(by));
        auto* o = currentCoachOverlay();
        ASSERT_TRUE(o);
        EXPECT_EQ(o->currentId(), "root.tour.search");
        expectStepLooksRight(target(RootKeys::searchKey), tag);
        shoot(root.get(), QStringLiteral("tour_roots_home_screen_%1.png").arg(tag));
        ASSERT_TRUE(pressStepButton("coach.next", by));
        EXPECT_FALSE(currentCoachOverlay());  // no control carries the index key
        EXPECT_EQ(stored("root.tour.search"), "true");
        EXPECT_EQ(stored("root.tour.index"), "");
    }
    // Walks the steps the tour shows, each on its control, and gives their ids.
    QStringList walkRoot(By by, const QString& tag) {
        QStringList walked;
        for (int i = 0; i < 3 && currentCoachOverlay(); ++i) {
            auto* o = currentCoachOverlay();
            const QString id = o->currentId();
            walked << id;
            const QString key = id == QLatin1String("root_statistic") ? RootCoachKeys::statisticKey
                                : id == QLatin1String("root_filter")  ? RootCoachKeys::filterKey
                                                                      : RootCoachKeys::ayahsKey;
            expectStepLooksRight(target(key), tag + id);
            shoot(root.get(), QStringLiteral("tour_root_%1_%2.png").arg(tag, id));
            if (!pressStepButton("coach.next", by)) {
                ADD_FAILURE() << tag.toStdString() << " " << id.toStdString();
                break;
            }
        }
        EXPECT_FALSE(currentCoachOverlay());
        return walked;
    }
    // Below 840 the verses are a tab of their own: the filter and the first surah show there.
    void showVersesTab() {
        auto* tabs = root->findChild<TabsRow*>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tab(1), Qt::LeftButton);
        testing_support::FakeService::waitUntil([&] {
            settle();
            return target(RootCoachKeys::ayahsKey) && target(RootCoachKeys::filterKey);
        }, 20000);
    }
    void forget() {
        for (const char* id : {"root.tour.search", "root_statistic", "root_filter", "root_ayahs"}) file->remove(QString::fromLatin1(id));
    }

    static constexpr int kHeight = 800;
    QTemporaryDir dir;
    std::shared_ptr<StorageProviderImpl> file;
    RootsScreen* tab = nullptr;
};

TEST_F(RootsTourScreensTest, TheHelpEntryRunsTheHomeTourThenTheRootTourAndAsksOnTheSecondVisit) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        for (const int width : {420, 1280}) {
            const QString tag = QStringLiteral("%1_%2").arg(theme()).arg(width);
            openTab(width);
            ASSERT_EQ(tab->currentPane(), 1);
            // The home: the search step alone, by mouse; a second visit asks, and "إلغاء" shows nothing.
            walkHome(By::mouse, tag);
            ASSERT_TRUE(help(By::keyboard));
            ASSERT_EQ(nav().current().name, "/confirm");
            shoot(root.get(), QStringLiteral("tour_roots_seen_dialog_%1.png").arg(tag));
            ASSERT_TRUE(answerSeenDialog(root.get(), false, By::keyboard));
            EXPECT_FALSE(currentCoachOverlay());

            // A root shown: its steps, by keyboard (below 840 the verses tab holds two of them);
            // the second visit asks, and "أريد رأيته مجدداََ" shows them again.
            showRoot();
            ASSERT_TRUE(target(RootCoachKeys::statisticKey)) << tag.toStdString();
            const bool narrow = width < 840;
            ASSERT_TRUE(help(By::keyboard));
            if (narrow) {
                EXPECT_EQ(walkRoot(By::keyboard, tag), QStringList{"root_statistic"});
                showVersesTab();
                ASSERT_TRUE(help(By::mouse));
                EXPECT_EQ(walkRoot(By::mouse, tag), (QStringList{"root_filter", "root_ayahs"}));
            } else {
                EXPECT_EQ(walkRoot(By::keyboard, tag), (QStringList{"root_statistic", "root_filter", "root_ayahs"}));
            }
            for (const char* id : {"root_statistic", "root_filter", "root_ayahs"}) EXPECT_EQ(stored(id), "true") << id;
            ASSERT_TRUE(help(By::mouse));
            shoot(root.get(), QStringLiteral("tour_root_seen_dialog_%1.png").arg(tag));
            ASSERT_TRUE(answerSeenDialog(root.get(), true, By::mouse));
            ASSERT_TRUE(currentCoachOverlay());
            if (!narrow) { EXPECT_EQ(currentCoachOverlay()->currentId(), "root_statistic"); }
            for (int i = 0; i < 3 && currentCoachOverlay(); ++i) ASSERT_TRUE(pressStepButton("coach.next", By::keyboard)) << i;
            EXPECT_FALSE(currentCoachOverlay());

            forget();
            delete tab;
            tab = nullptr;
            controller->clearSearch();
            settle();
        }
    }
}

TEST_F(RootsTourScreensTest, ALaterOnTheFilterStepShowsTheFilterAndTheVersesNextTime) {
    openTab(1280);
    showRoot();
    ASSERT_TRUE(help(By::mouse));
    ASSERT_TRUE(pressStepButton("coach.next", By::mouse));
    ASSERT_TRUE(currentCoachOverlay());
    EXPECT_EQ(currentCoachOverlay()->currentShape(), platform::CoachShape::circle);
    ASSERT_TRUE(pressStepButton("coach.later", By::keyboard));
    EXPECT_FALSE(currentCoachOverlay());
    EXPECT_EQ(stored("root_statistic"), "true");
    EXPECT_EQ(stored("root_filter"), "");
    ASSERT_TRUE(help(By::mouse));
    ASSERT_TRUE(currentCoachOverlay());  // no dialog: two steps are still unseen
    EXPECT_EQ(currentCoachOverlay()->currentId(), "root_filter");
}

}  // namespace
