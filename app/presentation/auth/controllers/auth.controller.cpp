#include "app/presentation/auth/controllers/auth.controller.h"

#include "app/data/models/user.model.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/coach.service.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/auth/verify_email.screen.h"
#include "app/presentation/auth/widgets/confirm_name.dialog.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QRegularExpression>

namespace app {

namespace {

const QString _emptyFieldsText = QStringLiteral("يرجى إدخال اسم المستخدم وكلمة المرور");
const QString _wrongCredentialsText = QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة");
const QString _signupFailedText = QStringLiteral("حدث خطأ ما أثناء إنشاء الحساب");
const QString _welcomeText = QStringLiteral("أهلاً بك في التطبيق");
const QString _googleWelcomeText = QStringLiteral("تم التسجيل بنجاح، أهلاً بك في التطبيق");

// Only the service's refusal of the credentials means a wrong password; no internet, an
// unreachable or failing server say what they are.
QString _signInFailureText(const Failure& failure) {
    const std::optional<int> code = failure.statusCode();
    if (failure.isServer() && code && (*code == 400 || *code == 401)) return _wrongCredentialsText;
    return accountFailureText(failure);
}

// The route on top when a request starts: the screen or the sheet whose button was pressed.
quint64 _currentRouteId() {
    auto* nav = platform::Nav::tryInstance();
    return nav ? nav->current().id : 0;
}

// The user's id, else the e-mail address.
QString nameConfirmationId(const User& user) {
    return user.id ? QString::number(*user.id) : user.email.value_or(QString());
}

}  // namespace

AuthController::AuthController(std::shared_ptr<AuthService> authService)
    : authService_(std::move(authService)) {}

AuthController::~AuthController() = default;

void AuthController::onClose() {
    // The texts are the only copy of the password; they go with the controller.
    emailController = QString();
    firstNameController = QString();
    lastNameController = QString();
    passwordController = QString();
    confirmPasswordController = QString();
}

bool AuthController::isValidEmail(const QString& text) {
    // Before the "@": dot-separated runs without brackets, separators, spaces, "@" or quotes, or a
    // quoted text. After it: a bracketed IPv4 address, or ASCII labels ending in a label of two
    // letters or more.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+")@)"
                       R"((?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\]|(?:[a-zA-Z0-9-]+\.)+[a-zA-Z]{2,})$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

std::optional<QString> AuthController::validateSignupField(SignupField field, const QString& text,
                                                            const QString& password) {
    switch (field) {
    case SignupField::firstName:
        if (text.isEmpty()) return QStringLiteral("الرجاء إدخال الاسم الأول");
        break;
    case SignupField::lastName:
        if (text.isEmpty()) return QStringLiteral("الرجاء إدخال اسم العائلة");
        break;
    case SignupField::email:
        if (text.isEmpty()) return QStringLiteral("الرجاء إدخال البريد الإلكتروني");
        if (!isValidEmail(text)) return QStringLiteral("الرجاء إدخال بريد إلكتروني صحيح");
        break;
    case SignupField::password:
        if (text.isEmpty()) return QStringLiteral("الرجاء إدخال كلمة المرور");
        // QString::size counts UTF-16 code units.
        if (text.size() < kMinPasswordLength) return QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل");
        break;
    case SignupField::confirmPassword:
        if (text.isEmpty()) return QStringLiteral("الرجاء تأكيد كلمة المرور");
        if (text != password) return QStringLiteral("كلمة المرور غير متطابقة");
        break;
    }
    return std::nullopt;
}

bool AuthController::validateSignupForm() {
    const QString password = passwordController.peek();
    const std::pair<SignupField, const platform::Rx<QString>*> fields[] = {
        {SignupField::firstName, &firstNameController},
        {SignupField::lastName, &lastNameController},
        {SignupField::email, &emailController},
        {SignupField::password, &passwordController},
        {SignupField::confirmPassword, &confirmPasswordController},
    };
    QMap<SignupField, QString> errors;
    for (const auto& [field, text] : fields)
        if (auto message = validateSignupField(field, text->peek(), password)) errors.insert(field, *message);
    signupErrors = errors;
    return errors.isEmpty();
}

QString AuthController::confirmedNameKey(const User& user) {
    return CoachSettings::nameConfirmed.storageKey(nameConfirmationId(user));
}

void AuthController::_goUpFrom(quint64 routeId) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    if (routeId == 0 || nav->current().id == routeId) return GetNavigation::up();
    // Something opened over the view meanwhile: the view still goes; a view the user already
    // left takes nothing else with it.
    for (const platform::Route& r : nav->stack())
        if (r.id == routeId && nav->depth() > 1) {
            nav->removeRoute(routeId);
            return;
        }
}

QCoro::Task<> AuthController::login() {
    auto alive = keepAlive();
    const QString email = emailController.peek();
    const QString password = passwordController.peek();
    // As typed: a text of spaces counts as filled, and the address is not checked here.
    if (email.isEmpty() || password.isEmpty()) {
        GetSnackbars::shortSnackbar(_emptyFieldsText);
        co_return;
    }
    if (isBusy.peek()) co_return;
    const quint64 origin = _currentRouteId();
    isBusy = true;
    signingInBy = SigningInBy::email;
    auto call = authService_->login(email, password);
    const Result<User> result = co_await std::move(call);
    isBusy = false;
    if (!result) {
        GetSnackbars::shortSnackbar(_signInFailureText(result.error()));
        co_return;
    }
    _goUpFrom(origin);
    GetSnackbars::successSnackbar(_welcomeText);
    auto confirm = _maybeConfirmName(*result);
    co_await std::move(confirm);
}

QCoro::Task<> AuthController::signup() {
    auto alive = keepAlive();
    if (!validateSignupForm()) co_return;
    if (isBusy.peek()) co_return;
    const QString email = emailController.peek();
    const QString password = passwordController.peek();
    isBusy = true;
    signingInBy = SigningInBy::email;
    auto call = authService_->registerUser(email, password, firstNameController.peek(), lastNameController.peek());
    const Result<QString> result = co_await std::move(call);
    isBusy = false;
    if (!result) {
        GetSnackbars::shortSnackbar(accountFailureText(result.error(), _signupFailedText));
        co_return;
    }
    pushVerifyEmailScreen(*result, password);
}

QCoro::Task<> AuthController::signInWithGoogle() {
    auto alive = keepAlive();
    if (isBusy.peek()) co_return;
    const quint64 origin = _currentRouteId();
    isBusy = true;
    signingInBy = SigningInBy::google;
    auto call = authService_->signInWithGoogle();
    const Result<User> result = co_await std::move(call);
    isBusy = false;
    if (!result) {
        GetSnackbars::shortSnackbar(accountFailureText(result.error()));
        co_return;
    }
    _goUpFrom(origin);
    GetSnackbars::successSnackbar(_googleWelcomeText);
    auto confirm = _maybeConfirmName(*result);
    co_await std::move(confirm);
}

QCoro::Task<> AuthController::_maybeConfirmName(User user) {
    auto alive = keepAlive();
    CoachService coach = CoachService::app();
    if (!coach.isOpen()) co_return;
    const QString who = nameConfirmationId(user);
    if (coach.seen(CoachSettings::nameConfirmed, who)) co_return;
    // Written before the dialog opens: however it is closed, it is not offered again.
    coach.markSeen(CoachSettings::nameConfirmed, who);
    auto wait = platform::Clock::current().delay(kNameDialogDelayMs);
    co_await std::move(wait);
    auto shown = showConfirmNameDialog(user);
    co_await std::move(shown);
}

}  // namespace app
