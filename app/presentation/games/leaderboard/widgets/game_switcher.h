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

// What both pickers share: one chip per game along the picker, a click choosing its game, the
// scroll kept across a new input, and the chosen chip scrolled into view.
class LeaderboardGamePicker : public QScrollArea {
    Q_OBJECT
public:
    void setInput(GamePickerInput input);
    QList<LeaderboardGameChip*> chips() const { return chips_; }

protected:
    struct Look {
        Qt::Orientation along;
        QMargins margins;
        int spacing;
    };
    LeaderboardGamePicker(const QString& name, Look look, QWidget* parent);
    // The scroll value that brings chip i into view.
    virtual int revealTargetFor(int index) const = 0;
    // Whether a new choice is scrolled to at once.
    virtual bool revealsNow() const { return true; }
    // After each new input, before the chips are laid out.
    virtual void gamesSet() {}
    void revealSelected();
    QScrollBar* bar() const;
    GamePickerInput input_;

private:
    Look look_;
    QList<LeaderboardGameChip*> chips_;
    platform::TweenRunner scroller_{this};
};

class LeaderboardGameRail : public LeaderboardGamePicker {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;
    explicit LeaderboardGameRail(QWidget* parent = nullptr);
    GameKeyListener* keyListener() const { return listener_; }

protected:
    void showEvent(QShowEvent*) override;
    int revealTargetFor(int index) const override;
    bool revealsNow() const override { return shownOnce_; }

private:
    GameKeyListener* listener_ = nullptr;
    bool shownOnce_ = false;
};

class LeaderboardGameSwitcher : public LeaderboardGamePicker {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr int kStride = 132;
    explicit LeaderboardGameSwitcher(QWidget* parent = nullptr);
    // The offset a reveal of index i heads for.
    int revealOffsetFor(int index) const;

protected:
    int revealTargetFor(int index) const override;
    void gamesSet() override;
};

}  // namespace app
