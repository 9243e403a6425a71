#pragma once
// A row the user swipes sideways to remove. Past the threshold it slides out and asks the
// caller's confirmation; only a true answer removes it (the caller is told and takes the row
// away), any other answer springs it back. A short swipe springs back at once; a press that does
// not travel sideways stays a tap on the row's content.

#include "platform/views/spring_motion.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace platform {

class SwipeDismissRow : public QWidget {
    Q_OBJECT
public:
    // The way the content travels, in reading order (right to left in an Arabic layout).
    enum class Direction { startToEnd, endToStart };
    Q_ENUM(Direction)
    static constexpr double kSlop = 8;          // sideways travel that makes a press a swipe
    static constexpr double kThreshold = 0.4;   // of the width: past it a release dismisses
    static constexpr qint64 kOutMs = 200;
    static constexpr double kBackStiffness = 320;

    using Confirm = std::function<QCoro::Task<bool>(Direction)>;
    // Paints what the sliding content uncovers; progress is the travel over the width (0..1).
    using Background = std::function<void(QPainter&, const QRectF& revealed, Direction, double progress)>;

    explicit SwipeDismissRow(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void setBackground(Background background) { background_ = std::move(background); }
    // Off: the row does not react to swipes.
    void setSwipeEnabled(bool on) { enabled_ = on; }

    // Where the content stands: its offset in pixels (positive to the right).
    double offset() const { return motion_.value(); }
    bool isSwiping() const { return swiping_; }
    bool isConfirming() const { return confirming_; }
    bool isDismissed() const { return dismissed_; }
    // Slides the row out as a swipe would, then asks.
    void swipeOut(Direction direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void dismissed(platform::SwipeDismissRow::Direction direction);
    // A swipe passed the threshold (or fell back under it).
    void armedChanged(bool armed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watch(QObject* object);
    void press(QPointF global, QWidget* target);
    bool move(QPointF global);
    bool release();
    void settleBack();
    QCoro::Task<> confirmAndFinish(Direction direction);
    Direction directionOf(double offset) const;
    void place();

    QWidget* content_;
    Confirm confirm_;
    Background background_;
    std::optional<QPointF> pressAt_;
    QPointer<QWidget> pressTarget_;
    double startOffset_ = 0;
    bool enabled_ = true;
    bool swiping_ = false;
    bool armed_ = false;
    bool confirming_ = false;
    bool dismissed_ = false;
    std::optional<Direction> outward_;  // set while sliding out
    // Last: making it, a child of the row, sends the row an event that reads the members above.
    SpringMotion motion_{0, this};
};

}  // namespace platform
