#pragma once
// A horizontal pager: pages take a fraction of the width (the neighbours peek in), follow the
// layout direction (page 0 at the right in right-to-left layouts), follow drags and snap; plus a
// carousel with a dot indicator that advances by itself. A pager of many pages builds them from
// a builder, only the visible one and its two neighbours at a time (and, when asked, pages further
// ahead while it rests), and tells its watchers when scrolling starts, moves and ends (and whether
// a drag moves it). A drag that starts vertically is left to the vertical-drag signals.

#include "platform/views/ticker.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace platform {

// The turn a paging key asks for in a reading direction: +1 for the next page (Left in a
// right-to-left layout, Right in a left-to-right one, Page Down), -1 for the previous one, 0 for
// any other key. Held keys repeat, so every press and repeat turns.
int pageStepForKey(int key, Qt::LayoutDirection direction);

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void addPage(QWidget* page);
    // Builder mode: count pages, each made when it comes near the view and deleted when it leaves.
    void setItemBuilder(int count, std::function<QWidget*(int)> build, int initial = 0);
    // Pages within reach of the current one are made ahead while the pager rests, one a frame
    // (pages that left that reach go the same way), so that a turn finds the pages it brings into
    // view already made; 0, the default, makes only the visible page and its neighbours. A page
    // made ahead is made hidden, prepared by `step` one call an idle step until it answers true,
    // then shown in the step after; a page that comes into view first is shown at once.
    void setPrebuild(int reach, std::function<bool(QWidget*)> step = {});
    int count() const { return builder_ ? builderCount_ : int(pages_.size()); }
    // The page widget at i, or null when it is not built.
    QWidget* page(int i) const;
    // Whether a scroll (drag, animation or jump) is under way.
    bool scrolling() const { return scrolling_; }

    void setViewportFraction(double f);
    double viewportFraction() const { return fraction_; }
    // The pages beside the centred one drawn this much smaller (0.14: at 86 %), in proportion to
    // their distance while scrolling; 0 (the default) keeps every page at full size.
    void setNeighbourShrink(double share);
    // The scale page i is drawn at now.
    double pageScale(int i) const;
    void setAnimationMs(int ms) { animationMs_ = ms; }

    int currentPage() const { return current_; }
    // The scroll position in pages (fractional while moving).
    double position() const { return position_; }
    void jumpToPage(int i);
    void animateToPage(int i);
    void nextPage() { animateToPage(current_ + 1 < count() ? current_ + 1 : 0); }
    // The rectangle page i takes at the current position.
    QRect pageRect(int i) const;

signals:
    void pageChanged(int page);
    // Scroll activity: byDrag while the user's pointer moves the pages; deltas in pixels.
    void scrollStarted(bool byDrag);
    void scrollUpdated(double deltaPx, bool byDrag);
    void scrollEnded();
    // A page made ahead while the pager rested, now shown.
    void pageBuilt(int page);
    // A drag that began mostly vertically: deltas and the release speed in pixels (per second).
    void verticalDragStarted();
    void verticalDragUpdated(double dy);
    void verticalDragEnded(double velocityY);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void setPosition(double p, bool byDrag = false);
    void place();
    void settleAt(int i);
    void syncBuilt();
    QWidget* build(int i);
    void scheduleIdle();
    void idleStep();
    void beginScroll(bool byDrag);
    void endScroll();
    QList<QWidget*> pages_;
    std::function<QWidget*(int)> builder_;
    int builderCount_ = 0;
    std::map<int, QWidget*> built_;
    // Made ahead and not shown yet (-1: none).
    int hiddenAhead_ = -1;
    bool aheadReady_ = false;
    std::function<bool(QWidget*)> prepareStep_;
    void showAhead();
    int prebuild_ = 0;
    quint64 idle_ = 0;  // the pending idle step
    qint64 restingSinceMs_ = 0;  // when the last scroll ended
    bool scrolling_ = false;
    bool scrollByDrag_ = false;
    enum class Axis { undecided, horizontal, vertical } axis_ = Axis::undecided;
    double dragStartY_ = 0, lastY_ = 0;
    qint64 lastMoveMs_ = 0;
    double velocityY_ = 0;
    bool pressed_ = false;
    double fraction_ = 1.0;
    double shrink_ = 0;
    double position_ = 0;
    int current_ = 0;
    int animationMs_ = 300;
    TweenRunner runner_{this};
    bool dragging_ = false;
    double dragStartX_ = 0, dragStartPos_ = 0;
};

// Dots for a pager: the current one wider and in the active colour.
class PageIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PageIndicator(QWidget* parent = nullptr);
    void setCount(int n);
    void setCurrent(int i);
    void setColors(QColor active, QColor inactive);
    // The wide dot moves to a new page over ms along the curve (0, the default: at once).
    void setAnimation(int ms, CubicBezier curve = Curves::easeInOut);
    int current() const { return current_; }
    // Where the wide dot stands now, in pages (fractional while it moves).
    double shownPosition() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int count_ = 0, current_ = 0;
    double shown_ = 0;
    int animationMs_ = 0;
    CubicBezier curve_ = Curves::easeInOut;
    TweenRunner tween_{this};
    QColor active_ = QColor(0x43, 0x63, 0xD8), inactive_ = QColor(0, 0, 0, 0x40);
};

class Carousel : public QWidget {
    Q_OBJECT
public:
    explicit Carousel(QWidget* parent = nullptr);
    PageView* pager() const { return pager_; }
    PageIndicator* indicator() const { return indicator_; }
    void addPage(QWidget* page);
    // Advances every intervalMs (on the current Clock) while on; 0 turns it off.
    void setAutoPlay(qint64 intervalMs);

private:
    void scheduleNext();
    PageView* pager_;
    PageIndicator* indicator_;
    qint64 interval_ = 0;
    quint64 pending_ = 0;
};

}  // namespace platform
