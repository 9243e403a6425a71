/*
 * Builds the interactive pieces of the glass look and paints them by hand from a palette. User
 * input goes out through a callback, and the new state comes back through a setter, which repaints
 * or animates and, for segments, pills and switches, tells the screen reader. The section card
 * differs: it opens and closes itself. Positions are measured from the start edge, so one set of
 * numbers serves both reading directions. Sizes asked of the layout and rects used in painting
 * come from the same constants and text measures, so the two must change together.
 */
#include "app/presentation/shared/glass/mushaf_glass_controls.h"

#include "app/infrastructure/widgets/layout_verbs.h"

#include "platform/accessibility/semantics.h"
#include "platform/views/controls.h"
#include "platform/views/curves.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {


namespace {

// A rect measured from the start edge (the right in right to left).
QRectF fromStart(const QWidget* w, double start, double top, double width, double height) {
    // Mirrors by the far edge: in a 200 wide widget, a 17 wide icon at start 12 lands at x = 12
    // left to right and at 200 - 12 - 17 = 171 right to left.
    return w->isRightToLeft() ? QRectF(w->width() - start - width, top, width, height) : QRectF(start, top, width, height);
}

// The field's inner spacing and the icon's room.
constexpr int kFieldPadH = 12;
constexpr int kFieldIconGap = 8;
// The selected segment's shadow.
constexpr double kSegmentShadowAlpha = 0.35;
constexpr QPointF kSegmentShadowOffset{0, 3};
constexpr double kSegmentShadowBlur = 10;
constexpr double kSegmentLabelSize = 13;
constexpr int kSegmentLabelWeight = 800;
// The type section card.
constexpr QMargins kTypeCardPadding{6, 2, 6, 2};
constexpr QMargins kTypeHeaderInset{8, 10, 8, 10};
constexpr int kTypeHeaderGap = 8;
constexpr QMargins kTypeBodyInset{10, 0, 10, 6};
constexpr int kTypeArrow = 16;

}  // namespace

// --- Search field -----------------------------------------------------------------------------

MushafSearchField::MushafSearchField(GlassPalette spec, QString hint, std::function<void(const QString&)> onChanged,
                                     std::function<void()> onClear, bool showClear, Look look, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), look_(std::move(look)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(look_.height);
    edit_ = new QLineEdit(this);
    edit_->setProperty("role", "glassField");
    edit_->setPlaceholderText(hint);
    // The hint names the field for a screen reader, which reads no placeholder.
    edit_->setAccessibleName(hint);
    // Set explicitly, so the edit does not inherit the field's direction. The icon and the clear
    // button still follow the field's own.
    edit_->setLayoutDirection(Qt::RightToLeft);
    edit_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);  // the start edge in either direction
    edit_->setFrame(false);
    // The focus border is painted by this widget while the focus sits in the edit, so the edit's
    // focus events have to be watched from here.
    edit_->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, which is what keeps setText
    // silent and lets an owner write the text back without a loop.
    if (onChanged) connect(edit_, &QLineEdit::textEdited, this, [onChanged](const QString& t) { onChanged(t); });
    // The spec argument was moved into the base, so it is read back through this->spec(); the bare
    // name would give the emptied parameter.
    clear_ = new GlassIconButton(this->spec(), QStringLiteral("x"), std::move(onClear), look_.clearTooltip,
                                 look_.clearIcon, {}, this);
    clear_->setFixedSize(look_.clearButton, look_.clearButton);
    clear_->setVisible(showClear);
    // Giving focus to the field puts the cursor in the edit.
    setFocusProxy(edit_);
    // setSpec runs this hook only when the palette differs, so the first look is applied by hand,
    // once edit_ exists.
    specChanged();
}

QString MushafSearchField::text() const { return edit_->text(); }
void MushafSearchField::setText(const QString& text) { edit_->setText(text); }
// Asks for the explicit hidden flag. isVisible would be false for as long as the window is not
// shown, and the layout would then leave no room for the button.
bool MushafSearchField::showsClear() const { return !clear_->isHidden(); }

