/*
 * Turns widths into layout classes and serves two widgets that react to their own width. The
 * builder widget compares the class of each new width with the stored one and calls its builder
 * function again only when they differ; otherwise it just refits the content. The limiter keeps
 * one child and recomputes its centred geometry after a resize, a layout request or a new cap.
 */
#include "app/infrastructure/layout/window_class.h"

#include <QEvent>
#include <QResizeEvent>

#include <cmath>
#include <limits>

namespace app {

namespace WindowClasses {

WindowClass fromWidth(double w) {
    // NaN compares false with every bound, so this test states the outcome outright. The bounds
    // below are inclusive at the lower end: 839.5 is medium, 840 is expanded.
    if (std::isnan(w)) return WindowClass::large;
    if (w < kMediumFrom) return WindowClass::compact;
    if (w < kExpandedFrom) return WindowClass::medium;
    if (w < kLargeFrom) return WindowClass::expanded;
    return WindowClass::large;
}

WindowClass ofWindow(const QWidget* widget) {
    if (!widget) return WindowClass::compact;
    return fromWidth(widget->window()->width());
}

const char* name(WindowClass c) {
    switch (c) {
    case WindowClass::compact: return "compact";
    case WindowClass::medium: return "medium";
    case WindowClass::expanded: return "expanded";
    case WindowClass::large: return "large";
    }
    return "";
}

}  // namespace WindowClasses

WindowClassBuilder::WindowClassBuilder(Builder builder, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)) {
    // No layout has run yet, so the first build uses the initial width; a later resize rebuilds if
    // the class differs.
    class_ = WindowClasses::fromWidth(width());
    rebuild();
}

void WindowClassBuilder::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const WindowClass c = WindowClasses::fromWidth(e->size().width());
    if (c != class_) {
        // Stored before rebuild(), which reads it; the signal comes last, so listeners already
        // find the new content.
        class_ = c;
        rebuild();
        emit windowClassChanged(c);
    } else if (content_) {
        content_->setGeometry(rect());
    }
}

void WindowClassBuilder::rebuild() {
    // Deferred deletion lets the old content finish an event it may be handling.
    if (content_) content_->deleteLater();
    content_ = builder_ ? builder_(this, class_, size()) : nullptr;
    ++builds_;
    if (content_) {
        content_->setParent(this);
        content_->setGeometry(rect());
        // Changing the parent hides a widget, so it must be shown again.
        content_->show();
    }
}

WidthLimiter::WidthLimiter(QWidget* child, double maxWidth, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth) {
    if (child_) child_->setParent(this);
    place();
}

void WidthLimiter::setMaxWidth(double w) {
    maxWidth_ = w;
    place();
    updateGeometry();
}

double WidthLimiter::gutter(double availableWidth, double maxWidth) {
    // An infinite width would otherwise give an infinite margin. For a cap of 600, a width of 1000
    // gives 200 on each side and 500 gives 0.
    if (std::isinf(availableWidth)) return 0;
    return std::max(0.0, (availableWidth - maxWidth) / 2);
}

QMarginsF WidthLimiter::scrollPadding(double availableWidth, const QMarginsF& insets, double maxWidth) {
    const double g = gutter(availableWidth, maxWidth);
    if (g == 0) return insets;
    return QMarginsF(insets.left() + g, insets.top(), insets.right() + g, insets.bottom());
}

QSize WidthLimiter::sizeHint() const {
    if (!child_) return {0, 0};
    QSize s = child_->sizeHint();
    s.setWidth(std::min(s.width(), int(maxWidth_)));
    return s;
}

QSize WidthLimiter::minimumSizeHint() const {
    if (!child_) return {0, 0};
    QSize s = child_->minimumSizeHint();
    s.setWidth(std::min(s.width(), int(maxWidth_)));
    return s;
}

void WidthLimiter::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

bool WidthLimiter::event(QEvent* e) {
    // Qt posts this when the child's size hint changes, which needs no resize of this widget.
    if (e->type() == QEvent::LayoutRequest) place();
    return QWidget::event(e);
}

void WidthLimiter::place() {
    if (!child_) return;
    const int cap = int(std::min<double>(width(), maxWidth_));
    // A child that asks for less keeps its width; an expanding child fills up to the cap.
    int w = cap;
    const QSizePolicy::Policy hp = child_->sizePolicy().horizontalPolicy();
    // Fixed and Maximum are the policies with neither flag. In a width of 1000 capped at 600, such
    // a child with a hint of 300 sits at x 350; a growing one gets 600 at x 200.
    if (!(hp & QSizePolicy::ExpandFlag) && !(hp & QSizePolicy::GrowFlag)) w = std::min(cap, child_->sizeHint().width());
    const int x = (width() - w) / 2;
    child_->setGeometry(x, 0, w, height());
}

}  // namespace app
