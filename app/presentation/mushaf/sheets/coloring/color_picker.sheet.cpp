/*
 * Lets the user choose one colour, from a palette grid or with hue, saturation and lightness
 * sliders, and hands it back through an awaitable sheet. The sheet holds the state: the starting
 * colour, the working colour and the three slider values. A palette tap or the revert chip sets
 * the colour and derives the slider values from it, while a slider move does the reverse; both end
 * in a refresh that pushes the state to the preview, grid and sliders. Those children report input
 * through callbacks and draw what they are given. The working colour leaves the sheet only through
 * the choose button.
 */
#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/sheets/coloring/color_picker_oklch.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {


namespace {

// The sheet.
constexpr int kGrabberTop = 10;
constexpr int kTitleTop = 14;
constexpr int kSideInset = 16;
constexpr int kSectionTop = 14;
constexpr int kSectionGap = 4;
constexpr QMargins kCardPadding{14, 14, 14, 14};
constexpr QMargins kSwitchCardPadding{6, 4, 6, 4};
constexpr QMargins kSlidersPadding{8, 12, 8, 8};
constexpr int kScrollFoot = 12;
// The footer under the scroll.
constexpr QMargins kFooterInsets{16, 12, 16, 16};
constexpr int kFooterGap = 10;

const AppTextTheme& textTheme() { return AppTheme::instance().target().textTheme; }
// Turns a rectangle measured from the reading start into widget coordinates: in a right to left
// widget 300 wide, start 10 and width 40 give x = 300 - 10 - 40 = 250.
QRectF fromStart(const QWidget* w, double start, double top, double width, double height) {
    return w->layoutDirection() == Qt::RightToLeft ? QRectF(w->width() - start - width, top, width, height)
                                                   : QRectF(start, top, width, height);
}

}  // namespace

// --- Revert chip ------------------------------------------------------------------------------

ColorRevertChip::ColorRevertChip(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString::fromUtf8("الأصلي"));
}

void ColorRevertChip::setColor(QColor color) {
    color_ = std::move(color);
    update();
}

TextStyle ColorRevertChip::labelStyle() const {
    return textTheme().labelLarge.withSize(kLabelSize).withWeight(kLabelWeight).withColor(spec().text);
}

QSize ColorRevertChip::sizeHint() const {
    // The measured label is rounded up, because the size policy is fixed and a fraction lost here
    // could clip the text.
    return {2 * kPadH + kDot + kGap + int(std::ceil(glass_paint::lineWidth(QString::fromUtf8("الأصلي"), labelStyle()))), kHeight};
}

void ColorRevertChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    // Inset by half a pixel so that the one pixel border falls inside the widget instead of being
    // half cut off at its edge.
    const QPainterPath pill = glass_paint::roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kHeight / 2.0);
    p.fillPath(pill, s.controlFill);
    p.strokePath(pill, QPen(s.controlBorder, 1));
    paintWash(p, pill, s.text);
    const QRectF dot = fromStart(this, kPadH, (height() - kDot) / 2.0, kDot, kDot);
    QPainterPath circle;
    circle.addEllipse(dot);
    p.fillPath(circle, color_);
    p.strokePath(circle, QPen(withAlpha(oklch::inkOn(color_), 0.3), 1));
    // The label gets what is left after both paddings, the dot and the gap, plus one pixel of
    // slack.
    glass_paint::drawLine(p, fromStart(this, kPadH + kDot + kGap, 0, width() - 2 * kPadH - kDot - kGap + 1, height()),
             QString::fromUtf8("الأصلي"), labelStyle(), Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Preview ----------------------------------------------------------------------------------

ColorSelectionPreview::ColorSelectionPreview(GlassPalette spec, std::function<void()> onRevert, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kSwatch);
    // White is a placeholder: the chip stays hidden until setState brings a colour to go back to.
    chip_ = new ColorRevertChip(this->spec(), Qt::white, std::move(onRevert), this);
    chip_->setObjectName(QStringLiteral("colorPicker.revert"));
    chip_->hide();
}

