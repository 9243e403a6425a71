#pragma once
// The one colour formatter for style sheets and rich text: "rgba(r,g,b,a)", alpha kept
// (QColor::name() drops it).

#include <QColor>
#include <QString>

namespace platform {

inline QString cssColor(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

}  // namespace platform
