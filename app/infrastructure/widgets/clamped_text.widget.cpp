/*
 * Wraps a text into at most maxLines_ lines, once to measure and once to paint. Both passes use
 * the same font and wrap option and build a fresh QTextLayout, so no line data is kept between
 * them. Painting lays out the lines first and draws them after, with the last line swapped for an
 * elided string when the text does not fit.
 */
#include "app/infrastructure/widgets/clamped_text.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace app {

namespace {
// Measuring and painting wrap the same way, so the height asked for is the height drawn.
QTextOption rightToLeftWrap() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::RightToLeft);
    return option;
}
}  // namespace

ClampedText::ClampedText(QString text, TextStyle style, int maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), style_(std::move(style)), maxLines_(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    onThemeChanged(this);
}

int ClampedText::heightForWidth(int width) const {
    QTextLayout layout(text_, style_.font());
    layout.setTextOption(rightToLeftWrap());
    layout.beginLayout();
    int lines = 0;
    double height = 0;
    while (lines < maxLines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    // Rounded up so that a fractional line height is not cut off, and never less than one line of
    // the font, even when no line was laid out.
    return std::max(int(std::ceil(height)), QFontMetrics(style_.font()).height());
}

QSize ClampedText::sizeHint() const { return {240, heightForWidth(240)}; }

void ClampedText::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setPen(style_.color.value_or(t.colorScheme.onSurfaceVariant));
    const QFont font = style_.font();
    p.setFont(font);
    const QFontMetrics fm(font);
    QTextLayout layout(text_, font);
    QTextOption option = rightToLeftWrap();
    option.setAlignment(Qt::AlignRight);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int shownLines = 0;
    std::optional<std::pair<QRectF, QString>> elided;
    for (int i = 0; i < maxLines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        const int end = line.textStart() + line.textLength();
        // With two lines allowed and 100 characters, a second line covering 30 to 40 ends before
        // 100, so everything from 30 on is elided into that line. simplified() turns line breaks
        // into spaces, which keeps it on one row.
        if (i == maxLines_ - 1 && end < text_.size()) {
            // The last line shown ends with an ellipsis when text remains.
            const QString rest = text_.mid(line.textStart()).simplified();
            elided = std::make_pair(QRectF(0, y, width(), line.height()), fm.elidedText(rest, Qt::ElideRight, width()));
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++shownLines;
    }
    layout.endLayout();
    // The elided line was left out of shownLines, so its wrapped form is not drawn under the
    // ellipsis text.
    for (int i = 0; i < shownLines; ++i) layout.lineAt(i).draw(&p, QPointF(0, 0));
    if (elided) drawPageText(p, elided->first, Qt::AlignRight | Qt::AlignVCenter, elided->second, layoutDirection());
}

}  // namespace app
