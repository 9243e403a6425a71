/*
 * Pins down how a number and an Arabic noun are joined, from the plural category of the number to
 * the finished phrase, and then searches the app's sources for phrases joined by hand. Some tests
 * compare the counting functions with literal Arabic text for chosen nouns, cases and adjectives.
 * Another rebuilds the expected phrase from a noun's own form fields at each number of a rule
 * table, which covers more nouns without spelling out their phrases. The source search works by
 * regular expressions, is first tried on small samples, and lets through what two exemption lists
 * name.
 */
#include "app/infrastructure/utils/counted_phrases.h"

#include "test_dirs.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace app;

TEST(ArabicCountTest, TakesIcusCategories) {
    using C = ArabicPluralCategory;
    // One and two count as such only when they are the whole number; the larger numbers go by
    // their last two digits. So 103 leaves 3 and is few, 111 leaves 11 and 1642 leaves 42, both
    // many, while 101 and 102 fall to other although they end in 1 and 2. The row for -3 expects
    // other, not the few that 3 gets.
    const std::pair<qint64, C> cases[] = {
        {0, C::zero},    {1, C::one},     {2, C::two},     {3, C::few},     {10, C::few},   {11, C::many},
        {99, C::many},   {100, C::other}, {101, C::other}, {102, C::other}, {103, C::few},  {110, C::few},
        {111, C::many},  {199, C::many},  {200, C::other}, {1000, C::other}, {1003, C::few}, {1642, C::many},
        {-3, C::other},
    };
    for (const auto& [n, category] : cases) EXPECT_EQ(arabicPluralCategory(n), category) << n;
}

