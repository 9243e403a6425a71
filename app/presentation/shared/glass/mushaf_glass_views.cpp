/*
 * Paints the small fixed pieces of the glass kit and works out the sizes that layouts give them.
 * The text pieces measure in sizeHint with the same style that their paint code uses, so both
 * sides have to change together or text gets elided or loose. Looks are read through spec() while
 * painting; only the muted label copies colour and font into its own widget state and must reapply
 * them. Positions are computed from the start edge and mirrored by hand for right to left. The
 * buttons share one wash helper, which subclasses call from their own painting.
 */
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include "app/infrastructure/widgets/page_text.h"

#include "platform/views/backdrop_group.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace app {


namespace {
// The wash of a round button.
constexpr double kHoverWash = 0.08, kPressWash = 0.14;
}  // namespace

// --- Grabber ----------------------------------------------------------------------------------

MushafGrabber::MushafGrabber(GlassPalette spec, QWidget* parent) : QWidget(parent), MushafGlassElement(std::move(spec)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the height is pinned. The widget may stretch across its host, while the painted bar
    // keeps its own width.
    setFixedHeight(int(kBar.height()));
}

void MushafGrabber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on both axes: in a widget 200 wide the 40 wide bar starts at 80.
    const QRectF bar((width() - kBar.width()) / 2, (height() - kBar.height()) / 2, kBar.width(), kBar.height());
    p.fillPath(glass_paint::roundedPath(bar, kRadius), barColor());
}

// --- Card -------------------------------------------------------------------------------------

MushafGlassCard::MushafGlassCard(GlassPalette spec, QWidget* content, QMargins padding, QWidget* parent)
    : GlassBase(content, padding, kShadowRoom, parent), MushafGlassElement(std::move(spec)) {}

// The shadows go down first so that the fill covers the part under the card; the rest of the face
// is shared with paintOpaque, which adds no shadow.
void MushafGlassCard::paintGlass(QPainter& p, const QRectF& r) {
    glass_paint::paintShadows(p, r, kRadius, spec().cardShadows());
    paintOpaque(p, r);
}

void MushafGlassCard::paintOpaque(QPainter& p, const QRectF& r) {
    const GlassPalette& s = spec();
    glass_paint::fillVertical(p, glass_paint::roundedPath(r, kRadius), r, s.cardTop, s.cardBottom);
    // The outline path is pulled in by half the pen width, so the one pixel stroke stays inside r.
    // With a left edge at 8 the path runs at 8.5 and the stroke covers 8 to 9.
    p.strokePath(glass_paint::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius), QPen(s.cardBorder, 1));
}

// --- Sheet title ------------------------------------------------------------------------------

MushafSheetTitle::MushafSheetTitle(GlassPalette spec, QString title, QWidget* leading, QWidget* trailing,
                                   QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), title_(std::move(title)), leading_(leading), trailing_(trailing) {
    // Either control may be null. There is no layout here: the controls become direct children and
    // resizeEvent sets their geometry.
    for (QWidget* w : {leading, trailing})
        if (w) w->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MushafSheetTitle::sizeHint() const {
    // The row is as tall as its tallest part, so a 32 high control beside a 24 high title line
    // gives 32.
    int h = int(std::ceil(glass_paint::lineHeight(spec().sheetTitleStyle())));
    for (QWidget* w : {leading_.data(), trailing_.data()})
        if (w) h = std::max(h, w->sizeHint().height());
    return {int(glass_paint::lineWidth(title_, spec().sheetTitleStyle())) + 2 * kEdgeInset, h};
}

// A minimum width of zero lets a narrow host squeeze the row; the title is then elided in
// paintEvent, while the height is never given up.
QSize MushafSheetTitle::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MushafSheetTitle::resizeEvent(QResizeEvent*) {
    // Start is the right edge in right to left.
    auto place = [this](QWidget* w, bool atStart) {
        if (!w) return;
        const QSize s = w->sizeHint();
        // True when the control belongs at the right: the leading one in right to left (true ==
        // true) and the trailing one in left to right (false == false).
        const bool right = atStart == isRightToLeft();
        // For a control 32 wide in a row of 300, the right position is 300 - 14 - 32 = 254 and the
        // left one is 14.
        const int x = right ? width() - kEdgeInset - s.width() : kEdgeInset;
        w->setGeometry(x, (height() - s.height()) / 2, s.width(), s.height());
    };
    place(leading_, true);
    place(trailing_, false);
}

QRectF MushafSheetTitle::titleRect() const {
    // Centred on the full width; kept clear of the controls on both sides alike.
    int side = kEdgeInset;
    // The wider control decides the margin for both sides, which keeps the title centred even with
    // a single control. One control 32 wide gives 14 + 32 + 6 = 52 on each side, leaving 196 of
    // 300.
    for (QWidget* w : {leading_.data(), trailing_.data()})
        if (w) side = std::max(side, kEdgeInset + w->sizeHint().width() + 6);
    // When the margins eat up the whole row the width stops at zero instead of turning negative.
    return QRectF(side, 0, std::max(0, width() - 2 * side), height());
}

void MushafSheetTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle style = spec().sheetTitleStyle();
    QFont f = glass_paint::fontOf(style);
    // The spacing is set on the font itself, so the elision below measures the text exactly as it
    // will be drawn.
    f.setLetterSpacing(QFont::AbsoluteSpacing, kLetterSpacing);
    p.setFont(f);
    // The sheet title style has to carry a colour, because the optional is read here with no
    // fallback.
    p.setPen(*style.color);
    const QRectF r = titleRect();
    const QString shown = QFontMetricsF(f).elidedText(title_, Qt::ElideRight, r.width());
    drawPageText(p, r, Qt::AlignCenter, shown, layoutDirection());
}

