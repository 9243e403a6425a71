#pragma once
// How a relation graph sits on its canvas: fitting every node into view, zooming about a point,
// the wheel's zoom factor, and the spacing of the layout for large canvases. Side-effect free;
// the graph controller applies them to its graph view.

#include "platform/views/force_graph.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

class QWheelEvent;

namespace app {

struct MapViewport {
    // Pixels kept free on each side by a fit.
    static constexpr double kFitMargin = 64;
    static constexpr double kMinScale = platform::ForceGraphController::kMinScale;
    static constexpr double kMaxScale = platform::ForceGraphController::kMaxScale;
    static constexpr double kMinSpread = 1.0, kMaxSpread = 2.0, kSpreadStep = 0.25;
    // The shorter side per step of spread.
    static constexpr double kSpreadSide = 600;

    struct Fit {
        QPointF centre;
        double scale = 1;
    };
    struct Zoom {
        double scale = 1;
        QPointF shift;  // view units, added to every position
    };

    // Nothing for no points.
    static std::optional<Fit> fit(const QList<QPointF>& points, QSizeF canvas, double maxScale);
    // focal: logical pixels from the canvas centre, y down.
    static Zoom zoomAbout(QPointF focal, double factor, double current);
    static platform::ForceLayoutSettings configFor(double spread);
    static double spreadFor(QSizeF canvas);
    // 2^(−delta / 500); the event itself is not consulted.
    static double wheelZoomFactor(const QWheelEvent* event, double verticalDelta);
};

}  // namespace app
