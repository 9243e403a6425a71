/*
 * Builds the sign-in and registration forms, the Google button and the divider, and swaps the two
 * forms when the controller's mode changes. The fields are bound to the controller's texts, clicks
 * and the Enter key call its methods, and observers carry its busy flag, password visibility and
 * validation messages back to the widgets. Signal handlers and observers keep the controller as a
 * raw pointer, so it must stay alive for as long as they can run. The screen and the sheet go
 * through the same constructors and differ by AuthFormFrame.
 */
#include "app/presentation/auth/widgets/auth_forms.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "platform/views/ticker.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace app {

namespace {
// The forms.
constexpr int kFieldGap = 14;
constexpr int kAuthFormsTitleGap = 24;
constexpr int kButtonGap = 22;
constexpr int kSwitchGap = 8;
constexpr int kAuthFormsButtonHeight = 56;
constexpr int kSheetSwitchHeight = 52;
// The eye button.
constexpr int kEyeIconSize = 20;
constexpr int kEyeBoxSize = 40;
// The Google button.
constexpr int kGoogleIconSize = 24;
const QColor kGoogleBlue = QColor(0x42, 0x85, 0xF4);
// The divider.
constexpr int kDividerGap = 12;
constexpr int kDividerVerticalPadding = 18;

// The field is returned without a parent; adding it to a form's layout gives it one.
FormField* _field(const QString& hint, const QString& icon, const char* name, bool hidden = false, bool email = false) {
    FormField::Options o;
    o.hint = hint;
    o.icon = icon;
    o.hidden = hidden;
    o.email = email;
    auto* f = new FormField(o);
    f->setObjectName(name);
    return f;
}

// The eye at the end of a password field: open while the text shows, struck through while hidden.
IconButton* _eye(AuthController* c, QWidget* context) {
    auto* eye = new IconButton(QStringLiteral("eye-off"), kEyeIconSize, kEyeBoxSize);
    eye->setObjectName("passwordEye");
    // The context is the form, so the connection ends with the form as well as with the eye.
    QObject::connect(eye, &IconButton::clicked, context, [c] { c->togglePasswordVisibility(); });
    // The registration form on the screen has two eyes. Both observe the same flag, so pressing
    // either one changes both icons and both fields.
    platform::observe(eye, [c, eye] {
        const bool visible = c->isPasswordVisible();
        eye->setIconName(visible ? QStringLiteral("eye") : QStringLiteral("eye-off"));
        eye->setToolTip(visible ? QStringLiteral("إخفاء كلمة المرور") : QStringLiteral("إظهار كلمة المرور"));
    });
    return eye;
}

void _followVisibility(AuthController* c, FormField* field) {
    // The flag belongs to the controller and not to a form, so a password made visible in one form
    // is visible in the other as well.
    platform::observe(field, [c, field] { field->setTextHidden(!c->isPasswordVisible()); });
}

QLabel* _title(const QString& text) {
    const ThemeData& t = AppTheme::of(nullptr);
    QLabel* l = textLabel(text, t.textTheme.headlineSmall.withWeight(800), TextTone::onSurface, Qt::AlignCenter);
    l->setObjectName("authFormTitle");
    return l;
}

BusyButton* _mainButton(const QString& label, const char* name) {
    auto* b = new BusyButton(label);
    b->setObjectName(name);
    b->setFixedHeight(kAuthFormsButtonHeight);
    return b;
}

QPushButton* _switchButton(const QString& label, AuthFormFrame frame, bool underline) {
    auto* b = new QPushButton(label);
    b->setCursor(Qt::PointingHandCursor);
    // The underline counts for the screen's link only. The sheet ignores it and gets an outlined
    // button of fixed height.
    if (frame == AuthFormFrame::sheet) {
        b->setProperty("variant", "outlined");
        b->setFixedHeight(kSheetSwitchHeight);
    } else {
        b->setProperty("variant", "link");
        if (underline) b->setProperty("underline", "true");
    }
    return b;
}

// Buttons that start a request or switch forms wait while one runs; the fields stay usable.
void _followBusy(AuthController* c, BusyButton* request, QPushButton* other) {
    platform::observe(request, [c, request, other] {
        const bool busy = c->isBusy();
        const bool byEmail = c->signingInBy() == SigningInBy::email;
        request->setEnabled(!busy);
        // A request of either kind disables the button, but the spinner turns for an e-mail
        // request only: during a Google request busy is true and byEmail is false, which leaves
        // the button disabled without a spinner.
        request->setBusy(busy && byEmail);
        // other may be null, for a request button that has no switch beside it.
        if (other) other->setEnabled(!busy);
    });
}

// Enter in one field moves to the next.
void _next(FormField* from, FormField* to) {
    // With the target field as context, the connection ends when either field is destroyed.
    QObject::connect(from, &FormField::submitted, to, [to] { to->edit()->setFocus(Qt::TabFocusReason); });
}

// Enter in the form's last field sends it, unless a request is already on its way.
void _submitOnEnter(FormField* last, QWidget* context, std::function<void()> send, AuthController* c) {
    // The fields stay enabled during a request, so Enter needs this check, whereas the button is
    // stopped by being disabled. peek() reads the flag at the moment of the key press, not when
    // the connection is made.
    QObject::connect(last, &FormField::submitted, context, [c, send = std::move(send)] {
        if (!c->isBusy.peek()) send();
    });
}

// The form's column, under its title on the screen (the sheet shows a title of its own).
QVBoxLayout* _formColumn(QWidget* form, const QString& title, AuthFormFrame frame) {
    auto* col = cardColumn(form, {0, 0, 0, 0}, 0);
    if (frame == AuthFormFrame::screen) {
        col->addWidget(_title(title));
        col->addSpacing(kAuthFormsTitleGap);
    }
    return col;
}

// The password field, with the eye that shows it.
FormField* _passwordField(AuthController* c, QWidget* context) {
    // Both forms give this field the same object name, as they do with the e-mail field. A search
    // by name has to start at one form and not at the pair that holds both.
    FormField* password = _field(QStringLiteral("كلمة المرور"), QStringLiteral("lock"), "passwordField", true);
    // Both forms bind to the same text, so a password typed for signing in is still there after a
    // switch to registration.
    password->bind(c->passwordController);
    password->setTrailing(_eye(c, context));
    _followVisibility(c, password);
    return password;
}

// The form's button, the switch to the other form under it, and the room left below them.
void _addActions(QVBoxLayout* col, AuthController* c, BusyButton* request, QPushButton* other) {
    col->addWidget(request);
    col->addSpacing(kSwitchGap);
    col->addWidget(other);
    // Takes the height left over when the form is given more than it needs, so that the buttons
    // stay close to the fields.
    col->addStretch(1);
    _followBusy(c, request, other);
}

}  // namespace

