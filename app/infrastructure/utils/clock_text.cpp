/*
 * Formats whole seconds as clock text, with a leading field that grows past two digits instead of
 * wrapping.
 */
#include "app/infrastructure/utils/clock_text.h"

#include <algorithm>

namespace app {

namespace {

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString clockMmSs(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

// Negative values are not clamped here, so callers pass zero or more.
QString clockMSs(qint64 seconds) { return QString::number(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60); }

QString clockHhMmSs(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    // 4025 gives 1, 67 % 60 = 7 and 5: "01:07:05".
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

}  // namespace app
