#pragma once
// Arabic counts, dates, play times, percentages and clock times of the games statistics, in
// the digits 0 to 9; free for any screen.

#include "app/infrastructure/utils/counted_phrases.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace app {

QString arabicInt(qint64 n);
// 1 and 2 as their words alone; 3 to 10 with the plural; 0 and 11 on with the singular; a
// negative count as 0.
QString arabicCounted(qint64 n, const ArabicNoun& noun, ArabicCase c = ArabicCase::nominative);
QString arabicRounds(qint64 n);
// The rounds count with its adjective agreeing: "جولة محفوظة", "جولتان محفوظتان", "3 جولات محفوظة".
QString arabicSavedRounds(qint64 n);
// "اليوم", "أمس", "قبل 3 أيام", ... and from a year on the plain date "5/1/2024".
QString arabicWhen(const std::optional<QDateTime>& at);
QString arabicPercent(double x);
QString arabicPlayTime(qint64 ms);
// "1:05": whole minutes and seconds of the rounded seconds.
QString arabicClock(qint64 ms);

}  // namespace app