// Enter in the e-mail field moves to the password. The form checks nothing itself and passes no
// values: login() is called without arguments, and the bound texts are what the controller has to
// work with.
SignInForm::SignInForm(AuthController* c, AuthFormFrame frame, QWidget* parent) : QWidget(parent) {
    setObjectName("signInForm");
    auto* col = _formColumn(this, QStringLiteral("تسجيل الدخول"), frame);
    email_ = _field(QStringLiteral("البريد الإلكتروني"), QStringLiteral("mail"), "emailField", false, true);
    email_->bind(c->emailController);
    password_ = _passwordField(c, this);
    _next(email_, password_);
    // Enter in the password signs in, on the screen as in the sheet.
    _submitOnEnter(password_, this, [c] { c->login(); }, c);
    col->addWidget(email_);
    col->addSpacing(kFieldGap);
    col->addWidget(password_);
    col->addSpacing(kButtonGap);

    signIn_ = _mainButton(QStringLiteral("تسجيل الدخول"), "signInButton");
    // The returned task is not waited for. The form learns about the request from the observer set
    // up in _addActions().
    connect(signIn_, &QPushButton::clicked, this, [c] { c->login(); });
    switch_ = _switchButton(QStringLiteral("ليس لدي حساب، إنشاء حساب"), frame, false);
    switch_->setObjectName("goToSignUpButton");
    connect(switch_, &QPushButton::clicked, this, [c] { c->goToSignUp(); });
    _addActions(col, c, signIn_, switch_);
}

