#pragma once
// The profile's body, shared by the "/profile" screen and the settings' profile pane: the header
// with the initials, the personal section (names side by side from medium widths, the e-mail
// read-only), the contact section with the phone input, and the save button.

#include <QWidget>

class QBoxLayout;

namespace app {

class BusyButton;
class CountryCodeButton;
class FormField;
class ProfileController;

class ProfileHeaderWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProfileHeaderWidget(ProfileController* controller, QWidget* parent = nullptr);
    // "?" without names; the first letters otherwise, in upper case.
    static QString initialsOf(const QString& firstName, const QString& lastName);
    // The names joined, or "المستخدم".
    static QString fullNameOf(const QString& firstName, const QString& lastName);
    QString initials() const { return initials_; }
    QString fullName() const { return fullName_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString initials_, fullName_;
};

class ProfileForm : public QWidget {
    Q_OBJECT
public:
    explicit ProfileForm(ProfileController* controller, QWidget* parent = nullptr);

    // Medium or wider: the two names stand side by side.
    static bool namesSideBySide(double width);
    bool showsNamesSideBySide() const;

    FormField* firstNameField() const { return firstName_; }
    FormField* lastNameField() const { return lastName_; }
    FormField* emailField() const { return email_; }
    FormField* phoneField() const { return phone_; }
    CountryCodeButton* countryButton() const { return country_; }
    BusyButton* saveButton() const { return save_; }
    ProfileHeaderWidget* header() const { return header_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ProfileController* controller_;
    ProfileHeaderWidget* header_;
    QBoxLayout* names_;
    FormField *firstName_, *lastName_, *email_, *phone_;
    CountryCodeButton* country_;
    BusyButton* save_;
};

}  // namespace app
