#pragma once
// The round's heads-up display and controls: the score pill with its streak badge and the
// player's balance, the round timer (a ring that turns red and beats in the last ten seconds, a
// tap to end early), the end-round question, the hint button with its cost, the HUD row that
// places them, and the team turn bar above the board in a team round.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/multi_team_round.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace platform {
class Ticker;
}

#include <functional>
#include <optional>

namespace app {

class ArcadeCount;
class PointsBalanceLine;
class StreakBadge;

// "سيُحتسب الوقت المتبقي كنقاط إضافية: +N نقطة", or that nothing is left to earn.
QString endRoundMessage(int score, int secondsLeft);
// Asks whether to end the round now; true when the player chose to.
QCoro::Task<bool> confirmEndRound(ArcadePalette palette, int score, int secondsLeft);

// The round's score (counting up to each new value) over the player's balance, in the game's
// colours; at a streak of 2 or more the streak badge hangs over its top end corner. The badge
// stands on the round's stage (or page) rather than inside the pill, so that it can stick out.
class HudScorePill : public QWidget {
    Q_OBJECT
public:
    HudScorePill(ArcadePalette palette, QWidget* parent = nullptr);
    ~HudScorePill() override;
    // Plays the correct sound when the score rises.
    void setScore(int score, int streak);
    int score() const { return score_; }
    bool showsStreak() const { return streak_ >= 2; }
    ArcadeCount* count() const { return count_; }
    PointsBalanceLine* balanceLine() const { return balance_; }
    StreakBadge* streakBadge() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void attachBadge();
    void placeBadge();
    ArcadePalette palette_;
    int score_ = 0;
    int streak_ = 0;
    bool first_ = true;
    ArcadeCount* count_ = nullptr;
    PointsBalanceLine* balance_ = nullptr;
    QPointer<StreakBadge> badge_;
    QList<QPointer<QWidget>> watched_;
};

// The ring beats (260 ms each way) in the last ten seconds and its arc follows the time left
// over 600 ms; ringScale is where the beat is going, shownRingScale where it stands.
class RoundTimer : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 66;
    static constexpr qint64 kBeatMs = 260;
    static constexpr qint64 kFractionMs = 600;
    RoundTimer(ArcadePalette palette, QWidget* parent = nullptr);
    // Plays the tick once for each second down into 10..1; a total below 1 is no limit.
    void setTime(int secondsLeft, int totalSeconds, int score);
    void setEndEarly(std::function<void()> action);

private:
    void declareTimeSemantics();

public:
    bool isRed() const { return total_ >= 1 && left_ <= 10; }
    double ringScale() const { return total_ >= 1 && left_ <= 10 && left_ % 2 != 0 ? 1.12 : 1.0; }
    double shownRingScale() const;
    // The arc's share of the circle as drawn now.
    double shownFraction() const;
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void frame(qint64 ms);
    ArcadePalette palette_;
    int left_ = 0;
    int total_ = 0;
    int score_ = 0;
    std::function<void()> endEarly_;
    platform::Ticker* ticker_ = nullptr;
    qint64 now_ = 0;
    double scaleFrom_ = 1, scaleTo_ = 1, fractionFrom_ = 0, fractionTo_ = 0;
    qint64 scaleAt_ = -1, fractionAt_ = -1;
    bool timed_ = false;
};

class HintButton : public QAbstractButton {
    Q_OBJECT
public:
    HintButton(ArcadePalette palette, std::function<void()> tap, QWidget* parent = nullptr);
    void setState(int hintsTaken, bool enabledNow);
    int cost() const;
    // The cost as drawn under the label: "−5 نقاط" with the signed number kept whole.
    QString costText() const;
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

// One chip per team (names hidden beyond two teams), the active one filled with its gradient and
// glowing, 46 high; the verdict's icon on its team's chip, the streak in gold; with two teams the
// last answer at the end; under the row a line in the turn's colour. The chips move to a new turn
// over 220 ms, the line changes colour over 260 ms, and each new verdict's label fades in over 200 ms.
class PlayerTurnBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kChipMs = 220;
    static constexpr qint64 kLineMs = 260;
    static constexpr qint64 kLabelMs = 200;

    explicit PlayerTurnBar(QWidget* parent = nullptr);
    void setTeams(int turn, QList<int> balances, QList<int> streaks, std::optional<TurnVerdict> verdict);
    QSize sizeHint() const override { return {400, 46}; }

    // Where the animations stand: 0 at a change, 1 at rest.
    double chipProgress() const { return progress(chipSince_, kChipMs); }
    double labelOpacity() const { return progress(labelSince_, kLabelMs); }
    // The label that leaves as a new verdict's comes, while the cross-fade runs.
    std::optional<QString> leavingLabel() const;
    // How active a team's chip is drawn now (1 the active one at rest, 0 the others).
    double activeness(int team) const;
    // The underline's colour now.
    QColor lineColour() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double progress(qint64 since, qint64 ms) const;
    void animate();
    void paintChip(QPainter& p, int team, const QRectF& chip, bool compact);

    int turn_ = 0;
    int fromTurn_ = 0;
    QList<int> balances_;
    QList<int> streaks_;
    std::optional<TurnVerdict> verdict_;
    std::optional<TurnVerdict> leavingVerdict_;
    QColor lineFrom_, lineTo_;
    qint64 chipSince_ = -1;
    qint64 lineSince_ = -1;
    qint64 labelSince_ = -1;
    platform::Ticker* ticker_ = nullptr;
};

}  // namespace app
