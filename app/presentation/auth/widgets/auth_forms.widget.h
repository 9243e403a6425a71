#pragma once
// The sign-in and registration forms of AuthController, in the frame of the "/auth" screen or of
// the sign-in sheet (which differ in titles, buttons and the Enter key), the "أو" divider, the
// Google button and the pair of forms that cross-fades with the controller's mode.

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace platform {
class TweenRunner;
}

namespace app {

class AuthController;
class BusyButton;
class FormField;

enum class AuthFormFrame { screen, sheet };

class SignInForm : public QWidget {
    Q_OBJECT
public:
    SignInForm(AuthController* controller, AuthFormFrame frame, QWidget* parent = nullptr);

    FormField* emailField() const { return email_; }
    FormField* passwordField() const { return password_; }
    BusyButton* signInButton() const { return signIn_; }
    QPushButton* switchButton() const { return switch_; }

private:
    FormField* email_;
    FormField* password_;
    BusyButton* signIn_;
    QPushButton* switch_;
};

class SignupForm : public QWidget {
    Q_OBJECT
public:
    SignupForm(AuthController* controller, AuthFormFrame frame, QWidget* parent = nullptr);

    FormField* firstNameField() const { return firstName_; }
    FormField* lastNameField() const { return lastName_; }
    FormField* emailField() const { return email_; }
    FormField* passwordField() const { return password_; }
    FormField* confirmField() const { return confirm_; }
    BusyButton* signupButton() const { return signup_; }
    QPushButton* switchButton() const { return switch_; }

private:
    FormField *firstName_, *lastName_, *email_, *password_, *confirm_;
    BusyButton* signup_;
    QPushButton* switch_;
};

// The outlined "استخدم حساب Google" button, with the spinner while a Google request runs.
BusyButton* makeGoogleButton(AuthController* controller);
// A line, "أو", a line.
QWidget* makeOrDivider();

// Shows the sign-in form while the controller is not in registration mode and the registration
// form while it is, fading through from one to the other.
class AuthFormPair : public QWidget {
    Q_OBJECT
public:
    AuthFormPair(AuthController* controller, AuthFormFrame frame, int fadeMs, QWidget* parent = nullptr);

    SignInForm* signInForm() const { return signIn_; }
    SignupForm* signupForm() const { return signup_; }
    bool showsSignup() const;

private:
    void showForm(bool signupMode);
    AuthController* controller_;
    SignInForm* signIn_;
    SignupForm* signup_;
    platform::TweenRunner* fade_;
    int fadeMs_;
};

}  // namespace app
