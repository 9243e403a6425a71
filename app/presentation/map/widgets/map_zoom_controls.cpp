/*
 * Stacks three icon buttons in a column and paints the rounded, slightly see-through plate behind
 * them. The callbacks live in the click connections; the widget itself keeps only the button
 * pointers and no zoom state.
 */
#include "app/presentation/map/widgets/map_zoom_controls.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kMapZoomControlsIcon = 20, kBox = 40;
constexpr int kPadding = 4;
constexpr int kRadius = 22;
constexpr double kFillOpacity = 0.92;
}  // namespace

MapZoomControls::MapZoomControls(std::function<void()> zoomIn, std::function<void()> zoomOut, std::function<void()> fit,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("map.zoomControls"));
    auto* col = cardColumn(this, {kPadding, kPadding, kPadding, kPadding}, 0);
    // Builds one button and adds it to the column, so the order of the calls below is the order on
    // screen. An empty callback leaves its button without effect.
    const auto make = [&](const char* icon, const char* name, const char* tip, std::function<void()> action) {
        auto* b = new IconButton(QString::fromLatin1(icon), kMapZoomControlsIcon, kBox);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAccessibleName(QString::fromUtf8(tip));
        connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action) action();
        });
        col->addWidget(b);
        return b;
    };
    in_ = make("zoom-in", "map.zoomIn", "تكبير", std::move(zoomIn));
    out_ = make("zoom-out", "map.zoomOut", "تصغير", std::move(zoomOut));
    fit_ = make("focus", "map.fit", "ملاءمة العرض", std::move(fit));
    // Must follow the buttons, since the hint comes from them: 3 × 40 + 2 × 4 = 128 px high and 40
    // + 8 = 48 px wide.
    setFixedSize(sizeHint());
    onThemeChanged(this);
}

void MapZoomControls::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.9), 1));
    p.setBrush(withAlpha(t.colorScheme.surface, kFillOpacity));
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it from being cut at
    // the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, kRadius, kRadius);
}

}  // namespace app
