/*
 * Draws the small glass controls that the theme sheets share, and runs two awaited exchanges with
 * the user: picking a colour and confirming a deletion. A control holds its palette and the value
 * it paints; a tap runs the callback given at construction, and a colour setter stores the value
 * and schedules a repaint without calling back. Colour choices pass through pickMushafColor, which
 * prefers a registered picker over the platform's dialog. For a deletion, the dialog's buttons
 * close its route with a bool, and the waiting coroutine, not the dialog, then calls the colour
 * service.
 */
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QColorDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace app {

namespace {

// Written as alpha, red, green, blue: QColor::fromRgba reads the top byte, so without the leading
// FF the ink would be transparent.
constexpr quint32 kDarkInk = 0xFF14181A;
// The comparison is strict, so a colour of exactly this luminance still gets white ink.
constexpr double kInkLuminance = 0.45;
// The slot row's swatch outline and the dot's.
constexpr double kSwatchBorderAlpha = 0.18;
// The delete dialog
constexpr int kDialogTitleGap = 10;
constexpr int kDialogActionsGap = 18;
constexpr int kDialogActionSpacing = 10;
// Used by the name field, not the dialog: the outline is this wide while focused and 1 wide
// otherwise.
constexpr double kFocusedBorder = 1.4;

}  // namespace

// The mask drops the alpha byte and the zero padding keeps six digits. Red 10, green 5, blue 255
// gives 0x0A05FF, which would print as five digits without the padding, and comes out as
// "#0A05FF".
QString mushafHexColor(const QColor& color) {
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QColor mushafInkOn(const QColor& color) {
    return mushafLuminance(color) > kInkLuminance ? QColor::fromRgba(kDarkInk) : QColor(Qt::white);
}

QColor mushafErrorColor(const GlassPalette& spec) {
    return (spec.isDark ? ColorScheme::dark() : ColorScheme::light()).error;
}

// Hands out a reference, so assigning to the result installs a picker for later calls. The static
// is built on the first call and stays an empty function until something is assigned.
MushafColorPicker& mushafColorPicker() {
    static MushafColorPicker picker;
    return picker;
}

// The parameters are taken by value because they must live in the coroutine's frame while it is
// suspended; a reference to a caller's temporary could dangle by then.
QCoro::Task<std::optional<QColor>> pickMushafColor(QColor initial, QString title) {
    // An empty std::function tests false, which is what selects the platform dialog below.
    if (auto& picker = mushafColorPicker()) {
        auto picking = picker(initial, title);
        std::optional<QColor> chosen = co_await std::move(picking);
        co_return chosen;
    }
    // No picker of the app's own: the platform's colour dialog, awaited without blocking.
    QPointer<QColorDialog> dialog = new QColorDialog(initial);
    // The dialog has no parent, so closing it is what frees it. The QPointer turns null once that
    // has happened.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->open();
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    // The colour is read from the dialog itself, so besides a cancelled answer, a dialog that is
    // already gone also counts as no choice.
    if (answer != QDialog::Accepted || !dialog) co_return std::nullopt;
    QColor c = dialog->selectedColor();
    // Alpha is forced to opaque and the colour brought to the RGB form. QColor's equality also
    // compares the form, so the same shade left as HSV would count as a change in the setColor
    // checks.
    c.setAlpha(255);
    co_return c.toRgb();
}

// ----- the action ----------------------------------------------------------------------------

MushafSheetAction::MushafSheetAction(GlassPalette spec, QString label, bool primary, bool large,
                                     std::optional<QColor> color, std::function<void()> onTap, QWidget* parent)
    : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap), parent), primary_(primary), large_(large),
      color_(std::move(color)) {}

// Measures with the same style that paintEvent draws with; the two must change together or the
// label gets clipped. A large label 60.2 wide rounds up to 61 and gives 61 + 2 * 18 = 97 by 46.
QSize MushafSheetAction::sizeHint() const {
    const TextStyle style = spec().rowTitleStyle().withSize(large_ ? kLargeLabel : kSmallLabel);
    const int pad = large_ ? kLargePadH : kSmallPadH;
    return {int(std::ceil(glass_paint::lineWidth(label_, style))) + 2 * pad, large_ ? kLargeHeight : kSmallHeight};
}

