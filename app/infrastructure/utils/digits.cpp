/*
 * Maps digits between the Western and Arabic-Indic forms by their distance from the zero of their
 * form, one character for one.
 */
#include "app/infrastructure/utils/digits.h"

namespace app {

namespace {
constexpr char16_t kArabicZero = 0x0660;
constexpr char16_t kEasternZero = 0x06F0;
}  // namespace

QString toArabicDigits(QString text) {
    for (QChar& c : text)
        if (c >= u'0' && c <= u'9') c = QChar(char16_t(kArabicZero + (c.unicode() - u'0')));
    return text;
}

QString toWesternDigits(QString text) {
    for (QChar& c : text)
        if (c.unicode() >= kArabicZero && c.unicode() <= kArabicZero + 9) c = QChar(char16_t(u'0' + (c.unicode() - kArabicZero)));
    return text;
}

std::optional<Digit> asDigit(QChar c) {
    // The ten digits of a form are contiguous: U+06F3 falls in the range from U+06F0 and gives 3.
    for (char16_t zero : {u'0', kArabicZero, kEasternZero})
        if (c.unicode() >= zero && c.unicode() <= zero + 9) return Digit{c.unicode() - zero, zero};
    return std::nullopt;
}

}  // namespace app
