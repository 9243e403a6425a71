// The phone-number module: libphonenumber (with its protobuf and abseil libraries) behind two
// plain entry points. It is a library of its own, loaded the first time a number is read, so
// that a start does not load and initialise those libraries for a screen few users open.
#include "platform/phone/phone_numbers.h"

#include <phonenumbers/phonenumberutil.h>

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

extern "C" Q_DECL_EXPORT bool tavrel_phone_parse_international(const QString& text, platform::phone::PhoneNumber* out) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'+') || !hasOnlyPhoneCharacters(trimmed)) return false;
    PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    if (util->Parse(trimmed.toStdString(), "ZZ", &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    out->countryCode = int(parsed.country_code());
    std::string national;
    util->GetNationalSignificantNumber(parsed, &national);
    out->nationalNumber = QString::fromStdString(national);
    std::string region;
    util->GetRegionCodeForNumber(parsed, &region);
    if (region.empty() || region == "ZZ") util->GetRegionCodeForCountryCode(int(parsed.country_code()), &region);
    out->isoCode = QString::fromStdString(region);
    out->valid = util->IsValidNumber(parsed);
    return true;
}

extern "C" Q_DECL_EXPORT int tavrel_phone_dialling_code_of(const QString& isoCode) {
    return PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(isoCode.toUpper().toStdString());
}