// Two flags give four looks: primary large is a solid fill, primary small a faint tint with the
// label in the base colour, secondary large the neutral control fill with a border, and secondary
// small only a muted label without any background.
void MushafSheetAction::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = color_.value_or(s.accent);
    const QColor ink = color_ ? mushafInkOn(*color_) : s.onAccent;
    // Half a pixel of inset keeps the one-pixel border, which is centred on the path, inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = glass_paint::roundedPath(r, kRadius);
    QColor label = s.mutedText;
    if (primary_ && large_) {
        p.fillPath(shape, base);
        label = ink;
    } else if (primary_) {
        p.fillPath(shape, withAlpha(base, kSmallFillAlpha));
        label = base;
    } else if (large_) {
        p.fillPath(shape, s.controlFill);
        p.setPen(QPen(s.controlBorder, 1));
        p.drawPath(shape);
    }
    // On the solid fill the wash takes the ink, since the base colour would not stand out from
    // itself. It is painted before the label so that the text stays on top.
    paintWash(p, shape, primary_ && large_ ? ink : base);
    const TextStyle style = s.rowTitleStyle().withSize(large_ ? kLargeLabel : kSmallLabel).withColor(label);
    glass_paint::drawLine(p, QRectF(rect()), label_, style, Qt::AlignCenter);
}

// ----- the slot row --------------------------------------------------------------------------

MushafColorSlotRow::MushafColorSlotRow(GlassPalette spec, MushafThemeColorSlot slot, QColor color,
                                       std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), slot_(slot), color_(std::move(color)) {
    // The label is painted and not held in a child widget, so the name has to be set for screen
    // readers.
    setAccessibleName(mushafThemeSlotLabel(slot_));
    setFixedHeight(kHeight);
}

// An unchanged colour returns early, so the editor can push its whole draft to all rows and only
// the changed one repaints.
void MushafColorSlotRow::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void MushafColorSlotRow::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintWash(p, glass_paint::roundedPath(QRectF(rect()), 12), s.accent);
    // The row is laid out by hand, so each rectangle below is mirrored for right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double h = height();
    // Start side: the label; end side: the code, then the swatch at the very end.
    const QRectF swatch(rtl ? 0 : width() - kSwatch, (h - kSwatch) / 2, kSwatch, kSwatch);
    const QPainterPath sw = glass_paint::roundedPath(swatch, kSwatchRadius);
    p.fillPath(sw, color_);
    p.setPen(QPen(withAlpha(s.text, kSwatchBorderAlpha), 1));
    p.drawPath(sw);
    const TextStyle codeStyle = s.subtitleStyle().withSize(kCodeSize).withWeight(700);
    // The code is measured first because the label gets what remains. In a row 280 wide with a
    // code width of 60, left to right, the label has 280 - 26 - 20 - 60 = 174, the code starts at
    // 184 and the swatch at 254.
    const double codeW = glass_paint::lineWidth(code(), codeStyle) + 2;
    // The code always reads left to right, next to the swatch.
    const QRectF codeRect(rtl ? kSwatch + kGap : width() - kSwatch - kGap - codeW, 0, codeW, h);
    glass_paint::drawLine(p, codeRect, code(), codeStyle, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                          Qt::LeftToRight);
    const double labelW = width() - kSwatch - 2 * kGap - codeW;
    const QRectF labelRect(rtl ? width() - labelW : 0, 0, labelW, h);
    glass_paint::drawLine(p, labelRect, mushafThemeSlotLabel(slot_), s.rowTitleStyle(), Qt::AlignVCenter | Qt::AlignLeading,
                          layoutDirection());
}

// ----- the name field ------------------------------------------------------------------------

MushafGlassTextField::MushafGlassTextField(GlassPalette spec, QString text, QString hint, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)) {
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setMaxLength(kMaxLength);
    edit_->setLayoutDirection(Qt::RightToLeft);
    edit_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    edit_->setPlaceholderText(hint);
    edit_->setText(text);
    // Focus lands on the inner line edit while the outline is drawn by this widget, so its focus
    // events have to be watched from here.
    edit_->installEventFilter(this);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(kPadH, 0, kPadH, 0);
    l->addWidget(edit_);
    // "Done": the keyboard action closes the editing.
    connect(edit_, &QLineEdit::returnPressed, edit_, [this] { edit_->clearFocus(); });
    applyLook();
}

QString MushafGlassTextField::text() const { return edit_->text(); }

void MushafGlassTextField::specChanged() { applyLook(); }

// Runs once at the end of construction and again from specChanged, so everything that depends on
// the palette belongs here. It needs edit_ to exist already.
void MushafGlassTextField::applyLook() {
    const GlassPalette& s = spec();
    QPalette pal = edit_->palette();
    // The inner edit stays see-through, so that the fill painted by this widget shows behind the
    // text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, s.text);
    pal.setColor(QPalette::PlaceholderText, s.mutedText);
    edit_->setPalette(pal);
    edit_->setFont(glass_paint::fontOf(s.rowTitleStyle()));
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    update();
}

