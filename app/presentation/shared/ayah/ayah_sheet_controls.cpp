/*
 * Draws a set of small controls by hand: a strip of three tabs, icon buttons, an accent button, a
 * play card and a spinner. Each takes its colours from the palette given at construction, and
 * those that can be tapped report to a callback. The tab strip doesn't switch itself: a tap only
 * calls the callback, and the owner answers with setSelected, which starts the moving fill.
 * Positions are worked out in code because QPainter doesn't mirror coordinates for right to left.
 * In each control the painting order matters, from the ground through fill and border to the wash
 * and the icon or text.
 */
#include "app/presentation/shared/ayah/ayah_sheet_controls.h"

#include "platform/views/backdrop_group.h"
#include "platform/views/curves.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {


namespace {

// The play card's texts.
const char* const kPlayTitle = "اختيار القارئ";
const char* const kPlaySubtitle = "استمع إلى تلاوة عطرة لهذه الآية";
// Icon names are plain ASCII, so fromLatin1 is enough for them; the Arabic texts above need
// fromUtf8.
const char* const kSpeakerIcon = "volume-2";
const char* const kChevronLeft = "chevron-left";

constexpr QuickViewTab kTabs[] = {QuickViewTab::root, QuickViewTab::ayah, QuickViewTab::i3rab};

// The value serves as the index into shown_ and as the pill's place in the strip, so the tabs must
// be numbered 0, 1, 2 from the start. A fourth tab would also need the fixed 3 changed in pillRect
// and setSelected.
int indexOf(QuickViewTab tab) { return int(tab); }

}  // namespace

// --- Tabs -------------------------------------------------------------------------------------

QuickViewTabs::QuickViewTabs(GlassPalette spec, QuickViewTab selected, bool rootEnabled,
                             std::function<void(QuickViewTab)> onTap, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), selected_(selected), rootEnabled_(rootEnabled),
      onTap_(std::move(onTap)), runner_(this) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // shown_ holds how strongly each pill is filled, from 0 to 1; the first selection starts full,
    // without an animation.
    shown_[indexOf(selected)] = 1;
}

QString QuickViewTabs::labelOf(QuickViewTab tab) {
    // No default case, so that a compiler can warn when a tab is added without a label; the empty
    // return is only for a value outside the three.
    switch (tab) {
    case QuickViewTab::root: return QStringLiteral("جذر");
    case QuickViewTab::ayah: return QStringLiteral("تفسير");
    case QuickViewTab::i3rab: return QStringLiteral("إعراب");
    }
    return {};
}

QSize QuickViewTabs::sizeHint() const { return {300, kHeight}; }

QRectF QuickViewTabs::pillRect(QuickViewTab tab) const {
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    // Three equal pills share what two gaps leave. With an inner width of 308 and a gap of 4, say,
    // each is 100 wide; in right to left the first starts 100 from the right edge and the second
    // 204.
    const double w = (inner.width() - 2 * kPillGap) / 3.0;
    const int i = indexOf(tab);
    // The first tab stands at the start: the right in right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? inner.right() - (i + 1) * w - i * kPillGap
                                                          : inner.left() + i * (w + kPillGap);
    return {x, inner.top(), w, inner.height()};
}

void QuickViewTabs::setSelected(QuickViewTab tab) {
    // Returning here keeps a repeated call for the same tab from restarting the animation.
    if (tab == selected_) return;
    selected_ = tab;
    // Copied from the strengths as they stand, so a change in the middle of an animation goes on
    // from there instead of jumping.
    const QList<double> from = shown_;
    runner_.run(platform::Tween{0, 1, kAnimationMs, platform::Curves::easeOut}, [this, from](double t) {
        // Each pill moves from its own start towards 1 if selected, else 0: one at 0.4 that is now
        // selected stands at 0.7 when t is 0.5. The pill left behind fades by the same rule.
        for (int i = 0; i < 3; ++i) shown_[i] = from[i] + ((i == indexOf(selected_) ? 1.0 : 0.0) - from[i]) * t;
        update();
    });
    // Repaints without waiting for the first animation step, because the label colours follow
    // selected_ directly.
    update();
}

