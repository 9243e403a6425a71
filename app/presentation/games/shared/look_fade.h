#pragma once
// The small look changes of a game board (a tile chosen, a slot filled, a row lit, a caption
// swapped): each part's value follows its target over a few hundred milliseconds on the current
// clock, and one ticker per board repaints while any of them moves. Reduced motion shows every
// change at once.

#include "platform/views/curves.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace platform {
class Ticker;
}

namespace app {

// A value on its way from one look to the next.
struct LookFade {
    double from = 0, to = 0;
    qint64 since = -1;  // when it left `from`, on the clock; -1 at rest on `to`
    qint64 ms = 0;
    platform::CubicBezier curve = platform::Curves::easeOut;
    LookFade() = default;
    explicit LookFade(double at) : from(at), to(at) {}
    // Where it stands now.
    double at() const;
    bool moving() const;
};

// A colour on its way from one look to the next.
struct ColourFade {
    QColor from, to;
    LookFade t{1};
    ColourFade() = default;
    explicit ColourFade(QColor at) : from(at), to(at) {}
    QColor at() const;
};

// A text replaced by a cross-fade: the old one leaves as the new one comes (either may be empty).
struct TextFade {
    QString from, to;
    LookFade t{1};
    TextFade() = default;
    explicit TextFade(QString at) : to(std::move(at)) {}
    // The opacities now of the old and the new text.
    double leaving() const { return 1 - t.at(); }
    double coming() const { return t.at(); }
};

// The board's clock for its fades: it sends them on their way and repaints the board each frame
// until the last has arrived.
class LookFader : public QObject {
    Q_OBJECT
public:
    explicit LookFader(QWidget* board);
    // True while the app asks for reduced motion: every change shows at once.
    static bool motionReduced();
    // Sends the fade to `to` from where it stands now, over ms; at once when not animated (a new
    // deal, say) or when motion is reduced. A fade already bound there is left alone.
    void retarget(LookFade& fade, double to, qint64 ms, bool animated = true,
                  platform::CubicBezier curve = platform::Curves::easeOut);
    void retarget(ColourFade& fade, const QColor& to, qint64 ms, bool animated = true);
    void retarget(TextFade& fade, const QString& to, qint64 ms, bool animated = true);
    bool isRunning() const;
    // Called on every frame of a fade and after every change, for looks that are not painted by
    // the board itself (a child's opacity, say).
    void setOnFrame(std::function<void()> onFrame) { onFrame_ = std::move(onFrame); }

private:
    void runFor(qint64 ms);
    void changed();
    std::function<void()> onFrame_;
    QWidget* board_;
    platform::Ticker* ticker_;
    qint64 until_ = 0;
};

}  // namespace app
