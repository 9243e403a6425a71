#pragma once
// A number with the right form of the counted Arabic word ("3 آيات", "11 آية").

#include <QString>

namespace app {

QString arabicDayCount(int n);
QString arabicMonthCount(int n);
QString arabicYearCount(int n);
QString arabicSurahCount(int n);
QString arabicVerseCount(int n);
QString arabicRootCount(int n);
QString arabicGroupCount(int n);
QString arabicRepetitionCount(int n);
QString arabicPlaceCount(int n);
QString arabicPersonCount(int n);
QString arabicTypeCount(int n);
QString arabicTopicCount(int n);

}  // namespace app
