#pragma once
// A painted list of fixed-height rows inside a scroll area, walked by the shared keyboard cursor:
// the root index's table, groups list and results paint their rows through it, so that a letter
// group of hundreds of roots costs one widget, not hundreds.

#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <QScrollArea>
#include <QWidget>

#include <functional>

class QPainter;

namespace app {

class KeyboardCursorList;
class PullToRefresh;

class IndexRows : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int count = 0;
        double rowHeight = 45;
        double tail = 0;  // room below the last row
        // Paints row i into rect; cursor is true for the row the keyboard highlight marks.
        std::function<void(QPainter&, const QRectF& rect, int i, bool cursor)> paintRow;
        std::function<void(int)> onTap;
        std::function<void(int)> onCursorMoved;
        std::function<void(int)> onActivate;
        std::function<void(bool forward)> onHop;
        QString semanticsLabel, semanticsHint;
        double highlightRadius = 0;
        // The page-storage key of the scroll offset (none when empty).
        QString storageKey;
        // Pull to refresh at the top of the list (none when empty).
        std::function<QCoro::Task<>()> onRefresh;
    };
    explicit IndexRows(Config config, QWidget* parent = nullptr);
    ~IndexRows() override;

    platform::Rx<int> cursor{-1};
    KeyboardCursorList* list() const { return list_; }
    QScrollArea* area() const { return area_; }
    PullToRefresh* puller() const { return puller_; }
    void setCount(int count);
    int count() const { return config_.count; }
    void setTail(double tail);
    // Moves the cursor to row i without telling the callbacks, and shows it.
    void placeCursor(int i);
    void refresh();

signals:
    void scrolled(int position, int maximum, int delta);

private:
    class Canvas;
    Config config_;
    QScrollArea* area_;
    Canvas* canvas_;
    KeyboardCursorList* list_;
    PullToRefresh* puller_ = nullptr;
    int shown_ = -1;
    int lastScroll_ = 0;
};

}  // namespace app
