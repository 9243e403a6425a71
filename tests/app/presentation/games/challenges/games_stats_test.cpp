/*
 * Drives the games statistics controller, the hub's card and standing section, and the details
 * screen against a fake service held by GamesWorld. A test shapes the server's answers, calls
 * start with an account id or with nullopt for a signed-out player, then creates the controller,
 * which the widgets follow. Loads are either run to their end with runTask or awaited with until
 * when a widget or a click sets them off; settle lets the widgets catch up before their state is
 * read. The registry and the theme are shared by the whole process, so what a test changes there
 * by hand it also puts back.
 */
#include "tests/app/presentation/games/challenges/games_world.h"

#include "app/data/services/game_points.service.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/games/games.tab.h"
#include "app/presentation/games/stats/games_stats_card.h"
#include "app/presentation/games/stats/games_stats_details.screen.h"
#include "app/presentation/games/stats/stats_panel.widget.h"
#include "tests/support/user_input.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace app;
using namespace games_testing;
using testing_support::runTask;

namespace {

// One entry of the answer's "games" list. The key doubles as the name, so a test that cares about
// the displayed name has to build its own object.
QJsonObject gameStat(const QString& key, int rounds, int total, int best) {
    return QJsonObject{{"key", key}, {"name", key}, {"rounds", rounds}, {"total_points", total}, {"best_points", best}};
}

}  // namespace

// Counts the statistics requests to tell a load that ran from one that was held back: 1 after the
// first load, still 1 after the throttled call, 2 after the forced refresh, 3 after the failure
// has lifted the throttle.
TEST(GamesStatsControllerTest, AFullLoadThrottlesForTwoMinutesAndAFailedOneDoesNot) {
    GamesWorld w;
    w.start(7);
    GamesStatsController* c = w.stats();
    EXPECT_TRUE(c->isReady.peek());
    EXPECT_TRUE(c->signedIn.peek());
    runTask(c->ensureLoaded());
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 1);
    // The controller asks for just the three places the podium shows, not the whole board.
    EXPECT_EQ(w.session.service.requests("GET", "/v2/challenges/leaderboard/overall").last().query().queryItemValue("limit"), "3");
    runTask(c->ensureLoaded());
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 1);
    // Only the leaderboard breaks; the statistics route goes on answering. A load counts as full
    // only when both parts succeed.
    w.session.service.on("GET", "/v2/challenges/leaderboard/overall",
                         [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    // refreshAll goes out although the last full load is seconds old, which ensureLoaded would
    // have taken as a reason to skip.
    runTask(c->refreshAll());
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 2);
    // The earlier success doesn't count any more: with no time of a full load kept, the next
    // ensureLoaded has nothing to throttle on and asks again.
    EXPECT_FALSE(c->lastFullLoad());
    runTask(c->ensureLoaded());
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 3);
}

// The points service outlives the session, so its totals have to be cleared on sign-out or the
// next player would see the previous account's points.
TEST(GamesStatsControllerTest, TheAccountsPointsGoWithASignOut) {
    GamesWorld w;
    w.start(7);
    auto& registry = platform::Registry::instance();
    // Registered before the refresh, because the load is what fills in the total. The 300 expected
    // below comes from the world's own default statistics.
    registry.put<GamePointsService>(std::make_shared<GamePointsService>());
    runTask(w.stats()->refreshAll());
    EXPECT_EQ(registry.find<GamePointsService>()->totalPoints.peek(), 300);
    runTask(w.auth->logout());
    // Gives whatever reacts to the sign-out time to run before the points are read.
    w.settle();
    EXPECT_EQ(registry.find<GamePointsService>()->totalPoints.peek(), 0);
    EXPECT_EQ(registry.find<GamePointsService>()->lastRoundPoints.peek(), 0);
    // The registry lives on after this test; a service left in it would be found by the tests that
    // follow.
    registry.remove<GamePointsService>({}, true);
}

