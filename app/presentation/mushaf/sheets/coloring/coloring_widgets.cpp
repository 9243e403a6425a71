/*
 * Draws the controls by hand from a glass palette and puts them together into rows, an empty view
 * and a number dialog. Custom-drawn rows place their child widgets in resizeEvent and paint the
 * rest in paintEvent, so both must agree on the same paddings and gaps. Positions are mostly
 * measured from the start edge and mirrored by one helper, which lets a single set of sums serve
 * both reading directions. Taps go out through the caller's callbacks. In the dialog, typed text
 * is cleaned by the field, gathered on confirm and handed to the submit action, whose answer
 * decides whether the dialog closes.
 */
#include "app/presentation/mushaf/sheets/coloring/coloring_widgets.h"

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/views/curves.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {


namespace {

// A rect measured from the start edge (the right in right to left).
QRectF coloringWidgetsFromStart(const QWidget* w, double start, double top, double width, double height) {
    // For example, a 22-wide box starting at 14 in a 300-wide widget gets x = 14 left to right and
    // x = 300 - 14 - 22 = 264 right to left.
    return w->isRightToLeft() ? QRectF(w->width() - start - width, top, width, height) : QRectF(start, top, width, height);
}
const AppTextTheme& coloringWidgetsTextTheme() { return AppTheme::instance().target().textTheme; }

// The check mark's tick, in a 24-unit box.
QPainterPath tickPath(const QRectF& r) {
    QPainterPath p;
    // The points are given on the 24-unit grid and scaled to the rect's width. In the 14-pixel
    // tick box the scale is 14 / 24, so the middle point at 10 lands about 5.8 pixels from the
    // left.
    const double s = r.width() / 24.0;
    p.moveTo(r.left() + 5 * s, r.top() + 12.5 * s);
    p.lineTo(r.left() + 10 * s, r.top() + 17.5 * s);
    p.lineTo(r.left() + 19 * s, r.top() + 7 * s);
    return p;
}
// In widget pixels, not in the 24-unit grid: tickPath scales the points but the pen keeps this
// width.
constexpr double kTickWidth = 2.4;

// The number field's hint.
const char* const kNumberHint = "أدخل الرقم";

}  // namespace

// --- Check mark -------------------------------------------------------------------------------

CheckMark::CheckMark(GlassPalette spec, bool on, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), on_(on), shown_(on ? 1 : 0) {
    setFixedSize(kSize, kSize);
    // Clicks on the mark fall through to the widget beneath, so inside a ColoringRow they toggle
    // the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckMark::setOn(bool on) {
    // Setting the same state again must not restart a fade that is already under way.
    if (on == on_) return;
    on_ = on;
    // The fade begins at the value now shown rather than at 0 or 1, so a change of state in
    // mid-fade turns back from there without a jump.
    runner_.run({shown_, on ? 1.0 : 0.0, motionMs(kAnimationMs), platform::Curves::easeOut},
                [this](double v) {
                    shown_ = v;
                    update();
                });
}

void CheckMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    // The half-pixel inset keeps the 1-pixel border inside the widget: the path runs from 0.5 to
    // 21.5 and its stroke covers 0 to 22.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = glass_paint::roundedPath(box, kRadius);
    // Fill, border and tick all follow shown_, so at 0.5 the box is halfway between the two looks
    // and the tick is half transparent.
    p.fillPath(path, lerpColor(s.controlFill, s.accent, shown_));
    p.strokePath(path, QPen(lerpColor(s.controlBorder, s.accent, shown_), 1));
    if (shown_ <= 0) return;
    // Centred by (22 - 14) / 2 = 4 pixels on each side.
    const QRectF tick((width() - kTick) / 2.0, (height() - kTick) / 2.0, kTick, kTick);
    QPen pen(withAlpha(s.onAccent, shown_), kTickWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(tickPath(tick), pen);
}

// --- Swatch -----------------------------------------------------------------------------------

ColorSwatch::ColorSwatch(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), color_(std::move(color)) {
    // The fixed size includes the shadow room: 28 + 2 * 4 = 36 pixels square. Layout code that
    // wants the visible edge must take the 4 pixels off again.
    setFixedSize(sizeHint());
    setToolTip(QString::fromUtf8("اختر اللون"));
    setAccessibleName(toolTip());
}

QRectF ColorSwatch::swatchRect() const { return QRectF(kShadowRoom, kShadowRoom, kSize, kSize); }

QList<GlassShadow> ColorSwatch::shadows() const {
    // An empty mark has no colour to cast, and the solid look draws no shadows.
    if (isEmptyMark() || spec().solid) return {};
    // The shadow fades along with the colour: at half alpha it gets 0.45 * 0.5 = 0.225.
    return {GlassShadow{withAlpha(color_, kShadowAlpha * color_.alphaF()), kShadowOffset, kShadowBlur}};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF r = swatchRect();
    if (isEmptyMark()) {
        // The inset is half of the 1.5 pen, so the outline stays within the swatch's square.
        p.strokePath(glass_paint::roundedPath(r.adjusted(0.75, 0.75, -0.75, -0.75), kRadius), QPen(s.controlBorder, 1.5));
    } else {
        // Painted before the fill, which then covers the part of the shadow under the square.
        glass_paint::paintShadows(p, r, kRadius, shadows());
        p.fillPath(glass_paint::roundedPath(r, kRadius), color_);
        // The faint edge in the text colour marks the square off even where its own colour is
        // close to the background.
        p.strokePath(glass_paint::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius), QPen(withAlpha(s.text, 0.08), 1));
    }
    // Comes last so that the wash lies over both the empty and the coloured form.
    paintWash(p, glass_paint::roundedPath(r, kRadius), s.text);
}

