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

// Display rows of the boards.
QList<LeaderboardRowModel> overallDisplayRows(const QList<OverallLeaderboardEntry>& rows, std::optional<qint64> myRank);
QList<LeaderboardRowModel> gameDisplayRows(const QList<LeaderboardEntry>& rows, std::optional<qint64> myRank);
QString gameRowDetail(const LeaderboardEntry& row);

class LeaderboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardScreen(QWidget* parent = nullptr);
    ~LeaderboardScreen() override;
    LeaderboardController* controller() const { return handle_.get(); }
    // What the board shows now: "signIn", "list", "skeleton", "empty" or "error".
    QString bodyState() const { return bodyState_; }
    LeaderboardListView* list() const;
    QWidget* meStrip() const { return strip_; }
    GameScaffold* scaffold() const { return scaffold_; }

private:
    void rebuild();
    LeaderboardControllerHandle handle_;
    GameScaffold* scaffold_ = nullptr;
    QWidget* boardHost_ = nullptr;
    QWidget* stripHost_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> strip_;
    QString bodyState_;
    LeaderboardListView* listView_ = nullptr;
};

class GameLeaderboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRailBreakpoint = 840;
    static constexpr int kMaxRowWidth = 952;

    explicit GameLeaderboardScreen(std::optional<QString> gameId = std::nullopt, QWidget* parent = nullptr);
    ~GameLeaderboardScreen() override;
    LeaderboardController* controller() const { return handle_.get(); }
    QString bodyState() const { return bodyState_; }
    LeaderboardListView* list() const;
    QWidget* meStrip() const { return strip_; }
    LeaderboardGameRail* rail() const { return rail_; }
    LeaderboardGameSwitcher* switcher() const { return switcher_; }
    bool usesRail() const { return withRail_; }
    GameScaffold* scaffold() const { return scaffold_; }
    // The text of the empty or error state shown (tests).
    QString messageText() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void rebuildPickers();
    void applyLayout();
    LeaderboardControllerHandle handle_;
    GameScaffold* scaffold_ = nullptr;
    QWidget* boardHost_ = nullptr;
    QWidget* stripHost_ = nullptr;
    QWidget* railColumn_ = nullptr;
    LeaderboardGameRail* rail_ = nullptr;
    LeaderboardGameSwitcher* switcher_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QWidget> strip_;
    QString bodyState_;
    LeaderboardListView* listView_ = nullptr;
    bool withRail_ = false;
};

}  // namespace app