// Statistics asked for before a round was saved may not include it, so a save in the middle of a
// load must lead to another pass rather than be swallowed by the one under way.
TEST(GamesStatsControllerTest, ARoundSavedDuringALoadMakesItRunAgain) {
    GamesWorld w;
    w.start(7);
    GamesStatsController* c = w.stats();
    int statsCalls = 0;
    // Replaces the world's own handler for this route, hence the body taken from w.server.stats.
    // Changing lastResult inside the handler places the save exactly between the first request and
    // its answer; the counter keeps later passes from setting off yet another.
    w.session.service.on("GET", "/v2/challenges/me/stats", [&](const FakeRequest&) {
        // A round reaches the service while the first statistics are on their way.
        if (++statsCalls == 1) w.challenges->lastResult = std::optional<SaveChallengeRoundResult>(SaveChallengeRoundResult{});
        return FakeResponse::json(w.server.stats);
    });
    runTask(c->refreshAll());
    w.settle();
    // At least two, not exactly two: the rule is that a second pass happens, not how many the
    // controller needs.
    EXPECT_GE(statsCalls, 2);
    EXPECT_TRUE(c->lastFullLoad());
}

TEST(GamesStatsControllerTest, BreakdownBestsRankAndCountFollowTheirRules) {
    GamesWorld w;
    // Six games: three with rounds and three without. Anagram and crossword tie at 100 points,
    // "zzz_new" is a key the app doesn't know, and root_grid was played but has a best of 0.
    w.server.stats = QJsonObject{
        {"totals", QJsonObject{{"total_rounds", 9}, {"total_points", 640}}},
        {"games", QJsonArray{gameStat("anagram", 2, 100, 60), gameStat("crossword", 3, 100, 80), gameStat("zzz_new", 0, 0, 0),
                             gameStat("quranic_sort", 0, 0, 0), gameStat("word_wheel", 0, 0, 0), gameStat("root_grid", 1, 40, 0)}}};
    w.server.overallRows = GamesWorld::rows(5);
    // The player's own row carries rank 0, the service's way here of giving no place.
    w.server.me = boardRow(0, 7, "me", 10);
    w.start(7);
    GamesStatsController* c = w.stats();
    // Before any answer the count comes from the app's own list of games; after the load it is the
    // number of games the service sent, 6.
    EXPECT_EQ(c->challengeCount(), 13);
    runTask(c->refreshAll());
    const auto b = c->breakdown();
    ASSERT_EQ(b.played.size(), 3);
    // With equal totals, crossword (3 rounds, best 80) goes ahead of anagram (2 rounds, best 60),
    // though the answer lists anagram first.
    EXPECT_EQ(b.played[0].key, "crossword");
    EXPECT_EQ(b.played[1].key, "anagram");
    // Unplayed games don't keep the answer's order either: word_wheel moves to the front and the
    // unknown "zzz_new" goes to the end.
    EXPECT_EQ(b.unplayed[0].key, "word_wheel");
    EXPECT_EQ(b.unplayed.last().key, "zzz_new");
    // A best of 0 is not a best: of the three played games only anagram and crossword have one to
    // show.
    EXPECT_EQ(c->serverBests().size(), 2);
    EXPECT_FALSE(c->serverBests().contains("root_grid"));
    EXPECT_EQ(c->challengeCount(), 6);
    EXPECT_EQ(c->podium.peek().size(), 3);
    // Rank 0 must become an empty rank, or the screens would print a place that doesn't exist.
    EXPECT_FALSE(c->myRank.peek());
    // The server's row is read at the time of the request, so changing it now and loading the
    // standing alone is enough to bring the new rank.
    w.server.me = boardRow(12, 7, "me", 10);
    runTask(c->loadStanding());
    EXPECT_EQ(c->myRank.peek(), 12);
}

// The world is never started, so the controller finds no challenges service. Loads must still
// finish, or runTask would wait on them, and no request may go out.
TEST(GamesStatsControllerTest, WithoutAServiceEveryLoadEndsAtOnce) {
    GamesWorld w;
    auto c = std::make_shared<GamesStatsController>();
    // Put into the registry by hand, since the card created below looks to the registry for its
    // controller.
    platform::Registry::instance().put(c);
    runTask(c->ensureLoaded());
    EXPECT_FALSE(c->isReady.peek());
    EXPECT_TRUE(w.session.service.requests().isEmpty());
    GamesStatsCard card;
    card.resize(400, 200);
    card.show();
    w.settle();
    EXPECT_EQ(card.state(), "none");
}

