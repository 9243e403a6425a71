/*
 * Turns numbers and dates into Arabic phrases, with unusable input mapped to a plain fallback:
 * negative counts become 0 and a missing date becomes a dash. The counted phrases all go through
 * arabicCount(), which picks the form of the noun. Relative dates read the platform clock and
 * compare local calendar days, not elapsed hours.
 */
#include "app/presentation/games/stats/stats_shared.h"

#include "app/infrastructure/utils/clock_text.h"
#include "platform/time/clock.h"

#include <cmath>

namespace app {

QString arabicInt(qint64 n) { return n < 0 ? QStringLiteral("0") : QString::number(n); }

QString arabicCounted(qint64 n, const ArabicNoun& noun, ArabicCase c) {
    return arabicCount(std::max<qint64>(n, 0), noun.alone(), c);
}

QString arabicRounds(qint64 n) { return arabicCounted(n, nouns::round()); }

QString arabicSavedRounds(qint64 n) {
    static const ArabicNoun saved = nouns::round().alone().described(
        {QStringLiteral("محفوظة"), QStringLiteral("محفوظة"), QStringLiteral("محفوظتان"), QStringLiteral("محفوظتين"),
         QStringLiteral("محفوظة")});
    return arabicCount(std::max<qint64>(n, 0), saved);
}

QString arabicWhen(const std::optional<QDateTime>& at) {
    if (!at || !at->isValid()) return QStringLiteral("—");
    const QDate day = at->toLocalTime().date();
    const QDate today = platform::Clock::current().now().toLocalTime().date();
    // A day in the future gives d below 1 and so reads as today. The divisions below drop the
    // remainder: 20 days give 20 / 7 = 2 weeks, 364 days give 364 / 30 = 12 months.
    const qint64 d = day.daysTo(today);
    if (d < 1) return QStringLiteral("اليوم");
    if (d == 1) return QStringLiteral("أمس");
    if (d == 2) return QStringLiteral("أول أمس");
    const QString ago = QStringLiteral("قبل ");
    if (d < 7) return ago + arabicCounted(d, nouns::day(), ArabicCase::genitive);
    if (d < 30) return ago + arabicCounted(d / 7, nouns::week(), ArabicCase::genitive);
    if (d < 365) return ago + arabicCounted(d / 30, nouns::month(), ArabicCase::genitive);
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString arabicPercent(double x) {
    // The finite check guards the cast below, which is undefined for NaN or infinity.
    if (!std::isfinite(x) || x <= 0) return QStringLiteral("0٪");
    return QString::number(qint64(std::round(x))) + QStringLiteral("٪");
}

QString arabicPlayTime(qint64 ms) {
    if (ms < 60000) return QStringLiteral("أقل من دقيقة");
    // Leftover seconds are dropped: 3,725,000 ms is 62 minutes, shown as 1 hour and 2 minutes.
    const qint64 m = ms / 60000;
    if (m < 60) return arabicCounted(m, nouns::minute());
    const qint64 h = m / 60;
    QString out = arabicCounted(h, nouns::hour());
    if (const qint64 rest = m - 60 * h; rest != 0) out += QStringLiteral(" و") + arabicCounted(rest, nouns::minute());
    return out;
}

QString arabicClock(qint64 ms) {
    const qint64 s = qint64(std::round(double(std::max<qint64>(0, ms)) / 1000.0));
    return clockMSs(s);
}

}  // namespace app
