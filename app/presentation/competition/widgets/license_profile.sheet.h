#pragma once
// The certificate holder sheet: the name to print on the certificate and two consents (sharing
// the name among achievements, being contacted). Submitting with an empty name shows the field's
// error and keeps the sheet open.

#include "app/presentation/competition/competition.open.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace platform {
class ToggleSwitch;
}

namespace app {

class CompetitionButton;
class FormField;

class LicenseProfileSheet : public QWidget {
    Q_OBJECT
public:
    LicenseProfileSheet(std::optional<LicenseProfileInput> prefill, std::function<void(LicenseProfileInput)> onSubmit,
                        QWidget* parent = nullptr);

    FormField* nameField() const { return name_; }
    platform::ToggleSwitch* shareNameSwitch() const { return share_; }
    platform::ToggleSwitch* allowContactSwitch() const { return contact_; }
    CompetitionButton* submitButton() const { return submit_; }
    QString trimmedName() const;
    bool isValid() const { return !trimmedName().isEmpty(); }
    bool submitted() const { return submitted_; }
    void submit();
    void setOnSubmit(std::function<void(LicenseProfileInput)> f) { onSubmit_ = std::move(f); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    QWidget* consentRow(platform::ToggleSwitch* toggle, const QString& title, const QString& explanation);

    std::function<void(LicenseProfileInput)> onSubmit_;
    FormField* name_;
    platform::ToggleSwitch* share_;
    platform::ToggleSwitch* contact_;
    CompetitionButton* submit_;
    bool submitted_ = false;
};

}  // namespace app