// Walks one card through its states in order. After the invite, the test writes the controller's
// and the service's observable values directly, which holds each state still for as long as it is
// checked, without racing a real load.
TEST(GamesStatsCardTest, EveryStateAsANewPlayerMeetsIt) {
    GamesWorld w;
    w.start(std::nullopt);
    w.stats();
    w.profile();
    w.nav();
    GamesStatsCard card;
    card.setLayoutDirection(Qt::RightToLeft);
    card.resize(420, 220);
    card.show();
    w.settle();
    EXPECT_EQ(card.state(), "none");  // signed out, nothing waiting
    // Played while signed out, so both rounds stay on the device. They are what turns "none" into
    // the invite, and two of them call for the dual in its text.
    runTask(w.challenges->submitRound(30000, "anagram", 9, 40, 2, 4));
    runTask(w.challenges->submitRound(30000, "crossword", 9, 50, 2, 4));
    w.settle();
    ASSERT_EQ(card.state(), "invite");
    EXPECT_TRUE(labelTexts(&card).contains("لديك جولتان محفوظتان على هذا الجهاز، تُرفع إلى حسابك فور تسجيل دخولك"));
    testing_support::saveShot(card.grab(), "card_invite.png");

    // Signed in: the skeleton while the statistics load, and the retry panel when they fail.
    GamesStatsController* c = w.stats();
    // Only the flag changes; no account signs in. The two saved rounds therefore stay waiting, and
    // the totals state further down relies on that.
    c->signedIn = true;
    w.challenges->isLoadingStats = true;
    w.settle();
    EXPECT_EQ(card.state(), "skeleton");
    testing_support::saveShot(card.grab(), "card_skeleton.png");
    w.challenges->isLoadingStats = false;
    // An expired session and a lost connection have their own words; the other errors share one
    // general text. No statistics are held yet, which is why each error shows the retry panel.
    const std::pair<ChallengesError, QString> retries[] = {
        {ChallengesError::unauthorized, "انتهت جلستك — سجّل الدخول من جديد لعرض سجلّك"},
        {ChallengesError::offline, "لا يوجد اتصال — نتائجك محفوظة وستُحدَّث لاحقًا"},
        {ChallengesError::signedOut, "تعذّر تحديث سجلّك الآن — اضغط للمحاولة"},
        {ChallengesError::server, "تعذّر تحديث سجلّك الآن — اضغط للمحاولة"}};
    for (const auto& [error, text] : retries) {
        w.challenges->statsError = error;
        w.settle();
        ASSERT_EQ(card.state(), "retry");
        EXPECT_TRUE(labelTexts(&card).contains(text)) << int(error);
    }
    testing_support::saveShot(card.grab(), "card_retry.png");
    // Statistics with zero rounds are still an answer: the card invites to a first round. The last
    // error of the loop is still set here, so held statistics win over an error.
    w.challenges->myStats = std::optional<UserChallengeStats>(UserChallengeStats{});
    w.settle();
    EXPECT_EQ(card.state(), "firstRound");
    testing_support::saveShot(card.grab(), "card_first_round.png");
    // Any played round moves the card from the first-round state to the totals.
    UserChallengeStats played;
    played.totals.totalRounds = 12;
    played.totals.totalPoints = 1480;
    played.totals.accuracy = 87.5;
    played.totals.bestPoints = 220;
    played.totals.lastPlayedAt = QDateTime::currentDateTime().addDays(-1);
    w.challenges->myStats = std::optional<UserChallengeStats>(played);
    c->myRank = 42;
    w.settle();
    ASSERT_EQ(card.state(), "totals");
    QStringList texts = labelTexts(&card);
    EXPECT_TRUE(texts.contains("لاعب Tavrel"));
    // The totals and the waiting notice stand together: the two rounds saved while signed out were
    // not uploaded.
    EXPECT_TRUE(texts.contains("جولتان بانتظار الرفع إلى حسابك"));
    testing_support::saveShot(card.grab(), "card_totals_waiting.png");
    // A failed reload keeps the statistics, without an error text.
    w.challenges->statsError = ChallengesError::offline;
    w.settle();
    EXPECT_EQ(card.state(), "totals");
}

