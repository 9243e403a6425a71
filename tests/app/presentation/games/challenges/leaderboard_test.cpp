/*
 * Tests the leaderboards from the controller up to the drawn pixels, with each server reply coming
 * from a `GamesWorld`. Controller tests run the load tasks directly and read the state with
 * `peek`. Screen tests open a board through the app's own functions, wait for its body state to
 * settle, then resize, click, drag or send keys. Widget tests build rows, strips and pickers by
 * hand and compare their texts and positions. Server data has to be filled in before the load that
 * reads it, and screenshots are saved along the way without being compared here.
 */
#include "tests/app/presentation/games/challenges/games_world.h"

#include "app/presentation/games/leaderboard/leaderboard.controller.h"
#include "app/presentation/games/leaderboard/leaderboard.screen.h"
#include "app/presentation/games/leaderboard/widgets/game_switcher.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_me_strip.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_row.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "tests/support/user_input.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using namespace games_testing;
using testing_support::FakeExchange;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The controller is put in the registry and also returned, so the test shares ownership of the
// instance that the registry hands out.
std::shared_ptr<LeaderboardController> controller() {
    auto c = std::make_shared<LeaderboardController>();
    platform::Registry::instance().put<LeaderboardController>(c, {}, false);
    return c;
}

template <typename T>
T* currentScreen(platform::Nav& nav) {
    // The surface may itself be the screen or may only contain it, so both are tried. The result
    // is null while the current page has no surface or holds another type, which is why callers
    // poll or assert before using it.
    QWidget* surface = nav.surfaceOf(nav.current().id);
    if (!surface) return nullptr;
    if (auto* s = qobject_cast<T*>(surface)) return s;
    return surface->findChild<T*>();
}

}  // namespace


TEST(LeaderboardControllerTest, PagesUpToTheLastOneAndNoFurther) {
    GamesWorld w;
    // 45 rows at 20 a page make three pages, so the list grows from 20 to 40 to 45 and then
    // `hasMore` turns false.
    w.server.overallRows = GamesWorld::rows(45);
    w.server.me = boardRow(0, 7, "me", 0);
    w.start(7);
    auto c = controller();
    runTask(c->loadOverall());
    EXPECT_EQ(c->overall.entries.peek().size(), 20);
    EXPECT_TRUE(c->overall.hasMore.peek());
    EXPECT_EQ(c->overall.total.peek(), 45);
    EXPECT_FALSE(c->overall.myRank.peek());  // a rank of 0 leaves it unset
    runTask(c->loadOverall(true));
    runTask(c->loadOverall(true));
    EXPECT_EQ(c->overall.entries.peek().size(), 45);
    EXPECT_FALSE(c->overall.hasMore.peek());
    // The count is taken before a fourth load. With nothing more to fetch, that load must send no
    // request, and the last page asked for stays 3.
    const int asked = w.session.service.count("GET", "/v2/challenges/leaderboard/overall");
    runTask(c->loadOverall(true));
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/leaderboard/overall"), asked);
    EXPECT_EQ(w.session.service.requests("GET", "/v2/challenges/leaderboard/overall").last().query().queryItemValue("page"), "3");
    // The totals are fetched once, after the first page (on a request of their own).
    EXPECT_TRUE(FakeService::waitUntil([&] { return c->myStats.peek().has_value(); }));
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 1);
    // A failed further page keeps the rows and can be asked again.
    w.server.me = boardRow(9, 7, "me", 50);
    // A load without the argument starts again from the first page, so the 45 rows shrink to 20
    // and the new rank replaces the unset one.
    runTask(c->loadOverall());
    EXPECT_EQ(c->overall.myRank.peek(), 9);
    w.session.service.on("GET", "/v2/challenges/leaderboard/overall", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    runTask(c->loadOverall(true));
    // A 503 is reported as `moreError`, apart from the board's own error, so the 20 rows stay and
    // `hasMore` still allows another attempt.
    EXPECT_EQ(c->overall.moreError.peek(), ChallengesError::server);
    EXPECT_EQ(c->overall.entries.peek().size(), 20);
    EXPECT_TRUE(c->overall.hasMore.peek());
}

TEST(LeaderboardControllerTest, PagesLoadedWhileTheTotalsAreOnTheirWayAskForThemOnce) {
    GamesWorld w;
    w.server.overallRows = GamesWorld::rows(45);
    w.server.me = boardRow(0, 7, "me", 0);
    w.start(7);
    // Guarded pointers, because an exchange can be destroyed before the test answers it. The guard
    // then reads null and the loop below skips it.
    QList<QPointer<FakeExchange>> held;
    // The totals request is held unanswered, so the second and third pages load while it is still
    // pending.
    w.session.service.onDeferred("GET", "/v2/challenges/me/stats", [&](FakeExchange* e) { held.append(e); });
    auto c = controller();
    runTask(c->loadOverall());
    runTask(c->loadOverall(true));
    runTask(c->loadOverall(true));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // Three pages have loaded and there is still one totals request: a pending request has to
    // count, not only a finished one.
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 1);
    for (const auto& e : held)
        if (e) e->respond(FakeResponse::json(w.server.stats));
    EXPECT_TRUE(FakeService::waitUntil([&] { return c->myStats.peek().has_value(); }));
    // Counted again after the answer, since its arrival must not set off a second request either.
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 1);
}

