/*
 * Lets the user check and correct the name on the account in a dialog. showConfirmNameDialog()
 * opens it as a route and waits for the sheet's task to finish. The fields start with the names of
 * the user passed in; _confirm() compares the edited texts with them and sends a change through
 * AuthService::updateProfile(). An unchanged name or a successful save closes the dialog, while a
 * failure leaves it open for another try.
 */
#include "app/presentation/auth/widgets/confirm_name.dialog.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The dialog.
constexpr double kConfirmNameDialogBarrierOpacity = 0.54;
constexpr int kConfirmNameDialogTransitionMs = 260;
constexpr int kConfirmNameDialogMargin = 24;
constexpr double kConfirmNameDialogRadius = 28;
constexpr int kConfirmNameDialogMaxWidth = 420;
constexpr int kPadding = 24;
// The tile.
constexpr int kConfirmNameDialogTileSize = 52;
constexpr double kTileFill = 0.10;
constexpr double kConfirmNameDialogTileRadius = 16;
constexpr int kTileIconSize = 26;
// The column.
constexpr int kConfirmNameDialogGap = 12;
constexpr int kConfirmNameDialogFieldGap = 12;
constexpr int kConfirmNameDialogButtonGap = 20;
constexpr int kConfirmHeight = 52;
constexpr int kConfirmNameDialogLaterHeight = 48;

class PersonTile : public RoleSurface {
public:
    PersonTile()
        : RoleSurface({.radius = kConfirmNameDialogTileRadius, .fill = [](const ThemeData& t) {
                           // A tenth of the primary colour's strength, so that the icon in the
                           // full colour stands out on it.
                           return withAlpha(t.colorScheme.primary, kTileFill);
                       }}) {
        setFixedSize(kConfirmNameDialogTileSize, kConfirmNameDialogTileSize);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new AppIcon(QStringLiteral("user-check"), kTileIconSize,
                                 [](const ThemeData& t) { return t.colorScheme.primary; }),
                     0, Qt::AlignCenter);
    }
};

// These fields are not bound to a controller: the text stays in the field until _confirm() reads
// it.
FormField* _nameField(const QString& hint, const QString& text, const char* name) {
    FormField::Options o;
    o.hint = hint;
    o.icon = QStringLiteral("user");
    auto* f = new FormField(o);
    f->setObjectName(name);
    f->edit()->setText(text);
    return f;
}

}  // namespace

// user_ keeps the names the dialog was opened with, which _confirm() needs to tell whether
// anything was changed.
ConfirmNameDialog::ConfirmNameDialog(User user, QWidget* parent)
    : QWidget(parent), user_(std::move(user)), authService_(platform::Registry::instance().findShared<AuthService>()) {
    setObjectName("confirmNameDialog");
    setLayoutDirection(Qt::RightToLeft);
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {kPadding, kPadding, kPadding, kPadding}, 0);
    col->addWidget(new PersonTile, 0, Qt::AlignHCenter);
    col->addSpacing(kConfirmNameDialogGap);
    col->addWidget(textLabel(QStringLiteral("تأكد من اسمك"), t.textTheme.titleLarge.withWeight(800), TextTone::onSurface,
                             Qt::AlignCenter));
    col->addSpacing(kConfirmNameDialogGap / 2);
    col->addWidget(textLabel(QStringLiteral("هذا الاسم سيمثلك في التطبيق — في المجموعات والمسابقات والشهادات."),
                             t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter));
    col->addSpacing(kConfirmNameDialogGap + kConfirmNameDialogGap / 2);
    // A missing name becomes an empty field. The names are trimmed here as in _confirm(), so stray
    // spaces in a stored name do not count as an edit.
    firstName_ = _nameField(QStringLiteral("الاسم الأول"), user_.firstName.value_or(QString()).trimmed(), "confirmFirstName");
    lastName_ = _nameField(QStringLiteral("اسم العائلة"), user_.lastName.value_or(QString()).trimmed(), "confirmLastName");
    connect(firstName_, &FormField::submitted, this, [this] { lastName_->edit()->setFocus(Qt::TabFocusReason); });
    connect(lastName_, &FormField::submitted, this, [this] {
        if (!isBusy_) _confirm();
    });
    col->addWidget(firstName_);
    col->addSpacing(kConfirmNameDialogFieldGap);
    col->addWidget(lastName_);
    col->addSpacing(kConfirmNameDialogButtonGap);
    confirm_ = new BusyButton(QStringLiteral("تأكيد الاسم"));
    confirm_->setObjectName("confirmNameButton");
    confirm_->setFixedHeight(kConfirmHeight);
    connect(confirm_, &QPushButton::clicked, this, [this] { _confirm(); });
    col->addWidget(confirm_);
    col->addSpacing(kConfirmNameDialogGap / 2);
    auto* later = new QPushButton(QStringLiteral("أعدّله لاحقاً من ملفي"));
    later->setObjectName("confirmNameLaterButton");
    later->setProperty("variant", "outlined");
    later->setCursor(Qt::PointingHandCursor);
    later->setFixedHeight(kConfirmNameDialogLaterHeight);
    // Nothing is sent, and whatever was typed is dropped with the dialog.
    connect(later, &QPushButton::clicked, this, [this] { close(); });
    later_ = later;
    col->addWidget(later);
    onThemeChanged(this);
}

