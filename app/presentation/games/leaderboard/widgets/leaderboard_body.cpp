/*
 * Turns a board's state into the one widget to show, and swaps widgets inside a host's layout. The
 * first function only builds or refills the widget and names its state; the second puts it on the
 * page and disposes of the one before.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_body.h"

#include <QLayout>

namespace app {

namespace {

constexpr int kSkeletonRows = 7;

}  // namespace

template <typename Row>
LeaderboardBody leaderboardBody(const LeaderboardBoard<Row>& board, LeaderboardBodyInput input, LeaderboardListView* list) {
    // Read before the first return, or a signed-out pass would leave them untracked.
    const bool loading = board.loading.get();
    const std::optional<ChallengesError> error = board.error.get();
    const bool hasMore = board.hasMore.get();
    const bool loadingMore = board.loadingMore.get();
    const std::optional<ChallengesError> moreError = board.moreError.get();
    auto load = input.load;
    auto reload = [load] { load(false); };

    if (!input.signedIn) return {QStringLiteral("signIn"), leaderboardSignInInvite(kLeaderboardSignInText)};
    // Rows outrank loading and error, so a failed refresh keeps them and hands its error to the
    // list.
    if (!input.rows.isEmpty()) {
        LeaderboardListView::Input in;
        in.rows = std::move(input.rows);
        in.hasMore = hasMore;
        in.loadingMore = loadingMore;
        in.moreError = moreError;
        in.error = error;
        in.refresh = [load] { return load(false); };
        in.loadMore = [load] { load(true); };
        in.header = std::move(input.header);
        list->setInput(std::move(in));
        return {QStringLiteral("list"), list};
    }
    if (loading) return {QStringLiteral("skeleton"), new LeaderboardSkeleton(kSkeletonRows)};
    if (!error) return {QStringLiteral("empty"), leaderboardEmptyState(input.emptyTitle, input.emptyText, reload)};
    return {QStringLiteral("error"), leaderboardErrorState(*error, reload)};
}

// The template's body is visible only here, so a new row type needs its own line.
template LeaderboardBody leaderboardBody(const LeaderboardBoard<OverallLeaderboardEntry>&, LeaderboardBodyInput, LeaderboardListView*);
template LeaderboardBody leaderboardBody(const LeaderboardBoard<LeaderboardEntry>&, LeaderboardBodyInput, LeaderboardListView*);

void placeLeaderboardPart(QWidget* host, QPointer<QWidget>& current, QWidget* next, QWidget* kept) {
    if (current == next) return;
    if (current) {
        host->layout()->removeWidget(current);
        if (current == kept) {
            // Unparented, the list no longer dies with the host.
            current->hide();
            current->setParent(nullptr);
        } else {
            // Deferred, since a click inside this widget may have led here.
            current->deleteLater();
        }
    }
    current = next;
    if (!next) return;
    host->layout()->addWidget(next);
    // Needed after the hide above, which a layout doesn't undo.
    next->show();
}

}  // namespace app