// Showing or hiding a child does not resize this widget, so the layout is run directly to give the
// edit the freed room or take it back. The null event is fine because resizeEvent does not read
// it.
void MushafSearchField::setShowClear(bool show) {
    if (show == showsClear()) return;
    clear_->setVisible(show);
    resizeEvent(nullptr);
}

QSize MushafSearchField::sizeHint() const { return {240, look_.height}; }

// Colours the edit through its palette and leaves the base transparent, so the box painted by the
// widget behind it shows through. The other palette roles keep their values.
void applyGlassEditLook(QLineEdit* edit, const GlassPalette& s) {
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, s.text);
    pal.setColor(QPalette::PlaceholderText, s.mutedText);
    pal.setColor(QPalette::Highlight, s.chipFill(0.35));
    pal.setColor(QPalette::HighlightedText, s.text);
    pal.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(pal);
    edit->setFont(glass_paint::fontOf(s.rowTitleStyle()));
}

void MushafSearchField::specChanged() { applyGlassEditLook(edit_, spec()); }

// Places the edit between the icon and the clear button. At 240 wide with the default look, the
// icon side takes 12 + 17 + 8 = 37 and the clear side 26 + 6 + 4 = 36, so the edit gets 167. The
// button starts at 208 and ends 6 short of the edge. With the button hidden the clear side shrinks
// to 12 and the edit grows to 191.
void MushafSearchField::resizeEvent(QResizeEvent*) {
    const int icon = kFieldPadH + kSearchIcon + kFieldIconGap;
    const int clear = showsClear() ? look_.clearButton + kFieldPadH / 2 + 4 : kFieldPadH;
    const int cy = (height() - look_.clearButton) / 2;
    const QRectF c = fromStart(this, width() - clear + 4, cy, look_.clearButton, look_.clearButton);
    clear_->setGeometry(c.toRect());
    // The clamp keeps a very narrow field from giving the edit a negative width.
    const QRectF e = fromStart(this, icon, 0, std::max(0, width() - icon - clear), height());
    edit_->setGeometry(e.toRect());
}

// Asks for a repaint and passes the event on, so the edit still handles its own focus change.
bool MushafSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void MushafSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const bool focused = edit_->hasFocus();
    const double bw = focused ? kFocusedBorderWidth : 1.0;
    // A stroke is centred on its path, so the box is pulled in by half the pen: 0.7 for the
    // focused 1.4 border. Without this the outer half would be clipped.
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const QPainterPath path = glass_paint::roundedPath(box, look_.radius);
    p.fillPath(path, s.controlFill);
    p.strokePath(path, QPen(focused ? s.chipBorder(look_.focusedBorderAlpha) : s.controlBorder, bw));
    glass_paint::drawIcon(p, QStringLiteral("search"), s.accent,
             fromStart(this, kFieldPadH, (height() - kSearchIcon) / 2.0, kSearchIcon, kSearchIcon));
}

// --- Segmented --------------------------------------------------------------------------------

MushafSegmented::MushafSegmented(GlassPalette spec, Segments segments, QVariant selected,
                                 std::function<void(const QVariant&)> onSelect, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), segments_(std::move(segments)),
      selected_(std::move(selected)), onSelect_(std::move(onSelect)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    // The starting pill is set at full strength with no animation: the second of three gives 0, 1,
    // 0. A value that matches no segment gives all zeros.
    const int marked = selectedIndex();
    for (int i = 0; i < segments_.size(); ++i) shown_.append(i == marked ? 1.0 : 0.0);
    // A row of tabs: each segment is read on its own, marked when it is the selected one.
    platform::declareSemantics(this, platform::Semantics::segments(
                                         [this] {
                                             // These callbacks read the members at the time of the
                                             // call, so the reader gets the current selection and
                                             // geometry and not a copy from construction.
                                             QStringList labels;
                                             for (const auto& [value, label] : segments_) labels << label;
                                             return labels;
                                         },
                                         [this] { return selectedIndex(); },
                                         [this](int i) { return segmentRect(i).toAlignedRect(); },
                                         [this](int i) {
                                             // Activation from the reader takes the same route as
                                             // a mouse click: it asks the owner and leaves
                                             // selected_ alone.
                                             if (onSelect_ && i < segments_.size()) onSelect_(segments_[i].first);
                                         }).walked());
}

