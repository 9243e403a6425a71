// The star celebration on a virtual clock: what it celebrates (only stars earned while it
// watches, one overlay per star, in catalogue order), when each overlay closes, and its pulses.

#include "app/data/services/achievements.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/membership/star_celebration.service.h"
#include "app/presentation/membership/star_celebration.widget.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

// n days of `perDay` roots each, learned at noon from 2026-01-01 on.
QList<ProgressHistoryItem> historyOf(int days, int perDay) {
    QList<ProgressHistoryItem> items;
    for (int d = 0; d < days; ++d)
        for (int i = 0; i < perDay; ++i) {
            // Noon UTC stays on the same date in zones from -12 to +11, so the items of one day
            // are not split or moved by a local date.
            const QDateTime at(QDate(2026, 1, 1).addDays(d), QTime(12, 0), Qt::UTC);
            // Ids stay distinct up to 1000 roots a day: item 24 of day 2 gets 2024. The root names
            // carry both numbers too, so no root is learned twice.
            items << ProgressHistoryItem::fromJson(QJsonObject{{"id", d * 1000 + i},
                                                               {"level", 2},
                                                               {"root", QJsonObject{{"root", QStringLiteral("ج%1-%2").arg(d).arg(i)}}},
                                                               {"learned_at", at.toString(Qt::ISODate)}});
        }
    return items;
}

// Runs the real learning, sources, achievements and celebration services over data that the tests
// assign straight to learning. SetUp stops short of the celebration service: a test first sets
// what the learner already has, calls start(), then changes the history to earn stars. Time moves
// through turn(), and overlay() reads what is on top of the stack.
class StarCelebrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        AppTheme::instance().reduceMotion = false;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(800, 600);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        haptics = std::make_shared<testing_support::RecordingHaptics>();
        // Recording the pulses lets a test compare their number, order and strength.
        platform::Registry::instance().put<HapticBackend>(std::static_pointer_cast<HapticBackend>(haptics));
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        auth.signIn(42);
        // No repository is given: progress and history come from the tests' own assignments.
        learning = std::make_unique<LearningService>(nullptr);
        sources = std::make_unique<AchievementSourcesService>(nullptr, &auth);
        achievements = std::make_unique<AchievementsService>(std::static_pointer_cast<StorageProvider>(kv), sources.get(),
                                                              learning.get(), &auth);
        achievements->onInit();
    }
    void TearDown() override {
        // The celebration service holds bare pointers to the other services and shows its overlays
        // on the root, so it goes before them.
        service.reset();
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        AppTheme::instance().reduceMotion = false;
    }
    void start() {
        service = std::make_unique<StarCelebrationService>(learning.get(), sources.get(), achievements.get(), &auth);
        service->onInit();
    }
    // Lets zero-delay timers and resumed coroutines run.
    void turn(qint64 ms = 0) {
        // Two rounds, because settling may resume a coroutine that starts a zero-delay timer; the
        // second advance fires that timer without moving the time.
        clock.advance(ms);
        navtest::settle();
        clock.advance(0);
        navtest::settle();
    }
    // Null when the top page is something else, which is how the tests see that an overlay has
    // closed.
    StarCelebrationView* overlay() const {
        QWidget* s = root->nav().surfaceOf(root->nav().current().id);
        return s ? qobject_cast<StarCelebrationView*>(s) : nullptr;
    }
    // The overlays shown, by (badge id, star), each closed after `closeAfterMs`.
    QList<std::pair<QString, int>> watchOverlays(qint64 closeAfterMs = StarCelebrationView::kAutoCloseMs) {
        QList<std::pair<QString, int>> seen;
        // The limit keeps an overlay that fails to close from hanging the test: it would be listed
        // up to 20 times and fail the comparison.
        for (int guard = 0; guard < 20; ++guard) {
            turn();
            StarCelebrationView* v = overlay();
            if (!v) break;
            // Read before time moves on, since the view may be gone once it closes.
            seen.append({v->badge().spec().id, v->star()});
            turn(closeAfterMs);
        }
        return seen;
    }

    platform::VirtualClock clock;
    // Installed before the services and widgets are made and removed after they are destroyed, so
    // their timers run on the virtual clock.
    platform::ScopedClock useClock{clock};
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::RecordingHaptics> haptics;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    testing_support::TestAuth auth;
    std::unique_ptr<LearningService> learning;
    std::unique_ptr<AchievementSourcesService> sources;
    std::unique_ptr<AchievementsService> achievements;
    std::unique_ptr<StarCelebrationService> service;
};

}  // namespace