// --- Section title ----------------------------------------------------------------------------

MushafSectionTitle::MushafSectionTitle(GlassPalette spec, QString icon, QString title, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), icon_(std::move(icon)), title_(std::move(title)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MushafSectionTitle::sizeHint() const {
    // Start inset, tile and gap come to 4 + 26 + 9 = 39 before the text. The extra 2 makes up for
    // the fraction that int() drops: a text of 80.6 is given 82.
    return {kStartInset + kTile + kGap + int(glass_paint::lineWidth(title_, spec().sectionTitleStyle())) + 2,
            std::max(kTile, int(std::ceil(glass_paint::lineHeight(spec().sectionTitleStyle()))))};
}

void MushafSectionTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const bool r = isRightToLeft();
    // In a row of 300 the tile starts at 300 - 4 - 26 = 270 in right to left, and at 4 otherwise.
    const double tileX = r ? width() - kStartInset - kTile : kStartInset;
    const QRectF tile(tileX, (height() - kTile) / 2.0, kTile, kTile);
    p.fillPath(glass_paint::roundedPath(tile, kTileRadius), s.chipFill());
    // Centres the icon in its tile: (26 - 15) / 2 leaves 5.5 on each side.
    const double inset = (kTile - kIcon) / 2.0;
    glass_paint::drawIcon(p, icon_, s.accent, tile.adjusted(inset, inset, -inset, -inset));
    const double textStart = kStartInset + kTile + kGap;
    // The text gets all that remains past the tile and gap. In a row of 300 that is 0 to 261 in
    // right to left and 39 to 300 in left to right.
    const QRectF text = r ? QRectF(0, 0, width() - textStart, height()) : QRectF(textStart, 0, width() - textStart, height());
    glass_paint::drawLine(p, text, title_, s.sectionTitleStyle(), Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Mini label -------------------------------------------------------------------------------

MushafMiniLabel::MushafMiniLabel(GlassPalette spec, QString text, QString icon, Qt::Alignment align, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), text_(std::move(text)), icon_(std::move(icon)), align_(align) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MushafMutedText::MushafMutedText(GlassPalette spec, QString text, FontOf font, QWidget* parent)
    : QLabel(std::move(text), parent), MushafGlassElement(std::move(spec)), font_(std::move(font)) {
    // The element base only stores the first look and does not call specChanged for it, so it is
    // applied by hand here.
    applyLook();
}

void MushafMutedText::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    // Runs after the base class has handled the change, so the muted ink has the last word. Only
    // StyleChange is answered: applyLook sets a font and a palette, and reacting to the events
    // those raise would call it again.
    if (e->type() == QEvent::StyleChange) applyLook();
}

void MushafMutedText::applyLook() {
    // With no font function the label keeps the font it already has, and only the ink follows the
    // look.
    if (font_) setFont(font_(spec()));
    // Starts from the current palette so that the roles other than WindowText are kept.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, spec().mutedText);
    setPalette(pal);
}

QSize MushafMiniLabel::sizeHint() const {
    const TextStyle style = spec().miniLabelStyle();
    // Without an icon its gap goes too, so a plain label is just its text wide; with one, 14 + 6 =
    // 20 is added.
    const int iconPart = icon_.isEmpty() ? 0 : kIcon + kGap;
    // The spare pixel matches the one paintEvent adds to the text width. A text of 50.3 with an
    // icon hints 20 + 51 + 1 = 72, and painting then has 52 for the 51.3 it asks for.
    return {iconPart + int(std::ceil(glass_paint::lineWidth(text_, style))) + 1, int(std::ceil(glass_paint::lineHeight(style)))};
}

void MushafMiniLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const TextStyle style = s.miniLabelStyle();
    if (icon_.isEmpty()) {
        glass_paint::drawLine(p, rect(), text_, style, align_ | Qt::AlignVCenter, layoutDirection());
        return;
    }
    // The icon then the text, as one group placed by the alignment.
    const double textW = std::min<double>(glass_paint::lineWidth(text_, style) + 1, width() - kIcon - kGap);
    // The group is mirrored as a whole. In a width of 120 with a text of 40 it is 60 wide and
    // starts at 30: left to right puts the icon at 30 and the text at 50, right to left the icon
    // at 76 and the text at 30.
    const double group = kIcon + kGap + textW;
    double start = 0;  // from the start edge
    // With an icon, horizontal centring is the only alignment that moves the group; any other
    // value leaves it at the start edge.
    if (align_ & Qt::AlignHCenter) start = (width() - group) / 2;
    const bool r = isRightToLeft();
    const double iconX = r ? width() - start - kIcon : start;
    // A mini label style without a colour of its own falls back to the muted ink for the icon.
    glass_paint::drawIcon(p, icon_, style.color.value_or(s.mutedText), QRectF(iconX, (height() - kIcon) / 2.0, kIcon, kIcon));
    const double textX = r ? width() - start - kIcon - kGap - textW : start + kIcon + kGap;
    glass_paint::drawLine(p, QRectF(textX, 0, textW, height()), text_, style, Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Hairline ---------------------------------------------------------------------------------

Hairline* mushafHairline(QWidget* parent) {
    // The look is read where the line lies: the card or sheet around it hands a new one down.
    auto* line = new Hairline(
        Qt::Horizontal, [](const QWidget& w) { return MushafGlassElement::nearestSpec(&w).hairline; }, 1, parent);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// --- Value badge ------------------------------------------------------------------------------

MushafValueBadge::MushafValueBadge(GlassPalette spec, QString text, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), text_(std::move(text)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Built afresh at each call from the current theme and look, so measuring and painting follow a
// change of either without a stored copy.
TextStyle MushafValueBadge::style() const {
    return AppTheme::instance().target().textTheme.labelMedium.withWeight(kWeight).withColor(spec().accent);
}

void MushafValueBadge::setText(QString text) {
    text_ = std::move(text);
    // The size policy is fixed, so the badge follows its hint; without this call a layout would
    // keep the width of the old text.
    updateGeometry();
    update();
}

QSize MushafValueBadge::sizeHint() const {
    const TextStyle s = style();
    // The text size is rounded up before the padding is added: 24.2 by 15 becomes 25 by 15, then
    // 45 by 21.
    return QSize(int(std::ceil(glass_paint::lineWidth(text_, s))), int(std::ceil(glass_paint::lineHeight(s)))).grownBy(kPadding);
}

void MushafValueBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(glass_paint::roundedPath(rect(), 999), spec().chipFill(kFillAlpha));
    // The value is drawn left to right whatever the layout direction, inside the same padding that
    // sizeHint added.
    glass_paint::drawLine(p, QRectF(rect()).marginsRemoved(QMarginsF(kPadding)), text_, style(), Qt::AlignCenter, Qt::LeftToRight);
}

// --- Round buttons ----------------------------------------------------------------------------

MushafGlassButton::MushafGlassButton(GlassPalette spec, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), MushafGlassElement(std::move(spec)) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key and not by a click, so the wash drawn for focus does not linger
    // after a mouse press.
    setFocusPolicy(Qt::TabFocus);
    // An empty callback is not connected, since calling an empty std::function throws. The lambda
    // also drops the checked flag that clicked carries.
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

MushafLabelButton::MushafLabelButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), label_(std::move(label)) {
    // The label is never set as the button's own text, so assistive tools need it given here.
    setAccessibleName(label_);
}

void MushafGlassButton::paintWash(QPainter& p, const QPainterPath& shape, const QColor& ink) const {
    // Keyboard focus counts like hover. A press takes precedence over both and uses the stronger
    // wash.
    if (!isDown() && !underMouse() && !hasFocus()) return;
    p.fillPath(shape, withAlpha(ink, isDown() ? kPressWash : kHoverWash));
}

GlassIconButton::GlassIconButton(GlassPalette spec, QString icon, std::function<void()> onTap, QString tooltip,
                                 int iconSize, InkOf ink, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), icon_(std::move(icon)), iconSize_(iconSize),
      ink_(std::move(ink)) {
    setFixedSize(kSize, kSize);
    setToolTip(tooltip);
    // The button shows no text, so the tooltip doubles as its spoken name.
    setAccessibleName(tooltip);
}

void GlassIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    // Half a pixel in on each side makes the circle 31 across in the 32 box, which leaves room for
    // the outer half of the border stroke.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addEllipse(circle);
    p.fillPath(shape, s.controlFill);
    p.strokePath(shape, QPen(s.controlBorder, 1));
    // Asked for at each paint, so a new look changes the ink with nothing to refresh.
    const QColor ink = ink_ ? ink_(s) : s.mutedText;
    // The wash lies over the fill and border but under the icon, which keeps its full colour.
    paintWash(p, shape, ink);
    const QRectF icon((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    glass_paint::drawIcon(p, icon_, ink, icon);
}

}  // namespace app