// The width is fixed, and the height is what the column needs at that width, since wrapped text
// has no height of its own until its width is known. A layout without such a dependency gives its
// plain size hint.
QSize ConfirmNameDialog::sizeHint() const {
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kConfirmNameDialogMaxWidth) : layout()->totalSizeHint().height();
    return QSize(kConfirmNameDialogMaxWidth, h);
}

// The sheet is opened unframed, so the dialog paints its own rounded surface. The colour is read
// at each paint and follows the theme.
void ConfirmNameDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::of(this).colorScheme.surface);
    p.drawRoundedRect(QRectF(rect()), kConfirmNameDialogRadius, kConfirmNameDialogRadius);
}

// The fields stay editable during a request, which does not disturb it, because _confirm() copies
// their texts before it starts.
void ConfirmNameDialog::setBusy(bool busy) {
    isBusy_ = busy;
    confirm_->setBusy(busy);
    confirm_->setEnabled(!busy);
    later_->setEnabled(!busy);
}

// Hides QWidget::close(), which would act on the widget alone; this one asks the navigator to
// close the route that carries the dialog. Without a navigator it does nothing.
void ConfirmNameDialog::close() {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

QCoro::Task<> ConfirmNameDialog::_confirm() {
    if (isBusy_) co_return;
    const QString first = firstName_->text().trimmed();
    const QString last = lastName_->text().trimmed();
    // Only the first name is required; an empty last name is passed on as it is.
    if (first.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("يرجى إدخال الاسم الأول"));
        co_return;
    }
    // With the stored names "Sara " and none, the texts "Sara" and "" count as unchanged, so the
    // dialog closes without a request.
    if (first == user_.firstName.value_or(QString()).trimmed() && last == user_.lastName.value_or(QString()).trimmed()) {
        close();
        co_return;
    }
    // The dialog can be closed from outside during the wait. The service is held by a local copy,
    // and after the wait no member may be touched until self has been checked.
    QPointer<ConfirmNameDialog> self(this);
    auto service = authService_;
    setBusy(true);
    auto call = service->updateProfile(first, last);
    const Result<User> result = co_await std::move(call);
    if (!self) co_return;
    setBusy(false);
    if (!result) {
        // The dialog keeps the typed texts, so the user can press the button again.
        GetSnackbars::shortSnackbar(accountFailureText(result.error()));
        co_return;
    }
    // Closing the route may take the dialog with it, so nothing after this line uses a member.
    close();
    GetSnackbars::successSnackbar(QStringLiteral("تم حفظ اسمك"));
}

QCoro::Task<> showConfirmNameDialog(User user) {
    // Without a navigator the task finishes at once and shows nothing.
    if (!platform::Nav::tryInstance()) co_return;
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/confirm-name"));
    options.barrierColor = QColor::fromRgbF(0, 0, 0, kConfirmNameDialogBarrierOpacity);
    // Keeps the dialog 24 away from each edge of the area it is shown in.
    options.route.margins = QMargins(kConfirmNameDialogMargin, kConfirmNameDialogMargin, kConfirmNameDialogMargin, kConfirmNameDialogMargin);
    platform::Transition transition = platform::Transition::fadeScale(kConfirmNameDialogTransitionMs);
    // Replaces the curve that fadeScale() chose and keeps its duration of 260 ms.
    transition.curve = QEasingCurve::OutQuart;
    options.route.transition = transition;
    // The builder has its own copy of the user, so it does not depend on this coroutine's
    // parameter.
    auto shown = showAppSheet([user] { return new ConfirmNameDialog(user); }, options);
    // A caller that awaits this function goes on only once the sheet's task has completed.
    co_await std::move(shown);
}

}  // namespace app