// Only schedules a repaint and passes the event on unconsumed; the line edit still handles its own
// focus. paintEvent reads the focus state when it runs.
bool MushafGlassTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void MushafGlassTextField::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit_->hasFocus();
    // The inset is half of the focused border's 1.4, so the thicker outline also fits inside the
    // widget, and the shape does not shift when focus changes.
    const QPainterPath shape = glass_paint::roundedPath(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), kRadius);
    p.fillPath(shape, s.controlFill);
    p.setPen(QPen(focused ? s.accent : s.controlBorder, focused ? kFocusedBorder : 1));
    p.drawPath(shape);
}

// ----- the colour dot ------------------------------------------------------------------------

MushafColorDot::MushafColorDot(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), color_(std::move(color)) {
    setFixedSize(kSize, kSize);
}

void MushafColorDot::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void MushafColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = glass_paint::roundedPath(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius);
    p.fillPath(shape, color_);
    p.setPen(QPen(withAlpha(spec().text, kSwatchBorderAlpha), 1));
    p.drawPath(shape);
    // The fill can be any colour the user picked, so the wash uses the ink that contrasts with it
    // and not the accent.
    paintWash(p, shape, mushafInkOn(color_));
}

// ----- the delete confirmation ---------------------------------------------------------------

QString MushafConfirmDeleteDialog::titleFor(const QString& themeName) {
    return QString::fromUtf8("حذف «") + themeName + QString::fromUtf8("»؟");
}

QString MushafConfirmDeleteDialog::message() {
    return QString::fromUtf8(
        "لا يمكن التراجع عن الحذف. إن كانت هذه السمة مطبَّقة فسيعود المصحف إلى السمة الافتراضية.");
}

MushafConfirmDeleteDialog::MushafConfirmDeleteDialog(GlassPalette spec, QString themeName, QWidget* parent)
    : QWidget(parent), MushafGlassElement(spec) {
    setLayoutDirection(Qt::RightToLeft);
    // Leaves the area outside the rounded corners clear, where a plain widget would show a square
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    // Created without a parent and filled first; it is handed to the sheet shell at the end of the
    // constructor.
    auto* column = new QWidget;
    auto* l = cardColumn(column, kPadding, 0);
    auto* title = new MushafSheetTitle(spec, titleFor(themeName));
    l->addWidget(title);
    l->addSpacing(kDialogTitleGap);
    auto* text = new MushafMutedText(spec, message(),
                                     [](const GlassPalette& s) { return glass_paint::fontOf(s.subtitleStyle()); });
    text->setObjectName(QStringLiteral("mushaf.themeDelete.message"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    l->addWidget(text);
    l->addSpacing(kDialogActionsGap);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(kDialogActionSpacing);
    // Both buttons do nothing but close this dialog's route with an answer, here false.
    cancel_ = new MushafSheetAction(spec, QString::fromUtf8("إلغاء"), false, true, std::nullopt,
                                    [this] { platform::Nav::instance().closeRouteOf(this, false); });
    // The error colour replaces the accent as the solid fill, and the label's ink is then derived
    // from that colour by mushafInkOn.
    delete_ = new MushafSheetAction(spec, QString::fromUtf8("حذف"), true, true, mushafErrorColor(spec),
                                    [this] { platform::Nav::instance().closeRouteOf(this, true); });
    actions->addWidget(cancel_, 1);
    actions->addWidget(delete_, 1);
    l->addLayout(actions);
    MushafSheetShell::fill(this, spec, column, MushafCorners::all(kRadius));
}

// Deliberately empty: what is seen comes from the children built in the constructor.
void MushafConfirmDeleteDialog::paintEvent(QPaintEvent*) {}

QCoro::Task<bool> confirmMushafCustomThemeDeletion(GlassPalette spec, MushafCustomTheme theme) {
    // Both services are looked up before asking, so without either of them no dialog appears and
    // the answer is false.
    auto* colors = platform::tryFind<MushafColorConfigService>();
    if (!platform::Nav::tryInstance() || !colors) co_return false;
    const AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/mushaf-theme-delete"));
    // The name and palette are copied into the factory, which therefore does not depend on the
    // caller's objects.
    const QString name = theme.preset.nameAr;
    auto asking = showAppSheet([spec, name] { return new MushafConfirmDeleteDialog(spec, name); }, options);
    const QVariant answer = co_await std::move(asking);
    // A dialog closed without a value leaves an invalid QVariant, which counts as a refusal just
    // like false.
    if (!(answer.isValid() && answer.toBool())) co_return false;
    // Deletes by id, not by the name shown. The message below comes after the wait, so a deletion
    // that throws never reports success.
    auto deleting = colors->deleteCustomTheme(theme.preset.id);
    co_await std::move(deleting);
    GetSnackbars::shortSnackbar(QString::fromUtf8("تم حذف السمة"));
    co_return true;
}

}  // namespace app