void QuickViewTabs::setRootEnabled(bool enabled) {
    rootEnabled_ = enabled;
    update();
}

void QuickViewTabs::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 wide border lies wholly inside the widget instead of
    // losing its outer half.
    const QRectF strip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(glass_paint::roundedPath(strip, kRadius), s.controlFill);
    p.strokePath(glass_paint::roundedPath(strip, kRadius), QPen(s.controlBorder, 1));
    const TextStyle base = s.rowTitleStyle();
    for (QuickViewTab tab : kTabs) {
        const int i = indexOf(tab);
        const bool enabled = tab != QuickViewTab::root || rootEnabled_;
        // Set anew for every pill, since the painter keeps its opacity and a dimmed first tab
        // would otherwise dim the two after it.
        p.setOpacity(enabled ? 1.0 : kDisabledOpacity);
        const QRectF r = pillRect(tab);
        // The strength multiplies the accent's own alpha, so a translucent accent is never drawn
        // stronger than the palette has it: 0.8 at half strength gives 0.4.
        if (shown_[i] > 0.001) p.fillPath(glass_paint::roundedPath(r, kPillRadius), withAlpha(s.accent, s.accent.alphaF() * shown_[i]));
        // The label's colour changes at once; only the fill moves.
        const QColor ink = tab == selected_ ? s.onAccent : s.mutedText;
        glass_paint::drawLine(p, r.adjusted(6, 0, -6, 0), labelOf(tab), base.withColor(ink), Qt::AlignCenter);
    }
}

void QuickViewTabs::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    for (QuickViewTab tab : kTabs) {
        // Uses the same rectangles as the painting, so taps follow the pills in either direction;
        // a release in a gap or on the strip's edge hits none and does nothing.
        if (!pillRect(tab).contains(e->position())) continue;
        if (tab == QuickViewTab::root && !rootEnabled_) return;  // a dimmed pill ignores taps
        if (onTap_) onTap_(tab);
        return;
    }
}

// --- Header action ----------------------------------------------------------------------------

HeaderAction::HeaderAction(GlassPalette spec, QString icon, std::function<void()> onTap, QString tooltip, bool active,
                           bool ownColors, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), icon_(std::move(icon)), active_(active),
      ownColors_(ownColors) {
    setFixedSize(kSize, kSize);
    setToolTip(tooltip);
    // The button shows only an icon, so the tooltip text is also its name for screen readers.
    setAccessibleName(tooltip);
}

void HeaderAction::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, active_ ? withAlpha(s.accent, kActiveAlpha) : s.controlFill);
    p.strokePath(shape, QPen(s.controlBorder, 1));
    // Laid over the disc but under the icon, so it tints the ground and leaves the icon's colour
    // alone.
    paintWash(p, shape, s.text);
    const QRectF icon((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon);
    if (ownColors_) {
        // Drawn as the file colours it ("currentColor" would take the given ink, which it lacks).
        glass_paint::drawIcon(p, icon_, s.text, icon);
        return;
    }
    glass_paint::drawIcon(p, icon_, active_ ? s.accent : s.text, icon);
}

// --- Word buttons -----------------------------------------------------------------------------

