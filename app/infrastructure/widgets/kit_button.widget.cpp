/*
 * Draws a push button entirely from a Style, whose look function turns the theme and the current
 * state into colours. On each paint, state() gathers hover, press, check and focus, look()
 * resolves them, and paintEvent() lays down ground and wash, then icon and text. Sizes come from
 * the same Style, through fixed sizes in the constructor or through sizeHint(). The static
 * functions at the end build ready-made Styles for common shapes, so new variants need no
 * subclass.
 */
#include "app/infrastructure/widgets/kit_button.widget.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QPainter>

#include <cmath>

namespace app {

KitButton::KitButton(Style style, QString text, QString icon, QWidget* parent)
    : QAbstractButton(parent), style_(std::move(style)), icon_(std::move(icon)) {
    setText(text);
    setCursor(style_.cursor);
    // Left unset, the button keeps Qt's default focus policy.
    if (style_.focus) setFocusPolicy(*style_.focus);
    if (style_.font) setFont(*style_.font);
    if (style_.checkable) setCheckable(true);
    // A default QSize is invalid and means "not fixed". A fixed height given as well is applied
    // afterwards and wins over this one's height.
    if (style_.fixedSize.isValid()) setFixedSize(style_.fixedSize);
    if (style_.fixedHeight > 0) setFixedHeight(style_.fixedHeight);
    onThemeChanged(this);
}

// An empty function connects nothing. Each call adds another handler rather than replacing the
// last, and the button is returned so that calls can be chained.
KitButton* KitButton::onTap(std::function<void()> fn) {
    if (fn) connect(this, &QAbstractButton::clicked, this, [fn = std::move(fn)] { fn(); });
    return this;
}

void KitButton::setIconName(QString icon) {
    icon_ = std::move(icon);
    update();
}

KitButton::State KitButton::state() const {
    return {.hovered = underMouse(), .pressed = isDown(), .checked = isChecked(), .enabled = isEnabled(), .focused = hasFocus(), .size = QSizeF(size()), .widget = this};
}

// Evaluated anew on each call and never stored, so a paint uses the theme and state of that
// moment.
KitButton::Look KitButton::look() const { return style_.look ? style_.look(AppTheme::of(this), state()) : Look{}; }

// A hint function comes first, then a fixed hint, and only then the measured content. Text 60
// wide, an icon of 18, a gap of 6 and padding of 12 on both sides give 108. The gap counts only
// when both parts are present, and a set height replaces the measured one, padding included.
QSize KitButton::sizeHint() const {
    if (style_.hintOf) return style_.hintOf(*this);
    if (style_.hint) return *style_.hint;
    const QFontMetrics fm = fontMetrics();
    const bool hasText = !text().isEmpty(), hasIcon = !icon_.isEmpty() && style_.iconSize > 0;
    const int content = (hasText ? fm.horizontalAdvance(text()) : 0) + (hasIcon ? style_.iconSize : 0) +
                        (hasText && hasIcon ? style_.iconGap : 0);
    const int height = style_.height > 0 ? style_.height
                                         : std::max(hasText ? fm.height() : 0, hasIcon ? style_.iconSize : 0) +
                                               style_.padding.top() + style_.padding.bottom();
    return {content + style_.padding.left() + style_.padding.right(), height};
}

namespace {

// The caller sets pen and brush beforehand. The radius applies to the rounded shape alone: a pill
// takes half the box height, and a circle is round only if the box is square.
void drawShape(QPainter& p, KitButton::Shape shape, const QRectF& box, double radius) {
    switch (shape) {
    case KitButton::Shape::circle:
        p.drawEllipse(box);
        break;
    case KitButton::Shape::pill:
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        break;
    case KitButton::Shape::rounded:
        p.drawRoundedRect(box, radius, radius);
        break;
    }
}

}  // namespace

void KitButton::paintEvent(QPaintEvent*) {
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto inset = [this](double by) { return QRectF(rect()).adjusted(by, by, -by, -by); };
    const QRectF box = inset(style_.inset);
    const auto ground = [&] {
        // A border alone is still drawn, as an outline with no fill.
        if (l.fill.style() == Qt::NoBrush && !l.border.isValid()) return;
        p.setPen(l.border.isValid() ? QPen(l.border, l.borderWidth) : QPen(Qt::NoPen));
        p.setBrush(l.fill);
        drawShape(p, style_.shape, box, style_.radius);
    };
    const auto wash = [&] {
        if (!l.wash.isValid()) return;
        p.setPen(Qt::NoPen);
        p.setBrush(l.wash);
        // The wash may have its own shape and inset, for instance a round highlight inside a
        // larger button; otherwise it covers the same box as the ground.
        drawShape(p, style_.washShape.value_or(style_.shape), inset(style_.washInset.value_or(style_.inset)), style_.radius);
    };
    // The order decides what covers what: a wash drawn first lies under the fill and border,
    // otherwise it tints them.
    if (style_.washFirst) wash();
    ground();
    if (!style_.washFirst) wash();
    // An icon named by the look takes precedence over the button's own, so it can change with the
    // state.
    const QString icon = l.icon.isEmpty() ? icon_ : l.icon;
    const bool hasText = !text().isEmpty(), hasIcon = !icon.isEmpty() && style_.iconSize > 0;
    if ((!hasText && !hasIcon) || !l.ink.isValid()) return;
    // Set after the ground and wash, so it fades only the icon and text.
    p.setOpacity(l.inkOpacity);
    p.setFont(l.font.value_or(font()));
    const double is = style_.iconSize;
    const QColor iconInk = l.iconInk.isValid() ? l.iconInk : l.ink;
    if (!hasText) {
        if (style_.mirrorIcon && layoutDirection() == Qt::RightToLeft) {
            // Moving the origin to the right edge and flipping the x axis mirrors the icon about
            // the button's centre line. The branch returns straight after, so the painter needs no
            // restoring.
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        platform::SvgIcon::paint(p, appIconPath(icon), iconInk, QRectF((width() - is) / 2.0, (height() - is) / 2.0, is, is));
        return;
    }
    p.setPen(l.ink);
    if (!hasIcon) {
        const QRectF area = box.adjusted(style_.padding.left(), 0, -style_.padding.right(), 0);
        if (style_.caption.isEmpty()) {
            drawPageText(p, area, style_.textFlags, text(), layoutDirection());
            return;
        }
        // Falls back to the painter's font, which already includes any font the look asked for.
        // Both heights are taken before the painter switches to the caption font.
        const QFont captionFont = style_.captionFont.value_or(p.font());
        const double lh = QFontMetricsF(p.font()).height(), ch = QFontMetricsF(captionFont).height();
        // Centres the two lines as one block: heights of 20 and 14 in an area of 48 leave 7 above,
        // so the caption starts 27 down.
        const double top = area.top() + (area.height() - lh - ch) / 2;
        drawPageText(p, QRectF(area.left(), top, area.width(), lh), style_.textFlags, text(), layoutDirection());
        p.setPen(l.captionInk.isValid() ? l.captionInk : l.ink);
        p.setFont(captionFont);
        drawPageText(p, QRectF(area.left(), top + lh, area.width(), ch), style_.textFlags, style_.caption, layoutDirection());
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (style_.iconLeads || style_.iconTrails) {
        // The icon sits on the left edge's padding when it leads in right to left or trails in
        // left to right, and on the right edge's otherwise.
        const QMargins& m = style_.padding;
        // A leading icon goes left in a left-to-right layout and right in a right-to-left one; a
        // trailing icon does the opposite. If both flags are set, leading wins. The padding's left
        // and right are physical sides and are not swapped.
        const bool onLeft = style_.iconLeads != rtl;
        platform::SvgIcon::paint(p, appIconPath(icon), iconInk,
                                 QRectF(onLeft ? m.left() : width() - m.right() - is, (height() - is) / 2.0, is, is));
        // The text gets all the width the icon leaves: 200 with padding of 12 on both sides, an
        // icon of 18 and a gap of 6 leaves 152. With the icon on the left it runs from 36 to 188.
        const double rest = width() - m.left() - m.right() - is - style_.iconGap;
        drawPageText(p, QRectF(onLeft ? m.left() + is + style_.iconGap : m.left(), 0, rest, height()), style_.textFlags, text(), layoutDirection());
        return;
    }
    // The pair centred, the icon before the text in reading order (or after it).
    const double textWidth = style_.fractionalText ? QFontMetricsF(p.font()).horizontalAdvance(text())
                                                   : p.fontMetrics().horizontalAdvance(text());
    const double total = textWidth + style_.iconGap + is;
    // Text of 60, a gap of 6 and an icon of 18 make 84, so a width of 120 starts the pair at 18.
    // With the icon on the left, the text begins at 42; with it on the right, the text begins at
    // 18 and the icon at 84.
    const double start = (width() - total) / 2;
    // True for an icon before the text in left to right, and for one after it in right to left.
    const bool iconOnLeft = style_.iconAfter == rtl;
    platform::SvgIcon::paint(p, appIconPath(icon), iconInk, QRectF(iconOnLeft ? start : width() - start - is, (height() - is) / 2.0, is, is));
    drawPageText(p, QRectF(iconOnLeft ? start + is + style_.iconGap : start, 0, textWidth, height()), style_.textFlags, text(), layoutDirection());
}

// Has no ground of its own: the ink colour doubles as a faint wash, and a press takes precedence
// over hover. The ink function is called without a check, so it must be set.
KitButton::Style KitButton::ghost(ColorOf ink, double radius, double hoverAlpha, double pressAlpha) {
    return {.radius = radius, .inset = 0.5, .look = [ink = std::move(ink), hoverAlpha, pressAlpha](const ThemeData& t, const State& s) {
                const QColor c = ink(t);
                Look l{.ink = c};
                if (s.hovered || s.pressed) l.wash = withAlpha(c, s.pressed ? pressAlpha : hoverAlpha);
                return l;
            }};
}

KitButton::Style KitButton::iconCircle(ColorOf ink, int box, int iconSize, double hoverAlpha, std::optional<double> pressAlpha,
                                       bool focusWashes) {
    return {.shape = Shape::circle,
            .look = [ink = std::move(ink), hoverAlpha, pressAlpha, focusWashes](const ThemeData& t, const State& s) {
                const QColor c = ink(t);
                Look l{.ink = c};
                // A disabled button gets its ink but no wash.
                if (!s.enabled) return l;
                // Without a press strength, a pressed button falls through to the next test and
                // keeps the hover wash while the pointer is over it.
                if (s.pressed && pressAlpha) l.wash = withAlpha(c, *pressAlpha);
                else if (s.hovered || (focusWashes && s.focused)) l.wash = withAlpha(c, hoverAlpha);
                return l;
            },
            .iconSize = iconSize,
            .hint = QSize(box, box),
            .fixedSize = QSize(box, box)};
}

// The hover fill and border may be empty functions: the normal fill then stays on hover, and no
// outline is drawn. The fill and ink are called unconditionally, and an empty std::function throws
// when called.
KitButton::Style KitButton::tonalCircle(ColorOf fill, ColorOf hoverFill, ColorOf border, ColorOf ink, int box, int iconSize,
                                        double inset) {
    return {.shape = Shape::circle,
            .inset = inset,
            .look = [fill = std::move(fill), hoverFill = std::move(hoverFill), border = std::move(border),
                     ink = std::move(ink)](const ThemeData& t, const State& s) {
                return Look{.fill = (s.hovered && hoverFill) ? hoverFill(t) : fill(t), .border = border ? border(t) : QColor(),
                            .ink = ink(t)};
            },
            .iconSize = iconSize,
            .hint = QSize(box, box),
            .fixedSize = QSize(box, box)};
}

// The height becomes the size hint's full height, with no padding added. The corner radius follows
// the inset box, so a button 40 high with an inset of 0.5 has a box of 39 and corners of 19.5.
KitButton::Style KitButton::pill(LookOf look, int height, double inset) {
    return {.shape = Shape::pill, .inset = inset, .look = std::move(look), .height = height};
}

}  // namespace app
