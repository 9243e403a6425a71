#pragma once
// The screen after a registration: where the verification link went, and a button that signs in
// with the credentials just registered once the user has opened it. The sign-in attempt is the
// test; there is no resend and no polling. The password lives only here, in memory.

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class AuthService;
class BusyButton;
class IconButton;

class VerifyEmailScreen : public QWidget {
    Q_OBJECT
public:
    VerifyEmailScreen(QString email, QString password, QWidget* parent = nullptr);
    ~VerifyEmailScreen() override;

    bool isBusy() const { return isBusy_; }

private:
    QCoro::Task<> _login();
    void setBusy(bool busy);

    QString email_;
    QString password_;
    std::shared_ptr<AuthService> authService_;
    bool isBusy_ = false;
    BusyButton* confirm_;
    QWidget* back_;
    IconButton* appBarBack_;
};

// Pushes the screen on the root navigator, over the registration form.
void pushVerifyEmailScreen(const QString& email, const QString& password);

}  // namespace app
