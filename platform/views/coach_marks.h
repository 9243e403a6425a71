#pragma once
// A coach-mark overlay: it darkens its host, cuts one target after another out of the shade as a
// circle or a rounded rectangle, and shows content blocks beside the cut-out. The content gets
// the overlay's controller (next, skip). A click on the cut-out moves on, a click on the shade
// does nothing, and a step whose control is not on screen at its turn ends the tour.

#include "platform/views/focus_watch.h"
#include "platform/views/ticker.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace platform {

enum class CoachShape { circle, roundedRect };
enum class CoachAlign { top, bottom, custom };

// What the content of a step may ask of the overlay.
class CoachMarkController {
public:
    virtual ~CoachMarkController() = default;
    virtual void next() = 0;
    virtual void skip() = 0;
};

struct CoachContent {
    CoachAlign align = CoachAlign::bottom;
    // Room kept around the block inside its band.
    QMargins inset;
    // For custom blocks: the block's rectangle in the overlay, given the overlay's size and the
    // target's rectangle (empty when it could not be measured).
    std::function<QRect(QSize overlay, QRectF target)> customRect;
    // Made when the step shows, once the target is measured (the controller is the overlay, so
    // targetRect() is known); the overlay owns what it returns. None: the block is left out.
    std::function<QWidget*(CoachMarkController&)> builder;
};

struct CoachMarkStep {
    QString id;
    // The control pointed at; null when the step points at a fixed rectangle.
    std::function<QWidget*()> target;
    // The fixed rectangle (overlay coordinates) of a step without a control.
    std::function<QRectF(QSize overlay)> area;
    CoachShape shape = CoachShape::circle;
    QList<CoachContent> contents;
};

struct CoachMarkOptions {
    // Keep the content clear of the host's safe-area insets.
    bool useSafeArea = true;
    QMargins safeArea;
    bool reduceMotion = false;
    QString skipLabel = QStringLiteral("تخطي");
    // The overlay's own skip control and a skip asked by content both end here.
    std::function<void()> onSkip;
    // The last step passed, or a step's control not on screen.
    std::function<void()> onFinish;
};

class CoachMarkOverlay : public QWidget, public CoachMarkController {
    Q_OBJECT
public:
    // Shade, cut-out padding and radius, and how the highlight moves between steps.
    static constexpr int kShadeAlpha = 204;
    static constexpr double kPadding = 8;
    static constexpr double kRadius = 12;
    static constexpr int kMoveMs = 320;
    static constexpr int kSkipMargin = 16;

    CoachMarkOverlay(QList<CoachMarkStep> steps, CoachMarkOptions options, QWidget* host);
    ~CoachMarkOverlay() override;

    // Fills the host and shows the first step (or ends at once when its control is missing).
    void start();
    void next() override;
    void skip() override;
    // Ends the tour where it is, as when a step's control is gone (nothing counts as skipped).
    void stop() { finish(false); }

    int currentIndex() const { return index_; }
    QString currentId() const;
    bool isFinished() const { return finished_; }
    // The cut-out now (mid-move while animating) and where it is going.
    QRectF highlight() const { return shown_; }
    QRectF targetRect() const { return target_; }
    CoachShape currentShape() const;
    QList<QWidget*> blocks() const;
    QPushButton* skipButton() const { return skipButton_; }

    // Whether a control counts as on screen in the host's window: built and shown (a card scrolled
    // out of view still counts; a page hidden in a stack does not).
    static bool isOnScreen(const QWidget* control, const QWidget* host);

signals:
    void stepShown(int index);
    void ended(bool skipped);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showStep(int index, bool animate);
    // Gives the keys to the step's default button (or the overlay) when they are elsewhere.
    void focusStep();
    void finish(bool skipped);
    QRectF measure(int index) const;
    QRectF cutOut(const QRectF& r, CoachShape shape) const;
    void placeBlocks();
    void placeSkip();
    void clearBlocks();

    QList<CoachMarkStep> steps_;
    CoachMarkOptions options_;
    QPointer<QWidget> host_;
    int index_ = -1;
    bool finished_ = false;
    bool pressedInside_ = false;
    QRectF shown_, from_, target_;
    QList<QPointer<QWidget>> blocks_;
    QPushButton* skipButton_ = nullptr;
    TweenRunner move_{this};
    FocusWatch focusWatch_;
};

}  // namespace platform