TEST_F(StarCelebrationTest, StarsAlreadyHeldAtStartUpAreNotCelebrated) {
    // An empty list means progress is loaded with nothing in it. Left unset, nothing would be
    // counted, as NoCountWithoutProgress shows.
    learning->progress = QList<ProgressLevel>{};
    learning->history = historyOf(3, 10);  // a star on each of the three history badges
    start();
    EXPECT_EQ(service->lastSeen().value("streak"), 1);
    EXPECT_EQ(service->queued(), 0);
    EXPECT_TRUE(watchOverlays().isEmpty());
    // Their floors are stored all the same.
    turn();
    EXPECT_EQ(achievements->floors().value("best_day"), 1);
}

TEST_F(StarCelebrationTest, NewStarsOfOneRecountShowOneAfterTheOtherInCatalogueOrder) {
    learning->progress = QList<ProgressLevel>{};
    // One root on one day earns no star, so start() records zeros and whatever comes later is new.
    learning->history = historyOf(1, 1);
    start();
    learning->history = historyOf(3, 25);  // streak 1, best day 1 → 2, committed 1
    const auto shown = watchOverlays();
    // A badge that gains two stars gets two overlays, lower star first, before the next badge has
    // its turn. 25 roots in a day pass the best-day marks at 10 and 25.
    const QList<std::pair<QString, int>> expected{{"streak", 1}, {"best_day", 1}, {"best_day", 2}, {"committed", 1}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(service->isDraining());
}

TEST_F(StarCelebrationTest, AnOverlayClosesAtItsTimeOrAtATap) {
    learning->progress = QList<ProgressLevel>{};
    learning->history = historyOf(1, 1);
    start();
    learning->history = historyOf(1, 50);  // best day 0 → 3: three overlays
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->headline(), QStringLiteral("★ كسبت نجمتك الأولى!"));
    EXPECT_EQ(overlay()->badgeLine(), QStringLiteral("وسام يوم الإنجاز"));
    // One millisecond short, so that the next step pins the closing time exactly.
    turn(StarCelebrationView::kAutoCloseMs - 1);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->star(), 1);  // still open 1 ms before its time
    turn(1);
    // A further turn with no time passing, for the next overlay to come up after the first has
    // closed.
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->star(), 2);
    // The clock stands still around this tap, so the second overlay can't have closed by its
    // timer.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(20, 20));
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->star(), 3);  // the tap closed the second at once
    EXPECT_EQ(overlay()->headline(), QStringLiteral("★ كسبت نجمتك الثالثة!"));
    // The third overlay gets its full time from its own opening; the tap on the second doesn't
    // shorten it.
    turn(StarCelebrationView::kAutoCloseMs);
    turn();
    EXPECT_FALSE(overlay());
}

