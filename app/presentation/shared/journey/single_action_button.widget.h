#pragma once
// One round move button of a deck: a circle in the move's colour (filled while armed) over its
// label, with a ripple on press; without an action it is greyed and disabled. The journeys' move
// bar and the word images' deck use it.

#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace app {

class TapRipple;

class SingleActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFillMs = 140;
    SingleActionButton(QString icon, QString label, QColor color, std::function<void()> onTap = {}, bool armed = false,
                       std::optional<QString> keyHint = {}, QWidget* parent = nullptr);
    void setArmed(bool armed);
    void setOnTap(std::function<void()> onTap);
    bool isArmed() const { return armed_; }
    bool hasAction() const { return bool(onTap_); }
    QColor effectiveColor() const;
    QSize sizeHint() const override;
    TapRipple* ripple() const { return ripple_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TapRipple* ripple_;
    QString icon_;
    QColor color_;
    std::function<void()> onTap_;
    bool armed_ = false;
    double fill_ = 0;  // 0 at rest .. 1 armed, as drawn now
    platform::TweenRunner tween_{this};
};

}  // namespace app
