#pragma once
// The overall board "لوحة الصدارة" and the board of one game, each on the games' dark page, with
// their openers (which report "leaderboard_opened" before the push). Both share one controller:
// the first screen that opens registers it and removes it when it closes.

#include "app/presentation/games/leaderboard/leaderboard.controller.h"
#include "app/presentation/shared/games/leaderboard.style.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {

class GameScaffold;
class LeaderboardGameRail;
class LeaderboardGameSwitcher;
class LeaderboardListView;
struct LeaderboardBody;

void openLeaderboardScreen(const QString& source = QStringLiteral("games_hub"));
void openGameLeaderboardScreen(const QString& source, std::optional<QString> gameId = std::nullopt);

// The controller a screen works with: the registered one, or a new one it registers and owns.
class LeaderboardControllerHandle {
public:
    LeaderboardControllerHandle();
    ~LeaderboardControllerHandle();
    LeaderboardController* get() const { return controller_.get(); }
    bool owns() const { return owner_; }

private:
    std::shared_ptr<LeaderboardController> controller_;
    bool owner_ = false;
};

// Display rows of the boards, and a player's name as they show it ("لاعب" when blank).
QString leaderboardPlayerName(const QString& name);
QList<LeaderboardRowModel> overallDisplayRows(const QList<OverallLeaderboardEntry>& rows, std::optional<qint64> myRank);
QList<LeaderboardRowModel> gameDisplayRows(const QList<LeaderboardEntry>& rows, std::optional<qint64> myRank);
QString gameRowDetail(const LeaderboardEntry& row);

// The score the player's strip shows: their row's points, else the board's figure for them, else fallback.
template <typename Row>
std::optional<qint64> myLeaderboardScore(const QList<Row>& rows, const QList<LeaderboardRowModel>& models,
                              std::optional<qint64> boardPoints, std::optional<qint64> fallback) {
    for (qsizetype i = 0; i < models.size(); ++i)
        if (models[i].isMe && rows[i].points > 0) return rows[i].points;
    if (boardPoints) return boardPoints;
    return fallback;
}

// What both boards share: the controller, the games' page around a column, the host of the
// board's body (the list view lives across rebuilds) and the host of the player's strip.
class LeaderboardPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnMaxWidth = 720;
    // "N لاعبًا في اللوحة" over the rows.
    static const QString& totalLabel();
    ~LeaderboardPage() override;
    LeaderboardController* controller() const { return handle_.get(); }
    // What the board shows now: "signIn", "list", "skeleton", "empty", "error" (and on a game's
    // board "noGames" or "noBoard").
    QString bodyState() const { return bodyState_; }
    LeaderboardListView* list() const;
    QWidget* meStrip() const { return strip_; }
    GameScaffold* scaffold() const { return scaffold_; }

protected:
    explicit LeaderboardPage(QWidget* parent) : QWidget(parent) {}
    // Puts body on the page titled `title` in the palette (once the derived page has built it).
    void setUpPage(const QString& title, ArcadePalette palette, QWidget* body);
    // A column for the body or the strip, inside the given margins.
    static QWidget* partHost(QMargins margins = {});
    // Whether the player is signed in, read so that a rebuild follows a sign-in or out.
    bool signedIn() const;
    void showBody(const LeaderboardBody& body);
    void showStrip(QWidget* strip);
    QWidget* shownBody() const { return body_; }
    QWidget* boardHost_ = nullptr;
    QWidget* stripHost_ = nullptr;
    LeaderboardListView* listView_ = nullptr;

private:
    LeaderboardControllerHandle handle_;
    GameScaffold* scaffold_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> strip_;
    QString bodyState_;
};

class LeaderboardScreen : public LeaderboardPage {
    Q_OBJECT
public:
    explicit LeaderboardScreen(QWidget* parent = nullptr);

private:
    void rebuild();
};

class GameLeaderboardScreen : public LeaderboardPage {
    Q_OBJECT
public:
    static constexpr int kRailBreakpoint = 840;
    static constexpr int kMaxRowWidth = 952;

    explicit GameLeaderboardScreen(std::optional<QString> gameId = std::nullopt, QWidget* parent = nullptr);
    LeaderboardGameRail* rail() const { return rail_; }
    LeaderboardGameSwitcher* switcher() const { return switcher_; }
    bool usesRail() const { return withRail_; }
    // The text of the empty or error state shown (tests).
    QString messageText() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void rebuildPickers();
    void applyLayout();
    QWidget* railColumn_ = nullptr;
    LeaderboardGameRail* rail_ = nullptr;
    LeaderboardGameSwitcher* switcher_ = nullptr;
    bool withRail_ = false;
};

}  // namespace app