TEST_F(StarCelebrationTest, TheMedalWobblesPopsAndTheTextRisesWithPulses) {
    learning->progress = QList<ProgressLevel>{};
    learning->history = historyOf(1, 1);
    start();
    learning->history = historyOf(1, 10);
    turn();
    ASSERT_TRUE(overlay());
    const QList<HapticImpact> firstPulse{HapticImpact::medium};
    EXPECT_EQ(haptics->impacts, firstPulse);
    // Steps land on the pulses: medium at 0, 220 and 440 ms, heavy at 700 ms.
    turn(220);
    turn(220);
    EXPECT_EQ(haptics->impacts.size(), 3);
    turn(260);
    const QList<HapticImpact> all{HapticImpact::medium, HapticImpact::medium, HapticImpact::medium, HapticImpact::heavy};
    EXPECT_EQ(haptics->impacts, all);
    // 700 ms is 0.35 of the way, which puts the whole animation at 2000 ms; the tolerance allows
    // about 40 ms.
    EXPECT_NEAR(overlay()->progress(), 0.35, 0.02);
    // At 2700 ms the animation is over but the overlay is still open, so its end state can be
    // read.
    turn(2000);
    EXPECT_DOUBLE_EQ(overlay()->progress(), 1.0);
    // The curves: the wobble fades by 35 %, the pop peaks at 42 %, the text is in place by 77 %.
    EXPECT_DOUBLE_EQ(StarCelebrationView::wobbleAt(0), 0);
    EXPECT_NEAR(StarCelebrationView::wobbleAt(0.35), 0, 1e-12);
    EXPECT_DOUBLE_EQ(StarCelebrationView::popAt(0.33), 1);
    // The peak is 1 + 0.14 * 0.825 = 1.1155, a little under the full 0.14 of growth.
    EXPECT_NEAR(StarCelebrationView::popAt(0.42), 1 + 0.14 * (1 - 0.175), 1e-9);
    EXPECT_DOUBLE_EQ(StarCelebrationView::popAt(1), 1);
    EXPECT_DOUBLE_EQ(StarCelebrationView::textOpacityAt(0.42), 0);
    EXPECT_DOUBLE_EQ(StarCelebrationView::textOpacityAt(0.77), 1);
}

TEST_F(StarCelebrationTest, WithReducedMotionTheEndStateShowsWithoutPulses) {
    // Set before the overlay opens, so that it starts at progress 1.0.
    AppTheme::instance().reduceMotion = true;
    learning->progress = QList<ProgressLevel>{};
    learning->history = historyOf(1, 1);
    start();
    learning->history = historyOf(1, 10);
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_DOUBLE_EQ(overlay()->progress(), 1.0);
    turn(1000);
    EXPECT_TRUE(haptics->impacts.isEmpty());
    // Together with the 1000 ms above this makes the full closing time: reduced motion drops the
    // animation and the pulses, not the wait.
    turn(StarCelebrationView::kAutoCloseMs - 1000);
    turn();
    EXPECT_FALSE(overlay());
}

TEST_F(StarCelebrationTest, ASignInChangePrimesAgainAndAnUnreadyBadgeIsForgotten) {
    learning->progress = QList<ProgressLevel>{};
    learning->history = historyOf(1, 1);
    start();
    // The badge has no star yet but is in the map with 0: a key there means the badge was counted,
    // not that it earned something.
    ASSERT_TRUE(service->lastSeen().contains("best_day"));
    // The history goes: its badges are not ready and leave the map.
    learning->history = std::nullopt;
    // Read without a turn, so the recount has to happen during the assignment itself.
    EXPECT_FALSE(service->lastSeen().contains("best_day"));
    // Back with a star: primed, not celebrated.
    learning->history = historyOf(1, 10);
    EXPECT_EQ(service->lastSeen().value("best_day"), 1);
    EXPECT_TRUE(watchOverlays().isEmpty());
    // Another account: nothing seen, and its first count celebrates nothing.
    auth.signIn(43);
    // Dropping and raising the flag gives the service a sign-in change to react to, and the map is
    // empty straight after it.
    auth.isLoggedIn = false;
    auth.isLoggedIn = true;
    EXPECT_TRUE(service->lastSeen().isEmpty());
    // Two best-day stars at once for the new account, yet they are its first count and so become
    // the baseline.
    learning->history = historyOf(3, 25);
    EXPECT_TRUE(watchOverlays().isEmpty());
    EXPECT_EQ(service->lastSeen().value("best_day"), 2);
}

TEST_F(StarCelebrationTest, NoCountWithoutProgress) {
    // Progress stays unset throughout; this history would otherwise earn stars on three badges.
    learning->history = historyOf(3, 25);
    start();
    EXPECT_TRUE(service->lastSeen().isEmpty());
    // A later change of history doesn't start the count either while progress is missing.
    learning->history = historyOf(3, 50);
    EXPECT_TRUE(service->lastSeen().isEmpty());
    EXPECT_TRUE(watchOverlays().isEmpty());
}