// --- Colouring row ----------------------------------------------------------------------------

ColoringRow::ColoringRow(GlassPalette spec, QString title, bool enabled, QColor color, std::function<void()> onToggle,
                         std::function<void()> onColor, std::function<void()> onRemove, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onToggle), parent), title_(std::move(title)), enabled_(enabled) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // The checked state is there to be read by assistive technology. Since nextCheckState does
    // nothing, a click runs onToggle but leaves the state as it was built; enabled_ is likewise
    // set only here, so the row itself never flips.
    setCheckable(true);
    setChecked(enabled_);
    setAccessibleName(title_);
    // The parameter spec has already been moved into the base and hides the method of the same
    // name, so the stored palette is read through this->spec().
    check_ = new CheckMark(this->spec(), enabled_, this);
    swatch_ = new ColorSwatch(this->spec(), std::move(color), std::move(onColor), this);
    // Without a remove action no button is made, and remove_ stays null; resizeEvent and titleRect
    // test it to decide whether room is taken.
    if (onRemove) {
        remove_ = new GlassIconButton(this->spec(), QStringLiteral("trash-2"), std::move(onRemove),
                                      QString::fromUtf8("حذف"), GlassIconButton::kDefaultIcon, {}, this);
    }
}

QSize ColoringRow::sizeHint() const { return {280, kHeight}; }

void ColoringRow::resizeEvent(QResizeEvent*) {
    check_->setGeometry(coloringWidgetsFromStart(this, kPadH, (height() - CheckMark::kSize) / 2.0, CheckMark::kSize, CheckMark::kSize)
                            .toRect());
    const QSize sw = swatch_->size();
    // The swatch sits at the end; its shadow room overhangs the padding.
    const double swStart = width() - kPadH - sw.width() + ColorSwatch::kShadowRoom;
    swatch_->setGeometry(coloringWidgetsFromStart(this, swStart, (height() - sw.height()) / 2.0, sw.width(), sw.height()).toRect());
    if (remove_) {
        // Adding the shadow room gives the visible edge of the swatch, so the gap is measured from
        // the square and not from its wider widget. In a 300-wide row the trash button ends at 258
        // - 10 = 248.
        const double rmStart = swStart + ColorSwatch::kShadowRoom - kGap - GlassIconButton::kSize;
        remove_->setGeometry(
            coloringWidgetsFromStart(this, rmStart, (height() - GlassIconButton::kSize) / 2.0, GlassIconButton::kSize, GlassIconButton::kSize)
                .toRect());
    }
}