// The texts and the chip change at once, while the swatch fades. An empty revert hides the chip,
// which also gives its room back to the text at the next paint.
void ColorSelectionPreview::setState(QColor color, bool fromPalette, std::optional<QColor> revert) {
    fromPalette_ = fromPalette;
    chip_->setVisible(revert.has_value());
    if (revert) chip_->setColor(*revert);
    // Showing the chip does not resize this widget, so no resize event would come to place it. The
    // handler ignores its argument, which makes the null harmless.
    resizeEvent(nullptr);
    // The same colour set again leaves a running fade alone instead of restarting it.
    if (color.rgba() != color_.rgba()) {
        // Must come before color_ and fade_ change, since shownColor reads both. A colour that
        // arrives in the middle of a fade then continues from the blend on screen rather than
        // jumping.
        from_ = shownColor();
        color_ = color;
        fade_ = 0;
        runner_.run({0, 1, motionMs(kFadeMs), platform::Curves::easeOut}, [this](double v) {
            fade_ = v;
            update();
        });
    }
    update();
}

QColor ColorSelectionPreview::shownColor() const { return fade_ >= 1 ? color_ : lerpColor(from_, color_, fade_); }
QString ColorSelectionPreview::hexText() const { return oklch::hexRgb(color_); }
QString ColorSelectionPreview::subtitleText() const {
    return fromPalette_ ? QString::fromUtf8("من اللوحة") : QString::fromUtf8("مخصص");
}
// isHidden looks at the chip's own flag, so a chip that is due to show counts even while the sheet
// around it is not on screen yet.
ColorRevertChip* ColorSelectionPreview::revertChip() const { return chip_->isHidden() ? nullptr : chip_; }

QSize ColorSelectionPreview::sizeHint() const { return {300, kSwatch}; }

void ColorSelectionPreview::resizeEvent(QResizeEvent*) {
    const QSize c = chip_->sizeHint();
    // A start offset of the full width minus the chip's width puts the chip against the end edge
    // in both reading directions.
    chip_->setGeometry(fromStart(this, width() - c.width(), (height() - c.height()) / 2.0, c.width(), c.height()).toRect());
}

void ColorSelectionPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF sw = fromStart(this, 0, 0, kSwatch, kSwatch);
    const QColor shown = shownColor();
    p.fillPath(glass_paint::roundedPath(sw, kSwatchRadius), shown);
    p.strokePath(glass_paint::roundedPath(sw.adjusted(0.5, 0.5, -0.5, -0.5), kSwatchRadius),
                 QPen(withAlpha(oklch::inkOn(shown), kSwatchBorderAlpha), 1));
    const double textStart = kSwatch + kGap;
    const double chipW = chip_->isHidden() ? 0 : chip_->width() + kGap;
    // The text gives way to the chip, and in a very narrow widget its width stops at zero instead
    // of going negative.
    const double textW = std::max(0.0, width() - textStart - chipW);
    TextStyle hex = textTheme().titleSmall.withSize(kHexSize).withWeight(kHexWeight).withColor(s.text);
    // The style's own families stay in the list as fallbacks behind the first one.
    hex.families = QStringList{QStringLiteral("Montserrat")} + hex.families;
    const double hexH = glass_paint::lineHeight(hex), subH = glass_paint::lineHeight(s.subtitleStyle());
    const double top = (height() - hexH - subH) / 2.0;
    // The code reads left to right, set at the start edge like the subtitle below it.
    glass_paint::drawLine(p, fromStart(this, textStart, top, textW, hexH), hexText(), hex, Qt::AlignVCenter | Qt::AlignRight,
             Qt::LeftToRight);
    glass_paint::drawLine(p, fromStart(this, textStart, top + hexH, textW, subH), subtitleText(), s.subtitleStyle(),
             Qt::AlignVCenter | Qt::AlignLeading, layoutDirection());
}

// --- Palette grid -----------------------------------------------------------------------------

ColorPaletteGrid::ColorPaletteGrid(GlassPalette spec, QList<QColor> colors, QColor selected,
                                   std::function<void(QColor)> onPick, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), colors_(std::move(colors)), selected_(std::move(selected)),
      onPick_(std::move(onPick)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Needed for layouts to ask heightForWidth, as the cells scale with the width and the grid's
    // height follows from them.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    // A mark is how strongly a cell is drawn as selected, from 0 to 1. Starting at the final
    // values shows the first selection without a fade.
    for (const QColor& c : colors_) marks_.append(oklch::sameRgb(c, selected_) ? 1.0 : 0.0);
    markFrom_ = marks_;
}

