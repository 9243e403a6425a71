#include "app/presentation/games/stats/stats_shared.h"

#include "app/infrastructure/utils/clock_text.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "platform/time/clock.h"

#include <cmath>

namespace app {

namespace count_words {
const ArabicCountWords rounds{QStringLiteral("جولات"), QStringLiteral("جولة"), QStringLiteral("جولة"), QStringLiteral("جولتان")};
const ArabicCountWords days{QStringLiteral("أيام"), QStringLiteral("يومًا"), QStringLiteral("يوم"), QStringLiteral("يومين")};
const ArabicCountWords weeks{QStringLiteral("أسابيع"), QStringLiteral("أسبوعًا"), QStringLiteral("أسبوع"), QStringLiteral("أسبوعين")};
const ArabicCountWords months{QStringLiteral("أشهر"), QStringLiteral("شهرًا"), QStringLiteral("شهر"), QStringLiteral("شهرين")};
const ArabicCountWords minutes{QStringLiteral("دقائق"), QStringLiteral("دقيقة"), QStringLiteral("دقيقة"), QStringLiteral("دقيقتان")};
const ArabicCountWords hours{QStringLiteral("ساعات"), QStringLiteral("ساعة"), QStringLiteral("ساعة"), QStringLiteral("ساعتان")};
const ArabicCountWords games{QStringLiteral("ألعاب"), QStringLiteral("لعبة"), QStringLiteral("لعبة"), QStringLiteral("لعبتان")};
}  // namespace count_words

QString arabicInt(qint64 n) { return n < 0 ? QStringLiteral("0") : QString::number(n); }

namespace {

// The statistics say one by the word alone ("جولة", "قبل أسبوع").
ArabicNoun statsNoun(const ArabicCountWords& words) {
    return ArabicNoun{words.one, words.one, words.two, words.two, words.plural, words.singularAccusative, words.one};
}

}  // namespace

QString arabicCounted(qint64 n, const ArabicCountWords& words) { return arabicCount(std::max<qint64>(n, 0), statsNoun(words)); }

QString arabicRounds(qint64 n) { return arabicCounted(n, count_words::rounds); }

QString arabicSavedRounds(qint64 n) {
    static const ArabicNoun saved = statsNoun(count_words::rounds).described(
        {QStringLiteral("محفوظة"), QStringLiteral("محفوظة"), QStringLiteral("محفوظتان"), QStringLiteral("محفوظتين"),
         QStringLiteral("محفوظة")});
    return arabicCount(std::max<qint64>(n, 0), saved);
}

QString arabicWhen(const std::optional<QDateTime>& at) {
    if (!at || !at->isValid()) return QStringLiteral("—");
    const QDate day = at->toLocalTime().date();
    const QDate today = platform::Clock::current().now().toLocalTime().date();
    const qint64 d = day.daysTo(today);
    if (d < 1) return QStringLiteral("اليوم");
    if (d == 1) return QStringLiteral("أمس");
    if (d == 2) return QStringLiteral("أول أمس");
    const QString ago = QStringLiteral("قبل ");
    if (d < 7) return ago + arabicCounted(d, count_words::days);
    if (d < 30) return ago + arabicCounted(d / 7, count_words::weeks);
    if (d < 365) return ago + arabicCounted(d / 30, count_words::months);
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString arabicPercent(double x) {
    if (!std::isfinite(x) || x <= 0) return QStringLiteral("0٪");
    return QString::number(qint64(std::round(x))) + QStringLiteral("٪");
}

QString arabicPlayTime(qint64 ms) {
    if (ms < 60000) return QStringLiteral("أقل من دقيقة");
    const qint64 m = ms / 60000;
    if (m < 60) return arabicCounted(m, count_words::minutes);
    const qint64 h = m / 60;
    QString out = arabicCounted(h, count_words::hours);
    if (const qint64 rest = m - 60 * h; rest != 0) out += QStringLiteral(" و") + arabicCounted(rest, count_words::minutes);
    return out;
}

QString arabicClock(qint64 ms) {
    const qint64 s = qint64(std::round(double(std::max<qint64>(0, ms)) / 1000.0));
    return clockMSs(s);
}

}  // namespace app