TEST(LeaderboardControllerTest, TheNewestGameChosenDuringALoadGetsItsFirstPage) {
    GamesWorld w;
    // Rows are keyed by challenge id. The two boards differ in length and in user ids (101 to 105,
    // and 201 to 203), so the result shows whose rows were loaded.
    w.server.gameRows.insert(1, GamesWorld::rows(5, 100));
    w.server.gameRows.insert(2, GamesWorld::rows(3, 200));
    w.start(7);
    auto c = controller();
    QList<testing_support::FakeExchange*> held;
    w.session.service.onDeferred("GET", "/v2/challenges/leaderboard", [&](testing_support::FakeExchange* e) { held << e; });
    // The task is kept rather than run to its end, because its request stays open until the test
    // responds to it.
    auto first = c->selectGame("crossword");
    ASSERT_TRUE(GamesWorld::until([&] { return held.size() == 1; }));
    auto second = c->selectGame("anagram");  // dropped while the board is busy
    EXPECT_EQ(c->selectedGameId.peek(), "anagram");
    // Installing the server again replaces the deferred handler, so the follow-up request for the
    // second game is answered without being held.
    w.server.install(w.session.service);
    // The late answer belongs to the first game. Its 5 rows must not remain as the board of the
    // game chosen since.
    held[0]->respond(w.server.page(w.server.gameRows.value(1), held[0]->request()));
    runTask(std::move(first));
    runTask(std::move(second));
    // Waiting for `busy` to clear as well keeps the check from reading the rows while a load is
    // still under way.
    EXPECT_TRUE(GamesWorld::until([&] { return !c->game.entries.peek().isEmpty() && !c->game.busy; }));
    // Three rows starting with user 201 prove that the selection made during the load got its own
    // first page.
    ASSERT_EQ(c->game.entries.peek().size(), 3);
    EXPECT_EQ(c->game.entries.peek()[0].userId, 201);
}

TEST(LeaderboardControllerTest, BoardGamesLeaveOutTheGamesWithoutAChallenge) {
    GamesWorld w;
    auto c = controller();
    // Before a catalogue: every game of the registry.
    EXPECT_EQ(c->boardGames().size(), 13);
    // Without a catalogue there is nothing to compare with, so no game counts as unmatched yet.
    EXPECT_TRUE(c->unmatchedGameIds().isEmpty());
    QJsonArray all;
    int id = 1;
    // Each game but two gets a challenge with a rising id, which leaves 11 of the 13 games with a
    // board.
    for (const GameInfo& g : kTavrelGames())
        if (g.id != "root_seek" && g.id != "memory_pairs") all.append(challenge(id++, g.id));
    w.server.catalogue = all;
    w.start(7);
    // Opened without an id, the board picks the first game that has a challenge, here also the
    // first in the registry.
    runTask(c->openGameBoard());
    EXPECT_EQ(c->boardGames().size(), 11);
    EXPECT_EQ(c->unmatchedGameIds(), (QStringList{"root_seek", "memory_pairs"}));
    EXPECT_EQ(c->selectedGameId.peek(), kTavrelGames().first().id);
    // Opened by its id, a game without a board says so.
    runTask(c->openGameBoard(QString("root_seek")));
    // A missing board is a state of its own and not an error: the flag is set and the rows of the
    // game shown before are cleared.
    EXPECT_TRUE(c->gameHasNoBoard.peek());
    EXPECT_TRUE(c->game.entries.peek().isEmpty());
    // Signed out, the board empties and says why; with no game selected nothing happens.
    runTask(w.auth->logout(true));
    runTask(c->loadGame());
    EXPECT_EQ(c->game.error.peek(), ChallengesError::signedOut);
}

TEST(LeaderboardControllerTest, OpeningWithNoBoardGamesSelectsNothing) {
    GamesWorld w;
    // The catalogue has loaded but matches no local game. This differs from having no catalogue,
    // where all the games are listed.
    w.server.catalogue = QJsonArray{challenge(1, "not_a_local_game")};
    w.start(7);
    auto c = controller();
    runTask(c->openGameBoard());
    // The catalogue holds no local game: every game is unmatched.
    EXPECT_TRUE(c->boardGames().isEmpty());
    // With no game to fall back on, the selection stays unset instead of naming a game that has no
    // board.
    EXPECT_FALSE(c->selectedGameId.peek());
}

