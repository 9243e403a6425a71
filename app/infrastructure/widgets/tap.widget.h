#pragma once
// A custom-painted widget that acts as one button: a left click inside it, or Enter or Space
// while it has the focus, taps it; it knows whether the keyboard brought the focus, to show it.

#include "platform/accessibility/semantics.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace app {

class TapWidget : public QWidget {
public:
    explicit TapWidget(QWidget* parent = nullptr) : QWidget(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        platform::routeKeyPresses(this);
    }

protected:
    virtual void tapped() = 0;
    // The focus is here and came by Tab, Shift+Tab or a shortcut (a click shows nothing more).
    bool keyFocused() const { return keyFocus_ && hasFocus(); }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tapped();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (platform::isActivationKey(e) && !e->isAutoRepeat()) {
            platform::runKeyPress(this, [this] { tapped(); });
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        keyFocus_ = platform::isKeyboardFocus(e);
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        keyFocus_ = false;
        QWidget::focusOutEvent(e);
        update();
    }

private:
    bool keyFocus_ = false;
};

// A tap target that runs the action it is given; without one a tap does nothing.
class ActionTapWidget : public TapWidget {
public:
    explicit ActionTapWidget(std::function<void()> onTap = {}, QWidget* parent = nullptr)
        : TapWidget(parent), onTap_(std::move(onTap)) {}

protected:
    void tapped() override {
        if (onTap_) onTap_();
    }
    std::function<void()> onTap_;
};

}  // namespace app
