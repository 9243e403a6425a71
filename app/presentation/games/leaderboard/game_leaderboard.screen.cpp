/*
 * Shows one game's leaderboard, with a rail or a compact switcher to choose the game and a strip
 * for the player's own standing. The constructor lays the parts out once, registers two observers
 * and asks the controller to open a board. From then on a pick goes to the controller, its state
 * changes, and the observers redraw pickers, body and strip from that state. The hosts and pickers
 * must exist before the observers are registered, since the callbacks write into them.
 */
#include "app/data/services/auth.service.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/leaderboard/leaderboard.screen.h"
#include "app/presentation/games/leaderboard/widgets/game_switcher.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_body.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_me_strip.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app {

namespace {

// Falls back to gold when no game is chosen or its id is not in the registry. A game's main colour
// fills both the first and the third entry.
ArcadePalette paletteOf(const GameInfo* game) {
    if (!game) return kLeaderboardGold;
    return {game->color, game->deepColor, game->color};
}

QWidget* missingGamesNote() {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("missingGamesNote"));
    l->setTextFormat(Qt::PlainText);
    l->setText(QStringLiteral("بعض الألعاب لم تُضف إلى اللوحة العالمية بعد"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(leaderboardFont(11));
    setTextColour(l, QColor(255, 255, 255, 100));
    return l;
}

}  // namespace

GameLeaderboardScreen::GameLeaderboardScreen(std::optional<QString> gameId, QWidget* parent) : LeaderboardPage(parent) {
    setObjectName(QStringLiteral("gameLeaderboardScreen"));
    auto* body = new QWidget;
    auto* outerRow = new QHBoxLayout(body);
    outerRow->setContentsMargins(12, 0, 12, 12);
    auto* row = new QWidget;
    row->setMaximumWidth(kMaxRowWidth);
    auto* h = cardRow(row, {0, 0, 0, 0}, 12);
    // Rail and switcher are both built here; applyLayout decides which one shows, so a resize
    // needs no new widgets.
    railColumn_ = new QWidget;
    auto* railLayout = new QVBoxLayout(railColumn_);
    railLayout->setContentsMargins(0, 6, 0, 0);
    rail_ = new LeaderboardGameRail;
    railLayout->addWidget(rail_);
    h->addWidget(railColumn_);
    auto* main = new QWidget;
    auto* column = cardColumn(main, {0, 6, 0, 0}, 4);
    switcher_ = new LeaderboardGameSwitcher;
    column->addWidget(switcher_);
    boardHost_ = partHost();
    column->addWidget(boardHost_, 1);
    stripHost_ = partHost({4, 6, 4, 0});
    stripHost_->setMaximumWidth(kColumnMaxWidth);
    column->addWidget(stripHost_, 0, Qt::AlignHCenter);
    h->addWidget(main, 1);
    outerRow->addWidget(row, 1, Qt::AlignHCenter);

    setUpPage(QStringLiteral("لوحات الألعاب"), kLeaderboardGold, body);
    applyLayout();

    // Two observers keep the work apart: rebuildPickers reads no rows or ranks, so a newly loaded
    // page of the board needs rebuild alone.
    platform::observe(this, [this] { rebuildPickers(); });
    platform::observe(this, [this] { rebuild(); });
    // Comes last, so the observers are in place when the load starts changing state. Without a
    // gameId the controller takes the first game it can offer.
    controller()->openGameBoard(gameId);
}

// Finds the label by object name in the body now shown; the result is empty when there is no body
// or it holds no such label.
QString GameLeaderboardScreen::messageText() const {
    if (!shownBody()) return {};
    if (auto* text = shownBody()->findChild<QLabel*>(QStringLiteral("messageText"))) return text->text();
    return {};
}

void GameLeaderboardScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyLayout();
}

void GameLeaderboardScreen::applyLayout() {
    const bool rail = width() >= kRailBreakpoint;
    withRail_ = rail;
    railColumn_->setVisible(rail);
    switcher_->setVisible(!rail);
    // The strip is centred in its layout, which would leave it at its preferred width, so a
    // minimum width makes it fill the column. Without the rail, a page 360 wide gives 360 - 32 =
    // 328; the max keeps a very narrow page from going below 0, and the min stops at the column's
    // limit.
    stripHost_->setMinimumWidth(std::min(kColumnMaxWidth, std::max(0, width() - (rail ? LeaderboardGameRail::kWidth + 48 : 32))));
}