TEST(LeaderboardScreensTest, TheOverallBoardAsANewPlayerSeesIt) {
    GamesWorld w;
    // No id means no stored session, so the screen shows its sign-in body and has no strip for the
    // player's own rank.
    w.start(std::nullopt);
    platform::Nav& nav = w.nav({420, 900});
    openLeaderboardScreen();
    w.settle();
    auto* screen = currentScreen<LeaderboardScreen>(nav);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->bodyState(), "signIn");
    EXPECT_FALSE(screen->meStrip());
    // Opening the board is logged once even when signed out. The source is "games_hub" because the
    // call above passes none.
    const auto events = w.session.events.named("leaderboard_opened");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("source").toString(), "games_hub");
    EXPECT_EQ(events[0].value("board").toString(), "overall");
    testing_support::saveShot(w.root->grab(), "overall_signed_out_420.png");
}

TEST(LeaderboardScreensTest, TheOverallBoardWithItsPodiumAtBothWidths) {
    GamesWorld w;
    w.server.overallRows = GamesWorld::rows(45);
    // User 7 stands at index 1, which is rank 2 on the podium, and at index 5, which is rank 6 in
    // the list. The `me` row repeats rank 6 and its value, 5000 - 60 = 4940.
    w.server.overallRows[1].insert("user_id", 7);
    w.server.overallRows[0].insert("country", "sa");
    w.server.overallRows[4].insert("country", "eg");
    w.server.overallRows[5].insert("user_id", 7);
    w.server.me = boardRow(6, 7, "أحمد", 4940);
    w.start(7);
    platform::Nav& nav = w.nav({420, 900});
    openLeaderboardScreen(QStringLiteral("deep_link"));
    LeaderboardScreen* screen = nullptr;
    // The page and its first rows arrive asynchronously, so the screen is looked up afresh on each
    // poll until its body is the list.
    EXPECT_TRUE(GamesWorld::until([&] {
        screen = currentScreen<LeaderboardScreen>(nav);
        return screen && screen->bodyState() == "list";
    }));
    w.settle();
    LeaderboardListView* list = screen->list();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->podium());
    // Of the 20 loaded rows the podium takes 3, which leaves 17. Fewer than that may exist as
    // widgets before any scrolling.
    EXPECT_LT(list->builtRowCount(), 17);  // built as they come into view
    ASSERT_TRUE(screen->meStrip());
    EXPECT_EQ(static_cast<LeaderboardMeStrip*>(screen->meStrip())->title(), "أنت في المركز 6");
    testing_support::saveShot(w.root->grab(), "overall_podium_420.png");
    w.root->resize(1100, 900);
    w.settle();
    testing_support::saveShot(w.root->grab(), "overall_podium_1100.png");
    // Scrolling near the end asks for the next page once.
    const int before = w.session.service.count("GET", "/v2/challenges/leaderboard/overall");
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_TRUE(GamesWorld::until([&] { return screen->controller()->overall.entries.peek().size() == 40; }));
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/leaderboard/overall"), before + 1);
    // A drag down at the top refreshes the first page.
    list->verticalScrollBar()->setValue(0);
    const int asked = w.session.service.count("GET", "/v2/challenges/leaderboard/overall");
    testing_support::userPress(list->viewport(), QPoint(200, 20));
    // Eight moves of 25 pixels carry the held pointer from y 20 to 220. The pull distance is read
    // before the release, while the drag is still in progress.
    for (int y = 45; y <= 220; y += 25) testing_support::userMoveHeld(list->viewport(), QPoint(200, y));
    EXPECT_GT(list->pullDistance(), 0);
    testing_support::userRelease(list->viewport(), QPoint(200, 220));
    EXPECT_TRUE(GamesWorld::until([&] { return w.session.service.count("GET", "/v2/challenges/leaderboard/overall") > asked; }));
    EXPECT_TRUE(GamesWorld::until([&] { return !list->isRefreshing(); }));
    // The refresh loads the first page anew, so the 40 rows collected by scrolling drop back to
    // 20.
    EXPECT_EQ(screen->controller()->overall.entries.peek().size(), 20);
}

