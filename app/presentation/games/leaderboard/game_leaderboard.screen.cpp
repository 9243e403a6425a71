#include "app/data/services/auth.service.h"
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

constexpr int kColumnMaxWidth = 720;

const ArcadePalette kGoldPalette{leaderboard_colors::gold, leaderboard_colors::goldShade, leaderboard_colors::amber};
const QString kTotalLabel = QStringLiteral("لاعبًا في اللوحة");

ArcadePalette paletteOf(const GameInfo* game) {
    if (!game) return kGoldPalette;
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

GameLeaderboardScreen::GameLeaderboardScreen(std::optional<QString> gameId, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gameLeaderboardScreen"));
    auto* body = new QWidget;
    auto* outerRow = new QHBoxLayout(body);
    outerRow->setContentsMargins(12, 0, 12, 12);
    auto* row = new QWidget;
    row->setMaximumWidth(kMaxRowWidth);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    railColumn_ = new QWidget;
    auto* railLayout = new QVBoxLayout(railColumn_);
    railLayout->setContentsMargins(0, 6, 0, 0);
    rail_ = new LeaderboardGameRail;
    railLayout->addWidget(rail_);
    h->addWidget(railColumn_);
    auto* main = new QWidget;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(4);
    switcher_ = new LeaderboardGameSwitcher;
    column->addWidget(switcher_);
    boardHost_ = new QWidget;
    auto* boardLayout = new QVBoxLayout(boardHost_);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(boardHost_, 1);
    stripHost_ = new QWidget;
    stripHost_->setMaximumWidth(kColumnMaxWidth);
    auto* stripLayout = new QVBoxLayout(stripHost_);
    stripLayout->setContentsMargins(4, 6, 4, 0);
    column->addWidget(stripHost_, 0, Qt::AlignHCenter);
    h->addWidget(main, 1);
    outerRow->addWidget(row, 1, Qt::AlignHCenter);

    scaffold_ = new GameScaffold(QStringLiteral("لوحات الألعاب"), kGoldPalette, body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    listView_ = new LeaderboardListView;
    listView_->hide();
    applyLayout();

    platform::observe(this, [this] { rebuildPickers(); });
    platform::observe(this, [this] { rebuild(); });
    controller()->openGameBoard(gameId);
}

GameLeaderboardScreen::~GameLeaderboardScreen() {
    if (listView_ && !listView_->parent()) delete listView_;
}

LeaderboardListView* GameLeaderboardScreen::list() const {
    return bodyState_ == QLatin1String("list") ? listView_ : nullptr;
}

QString GameLeaderboardScreen::messageText() const {
    if (!body_) return {};
    if (auto* text = body_->findChild<QLabel*>(QStringLiteral("messageText"))) return text->text();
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
    scaffold_->titleLabel()->setText(game ? game->title : QStringLiteral("لوحات الألعاب"));
    scaffold_->setArcadePalette(paletteOf(game));
}

void GameLeaderboardScreen::rebuild() {
    LeaderboardController* c = controller();
    auto& board = c->game;
    if (auto* auth = platform::Registry::instance().tryFind<AuthService>()) (void)auth->isLoggedIn.get();
    const bool signedIn = c->isLoggedIn();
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
        input.header = [total, missing]() -> QWidget* {
            QWidget* line = leaderboardTotalLine(total, kTotalLabel);
            if (!missing) return line;
            auto* box = new QWidget;
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(2);
            if (line) v->addWidget(line);
            v->addWidget(missingGamesNote());
            return box;
        };
        input.emptyTitle = QStringLiteral("اللوحة فارغة");
        input.emptyText = QStringLiteral("لا أحد على لوحة هذه اللعبة بعد.\nالمركز الأول ما زال شاغرًا.");
        body = leaderboardBody(board, std::move(input), listView_);
    }
    bodyState_ = body.state;
    placeLeaderboardPart(boardHost_, body_, body.widget, listView_);

    QWidget* strip = nullptr;
    if (signedIn && selected && (!rows.isEmpty() || myRank)) {
        std::optional<qint64> score;
        for (qsizetype i = 0; i < rows.size() && !score; ++i)
            if (rows[i].isMe && entries[i].points > 0) score = entries[i].points;
        if (!score) score = myPoints ? myPoints : best;
        strip = new LeaderboardMeStrip(myRank, score, kLeaderboardUnit, QStringLiteral("أفضل جولة لك في هذه اللعبة"),
                                       QStringLiteral("أنهِ جولةً من هذه اللعبة ليظهر اسمك هنا"));
    }
    placeLeaderboardPart(stripHost_, strip_, strip);
}

}  // namespace app
