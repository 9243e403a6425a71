#pragma once
// A keyboard cursor for a scrolling list the caller builds: arrows move a cursor row, Page
// Up/Down, Space and Home/End move by pages or to the ends, Enter activates, the sideways arrows
// hop to a neighbouring pane, and the list scrolls so that the cursor row shows. Rows are
// wrapped in KeyboardCursorItem so that the list can find them; KeyboardCursorMarker marks one.

#include "platform/registry/rx.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace app {

class KeyboardCursorList : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int itemCount = 0;
        platform::Rx<int>* cursor = nullptr;  // owned by the caller; -1 for no cursor
        std::optional<double> itemExtent;     // every row's height, when they are all the same
        double leadingExtent = 0;             // scroll extent before the first row
        std::function<void(int)> onCursorChanged;
        std::function<void(int)> onActivate;
        std::function<void(bool forward)> onHop;
        // Runs with the cursor while the keyboard highlight shows, else with -1.
        std::function<void(int shownCursor)> builder;
        bool traversableRows = false;
        QString semanticsLabel, semanticsHint;
        double highlightRadius = 12;
    };
    // `area` is the caller's scroll view (placed inside this widget); this widget takes the focus.
    KeyboardCursorList(QScrollArea* area, Config config, QWidget* parent = nullptr);
    ~KeyboardCursorList() override;

    void setItemCount(int count);
    int itemCount() const { return config_.itemCount; }
    bool showsHighlight() const { return showHighlight_; }
    QScrollArea* area() const { return area_; }

    // Rows register themselves through KeyboardCursorItem.
    void registerItem(int index, QWidget* row);
    void unregisterItem(int index, QWidget* row);

    int pageStep() const;
    std::optional<double> measuredExtent() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool answersKeys() const;
    void move(int delta);
    void moveTo(int index, bool forward);
    int firstFrom(bool forward) const;
    void reveal(int index, bool forward);
    void ensureVisible(QWidget* row, bool forward);
    void setShowHighlight(bool on);
    void rebuild();
    int cursor() const { return config_.cursor ? config_.cursor->peek() : -1; }

    QScrollArea* area_;
    Config config_;
    bool showHighlight_ = false;
    QMap<int, QPointer<QWidget>> items_;
    class Ring;
    Ring* ring_;
};

// Wraps one row; registers it with the nearest list under its index.
class KeyboardCursorItem : public QWidget {
    Q_OBJECT
public:
    KeyboardCursorItem(int index, QWidget* row, QWidget* parent = nullptr);
    ~KeyboardCursorItem() override;
    void setIndex(int index);
    int index() const { return index_; }

protected:
    bool event(QEvent* e) override;

private:
    void attach();
    int index_;
    QPointer<KeyboardCursorList> list_;
};

// Draws a 2-pixel border over its row while active.
class KeyboardCursorMarker : public QWidget {
    Q_OBJECT
public:
    KeyboardCursorMarker(QWidget* row, std::optional<QColor> color = {}, std::optional<double> radius = {},
                         QWidget* parent = nullptr);
    void setActive(bool on);
    bool isActive() const { return active_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Border;
    Border* border_;
    bool active_ = false;
};

}  // namespace app
