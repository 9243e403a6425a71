#include "app/infrastructure/utils/digits.h"

namespace app {

namespace {
constexpr char16_t kArabicZero = 0x0660;
}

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

}  // namespace app