TEST(LeaderboardScreensTest, EveryMessageState) {
    GamesWorld w;
    w.start(7);
    w.nav({700, 900});
    // Each state is held as a factory, so its widget is built only when its turn comes and goes
    // straight into a page of its own.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } states[] = {
        {"state_signed_out", [] { return leaderboardErrorState(ChallengesError::signedOut, [] {}); }},
        {"state_unauthorized", [] { return leaderboardErrorState(ChallengesError::unauthorized, [] {}); }},
        {"state_offline", [] { return leaderboardErrorState(ChallengesError::offline, [] {}); }},
        {"state_server", [] { return leaderboardErrorState(ChallengesError::server, [] {}); }},
        {"state_empty", [] { return leaderboardEmptyState("اللوحة فارغة", "لا أحد على اللوحة بعد.", [] {}); }},
        {"state_skeleton", [] { return new LeaderboardSkeleton(7); }},
    };
    for (const auto& s : states) {
        GameScaffold page("لوحة الصدارة", {leaderboard_colors::gold, leaderboard_colors::goldShade, leaderboard_colors::amber}, s.make());
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(700, 800);
        page.show();
        w.settle();
        testing_support::saveShot(page.grab(), QString::fromLatin1(s.name) + ".png");
    }
    // These widgets have no parent, so the test owns them through `unique_ptr`.
    std::unique_ptr<QWidget> unauthorized(leaderboardErrorState(ChallengesError::unauthorized, [] {}));
    EXPECT_EQ(unauthorized->objectName(), "leaderboardSignIn");
    EXPECT_TRUE(labelTexts(unauthorized.get()).join("\n").startsWith("انضم إلى الترتيب العالمي\nانتهت صلاحية جلستك."));
    // An expired session needs a new sign-in and repeating the request would not help, so this
    // state has no retry button.
    EXPECT_FALSE(unauthorized->findChild<QWidget*>("retryButton"));
    std::unique_ptr<QWidget> offline(leaderboardErrorState(ChallengesError::offline, [] {}));
    EXPECT_EQ(offline->property("icon").toString(), "wifi-off");
    EXPECT_TRUE(labelTexts(offline.get()).contains("تعذّر الاتصال"));
    std::unique_ptr<QWidget> server(leaderboardErrorState(ChallengesError::server, [] {}));
    EXPECT_EQ(server->property("icon").toString(), "cloud-off");
    // The inline form for a signed-out player shares the heading of the full page, but it does
    // carry a retry button.
    LeaderboardInlineError inlineError(ChallengesError::signedOut, [] {});
    EXPECT_TRUE(labelTexts(&inlineError).contains("انضم إلى الترتيب العالمي"));
    EXPECT_TRUE(inlineError.findChild<QWidget*>("inlineRetry"));
    // Loading takes precedence: the footer shows it even though an error is passed too. With no
    // load and no error, the first argument decides between "more" and "end".
    EXPECT_EQ(LeaderboardListFooter(true, true, ChallengesError::offline, [] {}).property("state").toString(), "loading");
    EXPECT_EQ(LeaderboardListFooter(false, false, std::nullopt, [] {}).property("state").toString(), "end");
    EXPECT_EQ(LeaderboardListFooter(true, false, std::nullopt, [] {}).property("state").toString(), "more");
    // Without a callback there is nothing for a refresh button to do, so none is built.
    std::unique_ptr<QWidget> empty(leaderboardEmptyState("t", "x"));
    EXPECT_FALSE(empty->findChild<QWidget*>("refreshButton"));
}

TEST(LeaderboardScreensTest, TheGameBoardWithItsSwitcherAndItsRail) {
    GamesWorld w;
    // The keys match the ids in the catalogue below: 1 is crossword with 24 rows and 2 is
    // word_wheel with 2. The third game has no rows set here.
    w.server.gameRows.insert(1, GamesWorld::rows(24, 100));
    w.server.gameRows.insert(2, GamesWorld::rows(2, 300));
    w.server.catalogue = QJsonArray{challenge(1, "crossword"), challenge(2, "word_wheel"), challenge(3, "anagram")};
    w.start(7);
    platform::Nav& nav = w.nav({700, 900});
    openGameLeaderboardScreen(QStringLiteral("deep_link"), QString("crossword"));
    // The game's id is part of the route name, so each game's board has a name of its own.
    EXPECT_EQ(nav.current().name, "/game-leaderboard-crossword");
    const auto events = w.session.events.named("leaderboard_opened");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value("game_id").toString(), "crossword");
    GameLeaderboardScreen* screen = currentScreen<GameLeaderboardScreen>(nav);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(GamesWorld::until([&] { return screen->bodyState() == "list"; }));
    w.settle();
    // A window 700 wide uses the switcher and one 1100 wide uses the rail. The choice follows a
    // resize of the open screen, as the check after the next resize shows.
    EXPECT_FALSE(screen->usesRail());
    EXPECT_EQ(screen->switcher()->chips().size(), 3);
    EXPECT_EQ(screen->scaffold()->titleLabel()->text(), findGame("crossword")->title);
    testing_support::saveShot(w.root->grab(), "game_board_700.png");
    w.root->resize(1100, 900);
    w.settle();
    EXPECT_TRUE(screen->usesRail());
    testing_support::saveShot(w.root->grab(), "game_board_1100.png");
    // Down moves to the next game of the rail; up at the top is taken but changes nothing.
    GameKeyboardScope* scope = screen->scaffold()->keyboardScope();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(scope->dispatch(down), GameKeyResult::handled);
    EXPECT_EQ(screen->controller()->selectedGameId.peek(), "word_wheel");
    // The body may still read "list" from the previous game, so the row count is checked too: only
    // word_wheel has 2 rows.
    EXPECT_TRUE(GamesWorld::until([&] { return screen->bodyState() == "list" && screen->controller()->game.entries.peek().size() == 2; }));
    w.settle();
    // The rail runs vertically, so Left is not one of its keys and must come back as ignored
    // rather than be swallowed.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(scope->dispatch(left), GameKeyResult::ignored);
    // A game without a challenge opened by its id.
    runTask(screen->controller()->openGameBoard(QString("root_seek")));
    w.settle();
    EXPECT_EQ(screen->bodyState(), "noBoard");
    // The message names the game by its title, so a player who came through a direct link can tell
    // which board is missing.
    EXPECT_TRUE(screen->messageText().startsWith("لم تُضف «" + findGame("root_seek")->title + "» إلى اللوحة العالمية بعد."));
    testing_support::saveShot(w.root->grab(), "game_board_no_board_1100.png");
}

