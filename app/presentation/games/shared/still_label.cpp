#include "app/presentation/games/shared/still_label.h"

#include <QPainter>
#include <QStyle>

namespace app {

void StillLabel::paintEvent(QPaintEvent* e) {
    // A label with a style sheet of its own (a filled disc) or rich text paints as a QLabel does.
    if (!styleSheet().isEmpty() || textFormat() == Qt::RichText || !pixmap().isNull()) return QLabel::paintEvent(e);
    const qreal dpr = devicePixelRatioF();
    const QString key = QStringLiteral("%1|%2x%3@%4|%5|%6|%7|%8|%9")
                            .arg(text())
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(font().key())
                            .arg(palette().color(foregroundRole()).rgba())
                            .arg(int(alignment()))
                            .arg(wordWrap())
                            .arg(int(layoutDirection()) * 2 + int(isEnabled()));
    if (key != key_ || still_.isNull()) {
        key_ = key;
        still_ = QPixmap((QSizeF(size()) * dpr).toSize());
        still_.setDevicePixelRatio(dpr);
        still_.fill(Qt::transparent);
        // The plain-text path of QLabel: the style's item text in the contents, with the margin.
        QPainter sp(&still_);
        sp.setFont(font());
        const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
        style()->drawItemText(&sp, box, flags, palette(), isEnabled(), text(), foregroundRole());
        ++draws_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, still_);
}

}  // namespace app
