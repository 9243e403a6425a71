#pragma once
// The floating bottom bar of narrow windows: a glass pill with the reader, roots and tools
// slots and a bubble behind the current tab that can be dragged with a spring feel. Opening the
// reader contracts the pill into a circle that shows the app's mark.

#include "platform/views/spring_motion.h"
#include "platform/views/ticker.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace app {

class GlassSurface;
class MainController;

// The bubble and the three items, drawn in one fixed 300 x 60 box so they never reflow.
class BubbleDragLayer : public QWidget {
    Q_OBJECT
public:
    BubbleDragLayer(MainController* controller, std::function<void()> openReader, QWidget* parent = nullptr);

    double position() const { return pos_.value(); }
    int slot() const { return slot_; }
    bool isDragging() const { return dragging_; }
    double slotWidth() const;
    // Opacity of the items (1 at rest, 0 once the pill has contracted).
    void setItemsOpacity(double o);

    // Drags in pixels, positive towards the end side; speed in pixels per second.
    void dragStart();
    void dragUpdate(double deltaPx);
    void dragEnd(double speedPx);
    void dragCancel();
    static double rubber(double dragValue);
    // The slot a release projects to (0 Quran .. 2 tools).
    static double projection(double dragValue, double speedPx, double slotWidth);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void springTo(double target, double speed);
    void retarget();
    int slotAt(double x) const;

    QPointer<MainController> controller_;
    std::function<void()> openReader_;
    platform::SpringMotion pos_;
    int slot_;
    double dragValue_ = 0;
    bool dragging_ = false;
    double itemsOpacity_ = 1;
    // Mouse
    bool pressed_ = false;
    int pressedSlot_ = -1;
    QPointF pressPos_, lastPos_;
    qint64 lastAt_ = 0;
    double speed_ = 0;
    // The press pulse of the Quran item.
    platform::SpringMotion pulse_{1};
};

class MainBottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    // The pill
    static constexpr double kPillWidth = 300, kPillHeight = 60, kContractedWidth = 60;
    static constexpr double kPillRadius = 100;
    // The open sequence
    static constexpr qint64 kSequenceMs = 400;
    static constexpr double kContractFrom = 0.375;
    // Hiding
    static constexpr qint64 kSlideMs = 250;
    static constexpr double kSlideFactor = 1.5;

    explicit MainBottomNavigationBar(MainController* controller, QWidget* parent = nullptr);

    BubbleDragLayer* bubbleLayer() const { return layer_; }
    GlassSurface* pill() const { return pill_; }
    bool isBusy() const { return busy_; }
    double contraction() const;
    // The slide out of view, 0 shown .. 1 hidden.
    double hiddenAmount() const { return slide_.value(); }
    void openMushaf();
    // Places the bar in its parent: centred, raised by the bottom margin, slid by its state.
    void place();
    // Whether the shell shows the bar at all (not beside the rail); placing never overrides it.
    void setDocked(bool docked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> runOpenSequence();
    void layoutPill();

    QPointer<MainController> controller_;
    GlassSurface* pill_;
    BubbleDragLayer* layer_;
    platform::SpringMotion sequence_{0};
    platform::SpringMotion slide_{0};
    bool busy_ = false;
    bool docked_ = true;
};

}  // namespace app