bool ColorPaletteGrid::isMarked(int index) const {
    return index >= 0 && index < colors_.size() && oklch::sameRgb(colors_[index], selected_);
}

void ColorPaletteGrid::setSelected(QColor selected) {
    selected_ = std::move(selected);
    // Starts from the marks as they are drawn now, so a pick made during a running fade carries on
    // from there.
    markFrom_ = marks_;
    runner_.run({0, 1, motionMs(kMarkMs), platform::Curves::easeOut}, [this](double t) {
        for (int i = 0; i < colors_.size(); ++i) {
            // The target is looked up at each step. Cells that share the selected colour all rise
            // to 1 and the others fall to 0: a cell that starts at 0.4 and loses the selection
            // stands at 0.2 when t is 0.5.
            const double target = isMarked(i) ? 1.0 : 0.0;
            marks_[i] = markFrom_[i] + (target - markFrom_[i]) * t;
        }
        update();
    });
}

// The gaps between the cells come off first and the rest is split evenly. The floor of 1 keeps a
// cell's size positive when the width is smaller than the gaps.
double ColorPaletteGrid::cellSize(int w) const { return std::max(1.0, (w - (kPerRow - 1) * kGap) / double(kPerRow)); }

int ColorPaletteGrid::heightForWidth(int w) const {
    const int rows = rowCount();
    // There is one gap fewer than there are rows, so an empty palette needs its own answer to
    // avoid a negative height. Rounding up keeps the last row from being cut.
    return rows <= 0 ? 0 : int(std::ceil(rows * cellSize(w) + (rows - 1) * kGap));
}

QRectF ColorPaletteGrid::cellRect(int index) const {
    const double cell = cellSize(width());
    const int row = index / kPerRow, col = index % kPerRow;
    // Rows run from the start edge, as the rest of the sheet reads.
    const double x = col * (cell + kGap);
    return QRectF(layoutDirection() == Qt::RightToLeft ? width() - x - cell : x, row * (cell + kGap), cell, cell);
}

void ColorPaletteGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    for (int i = 0; i < colors_.size(); ++i) {
        const QRectF r = cellRect(i);
        const QColor c = colors_[i];
        const double m = marks_.value(i);
        p.fillPath(glass_paint::roundedPath(r, kCellRadius), c);
        const QColor ink = oklch::inkOn(c);
        // The border grows from 1 to kSelectedBorder with the mark, and the path is inset by half
        // of that width, so the stroke stays inside the cell at each step of the fade.
        const double bw = 1 + (kSelectedBorder - 1) * m;
        const QColor border = lerpColor(withAlpha(s.text, kFaintBorderAlpha), ink, m);
        p.strokePath(glass_paint::roundedPath(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), kCellRadius), QPen(border, bw));
        if (m > 0) {
            const double t = r.width() * kTickShare;
            glass_paint::drawIcon(p, QStringLiteral("check"), withAlpha(ink, m),
                     QRectF(r.center().x() - t / 2, r.center().y() - t / 2, t, t));
        }
    }
}

// The cell under the release decides, and a release in a gap picks nothing. The selection is not
// changed here: the owner answers the callback by calling setSelected.
void ColorPaletteGrid::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < colors_.size(); ++i)
        if (cellRect(i).contains(e->position())) {
            if (onPick_) onPick_(colors_[i]);
            return;
        }
}

// --- Gradient slider --------------------------------------------------------------------------

ColorGradientSlider::ColorGradientSlider(GlassPalette spec, std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), onChanged_(std::move(onChanged)) {
    // Values grow to the right in either reading direction.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
}

// Does not call onChanged_, so the owner can push a value back after each drag step without
// starting a loop.
void ColorGradientSlider::setState(double value, QList<QColor> stops, QColor thumb) {
    value_ = value;
    stops_ = std::move(stops);
    thumb_ = std::move(thumb);
    update();
}