// Follows a signed-in player from the first load to a newly finished round, with real requests to
// the fake service instead of values set by hand.
TEST(GamesStatsCardTest, SigningInPostsTheWaitingRoundsAndShowsTheTotals) {
    GamesWorld w;
    w.server.stats = QJsonObject{{"totals", QJsonObject{{"total_rounds", 2}, {"total_points", 90}, {"best_points", 50}}},
                                 {"games", QJsonArray{gameStat("anagram", 1, 40, 40), gameStat("crossword", 1, 50, 50)}}};
    w.server.overallRows = GamesWorld::rows(3);
    w.start(7);
    w.stats();
    w.nav();
    GamesStatsCard card;
    card.resize(420, 220);
    card.show();
    w.settle();
    // The test asks for no load itself, so it has to wait for the one that comes with the card and
    // controller.
    EXPECT_TRUE(GamesWorld::until([&] { return card.state() == "totals"; }));
    // A finished round reaches the service and the card reloads on it.
    const int before = w.session.service.count("GET", "/v2/challenges/me/stats");
    runTask(w.challenges->submitRound(20000, "anagram", 4, 30, 1, 2));
    EXPECT_TRUE(GamesWorld::until([&] { return w.session.service.count("GET", "/v2/challenges/me/stats") > before; }));
    // The round must be posted exactly once; a second post would count it twice on the account.
    EXPECT_EQ(w.server.posted.size(), 1);
}

// Covers two display rules: how podium rows treat odd data, and how a panel is painted when the
// user has turned transparency off.
TEST(GamesStatsCardTest, StandingRowsAndThePanelOpaqueWithoutTransparency) {
    GamesWorld w;
    w.server.overallRows = GamesWorld::rows(5);
    // Of five rows on the board three are shown, even with a rank of 7 among the first three. The
    // first player's name is only spaces.
    w.server.overallRows[2].insert("rank", 7);
    w.server.overallRows[0].insert("display_name", "  ");
    w.start(7);
    runTask(w.stats()->loadStanding());
    HubStandingSection section;
    section.resize(420, 200);
    section.show();
    w.settle();
    EXPECT_EQ(section.podiumRows(), 3);
    QWidget* first = section.findChild<QWidget*>("podiumRow");
    ASSERT_TRUE(first);
    // findChild gives the first row, the one with the blank name; it must fall back to the general
    // word for a player instead of reading out nothing.
    EXPECT_EQ(first->accessibleName(), "لاعب");
    testing_support::saveShot(section.grab(), "standing.png");

    AppTheme::instance().removeTransparency = true;
    auto* label = new QLabel("x");
    StatsPanel panel(label);
    panel.resize(200, 100);
    const QImage image = panel.grab().toImage();
    // The middle of the 200 by 100 panel must have the opaque fill's exact colour; a translucent
    // fill would blend with what lies behind it.
    EXPECT_EQ(image.pixelColor(100, 50).rgb(), stats_colors::opaqueFill.rgb());
    // The theme is one object for the whole process, so the setting is put back for later tests.
    AppTheme::instance().removeTransparency = false;
}