TEST(LeaderboardScreensTest, TheSwitcherAndTheRailTakeAUsersClick) {
    GamesWorld w;
    // The boards have 24, 2 and 5 rows, so the number loaded identifies the game even though the
    // body state reads "list" for each of them.
    w.server.gameRows.insert(1, GamesWorld::rows(24, 100));
    w.server.gameRows.insert(2, GamesWorld::rows(2, 300));
    w.server.gameRows.insert(3, GamesWorld::rows(5, 500));
    w.server.catalogue = QJsonArray{challenge(1, "crossword"), challenge(2, "word_wheel"), challenge(3, "anagram")};
    w.start(7);
    platform::Nav& nav = w.nav({700, 900});
    openGameLeaderboardScreen(QStringLiteral("deep_link"), QString("crossword"));
    GameLeaderboardScreen* screen = currentScreen<GameLeaderboardScreen>(nav);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(GamesWorld::until([&] { return screen->bodyState() == "list"; }));
    w.settle();
    // The narrow page's switcher: a click on the second chip shows that game's board.
    ASSERT_FALSE(screen->usesRail());
    ASSERT_EQ(screen->switcher()->chips().size(), 3);
    // The click goes to the chip widget itself. The selection has changed by the next line, while
    // the rows arrive later and have to be waited for.
    testing_support::userClick(screen->switcher()->chips().at(1));
    EXPECT_EQ(screen->controller()->selectedGameId.peek(), "word_wheel");
    EXPECT_TRUE(GamesWorld::until([&] { return screen->bodyState() == "list" && screen->controller()->game.entries.peek().size() == 2; }));
    // The wide page's rail: a click on the third game.
    w.root->resize(1100, 900);
    w.settle();
    ASSERT_TRUE(screen->usesRail());
    ASSERT_EQ(screen->rail()->chips().size(), 3);
    // The rail lists the same three games in catalogue order, so index 2 is anagram, whose board
    // has 5 rows.
    testing_support::userClick(screen->rail()->chips().at(2));
    EXPECT_EQ(screen->controller()->selectedGameId.peek(), "anagram");
    EXPECT_TRUE(GamesWorld::until([&] { return screen->bodyState() == "list" && screen->controller()->game.entries.peek().size() == 5; }));
}

