#pragma once
// What the map's canvas shows while it has no graph to draw: the first load under way, nothing
// found, or a failed load with a retry. Over a drawn graph, a small busy ring while a node opens
// or another root loads.

#include <QObject>

#include <functional>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

namespace app {

class BusyRing;

// The panel and the ring are children of the canvas, kept above its graph view.
class MapCanvasState : public QObject {
    Q_OBJECT
public:
    enum class Mode { none, loading, empty, failed };

    MapCanvasState(std::function<void()> onRetry, QWidget* canvas);

    // The panel covers the canvas for a mode other than none; busy adds the ring over a drawn
    // graph.
    void show(Mode mode, bool busy);
    Mode mode() const { return mode_; }
    bool isBusyShown() const;
    QPushButton* retryButton() const { return retry_; }
    QLabel* message() const { return message_; }
    QWidget* panel() const { return panel_; }
    // Places the panel over the canvas rect and the ring at its top.
    void place(const QRect& canvas);

private:
    Mode mode_ = Mode::none;
    QWidget* panel_;
    BusyRing* panelRing_;
    QWidget* icon_;
    QLabel* message_;
    QPushButton* retry_;
    QWidget* pill_;
};

}  // namespace app
