/*
 * Loads the overall board and the chosen game's board page by page and keeps the state that the
 * leaderboard screens observe. A load goes through beginPage, which refuses it or marks the board
 * busy, then awaits the service and ends in apply or fail, while an EndGuard clears the busy
 * marks. The busy flag allows one load per board at a time, so a game chosen during a load is
 * fetched once that load has finished. An applied page also asks for the player's totals if they
 * are not yet known.
 */
#include "app/presentation/games/leaderboard/leaderboard.controller.h"

#include "app/data/services/challenges.service.h"
#include "app/presentation/games/games_registry.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// A first page clears both errors, while a further page clears moreError alone, so an old failure
// does not stand beside the retry that may cure it.
template <typename Row>
void begin(LeaderboardBoard<Row>& board, bool more) {
    board.busy = true;
    if (more) {
        board.loadingMore = true;
    } else {
        board.loading = true;
        board.error = std::nullopt;
    }
    board.moreError = std::nullopt;
}

// Where a load may begin: the page it asks for, with the board marked loading; none while a load
// runs or no page is left, or with the board's error when there is no service or no sign-in.
template <typename Row>
std::optional<qint64> beginPage(LeaderboardBoard<Row>& board, ChallengesService* s, bool more) {
    if (!s) {
        board.error = ChallengesError::offline;
        return std::nullopt;
    }
    if (board.busy) return std::nullopt;
    if (more && !board.hasMore.peek()) return std::nullopt;
    if (!s->isLoggedIn()) {
        // reset also clears error, so signedOut has to be set after it.
        board.reset();
        board.error = ChallengesError::signedOut;
        return std::nullopt;
    }
    begin(board, more);
    // page is the last page applied: after page 2 a further load asks for 3, while a fresh load
    // asks for 1 whatever page holds.
    return more ? board.page + 1 : 1;
}

// A first page replaces the rows and forgets the old rank and points; a further page appends. Rank
// and points are then stored only when above 0, so a further page that comes without them keeps
// the ones already known.
template <typename Row>
void apply(LeaderboardBoard<Row>& board, const PagedResult<Row>& fetched, bool more, qint64 pageNumber) {
    const std::optional<qint64> rank = fetched.me ? std::optional<qint64>(fetched.me->rank) : std::nullopt;
    const std::optional<qint64> points = fetched.me ? std::optional<qint64>(fetched.me->points) : std::nullopt;
    if (more) {
        QList<Row> rows = board.entries.peek();
        rows.append(fetched.items);
        board.entries = rows;
    } else {
        board.entries = fetched.items;
        board.myRank = std::nullopt;
        board.myPoints = std::nullopt;
    }
    board.page = pageNumber;
    board.total = fetched.meta.total;
    // An empty page ends the paging even if totalPages promises more. Page 2 of 3 with rows gives
    // true, page 3 of 3 gives false.
    board.hasMore = !fetched.items.isEmpty() && pageNumber < fetched.meta.totalPages;
    board.error = std::nullopt;
    board.moreError = std::nullopt;
    if (rank && *rank > 0) board.myRank = rank;
    if (points && *points > 0) board.myPoints = points;
}

// A failed further page is reported apart from error, and the rows already loaded stay in place.
template <typename Row>
void fail(LeaderboardBoard<Row>& board, ChallengesError error, bool more) {
    if (more) board.moreError = error;
    else board.error = error;
}

template <typename Row>
void end(LeaderboardBoard<Row>& board) {
    board.busy = false;
    board.loading = false;
    board.loadingMore = false;
}

// Ends the board's load however the scope is left.
template <typename Row>
struct EndGuard {
    LeaderboardBoard<Row>* board;
    ~EndGuard() {
        if (board) end(*board);
    }
};

}  // namespace

LeaderboardController::LeaderboardController() = default;
LeaderboardController::~LeaderboardController() = default;

ChallengesService* LeaderboardController::service() const {
    try {
        return platform::Registry::instance().tryFind<ChallengesService>();
    } catch (...) {
        return nullptr;
    }
}

bool LeaderboardController::isLoggedIn() const {
    ChallengesService* s = service();
    return s && s->isLoggedIn();
}

const GameInfo* LeaderboardController::selectedGame() const {
    const std::optional<QString>& id = selectedGameId.get();
    return id ? findGame(*id) : nullptr;
}

QList<GameInfo> LeaderboardController::boardGames() const {
    ChallengesService* s = service();
    // Until the service has its catalogue no game can be ruled out, so the full list is offered.
    if (!s || !s->hasCatalogue.get()) return kTavrelGames();
    const QSet<QString>& unknown = s->unknownGameIds.get();
    QList<GameInfo> out;
    for (const GameInfo& g : kTavrelGames())
        if (!unknown.contains(g.id)) out << g;
    return out;
}

QStringList LeaderboardController::unmatchedGameIds() const {
    ChallengesService* s = service();
    if (!s || !s->hasCatalogue.get()) return {};
    QStringList ids;
    // In registry order, so that the list reads the same every time.
    for (const GameInfo& g : kTavrelGames())
        if (s->unknownGameIds.get().contains(g.id)) ids << g.id;
    // Ids the registry does not know follow its own; the contains test keeps the first group from
    // being repeated.
    for (const QString& id : s->unknownGameIds.get())
        if (!ids.contains(id)) ids << id;
    return ids;
}

std::optional<qint64> LeaderboardController::myTotalRounds() const {
    const std::optional<UserChallengeStats>& s = myStats.get();
    if (!s || s->totals.totalRounds <= 0) return std::nullopt;
    return s->totals.totalRounds;
}

