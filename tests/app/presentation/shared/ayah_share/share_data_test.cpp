/*
 * Checks the plain data behind a shared root poster, before anything is drawn. A search result
 * goes through RootShareData::from, which derives the title, letters, stats, top forms and
 * meaning, and separately through rootShareUri, whose link a caller then stores in the data. The
 * remaining tests cover the helpers around that data: markdown stripping, style availability, the
 * choice of a witness verse and the marking of words in it. The two builders below feed these
 * tests, which share no state and may run in any order.
 */
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {

using app::RootSearchResult;
using app::RootShareData;
using app::WordCategory;

// Sets only the three fields that names and links depend on. The others keep their defaults, and
// tests rely on that: the number style stays unavailable for such a record until a test fills in
// the occurrences.
RootSearchResult record(std::optional<qint64> id, QString root, WordCategory category = WordCategory::root) {
    RootSearchResult r;
    r.id = id;
    r.root = root;
    r.category = category;
    return r;
}

// The text is the same for each verse, so tests tell verses apart by verseKey, which is built from
// the two numbers: 2 and 31 give "2:31".
app::QuranAyah verse(int surah, int ayah) {
    app::QuranAyah a;
    a.surah = surah;
    a.ayah = ayah;
    a.verseKey = QStringLiteral("%1:%2").arg(surah).arg(ayah);
    a.uthmani = QStringLiteral("نص");
    return a;
}

struct NameCase {
    const char* what;
    std::optional<qint64> id;
    QString root;
    WordCategory category;
    QString letters, title, fileKey;
    QStringList parts;
    // Compared in encoded form, because a decoded path would hide whether the Arabic letters and
    // the spaces were escaped.
    QByteArray path;  // encoded
    QString type;
};

TEST(RootShareDataFrom, NamesLettersFileKeysAndLinks) {
    const QByteArray rahman = "/roots/" + QUrl::toPercentEncoding(QStringLiteral("الرحمن"));
    // The spaces are part of the expected path: the link carries the root as it was given, while
    // the file key and letters of the same record are trimmed.
    const QByteArray kataba = "/roots/" + QUrl::toPercentEncoding(QStringLiteral(" كتب "));
    // The id is not used alike everywhere. A root with id 512 has it in both the file key and the
    // link, but the name with id 7 has "7" as its file key and its own text in the link. Only the
    // root category gets its letters spaced apart and a word put before them in the title.
    const QList<NameCase> cases = {
        {"root between spaces, no id", std::nullopt, QStringLiteral(" كتب "), WordCategory::root, QStringLiteral("ك ت ب"),
         QStringLiteral("الجذر ك ت ب"), QStringLiteral("كتب"), {QStringLiteral("ك"), QStringLiteral("ت"), QStringLiteral("ب")}, kataba,
         "root"},
        {"root with an id", 512, QStringLiteral("كتب"), WordCategory::root, QStringLiteral("ك ت ب"), QStringLiteral("الجذر ك ت ب"),
         QStringLiteral("512"), {QStringLiteral("ك"), QStringLiteral("ت"), QStringLiteral("ب")}, "/roots/512", "root"},
        {"a name keeps its text", 7, QStringLiteral("الرحمن"), WordCategory::name, QStringLiteral("الرحمن"), QStringLiteral("الرحمن"),
         QStringLiteral("7"), {QStringLiteral("الرحمن")}, rahman, "name"},
        {"a letter", std::nullopt, QStringLiteral("ن"), WordCategory::harf, QStringLiteral("ن"), QStringLiteral("ن"), QStringLiteral("ن"),
         {QStringLiteral("ن")}, "/roots/" + QUrl::toPercentEncoding(QStringLiteral("ن")), "harf"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RootShareData d = RootShareData::from(record(c.id, c.root, c.category), std::nullopt);
        EXPECT_EQ(d.letters, c.letters);
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.fileKey(), c.fileKey);
        EXPECT_EQ(d.letterParts(), c.parts);
        const auto uri = app::rootShareUri(record(c.id, c.root, c.category), QStringLiteral("site.example"));
        // Stops this test here when there is no link, since the lines below dereference it.
        ASSERT_TRUE(uri);
        EXPECT_EQ(uri->scheme(), "https");
        EXPECT_EQ(uri->host(), "site.example");
        EXPECT_EQ(uri->path(QUrl::FullyEncoded).toLatin1(), c.path);
        EXPECT_EQ(QUrlQuery(*uri).queryItemValue("type"), c.type);
    }
}

TEST(RootShareDataFrom, LinkLabelIsHostAndEncodedPathAndAbsentWithoutHost) {
    RootShareData d = RootShareData::from(record(512, QStringLiteral("كتب")), std::nullopt);
    d.shareUri = app::rootShareUri(record(512, QStringLiteral("كتب")), QStringLiteral("site.example"));
    EXPECT_EQ(d.linkLabel(), QStringLiteral("site.example/roots/512"));
    // A host made of blanks counts as no host, so there is no link at all rather than one with an
    // empty host.
    EXPECT_FALSE(app::rootShareUri(record(512, QStringLiteral("كتب")), QStringLiteral("  ")));
    d.shareUri.reset();
    EXPECT_FALSE(d.linkLabel());
    // A text that looks like a path stays one escaped segment.
    const auto odd = app::rootShareUri(record(std::nullopt, QStringLiteral("../x/y")), QStringLiteral("site.example"));
    ASSERT_TRUE(odd);
    // Dots need no escaping but each slash becomes %2F, so "../x/y" can't climb out of /roots/ or
    // add segments to the path.
    EXPECT_EQ(odd->path(QUrl::FullyEncoded), "/roots/..%2Fx%2Fy");
}

// In the first case f1, f2 and f5 tie at 7 and keep their list order, then come f4 with 5 and f0
// with 3. The sixth form, f3 with 1, is dropped because five are kept. Names are checked beside
// counts because the counts alone can't show how a tie was ordered.
TEST(RootShareDataFrom, TopFormsByCountThenListOrder) {
    struct Case {
        QList<qint64> counts;
        QList<qint64> expected;
        QStringList names;
    } cases[] = {
        {{3, 7, 7, 1, 5, 7}, {7, 7, 7, 5, 3}, {"f1", "f2", "f5", "f4", "f0"}},
        {{2, 9}, {9, 2}, {"f1", "f0"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        RootSearchResult r = record(1, QStringLiteral("كتب"));
        for (int i = 0; i < c.counts.size(); ++i) r.formList.append({QStringLiteral("f%1").arg(i), c.counts[i]});
        const RootShareData d = RootShareData::from(r, std::nullopt);
        QList<qint64> counts;
        QStringList names;
        for (const auto& f : d.topForms) counts << f.count, names << f.text;
        EXPECT_EQ(counts, c.expected);
        EXPECT_EQ(names, c.names);
    }
}

TEST(RootShareDataFrom, StatsMeaningTopicAndWitness) {
    RootSearchResult r = record(3, QStringLiteral("علم"));
    r.occurrencesCount = 854;
    r.uniqueAyahsCount = 700;
    r.nounLemmasCount = 0;
    // Mixes a heading, a Windows line end, bold marks and underscores. The meaning expected below
    // comes from this text, although semanticMeanings is filled as well, so this text takes
    // precedence.
    r.lisan = QStringLiteral("## عنوان\r\nكلمة **مهمة** و_مسطرة_ و_داخل");
    r.semanticMeanings = {QStringLiteral("المعرفة"), QStringLiteral("اليقين")};
    // The first entry has its flag false and the second true. The topic line expected below is
    // built from the second, so the flag decides and not the position in the list.
    r.rootTopicRoots = {{1, QStringLiteral("الأول"), false, QStringLiteral("كلمة")}, {2, QStringLiteral("العلم"), true, QStringLiteral("عليم")}};
    const RootShareData d = RootShareData::from(r, verse(2, 31));
    // An assertion that ends the test, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(d.stats.size(), 3);
    EXPECT_EQ(d.stats[0].label, QStringLiteral("تكرار"));
    EXPECT_EQ(d.stats[0].value, 854);
    EXPECT_TRUE(d.stats[2].muted);
    EXPECT_EQ(d.meaning, QStringLiteral("عنوان\nكلمة مهمة ومسطرة وداخل"));
    EXPECT_EQ(d.topicLine, QStringLiteral("من العلم · عليم"));
    EXPECT_EQ(d.occurrences, 854);
    EXPECT_EQ(d.witness->verseKey, "2:31");
    EXPECT_FALSE(d.witnessSurah);

    // A last field of blanks is treated as missing, and the separating dot goes with it.
    r.rootTopicRoots = {{2, QStringLiteral("العلم"), true, QStringLiteral("   ")}};
    EXPECT_EQ(RootShareData::from(r, std::nullopt).topicLine, QStringLiteral("من العلم"));
    r.rootTopicRoots.clear();
    EXPECT_FALSE(RootShareData::from(r, std::nullopt).topicLine);

    const RootShareData copy = d.withWitnessSurah({QStringLiteral("البقرة"), QString()});
    EXPECT_EQ(copy.witnessSurah->name, QStringLiteral("البقرة"));
    RootShareData back = copy;
    // With the surah cleared again the copy must equal the original, which shows that
    // withWitnessSurah changed no other compared field.
    back.witnessSurah.reset();
    EXPECT_EQ(back, d);
}

TEST(StripLightMarkdown, Cases) {
    EXPECT_EQ(app::stripLightMarkdown(QStringLiteral("## رأس الكلام\r\nكلمة **غامقة** و_تحتها_")),
              QStringLiteral("رأس الكلام\nكلمة غامقة وتحتها"));
    // An underscore is dropped even between two letters, so text with underscores in its words
    // doesn't survive unchanged.
    EXPECT_EQ(app::stripLightMarkdown(QStringLiteral("a_b")), QStringLiteral("ab"));
    EXPECT_EQ(app::stripLightMarkdown(std::nullopt), QString());
    // Only a few marks are handled: the leading blanks and the heading marks go, while the list
    // dash, the link and the quotes stay as written.
    EXPECT_EQ(app::stripLightMarkdown(QStringLiteral("  \t### x\n- [link](u) \"q\"")), QStringLiteral("x\n- [link](u) \"q\""));
}

TEST(StylesAndAvailability, LabelsNamesAndRootStyles) {
    EXPECT_EQ(app::styleLabel(app::AyahShareStyle::depthNight), QStringLiteral("العمق الليلي"));
    EXPECT_EQ(app::ayahShareStyleNamed("aurora"), app::AyahShareStyle::aurora);
    EXPECT_FALSE(app::ayahShareStyleNamed("classic"));
    EXPECT_TRUE(app::isDark(app::AyahShareStyle::night));
    EXPECT_FALSE(app::isDark(app::AyahShareStyle::depth));
    RootShareData d = RootShareData::from(record(1, QStringLiteral("كتب")), std::nullopt);
    EXPECT_TRUE(app::availableFor(app::RootShareStyle::stones, d));
    EXPECT_FALSE(app::availableFor(app::RootShareStyle::number, d));
    EXPECT_FALSE(app::availableFor(app::RootShareStyle::forms, d));
    EXPECT_FALSE(app::availableFor(app::RootShareStyle::witness, d));
    // A count of zero still makes the number style available. What matters is that a count is
    // present, not that it is positive.
    d.occurrences = 0;
    d.topForms = {{QStringLiteral("كتب"), 1}};
    d.witness = verse(1, 1);
    EXPECT_TRUE(app::availableFor(app::RootShareStyle::number, d));
    EXPECT_TRUE(app::availableFor(app::RootShareStyle::forms, d));
    EXPECT_TRUE(app::availableFor(app::RootShareStyle::witness, d));
}

// The winner, 1:5, sits under the second key, so the lists of all keys are compared with each
// other. An empty map and a missing one both give no witness.
TEST(EarliestRootWitness, SmallestSurahThenVerse) {
    QMap<QString, QList<app::QuranAyah>> map;
    map.insert(QStringLiteral("a"), {verse(2, 255), verse(2, 30)});
    map.insert(QStringLiteral("b"), {verse(1, 5)});
    EXPECT_EQ(app::earliestRootWitness(map)->verseKey, "1:5");
    EXPECT_FALSE(app::earliestRootWitness(QMap<QString, QList<app::QuranAyah>>{}));
    EXPECT_FALSE(app::earliestRootWitness(std::nullopt));
}

TEST(MushafShareRoot, MatchesNormalisedRootsAndMarksOnlyThisVerse) {
    const RootSearchResult r = record(9, QStringLiteral("أمن"));
    auto word = [](int s, int a, int w, QString base) {
        app::QuranWord q;
        q.surah = s, q.ayah = a, q.word = w, q.base = base;
        return q;
    };
    // For verse 2:3, word 2 matches with a bare alef and word 5 once its blanks and vowel mark are
    // ignored. Word 4 has another root, word 6 has none, and the matching word of 2:4 belongs to
    // another verse. That leaves 2 and 5.
    const QList<app::QuranWord> words = {word(2, 3, 2, QStringLiteral("امن")), word(2, 3, 4, QStringLiteral("كفر")),
                                         word(2, 4, 1, QStringLiteral("أمن")), word(2, 3, 5, QStringLiteral(" أَمن ")),
                                         word(2, 3, 6, QString())};
    const auto d = app::mushafShareRoot(verse(2, 3), r, QStringLiteral("آمن"), words);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->witness->highlightedWords, (QList<int>{2, 5}));
    EXPECT_FALSE(app::mushafShareRoot(verse(2, 3), r, QStringLiteral("  "), words));
    EXPECT_FALSE(app::mushafShareRoot(verse(2, 3), std::nullopt, QStringLiteral("أمن"), words));
    // The chosen root must agree with the search result. Word 4 of this verse does have this root,
    // but the result is for another one, so nothing is returned.
    EXPECT_FALSE(app::mushafShareRoot(verse(2, 3), r, QStringLiteral("كفر"), words));
    // Having no words is no failure: the root and its witness are still returned, only with
    // nothing marked.
    const auto none = app::mushafShareRoot(verse(2, 3), r, QStringLiteral("أمن"), {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->witness->highlightedWords.isEmpty());
}

}  // namespace
