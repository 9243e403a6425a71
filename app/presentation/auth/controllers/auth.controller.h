#pragma once
// The form state and the three ways in (e-mail sign-in, e-mail registration, Google) that the
// "/auth" screen and the sign-in sheet share. Both views show one controller, so that what is
// typed in one stays in the other; nothing of it is stored, and the texts are cleared when the
// controller closes.

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class AuthService;
struct User;

enum class SigningInBy { email, google };

// The fields of the registration form, in their order on the form.
enum class SignupField { firstName, lastName, email, password, confirmPassword };

class AuthController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kMinPasswordLength = 6;
    static constexpr int kNameDialogDelayMs = 450;

    explicit AuthController(std::shared_ptr<AuthService> authService);
    ~AuthController() override;

    platform::Rx<bool> isPasswordVisible{false};
    platform::Rx<bool> isBusy{false};
    platform::Rx<SigningInBy> signingInBy{SigningInBy::email};
    platform::Rx<bool> isSignupMode{false};
    // The texts of the fields: the e-mail and the password are shared by both forms.
    platform::Rx<QString> emailController;
    platform::Rx<QString> firstNameController;
    platform::Rx<QString> lastNameController;
    platform::Rx<QString> passwordController;
    platform::Rx<QString> confirmPasswordController;
    // The registration form's messages, one per invalid field, from its last validation.
    platform::Rx<QMap<SignupField, QString>> signupErrors;

    QCoro::Task<> login();
    QCoro::Task<> signup();
    QCoro::Task<> signInWithGoogle();
    void goToSignUp() { isSignupMode = true; }
    void goToLogin() { isSignupMode = false; }
    void togglePasswordVisibility() { isPasswordVisible = !isPasswordVisible.peek(); }

    // Validates the registration form (what its form key does): every field's message is
    // published; true when none has one.
    bool validateSignupForm();
    // The message of one field for these texts, or none. No text is trimmed.
    static std::optional<QString> validateSignupField(SignupField field, const QString& text, const QString& password);
    // The whole text is one e-mail address.
    static bool isValidEmail(const QString& text);
    // The stored key that marks the name as confirmed for this user.
    static QString confirmedNameKey(const User& user);

    void onClose() override;

private:
    QCoro::Task<> _maybeConfirmName(User user);
    // Leaves the view that started a request, if it is still shown.
    void _goUpFrom(quint64 routeId);

    std::shared_ptr<AuthService> authService_;
};

}  // namespace app