std::optional<qint64> LeaderboardController::myTotalPoints() const {
    const std::optional<UserChallengeStats>& s = myStats.get();
    if (!s || s->totals.totalPoints <= 0) return std::nullopt;
    return s->totals.totalPoints;
}

std::optional<qint64> LeaderboardController::myBestPointsInSelectedGame() const {
    const std::optional<QString>& id = selectedGameId.get();
    const std::optional<UserChallengeStats>& s = myStats.get();
    if (!id || !s) return std::nullopt;
    const std::optional<UserChallengeGameStat> g = s->forKey(*id);
    if (!g || g->bestPoints <= 0) return std::nullopt;
    return g->bestPoints;
}

std::optional<QString> LeaderboardController::firstBoardGameId() const {
    const QList<GameInfo> games = boardGames();
    if (games.isEmpty()) return std::nullopt;
    return games.first().id;
}

QCoro::Task<> LeaderboardController::loadOverall(bool more) {
    auto alive = keepAlive();
    ChallengesService* s = service();
    const std::optional<qint64> pageNumber = beginPage(overall, s, more);
    if (!pageNumber) co_return;
    bool applied = false;
    {
        // The block ends the guard before ensureMyTotals is called. alive is declared earlier and
        // so outlives the guard, which still writes to the board when the controller was closed
        // during the wait.
        EndGuard<OverallLeaderboardEntry> guard{&overall};
        auto task = s->loadOverallLeaderboard(kPageSize, *pageNumber);
        const ChallengesLoad<OverallBoardPage> fetched = co_await std::move(task);
        if (isClosed()) co_return;
        if (fetched.error) {
            fail(overall, *fetched.error, more);
        } else if (!fetched.value) {
            fail(overall, ChallengesError::server, more);
        } else {
            apply(overall, *fetched.value, more, *pageNumber);
            applied = true;
        }
    }
    if (applied) ensureMyTotals();
}

QCoro::Task<> LeaderboardController::loadGame(bool more) {
    auto alive = keepAlive();
    if (!selectedGameId.peek()) co_return;
    ChallengesService* s = service();
    const std::optional<qint64> pageNumber = beginPage(game, s, more);
    if (!pageNumber) co_return;
    // A copy, because selectedGameId can change while the request is under way, and the comparison
    // after the wait needs the id that was asked for.
    const QString id = *selectedGameId.peek();
    bool applied = false;
    bool superseded = false;
    {
        EndGuard<LeaderboardEntry> guard{&game};
        auto task = s->loadGameLeaderboard(id, *pageNumber);
        const ChallengesLoad<GameBoardPage> fetched = co_await std::move(task);
        if (isClosed()) co_return;
        if (selectedGameId.peek() != std::optional<QString>(id)) {
            superseded = true;
        } else if (fetched.error) {
            fail(game, *fetched.error, more);
        } else if (fetched.value) {
            gameHasNoBoard = false;
            apply(game, *fetched.value, more, *pageNumber);
            applied = true;
        } else {
            // Neither an error nor a value means that this game has no board, a state of its own
            // here; loadOverall treats the same answer as a server error.
            gameHasNoBoard = true;
            game.entries = QList<LeaderboardEntry>{};
            game.hasMore = false;
            game.total = 0;
        }
    }
    // Handled after the block, since the guard must clear busy first; otherwise beginPage would
    // refuse the new load. If the selection was cleared meanwhile, loadGame returns at once.
    if (superseded) {
        // Another game was chosen meanwhile: its first page, now that the board is free.
        auto next = loadGame();
        co_await std::move(next);
        co_return;
    }
    if (applied) ensureMyTotals();
}

QCoro::Task<> LeaderboardController::selectGame(QString gameId, bool force) {
    auto alive = keepAlive();
    // Choosing the current game again does nothing while it has rows; without rows it tries again,
    // for example after an error.
    if (!force && selectedGameId.peek() == std::optional<QString>(gameId) && !game.entries.peek().isEmpty()) co_return;
    selectedGameId = std::optional<QString>(gameId);
    gameHasNoBoard = false;
    // reset leaves busy as it is. If a load for another game is still running, the loadGame below
    // returns at once and that load fetches the new game when it ends.
    game.reset();
    auto task = loadGame();
    co_await std::move(task);
}

QCoro::Task<> LeaderboardController::openGameBoard(std::optional<QString> gameId) {
    auto alive = keepAlive();
    ChallengesService* s = service();
    if (s && s->isLoggedIn()) {
        // Awaited before the choice of a default, so that firstBoardGameId can leave out games the
        // service does not know.
        auto ensure = s->ensureCatalogueLoaded();
        co_await std::move(ensure);
        if (isClosed()) co_return;
    }
    const std::optional<QString> id = gameId ? gameId : firstBoardGameId();
    if (!id) {
        selectedGameId = std::nullopt;
        game.reset();
        co_return;
    }
    // force makes opening the screen load afresh even when the same game already has rows.
    auto task = selectGame(*id, true);
    co_await std::move(task);
}

QCoro::Task<> LeaderboardController::ensureMyTotals() {
    auto alive = keepAlive();
    ChallengesService* s = service();
    if (!s || !s->isLoggedIn() || myStats.peek() || askingTotals_) co_return;
    if (!s->myStats.peek()) {
        askingTotals_ = true;
        auto task = s->loadMyStats();
        co_await std::move(task);
        if (isClosed()) co_return;
        askingTotals_ = false;
    }
    // If the service still has no stats, myStats stays empty and the next applied page asks again.
    myStats = s->myStats.peek();
}

}  // namespace app