TEST(LeaderboardWidgetsTest, RowsPodiumStripAndPickers) {
    GamesWorld w;
    const QList<LeaderboardEntry> entries{[] {
        LeaderboardEntry e;
        e.rank = 4;
        e.rootsFound = 8;
        e.rootsTotal = 10;
        e.accuracy = 87.6;
        e.durationMs = 95400;
        // A name of spaces only counts as missing, and the row falls back to the general word for
        // a player.
        e.displayName = "  ";
        return e;
    }()};
    const QList<LeaderboardRowModel> rows = gameDisplayRows(entries, std::nullopt);
    EXPECT_EQ(rows[0].name, "لاعب");
    QString bare = rows[0].detail;
    // U+2067, U+2068 and U+2069 are invisible direction marks. They are removed so that the
    // visible text can be compared: 87.6 rounds to 88, and 95400 ms is 95 whole seconds, shown as
    // 1:35.
    bare.remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069));
    EXPECT_EQ(bare, "8 من 10 · دقة 88٪ · 1:35");
    // The marks are then checked in place: each part is isolated by itself and the whole line is
    // wrapped as right to left. Losing either lets numbers and separators change places.
    EXPECT_EQ(rows[0].detail, rightToLeftIsolated(bidiIsolated("8 من 10") + " · " + bidiIsolated("دقة 88٪") + " · " + bidiIsolated("1:35")));
    OverallLeaderboardEntry o;
    o.rounds = 12;
    o.rootsFound = 2;
    // Arabic wording depends on the number: 12 takes the singular noun, and 2 roots become a
    // single dual word with no digit.
    EXPECT_EQ(overallDisplayRows({o}, std::nullopt)[0].detail, "12 جولة · جذران");
    o.rounds = 1;
    o.rootsFound = 0;
    // One round has its own phrase, and a count of 0 roots leaves that part out together with its
    // separator.
    EXPECT_EQ(overallDisplayRows({o}, std::nullopt)[0].detail, "جولة واحدة");

    LeaderboardListView list;
    list.resize(420, 600);
    LeaderboardListView::Input input;
    // Two rows are too few for a podium, so both are built as ordinary rows.
    for (int i = 1; i <= 2; ++i) input.rows << LeaderboardRowModel{i, "a", std::nullopt, 10, "d", false};
    list.setInput(input);
    EXPECT_FALSE(list.podium());
    EXPECT_EQ(list.builtRowCount(), 2);
    input.rows << LeaderboardRowModel{3, "c", std::nullopt, 1, "d", false};
    list.setInput(input);
    EXPECT_TRUE(list.podium());
    // With three rows the podium takes all of them and the list below is empty. A fourth row
    // becomes the only one built, and it keeps rank 4.
    EXPECT_EQ(list.builtRowCount(), 0);
    input.rows << LeaderboardRowModel{4, "d", std::nullopt, 1, "d", false};
    list.setInput(input);
    ASSERT_EQ(list.builtRowCount(), 1);
    EXPECT_EQ(list.builtRows()[0]->row().rank, 4);

    // Without a rank the strip says that the player is not on the board yet and uses its second
    // line for the hint.
    LeaderboardMeStrip unranked(std::nullopt, std::nullopt, kLeaderboardUnit, std::nullopt, "hint");
    EXPECT_EQ(unranked.title(), "لم تدخل اللوحة بعد");
    EXPECT_EQ(unranked.secondLine(), "hint");

    LeaderboardGameSwitcher switcher;
    switcher.resize(500, 62);
    switcher.show();
    GamePickerInput picker;
    picker.games = kTavrelGames();
    switcher.setInput(picker);
    // The switcher has to be shown and laid out first, because the scroll bar's maximum used below
    // depends on the width of the chips.
    w.settle();
    EXPECT_EQ(switcher.revealOffsetFor(0), 0);
    EXPECT_EQ(switcher.revealOffsetFor(1), 0);
    // The offset is capped at the bar's maximum, so a chip near the end cannot ask for a scroll
    // beyond it.
    EXPECT_EQ(switcher.revealOffsetFor(7), std::min(792, switcher.horizontalScrollBar()->maximum()));
    GamePickerInput none;
    switcher.setInput(none);
    // With no games the switcher collapses to a height of 0, so it takes no room on the page.
    EXPECT_EQ(switcher.height(), 0);
}

// Where each character of a line lands when it is drawn right to left, as the rows draw it.
static Qt::LayoutDirection paragraph = Qt::RightToLeft;
// Lays the line out as one paragraph in the shared `paragraph` direction and returns the
// horizontal centre of the first glyph of `piece`. The search begins at `from`, which picks a
// later occurrence when the same character appears earlier in the line.
static double xOf(const QString& line, const QString& piece, qsizetype from = 0) {
    QTextLayout layout(line, leaderboardFont(12));
    QTextOption option;
    option.setTextDirection(paragraph);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine l = layout.createLine();
    // The width is far beyond what these lines need, so the text stays on a single line. Callers
    // compare positions only with each other, so the exact value does not matter.
    l.setLineWidth(1000);
    layout.endLayout();
    const qsizetype at = line.indexOf(piece, from);
    EXPECT_GE(at, 0) << qPrintable(piece);
    // The middle of the glyphs of the piece's first character.
    const QList<QGlyphRun> runs = layout.glyphRuns(int(at), 1);
    EXPECT_FALSE(runs.isEmpty()) << qPrintable(piece);
    // The expectation above has already failed when there are no glyphs. Returning -1 only avoids
    // reading the first item of an empty list.
    return runs.isEmpty() ? -1 : runs.first().boundingRect().center().x();
}

