#pragma once
// The ink of a press on the journey's round and pill buttons: a circle that grows from where the
// pointer went down over the button's shape and fades once the press is over. Driven by the
// platform clock, so tests step it; with reduce motion there is no ripple at all.

#include "platform/views/ticker.h"

#include <QColor>
#include <QObject>
#include <QPointF>

class QPainter;
class QPainterPath;
class QWidget;

namespace app {

class TapRipple : public QObject {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 280;
    static constexpr int kFadeMs = 220;
    static constexpr double kAlpha = 0.16;

    explicit TapRipple(QWidget* owner);
    // The pointer went down at `at` (the owner's coordinates).
    void press(QPointF at);
    // The press ended: the ink fades once it has grown.
    void release();
    bool isActive() const { return opacity_ > 0; }
    double radius() const { return radius_; }
    double opacity() const { return opacity_; }
    // Paints the ink clipped to `shape` in `color` (its alpha scaled by the ripple's).
    void paint(QPainter& p, const QPainterPath& shape, QColor color) const;

private:
    void fade();
    QWidget* owner_;
    platform::TweenRunner grow_{this};
    platform::TweenRunner fade_{this};
    QPointF centre_;
    double radius_ = 0;
    double opacity_ = 0;
    bool held_ = false;
};

}  // namespace app