// Enter leads through the fields in the order of the form, from the first name to the
// confirmation. The confirmation is hidden text like the password and follows the same visibility
// flag.
SignupForm::SignupForm(AuthController* c, AuthFormFrame frame, QWidget* parent) : QWidget(parent) {
    setObjectName("signupForm");
    auto* col = _formColumn(this, QStringLiteral("إنشاء حساب"), frame);
    firstName_ = _field(QStringLiteral("الاسم الأول"), QStringLiteral("user"), "firstNameField");
    firstName_->bind(c->firstNameController);
    lastName_ = _field(QStringLiteral("اسم العائلة"), QStringLiteral("user"), "lastNameField");
    lastName_->bind(c->lastNameController);
    email_ = _field(QStringLiteral("البريد الإلكتروني"), QStringLiteral("mail"), "emailField", false, true);
    email_->bind(c->emailController);
    password_ = _passwordField(c, this);
    confirm_ = _field(QStringLiteral("تأكيد كلمة المرور"), QStringLiteral("shield-check"), "confirmPasswordField", true);
    confirm_->bind(c->confirmPasswordController);
    // The sheet's confirmation follows the password's eye without one of its own.
    if (frame == AuthFormFrame::screen) confirm_->setTrailing(_eye(c, this));
    _followVisibility(c, confirm_);
    _next(firstName_, lastName_);
    _next(lastName_, email_);
    _next(email_, password_);
    _next(password_, confirm_);
    // Enter in the confirmation sends the registration.
    _submitOnEnter(confirm_, this, [c] { c->signup(); }, c);

    // Pairs each widget with its key in signupErrors. The table drives both the layout and the
    // messages, so a new field needs an entry here to appear on the form and to show its error.
    const std::pair<SignupField, FormField*> fields[] = {{SignupField::firstName, firstName_},
                                                         {SignupField::lastName, lastName_},
                                                         {SignupField::email, email_},
                                                         {SignupField::password, password_},
                                                         {SignupField::confirmPassword, confirm_}};
    for (const auto& [field, widget] : fields) {
        col->addWidget(widget);
        col->addSpacing(kFieldGap);
    }
    // Messages show under their fields from the last press of the button.
    platform::observe(this, [c, fields] {
        // The lambda holds its own copy of the table, because it runs again after the constructor
        // has returned. The pointers in it stay good since the widgets are children of this form,
        // which is also the observer's context.
        const QMap<SignupField, QString> errors = c->signupErrors();
        for (const auto& [field, widget] : fields) {
            const auto it = errors.constFind(field);
            // Each field is set on every run, so one that is absent from the map loses the message
            // it showed before.
            widget->setError(it == errors.cend() ? std::nullopt : std::optional<QString>(*it));
        }
    });
    // The loop has left a gap of 14 after the last field too; 22 - 14 = 8 more makes the distance
    // to the button kButtonGap.
    col->addSpacing(kButtonGap - kFieldGap);

    signup_ = _mainButton(QStringLiteral("إنشاء حساب"), "signupButton");
    connect(signup_, &QPushButton::clicked, this, [c] { c->signup(); });
    switch_ = _switchButton(frame == AuthFormFrame::sheet ? QStringLiteral("لدي حساب بالفعل، تسجيل الدخول")
                                                          : QStringLiteral("لدي حساب بالفعل"),
                            frame, /*underline=*/true);
    switch_->setObjectName("goToLoginButton");
    connect(switch_, &QPushButton::clicked, this, [c] { c->goToLogin(); });
    _addActions(col, c, signup_, switch_);
}

BusyButton* makeGoogleButton(AuthController* c) {
    auto* b = new BusyButton(QStringLiteral("استخدم حساب Google"));
    b->setObjectName("googleButton");
    b->setProperty("variant", "outlined");
    b->setFixedHeight(kAuthFormsButtonHeight);
    b->setIconSize(QSize(kGoogleIconSize, kGoogleIconSize));
    b->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("google_logo")), kGoogleBlue,
                                       QSize(kGoogleIconSize, kGoogleIconSize)));
    QObject::connect(b, &QPushButton::clicked, b, [c] { c->signInWithGoogle(); });
    // _followBusy() ties the spinner to e-mail requests, so this button has an observer of its
    // own. An e-mail request disables it without a spinner, and a Google request does both.
    platform::observe(b, [c, b] {
        const bool busy = c->isBusy();
        b->setEnabled(!busy);
        const bool spinning = busy && c->signingInBy() == SigningInBy::google;
        b->setBusy(spinning);
        // The logo goes with the label while the spinner turns.
        b->setIconSize(spinning ? QSize(0, 0) : QSize(kGoogleIconSize, kGoogleIconSize));
    });
    return b;
}

