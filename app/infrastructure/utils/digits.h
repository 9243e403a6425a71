#pragma once
// Digits both ways between the Western and the Arabic-Indic forms: the one place the app turns
// one into the other (AppUtils::toArabicNumbers writes a number with it).

#include <QString>

#include <optional>

namespace app {

// Every ASCII digit as its Arabic-Indic digit; all else unchanged ("16 صفر 1448" → "١٦ صفر ١٤٤٨").
QString toArabicDigits(QString text);

// Every Arabic-Indic digit as its ASCII digit, for reading numbers the user typed; all else
// unchanged, one character for one. Eastern (Persian) digits stay as they are.
QString toWesternDigits(QString text);

// A digit of one of the three forms the app meets (Western, Arabic-Indic, Eastern Arabic-Indic):
// its value, and the zero of its form.
struct Digit {
    int value;
    char16_t zero;
};
std::optional<Digit> asDigit(QChar c);

}  // namespace app