// With duplicate values the first match wins.
int MushafSegmented::selectedIndex() const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i].first == selected_) return i;
    return -1;
}

// Stores the value before anything else, since selectedIndex and the announcement depend on it.
// onSelect_ is not called, so an owner can call this from its own callback without a loop.
void MushafSegmented::setSelected(const QVariant& value) {
    if (value == selected_) return;
    selected_ = value;
    animateTo(selectedIndex());
    platform::announceStateChange(this);
}

void MushafSegmented::animateTo(int index) {
    // A copy of the strengths shown right now. A change in mid-animation therefore carries on from
    // what is on screen instead of jumping.
    const QList<double> from = shown_;
    runner_.run(platform::Tween{0.0, 1.0, motionMs(kAnimationMs), platform::Curves::easeOut},
                [this, from, index](double t) {
                    // Each strength moves from its copied start towards 1 for the chosen segment
                    // and 0 for the rest: a pill at 0.4 that is chosen stands at 0.7 when t is
                    // 0.5. An index of -1 fades them all out.
                    for (int i = 0; i < shown_.size(); ++i) shown_[i] = from[i] + ((i == index ? 1.0 : 0.0) - from[i]) * t;
                    update();
                });
}

QSize MushafSegmented::sizeHint() const { return {int(segments_.size()) * 80, kHeight}; }

// Shared by painting, hit testing and the screen reader, so the three agree. At 308 wide with
// three segments the inner width is 300 and each share 100: segment 0 spans 5 to 103 left to
// right, and 205 to 303 right to left.
QRectF MushafSegmented::segmentRect(int index) const {
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    // An empty list would otherwise divide by zero.
    const double w = segments_.isEmpty() ? 0 : inner.width() / segments_.size();
    // The first segment at the start edge.
    const double x = isRightToLeft() ? inner.right() - (index + 1) * w : inner.left() + index * w;
    return QRectF(x + kPillGap, inner.top(), w - 2 * kPillGap, inner.height());
}

void MushafSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    // The half pixel inset keeps the one pixel border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(glass_paint::roundedPath(box, kRadius), s.controlFill);
    p.strokePath(glass_paint::roundedPath(box, kRadius), QPen(s.controlBorder, 1));
    const TextStyle label = AppTheme::instance().target().textTheme.labelLarge.withSize(kSegmentLabelSize).withWeight(kSegmentLabelWeight);
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF r = segmentRect(i);
        const double t = shown_.value(i);
        // A pill this faint is skipped together with its shadow; its label is still drawn below.
        if (t > 0.004) {
            if (!s.solid)
                glass_paint::paintShadows(p, r, kPillRadius,
                             {GlassShadow{withAlpha(s.accent, kSegmentShadowAlpha * t), kSegmentShadowOffset, kSegmentShadowBlur}});
            // The pill's opacity, its shadow and the label colour all follow the same t, so during
            // a change the old pill fades out while the new one fades in.
            p.fillPath(glass_paint::roundedPath(r, kPillRadius), withAlpha(s.accent, s.accent.alphaF() * t));
        }
        // The label gets 6 less on each side than the pill, so a long one is elided before it
        // reaches the rounded ends.
        glass_paint::drawLine(p, r.adjusted(6, 0, -6, 0), segments_[i].second, label.withColor(lerpColor(s.mutedText, s.onAccent, t)),
                 Qt::AlignCenter, layoutDirection());
    }
}

