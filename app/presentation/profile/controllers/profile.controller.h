#pragma once
// The profile form's state: first and last name, the read-only e-mail, and an optional phone
// number as a dialling code from a fixed list of countries and a local number. Filled once from
// the session's user; tracks whether it differs from what was loaded or last saved, validates
// the number for the chosen country and saves through the session service.

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class AuthService;

struct CountryCode {
    QString code;  // "+966"
    QString name;  // Arabic
    QString iso;   // "SA"
    // The flag emoji of the ISO code (its two regional-indicator letters).
    QString flag() const;
};

// The fields that the form validates.
enum class ProfileField { firstName, lastName, phone };

class ProfileController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr const char kDefaultCountryCode[] = "+971";

    explicit ProfileController(std::shared_ptr<AuthService> authService);

    platform::Rx<QString> firstNameController;
    platform::Rx<QString> lastNameController;
    platform::Rx<QString> emailController;
    platform::Rx<QString> phoneController;
    platform::Rx<QString> countryCode{QString::fromLatin1(kDefaultCountryCode)};
    platform::Rx<bool> isSaving{false};
    platform::Rx<bool> hasChanges{false};
    // The messages of the last validation, one per invalid field.
    platform::Rx<QMap<ProfileField, QString>> fieldErrors;

    static const QList<CountryCode>& countries();
    // Countries whose Arabic name or dialling code contains the text, in list order; all for "".
    static QList<CountryCode> filterCountries(const QString& query);
    // The first country with this code, or none.
    static std::optional<CountryCode> countryOf(const QString& code);

    void onInit() override;
    void onClose() override;

    void setCountryCode(const QString& code) { countryCode = code; }
    // An error text, or none; an empty or blank text is valid (the phone is optional).
    std::optional<QString> validatePhoneNumber(const std::optional<QString>& text) const;
    static std::optional<QString> validateFirstName(const QString& text);
    static std::optional<QString> validateLastName(const QString& text);
    // Validates every field (publishing the messages); true when none has one.
    bool validateForm();
    QCoro::Task<> saveProfile();

private:
    void _loadUser();
    void _setupListeners();
    void _checkForChanges();

    std::shared_ptr<AuthService> authService_;
    QString baselineFirstName_, baselineLastName_, baselinePhone_;
    QString baselineCountryCode_ = QString::fromLatin1(kDefaultCountryCode);
};

}  // namespace app
