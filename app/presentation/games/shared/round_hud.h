#pragma once
// The round's heads-up display and controls: the score pill with its streak badge and the
// player's balance, the round timer (a ring that turns red and beats in the last ten seconds, a
// tap to end early), the end-round question, the hint button with its cost, the HUD row that
// places them, and the team turn bar above the board in a team round.

#include "app/presentation/games/shared/arcade_palette.h"
#include "app/presentation/games/shared/multi_team_round.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

// "سيُحتسب الوقت المتبقي كنقاط إضافية: +N نقطة", or that nothing is left to earn.
QString endRoundMessage(int score, int secondsLeft);
// Asks whether to end the round now; true when the player chose to.
QCoro::Task<bool> confirmEndRound(ArcadePalette palette, int score, int secondsLeft);

class HudScorePill : public QWidget {
    Q_OBJECT
public:
    HudScorePill(ArcadePalette palette, QWidget* parent = nullptr);
    // Plays the correct sound when the score rises.
    void setScore(int score, int streak);
    int score() const { return score_; }
    bool showsStreak() const { return streak_ >= 2; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    int score_ = 0;
    int streak_ = 0;
    bool first_ = true;
};

class RoundTimer : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 66;
    RoundTimer(ArcadePalette palette, QWidget* parent = nullptr);
    // Plays the tick once for each second down into 10..1; a total below 1 is no limit.
    void setTime(int secondsLeft, int totalSeconds, int score);
    void setEndEarly(std::function<void()> action);
    bool isRed() const { return total_ >= 1 && left_ <= 10; }
    double ringScale() const { return total_ >= 1 && left_ <= 10 && left_ % 2 != 0 ? 1.12 : 1.0; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    int left_ = 0;
    int total_ = 0;
    int score_ = 0;
    std::function<void()> endEarly_;
};

class HintButton : public QAbstractButton {
    Q_OBJECT
public:
    HintButton(ArcadePalette palette, std::function<void()> tap, QWidget* parent = nullptr);
    void setState(int hintsTaken, bool enabledNow);
    int cost() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    int taken_ = 0;
};

// Leading control at the start, centre control in the middle, score pill at the end; 74 high.
class GameHudRow : public QWidget {
    Q_OBJECT
public:
    GameHudRow(QWidget* leading, QWidget* centre, QWidget* pill, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* leading_;
    QWidget* centre_;
    QWidget* pill_;
};

// One chip per team (names hidden beyond two teams), the active one filled, 46 high.
class PlayerTurnBar : public QWidget {
    Q_OBJECT
public:
    explicit PlayerTurnBar(QWidget* parent = nullptr);
    void setTeams(int turn, QList<int> balances, QList<int> streaks, std::optional<TurnVerdict> verdict);
    QSize sizeHint() const override { return {400, 46}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int turn_ = 0;
    QList<int> balances_;
    QList<int> streaks_;
    std::optional<TurnVerdict> verdict_;
};

}  // namespace app