TEST(LeaderboardRowsTest, ACountryCodeAndTheDetailsNumbersReadInTheirOwnOrder) {
    LeaderboardEntry e;
    e.rank = 5;
    e.rootsFound = 8;
    e.rootsTotal = 10;
    e.accuracy = 88;
    e.durationMs = 95000;
    e.country = "sa";
    // The rows are built once, before the loop, so the same text has to read correctly under both
    // paragraph directions.
    LeaderboardRow row(gameDisplayRows({e}, std::nullopt)[0], kLeaderboardUnit);
    OverallLeaderboardEntry o;
    o.rounds = 5;
    o.rootsFound = 4;
    LeaderboardRow overall(overallDisplayRows({o}, std::nullopt)[0], kLeaderboardUnit);
    // In a right-to-left paragraph and in the left-to-right one a painter starts with.
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        // Read by `xOf`. In right-to-left reading a larger x comes earlier, so each "greater than"
        // below means "is read before".
        paragraph = direction;
        const QString line = row.secondLine();
        // Right to left: the country code first, then 8, "من", 10; the time reads 1:35 left to right.
        EXPECT_GT(xOf(line, "SA"), xOf(line, "8")) << direction;
        EXPECT_GT(xOf(line, "8"), xOf(line, "من")) << direction;
        EXPECT_GT(xOf(line, "من"), xOf(line, "10")) << direction;
        EXPECT_GT(xOf(line, "10"), xOf(line, "دقة")) << direction;
        EXPECT_GT(xOf(line, "دقة"), xOf(line, "1:35")) << direction;
        const qsizetype time = line.indexOf("1:35");
        // The search starts at the time because "10" earlier in the line also contains a 1. Within
        // the time the digits run left to right, so 1 lies to the left of 5.
        EXPECT_LT(xOf(line, "1", time), xOf(line, "5", time)) << direction;
        // A line that starts with a number: "5 جولات" then "4 جذور", right to left.
        const QString rounds = overall.secondLine();
        EXPECT_GT(xOf(rounds, "5"), xOf(rounds, "جولات")) << direction;
        EXPECT_GT(xOf(rounds, "جولات"), xOf(rounds, "4")) << direction;
        EXPECT_GT(xOf(rounds, "4"), xOf(rounds, "جذور")) << direction;
    }
    // The variable is static and the loop leaves it at left to right, so it is set back for later
    // uses of `xOf`.
    paragraph = Qt::RightToLeft;
}

// Both boards inside an app in its light and in its dark theme (the theme is the app's from the
// start, as when the app opens them): the games keep their own dark look either way.
TEST(LeaderboardScreensTest, BothBoardsKeepTheGamesLookInEitherAppTheme) {
    for (const bool dark : {false, true}) {
        const ThemeData& theme = dark ? AppTheme::dark() : AppTheme::light();
        const QString suffix = dark ? "_dark.png" : "_light.png";
        // Each theme gets a world of its own, so no page, session or board carries over from the
        // first pass to the second.
        GamesWorld w;
        w.server.overallRows = GamesWorld::rows(45);
        w.server.overallRows[0].insert("country", "sa");
        w.server.overallRows[4].insert("country", "eg");
        w.server.gameRows.insert(1, GamesWorld::rows(24, 100));
        // The first index is the challenge id and the second a position in its rows, so this is
        // the row of rank 4, just below the podium.
        w.server.gameRows[1][3].insert("country", "ma");
        w.server.catalogue = QJsonArray{challenge(1, "crossword"), challenge(2, "word_wheel"), challenge(3, "anagram")};
        w.start(7);
        platform::Nav& nav = w.nav({420, 900});
        // The theme is applied to the window before a board is opened, so the screens are created
        // under it and not restyled afterwards.
        w.root->setPalette(theme.palette());
        w.root->setStyleSheet(theme.styleSheet());
        openLeaderboardScreen(QStringLiteral("deep_link"));
        LeaderboardScreen* overall = nullptr;
        ASSERT_TRUE(GamesWorld::until([&] {
            overall = currentScreen<LeaderboardScreen>(nav);
            return overall && overall->bodyState() == "list";
        }));
        w.settle();
        testing_support::saveShot(w.root->grab(), "overall_420" + suffix);
        w.root->resize(1100, 900);
        w.settle();
        testing_support::saveShot(w.root->grab(), "overall_1100" + suffix);
        // The window is narrowed before the game board opens, so that board starts with its
        // switcher and changes to the rail at the later resize.
        w.root->resize(700, 900);
        openGameLeaderboardScreen(QStringLiteral("deep_link"), QString("crossword"));
        GameLeaderboardScreen* game = nullptr;
        ASSERT_TRUE(GamesWorld::until([&] {
            game = currentScreen<GameLeaderboardScreen>(nav);
            return game && game->bodyState() == "list";
        }));
        w.settle();
        EXPECT_FALSE(game->usesRail());
        testing_support::saveShot(w.root->grab(), "game_700" + suffix);
        w.root->resize(1100, 900);
        w.settle();
        EXPECT_TRUE(game->usesRail());
        testing_support::saveShot(w.root->grab(), "game_1100" + suffix);
        // The page stays the games' night colour, not the app's.
        const QImage corner = w.root->grab(QRect(0, 880, 20, 20)).toImage();
        // The grab takes the 20 by 20 square at the bottom left of the window, and its pixel (10,
        // 10) is the window's (10, 890). A grey level under 40 rules out a light page background.
        EXPECT_LT(qGray(corner.pixel(10, 10)), 40) << (dark ? "dark" : "light");
    }
}

