#pragma once
// A number with the right form of the counted Arabic word ("3 آيات", "11 آية", "100 جذر"): the
// one place where the app says a count. ICU's Arabic plural rules choose the form.

#include <QString>

namespace app {

// ICU's categories for Arabic: zero, one, two, few (n % 100 in 3..10), many (n % 100 in 11..99),
// other (100, 101, 102, 1000, …).
enum class ArabicPluralCategory { zero, one, two, few, many, other };
ArabicPluralCategory arabicPluralCategory(qint64 n);

// The case the phrase stands in: it changes the phrase for one and two ("جذر واحد" / "جذرًا
// واحدًا", "جذران" / "جذرين"); the counted word after a number has its own fixed case.
enum class ArabicCase { nominative, accusative, genitive };

// The forms of one counted word (or word with its adjective: "جولة محفوظة").
struct ArabicNoun {
    QString one;            // 1, nominative and genitive: "جذر واحد"
    QString oneAccusative;  // 1, accusative: "جذرًا واحدًا"
    QString dual;           // 2, nominative: "جذران"
    QString dualOblique;    // 2, accusative and genitive: "جذرين"
    QString plural;         // after 3–10: "جذور"
    QString accusative;     // after 0 and 11–99: "جذرًا"
    QString singular;       // after 100, 1000…: "جذر"

    // A masculine word: "جذر", "جذرًا", "جذران", "جذرين", "جذور". The word "واحد" follows the
    // word's own spelling of the accusative ending ("يوماً واحداً", "جذرًا واحدًا").
    static ArabicNoun masculine(const QString& singular, const QString& accusative, const QString& dual,
                                const QString& dualOblique, const QString& plural);
    // A feminine word, whose singular is spelled alike in every case: "آية", "آيتان", "آيتين", "آيات".
    static ArabicNoun feminine(const QString& singular, const QString& dual, const QString& dualOblique,
                               const QString& plural);
    // From the four forms a count label gives ("كتاب واحد", "كتابان", "كتب", "كتاباً"): the word
    // after 100 is the accusative without its ending ("كتاب"), and one and two keep their case.
    static ArabicNoun fromForms(const QString& one, const QString& two, const QString& plural, const QString& accusative);
    // The same forms with an adjective after each, in its agreeing form ("جولتان محفوظتان",
    // "11 جذرًا مستحقًا"); a feminine adjective's accusative is spelled as its singular.
    struct Adjective {
        QString singular, accusative, dual, dualOblique, plural;
    };
    ArabicNoun described(const Adjective& a) const;
    // The same word with one said by the word alone, as after "قبل" ("قبل ساعة", "جولة").
    ArabicNoun alone() const;
};

// The count phrase: one and two are said by the word alone, every other count with its number
// (negative numbers, which no count has, take the singular).
QString arabicCount(qint64 n, const ArabicNoun& noun, ArabicCase c = ArabicCase::nominative);

// Only the counted word for n, for texts that place the number themselves ("3" above "جذور").
QString arabicCountedWord(qint64 n, const ArabicNoun& noun, ArabicCase c = ArabicCase::nominative);

// The word after a number the text writes itself, also for one and two ("1 صفحة", "<b>3</b> جذور").
QString arabicWordAfterNumber(qint64 n, const ArabicNoun& noun);

// The words the app counts.
namespace nouns {
const ArabicNoun& root();
const ArabicNoun& verse();
const ArabicNoun& surah();
const ArabicNoun& word();
const ArabicNoun& topic();
const ArabicNoun& round();
const ArabicNoun& day();
const ArabicNoun& week();
const ArabicNoun& month();
const ArabicNoun& year();
const ArabicNoun& minute();
const ArabicNoun& hour();
const ArabicNoun& game();
const ArabicNoun& page();
const ArabicNoun& form();
const ArabicNoun& question();
const ArabicNoun& point();
const ArabicNoun& certificate();
const ArabicNoun& group();
const ArabicNoun& repetition();
const ArabicNoun& place();
const ArabicNoun& person();
const ArabicNoun& type();
const ArabicNoun& stage();
const ArabicNoun& dhikr();
const ArabicNoun& second();
const ArabicNoun& team();
const ArabicNoun& star();
const ArabicNoun& card();
const ArabicNoun& anagram();     // "تقليب", an ordering of a root's letters
const ArabicNoun& move();
const ArabicNoun& pair();
const ArabicNoun& index();       // "فهرس"
const ArabicNoun& occurrence();  // "ورود"
const ArabicNoun& recurrence();  // "تكرار"
const ArabicNoun& match();       // "مطابقة"
const ArabicNoun& letter();      // "حرف", "أحرف"
const ArabicNoun& share();       // "مشاركة"
const ArabicNoun& newRoot();     // "جذر واحد جديد", "3 جذور جديدة", "11 جذرًا جديدًا"
const ArabicNoun& otherRoot();   // "جذر واحد آخر", "3 جذور أخرى", "11 جذرًا آخر"
const ArabicNoun& remainingRoot();  // "جذران متبقيان", "3 جذور متبقية"
const ArabicNoun& otherCard();
const ArabicNoun& quranicRoot(); // "جذور قرآنية", "1642 جذرًا قرآنيًا"   // "بطاقة واحدة أخرى", "بطاقتان أخريان"
const ArabicNoun& dueRoot();  // "جذر واحد مستحق", "جذران مستحقّان", "3 جذور مستحقة", "11 جذرًا مستحقًا"
}  // namespace nouns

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

// "3 من 4 جذور": how many of a number of roots are learned.
QString arabicLearnedOfRoots(int learned, int total);

}  // namespace app
