/*
 * Builds Arabic count phrases, in which the noun changes its form with the number.
 * arabicPluralCategory sorts the number, through ICU or by hand, arabicCountedWord picks the
 * noun's form for that category and the grammatical case, and arabicCount adds the digits where
 * Arabic wants them. The nouns are function-local statics, built on first use and handed out by
 * reference. The short functions at the end tie a noun to the case its phrase needs.
 */
#include "app/infrastructure/utils/counted_phrases.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace app {

namespace {

// Built once and owned by the static, so callers must not delete it. Null means that ICU failed,
// and arabicPluralCategory then turns to categoryByHand.
const icu::PluralRules* arabicRules() {
    static const std::unique_ptr<icu::PluralRules> rules = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> r(icu::PluralRules::forLocale(icu::Locale("ar"), status));
        if (U_FAILURE(status)) r.reset();
        return r;
    }();
    return rules.get();
}

// The same rule by hand, for a build whose ICU has no Arabic data.
ArabicPluralCategory categoryByHand(qint64 n) {
    if (n == 0) return ArabicPluralCategory::zero;
    if (n == 1) return ArabicPluralCategory::one;
    if (n == 2) return ArabicPluralCategory::two;
    // Beyond two, the last two digits decide: 103 leaves 3 and is few, 111 leaves 11 and is many,
    // while 100, 101 and 102 leave 0, 1 and 2 and are other. Negative numbers must be kept out, as
    // their remainder is negative.
    const qint64 hundredth = n % 100;
    if (hundredth >= 3 && hundredth <= 10) return ArabicPluralCategory::few;
    if (hundredth >= 11) return ArabicPluralCategory::many;
    return ArabicPluralCategory::other;
}

// The accusative numeral copies the spelling of the word's ending: "يوماً" (alef, then tanween)
// takes "واحداً", and "جذرًا" (tanween, then alef) takes "واحدًا".
QString withOne(const QString& word, bool accusative) {
    if (!accusative) return word + QStringLiteral(" واحد");
    return word + (word.endsWith(QStringLiteral("اً")) ? QStringLiteral(" واحداً") : QStringLiteral(" واحدًا"));
}

}  // namespace

ArabicPluralCategory arabicPluralCategory(qint64 n) {
    // Negative numbers get the same answer with or without ICU, and so the bare singular.
    if (n < 0) return ArabicPluralCategory::other;
    const icu::PluralRules* rules = arabicRules();
    if (!rules) return categoryByHand(n);
    const icu::UnicodeString keyword = rules->select(double(n));
    if (keyword == icu::UnicodeString("zero")) return ArabicPluralCategory::zero;
    if (keyword == icu::UnicodeString("one")) return ArabicPluralCategory::one;
    if (keyword == icu::UnicodeString("two")) return ArabicPluralCategory::two;
    if (keyword == icu::UnicodeString("few")) return ArabicPluralCategory::few;
    if (keyword == icu::UnicodeString("many")) return ArabicPluralCategory::many;
    return ArabicPluralCategory::other;
}

// "جذر" and "جذرًا" become "جذر واحد" and "جذرًا واحدًا" for the count of one, and are also kept
// bare for other counts. The initialiser lists one, oneAccusative, dual, dualOblique, plural,
// accusative, singular; swapped strings would still compile.
ArabicNoun ArabicNoun::masculine(const QString& singular, const QString& accusative, const QString& dual,
                                 const QString& dualOblique, const QString& plural) {
    return {withOne(singular, false), withOne(accusative, true), dual, dualOblique, plural, accusative, singular};
}

// A noun ending in ة adds no alef in the accusative, so without vowel signs one spelling serves
// both the singular and the accusative.
ArabicNoun ArabicNoun::feminine(const QString& singular, const QString& dual, const QString& dualOblique,
                                const QString& plural) {
    const QString one = singular + QStringLiteral(" واحدة");
    return {one, one, dual, dualOblique, plural, singular, singular};
}