namespace {

// The order fixes the challenge ids in the helper below, which gives position + 1: crossword is 1
// and guess_root is 13.
const QStringList kEveryGame{"crossword", "word_wheel", "anagram", "root_grid", "root_seek", "root_builder", "letter_cards",
                             "letter_matrix", "letter_swap", "memory_pairs", "odd_one_out", "quranic_sort", "guess_root"};

// The game board of every game, on a window wide enough for the rail and too short for all its
// games: the rail scrolls. The page takes the app's look when one is given.
GameLeaderboardScreen* openScrollingRail(GamesWorld& w, const ThemeData* look = nullptr) {
    // The helper calls `start` and `nav` itself, so it needs a world on which neither has been
    // called. It returns null if the board does not reach its list, and callers assert on that.
    QJsonArray catalogue;
    for (int i = 0; i < kEveryGame.size(); ++i) catalogue << challenge(i + 1, kEveryGame.at(i));
    w.server.catalogue = catalogue;
    w.server.gameRows.insert(1, GamesWorld::rows(3, 100));
    w.start(7);
    platform::Nav& nav = w.nav({1100, 560});
    // Applied before the screen opens, so the rail and its scroll bar are created with the app's
    // palette and style sheet already in force.
    if (look) {
        w.root->setPalette(look->palette());
        w.root->setStyleSheet(look->styleSheet());
    }
    openGameLeaderboardScreen(QStringLiteral("deep_link"), QString("crossword"));
    GameLeaderboardScreen* screen = currentScreen<GameLeaderboardScreen>(nav);
    if (!screen || !GamesWorld::until([&] { return screen->bodyState() == "list"; })) return nullptr;
    w.settle();
    return screen;
}

}  // namespace

TEST(LeaderboardScreensTest, TheRailChipsStayClearOfItsScrollBarRightToLeft) {
    GamesWorld w;
    GameLeaderboardScreen* screen = openScrollingRail(w);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->usesRail());
    LeaderboardGameRail* rail = screen->rail();
    // All 13 chips must be present, because a missing one would escape the loop below unnoticed.
    ASSERT_EQ(rail->chips().size(), kEveryGame.size());
    ASSERT_EQ(rail->layoutDirection(), Qt::RightToLeft);
    QScrollBar* bar = rail->verticalScrollBar();
    // The comparison means something only while the rail really scrolls: a hidden bar would take
    // no room from the chips.
    ASSERT_TRUE(bar->isVisible());
    testing_support::saveShot(w.root->grab(), "game_board_rail_scrolling_1100.png");
    // Every chip lies whole inside the viewport, none under the bar.
    const QRect viewport = rail->viewport()->geometry();
    const QRect barBox = bar->geometry();
    for (LeaderboardGameChip* chip : rail->chips()) {
        // The chip's position is mapped into the rail's coordinates, the same ones the viewport's
        // geometry uses, since the chip is nested deeper.
        const QRect box(chip->mapTo(rail, QPoint(0, 0)), chip->size());
        EXPECT_GE(box.left(), viewport.left()) << chip->game().id.toStdString();
        EXPECT_LE(box.right(), viewport.right()) << chip->game().id.toStdString();
        // The chip's box is stretched over the bar's full height, so only a sideways overlap
        // counts. A chip scrolled out of view is thus checked as strictly as a visible one.
        EXPECT_FALSE(QRect(box.left(), barBox.top(), box.width(), barBox.height()).intersects(barBox)) << chip->game().id.toStdString();
    }
}

TEST(LeaderboardScreensTest, TheRailScrollBarKeepsTheGamesNightLookInEitherAppTheme) {
    // The page is dark whatever the app's theme; the rail's thumb must stand out from it.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        GamesWorld w;
        const ThemeData& theme = dark ? AppTheme::dark() : AppTheme::light();
        GameLeaderboardScreen* screen = openScrollingRail(w, &theme);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->usesRail());
        QScrollBar* bar = screen->rail()->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // At value 0 the thumb sits at the top of the bar, where the sample point below expects
        // it.
        bar->setValue(0);
        w.settle();
        const QImage shot = w.root->grab().toImage();
        testing_support::saveShot(shot, QString("game_board_rail_bar_%1.png").arg(dark ? "dark" : "light"));
        // The point is mapped to the window because the picture shows the whole window. It lies
        // halfway across the bar and 12 pixels below its top.
        const QPoint thumb = bar->mapTo(w.root.get(), QPoint(bar->width() / 2, 12));
        // The thumb has to be at least 15 lightness steps above the page colour. Matching the
        // page, or being darker than it, fails in either theme.
        EXPECT_GE(shot.pixelColor(thumb).lightness(), GamesDark::kPage.lightness() + 15);
    }
}
