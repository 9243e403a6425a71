#pragma once
// What both boards show under their title, chosen in one order: the sign-in invitation while
// signed out, the list once the board has rows, else the pulsing placeholder while its first page
// loads, the error with a retry, or the empty state with a refresh. The list view lives across
// rebuilds, so placing another body only takes it out.

#include "app/presentation/games/leaderboard/leaderboard.controller.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

struct LeaderboardBodyInput {
    bool signedIn = false;
    QList<LeaderboardRowModel> rows;
    // Loads the first page, or the next one.
    std::function<QCoro::Task<>(bool more)> load;
    std::function<QWidget*()> header;
    QString emptyTitle;
    QString emptyText;
};

struct LeaderboardBody {
    // "signIn", "list", "skeleton", "empty" or "error".
    QString state;
    QWidget* widget = nullptr;
};

// Reads every observable of the board, so that a rebuild follows any change of it.
template <typename Row>
LeaderboardBody leaderboardBody(const LeaderboardBoard<Row>& board, LeaderboardBodyInput input, LeaderboardListView* list);

// Puts next into host in place of current; the kept widget (the list) is taken out, not deleted.
void placeLeaderboardPart(QWidget* host, QPointer<QWidget>& current, QWidget* next, QWidget* kept = nullptr);

}  // namespace app