// Must mirror the placement in resizeEvent, or the title would run under a child widget. The start
// is 14 + 22 + 10 = 46 and the end 14 + 28 + 10 = 52, so a 300-wide row without a trash button
// leaves 202 for the title. A row too narrow for its controls gives a width of 0, not a negative
// one.
QRectF ColoringRow::titleRect() const {
    const double start = kPadH + CheckMark::kSize + kGap;
    double end = kPadH + ColorSwatch::kSize + kGap;
    if (remove_) end += GlassIconButton::kSize + kGap;
    return coloringWidgetsFromStart(this, start, 0, std::max(0.0, width() - start - end), height());
}

// Paints only the wash and the title; the check mark, swatch and trash button are child widgets
// that paint themselves on top.
void ColoringRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    paintWash(p, glass_paint::roundedPath(QRectF(rect()).adjusted(2, 2, -2, -2), kInkRadius), s.text);
    const TextStyle style = s.rowTitleStyle().withColor(enabled_ ? s.text : s.mutedText);
    glass_paint::drawLine(p, titleRect(), title_, style, Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Action button ----------------------------------------------------------------------------

GlassActionButton::GlassActionButton(GlassPalette spec, QString label, QString icon, std::function<void()> onTap,
                                     QWidget* parent)
    : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap), parent), icon_(std::move(icon)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

// Shared by sizeHint and paintEvent, so the label is measured in the same style it is drawn in.
TextStyle GlassActionButton::labelStyle() const {
    return coloringWidgetsTextTheme().labelLarge.withSize(kLabelSize).withWeight(kLabelWeight).withColor(spec().accent);
}

QSize GlassActionButton::sizeHint() const {
    // The width is rounded up so that a fraction of a pixel does not cut the label. A label of
    // 80.3 asks for 81 + 17 + 8 + 32 = 138.
    return {int(std::ceil(glass_paint::lineWidth(label_, labelStyle()))) + kIcon + kGap + 32, kHeight};
}

void GlassActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = glass_paint::roundedPath(box, kRadius);
    p.fillPath(path, s.chipFill());
    p.strokePath(path, QPen(s.chipBorder(), 1));
    paintWash(p, path, s.accent);
    const TextStyle style = labelStyle();
    // Icon, gap and label are centred as one group, with the label capped so that 16 pixels stay
    // free. At a width of 200 a label of 60 makes a group of 85 that starts at 57.5, while a long
    // label is held to 200 - 17 - 8 - 16 = 159.
    const double textW = std::min(glass_paint::lineWidth(label_, style), double(width()) - kIcon - kGap - 16);
    const double total = kIcon + kGap + textW;
    const double start = (width() - total) / 2.0;
    glass_paint::drawIcon(p, icon_, s.accent, coloringWidgetsFromStart(this, start, (height() - kIcon) / 2.0, kIcon, kIcon));
    // The extra pixel gives the label slack against rounding when it was measured at exactly
    // textW.
    glass_paint::drawLine(p, coloringWidgetsFromStart(this, start + kIcon + kGap, 0, textW + 1, height()), label_, style,
             Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Empty tab --------------------------------------------------------------------------------

namespace {

// The accent icon on a tinted square. It keeps no palette of its own and asks nearestSpec at each
// paint.
class IconTile : public QWidget {
public:
    explicit IconTile(QString icon) : icon_(std::move(icon)) {
        setFixedSize(EmptyTab::kTile, EmptyTab::kTile);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = MushafGlassElement::nearestSpec(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(glass_paint::roundedPath(QRectF(rect()), EmptyTab::kTileRadius), s.chipFill());
        const double i = EmptyTab::kIcon;
        glass_paint::drawIcon(p, icon_, s.accent, QRectF((width() - i) / 2, (height() - i) / 2, i, i));
    }

private:
    QString icon_;
};

}  // namespace

EmptyTab::EmptyTab(GlassPalette spec, QString icon, QString message, QString actionLabel, std::function<void()> action,
                   QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), message_(std::move(message)) {
    const GlassPalette& s = this->spec();
    auto* scroll = plainScrollArea(this);
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, {kSideInset, 0, kSideInset, 0}, 0);
    // This stretch and its twin at the bottom share the spare height equally, which centres the
    // content; when there is no spare height they shrink away.
    column->addStretch(1);
    column->addWidget(new IconTile(std::move(icon)), 0, Qt::AlignHCenter);
    column->addSpacing(kMessageTop);
    auto* text = new MushafMutedText(s, message_);
    text->setObjectName(QStringLiteral("emptyTab.message"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(glass_paint::fontOf(coloringWidgetsTextTheme().bodyMedium.withSize(kMessageSize).withHeight(kMessageHeight)));
    column->addWidget(text);
    column->addSpacing(kButtonTop);
    button_ = new GlassActionButton(s, std::move(actionLabel), QStringLiteral("plus"), std::move(action));
    column->addWidget(button_);
    column->addStretch(1);
    scroll->setWidget(inner);
    // Has to follow setWidget, because QScrollArea switches the widget's background fill on when
    // it takes it over, and that would hide what lies behind.
    inner->setAutoFillBackground(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

// --- Number field -----------------------------------------------------------------------------

GlassNumberField::GlassNumberField(GlassPalette spec, QString label, bool autofocus, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), autofocus_(autofocus) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = cardColumn(this, {0, 0, 0, 0}, kLabelGap);
    column->addWidget(new MushafMiniLabel(this->spec(), std::move(label), {}, Qt::AlignVCenter | Qt::AlignLeading));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("numberField.box"));
    box->setFixedHeight(kFieldHeight);
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kPadH, 0, kPadH, 0);
    edit_ = new QLineEdit;
    edit_->setProperty("role", "glassField");
    edit_->setFrame(false);
    edit_->setPlaceholderText(QString::fromUtf8(kNumberHint));
    // Only a hint to on-screen keyboards; hardware keys and pasting are not held back by it, so
    // reformat does the actual filtering.
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    edit_->setLayoutDirection(Qt::RightToLeft);
    // Digits carry no direction of their own: set them at the start edge of the right-to-left form.
    edit_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // The line edit holds the focus but this widget paints the border, so it has to watch the
    // edit's focus events.
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textChanged, this, [this] { reformat(); });
    row->addWidget(edit_);
    column->addWidget(box);
    // Focusing the field as a whole passes the focus on to the line edit.
    setFocusProxy(edit_);
    // Gives the line edit its first look, so edit_ must already exist at this point.
    specChanged();
}

QString GlassNumberField::text() const { return edit_->text(); }

void GlassNumberField::reformat() {
    // Typed or pasted: only digits stay (as ASCII), at most four, the caret at the end.
    const ArabicDigitsFormatter::Value v = ArabicDigitsFormatter::formatEditUpdate(QString(), edit_->text());
    // Cut after the filtering, so dropped characters do not count towards the limit: "12a345"
    // becomes "12345" and then "1234".
    const QString kept = v.text.left(kMaxDigits);
    // Text that is already right is left alone, which keeps the caret in place when a digit is
    // typed in the middle.
    if (kept == edit_->text()) return;
    // setText would emit textChanged and call reformat again. The block also means other listeners
    // get no signal for the corrected text, so they should read text() rather than trust the
    // signal's argument.
    const QSignalBlocker quiet(edit_);
    edit_->setText(kept);
    edit_->setCursorPosition(int(kept.size()));
}

void GlassNumberField::specChanged() { applyGlassEditLook(edit_, spec()); }

bool GlassNumberField::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the line edit as usual, and the repaint picks the
    // border for the new focus state.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void GlassNumberField::paintEvent(QPaintEvent*) {
    // Found by the object name set in the constructor; changing the name in one place only would
    // leave the box unpainted.
    auto* box = findChild<QWidget*>(QStringLiteral("numberField.box"));
    if (!box) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const bool focused = edit_->hasFocus();
    const double bw = focused ? kFocusedBorder : 1.0;
    // Inset by half the border, 0.7 when focused and 0.5 otherwise, so the thicker focus border
    // grows inwards and stays within the box.
    const QRectF r = QRectF(box->geometry()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const QPainterPath path = glass_paint::roundedPath(r, kRadius);
    p.fillPath(path, s.controlFill);
    p.strokePath(path, QPen(focused ? s.chipBorder(0.9) : s.controlBorder, bw));
}

// --- Search field -----------------------------------------------------------------------------

GlassSearchField::GlassSearchField(GlassPalette spec, QString hint, std::function<void(const QString&)> onChanged,
                                   QWidget* parent)
    : MushafSearchField(std::move(spec), std::move(hint), std::move(onChanged), {}, false, parent) {
    // Clears the input hints on the line edit, so the keyboard is not narrowed to one kind of
    // text.
    lineEdit()->setInputMethodHints(Qt::ImhNone);
}

// --- Picker row -------------------------------------------------------------------------------

PickerRow::PickerRow(GlassPalette spec, QString title, std::optional<QString> subtitle, std::optional<QString> value,
                     std::optional<QString> icon, bool dense, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), title_(std::move(title)),
      subtitle_(std::move(subtitle)), icon_(std::move(icon)), dense_(dense) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The title may wrap to a second line, so the height the row needs depends on the width it
    // gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title_);
    if (value) badge_ = new MushafValueBadge(this->spec(), *value, this);
}

TextStyle PickerRow::titleStyle() const {
    TextStyle t = spec().rowTitleStyle();
    return dense_ ? t.withSize(kDenseTitleSize) : t;
}

// Must match the positions used in resizeEvent and paintEvent. Padding, chevron and gap take 2 *
// 14 + 16 + 10 = 54, an icon 42 more, and a badge its own width plus 10. A 360-wide row with an
// icon and a 40-wide badge leaves 360 - 54 - 42 - 50 = 214. The floor of 1 keeps the text layout
// from getting a zero or negative width.
double PickerRow::textWidth(int w) const {
    double used = 2 * kPadH + kChevron + kGap;
    if (icon_) used += kTile + kGap;
    if (badge_) used += badge_->sizeHint().width() + kGap;
    return std::max(1.0, w - used);
}

// Used by both heightForWidth and paintEvent, so the height reserved and the lines drawn agree for
// the same row width.
QStringList PickerRow::titleLines(double width) const {
    // Two lines at most; the second is cut with an ellipsis.
    const QFont f = glass_paint::fontOf(titleStyle());
    QTextLayout layout(title_, f);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        // An invalid line means the text has run out, which is how a one-line title ends.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes all of the remaining text, not just what would wrap onto it,
            // so the ellipsis appears only when the rest does not fit.
            lines.append(QFontMetricsF(f).elidedText(title_.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line was broken, which would otherwise count when
        // the line is aligned.
        lines.append(title_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one entry is returned, so an empty title still takes the height of one line.
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

int PickerRow::heightForWidth(int w) const {
    const int pad = dense_ ? kDensePadV : kPadV;
    double h = titleLines(textWidth(w)).size() * glass_paint::lineHeight(titleStyle());
    if (subtitle_) h += glass_paint::lineHeight(spec().subtitleStyle());
    // The icon tile sets a minimum. A dense row with one 18-high line and an icon comes to 32 + 2
    // * 8 = 48, while two 20-high lines with a 16-high subtitle outgrow the tile and give 56 + 2 *
    // 12 = 80.
    if (icon_) h = std::max<double>(h, kTile);
    return int(std::ceil(h)) + 2 * pad;
}

QSize PickerRow::sizeHint() const { return {280, heightForWidth(280)}; }

void PickerRow::resizeEvent(QResizeEvent*) {
    if (!badge_) return;
    const QSize b = badge_->sizeHint();
    // Counted back from the end edge: in a 360-wide row a 40-wide badge starts at 280 and ends at
    // 320, one gap before the chevron at 330.
    const double start = width() - kPadH - kChevron - kGap - b.width();
    badge_->setGeometry(coloringWidgetsFromStart(this, start, (height() - b.height()) / 2.0, b.width(), b.height()).toRect());
}

void PickerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    paintWash(p, glass_paint::roundedPath(QRectF(rect()).adjusted(2, 1, -2, -1), kInkRadius), s.text);
    double start = kPadH;
    if (icon_) {
        const QRectF tile = coloringWidgetsFromStart(this, start, (height() - kTile) / 2.0, kTile, kTile);
        p.fillPath(glass_paint::roundedPath(tile, kTileRadius), s.chipFill());
        // The inset of (32 - 17) / 2 = 7.5 on each side centres the icon in its tile.
        glass_paint::drawIcon(p, *icon_, s.accent, tile.adjusted((kTile - kIcon) / 2.0, (kTile - kIcon) / 2.0, -(kTile - kIcon) / 2.0,
                                                    -(kTile - kIcon) / 2.0));
        // Without an icon the text moves up to the padding; textWidth leaves out the same tile and
        // gap.
        start += kTile + kGap;
    }
    const double w = textWidth(width());
    const TextStyle ts = titleStyle();
    const QStringList lines = titleLines(w);
    const double lh = glass_paint::lineHeight(ts);
    const double sh = subtitle_ ? glass_paint::lineHeight(s.subtitleStyle()) : 0;
    // Title lines and subtitle are centred as one block. In an 80-high row, two 20-high lines and
    // a 16-high subtitle start at (80 - 56) / 2 = 12.
    double y = (height() - lines.size() * lh - sh) / 2.0;
    for (const QString& line : lines) {
        glass_paint::drawLine(p, coloringWidgetsFromStart(this, start, y, w, lh), line, ts, Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
        y += lh;
    }
    if (subtitle_)
        glass_paint::drawLine(p, coloringWidgetsFromStart(this, start, y, w, sh), *subtitle_, s.subtitleStyle(), Qt::AlignVCenter | Qt::AlignLeading,
                 layoutDirection());
    // The icon itself is swapped by direction, since mirroring its rect moves it to the other edge
    // but does not turn it round.
    const QString chevron = isRightToLeft() ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right");
    glass_paint::drawIcon(p, chevron, s.mutedText,
             coloringWidgetsFromStart(this, width() - kPadH - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron));
}

// --- Separated rows ---------------------------------------------------------------------------

QList<QWidget*> separatedRows(const QList<QWidget*>& rows) {
    QList<QWidget*> out;
    for (int i = 0; i < rows.size(); ++i) {
        // Three rows give five widgets, a single row gets no line, and an empty list stays empty.
        if (i > 0) out.append(mushafHairline());
        out.append(rows[i]);
    }
    return out;
}

// The column is returned without a parent, so the caller has to place it in a layout or give it an
// owner.
QWidget* separatedColumn(const QList<QWidget*>& rows) {
    auto* w = new QWidget;
    auto* column = cardColumn(w, {0, 0, 0, 0}, 0);
    for (QWidget* row : separatedRows(rows)) column->addWidget(row);
    return w;
}

// --- Dialog buttons ---------------------------------------------------------------------------

GlassDialogButton::GlassDialogButton(GlassPalette spec, QString label, bool primary, std::function<void()> onTap,
                                     bool accentShadow, QWidget* parent)
    : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap), parent), primary_(primary),
      accentShadow_(accentShadow) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set after the members, because sizeHint depends on accentShadow_: 42 without shadow room, 42
    // + 8 = 50 with it.
    setFixedHeight(sizeHint().height());
}

// The room is kept only at the bottom, where the shadow's downward offset of 5 needs it. It
// depends on accentShadow_ alone, so a plain or solid button that asked for a shadow has the same
// height as one that draws it.
QRectF GlassDialogButton::buttonRect() const {
    const int room = accentShadow_ ? kShadowRoom : 0;
    return QRectF(0, 0, width(), height() - room);
}

QList<GlassShadow> GlassDialogButton::shadows() const {
    if (!primary_ || !accentShadow_ || spec().solid) return {};
    return {GlassShadow{withAlpha(spec().accent, kShadowAlpha), kShadowOffset, kShadowBlur}};
}

QSize GlassDialogButton::sizeHint() const { return {120, kHeight + (accentShadow_ ? kShadowRoom : 0)}; }

void GlassDialogButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF r = buttonRect();
    glass_paint::paintShadows(p, r, kRadius, shadows());
    const QPainterPath path = glass_paint::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    p.fillPath(path, primary_ ? s.accent : s.controlFill);
    p.strokePath(path, QPen(primary_ ? s.accent : s.controlBorder, 1));
    paintWash(p, path, primary_ ? s.onAccent : s.text);
    const TextStyle style =
        coloringWidgetsTextTheme().labelLarge.withSize(kLabelSize).withWeight(kLabelWeight).withColor(primary_ ? s.onAccent : s.mutedText);
    // Centred in the button's rect rather than the whole widget, or the shadow room would push the
    // label too low.
    glass_paint::drawLine(p, r, label_, style, Qt::AlignCenter, layoutDirection());
}

// --- Number entry dialog ----------------------------------------------------------------------

NumberEntryDialog::NumberEntryDialog(QString title, QStringList labels, QString confirmLabel, Submit submit,
                                     QWidget* parent)
    : QWidget(parent), title_(std::move(title)), submit_(std::move(submit)) {
    // The dialog reads right to left whatever the application's direction; child widgets without a
    // direction of their own inherit it.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("numberEntryDialog"));
    const GlassPalette spec = mushafGlass(this);
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, kPadding, 0);
    column->addWidget(new MushafSheetTitle(spec, title_));
    column->addSpacing(kTitleGap);
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0) column->addSpacing(kFieldGap);
        auto* field = new GlassNumberField(spec, labels[i], i == 0);
        field->setObjectName(QStringLiteral("numberField.%1").arg(i));
        // Return in any of the fields confirms the whole dialog, just like the confirm button.
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this] { confirm(); });
        fields_.append(field);
        column->addWidget(field);
    }
    column->addSpacing(kButtonsTop);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    cancel_ = new GlassDialogButton(spec, QString::fromUtf8("إلغاء"), false, [this] { closeAppSheet(this); });
    confirm_ = new GlassDialogButton(spec, std::move(confirmLabel), true, [this] { confirm(); });
    cancel_->setObjectName(QStringLiteral("numberEntry.cancel"));
    confirm_->setObjectName(QStringLiteral("numberEntry.confirm"));
    // The confirm button stands at the start (the right in right to left).
    buttons->addWidget(confirm_, 1);
    buttons->addWidget(cancel_, 1);
    column->addLayout(buttons);
    shell_ = MushafSheetShell::fill(this, spec, inner, MushafCorners::all(kRadius));
}