// Each noun the app counts, at one, two, 3–10, 11–99 and 100 and more.
TEST(ArabicCountTest, SaysEachNounInTheFormItsNumberNeeds) {
    struct Row {
        const ArabicNoun& noun;
        // Whole phrases expected at 1, 2, 7, 25, 100 and 105, in that order; a new row must keep
        // it.
        const char *one, *two, *seven, *twentyFive, *hundred, *hundredAndFive;
    };
    // One and two are said in words without digits, and the numeral word for one agrees in gender:
    // واحد after جذر, واحدة after آية. Nouns ending in ة read the same at 25 and 100, so rows such
    // as جذر are the ones that tell the accusative from the singular (25 جذرًا, 100 جذر).
    const Row rows[] = {
        {nouns::root(), "جذر واحد", "جذران", "7 جذور", "25 جذرًا", "100 جذر", "105 جذور"},
        {nouns::verse(), "آية واحدة", "آيتان", "7 آيات", "25 آية", "100 آية", "105 آيات"},
        {nouns::surah(), "سورة واحدة", "سورتان", "7 سور", "25 سورة", "100 سورة", "105 سور"},
        {nouns::word(), "كلمة واحدة", "كلمتان", "7 كلمات", "25 كلمة", "100 كلمة", "105 كلمات"},
        {nouns::topic(), "موضوع واحد", "موضوعان", "7 مواضيع", "25 موضوعًا", "100 موضوع", "105 مواضيع"},
        {nouns::round(), "جولة واحدة", "جولتان", "7 جولات", "25 جولة", "100 جولة", "105 جولات"},
        {nouns::day(), "يوم واحد", "يومان", "7 أيام", "25 يومًا", "100 يوم", "105 أيام"},
        {nouns::page(), "صفحة واحدة", "صفحتان", "7 صفحات", "25 صفحة", "100 صفحة", "105 صفحات"},
        {nouns::form(), "تصريف واحد", "تصريفان", "7 تصريفات", "25 تصريفًا", "100 تصريف", "105 تصريفات"},
        {nouns::question(), "سؤال واحد", "سؤالان", "7 أسئلة", "25 سؤالًا", "100 سؤال", "105 أسئلة"},
        {nouns::game(), "لعبة واحدة", "لعبتان", "7 ألعاب", "25 لعبة", "100 لعبة", "105 ألعاب"},
        {nouns::group(), "مجموعة واحدة", "مجموعتان", "7 مجموعات", "25 مجموعة", "100 مجموعة", "105 مجموعات"},
        {nouns::minute(), "دقيقة واحدة", "دقيقتان", "7 دقائق", "25 دقيقة", "100 دقيقة", "105 دقائق"},
        {nouns::certificate(), "شهادة واحدة", "شهادتان", "7 شهادات", "25 شهادة", "100 شهادة", "105 شهادات"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(arabicCount(1, r.noun), QString::fromUtf8(r.one));
        EXPECT_EQ(arabicCount(2, r.noun), QString::fromUtf8(r.two));
        EXPECT_EQ(arabicCount(7, r.noun), QString::fromUtf8(r.seven));
        EXPECT_EQ(arabicCount(25, r.noun), QString::fromUtf8(r.twentyFive));
        EXPECT_EQ(arabicCount(100, r.noun), QString::fromUtf8(r.hundred));
        // 105 returns to the plural used at 7, because its last two digits, 05, choose the form.
        EXPECT_EQ(arabicCount(105, r.noun), QString::fromUtf8(r.hundredAndFive));
    }
}

TEST(ArabicCountTest, TheCaseChangesOnlyOneAndTwo) {
    struct Case {
        qint64 n;
        ArabicCase c;
        const char* text;
    };
    // At 1 only the accusative is written differently; at 2 the accusative and genitive share
    // جذرين. From 3 on the number governs the noun, so 12 keeps جذرًا in the genitive and 4 keeps
    // جذور in the accusative. Zero keeps its digit and takes the form that 11 to 99 take.
    const Case cases[] = {
        {1, ArabicCase::nominative, "جذر واحد"}, {1, ArabicCase::accusative, "جذرًا واحدًا"},
        {1, ArabicCase::genitive, "جذر واحد"},   {2, ArabicCase::nominative, "جذران"},
        {2, ArabicCase::accusative, "جذرين"},    {2, ArabicCase::genitive, "جذرين"},
        {12, ArabicCase::genitive, "12 جذرًا"},  {4, ArabicCase::accusative, "4 جذور"},
        {1, ArabicCase::accusative, "جذرًا واحدًا"}, {0, ArabicCase::nominative, "0 جذرًا"},
        {0, ArabicCase::genitive, "0 جذرًا"},
    };
    for (const Case& c : cases) EXPECT_EQ(arabicCount(c.n, nouns::root(), c.c), QString::fromUtf8(c.text)) << c.n;
    // One day comes out in the accusative although no case is passed. The tanwin is typed after
    // the alif here but before it in the table above, and QString compares code units, so the two
    // spellings are not interchangeable.
    EXPECT_EQ(arabicDayCount(1), QString::fromUtf8("يوماً واحداً"));
}

TEST(ArabicCountTest, AnAdjectiveAgreesWithItsCount) {
    // The adjective's forms go in as singular, accusative singular, nominative dual, oblique dual
    // and plural. With مستحق, the counts 1 and 200 take the first, 40 the second, 2 the third and
    // 7 the last; محفوظة differs only in its duals.
    const ArabicNoun saved = nouns::round().described({"محفوظة", "محفوظة", "محفوظتان", "محفوظتين", "محفوظة"});
    const ArabicNoun due = nouns::root().described({"مستحق", "مستحقًا", "مستحقان", "مستحقين", "مستحقة"});
    const std::tuple<qint64, const ArabicNoun*, const char*> cases[] = {
        {1, &saved, "جولة واحدة محفوظة"}, {2, &saved, "جولتان محفوظتان"}, {3, &saved, "3 جولات محفوظة"},
        {11, &saved, "11 جولة محفوظة"},    {100, &saved, "100 جولة محفوظة"}, {1, &due, "جذر واحد مستحق"},
        {2, &due, "جذران مستحقان"},        {7, &due, "7 جذور مستحقة"},      {40, &due, "40 جذرًا مستحقًا"},
        {200, &due, "200 جذر مستحق"},
    };
    for (const auto& [n, noun, text] : cases) EXPECT_EQ(arabicCount(n, *noun), QString::fromUtf8(text)) << n;
    // The result is the noun alone, without digits: 3 selects the plural and 30 the accusative.
    EXPECT_EQ(arabicCountedWord(3, nouns::root()), QString::fromUtf8("جذور"));
    EXPECT_EQ(arabicCountedWord(30, nouns::root()), QString::fromUtf8("جذرًا"));
}

// The nouns the screens count, beyond the table above.
TEST(ArabicCountTest, SaysTheScreensNounsInTheirForms) {
    struct Row {
        const ArabicNoun& noun;
        const char *one, *two, *seven, *twentyFive, *hundred;
    };
    // The rows from newRoot on carry an adjective. At one, the numeral word stands between noun
    // and adjective, as in جذر واحد جديد, so the adjective cannot be treated as the tail of the
    // noun. آخر stays the same at 25 and 100 while the noun beside it changes.
    const Row rows[] = {
        {nouns::second(), "ثانية واحدة", "ثانيتان", "7 ثوانٍ", "25 ثانية", "100 ثانية"},
        {nouns::team(), "فريق واحد", "فريقان", "7 فرق", "25 فريقًا", "100 فريق"},
        {nouns::star(), "نجمة واحدة", "نجمتان", "7 نجوم", "25 نجمة", "100 نجمة"},
        {nouns::point(), "نقطة واحدة", "نقطتان", "7 نقاط", "25 نقطة", "100 نقطة"},
        {nouns::card(), "بطاقة واحدة", "بطاقتان", "7 بطاقات", "25 بطاقة", "100 بطاقة"},
        {nouns::anagram(), "تقليب واحد", "تقليبان", "7 تقليبات", "25 تقليبًا", "100 تقليب"},
        {nouns::move(), "حركة واحدة", "حركتان", "7 حركات", "25 حركة", "100 حركة"},
        {nouns::pair(), "زوج واحد", "زوجان", "7 أزواج", "25 زوجًا", "100 زوج"},
        {nouns::index(), "فهرس واحد", "فهرسان", "7 فهارس", "25 فهرسًا", "100 فهرس"},
        {nouns::occurrence(), "ورود واحد", "ورودان", "7 ورودات", "25 ورودًا", "100 ورود"},
        {nouns::recurrence(), "تكرار واحد", "تكراران", "7 تكرارات", "25 تكرارًا", "100 تكرار"},
        {nouns::match(), "مطابقة واحدة", "مطابقتان", "7 مطابقات", "25 مطابقة", "100 مطابقة"},
        {nouns::newRoot(), "جذر واحد جديد", "جذران جديدان", "7 جذور جديدة", "25 جذرًا جديدًا", "100 جذر جديد"},
        {nouns::otherRoot(), "جذر واحد آخر", "جذران آخران", "7 جذور أخرى", "25 جذرًا آخر", "100 جذر آخر"},
        {nouns::remainingRoot(), "جذر واحد متبقٍّ", "جذران متبقيان", "7 جذور متبقية", "25 جذرًا متبقيًا", "100 جذر متبقٍّ"},
        {nouns::otherCard(), "بطاقة واحدة أخرى", "بطاقتان أخريان", "7 بطاقات أخرى", "25 بطاقة أخرى", "100 بطاقة أخرى"},
        {nouns::quranicRoot(), "جذر واحد قرآني", "جذران قرآنيان", "7 جذور قرآنية", "25 جذرًا قرآنيًا", "100 جذر قرآني"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(arabicCount(1, r.noun), QString::fromUtf8(r.one));
        EXPECT_EQ(arabicCount(2, r.noun), QString::fromUtf8(r.two));
        EXPECT_EQ(arabicCount(7, r.noun), QString::fromUtf8(r.seven));
        EXPECT_EQ(arabicCount(25, r.noun), QString::fromUtf8(r.twentyFive));
        EXPECT_EQ(arabicCount(100, r.noun), QString::fromUtf8(r.hundred));
    }
    // The oblique cases of one and two, as the screens say them after a preposition or a verb.
    EXPECT_EQ(arabicCount(2, nouns::otherCard(), ArabicCase::accusative), QString::fromUtf8("بطاقتين أخريين"));
    EXPECT_EQ(arabicCount(2, nouns::star(), ArabicCase::genitive), QString::fromUtf8("نجمتين"));
    EXPECT_EQ(arabicCount(1, nouns::anagram(), ArabicCase::accusative), QString::fromUtf8("تقليبًا واحدًا"));
    // 1642 ends in 42, so noun and adjective both take the accusative; the number itself is not
    // part of the result.
    EXPECT_EQ(arabicWordAfterNumber(1642, nouns::quranicRoot()), QString::fromUtf8("جذرًا قرآنيًا"));
}

// The rules of number agreement, over every noun the app counts: which form follows each number
// (written by hand here, not taken from ICU), with one and two said by the word alone.
TEST(ArabicCountTest, EveryNounFollowsTheRulesAtEachNumber) {
    // The enumerators index the forms array in the loop below, so their order must match it: dual
    // sits at index 1 for two, accusative at 3, singular at 4.
    enum Form { one, two, plural, accusative, singular };
    // 101, 102 and 1002 take the singular after their digits; only the exact numbers 1 and 2 are
    // said by the word alone.
    const std::pair<qint64, Form> rules[] = {
        {0, accusative},  {1, one},          {2, two},           {3, plural},       {10, plural},    {11, accusative},
        {99, accusative}, {100, singular},   {101, singular},    {102, singular},   {103, plural},   {110, plural},
        {111, accusative}, {199, accusative}, {200, singular},   {1000, singular},  {1002, singular}, {1003, plural},
        {1642, accusative},
    };
    // Each pair holds a reference, not a copy, so the noun a function hands back must outlive this
    // statement. The list is kept by hand: a noun left out of it is not checked against the rules.
    const std::pair<const char*, const ArabicNoun&> all[] = {
        {"root", nouns::root()},           {"verse", nouns::verse()},         {"surah", nouns::surah()},
        {"word", nouns::word()},           {"topic", nouns::topic()},         {"round", nouns::round()},
        {"day", nouns::day()},             {"week", nouns::week()},           {"month", nouns::month()},
        {"year", nouns::year()},           {"minute", nouns::minute()},       {"hour", nouns::hour()},
        {"game", nouns::game()},           {"page", nouns::page()},           {"form", nouns::form()},
        {"question", nouns::question()},   {"point", nouns::point()},         {"certificate", nouns::certificate()},
        {"group", nouns::group()},         {"repetition", nouns::repetition()}, {"place", nouns::place()},
        {"person", nouns::person()},       {"type", nouns::type()},           {"stage", nouns::stage()},
        {"dhikr", nouns::dhikr()},         {"second", nouns::second()},       {"team", nouns::team()},
        {"star", nouns::star()},           {"card", nouns::card()},           {"anagram", nouns::anagram()},
        {"move", nouns::move()},           {"pair", nouns::pair()},           {"index", nouns::index()},
        {"occurrence", nouns::occurrence()}, {"recurrence", nouns::recurrence()}, {"match", nouns::match()},
        {"letter", nouns::letter()},       {"share", nouns::share()},         {"newRoot", nouns::newRoot()},
        {"otherRoot", nouns::otherRoot()}, {"remainingRoot", nouns::remainingRoot()}, {"otherCard", nouns::otherCard()},
        {"quranicRoot", nouns::quranicRoot()}, {"dueRoot", nouns::dueRoot()},
    };
    for (const auto& [name, noun] : all) {
        const QString forms[] = {noun.one, noun.dual, noun.plural, noun.accusative, noun.singular};
        for (const auto& [n, form] : rules) {
            // For 103 the rule is plural, giving "103 " followed by noun.plural; for 2 it is two,
            // giving noun.dual with no digits.
            const QString expected = form == one || form == two ? forms[form] : QString::number(n) + QLatin1Char(' ') + forms[form];
            EXPECT_EQ(arabicCount(n, noun), expected) << name << " " << n;
            // Alone, one is the bare word; after a written number, one and two take the singular.
            EXPECT_EQ(arabicCount(n, noun.alone()), n == 1 ? noun.singular : expected) << name << " " << n;
            const QString after = form == one || form == two ? noun.singular : forms[form];
            EXPECT_EQ(arabicWordAfterNumber(n, noun), after) << name << " " << n;
        }
    }
    // The forms the rows above stand on, for the nouns this pass brought in.
    EXPECT_EQ(arabicCount(7, nouns::letter()), QString::fromUtf8("7 أحرف"));
    EXPECT_EQ(arabicCount(25, nouns::letter()), QString::fromUtf8("25 حرفًا"));
    EXPECT_EQ(arabicCount(2, nouns::share()), QString::fromUtf8("مشاركتان"));
    EXPECT_EQ(arabicCount(7, nouns::share()), QString::fromUtf8("7 مشاركات"));
    // The bare form from alone() changes what is said for one only; two still follows the
    // grammatical case, here ساعتين.
    EXPECT_EQ(arabicCount(2, nouns::hour().alone(), ArabicCase::genitive), QString::fromUtf8("ساعتين"));
}

namespace {

// A count glued to an Arabic word outside the helper: a number formatted on the spot and then a
// literal that starts with an Arabic word, or a literal that writes "%1" before one.
struct GluedCount {
    // Bare file name without its directory, as the exemption keys are built from it.
    QString file;
    // Counted from 1, at the place where the match begins, even if the match runs on to a later
    // line.
    int line;
    // Leading Arabic word of the phrase; the exemption lists are looked up by it.
    QString word;
    // Literal's text from that word up to the closing quote, for the failure message.
    QString phrase;
};

QList<GluedCount> gluedCounts(const QString& file, const QString& source) {
    // Matches a formatting call, a plus sign and a literal whose first non-space character is an
    // Arabic letter. The call's arguments may contain one nested level of parentheses, and an
    // opening "(condition ?" may precede the literal. The patterns are static so that they are
    // compiled once rather than for each source file.
    static const QRegularExpression formatted(QStringLiteral(
        R"re((?:QString::number|\b\w*[nN]umbers?|\w+::format|\.toString)\((?:[^()]|\([^()]*\))*\)\s*\+\s*(?:\(\s*[\w.()]+\s*\?\s*)?(?:QStringLiteral\(|QString::fromUtf8\(|u)?"\s*([\x{0621}-\x{064A}][^"\n]*)")re"));
    // Needs white space between the placeholder and the Arabic letter, so "%1:" before a word is
    // not a hit.
    static const QRegularExpression placed(QStringLiteral(R"re("[^"\n]*%\d+\s+([\x{0621}-\x{064A}][^"\n]*)")re"));
    // Also accepts vowel marks and dots, so تمكّن and م.ث are taken whole and can equal their
    // entries in the exemption lists.
    static const QRegularExpression firstWord(QStringLiteral(R"re(^[\x{0621}-\x{0652}\x{0670}.]+)re"));
    QList<GluedCount> found;
    for (const QRegularExpression* re : {&formatted, &placed})
        for (auto m = re->globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            const QString phrase = hit.captured(1);
            found.append({file, int(source.left(hit.capturedStart()).count(QLatin1Char('\n'))) + 1,
                          firstWord.match(phrase).captured(0), phrase});
        }
    return found;
}

}  // namespace

// A word in the first list is let through in every file; an entry in the second, written as file
// name, colon and word, only in files of that name. Renaming such a file therefore ends its
// exemption until the key is changed too.
TEST(ArabicCountTest, NoCountIsGluedToANounOutsideTheHelper) {
    // Words that may follow a bare number without being its counted noun: prepositions, adverbs,
    // verbs and abbreviated units.
    const QSet<QString> notNouns{"من", "في", "على", "لكل", "مقابل", "وردت", "اليوم", "هذا", "للمستوى",
                                 "هـ", "م", "ث", "م.ث", "بايت"};
    // Phrases whose words keep one form for every count.
    const QSet<QString> allowed{
        // The card's spoken label gives each stage's name after its count.
        "level_donut_card.widget.cpp:قراءة", "level_donut_card.widget.cpp:فهم", "level_donut_card.widget.cpp:تمكّن",
        // A conversation's relative time keeps its noun in one form.
        "conversations_sheet.widget.cpp:دقيقة", "conversations_sheet.widget.cpp:ساعة", "conversations_sheet.widget.cpp:يوم",
        // So does the count of a theme's adhkar rows.
        "adhkar_browser.widget.cpp:ذكر"};
    // The scan finds a glued count where there is one.
    ASSERT_EQ(gluedCounts("x.cpp", QStringLiteral("QString::number(n) + QStringLiteral(\" جذور\")")).size(), 1);
    ASSERT_EQ(gluedCounts("x.cpp", QStringLiteral("QStringLiteral(\"تعلمت %1 جذور\").arg(n)")).size(), 1);
    // Covers a call with parentheses inside its argument and a literal that starts on the next
    // line.
    ASSERT_EQ(gluedCounts("x.cpp", QStringLiteral("gameNumber(s.size()) +\n    QStringLiteral(\" نقطة\")")).size(), 1);
    // Covers a literal chosen by a condition, where a bracket and a question mark stand between
    // the plus sign and the text.
    ASSERT_EQ(gluedCounts("x.cpp", QStringLiteral("QString::number(n) + (topics ? QStringLiteral(\" موضوع\") : x)")).size(), 1);

    QStringList glued;
    int files = 0;
    // Walks the app's source tree with its subdirectories, reading .cpp files only.
    QDirIterator it(testdirs::source() + QStringLiteral("/app"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file ends the test here instead of being passed over, which would leave
        // its phrases unchecked.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        const QString name = QFileInfo(file.fileName()).fileName();
        for (const GluedCount& g : gluedCounts(name, QString::fromUtf8(file.readAll())))
            if (!notNouns.contains(g.word) && !allowed.contains(name + QLatin1Char(':') + g.word))
                glued << QStringLiteral("%1:%2 «%3»").arg(g.file).arg(g.line).arg(g.phrase.left(40));
    }
    // Guards against an empty pass: with a wrong source directory the loop would find no files,
    // and so no glued counts either.
    EXPECT_GT(files, 500);
    // Hits are collected first and reported together, one per line, so a single run shows them
    // all.
    EXPECT_TRUE(glued.isEmpty()) << glued.join(QLatin1Char('\n')).toStdString();
}
