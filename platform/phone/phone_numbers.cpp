/*
 * Passes phone-number calls to a separately loaded module through two function pointers, and
 * answers nothing or 0 when a function cannot be had.
 */
#include "platform/phone/phone_numbers.h"

#include "platform/modules/lazy_module.h"

namespace platform::phone {

namespace {

using ParseFn = bool (*)(const QString&, PhoneNumber*);
using DiallingFn = int (*)(const QString&);

// libphonenumber lives in a module of its own (phone/module): few screens read numbers.
template <typename Fn>
Fn phoneFunction(const char* name) {
    // The cast is unchecked: Fn must match the signature of the module's exported function of that
    // name.
    return reinterpret_cast<Fn>(moduleFunction(QStringLiteral("tavrel_phone"), name));
}

}  // namespace

QString PhoneNumber::international() const { return QStringLiteral("+%1%2").arg(countryCode).arg(nationalNumber); }

std::optional<PhoneNumber> parseInternational(const QString& text) {
    // Looked up once, at the first call; a null result is kept for the run as well.
    static const auto parse = phoneFunction<ParseFn>("tavrel_phone_parse_international");
    PhoneNumber out;
    if (!parse || !parse(text, &out)) return std::nullopt;
    return out;
}

int diallingCodeOf(const QString& isoCode) {
    static const auto dialling = phoneFunction<DiallingFn>("tavrel_phone_dialling_code_of");
    return dialling ? dialling(isoCode) : 0;
}

}  // namespace platform::phone
