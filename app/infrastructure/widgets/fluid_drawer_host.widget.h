#pragma once
// A side drawer that slides in from the start edge on a spring, with a rubber-band overshoot, a
// dimming scrim and a slight shrink of the screen behind it. The tab screens put their drawer
// and content in one; the shell's Escape closes the open one.

#include "platform/views/spring_motion.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

class FluidDrawerHost : public QWidget {
    Q_OBJECT
public:
    // The drawer
    static constexpr double kMaxWidth = 304;
    static constexpr double kWindowGap = 56;
    static constexpr double kEdgeStrip = 24;
    static constexpr double kStiffness = 439;
    static constexpr double kBounceRatio = 0.85;
    static constexpr double kBounceSpeed = 2;
    static constexpr qint64 kReducedMs = 180;
    // Dragging
    static constexpr double kMaxDrag = 1.6;
    static constexpr double kRubberReach = 0.035;
    static constexpr double kRubberSoftness = 160;
    static constexpr double kDeceleration = 0.998;
    // The content and the scrim
    static constexpr double kContentRadius = 24;
    static constexpr double kContentShrink = 0.04;
    static constexpr double kScrimDark = 0.45;
    static constexpr double kScrimLight = 0.32;

    FluidDrawerHost(QWidget* drawer, QWidget* content, std::function<void(bool open)> onOpenChanged = {},
                    QWidget* parent = nullptr);
    ~FluidDrawerHost() override;

    void open();
    void close();
    // Off: the drawer closes and neither the edge nor open() brings it (wide windows, where the
    // rail carries its places).
    void setDrawerEnabled(bool enabled);
    bool isDrawerEnabled() const { return enabled_; }
    bool isReportedOpen() const { return reportedOpen_; }
    double progress() const { return progress_.value(); }
    const platform::SpringMotion& progressMotion() const { return progress_; }
    double drawerWidth() const;
    QWidget* drawer() const { return drawer_; }
    QWidget* content() const { return content_; }

    // The host whose drawer is reported open, if any.
    static FluidDrawerHost* currentOpen();
    static FluidDrawerHost* maybeOf(const QWidget* w);
    static void closeFrom(const QWidget* w);
    static const platform::SpringMotion* progressOf(const QWidget* w);

    // Gestures in drawer widths, positive towards opening (tests drive these as the mouse does).
    void dragStart();
    void dragUpdate(double deltaPx);
    void dragEnd(double speedPxPerSecond);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Scrim;
    void settle(double target, double speed = 0);
    void notify(bool open);
    void place();
    bool reduced() const;

    QPointer<QWidget> drawer_, content_;
    QWidget* panel_;
    Scrim* scrim_;
    QWidget* edge_;
    std::function<void(bool)> onOpenChanged_;
    platform::SpringMotion progress_{0, this};
    double dragValue_ = 0;
    bool openAtDragStart_ = false;
    bool reportedOpen_ = false;
    bool enabled_ = true;
    QPixmap contentShot_;
    // Mouse tracking of a drag.
    bool pressed_ = false, dragging_ = false;
    QPointF lastPos_;
    qint64 lastAt_ = 0;
    double speed_ = 0;
    QPointF pressPos_;
};

}  // namespace app