// Widens each pill by its gap and the inset, so neighbours touch and the full height counts: at
// 308 wide, segment 0 takes x from 4 to 104. On a shared edge the earlier segment wins. The pill
// moves when the owner answers with setSelected.
void MushafSegmented::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).adjusted(-kPillGap, -kInset, kPillGap, kInset).contains(e->position())) {
            if (onSelect_) onSelect_(segments_[i].first);
            return;
        }
}

// --- Choice pill ------------------------------------------------------------------------------

MushafChoicePill::MushafChoicePill(GlassPalette spec, QString label, bool selected, std::function<void()> onTap,
                                   QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), label_(std::move(label)), selected_(selected) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The reader's action goes through click(), the button's ordinary click path, and the state is
    // read live from selected_.
    platform::declareSemantics(this, platform::Semantics::choice(
                                         QAccessible::Button, [this] { return selected_; }, [this] { click(); },
                                         [this] { return label_; }));
}

TextStyle MushafChoicePill::labelStyle() const {
    return AppTheme::instance().target().textTheme.labelLarge.withSize(kLabelSize).withWeight(kLabelWeight);
}

// The check mark makes a selected pill 12 + 5 = 17 wider, so the layout has to ask for the size
// again; a repaint alone would squeeze the label.
void MushafChoicePill::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    updateGeometry();
    update();
    platform::announceStateChange(this);
}

// Must match the room paintEvent uses. A selected pill with a 40.2 wide label asks for 17 + 41 + 1
// + 28 = 87. The spare pixel keeps the label from being elided through rounding.
QSize MushafChoicePill::sizeHint() const {
    const TextStyle s = labelStyle();
    const int check = selected_ ? kCheck + kCheckGap : 0;
    return QSize(check + int(std::ceil(glass_paint::lineWidth(label_, s))) + 1, int(std::ceil(glass_paint::lineHeight(s)))).grownBy(kPadding);
}

void MushafChoicePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const double bw = selected_ ? kSelectedBorder : 1.0;
    const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // roundedPath caps the radius at half the shorter side, so this large value gives a full
    // capsule at whatever size the pill has.
    const QPainterPath shape = glass_paint::roundedPath(box, 999);
    p.fillPath(shape, selected_ ? s.chipFill(kFillAlpha) : s.controlFill);
    p.strokePath(shape, QPen(selected_ ? s.chipBorder() : s.controlBorder, bw));
    const QColor ink = selected_ ? s.accent : s.mutedText;
    // Painted after the fill and before the check and label, so the wash does not cover them.
    paintWash(p, shape, ink);
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(kPadding));
    double start = kPadding.left();
    if (selected_) {
        glass_paint::drawIcon(p, QStringLiteral("check"), s.accent, fromStart(this, start, (height() - kCheck) / 2.0, kCheck, kCheck));
        start += kCheck + kCheckGap;
    }
    glass_paint::drawLine(p, fromStart(this, start, inner.top(), width() - start - kPadding.right(), inner.height()), label_,
             labelStyle().withColor(ink), Qt::AlignCenter, layoutDirection());
}

// --- Rows -------------------------------------------------------------------------------------

MushafRowBase::MushafRowBase(GlassPalette spec, QString title, QString subtitle, std::function<void()> onTap,
                             int vPad, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), vPad_(vPad), title_(std::move(title)),
      subtitle_(std::move(subtitle)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The base declares a plain button; the switch row declares a toggle for itself in its own
    // constructor.
    platform::Semantics sem = platform::Semantics::button([this] { click(); }, [this] { return title_; });
    sem.description = [this] { return subtitle_; };
    platform::declareSemantics(this, std::move(sem));
}

// The rows size themselves by this and paintTexts centres by it, so the 1 pixel between the lines
// must match there. A title of 20 and a subtitle of 16 give 37; an empty subtitle adds nothing,
// not even the gap.
double MushafRowBase::textHeight() const {
    double h = glass_paint::lineHeight(spec().rowTitleStyle());
    if (!subtitle_.isEmpty()) h += 1 + glass_paint::lineHeight(spec().subtitleStyle());
    return h;
}

