#pragma once
// The Gregorian months by the names the app's dates give them (كانون الثاني to كانون الأوّل).

#include <QString>
#include <QStringList>

namespace app {

// The name of month 1 to 12; empty for any other number.
inline QString gregorianMonthName(int month) {
    static const QStringList names = {
        QStringLiteral("كانون الثاني"), QStringLiteral("شباط"),        QStringLiteral("آذار"),        QStringLiteral("نيسان"),
        QStringLiteral("أيّار"),        QStringLiteral("حزيران"),      QStringLiteral("تمّوز"),       QStringLiteral("آب"),
        QStringLiteral("أيلول"),        QStringLiteral("تشرين الأوّل"), QStringLiteral("تشرين الثاني"), QStringLiteral("كانون الأوّل")};
    return names.value(month - 1);
}

}  // namespace app