QRectF ColorGradientSlider::thumbRect() const {
    const double w = std::max(1, width() - 2 * kEnd);
    // The value sets the thumb's left edge, not its centre, and a value outside 0 to 1 is held at
    // the nearer end.
    const double x = std::clamp(value_, 0.0, 1.0) * w;
    return QRectF(x, (height() - kThumb) / 2.0, kThumb, kThumb);
}

// Turns a pointer position into a value: on a track 200 long, a press 50 past its start gives
// 0.25. Presses on the end margins clamp to 0 or 1, and the floor of 1 on the length rules out a
// division by zero.
double ColorGradientSlider::valueAt(double x) const {
    const double w = std::max(1, width() - 2 * kEnd);
    return std::clamp((x - kEnd) / w, 0.0, 1.0);
}

void ColorGradientSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(kEnd, (height() - kTrackHeight) / 2.0, std::max(1, width() - 2 * kEnd), kTrackHeight);
    QLinearGradient g(track.topLeft(), track.topRight());
    // Stops are spread evenly, so five of them sit at 0, 0.25, 0.5, 0.75 and 1. A single stop is
    // put at 0, as the division would otherwise be by zero.
    for (int i = 0; i < stops_.size(); ++i) g.setColorAt(stops_.size() == 1 ? 0 : double(i) / (stops_.size() - 1), stops_[i]);
    p.fillPath(glass_paint::roundedPath(track, kTrackHeight / 2), stops_.isEmpty() ? QBrush(spec().controlFill) : QBrush(g));
    const QRectF t = thumbRect();
    QPainterPath circle;
    circle.addEllipse(t.adjusted(kThumbRing / 2, kThumbRing / 2, -kThumbRing / 2, -kThumbRing / 2));
    p.fillPath(circle, thumb_);
    p.strokePath(circle, QPen(oklch::inkOn(thumb_), kThumbRing));
}

// A press moves the value straight to that point, and dragging with the left button goes on from
// there. The thumb itself moves only when the owner answers with setState.
void ColorGradientSlider::mousePressEvent(QMouseEvent* e) {
    if (onChanged_) onChanged_(valueAt(e->position().x()));
}

void ColorGradientSlider::mouseMoveEvent(QMouseEvent* e) {
    if ((e->buttons() & Qt::LeftButton) && onChanged_) onChanged_(valueAt(e->position().x()));
}

// --- Sliders ----------------------------------------------------------------------------------

ColorOklchSliders::ColorOklchSliders(GlassPalette spec, std::function<void(Change)> onChange, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)) {
    auto* column = cardColumn(this, {0, 0, 0, 0}, kSliderGap);
    auto labelled = [&](const char* label, ColorGradientSlider* slider) {
        auto* box = new QVBoxLayout;
        box->setSpacing(kLabelGap);
        box->addWidget(new MushafMiniLabel(this->spec(), QString::fromUtf8(label), {}, Qt::AlignVCenter | Qt::AlignLeading));
        box->addWidget(slider);
        column->addLayout(box);
    };
    // Each slider fills in one field of the change and leaves the others empty, so that setOklch
    // keeps them. The hue slider's 0 to 1 is scaled to degrees here, 0.25 becoming 90, and
    // setState divides by 360 on the way back.
    hue_ = new ColorGradientSlider(this->spec(), [onChange](double v) { onChange({.hue = v * 360.0}); });
    saturation_ = new ColorGradientSlider(this->spec(), [onChange](double v) { onChange({.saturation = v}); });
    lightness_ = new ColorGradientSlider(this->spec(), [onChange](double v) { onChange({.lightness = v}); });
    hue_->setObjectName(QStringLiteral("colorPicker.hue"));
    saturation_->setObjectName(QStringLiteral("colorPicker.saturation"));
    lightness_->setObjectName(QStringLiteral("colorPicker.lightness"));
    labelled("اللون", hue_);
    labelled("التشبع", saturation_);
    labelled("الإضاءة", lightness_);
}

