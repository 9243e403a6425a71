#pragma once
// The pointer layer over a mushaf page or a block of continuous text: a press tints the word
// under it at once (cleared when the pointer moves 18 pixels away, lifts or is cancelled); a
// tap, a long press or a right click on a word opens the word's actions, and a tap away from the
// words toggles the chrome. It watches its widget through an event filter and takes the whole area.

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QWidget;

namespace app {

class MushafGestureHost : public QObject {
    Q_OBJECT
public:
    static constexpr double kSlop = 18;
    static constexpr qint64 kLongPressMs = 500;

    struct Actions {
        std::function<std::optional<MushafWordHit>(QPointF)> hitTest;
        std::function<void(const std::optional<MushafWordHit>&)> onPress;
        std::function<void()> onTap;
        std::function<void(const MushafWordHit&)> onWord;
        // Points the area answers itself (a page's number and header): no press, tap or word there.
        std::function<bool(QPointF)> ownsPoint;
    };

    MushafGestureHost(QWidget* area, Actions actions);
    ~MushafGestureHost() override;

    const std::optional<MushafWordHit>& pressed() const { return pressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void down(QPointF at);
    void move(QPointF at);
    void up();
    void longPress();
    void rightClick(QPointF at);
    void clearPress();
    void cancelLongPress();
    std::optional<MushafWordHit> hitAt(QPointF at) const;

    QWidget* area_;
    Actions actions_;
    std::optional<MushafWordHit> pressed_;
    std::optional<QPointF> downPosition_;
    QPointF lastPosition_;
    bool tapAlive_ = false;
    std::optional<quint64> longPressTimer_;
};

}  // namespace app