WordNavButton::WordNavButton(GlassPalette spec, QString icon, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(spec, onTap, parent), icon_(std::move(icon)), hasAction_(bool(onTap)) {
    // Height may grow with the row while the width stays fixed; the icon is centred in whatever
    // height results. The callback is copied into the base class above, not moved, because
    // hasAction_ still reads it afterwards.
    setMinimumSize(kSize, kSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(kSize);
    // Without an action the widget stays enabled and only looks idle: arrow cursor, faded icon and
    // no wash.
    if (!hasAction_) setCursor(Qt::ArrowCursor);
}

QColor WordNavButton::iconColor() const {
    return hasAction_ ? spec().accent : withAlpha(spec().mutedText, kDisabledAlpha);
}

void WordNavButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hasAction_) paintWash(p, glass_paint::roundedPath(square, 10), spec().accent);
    const QRectF icon((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon);
    glass_paint::drawIcon(p, icon_, iconColor(), icon);
}

// --- More details -----------------------------------------------------------------------------

AccentActionButton::AccentActionButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent)
    : MushafLabelButton(spec, std::move(label), onTap, parent), hasAction_(bool(onTap)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Unlike WordNavButton, this one is really disabled when it has no action, so Qt gives it no
    // mouse or key input.
    if (!hasAction_) {
        setEnabled(false);
        setCursor(Qt::ArrowCursor);
    }
}

QSize AccentActionButton::sizeHint() const {
    // Of the 40, 6 is the gap between label and chevron as painted below, which leaves 17 at each
    // end when the button has just this width.
    return {int(glass_paint::lineWidth(label_, spec().rowTitleStyle())) + kChevron + 40, kHeight};
}

void AccentActionButton::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(hasAction_ ? 1.0 : kDisabledOpacity);
    // The border is 1.2 wide, so 0.6 of it falls outside the path; an inset of 0.7 keeps that
    // within the widget.
    const QRectF r = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    const QPainterPath shape = glass_paint::roundedPath(r, kRadius);
    p.fillPath(shape, withAlpha(s.accent, kFillAlpha));
    p.strokePath(shape, QPen(withAlpha(s.accent, kBorderAlpha), 1.2));
    if (hasAction_) paintWash(p, shape, s.accent);
    const TextStyle style = s.rowTitleStyle().withColor(s.accent);
    const double textW = glass_paint::lineWidth(label_, style);
    const double total = textW + 6 + kChevron;
    // Label then chevron in reading order: the label on the right in right to left.
    const double startX = (width() + total) / 2.0;
    // startX is the right edge of the centred group, and everything is measured leftwards from it.
    // With a width of 200, a label of 100 and a chevron of 14, the group is 120 wide and startX is
    // 160: the label spans 60 to 160 and the chevron 40 to 54.
    glass_paint::drawLine(p, QRectF(startX - textW, 0, textW + 1, height()), label_, style, Qt::AlignCenter);
    glass_paint::drawIcon(p, QString::fromLatin1(kChevronLeft), s.accent,
             QRectF(startX - total, (height() - kChevron) / 2.0, kChevron, kChevron));
}

// --- Play card --------------------------------------------------------------------------------

GlassPlayCard::GlassPlayCard(GlassPalette spec, bool blurs, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), blurs_(blurs) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromUtf8(kPlayTitle));
}

QSize GlassPlayCard::sizeHint() const { return {320, kHeight}; }