// Colours each track with what moving that slider alone would give, the other two values held. All
// three tracks are therefore worked out again after a change to one of them.
void ColorOklchSliders::setState(double l, double s, double h, QColor thumb) {
    QList<QColor> hue, sat, light;
    for (int i = 0; i < kHueStops; ++i) {
        const double stop = kHueStopStep * i;
        // The saturation has a floor in this track only: with a grey selected, the hues would
        // otherwise all come out as the same grey.
        hue.append(oklch::toColor(l, oklch::maxChroma(l, stop) * std::max(s, kHueMinSaturation), stop));
    }
    // The largest chroma for this lightness and hue marks full saturation; with three stops the
    // track would run through 0, m / 2 and m.
    const double m = oklch::maxChroma(l, h);
    for (int i = 0; i < kSaturationStops; ++i) sat.append(oklch::toColor(l, double(i) / (kSaturationStops - 1) * m, h));
    for (int i = 0; i < kLightnessStops; ++i) {
        const double li = double(i) / (kLightnessStops - 1);
        // The chroma limit depends on the lightness, so it is worked out for each stop; s is a
        // share of that limit, not a chroma of its own.
        light.append(oklch::toColor(li, oklch::maxChroma(li, h) * s, h));
    }
    hue_->setState(h / 360.0, hue, thumb);
    saturation_->setState(s, sat, thumb);
    lightness_->setState(l, light, thumb);
}

// --- Sheet ------------------------------------------------------------------------------------

GlobalColorPickerSheet::GlobalColorPickerSheet(QString title, QColor initial, QList<QColor> palette, bool asBottomSheet,
                                               QWidget* parent)
    : QWidget(parent), initial_(std::move(initial)), temp_(initial_), palette_(std::move(palette)) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("colorPicker"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Fills the slider values from the starting colour; the refresh at the end of the constructor
    // passes them on to the sliders.
    seedFrom(initial_);
    const GlassPalette spec = mushafGlass(this);

    // Created without a parent: setWidget below hands it to the scroll area, which owns it from
    // then on.
    inner_ = new QWidget;
    auto* column = cardColumn(inner_, {kSideInset, 0, kSideInset, kScrollFoot}, 0);
    if (asBottomSheet) {
        column->addSpacing(kGrabberTop);
        column->addWidget(new MushafGrabber(spec));
    }
    column->addSpacing(kTitleTop);
    column->addWidget(new MushafSheetTitle(spec, std::move(title)));
    column->addSpacing(kSectionTop);
    // Going back to the starting colour takes the same path as a palette tap, so the grid and the
    // sliders follow it too.
    preview_ = new ColorSelectionPreview(spec, [this] { select(initial_); });
    column->addWidget(new MushafGlassCard(spec, preview_, kCardPadding));

    column->addSpacing(kSectionTop);
    column->addWidget(new MushafSectionTitle(spec, QStringLiteral("palette"), QString::fromUtf8("لوحة الألوان")));
    column->addSpacing(kSectionGap);
    grid_ = new ColorPaletteGrid(spec, palette_, temp_, [this](QColor c) { select(c); });
    grid_->setObjectName(QStringLiteral("colorPicker.palette"));
    column->addWidget(new MushafGlassCard(spec, grid_, kCardPadding));

    column->addSpacing(kSectionTop);
    column->addWidget(new MushafSectionTitle(spec, QStringLiteral("paintbrush"), QString::fromUtf8("لون مخصص")));
    column->addSpacing(kSectionGap);
    auto* manualCard = new QWidget;
    auto* manualColumn = cardColumn(manualCard, {0, 0, 0, 0}, 0);
    manualRow_ = new MushafSwitchRow(spec, QString::fromUtf8("ضبط يدوي"), QString::fromUtf8("أي لون بين ألوان اللوحة"),
                                     manual_, [this](bool on) { setManual(on); });
    manualRow_->setObjectName(QStringLiteral("colorPicker.manual"));
    manualColumn->addWidget(manualRow_);
    manualBody_ = new QWidget;
    auto* bodyColumn = cardColumn(manualBody_, {0, 0, 0, 0}, 0);
    bodyColumn->addWidget(mushafHairline());
    auto* slidersBox = new QWidget;
    auto* slidersLayout = new QVBoxLayout(slidersBox);
    slidersLayout->setContentsMargins(kSlidersPadding);
    sliders_ = new ColorOklchSliders(spec, [this](ColorOklchSliders::Change c) { setOklch(c.lightness, c.saturation, c.hue); });
    slidersLayout->addWidget(sliders_);
    bodyColumn->addWidget(slidersBox);
    manualColumn->addWidget(manualBody_);
    // Starts folded, with no height and hidden, until setManual unfolds it.
    manualBody_->setFixedHeight(0);
    manualBody_->hide();
    column->addWidget(new MushafGlassCard(spec, manualCard, kSwitchCardPadding));

    scroll_ = plainScrollArea();
    scroll_->setWidget(inner_);
    // Has to follow setWidget, which turns the background fill on; in the other order the content
    // would paint over the sheet's own surface.
    inner_->setAutoFillBackground(false);

    footer_ = new QWidget;
    auto* footerColumn = cardColumn(footer_, {0, 0, 0, 0}, 0);
    footerColumn->addWidget(mushafHairline());
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kFooterInsets);
    buttons->setSpacing(kFooterGap);
    cancel_ = new GlassDialogButton(spec, QString::fromUtf8("إلغاء"), false, [this] { cancel(); });
    choose_ = new GlassDialogButton(spec, QString::fromUtf8("اختيار"), true, [this] { choose(); }, true);
    cancel_->setObjectName(QStringLiteral("colorPicker.cancel"));
    choose_->setObjectName(QStringLiteral("colorPicker.choose"));
    buttons->addWidget(cancel_, 1, Qt::AlignTop);
    buttons->addWidget(choose_, 1, Qt::AlignTop);
    footerColumn->addLayout(buttons);

    auto* body = new QWidget;
    auto* bodyLayout = cardColumn(body, {0, 0, 0, 0}, 0);
    // The scroll area takes all the stretch and the footer stays outside it, so the buttons remain
    // in view however long the content is.
    bodyLayout->addWidget(scroll_, 1);
    bodyLayout->addWidget(footer_);
    shell_ = new MushafSheetShell(spec, body, MushafSheetShell::sheetCorners(asBottomSheet), true, this);
    // Comes last because it writes to the preview, the grid and the sliders, which must exist by
    // then.
    refresh();
}