// Centres title and subtitle as one block: 37 of text in a height of 60 starts 11.5 down. The tint
// colours the title alone; the subtitle keeps its own style.
void MushafRowBase::paintTexts(QPainter& p, const QRectF& r, const std::optional<QColor>& tint) const {
    const GlassPalette& s = spec();
    TextStyle title = s.rowTitleStyle();
    if (tint) title = title.withColor(*tint);
    const double th = glass_paint::lineHeight(title);
    const double top = r.top() + (r.height() - textHeight()) / 2;
    glass_paint::drawLine(p, QRectF(r.left(), top, r.width(), th), title_, title, Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
    if (!subtitle_.isEmpty()) {
        const TextStyle sub = s.subtitleStyle();
        glass_paint::drawLine(p, QRectF(r.left(), top + th + 1, r.width(), glass_paint::lineHeight(sub)), subtitle_, sub,
                 Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
    }
}

MushafNavRow::MushafNavRow(GlassPalette spec, QString title, QString subtitle, QString icon,
                           std::optional<QColor> tint, bool chevron, std::function<void()> onTap, QWidget* parent)
    : MushafRowBase(std::move(spec), std::move(title), std::move(subtitle), std::move(onTap), kVPad, parent),
      icon_(std::move(icon)), tint_(tint), chevron_(chevron) {}

// The taller of the text and the tile sets the height. A 20 high title gives 30 + 24 = 54 with an
// icon and 20 + 24 = 44 without.
QSize MushafNavRow::sizeHint() const {
    const int h = int(std::ceil(std::max<double>(textHeight(), icon_.isEmpty() ? 0 : kTile))) + 2 * kVPad;
    return {200, h};
}

void MushafNavRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    paintWash(p, glass_paint::roundedPath(rect(), kInkRadius), tint_.value_or(s.accent));
    double start = 0;
    if (!icon_.isEmpty()) {
        const QRectF tile = fromStart(this, 0, (height() - kTile) / 2.0, kTile, kTile);
        p.fillPath(glass_paint::roundedPath(tile, kTileRadius), withAlpha(tint_.value_or(s.accent), kTileAlpha));
        // Centres the icon in its tile: (30 - 16) / 2 = 7 on each side.
        const double in = (kTile - kIcon) / 2.0;
        glass_paint::drawIcon(p, icon_, tint_.value_or(s.accent), tile.adjusted(in, in, -in, -in));
        start = kTile + kGap;
    }
    // Keeps the text clear of the chevron. At 200 wide with icon and chevron, the start takes 40
    // and the end 26, which leaves 134; without either, its room goes to the text.
    const double end = chevron_ ? kChevron + kGap : 0;
    paintTexts(p, fromStart(this, start, 0, std::max(0.0, width() - start - end), height()), tint_);
    if (chevron_)
        glass_paint::drawIcon(p, QStringLiteral("chevron-left"), s.mutedText,
                 fromStart(this, width() - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron));
}

MushafSwitchRow::MushafSwitchRow(GlassPalette spec, QString title, QString subtitle, bool value,
                                 std::function<void(bool)> onChanged, QWidget* leading, QWidget* parent)
    : MushafRowBase(std::move(spec), std::move(title), std::move(subtitle), {}, kVPad, parent), value_(value),
      onChanged_(std::move(onChanged)), leading_(leading) {
    // The row becomes the parent and so the owner. leading_ is a QPointer and turns null if the
    // widget is deleted elsewhere, which is why each use checks it.
    if (leading_) leading_->setParent(this);
    switch_ = new platform::ToggleSwitch(this);
    const QSize full = switch_->sizeHint();
    // Fixes the scaled size, so a switch hinting 40 by 20 becomes 34 by 17. The row's size and
    // painting read this actual size and not the hint.
    switch_->setFixedSize(int(std::round(full.width() * kSwitchScale)), int(std::round(full.height() * kSwitchScale)));
    switch_->setChecked(value_);
    // The switch reports its new value; the row anywhere else the negated one. Neither changes
    // the shown value: the owner does through setValue.
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        // Qt toggles a checkable button before it emits clicked, so the flip is undone here. With
        // value_ false, the switch returns to off, the owner is asked for true, and its
        // setValue(true) turns the switch on.
        switch_->setChecked(value_);
        if (onChanged_) onChanged_(!value_);
    });
    // One switch for the reader: the row and its switch are the same control.
    platform::Semantics sem = platform::Semantics::toggle([this] { return value_; }, [this] {
        if (onChanged_) onChanged_(!value_);
    }, [this] { return this->title(); });
    sem.description = [this] { return this->subtitle(); };
    platform::declareSemantics(this, std::move(sem));
    platform::hideFromSemantics(switch_);
    // The base was given an empty tap callback, so clicks on the row itself reach the owner
    // through this connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChanged_) onChanged_(!value_);
    });
    // Colours the switch for the first time; it has to exist by now.
    specChanged();
}

