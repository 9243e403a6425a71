#pragma once
// The word wheel's board: the letters as orbs evenly spaced on a circle, traced with one pointer
// (mouse or touch; a press starts the trace at once, through the games' trace gesture). It reports every letter the pointer reaches
// and a trace that ends off the mark; it draws the trail (glowing in the team's colour), the
// verdict's colour, a burst for an accepted root and each new deal's staggered elastic entrance.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/trace_gesture.h"

#include <QPixmap>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class Ticker;
}

namespace app {

class LetterWheel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kEntranceMs = 900;
    static constexpr qint64 kBurstMs = 620;
    static constexpr int kMaxSide = 560;
    static constexpr double kMoveAway = TraceGesture::kMoveAway;

    LetterWheel(ArcadePalette palette, std::function<void(int)> onNodeEntered, std::function<void()> onClear, QWidget* parent = nullptr);

    void setLetters(const QStringList& letters);
    void setPath(const QList<int>& path);
    void setResult(std::optional<CircleSubmitResult> result);
    void setTint(std::optional<QColor> tint);

    static double orbRadiusFor(int n, double side);
    static double orbitRadiusFor(int n, double side);
    QList<QPointF> centers() const;
    std::optional<int> hitNode(QPointF point) const;
    QRectF square() const;
    double entranceValue() const { return entrance_; }
    double burstValue() const { return burst_; }
    bool isTracing() const { return trace_->isTracing(); }
    TraceGesture* trace() const { return trace_; }

    // The pointer steps in the wheel's own coordinates (mouse and touch both come here).
    void handleDown(QPointF point);
    void handlePoint(QPointF point);
    void handleEnd();

    // Paints one frame into the painter (the paint benchmark draws frames this way).
    void paintWheel(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    QSize sizeHint() const override { return {kMaxSide, kMaxSide}; }

private:
    void animate(qint64 ms);
    void paintRings(QPainter& p, double side) const;
    void paintOrb(QPainter& p, int index, double scale, bool traced, const QPointF& at, double radius) const;
    QPointF toWheel(QPointF widgetPoint) const;

    ArcadePalette palette_;
    std::function<void(int)> onNodeEntered_;
    std::function<void()> onClear_;
    QStringList letters_;
    QList<int> path_;
    std::optional<CircleSubmitResult> result_;
    std::optional<QColor> tint_;
    TraceGesture* trace_ = nullptr;
    platform::Ticker* ticker_ = nullptr;
    qint64 entranceStart_ = 0;
    qint64 burstStart_ = -1;
    double entrance_ = 0;
    double burst_ = 0;
    mutable QPixmap ringLayer_, orbLayer_;
    mutable QString cacheKey_;
};

}  // namespace app