// Separates three outcomes that all leave the podium empty: a server error, no connection, and a
// board with nobody on it. Only the first two may show a retry.
TEST(GamesStatsCardTest, AStandingThatCouldNotLoadSaysWhyWithARetryAndAnEmptyBoardShowsOnlyTheTile) {
    const struct {
        const char* name;
        bool offline;
        ChallengesError error;
    } modes[] = {{"500", false, ChallengesError::server}, {"offline", true, ChallengesError::offline}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        // A new world for each mode, so the routes and controller state of the 500 case don't
        // carry over into the offline one.
        GamesWorld w;
        w.server.overallRows = GamesWorld::rows(3);
        w.start(7);
        // Offline cuts the whole service, while the other mode breaks just this route and leaves
        // the rest answering.
        if (mode.offline) w.server.goOffline(w.session.service);
        else w.session.service.on("GET", "/v2/challenges/leaderboard/overall",
                                  [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
        GamesStatsController* c = w.stats();
        HubStandingSection section;
        section.resize(420, 240);
        section.show();
        runTask(c->loadStanding());
        w.settle();
        EXPECT_TRUE(section.isFailed());
        EXPECT_EQ(section.podiumRows(), 0);
        auto* retry = section.findChild<StatsPanel*>(QStringLiteral("standingRetryPanel"));
        ASSERT_TRUE(retry);
        EXPECT_TRUE(retry->isVisibleTo(&section));
        // The expected text is worked out from the error, so a server failure reported as a lost
        // connection would be caught.
        EXPECT_TRUE(labelTexts(&section).contains(standingRetryMessage(int(mode.error))));
        EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("viewAllTile")));  // the whole board stays a tap away
        testing_support::saveShot(section.grab(), QStringLiteral("standing_failed_%1.png").arg(QString::fromLatin1(mode.name)));

        // Back up, a user's click on it loads the standing.
        w.server.install(w.session.service);
        testing_support::userClick(retry);
        // Both conditions matter: the rows have to arrive and the failure has to be cleared with
        // them.
        EXPECT_TRUE(GamesWorld::until([&] { return section.podiumRows() == 3 && !section.isFailed(); })) << "the retry took no click";
    }
    // A board that answered with nobody on it is no failure: only the tile.
    GamesWorld w;
    w.start(7);
    HubStandingSection section;
    section.resize(420, 240);
    section.show();
    runTask(w.stats()->loadStanding());
    w.settle();
    EXPECT_FALSE(section.isFailed());
    EXPECT_EQ(section.podiumRows(), 0);
    EXPECT_FALSE(section.findChild<StatsPanel*>(QStringLiteral("standingRetryPanel")));
}

