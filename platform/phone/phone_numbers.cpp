#include "platform/phone/phone_numbers.h"

#include <phonenumbers/phonenumberutil.h>

namespace platform::phone {

namespace {

using i18n::phonenumbers::PhoneNumberUtil;

// The library reads letters as keypad digits ("1-800-FLOWERS"); a number typed into a phone
// field with letters in it is a typing mistake, not a vanity number.
bool hasOnlyPhoneCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit() || c.isSpace()) continue;
        if (c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'.' || c == u'/') continue;
        return false;
    }
    return true;
}

}  // namespace

QString PhoneNumber::international() const { return QStringLiteral("+%1%2").arg(countryCode).arg(nationalNumber); }

std::optional<PhoneNumber> parseInternational(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'+') || !hasOnlyPhoneCharacters(trimmed)) return std::nullopt;
    PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    if (util->Parse(trimmed.toStdString(), "ZZ", &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) return std::nullopt;
    PhoneNumber out;
    out.countryCode = int(parsed.country_code());
    std::string national;
    util->GetNationalSignificantNumber(parsed, &national);
    out.nationalNumber = QString::fromStdString(national);
    std::string region;
    util->GetRegionCodeForNumber(parsed, &region);
    if (region.empty() || region == "ZZ") util->GetRegionCodeForCountryCode(int(parsed.country_code()), &region);
    out.isoCode = QString::fromStdString(region);
    out.valid = util->IsValidNumber(parsed);
    return out;
}

int diallingCodeOf(const QString& isoCode) {
    return PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(isoCode.toUpper().toStdString());
}

}  // namespace platform::phone
