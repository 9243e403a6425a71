#pragma once
// The small pieces of a round's heads-up display: the streak badge that slides in at a streak of
// two and pops at every new value, the player's balance line (live from the points service), the
// counting score, and the translucent panel some games put a row of HUD items in.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QWidget>

namespace platform {
class Ticker;
}

namespace app {

// "تتابع ×N" with a fire icon on a warm pill. Below 2 it slides up and fades out; back at 2 or
// more it slides down into place and fades in; each new value pops it from 1.35 to 1.
class StreakBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSlideMs = 300;
    static constexpr qint64 kFadeMs = 220;
    static constexpr qint64 kPopMs = 420;
    // Room round the pill for its glow and its pop.
    static constexpr int kGlowRoom = 10;

    explicit StreakBadge(int streak, QWidget* parent = nullptr);
    void setStreak(int streak);
    int streak() const { return streak_; }
    QString text() const;
    // The pill inside the widget's room.
    QRect pillRect() const;
    QSize sizeHint() const override;
    // Where the animation stands: 0 (up and clear) to 1 (in place); the pop's scale.
    double slide() const;
    double opacity() const;
    double popScale() const;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void frame(qint64 ms);
    int streak_ = 0;
    bool in_ = false;
    platform::Ticker* ticker_ = nullptr;
    qint64 now_ = 0;
    // When the slide and the pop began on the ticker, -1 when done.
    qint64 slideAt_ = -1;
    qint64 popAt_ = -1;
    // The slide's start when it turned midway.
    double slideFrom_ = 0;
};

// A number that counts from the shown value to a new one over 500 ms (ease-out cubic).
class ArcadeCount : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kCountMs = 500;
    ArcadeCount(QFont font, QColor colour, QWidget* parent = nullptr);
    void setValue(qint64 value);
    qint64 value() const { return target_; }
    qint64 shownValue() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor colour_;
    platform::Ticker* ticker_ = nullptr;
    double from_ = 0;
    double shown_ = 0;
    qint64 target_ = 0;
    bool set_ = false;
};

// A gold wallet and "الرصيد " with the player's total game points, live; 0 while no points
// service is registered. Scaled down to fit.
class PointsBalanceLine : public QWidget {
    Q_OBJECT
public:
    explicit PointsBalanceLine(double textSize = 11, QWidget* parent = nullptr);
    int total() const { return total_; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double textSize_;
    int total_ = 0;
};

// A row of HUD items in a translucent rounded box (12 by 9 inside unless told).
class HudPanel : public QWidget {
    Q_OBJECT
public:
    explicit HudPanel(QList<QWidget*> items, QMargins insets = {12, 9, 12, 9}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace app

namespace app {

// Lays a picture of a widget as it stands over it and fades the picture out, so that a change of
// the widget's content that follows at once reads as a cross-fade. Nothing under reduce motion
// or while the widget is off screen.
class FadeOutCover : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 220;
    // Call just before changing target's content.
    static FadeOutCover* over(QWidget* target, qint64 durationMs = kFadeMs);
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    FadeOutCover(QWidget* target, QPixmap picture, qint64 durationMs);
    QPixmap picture_;
    double opacity_ = 1;
};

}  // namespace app
