#pragma once
// A painted control that the pointer and the keyboard use alike: a click that starts and ends on
// it, or Enter, Return or Space while it has the focus, activates it. It repaints as the focus
// comes and goes; its paintEvent draws the focus ring.

#include <QWidget>

namespace app {

class DownloadTapTarget : public QWidget {
    Q_OBJECT
public:
    explicit DownloadTapTarget(QWidget* parent = nullptr);

protected:
    virtual void activate() = 0;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool pressed_ = false;
};

}  // namespace app
