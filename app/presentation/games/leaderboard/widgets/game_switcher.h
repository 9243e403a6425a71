#pragma once
// The two game pickers of a game's board: a vertical rail at the start side of wide windows
// (also moved by the up and down keys) and a horizontal strip above the board on narrow ones.
// Both keep the chosen tile in view.

#include "app/presentation/games/games_registry.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QHash>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace app {

class GameKeyListener;

class LeaderboardGameChip : public QAbstractButton {
    Q_OBJECT
public:
    LeaderboardGameChip(GameInfo game, bool selected, bool expanded, QWidget* parent = nullptr);
    const GameInfo& game() const { return game_; }
    bool isSelectedGame() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GameInfo game_;
    bool selected_;
    bool expanded_;
    QPixmap art_;
};

struct GamePickerInput {
    QList<GameInfo> games;
    std::optional<QString> selectedId;
    std::function<void(const QString&)> onSelect;
};

class LeaderboardGameRail : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;
    explicit LeaderboardGameRail(QWidget* parent = nullptr);
    void setInput(GamePickerInput input);
    QList<LeaderboardGameChip*> chips() const { return chips_; }
    GameKeyListener* keyListener() const { return listener_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void revealSelected();
    GamePickerInput input_;
    QList<LeaderboardGameChip*> chips_;
    GameKeyListener* listener_ = nullptr;
    platform::TweenRunner scroller_{this};
    bool shownOnce_ = false;
};

class LeaderboardGameSwitcher : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr int kStride = 132;
    explicit LeaderboardGameSwitcher(QWidget* parent = nullptr);
    void setInput(GamePickerInput input);
    QList<LeaderboardGameChip*> chips() const { return chips_; }
    // The offset a reveal of index i heads for.
    int revealOffsetFor(int index) const;

private:
    void revealSelected();
    GamePickerInput input_;
    QList<LeaderboardGameChip*> chips_;
    platform::TweenRunner scroller_{this};
};

}  // namespace app
