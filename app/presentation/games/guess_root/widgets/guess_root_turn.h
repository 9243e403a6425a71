#pragma once
// The views of a turn, each on the playing team's coloured stage: the intro that hands the device
// over, the 3-2-1 countdown, and the play stage with the huge root, its meaning, the clock, the two
// verdict buttons, the up-or-down swipe judged while the finger moves, and the verdict flash.

#include "app/presentation/games/guess_root/widgets/guess_root_identity.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class TweenRunner;
}

namespace app {

class GameButton;

// A full page in the team's colours holding the content.
class TeamStage : public QWidget {
    Q_OBJECT
public:
    TeamStage(TeamStyle style, QWidget* content, QWidget* parent = nullptr);
    const TeamStyle& style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TeamStyle style_;
};

class TurnIntroView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString teamName;
        TeamStyle style;
        GuessRootMode mode = GuessRootMode::explain;
        int score = 0;
        int turnNumber = 1;
        int turnCount = 1;
        QString limitLabel;
        std::function<void()> start;
    };
    explicit TurnIntroView(Inputs inputs, QWidget* parent = nullptr);
    GameButton* startButton() const { return start_; }
    bool isStacked() const { return stacked_; }
    QString turnLine() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void arrange();
    Inputs in_;
    QWidget* identity_ = nullptr;
    QWidget* instructions_ = nullptr;
    QWidget* divider_ = nullptr;
    GameButton* start_ = nullptr;
    QLabel* turnLine_ = nullptr;
    bool stacked_ = true;
};

class TurnCountdownView : public QWidget {
    Q_OBJECT
public:
    TurnCountdownView(TeamStyle style, GuessRootMode mode, QWidget* parent = nullptr);
    void setValue(int value);
    QString shownText() const { return value_ < 1 ? QStringLiteral("ابدأ") : QString::number(value_); }
    QString caption() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TeamStyle style_;
    GuessRootMode mode_;
    int value_ = -1;
    double enter_ = 1;
    platform::TweenRunner* tween_ = nullptr;
};

class PlayStage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSwipeUnit = 120;
    struct Inputs {
        std::optional<GuessRootCard> card;
        QString teamName;
        TeamStyle style;
        bool showMeaning = true;
        int secondsLeft = 0;
        int clockSeconds = 0;
        int rootsLeft = 0;
        int score = 0;
        int verdictCount = 0;
        std::optional<bool> lastVerdict;
        std::function<void()> correct, skip, exit;
    };
    explicit PlayStage(QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    // The status line of the top strip: name, clock or cards left.
    QString statusText() const;
    static QString clockText(int seconds);
    QString rootText() const;
    QString meaningText() const;
    bool clockIsRed() const { return in_.clockSeconds > 0 && in_.secondsLeft <= 5; }
    bool flashVisible() const { return flashVisible_; }
    QAbstractButton* correctButton() const { return correct_; }
    QAbstractButton* skipButton() const { return skip_; }
    QAbstractButton* exitButton() const { return exit_; }
    double dragOffset() const { return dragOffset_; }
    // The drag, as the gesture reports it (tests drive it directly).
    void dragBy(double dy);
    void endDrag();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();
    QRectF controlsRect() const;
    Inputs in_;
    SwipeGate gate_;
    double dragOffset_ = 0;
    std::optional<QPointF> pressAt_;
    QAbstractButton* correct_ = nullptr;
    QAbstractButton* skip_ = nullptr;
    QAbstractButton* exit_ = nullptr;
    bool flashVisible_ = false;
    double flashOpacity_ = 0;
    int flashSerial_ = 0;
    std::optional<quint64> flashTimer_;
    platform::TweenRunner* flashTween_ = nullptr;
};

}  // namespace app