// For callers with ready phrases for one and two: these are used in every case, and the bare
// singular is derived from the accusative.
ArabicNoun ArabicNoun::fromForms(const QString& one, const QString& two, const QString& plural, const QString& accusative) {
    QString singular = accusative;
    // The two-character endings come first. "يوماً" also ends with the bare tanween, and removing
    // only that would leave "يوما" instead of "يوم". A word with none of these endings is kept
    // whole.
    for (const QString& ending : {QStringLiteral("اً"), QStringLiteral("ًا"), QStringLiteral("ً")})
        if (singular.endsWith(ending)) {
            singular.chop(ending.size());
            break;
        }
    return {one, one, two, two, plural, accusative, singular};
}

// Puts the matching form of the adjective after each form of the noun and returns a new noun. With
// "جديد", one root reads "جذر واحد جديد" and eleven read "11 جذرًا جديدًا".
ArabicNoun ArabicNoun::described(const Adjective& a) const {
    const auto with = [](const QString& word, const QString& adjective) { return word + QLatin1Char(' ') + adjective; };
    return {with(one, a.singular),      with(oneAccusative, a.accusative), with(dual, a.dual),
            with(dualOblique, a.dualOblique), with(plural, a.plural),      with(accusative, a.accusative),
            with(singular, a.singular)};
}

// Drops the numeral "واحد", so a count of one reads "جذر" instead of "جذر واحد"; the other forms
// stay.
ArabicNoun ArabicNoun::alone() const {
    return {singular, accusative, dual, dualOblique, plural, accusative, singular};
}

// The case matters for one and two only. One has a separate accusative, and two has a nominative
// dual ("جذران") and an oblique one ("جذرين") for both remaining cases. From three on the number
// alone decides.
QString arabicCountedWord(qint64 n, const ArabicNoun& noun, ArabicCase c) {
    switch (arabicPluralCategory(n)) {
    case ArabicPluralCategory::one: return c == ArabicCase::accusative ? noun.oneAccusative : noun.one;
    case ArabicPluralCategory::two: return c == ArabicCase::nominative ? noun.dual : noun.dualOblique;
    case ArabicPluralCategory::few: return noun.plural;
    // Zero is said like 11–99 ("0 جذرًا"), as the app's texts have always said it.
    case ArabicPluralCategory::zero:
    case ArabicPluralCategory::many: return noun.accusative;
    case ArabicPluralCategory::other: break;
    }
    // Reached by 100, 101, 102, 200 and the like, and by negative numbers: "100 جذر".
    return noun.singular;
}

// For a number that is already written out: 1 and 2 give the bare singular "جذر", without "واحد"
// and without the dual, which would say the number twice. 5 gives "جذور" and 11 gives "جذرًا".
QString arabicWordAfterNumber(qint64 n, const ArabicNoun& noun) {
    switch (arabicPluralCategory(n)) {
    case ArabicPluralCategory::few: return noun.plural;
    case ArabicPluralCategory::zero:
    case ArabicPluralCategory::many: return noun.accusative;
    default: return noun.singular;
    }
}

// In the nominative, 2 gives "جذران", 5 gives "5 جذور", 11 gives "11 جذرًا" and 100 gives "100
// جذر". The digits are Western ones.
QString arabicCount(qint64 n, const ArabicNoun& noun, ArabicCase c) {
    const QString word = arabicCountedWord(n, noun, c);
    // One and two have words of their own and no number.
    if (n == 1 || n == 2) return word;
    return QString::number(n) + QLatin1Char(' ') + word;
}