// Loads a full set of statistics into the details page and checks the figures, the fallback for a
// game the app doesn't know, and the order of the rows.
TEST(GamesStatsDetailsTest, TotalsAndRowsAtBothWidths) {
    GamesWorld w;
    // Values chosen for their formatted form: 3900000 ms is 65 minutes, shown as an hour and 5
    // minutes, and a best time of 65400 ms is shown as 1:05. "mystery" is not in the app's list,
    // so its name can only come from the answer.
    w.server.stats = QJsonObject{
        {"totals", QJsonObject{{"total_rounds", 27}, {"total_points", 3120}, {"total_roots_found", 84}, {"total_roots_total", 120},
                               {"accuracy", 81.4}, {"total_moves", 640}, {"total_duration_ms", 3900000}, {"games_played", 3},
                               {"best_points", 320}, {"last_played_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}}},
        {"games", QJsonArray{QJsonObject{{"key", "crossword"}, {"rounds", 12}, {"total_points", 1500}, {"best_points", 320},
                                         {"accuracy", 88}, {"best_duration_ms", 65400},
                                         {"last_played_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}},
                             gameStat("anagram", 10, 1200, 210), QJsonObject{{"key", "mystery"}, {"name", "لعبة الخادم"}, {"rounds", 5},
                                                                              {"total_points", 420}, {"best_points", 150}},
                             gameStat("word_wheel", 0, 0, 0), gameStat("root_grid", 0, 0, 0)}}};
    w.start(7);
    w.stats();
    // A waiting round counts in the notice even when its game is not in the catalogue; a single
    // one takes the singular without a digit.
    runTask(w.challenges->submitRound(1000, "not_in_catalogue", 1, 5, 0, 0));  // one waiting round
    w.nav();
    GamesStatsDetailsScreen screen;
    screen.setLayoutDirection(Qt::RightToLeft);
    screen.resize(420, 1400);
    screen.show();
    // The page passes through its loading state first, so the list is awaited before any text is
    // read.
    EXPECT_TRUE(GamesWorld::until([&] { return screen.state() == "list"; }));
    w.settle();
    const QStringList texts = labelTexts(&screen);
    EXPECT_TRUE(texts.contains("3120"));
    EXPECT_TRUE(texts.contains("جولة محفوظة على جهازك وبانتظار الرفع إلى حسابك"));
    EXPECT_TRUE(texts.contains("لعبة الخادم"));
    EXPECT_TRUE(texts.contains("ساعة و5 دقائق"));
    EXPECT_TRUE(texts.contains("1:05"));
    EXPECT_TRUE(texts.contains("لم تلعبها بعد"));
    testing_support::saveShot(screen.grab(), "details_420.png");
    screen.resize(1000, 1300);
    w.settle();
    testing_support::saveShot(screen.grab(), "details_1000.png");
    // Read after the resize, so this checks the rows of the wide layout. They run by total points:
    // crossword 1500, anagram 1200, mystery 420; the two games with no rounds are not among them.
    auto played = screen.findChildren<StatsPanel*>("playedRow");
    ASSERT_EQ(played.size(), 3);
    EXPECT_EQ(played[0]->property("key").toString(), "crossword");
    EXPECT_EQ(played[2]->property("key").toString(), "mystery");
    const auto thumbs = played[2]->findChildren<GameStatThumb*>();
    ASSERT_EQ(thumbs.size(), 1);
    // With no artwork for an unknown key, the thumbnail falls back to the generic picture rather
    // than staying blank.
    EXPECT_EQ(thumbs[0]->content(), "generic");
}

// No round is waiting here. The hub's card would show nothing in this situation, but a page of its
// own can't be empty, so it invites anyway.
TEST(GamesStatsDetailsTest, SignedOutItInvitesToSignIn) {
    GamesWorld w;
    w.start(std::nullopt);
    w.stats();
    w.nav();
    GamesStatsDetailsScreen screen;
    screen.resize(420, 800);
    screen.show();
    w.settle();
    EXPECT_EQ(screen.state(), "invite");
    testing_support::saveShot(screen.grab(), "details_signed_out.png");
}

// The service is cut off before the start, so no statistics are ever received; with some held, an
// error would not bring up the retry.
TEST(GamesStatsDetailsTest, OfflineItOffersARetry) {
    GamesWorld v;
    v.server.goOffline(v.session.service);
    v.start(7);
    v.stats();
    v.nav();
    GamesStatsDetailsScreen screen;
    screen.resize(420, 800);
    screen.show();
    EXPECT_TRUE(GamesWorld::until([&] { return screen.state() == "retry"; }));
    EXPECT_TRUE(labelTexts(&screen).contains("لا يوجد اتصال — نتائجك محفوظة وستُحدَّث لاحقًا"));
    testing_support::saveShot(screen.grab(), "details_offline.png");
}

// Sends clicks through the widgets as a user would, instead of calling their handlers, so a panel
// or button that is covered or not connected fails the test. Each block has its own world.
TEST(GamesStatsMouseTest, TheRetryPanelTheSignInAndTheDetailsButtonTakeAUsersClick) {
    // Offline, the details page offers a retry; back online, a click on it loads the statistics.
    {
        GamesWorld w;
        w.server.goOffline(w.session.service);
        w.start(7);
        w.stats();
        w.nav();
        GamesStatsDetailsScreen screen;
        screen.resize(420, 800);
        screen.show();
        ASSERT_TRUE(GamesWorld::until([&] { return screen.state() == "retry"; }));
        // The service must be back before the click, since the click starts the load straight
        // away.
        w.server.install(w.session.service);
        auto* retry = screen.findChild<StatsPanel*>(QStringLiteral("statsRetryPanel"));
        ASSERT_TRUE(retry);
        testing_support::userClick(retry);
        // Leaving the retry state is enough; which state follows depends on the statistics and is
        // checked by other tests.
        EXPECT_TRUE(GamesWorld::until([&] { return screen.state() != "retry"; })) << "the retry panel took no click";
    }
    // Signed out, the hub's card invites to sign in: the button opens the sign-in page.
    {
        GamesWorld w;
        w.start(std::nullopt);
        w.stats();
        w.profile();
        platform::Nav& nav = w.nav();
        // Without a waiting round the signed-out card is in state "none" and would have no sign-in
        // button to click.
        runTask(w.challenges->submitRound(30000, "anagram", 9, 40, 2, 4));
        auto* card = new GamesStatsCard;
        card->resize(420, 220);
        card->show();
        w.settle();
        ASSERT_EQ(card->state(), "invite");
        KitButton* signIn = nullptr;
        // The button is picked by its label, so a change to that text has to be made here too.
        for (auto* b : card->findChildren<KitButton*>())
            if (b->text() == QStringLiteral("تسجيل الدخول")) signIn = b;
        ASSERT_TRUE(signIn);
        testing_support::userClick(signIn);
        w.settle();
        EXPECT_EQ(nav.current().name, "/auth");
        // The card has no parent to delete it, and it goes while the world it follows still
        // exists.
        delete card;
    }
    // With totals, "التفاصيل" opens the statistics page.
    {
        GamesWorld w;
        w.server.overallRows = GamesWorld::rows(3);
        w.start(7);
        w.stats();
        platform::Nav& nav = w.nav();
        auto* card = new GamesStatsCard;
        card->resize(420, 220);
        card->show();
        // The details button belongs to the totals state, so the search for it waits until the
        // load has finished.
        ASSERT_TRUE(GamesWorld::until([&] { return card->state() == "totals"; }));
        KitButton* details = nullptr;
        for (auto* b : card->findChildren<KitButton*>())
            if (b->text() == QStringLiteral("التفاصيل")) details = b;
        ASSERT_TRUE(details);
        testing_support::userClick(details);
        w.settle();
        EXPECT_EQ(nav.current().name, "/games-stats");
        delete card;
    }
}

// Checks the line between the two parts of the hub as the card above it goes from empty to filled.
TEST(GamesStatsCardTest, TheHubsRuleStandsOnlyBetweenACardThatShowsSomethingAndTheStanding) {
    GamesWorld w;
    w.start(std::nullopt);
    w.stats();
    w.profile();
    GamesHubCard hub;
    hub.resize(420, 400);
    hub.show();
    w.settle();
    auto* card = hub.findChild<GamesStatsCard*>();
    auto* rule = hub.findChild<StatsSectionRule*>();
    auto* tile = hub.findChild<QWidget*>(QStringLiteral("viewAllTile"));
    // All three must exist in the hub from the start, as the checks below are about visibility and
    // not about presence.
    ASSERT_TRUE(card && rule && tile);
    // Signed out with nothing waiting: the card shows nothing, and no lone rule stands above the tile.
    EXPECT_EQ(card->state(), "none");
    EXPECT_FALSE(rule->isVisible());
    EXPECT_TRUE(tile->isVisible());
    testing_support::saveShot(hub.grab(), QStringLiteral("hub_signed_out.png"));
    // A round played signed out: the invite comes, and the rule parts it from the standing.
    runTask(w.challenges->submitRound(30000, "anagram", 9, 40, 2, 4));
    ASSERT_TRUE(GamesWorld::until([&] { return card->state() == "invite"; }));
    // The state changes before the layout has moved the widgets; the positions below are only
    // right once that is done.
    w.settle();
    EXPECT_TRUE(rule->isVisible());
    // Positions are mapped to the hub, because widgets inside different parents have coordinates
    // that can't be compared directly.
    const auto top = [&](QWidget* x) { return x->mapTo(&hub, QPoint()).y(); };
    // From top to bottom: card, rule, tile. Each must end at or above the start of the next, so
    // touching edges pass and overlapping ones fail.
    EXPECT_LE(top(card) + card->height(), top(rule));
    EXPECT_LE(top(rule) + rule->height(), top(tile));
}
