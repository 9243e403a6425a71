#include "app/infrastructure/widgets/icon_button.widget.h"

#include "app/infrastructure/widgets/app_icon.h"

#include <QPainter>

namespace app {

namespace {
// The highlight
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.14;
}  // namespace

IconButton::IconButton(QString iconName, int iconSize, int boxSize, ColorOf color, QWidget* parent)
    : QAbstractButton(parent), iconName_(std::move(iconName)), iconSize_(iconSize), box_(boxSize), color_(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(box_, box_);
    onThemeChanged(this);
}

void IconButton::setIconName(QString name) {
    iconName_ = std::move(name);
    update();
}

QColor IconButton::variantInk(const ThemeData& theme) {
    const QColor v = theme.colorScheme.onSurfaceVariant;
    return v.isValid() ? v : theme.colorScheme.onSurface;
}

QColor IconButton::iconColor() const {
    const ThemeData& theme = AppTheme::of(this);
    return color_ ? color_(theme) : variantInk(theme);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = iconColor();
    if (fill_) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill_(AppTheme::of(this)));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (isDown() || underMouse() || hasFocus()) {
        QColor wash = ink;
        wash.setAlphaF(isDown() ? kPressOpacity : kHoverOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QRectF iconRect((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    platform::SvgIcon::paint(p, appIconPath(iconName_), ink, iconRect);
}

}  // namespace app
