#pragma once
// The page of "/map": the relation graph of the current type for the current root. A type row
// with an information sheet over the canvas; on the canvas the graph, its legend and the zoom
// buttons; the details of the selected node in a side panel from 840 wide, else as a card over
// the canvas. Control (or Meta) with = and − zooms, with 0 fits (main row or keypad, by key
// position); Escape clears the selection; the wheel zooms about the pointer.

#include "app/presentation/map/widgets/map_node_details.h"
#include "platform/views/force_graph.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace app {

class GenericGraphController;
class IconButton;
class MapCanvasState;
class MapController;
class MapZoomControls;

class MapLegend : public QWidget {
    Q_OBJECT
public:
    explicit MapLegend(QWidget* parent = nullptr);
    // Hidden when the provider has no styles.
    void setProvider(const GenericGraphController* controller);
    QStringList labels() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Row {
        QColor color;
        QString label;
    };
    QList<Row> rows_;
};

// The canvas: the graph view with its overlays (zoom buttons, legend, the card of the selected
// node on narrow layouts).
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    MapCanvas(class MapScreen* screen, QWidget* parent = nullptr);
    platform::ForceGraphView* graphView() const { return view_; }
    MapZoomControls* zoomControls() const { return zoom_; }
    MapLegend* legend() const { return legend_; }
    MapNodeDetails* card() const { return card_; }
    QLabel* emptyText() const { return empty_; }
    QWidget* overlayColumn() const { return column_; }
    MapCanvasState* state() const { return state_; }
    bool isCompact() const;
    void rebuild();
    void placeOverlays();
    // The loading, empty and failed states of the current graph, and its busy ring.
    void refreshState();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildView();
    void rebuildOverlays();
    MapScreen* screen_;
    QPointer<platform::ForceGraphView> view_;
    QPointer<platform::ForceGraphController> drawnController_;
    MapZoomControls* zoom_ = nullptr;
    MapLegend* legend_ = nullptr;
    QPointer<MapNodeDetails> card_;
    QWidget* column_ = nullptr;
    QLabel* empty_ = nullptr;
    MapCanvasState* state_ = nullptr;
};

class MapScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 840;
    static constexpr double kPanelFraction = 0.3, kPanelMin = 320, kPanelMax = 380;
    static constexpr double kCompactBelow = 600;
    static constexpr double kCardColumnMax = 440;
    static constexpr double kZoomStep = 1.25, kZoomOutStep = 0.8;

    explicit MapScreen(QWidget* parent = nullptr);
    ~MapScreen() override;

    MapController* controller() const { return controller_.get(); }
    GenericGraphController* currentGraph() const;
    bool isWide() const { return wide_; }
    // 0.3 of the width, within [320, 380].
    static double panelWidthFor(double width);
    int panelWidth() const;
    QWidget* panel() const { return panel_; }
    MapNodeDetails* panelDetails() const { return panelDetails_; }
    MapCanvas* canvas() const { return canvas_; }
    QComboBox* typeList() const { return types_; }
    IconButton* infoButton() const { return info_; }
    const std::optional<QSizeF>& reportedCanvasSize() const { return reported_; }

    // Each reported size goes to every graph once the current turn is over (a size that is
    // not finite, or the same again, is not reported).
    void reportCanvasSize(QSizeF size);
    void showTypeInfo();
    // The type row's choice (the sign-in rule applies; no analytics event on this path).
    void chooseType(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    friend class MapCanvas;
    void relayout();
    void onTypeChanged();
    void rebuildPanel();
    void syncTypeList();
    void watchCurrentGraph();
    bool textFieldHasFocus() const;
    bool handlesKey(const QKeyEvent& e) const;

    std::shared_ptr<MapController> controller_;
    QVBoxLayout* headerColumn_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* typeRow_ = nullptr;
    QHBoxLayout* headerRow_ = nullptr;
    QComboBox* types_ = nullptr;
    IconButton* info_ = nullptr;
    MapCanvas* canvas_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* panel_ = nullptr;
    QPointer<MapNodeDetails> panelDetails_;
    QString panelNodeId_;
    QObject* graphScope_ = nullptr;
    std::optional<QSizeF> reported_;
    bool wide_ = false;
    bool askedPublished_ = false;
};

}  // namespace app