void GameLeaderboardScreen::rebuildPickers() {
    LeaderboardController* c = controller();
    GamePickerInput input;
    input.games = c->boardGames();
    input.selectedId = c->selectedGameId.get();
    input.onSelect = [c](const QString& id) { c->selectGame(id); };
    rail_->setInput(input);
    switcher_->setInput(input);
    const GameInfo* game = c->selectedGame();
    scaffold()->titleLabel()->setText(game ? game->title : QStringLiteral("لوحات الألعاب"));
    scaffold()->setArcadePalette(paletteOf(game));
}

void GameLeaderboardScreen::rebuild() {
    LeaderboardController* c = controller();
    auto& board = c->game;
    const bool signedIn = this->signedIn();
    const std::optional<QString> selected = c->selectedGameId.get();
    const bool noBoard = c->gameHasNoBoard.get();
    const QList<LeaderboardEntry>& entries = board.entries.get();
    const std::optional<qint64> myRank = board.myRank.get();
    const std::optional<qint64> myPoints = board.myPoints.get();
    const QList<LeaderboardRowModel> rows = gameDisplayRows(entries, myRank);
    const qint64 total = board.total.get();
    const bool missing = !c->unmatchedGameIds().isEmpty();
    const std::optional<qint64> best = c->myBestPointsInSelectedGame();

    LeaderboardBody body;
    // A signed-out player matches neither of the first two cases and reaches leaderboardBody with
    // signedIn false, whatever game is selected.
    if (signedIn && !selected) {
        body = {QStringLiteral("noGames"),
                leaderboardEmptyState(QStringLiteral("لا لوحات بعد"), QStringLiteral("لم تُفتح لوحات الألعاب على الخادم بعد. عد لاحقًا."))};
    } else if (signedIn && noBoard) {
        const GameInfo* game = c->selectedGame();
        const QString title = game ? game->title : QStringLiteral("هذه اللعبة");
        body = {QStringLiteral("noBoard"),
                leaderboardEmptyState(QStringLiteral("هذه اللعبة بلا لوحة"),
                                      QStringLiteral("لم تُضف «") + title + QStringLiteral("» إلى اللوحة العالمية بعد.\n") +
                                          QStringLiteral("نتائجك محفوظة على جهازك وستُرفع حين تُضاف."))};
    } else {
        LeaderboardBodyInput input;
        input.signedIn = signedIn;
        input.rows = rows;
        input.load = [c](bool more) { return c->loadGame(more); };
        // The builder holds copies of total and missing, so it does not rely on this method's
        // locals when it runs. The total line may be null, hence the check before it joins the
        // note in the box.
        input.header = [total, missing]() -> QWidget* {
            QWidget* line = leaderboardTotalLine(total, totalLabel());
            if (!missing) return line;
            auto* box = new QWidget;
            auto* v = cardColumn(box, {0, 0, 0, 0}, 2);
            if (line) v->addWidget(line);
            v->addWidget(missingGamesNote());
            return box;
        };
        input.emptyTitle = QStringLiteral("اللوحة فارغة");
        input.emptyText = QStringLiteral("لا أحد على لوحة هذه اللعبة بعد.\nالمركز الأول ما زال شاغرًا.");
        body = leaderboardBody(board, std::move(input), listView_);
    }
    showBody(body);

    QWidget* strip = nullptr;
    // With neither rows nor a rank there is no standing to show, so strip stays null and showStrip
    // receives that.
    if (signedIn && selected && (!rows.isEmpty() || myRank)) {
        strip = new LeaderboardMeStrip(myRank, myLeaderboardScore(entries, rows, myPoints, best), kLeaderboardUnit,
                                       QStringLiteral("أفضل جولة لك في هذه اللعبة"),
                                       QStringLiteral("أنهِ جولةً من هذه اللعبة ليظهر اسمك هنا"));
    }
    showStrip(strip);
}

}  // namespace app
