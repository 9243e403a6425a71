/*
 * Paints the target root and its meaning by hand in a single paintEvent(), laid out from the right
 * edge inwards. setTarget() stores the content and, for a new root, restarts a ticker that moves
 * enter_ from 0 to 1; painting turns that value into opacity and scale. Each element consumes
 * width from a running right edge, so the order of the painting steps is also the layout.
 */
#include "app/presentation/games/seek/widgets/seek_target_card.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace app {

namespace {

// The card
constexpr double kRadius = 16;
constexpr double kMargin = 4;
const QColor kCardFill = QColor::fromRgba(0xFF221F3D);
constexpr double kBorderOpacity = 0.10;
constexpr double kEnterScaleFrom = 0.94;
// The row
constexpr double kPadding = 14;
constexpr double kIconSize = 20;
constexpr double kGap = 10;
constexpr double kRootSize = 26;
constexpr double kGlowOpacity = 0.55;
constexpr double kPlainGlowOpacity = 0.25;
constexpr double kDividerOpacity = 0.18;
constexpr double kMeaningSize = 12;
constexpr double kMeaningOpacity = 0.78;
constexpr int kMeaningLines = 2;

}  // namespace

SeekTargetCard::SeekTargetCard(ArcadePalette palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 8 extra pixels are the 4 pixel margin above and below, which leaves the painted card
    // exactly kHeight tall.
    setFixedHeight(kHeight + 8);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // Elapsed time over 320 ms, so 160 ms gives 0.5. The clamp absorbs a late frame, and the
        // ticker stops itself once the value reaches 1.
        enter_ = std::clamp(double(ms) / kEnterMs, 0.0, 1.0);
        if (enter_ >= 1) ticker_->stop();
        update();
    });
}

void SeekTargetCard::setTarget(const QString& root, const QString& meaning, std::optional<QColor> tint) {
    const bool newRoot = root != root_;
    if (!newRoot && meaning == meaning_ && tint == tint_) return;
    root_ = root;
    meaning_ = meaning;
    tint_ = tint;
    // Only a new root replays the entrance; a changed meaning or tint just repaints. The tick
    // handler derives enter_ from elapsed time, so a run still going for the previous root is
    // ended first.
    if (newRoot && !root.isEmpty()) {
        enter_ = 0;
        ticker_->stop();
        ticker_->start();
    }
    update();
}

void SeekTargetCard::paintEvent(QPaintEvent*) {
    // Without a root nothing is drawn, but the fixed height still holds the card's place in the
    // page.
    if (root_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double e = platform::Curves::easeOutCubic.transform(enter_);
    p.setOpacity(e);
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double scale = kEnterScaleFrom + (1 - kEnterScaleFrom) * e;
    // Moving to the centre, scaling and moving back makes the card grow around its middle, from
    // 0.94 to full size, instead of from the top left corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    p.setPen(QPen(withAlpha(Qt::white, kBorderOpacity), 1));
    p.setBrush(kCardFill);
    p.drawRoundedRect(box, kRadius, kRadius);

    // Right to left: the icon at the right edge, then the letters, then the meaning.
    double right = box.right() - kPadding;
    const QRectF icon(right - kIconSize, box.center().y() - kIconSize / 2, kIconSize, kIconSize);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("search")), palette_.accent, icon);
    right = icon.left() - kGap;

    const QString letters = AppUtils::splitRootLetters(root_);
    QFont rootFont = cairoFont(kRootSize, QFont::Black);
    const double available = right - box.left() - kPadding;
    const double wanted = QFontMetricsF(rootFont).horizontalAdvance(letters);
    // With a meaning beside it the root may use 55% of the free width. In a 360 pixel widget, 294
    // are free after the icon and paddings, so the budget is 161.7; letters that want 200 shrink
    // from 26 to int(21.02) = 21 pixels.
    const double rootBudget = meaning_.isEmpty() ? available : available * 0.55;
    if (wanted > rootBudget && wanted > 0) rootFont.setPixelSize(std::max(12, int(kRootSize * rootBudget / wanted)));
    // Measured again, since the font may have changed. The cap still matters because the size
    // never drops below 12, where long letters can exceed the budget.
    const double rootWidth = std::min(QFontMetricsF(rootFont).horizontalAdvance(letters), rootBudget);
    const QRectF rootBox(right - rootWidth, box.top(), rootWidth, box.height());
    p.setFont(rootFont);
    const QColor glow = tint_ ? withAlpha(*tint_, kGlowOpacity) : withAlpha(Qt::white, kPlainGlowOpacity);
    p.setPen(glow);
    // The glow is four translucent copies shifted by 1.5 pixels; the solid letters must come after
    // them to stay crisp.
    for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
        p.drawText(rootBox.translated(d), Qt::AlignCenter, letters);
    p.setPen(Qt::white);
    p.drawText(rootBox, Qt::AlignCenter, letters);
    right = rootBox.left() - kGap;

    if (meaning_.isEmpty()) return;
    p.setPen(QPen(withAlpha(Qt::white, kDividerOpacity), 1));
    p.drawLine(QPointF(right, box.top() + 12), QPointF(right, box.bottom() - 12));
    right -= kGap;
    // On a narrow card the space left can be negative, so the width is held at 0.
    const QRectF meaningBox(box.left() + kPadding, box.top() + 6, std::max(0.0, right - box.left() - kPadding), box.height() - 12);
    const QFont meaningFont = cairoFont(kMeaningSize, QFont::Bold);
    const QFontMetricsF fm(meaningFont);
    // At most two lines, the second cut with an ellipsis.
    QTextLayout layout(meaning_, meaningFont);
    QTextOption option(Qt::AlignRight | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The layout only finds where lines break; the strings are kept and drawn below, so the block
    // can be centred once the number of lines is known.
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < kMeaningLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(meaningBox.width());
        lines << meaning_.mid(line.textStart(), line.textLength()).trimmed();
        // If text remains after the last allowed line, that line is rebuilt from its start through
        // the end of the meaning, so the ellipsis falls where the width runs out. With 60
        // characters and a second line covering 25 to 49, characters 25 to 59 are elided.
        if (i == kMeaningLines - 1 && line.textStart() + line.textLength() < meaning_.size())
            lines.last() = fm.elidedText(meaning_.mid(line.textStart()), Qt::ElideRight, meaningBox.width());
    }
    layout.endLayout();
    p.setFont(meaningFont);
    p.setPen(withAlpha(Qt::white, kMeaningOpacity));
    const double lineHeight = fm.height();
    // Half the block's height above the centre: with 20 pixel lines, one line starts 10 above it
    // and two start 20 above.
    double y = meaningBox.center().y() - lineHeight * lines.size() / 2;
    for (const QString& l : lines) {
        p.drawText(QRectF(meaningBox.left(), y, meaningBox.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter, l);
        y += lineHeight;
    }
}

}  // namespace app