// The switch is set even when the value is unchanged, which keeps it in step with value_.
// setChecked does not emit clicked, so the owner is not called back.
void MushafSwitchRow::setValue(bool value) {
    const bool changed = value != value_;
    value_ = value;
    switch_->setChecked(value);
    if (changed) platform::announceStateChange(this);
}

void MushafSwitchRow::specChanged() {
    const GlassPalette& s = spec();
    platform::ToggleSwitch::Colors c;
    c.activeTrack = s.accent;
    // The off track is faded muted text when the palette has a visible control border, and the
    // control fill when that border is fully transparent.
    c.inactiveTrack = s.controlBorder.alpha() > 0 ? withAlpha(s.mutedText, 0.3) : s.controlFill;
    c.thumb = QColor(Qt::white);
    switch_->setColors(c);
}

// The tallest of text, switch and leading widget sets the height: 37 of text beside a 17 high
// switch gives 37 + 16 = 53.
QSize MushafSwitchRow::sizeHint() const {
    double h = std::max<double>(textHeight(), switch_->height());
    if (leading_) h = std::max<double>(h, leading_->sizeHint().height());
    return {200, int(std::ceil(h)) + 2 * kVPad};
}

void MushafSwitchRow::resizeEvent(QResizeEvent*) {
    if (leading_) {
        const QSize ls = leading_->sizeHint();
        leading_->setGeometry(fromStart(this, 0, (height() - ls.height()) / 2.0, ls.width(), ls.height()).toRect());
    }
    const QSize ss = switch_->size();
    // The size was fixed in the constructor, so the switch is only moved to the end edge.
    switch_->move(fromStart(this, width() - ss.width(), (height() - ss.height()) / 2.0, ss.width(), ss.height()).topLeft().toPoint());
}

void MushafSwitchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintWash(p, glass_paint::roundedPath(rect(), kInkRadius), spec().accent);
    // Uses the same widths as resizeEvent, so the text stays clear of both children. At 300 wide
    // with a 24 wide leading widget and a 34 wide switch, it gets 300 - 34 - 42 = 224.
    const double start = leading_ ? leading_->sizeHint().width() + kLeadingGap : 0;
    const double end = switch_->width() + kSwitchGap;
    paintTexts(p, fromStart(this, start, 0, std::max(0.0, width() - start - end), height()), std::nullopt);
}

// --- Type section card ------------------------------------------------------------------------

