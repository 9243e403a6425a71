/*
 * Turns mouse, key and focus events into single activate() calls. A press only arms pressed_, and
 * the release disarms it before testing for a left button still inside the widget, so sliding off
 * cancels.
 */
#include "app/presentation/download_manager/widgets/download_tap_target.h"

#include "platform/accessibility/semantics.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace app {

DownloadTapTarget::DownloadTapTarget(QWidget* parent) : QWidget(parent) { platform::routeKeyPresses(this); }

void DownloadTapTarget::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void DownloadTapTarget::mouseReleaseEvent(QMouseEvent* e) {
    const bool was = pressed_;
    pressed_ = false;
    if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) activate();
}

void DownloadTapTarget::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    // Repeats from a held key go on to QWidget with the unhandled keys, so holding Space activates
    // once and not in a stream.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Select) && !e->isAutoRepeat()) {
        platform::runKeyPress(this, [this] { activate(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void DownloadTapTarget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void DownloadTapTarget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

}  // namespace app
