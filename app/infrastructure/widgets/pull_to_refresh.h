#pragma once
// Pull to refresh over a scroll view: at the top of the list, a drag downward with the mouse
// pulls a ring down from the top edge; released past the threshold it runs the refresh and
// spins until it ends. A pull never reaches the rows as a tap. Also the in-memory page storage
// that lets a list come back at the offset it was left at, by key, for the app's lifetime.

#include "platform/views/ticker.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace app {

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr double kThreshold = 64;    // pull distance that refreshes
    static constexpr double kResistance = 0.5;  // pull per pixel dragged
    static constexpr double kSlop = 6;
    using Refresh = std::function<QCoro::Task<>()>;
    PullToRefresh(QScrollArea* area, Refresh refresh);
    ~PullToRefresh() override;

    double pull() const { return pull_; }
    bool isRefreshing() const { return refreshing_; }
    // What a drag does (tests and callers without a mouse).
    void begin(double y);
    void moveTo(double y);
    // True when the release ends a pull (and should not reach the rows).
    bool end();
    // Refreshes as a completed pull does, wherever the list is scrolled (a key such as F5).
    void refreshNow();

    // Where and how the ring shows: from `top` below the list's top edge (under a floating bar),
    // resting `settleGap` below that point while the refresh runs, in its own colours.
    struct Indicator {
        double top = 0;
        double settleGap = 0;
        std::optional<QColor> ring, disc;
        double stroke = 2.5;
    };
    void setIndicator(Indicator indicator);
    const Indicator& indicator() const { return indicator_; }
    int ringTop() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Ring;
    void run();
    void settle();
    QPointer<QScrollArea> area_;
    Refresh refresh_;
    Ring* ring_;
    std::optional<double> pressY_;
    double pull_ = 0;
    bool pulling_ = false;
    bool refreshing_ = false;
    Indicator indicator_;
    bool customIndicator_ = false;
    platform::Ticker spin_{this};
    platform::TweenRunner back_{this};
};

// Scroll offsets kept by key while the app runs.
class PageStorage {
public:
    static std::optional<int> offset(const QString& key);
    static void setOffset(const QString& key, int offset);
    static void clear();
    // Restores the area's offset under key once it is laid out, and keeps it as it scrolls.
    static void keep(QScrollArea* area, const QString& key);
};

}  // namespace app