void GlassPlayCard::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;  // never part of its own backdrop
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = glass_paint::roundedPath(r, kRadius);
    // Painted first, so the card's ground and fill go over the part of the shadow that lies
    // beneath them; a solid palette has none.
    if (!s.solid) glass_paint::paintShadows(p, r, kRadius, s.cardShadows());
    if (blursBackdrop()) {
        if (auto* group = platform::BackdropGroup::of(this)) {
            const QImage backdrop = group->backdropFor(this, kBlurSigma);
            if (!backdrop.isNull()) {
                // The clip is undone right after the image; left in place, it would cut off the
                // outer half of the border stroked later.
                p.save();
                p.setClipPath(shape);
                p.drawImage(QRectF(rect()), backdrop);
                p.restore();
            }
        }
    }
    else {
        // Nothing blurred behind it: an opaque backing, so the list never shows through.
        QColor backing = s.sheetBottom;
        // The sheet colour may be translucent, so its alpha is forced to full to make the backing
        // opaque.
        backing.setAlphaF(1.0);
        p.fillPath(shape, backing);
    }
    // The gradient goes over the blurred image or the opaque backing alike, so the card keeps its
    // tint in both cases.
    glass_paint::fillVertical(p, shape, r, s.cardTop, s.cardBottom);
    p.strokePath(shape, QPen(s.cardBorder, 1));
    paintWash(p, shape, s.text);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In reading order: the accent square, the texts, the chevron chip.
    const double sqX = rtl ? width() - kPadding - kSquare : kPadding;
    const QRectF square(sqX, (height() - kSquare) / 2.0, kSquare, kSquare);
    p.fillPath(glass_paint::roundedPath(square, kSquareRadius), s.accent);
    glass_paint::drawIcon(p, QString::fromLatin1(kSpeakerIcon), s.onAccent,
             QRectF(square.center() - QPointF(kIcon / 2.0, kIcon / 2.0), QSizeF(kIcon, kIcon)));
    const double chipX = rtl ? kPadding : width() - kPadding - kChip;
    const QRectF chip(chipX, (height() - kChip) / 2.0, kChip, kChip);
    QPainterPath chipShape;
    chipShape.addEllipse(chip);
    p.fillPath(chipShape, s.chipFill());
    glass_paint::drawIcon(p, QString::fromLatin1(kChevronLeft), s.accent,
             QRectF(chip.center() - QPointF(kChipIcon / 2.0, kChipIcon / 2.0), QSizeF(kChipIcon, kChipIcon)));
    // The texts get the space between square and chip, less a gap at each end. For a width of 320
    // with padding 12, square 44, chip 30 and gap 12, say, that is 68 to 266 in left to right and
    // 54 to 252 in right to left.
    const double textLeft = rtl ? chip.right() + kGap : square.right() + kGap;
    const double textRight = rtl ? square.left() - kGap : chip.left() - kGap;
    const TextStyle title = s.rowTitleStyle();
    const TextStyle sub = s.subtitleStyle();
    const double th = glass_paint::lineHeight(title), sh = glass_paint::lineHeight(sub);
    // Centres the two lines, 2 apart, as one block: with a height of 72 and lines of 22 and 18,
    // the title starts at 15, the subtitle at 39, and 15 is left below.
    const double top = (height() - th - sh - 2) / 2.0;
    // Leading means left or right depending on the direction, which is why the layout direction is
    // passed along with it.
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignLeading;
    glass_paint::drawLine(p, QRectF(textLeft, top, textRight - textLeft, th), QString::fromUtf8(kPlayTitle), title, align, layoutDirection());
    glass_paint::drawLine(p, QRectF(textLeft, top + th + 2, textRight - textLeft, sh), QString::fromUtf8(kPlaySubtitle), sub, align,
             layoutDirection());
}

// --- Spinner ----------------------------------------------------------------------------------

GlassSpinner::GlassSpinner(GlassPalette spec, int boxHeight, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), ticker_(new platform::Ticker(this)) {
    setObjectName(QStringLiteral("glassSpinner"));
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A tick only asks for a repaint; the angle comes from the elapsed time, so late or missed
    // ticks don't slow the turning.
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64) { update(); });
    ticker_->start();
}

void GlassSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(spec().accent, kStroke, Qt::SolidLine, Qt::RoundCap));
    // One full turn for every 1000 of elapsed time: 250 gives 90 degrees, and 1250 gives 450,
    // which wraps to 90 again. Multiplying before the integer division keeps the steps fine; the
    // other way round, the angle would stay at 0.
    const int start = int(ticker_->elapsed() * 360 / 1000 % 360);
    const QRectF box((width() - kSize) / 2.0, (height() - kSize) / 2.0, kSize, kSize);
    // Qt counts arc angles in sixteenths of a degree and counter-clockwise, so the negative start
    // makes it turn clockwise; the span of 270 degrees leaves a quarter of the ring open.
    p.drawArc(box, -start * 16, 270 * 16);
}

}  // namespace app