// An empty field stays in the list as an empty string, so the positions keep matching the labels.
QStringList NumberEntryDialog::texts() const {
    QStringList out;
    for (const GlassNumberField* f : fields_) out.append(f->text().trimmed());
    return out;
}

void NumberEntryDialog::confirm() {
    // When the submit action returns false the dialog stays open with its texts unchanged, so the
    // entry can be corrected. The texts may be empty, and judging them is left to that action.
    // With no action set, confirming does nothing.
    if (submit_ && submit_(texts())) closeAppSheet(this);
}

int NumberEntryDialog::heightForWidth(int w) const {
    const int h = layout()->totalHeightForWidth(w);
    // Qt returns a negative height when the layout's height does not depend on its width; the
    // layout's preferred height is used then.
    return h >= 0 ? h : layout()->totalSizeHint().height();
}

QSize NumberEntryDialog::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

void NumberEntryDialog::showEvent(QShowEvent*) {
    // The first field is focused only the first time the dialog is shown, so showing it again does
    // not take the focus away from another field.
    if (focused_ || fields_.isEmpty()) return;
    focused_ = true;
    fields_.first()->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> NumberEntryDialog::show(QString title, QStringList labels, QString confirmLabel, Submit submit) {
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::dialog);
    options.dialogMaxWidth = kWidth;
    // The arguments are captured by copy, so the builder does not depend on this function's own
    // variables whenever the sheet calls it.
    std::function<QWidget*()> build = [title, labels, confirmLabel, submit] {
        return new NumberEntryDialog(title, labels, confirmLabel, submit);
    };
    auto shown = showAppSheet(std::move(build), options);
    // Waits for the sheet's task and drops its result; what was entered reaches the caller only
    // through the submit action.
    co_await std::move(shown);
}

}  // namespace app
