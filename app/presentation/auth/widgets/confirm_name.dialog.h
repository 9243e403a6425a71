#pragma once
// Asks a user, once after the first sign-in on this device, to confirm or correct the first and
// family name that represent them in groups, competitions and certificates.

#include "app/data/models/user.model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class AuthService;
class BusyButton;
class FormField;

class ConfirmNameDialog : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmNameDialog(User user, QWidget* parent = nullptr);

    FormField* firstNameField() const { return firstName_; }
    FormField* lastNameField() const { return lastName_; }
    bool isBusy() const { return isBusy_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> _confirm();
    void setBusy(bool busy);
    void close();

    User user_;
    std::shared_ptr<AuthService> authService_;
    FormField* firstName_;
    FormField* lastName_;
    BusyButton* confirm_;
    QWidget* later_;
    bool isBusy_ = false;
};

// Shows the dialog on the root navigator; completes when it closes.
QCoro::Task<> showConfirmNameDialog(User user);

}  // namespace app