QWidget* makeOrDivider() {
    class Line : public QWidget {
    public:
        Line() {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            onThemeChanged(this);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            // The colour is looked up at each paint, so a repaint after a theme change shows the
            // new outline.
            p.fillRect(rect(), withAlpha(AppTheme::of(this).colorScheme.outline, 0.5));
        }
    };
    auto* w = new QWidget;
    w->setObjectName("orDivider");
    auto* row = cardRow(w, {0, kDividerVerticalPadding, 0, kDividerVerticalPadding}, kDividerGap);
    // The equal stretch of both lines shares the free width evenly and keeps the word in the
    // middle.
    row->addWidget(new Line, 1, Qt::AlignVCenter);
    row->addWidget(textLabel(QStringLiteral("أو"), AppTheme::of(nullptr).textTheme.bodyMedium, TextTone::onSurfaceVariant,
                             Qt::AlignCenter, false));
    row->addWidget(new Line, 1, Qt::AlignVCenter);
    return w;
}

// Both forms are created at once and kept, with one of them hidden, so a switch builds nothing.
// The first state is set directly and without a fade; later changes of the mode go through
// showForm().
AuthFormPair::AuthFormPair(AuthController* c, AuthFormFrame frame, int fadeMs, QWidget* parent)
    : QWidget(parent), controller_(c), fade_(new platform::TweenRunner(this)), fadeMs_(fadeMs) {
    // Maximum makes the size hint the upper limit of the height, so a surrounding layout does not
    // stretch the pair.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // A hidden form takes no room: the pair is as tall as the form it shows.
    auto* l = cardColumn(this, {0, 0, 0, 0}, 0);
    signIn_ = new SignInForm(c, frame);
    signup_ = new SignupForm(c, frame);
    l->addWidget(signIn_);
    l->addWidget(signup_);
    signIn_->setVisible(!c->isSignupMode.peek());
    signup_->setVisible(c->isSignupMode.peek());
    platform::ever(c->isSignupMode, this, [this] { showForm(controller_->isSignupMode.peek()); });
}

// isHidden() tells which form was chosen even while the window around the pair is not on screen,
// when isVisible() would be false for both.
bool AuthFormPair::showsSignup() const { return !signup_->isHidden(); }

// The old form disappears at once and only the new one is faded, from opacity 0 to 1.
void AuthFormPair::showForm(bool signupMode) {
    QWidget* next = signupMode ? static_cast<QWidget*>(signup_) : signIn_;
    QWidget* other = signupMode ? static_cast<QWidget*>(signIn_) : signup_;
    // A call for the form already shown ends here and does not start the fade again.
    if (!next->isHidden() && other->isHidden()) return;
    // Hiding comes before showing, so that the two forms never take up room together.
    other->hide();
    next->show();
    updateGeometry();
    // The switch itself is complete by now; without a duration, with reduced motion or off screen
    // only the fade is left out.
    if (fadeMs_ <= 0 || AppTheme::instance().reduceMotion.peek() || !isVisible()) return;
    auto* effect = new QGraphicsOpacityEffect(next);
    // Set before the effect is installed, so that the form is not painted at full opacity first.
    effect->setOpacity(0);
    next->setGraphicsEffect(effect);
    QPointer<QWidget> target = next;
    fade_->run(
        platform::Tween{0, 1, fadeMs_, platform::Curves::easeOutCubic},
        [effect](double v) { effect->setOpacity(v); },
        [target] {
            // Removing the effect deletes it and lets the form paint directly again. The guarded
            // pointer covers a form destroyed before the fade ends.
            if (target) target->setGraphicsEffect(nullptr);
        });
}

}  // namespace app
