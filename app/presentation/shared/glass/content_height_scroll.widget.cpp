/*
 * A scroll area that reports its content's height as its own, capped by its maximum. Layout
 * requests seen on the content call updateGeometry, so the layout around it asks for the height
 * again.
 */
#include "app/presentation/shared/glass/content_height_scroll.widget.h"

#include <QEvent>

#include <algorithm>

namespace app {

ContentHeightScroll::ContentHeightScroll(QWidget* content, Fit fit, QWidget* parent) : QScrollArea(parent), fit_(fit) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWidget(content);
    // After setWidget, which switches the content's background fill on.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    if (fit_.followsContent) content->installEventFilter(this);
}

bool ContentHeightScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize ContentHeightScroll::sizeHint() const {
    const int w = widget() ? widget()->sizeHint().width() : 0;
    return {w, heightForWidth(w)};
}

QSize ContentHeightScroll::minimumSizeHint() const { return fit_.noMinimum ? QSize(0, 0) : QScrollArea::minimumSizeHint(); }

int ContentHeightScroll::heightForWidth(int w) const {
    const QWidget* content = widget();
    if (!content) return 0;
    // -1 stands for content whose height does not depend on width, which then uses its size hint.
    // With a maximum of 400, content of 620 gives 400 and content of 250 gives 250.
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : -1;
    return std::min(maximumHeight(), h >= 0 ? h : content->sizeHint().height());
}

}  // namespace app
