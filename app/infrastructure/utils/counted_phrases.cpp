#include "app/infrastructure/utils/counted_phrases.h"

namespace app {

namespace {

struct Forms {
    const char* one;
    const char* two;
    const char* few;    // 3 to 10
    const char* other;  // 0, negatives, 11 and more
};

QString counted(int n, const Forms& f) {
    // One and two have words of their own and no number.
    if (n == 1) return QString::fromUtf8(f.one);
    if (n == 2) return QString::fromUtf8(f.two);
    const char* word = (n >= 3 && n <= 10) ? f.few : f.other;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

}  // namespace

QString arabicDayCount(int n) { return counted(n, {"يوماً واحداً", "يومين", "أيام", "يوماً"}); }
QString arabicMonthCount(int n) { return counted(n, {"شهر واحد", "شهرين", "أشهر", "شهراً"}); }
QString arabicYearCount(int n) { return counted(n, {"سنة واحدة", "سنتان", "سنوات", "سنة"}); }
QString arabicSurahCount(int n) { return counted(n, {"سورة واحدة", "سورتين", "سور", "سورة"}); }
QString arabicVerseCount(int n) { return counted(n, {"آية واحدة", "آيتين", "آيات", "آية"}); }
QString arabicRootCount(int n) { return counted(n, {"جذرًا واحدًا", "جذرين", "جذور", "جذرًا"}); }
QString arabicGroupCount(int n) { return counted(n, {"مجموعة واحدة", "مجموعتين", "مجموعات", "مجموعة"}); }
QString arabicRepetitionCount(int n) { return counted(n, {"مرة واحدة", "مرتين", "مرات", "مرة"}); }
QString arabicPlaceCount(int n) { return counted(n, {"موضع واحد", "موضعان", "مواضع", "موضعًا"}); }
QString arabicPersonCount(int n) { return counted(n, {"شخصاً واحداً", "شخصين", "أشخاص", "شخصاً"}); }
QString arabicTypeCount(int n) { return counted(n, {"نوع واحد", "نوعان", "أنواع", "نوعًا"}); }
QString arabicTopicCount(int n) { return counted(n, {"موضوع واحد", "موضوعان", "مواضيع", "موضوعًا"}); }

}  // namespace app