namespace nouns {

// Defines an accessor with its own static noun, so one noun can be built from another at any time
// without depending on initialisation order. The second argument is a call to an ArabicNoun
// factory, written without the class name.
#define TAVREL_NOUN(name, ...)                                   \
    const ArabicNoun& name() {                                   \
        static const ArabicNoun noun = ArabicNoun::__VA_ARGS__;  \
        return noun;                                             \
    }

// Masculine entries give singular, accusative, dual, oblique dual and plural; feminine ones leave
// out the accusative.
TAVREL_NOUN(root, masculine("جذر", "جذرًا", "جذران", "جذرين", "جذور"))
TAVREL_NOUN(verse, feminine("آية", "آيتان", "آيتين", "آيات"))
TAVREL_NOUN(surah, feminine("سورة", "سورتان", "سورتين", "سور"))
TAVREL_NOUN(word, feminine("كلمة", "كلمتان", "كلمتين", "كلمات"))
TAVREL_NOUN(topic, masculine("موضوع", "موضوعًا", "موضوعان", "موضوعين", "مواضيع"))
TAVREL_NOUN(round, feminine("جولة", "جولتان", "جولتين", "جولات"))
TAVREL_NOUN(day, masculine("يوم", "يومًا", "يومان", "يومين", "أيام"))
TAVREL_NOUN(week, masculine("أسبوع", "أسبوعًا", "أسبوعان", "أسبوعين", "أسابيع"))
TAVREL_NOUN(month, masculine("شهر", "شهرًا", "شهران", "شهرين", "أشهر"))
TAVREL_NOUN(year, feminine("سنة", "سنتان", "سنتين", "سنوات"))
TAVREL_NOUN(minute, feminine("دقيقة", "دقيقتان", "دقيقتين", "دقائق"))
TAVREL_NOUN(hour, feminine("ساعة", "ساعتان", "ساعتين", "ساعات"))
TAVREL_NOUN(game, feminine("لعبة", "لعبتان", "لعبتين", "ألعاب"))
TAVREL_NOUN(page, feminine("صفحة", "صفحتان", "صفحتين", "صفحات"))
TAVREL_NOUN(form, masculine("تصريف", "تصريفًا", "تصريفان", "تصريفين", "تصريفات"))
TAVREL_NOUN(question, masculine("سؤال", "سؤالًا", "سؤالان", "سؤالين", "أسئلة"))
TAVREL_NOUN(point, feminine("نقطة", "نقطتان", "نقطتين", "نقاط"))
TAVREL_NOUN(certificate, feminine("شهادة", "شهادتان", "شهادتين", "شهادات"))
TAVREL_NOUN(group, feminine("مجموعة", "مجموعتان", "مجموعتين", "مجموعات"))
TAVREL_NOUN(repetition, feminine("مرة", "مرتان", "مرتين", "مرات"))
TAVREL_NOUN(place, masculine("موضع", "موضعًا", "موضعان", "موضعين", "مواضع"))
TAVREL_NOUN(person, masculine("شخص", "شخصاً", "شخصان", "شخصين", "أشخاص"))
TAVREL_NOUN(type, masculine("نوع", "نوعًا", "نوعان", "نوعين", "أنواع"))
TAVREL_NOUN(stage, feminine("مرحلة", "مرحلتان", "مرحلتين", "مراحل"))
TAVREL_NOUN(dhikr, masculine("ذكر", "ذكرًا", "ذكران", "ذكرين", "أذكار"))
TAVREL_NOUN(second, feminine("ثانية", "ثانيتان", "ثانيتين", "ثوانٍ"))
TAVREL_NOUN(team, masculine("فريق", "فريقًا", "فريقان", "فريقين", "فرق"))
TAVREL_NOUN(star, feminine("نجمة", "نجمتان", "نجمتين", "نجوم"))
TAVREL_NOUN(card, feminine("بطاقة", "بطاقتان", "بطاقتين", "بطاقات"))
TAVREL_NOUN(anagram, masculine("تقليب", "تقليبًا", "تقليبان", "تقليبين", "تقليبات"))
TAVREL_NOUN(move, feminine("حركة", "حركتان", "حركتين", "حركات"))
TAVREL_NOUN(pair, masculine("زوج", "زوجًا", "زوجان", "زوجين", "أزواج"))
TAVREL_NOUN(index, masculine("فهرس", "فهرسًا", "فهرسان", "فهرسين", "فهارس"))
TAVREL_NOUN(occurrence, masculine("ورود", "ورودًا", "ورودان", "ورودين", "ورودات"))
TAVREL_NOUN(recurrence, masculine("تكرار", "تكرارًا", "تكراران", "تكرارين", "تكرارات"))
TAVREL_NOUN(match, feminine("مطابقة", "مطابقتان", "مطابقتين", "مطابقات"))
TAVREL_NOUN(letter, masculine("حرف", "حرفًا", "حرفان", "حرفين", "أحرف"))
TAVREL_NOUN(share, feminine("مشاركة", "مشاركتان", "مشاركتين", "مشاركات"))

#undef TAVREL_NOUN

const ArabicNoun& dueRoot() {
    // With the plural of a thing the adjective stands in the feminine singular, so five read "5
    // جذور مستحقة".
    static const ArabicNoun noun = root().described({"مستحق", "مستحقًا", "مستحقّان", "مستحقَّين", "مستحقة"});
    return noun;
}
const ArabicNoun& newRoot() {
    static const ArabicNoun noun = root().described({"جديد", "جديدًا", "جديدان", "جديدين", "جديدة"});
    return noun;
}
const ArabicNoun& otherRoot() {
    // "آخر" takes no nunation: its accusative is spelled as its singular.
    static const ArabicNoun noun = root().described({"آخر", "آخر", "آخران", "آخرين", "أخرى"});
    return noun;
}
const ArabicNoun& remainingRoot() {
    static const ArabicNoun noun = root().described({"متبقٍّ", "متبقيًا", "متبقيان", "متبقيين", "متبقية"});
    return noun;
}
const ArabicNoun& quranicRoot() {
    static const ArabicNoun noun = root().described({"قرآني", "قرآنيًا", "قرآنيان", "قرآنيين", "قرآنية"});
    return noun;
}
const ArabicNoun& otherCard() {
    // Card is feminine, so the adjective is "أخرى", spelled alike in singular, accusative and
    // plural; only the duals differ.
    static const ArabicNoun noun = card().described({"أخرى", "أخرى", "أخريان", "أخريين", "أخرى"});
    return noun;
}

}  // namespace nouns