// Goes by the colour, not by how it was reached: a mix made with the sliders that equals a palette
// entry counts as from the palette.
bool GlobalColorPickerSheet::fromPalette() const {
    return std::any_of(palette_.begin(), palette_.end(), [this](const QColor& c) { return oklch::sameRgb(c, temp_); });
}

void GlobalColorPickerSheet::seedFrom(QColor color) {
    const oklch::Lch lch = oklch::fromColor(color);
    const double m = oklch::maxChroma(lch.l, lch.h);
    lightness_ = std::clamp(lch.l, 0.0, 1.0);
    // Saturation is the share of the largest chroma possible at this lightness and hue: a chroma
    // of 0.1 under a limit of 0.2 gives 0.5. Where the limit itself is next to nothing the share
    // is set to 0, which avoids dividing by a value near zero.
    saturation_ = m < kSeedChroma ? 0.0 : std::clamp(lch.c / m, 0.0, 1.0);
    // A grey keeps the hue in use, so moving its saturation continues in that hue.
    if (lch.c > kSeedChroma) hue_ = lch.h;
}

void GlobalColorPickerSheet::select(QColor color) {
    // Keeps the exact colour given rather than one rebuilt from the slider values, so that after a
    // revert it equals the starting colour and the chip disappears.
    temp_ = color;
    seedFrom(color);
    refresh();
}

void GlobalColorPickerSheet::setOklch(std::optional<double> lightness, std::optional<double> saturation,
                                      std::optional<double> hue) {
    if (lightness) lightness_ = *lightness;
    if (saturation) saturation_ = *saturation;
    if (hue) hue_ = *hue;
    // The limit is taken at the new lightness and hue, so the saturation slider holds its place
    // while the real chroma changes: 0.5 gives 0.1 under a limit of 0.2 and 0.05 under a limit of
    // 0.1. The slider values are not derived again from the result, so rounding in the colour
    // cannot move them and the hue survives a saturation of zero.
    temp_ = oklch::toColor(lightness_, saturation_ * oklch::maxChroma(lightness_, hue_), hue_);
    refresh();
}

