/*
 * Saves pictures of the home, the daily harvest sheet and the membership cards for a person to
 * compare by eye. Each theme and width gives a guest home, a member home and three harvest sheets,
 * 40 pictures in all, followed by four level cards and the pending one. It runs on real time, so
 * the test sleeps while animations play and settles afterwards before grabbing.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "platform/time/clock.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"
#include "tests/support/shots.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace app;
using testing_support::saveShot;
using tree_testing::settle;

// Pictures for a person to look at: taken when TAVREL_SHOT_DIR is set.
TEST(RootsHomeShots, GuestAndMemberHomesTheHarvestAndTheCards) {
    // Checked before anything is installed or registered, so a skipped run leaves the shared state
    // untouched.
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "set TAVREL_SHOT_DIR to take the pictures";
    AppTheme::loadFonts();
    AppTheme::instance().install();
    learning_testing::LearningSession session;
    auto* learning = platform::Registry::instance().put(
        std::make_shared<LearningService>(std::make_shared<LearningRepository>(session.rest())));
    QList<ProgressLevel> list;
    const QList<TreeRoot> roots = tree_testing::sampleRoots(300);
    for (int i = 0; i < roots.size(); ++i) {
        ProgressLevel p;
        p.root = roots[i].root;
        // Indexes 0, 7, 14 and so on get 0.5, which mixes familiar roots in with the sample
        // levels.
        p.level = i % 7 == 0 ? 0.5 : double(roots[i].level);
        // Entries are one minute apart with the newest first, so the first n of the list are the n
        // most recent.
        p.updatedAt = QDateTime::currentDateTime().addSecs(-60 * i);
        list << p;
    }
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {390, 700, 1000, 1400}) {
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);
            session.signOut();
            learning->progress = std::nullopt;
            {
                EmptySearchScreen home;
                home.resize(width, 1000);
                home.show();
                settle(8);
                EXPECT_TRUE(saveShot(home.grab(), base + "-guest-home.png"));
            }
            session.signIn(7);
            learning->progress = list;
            {
                EmptySearchScreen home;
                home.resize(width, 1000);
                home.show();
                settle(8);
                // The sleep blocks this thread, and with it the event loop. The settle() after it
                // lets the waiting timers and repaints run before the picture is taken.
                QThread::msleep(1900);
                settle(8);
                EXPECT_TRUE(saveShot(home.grab(), base + "-member-home.png"));
            }
            // An empty harvest, one below the 10 given to the sheet, and one beyond it.
            for (const int n : {0, 4, 12}) {
                QList<ProgressLevel> today = list.mid(0, n);
                learning->progress = today;
                DailyHarvestSheet sheet(10);
                // Capped at 520: a 390 window keeps its width, while the wider ones share the same
                // sheet size.
                sheet.resize(std::min(width, 520), 600);
                sheet.show();
                settle(8);
                QThread::msleep(1300);
                settle(8);
                EXPECT_TRUE(saveShot(sheet.grab(), base + QStringLiteral("-harvest-%1.png").arg(n)));
            }
        }
    }
    for (const auto level : {HomeMembershipLevel::member, HomeMembershipLevel::silver, HomeMembershipLevel::gold, HomeMembershipLevel::diamond}) {
        // Gold gets 25 stars for a quarter-full bar. The others get 45, which fills the member and
        // silver bars and puts diamond at 45 / 56. The theme is still dark from the last pass of
        // the loop.
        VelvetMembershipCard card(level, level == HomeMembershipLevel::gold ? 25 : 45, std::nullopt, false);
        card.resize(380, VelvetMembershipCard::kHeight);
        card.show();
        QThread::msleep(800);
        settle(8);
        EXPECT_TRUE(saveShot(card.grab(), QStringLiteral("velvet-%1.png").arg(int(level))));
    }
    VelvetMembershipCard pending(HomeMembershipLevel::member, 0, std::nullopt, true);
    pending.resize(380, VelvetMembershipCard::kHeight);
    // Grabbed without show(), since grab() can render a hidden widget.
    EXPECT_TRUE(saveShot(pending.grab(), QStringLiteral("velvet-pending.png")));
    // The mode and the registry outlive this test, so both are put back for the ones that follow.
    AppTheme::instance().mode = ThemeMode::light;
    platform::Registry::instance().remove<LearningService>({}, true);
}