QString arabicDayCount(int n) {
    // This phrase keeps the older spelling of the ending ("يوماً واحداً").
    static const ArabicNoun days = ArabicNoun::masculine("يوم", "يوماً", "يومان", "يومين", "أيام");
    // The accusative makes two "يومين", and 11 gives "11 يوماً".
    return arabicCount(n, days, ArabicCase::accusative);
}
QString arabicMonthCount(int n) {
    // Kept apart from nouns::month for its spelling of the accusative. In the genitive one reads
    // "شهر واحد", so that ending shows only after zero and numbers such as 11: "11 شهراً".
    static const ArabicNoun months = ArabicNoun::masculine("شهر", "شهراً", "شهران", "شهرين", "أشهر");
    return arabicCount(n, months, ArabicCase::genitive);
}
// With these fixed cases two years read "سنتان" but two surahs "سورتين"; a phrase placed elsewhere
// in a sentence may need another case.
QString arabicYearCount(int n) { return arabicCount(n, nouns::year(), ArabicCase::nominative); }
QString arabicSurahCount(int n) { return arabicCount(n, nouns::surah(), ArabicCase::genitive); }
QString arabicVerseCount(int n) { return arabicCount(n, nouns::verse(), ArabicCase::genitive); }
QString arabicRootCount(int n) { return arabicCount(n, nouns::root(), ArabicCase::accusative); }
QString arabicGroupCount(int n) { return arabicCount(n, nouns::group(), ArabicCase::genitive); }
QString arabicRepetitionCount(int n) { return arabicCount(n, nouns::repetition(), ArabicCase::genitive); }
QString arabicPlaceCount(int n) { return arabicCount(n, nouns::place(), ArabicCase::nominative); }
QString arabicPersonCount(int n) { return arabicCount(n, nouns::person(), ArabicCase::accusative); }
QString arabicTypeCount(int n) { return arabicCount(n, nouns::type(), ArabicCase::nominative); }
QString arabicTopicCount(int n) { return arabicCount(n, nouns::topic(), ArabicCase::nominative); }

QString arabicLearnedOfRoots(int learned, int total) {
    // "من" governs the genitive, so a total of 2 reads "1 من جذرين" and a total of 20 reads "3 من
    // 20 جذرًا".
    return QString::number(learned) + QStringLiteral(" من ") + arabicCount(total, nouns::root(), ArabicCase::genitive);
}

}  // namespace app