// Has to follow each change to temp_ or the slider values, as the children keep their own copies
// for drawing. It is also what makes the revert chip appear, as soon as the colour differs from
// the starting one.
void GlobalColorPickerSheet::refresh() {
    const bool differs = !oklch::sameRgb(temp_, initial_);
    preview_->setState(temp_, fromPalette(), differs ? std::optional<QColor>(initial_) : std::nullopt);
    grid_->setSelected(temp_);
    sliders_->setState(lightness_, saturation_, hue_, temp_);
}

void GlobalColorPickerSheet::setManual(bool on) {
    if (on == manual_) return;
    manual_ = on;
    manualRow_->setValue(on);
    // Shown before the unfolding starts, because a hidden widget takes no room in a layout. When
    // folding, it is hidden only at the end, so the sliders stay visible while they shrink.
    if (on) manualBody_->show();
    // Starts from the share shown now, so flipping the switch halfway turns the movement around
    // without a jump.
    manualRunner_.run({manualShown_, on ? 1.0 : 0.0, motionMs(kManualMs), platform::Curves::easeOut},
                      [this](double v) {
                          manualShown_ = v;
                          placeSliders();
                      },
                      [this] {
                          if (!manual_) manualBody_->hide();
                      });
}

void GlobalColorPickerSheet::placeSliders() {
    // Asks the layout rather than the widget, whose height is fixed by the line below; the full
    // height is thus still known while folded. A natural height of 120 at a share of 0.25 gives
    // 30.
    const int natural = manualBody_->layout()->totalSizeHint().height();
    manualBody_->setFixedHeight(int(std::round(natural * manualShown_)));
    // The sheet's preferred height changes with the fold, so both it and its parent are told to
    // measure again at each step.
    updateGeometry();
    if (QWidget* p = parentWidget()) p->updateGeometry();
}

void GlobalColorPickerSheet::choose() { closeAppSheet(this, QVariant::fromValue(temp_)); }
// Closes without a value, which the awaiting function below turns into an empty optional.
void GlobalColorPickerSheet::cancel() { closeAppSheet(this); }

int GlobalColorPickerSheet::maxHeight() const {
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    // Without a navigator or an overlay there is nothing to measure against, so the height is left
    // uncapped.
    return root ? int(root->height() * kMaxHeightShare) : QWIDGETSIZE_MAX;
}

int GlobalColorPickerSheet::heightForWidth(int w) const {
    const int innerH = inner_->layout()->totalHeightForWidth(w);
    const int footerH = footer_->layout()->totalHeightForWidth(w);
    // A negative answer from a layout counts as 0. With a content of 700, a footer of 80 and a cap
    // of 600 the sheet is 600 high, and the scroll area absorbs the missing 180.
    return std::min(std::max(0, innerH) + std::max(0, footerH), maxHeight());
}

// The shell is a plain child that no layout of this widget manages, so it is fitted by hand.
void GlobalColorPickerSheet::resizeEvent(QResizeEvent*) { shell_->setGeometry(rect()); }

QCoro::Task<std::optional<QColor>> showGlobalColorPickerBottomSheet(QColor initial, QString title) {
    const AppSheetPresentation presentation = mushafSheetPresentation();
    AppSheetOptions options = AppSheetOptions::selfDrawn(presentation);
    options.dialogMaxWidth = GlobalColorPickerSheet::kWidth;
    const bool bottom = presentation == AppSheetPresentation::bottom;
    // Captures copies, so the builder does not depend on the locals of this coroutine.
    std::function<QWidget*()> build = [initial, title, bottom] {
        return new GlobalColorPickerSheet(title, initial, oklch::defaultPalette(), bottom);
    };
    auto shown = showAppSheet(std::move(build), options);
    const QVariant result = co_await std::move(shown);
    // A sheet closed without a colour ends here, so callers can tell a cancel from choosing the
    // starting colour again.
    if (!result.canConvert<QColor>() || !result.isValid()) co_return std::nullopt;
    co_return result.value<QColor>();
}

}  // namespace app
