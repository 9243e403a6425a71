#pragma once
// Phone numbers in international form: parsing into a country and a national number, validity
// for that country, and the dialling code of a country (libphonenumber).

#include <QString>

#include <optional>

namespace platform::phone {

struct PhoneNumber {
    QString isoCode;         // "SA"; "ZZ" when the number belongs to no single country
    int countryCode = 0;     // 966
    QString nationalNumber;  // the national significant number, digits only
    bool valid = false;      // a possible, assigned number for its country
    // "+" with the dialling code and the national number, without spaces.
    QString international() const;
};

// Parses a text that starts with "+" and a dialling code. Nothing when it cannot be read as a
// phone number: letters, a missing or unknown dialling code, too few or too many digits.
std::optional<PhoneNumber> parseInternational(const QString& text);

// The dialling code of an ISO country ("AE" gives 971); 0 for an unknown country.
int diallingCodeOf(const QString& isoCode);

}  // namespace platform::phone
