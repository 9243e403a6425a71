/*
 * Builds a form field from a fixed-height box, holding an icon, a bare line edit and any trailing
 * control, with an error label below it. The frame is painted by the field itself, underneath its
 * children, from the edit's focus, the error and the options. Whatever changes one of these must
 * therefore ask the field to repaint, as the event filter, setError and applyTheme do. bind ties
 * the edit to an observable text in both directions without the two echoing each other.
 */
#include "app/infrastructure/widgets/form_field.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "platform/views/css_color.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {
// The box.
constexpr int kBoxHeight = 56;
constexpr double kOutlinedRadius = 16;
constexpr double kFilledRadius = 14;
constexpr double kBorderWidth = 1;
constexpr double kFocusedBorderWidth = 1.6;
constexpr int kPaddingStart = 14;
constexpr int kPaddingEnd = 6;
constexpr int kIconSize = 20;
constexpr int kIconGap = 10;
constexpr int kEditInset = 4;
constexpr double kFilledTint = 0.06;
constexpr double kReadOnlyOpacity = 0.55;
// The error line.
constexpr int kErrorGap = 4;
constexpr int kErrorIndent = 12;
constexpr int kErrorSize = 12;
}  // namespace

FormField::FormField(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    // As tall as the box and its message, never stretched by the form around it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kErrorGap);

    box_ = new QWidget;
    box_->setFixedHeight(kBoxHeight);
    box_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    row_ = new QHBoxLayout(box_);
    row_->setContentsMargins(kPaddingStart, 0, kPaddingEnd, 0);
    row_->setSpacing(kIconGap);
    if (!options_.icon.isEmpty()) {
        // The flag is captured by value, so the colour function does not depend on the field when
        // the theme calls for a new colour.
        auto* icon = new AppIcon(options_.icon, kIconSize, [readOnly = options_.readOnly](const ThemeData& t) {
            return readOnly ? withAlpha(t.colorScheme.primary, kReadOnlyOpacity) : t.colorScheme.primary;
        });
        row_->addWidget(icon, 0, Qt::AlignVCenter);
    }
    edit_ = new QLineEdit;
    edit_->setProperty("role", "bare");
    // Taller than its text: Arabic marks above the letters (the hamza) reach above the Latin
    // face's ascent and would be cut at the edit's edge.
    edit_->setFixedHeight(kBoxHeight - 2 * kEditInset);
    edit_->setPlaceholderText(options_.hint);
    edit_->setReadOnly(options_.readOnly);
    // A read-only field cannot take the focus, so it never shows the focused outline.
    edit_->setFocusPolicy(options_.readOnly ? Qt::NoFocus : Qt::StrongFocus);
    if (options_.hidden) edit_->setEchoMode(QLineEdit::Password);
    if (options_.email) edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // Setting hints replaces the earlier ones, so with both options on, the phone hints win.
    if (options_.phone) edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (options_.email || options_.phone || options_.hidden) {
        // Addresses, numbers and passwords read left to right, still beside the icon on the
        // start side where the hint stood (a password's own direction would push it to the end).
        edit_->setLayoutDirection(Qt::LeftToRight);
        edit_->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    // The focus belongs to the edit but the frame to this widget, which would not repaint on a
    // focus change by itself.
    edit_->installEventFilter(this);
    row_->addWidget(edit_, 1);
    column->addWidget(box_);

    errorLabel_ = new QLabel;
    errorLabel_->setObjectName("fieldError");
    errorLabel_->setWordWrap(true);
    errorLabel_->setContentsMargins(kErrorIndent, 0, kErrorIndent, 0);
    // A hidden label takes no room in the layout, so the field is just the box until an error
    // appears.
    errorLabel_->hide();
    column->addWidget(errorLabel_);

    connect(edit_, &QLineEdit::returnPressed, this, &FormField::submitted);
    // Giving the field the focus puts the cursor in the edit.
    setFocusProxy(edit_);
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void FormField::applyTheme() {
    const ThemeData& t = AppTheme::of(this);
    QFont f = t.textTheme.bodySmall.font();
    f.setPixelSize(kErrorSize);
    errorLabel_->setFont(f);
    errorLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(platform::cssColor(t.colorScheme.error)));
    edit_->setFont(t.textTheme.bodyLarge.font());
    if (options_.readOnly)
        edit_->setStyleSheet(QStringLiteral("color:%1;").arg(platform::cssColor(withAlpha(t.colorScheme.onSurface, kReadOnlyOpacity))));
    update();
}

void FormField::bind(platform::Rx<QString>& text) {
    // At binding time the observable wins: its value replaces what the edit holds.
    if (edit_->text() != text.peek()) edit_->setText(text.peek());
    // The text may belong to a controller that goes before this field does.
    QPointer<platform::RxBase> alive(&text);
    // textEdited fires for typing only, not for setText, so a value coming from the observable is
    // not written back to it. For the same reason, text set by code on the edit does not reach the
    // observable.
    connect(edit_, &QLineEdit::textEdited, this, [alive, &text](const QString& typed) {
        if (alive) text = typed;
    });
    platform::ever(text, this, [this, &text] {
        // After typing, both sides are already equal and nothing is set; setText would throw the
        // cursor to the end in the middle of a word.
        if (edit_->text() != text.peek()) edit_->setText(text.peek());
    });
}

void FormField::setError(std::optional<QString> message) {
    // An empty message counts as none, so it neither colours the frame nor shows an empty line.
    if (message && message->isEmpty()) message.reset();
    if (error_ == message) return;
    error_ = std::move(message);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    // The label updates itself, but the frame's colour depends on error_ too.
    update();
}

// Changes only the echo mode; direction and alignment stay as the options set them at
// construction.
void FormField::setTextHidden(bool hidden) { edit_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal); }

// Adds after what is already in the row, so a second call puts another control beside the first.
void FormField::setTrailing(QWidget* widget) { row_->addWidget(widget, 0, Qt::AlignVCenter); }

// At least 200 by 56 px; a visible error line makes it taller.
QSize FormField::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(200, kBoxHeight)); }

bool FormField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

// Inset by half the widest pen, 0.8 px, so the 1.6 px focus line stays inside the widget. The same
// inset serves the thin line, so the frame does not shift when the focus comes.
QRectF FormField::boxRect() const {
    const double inset = kFocusedBorderWidth / 2;
    return QRectF(box_->geometry()).adjusted(inset, inset, -inset, -inset);
}

void FormField::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit_->hasFocus();
    const bool filled = options_.look == Look::filled;
    const double radius = filled ? kFilledRadius : kOutlinedRadius;
    QColor fill = filled ? withAlpha(s.primary, kFilledTint) : QColor(Qt::transparent);
    // Read-only replaces the fill of either look.
    if (options_.readOnly) fill = withAlpha(s.onSurface, 0.04);
    QPen pen(Qt::NoPen);
    // An error outranks the focus, which only thickens its line. A filled box with neither keeps
    // no outline.
    if (error_) pen = QPen(s.error, focused ? kFocusedBorderWidth : kBorderWidth);
    else if (focused) pen = QPen(s.primary, kFocusedBorderWidth);
    else if (!filled) pen = QPen(withAlpha(s.outline, options_.readOnly ? 0.5 : 1.0), kBorderWidth);
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(boxRect(), radius, radius);
}

}  // namespace app
