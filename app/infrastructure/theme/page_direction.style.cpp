#include "app/infrastructure/theme/page_direction.style.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace app {

void PageDirectionStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                      bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    const auto* widget = dynamic_cast<const QWidget*>(painter->device());
    if (!widget || widget->layoutDirection() == painter->layoutDirection()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // The style has already mirrored the alignment for the widget: keep its sides as they are.
    painter->save();
    painter->setLayoutDirection(widget->layoutDirection());
    QProxyStyle::drawItemText(painter, rect, flags | Qt::AlignAbsolute, palette, enabled, text, textRole);
    painter->restore();
}

void PageDirectionStyle::install() {
    // A style sheet wraps the application's style, so the style asked back is not this one.
    if (!qApp || qApp->property("pageDirectionStyle").toBool()) return;
    qApp->setProperty("pageDirectionStyle", true);
    QApplication::setStyle(new PageDirectionStyle);
}

}  // namespace app