namespace {

// The section's header: the title, the count badge and the arrow.
class TypeSectionHeader : public MushafGlassButton {
public:
    // Takes a pointer to the card's flag and not a copy. The flag must outlive the header, and
    // whoever changes it must call update(), as the header cannot notice.
    TypeSectionHeader(GlassPalette spec, QString title, int count, const bool* open, QWidget* parent)
        : MushafGlassButton(std::move(spec), {}, parent), title_(std::move(title)), open_(open) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        badge_ = new MushafValueBadge(this->spec(), QString::number(count), this);
    }
    QSize sizeHint() const override {
        const int h = std::max<int>(int(std::ceil(glass_paint::lineHeight(spec().sectionTitleStyle()))), badge_->sizeHint().height());
        return {200, h + kTypeHeaderInset.top() + kTypeHeaderInset.bottom()};
    }

protected:
    // Counts back from the end edge past the arrow. At 300 wide a 24 wide badge starts at 300 - 8
    // - 16 - 8 - 24 = 244.
    void resizeEvent(QResizeEvent*) override {
        const QSize b = badge_->sizeHint();
        const double start = width() - kTypeHeaderInset.right() - kTypeArrow - kTypeHeaderGap - b.width();
        badge_->setGeometry(fromStart(this, start, (height() - b.height()) / 2.0, b.width(), b.height()).toRect());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GlassPalette& s = spec();
        // The title gets what the badge and arrow leave: 228 in a 300 wide header with a 24 wide
        // badge. It ends at 236, one gap before the badge.
        const double titleW = width() - kTypeHeaderInset.left() - kTypeHeaderInset.right() - kTypeArrow -
                              2 * kTypeHeaderGap - badge_->sizeHint().width();
        glass_paint::drawLine(p, fromStart(this, kTypeHeaderInset.left(), 0, std::max(0.0, titleW), height()), title_,
                 s.sectionTitleStyle(), Qt::AlignLeading | Qt::AlignVCenter, layoutDirection());
        glass_paint::drawIcon(p, *open_ ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"),
                 *open_ ? s.accent : s.mutedText,
                 fromStart(this, width() - kTypeHeaderInset.right() - kTypeArrow, (height() - kTypeArrow) / 2.0,
                           kTypeArrow, kTypeArrow));
    }

private:
    QString title_;
    const bool* open_;
    MushafValueBadge* badge_;
};

}  // namespace

namespace {

// Links the two steps of construction: the body gets this name when it is built, and the card
// finds it again by the same name.
const char* const kTypeBodyName = "typeSectionBody";

// The card's base wants its content before the card's own members exist, so the column is built in
// a free function. The body is a child of the column but is not in its layout yet, which leaves
// the first place for the header.
QWidget* typeSectionColumn(QList<QWidget*> children) {
    auto* column = new QWidget;
    cardColumn(column, {0, 0, 0, 0}, 0);
    auto* body = new QWidget(column);
    body->setObjectName(QString::fromLatin1(kTypeBodyName));
    auto* bl = cardColumn(body, kTypeBodyInset, 0);
    for (QWidget* c : children) bl->addWidget(c);
    return column;
}

}  // namespace

// Copies the palette into the base first and moves it into the header afterwards, so the order
// matters. The cast relies on cardColumn having installed a QVBoxLayout, and the rows are added
// header first, then body. The body starts hidden to match open_, which is false by default.
TypeSectionCard::TypeSectionCard(GlassPalette spec, QString title, int count, QList<QWidget*> children, QWidget* parent)
    : MushafGlassCard(spec, typeSectionColumn(std::move(children)), kTypeCardPadding, parent) {
    body_ = content()->findChild<QWidget*>(QString::fromLatin1(kTypeBodyName));
    auto* column = static_cast<QVBoxLayout*>(content()->layout());
    header_ = new TypeSectionHeader(std::move(spec), std::move(title), count, &open_, content());
    column->addWidget(header_);
    column->addWidget(body_);
    body_->setVisible(false);
    connect(header_, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
}

// Sets the flag before the repaint, because the header reads it through its pointer to pick the
// arrow. A hidden body takes no room in the layout, so the card shrinks to its header.
void TypeSectionCard::setOpen(bool open) {
    open_ = open;
    body_->setVisible(open);
    header_->update();
}

}  // namespace app
