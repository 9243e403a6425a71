#pragma once
// What the path screen's part files share: the fixed state colours, the font at a place, and the
// rounded card look of the rail and pane.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;
class QWidget;

namespace app {

inline constexpr QRgb kPathTeal = 0xFF14B8A6;
inline constexpr QRgb kPathTealDeep = 0xFF0B7C6F;
inline constexpr QRgb kPathGold = 0xFFF0B429;
inline constexpr QRgb kPathGoldEnd = 0xFFE0A100;

// The theme's body font at the given size and weight, at the widget's place.
QFont pathFont(const QWidget* w, double size, int weight);

// A card's look: fill, outline and an optional soft shadow, with the primary outline of a
// selected card over it.
struct PathCardLook {
    QColor fill;
    QColor outline;
    double outlineWidth = 1;
    QColor shadow;  // invalid: none
    double radius = 18;
};
void paintPathCard(QPainter& p, const QRectF& box, const PathCardLook& look, bool selected, const QColor& primary);

// A fully rounded bar on a faint track, filled from the start edge with teal running into the
// rail accent; the fraction is read at paint time, so that a count-up only repaints it.
class PathProgressBar : public QWidget {
public:
    PathProgressBar(std::function<double()> fraction, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<double()> fraction_;
};

}  // namespace app
