// The roots records: verse-list filters, the feature filter text, definitions and their sources,
// recent-search and advanced-search records, and the divine-attribute test.
#include "app/data/models/roots/advanced_search.model.h"
#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/roots/filters.model.h"
#include "app/data/models/roots/recent_search.model.h"
#include "app/data/models/roots/root_definition.model.h"
#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QJsonDocument>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {
}  // namespace

// Checks the value records behind the root screens on their own, with no database, service or
// fixture. The filter records are tested for when they count as set, how they compare and hash,
// and which request text or map they produce. The JSON readers are tested both for what they
// tolerate, such as fractional numbers or stray list entries, and for what they refuse by
// throwing. The remaining tests fix the choice and naming of definitions and the notice for divine
// attributes.
TEST(FilterParams, HasDataFollowsEveryField) {
    FilterParams f;
    EXPECT_FALSE(f.hasData());
    // Even "all" counts as set: what matters is that the field is filled, not what it says.
    f.partOfSpeech = "all";
    EXPECT_TRUE(f.hasData());
    FilterParams ranged;
    // The range type is enough by itself, with no surah number given.
    ranged.range.type = FilterRangeType::surah;
    EXPECT_TRUE(ranged.hasData());
    FilterParams context;
    // The text is not trimmed first, so a single space counts as data.
    context.contextText = " ";
    EXPECT_TRUE(context.hasData());
}

TEST(FilterParams, EqualityAndHashAreOrderFreeAndAgree) {
    struct Case {
        QStringList a, b;
        bool equal;
    };
    // The duplicate rows catch a comparison that only looks for each element of one list in the
    // other: every element of {أ, أ} occurs in {أ, ب}, and the lengths match too. Both directions
    // are listed because such a check fails from one side only.
    const QList<Case> cases = {
        {{"كتاب", "كاتب"}, {"كاتب", "كتاب"}, true},
        {{"PERF", "ACT"}, {"ACT", "PERF"}, true},
        {{"أ", "أ"}, {"أ", "ب"}, false},  // duplicates: unequal from either side
        {{"أ", "ب"}, {"أ", "أ"}, false},
        {{"أ"}, {"أ", "أ"}, false},
    };
    for (const auto& c : cases)
        for (int list = 0; list < 4; ++list) {
            FilterParams x, y;
            // Parallel pointers to the four list fields let every case run on each of them, with
            // the other three left empty.
            QStringList* lx[] = {&x.nounForms, &x.verbForms, &x.conjugations, &x.featureCodes};
            QStringList* ly[] = {&y.nounForms, &y.verbForms, &y.conjugations, &y.featureCodes};
            *lx[list] = c.a;
            *ly[list] = c.b;
            EXPECT_EQ(x == y, c.equal) << c.a.join(',').toStdString() << " / " << c.b.join(',').toStdString();
            EXPECT_EQ(y == x, c.equal);
            // Hashes are compared for equal values only, as unequal ones are free to collide.
            if (x == y) {
                EXPECT_EQ(x.hashCode(), y.hashCode());
            }
        }
    FilterParams x, y;
    // The nested range takes part in equality, so a juz set on one side alone makes the filters
    // differ.
    y.range.juz = 2;
    EXPECT_FALSE(x == y);
    x.range.juz = 2;
    EXPECT_TRUE(x == y);
    EXPECT_EQ(x.hashCode(), y.hashCode());
}

TEST(FilterParams, DeepCopySharesNothing) {
    FilterParams f;
    f.nounForms = {"كتاب"};
    f.range.type = FilterRangeType::ayah;
    f.range.toAyah = 7;
    auto copy = f.deepCopy();
    // Equality is checked before any change, to show that the copy is complete and not merely
    // separate.
    EXPECT_TRUE(*copy == f);
    copy->nounForms << "كاتب";
    // A list and the nested range are both changed, since either could be shared while the other
    // is copied.
    copy->range.toAyah = 9;
    EXPECT_EQ(f.nounForms, QStringList{"كتاب"});
    EXPECT_EQ(f.range.toAyah, 7);
}

TEST(FilterRange, ToMapByType) {
    FilterRange r;
    r.surah = 2;
    r.fromAyah = 5;
    r.toSurah = 3;
    r.toAyah = 10;
    r.juz = 30;
    // Every number is filled in but no type is chosen, and the result is empty: the type alone
    // decides which fields are used.
    EXPECT_FALSE(r.toMap());
    r.type = FilterRangeType::ayah;
    // Each end is written as surah:ayah, so surah 2 with ayah 5 becomes "2:5" and surah 3 with
    // ayah 10 becomes "3:10".
    EXPECT_EQ(*r.toMap(), (QMap<QString, QString>{{"ayah_from", "2:5"}, {"ayah_to", "3:10"}}));
    r.type = FilterRangeType::part;
    EXPECT_EQ(*r.toMap(), (QMap<QString, QString>{{"juz", "30"}}));
    r.type = FilterRangeType::surah;
    r.surah = 18;
    // Only the starting surah is sent here; the end surah and the ayahs set above are ignored.
    EXPECT_EQ(*r.toMap(), (QMap<QString, QString>{{"surahs", "18"}}));
}

TEST(FeatureContains, FromScreenKeepsCodesOfThePartOfSpeech) {
    // PERF is repeated and 7 is not text: the repeat must collapse to one entry and the number
    // must be passed over.
    const QVariantList codes{"PERF", "ACT", "PERF", 7};
    const auto verb = FeatureContainsModel::fromScreen(codes, "V", {});
    EXPECT_EQ(verb.tense, QStringList{"PERF"});
    EXPECT_EQ(verb.voice, QStringList{"ACT"});
    // Verb codes are dropped for a noun and also when the part of speech is empty, so no filter
    // reaches a word type it does not fit.
    for (const QString pos : {"N", ""}) {
        const auto noun = FeatureContainsModel::fromScreen(codes, pos, {});
        EXPECT_TRUE(noun.tense.isEmpty() && noun.voice.isEmpty() && noun.mood.isEmpty() && noun.nounCase.isEmpty() &&
                    noun.participle.isEmpty() && noun.definiteness.isEmpty());
    }
    // A code that no list knows is ignored without an error.
    EXPECT_TRUE(FeatureContainsModel::fromScreen(QStringList{"XYZ"}, "N", {}).nounCase.isEmpty());
}

TEST(FeatureContains, TextPutsDefinitenessBeforeCaseAndParticiple) {
    const auto model = FeatureContainsModel::fromScreen(QStringList{"NOM", "VN", "DEF"}, "N", {"كتاب"});
    // The codes went in as NOM, VN, DEF, yet definiteness is written first, then case, then
    // participle. The string is compared exactly, including the space after "ROOT:" that "LEM:"
    // does not have.
    EXPECT_EQ(FeatureService::buildFeatureContains("كتب", model), QStringLiteral("ROOT: كتب,LEM:كتاب,DEF:DEF,NOM,VN"));
    // An empty model leaves the root alone, with no trailing comma.
    EXPECT_EQ(FeatureService::buildFeatureContains("كتب", FeatureContainsModel{}), QStringLiteral("ROOT: كتب"));
}

TEST(FeatureContains, LabelsFollowTheTableOrder) {
    // GEN is passed first, but the label of IND comes out first, so the order of the table decides
    // and not that of the argument.
    EXPECT_EQ(FeatureContainsModel::resolveFeatureValues({"GEN", "IND"}), (QStringList{"مرفوع", "مجرور"}));
    EXPECT_TRUE(FeatureContainsModel::resolveFeatureValues({"NOPE"}).isEmpty());
    // Repeats are not collapsed here, unlike in fromScreen: PERF given twice yields two labels.
    EXPECT_EQ(FeatureContainsModel::resolveFeatureValues({"PERF", "PERF"}).size(), 2);
}

TEST(RootDefinitions, V3ItemGivesOneDefinitionPerSource) {
    // The 5 among the sources and the "x" among the definitions are not objects and are skipped,
    // which leaves two sources and so two definitions.
    const auto defs = RootDefinitionModel::v3SearchItem(jsonObject(R"({"root":"كتب",
        "sources":[{"id":1,"name":"لسان","slug":"lisan"},{"id":2,"name":"خاص","slug":"tavrel","order":2.7}, 5],
        "def":[{"sourceId":1,"def":"أول"},{"sourceId":"2","def":"نص"},{"sourceId":1,"def":"ثان"}, "x"]})"));
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].def, "ثان");  // a later entry of the same id wins
    EXPECT_EQ(defs[0].root, "كتب");
    // The item carries no id for the definition itself, so the field stays empty and is not filled
    // from the source id.
    EXPECT_FALSE(defs[0].id);
    // Source 2 is still listed, with empty text, because its only entry names it by the string
    // "2".
    EXPECT_EQ(defs[1].def, "");  // a text id is not an id
    // An order of 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(defs[1].source.order, 2);
    EXPECT_THROW(RootDefinitionModel::v3SearchItem(jsonObject(R"({"sources":[{"id":1,"slug":"x"}]})")), std::exception);
}

TEST(RootDefinitions, PreferredDefinition) {
    auto def = [](const char* slug, const char* text, const char* name = "n") {
        return RootDefinitionModel{std::nullopt, "علم", text, DefinitionSource{1, name, slug}};
    };
    const QList<RootDefinitionModel> defs = {def("lisan", "لسان"), def("fav", "  "), def("comprehensive-meaning", "جامع")};
    // The favourite source has only spaces as text, so it is passed over for the comprehensive
    // meaning, although lisan stands first in the list.
    EXPECT_EQ(preferredRootDefinition(defs, QString("fav"))->source.slug, "comprehensive-meaning");
    // A favourite that has text wins over the comprehensive meaning.
    EXPECT_EQ(preferredRootDefinition(defs, QString("lisan"))->source.slug, "lisan");
    // The comprehensive meaning is also known by its name, with the padding ignored, even when the
    // slug is something else.
    EXPECT_EQ(preferredRootDefinition({def("lisan", "ل"), def("x", "ج", " المعنى الجامع للجذور ")}, std::nullopt)->source.slug, "x");
    EXPECT_EQ(preferredRootDefinition({def("lisan", "ل")}, std::nullopt)->source.slug, "lisan");
    // Blank definitions are never chosen, not even for the favourite slug, so callers must expect
    // an empty result.
    EXPECT_FALSE(preferredRootDefinition({def("lisan", ""), def("b", " ")}, QString("lisan")));
}

TEST(RootDefinitions, DisplayNameMarksTheMakersSources) {
    DefinitionSource s{1, "  المعنى الجامع ", "c"};
    // The category decides the mark, and its trailing space must not prevent the match.
    s.category = QStringLiteral("إنتاج منصة Tavrel ");
    EXPECT_TRUE(DefinitionSourceDisplay::isTavrelProduced(s));
    EXPECT_EQ(DefinitionSourceDisplay::displayName(s), QStringLiteral("المعنى الجامع (خاص)"));
    s.category.reset();
    // Without the category the suffix goes, but the name is still trimmed.
    EXPECT_EQ(DefinitionSourceDisplay::displayName(s), QStringLiteral("المعنى الجامع"));
}

TEST(RootDefinitions, SemanticFieldSource) {
    const auto d = semanticFieldDefinition("علم");
    // Only the root comes from the caller; the id, the text and the source are fixed values.
    EXPECT_EQ(d.id, -1);
    EXPECT_EQ(d.root, "علم");
    EXPECT_EQ(d.def, "المرادفات");
    EXPECT_EQ(d.source.slug, "synonyms");
    EXPECT_EQ(d.source.order, 5);
    // The long description is compared at its two ends only, so the wording between them is not
    // checked.
    EXPECT_TRUE(d.source.info->startsWith(QStringLiteral("المجال الدلالي للجذور: \n\nينطلق من النظائر")));
    EXPECT_TRUE(d.source.info->endsWith(QStringLiteral("التي تميّز الجذر عن غيره.\n")));
}

TEST(RecentSearchRecord, JsonRoundTripAndUnknownCategory) {
    const RecentSearch r{"علم", WordCategory::harf};
    EXPECT_EQ(RecentSearch::fromJson(r.toJson()), r);
    // The category is stored by its name, so renaming the value would make saved searches
    // unreadable.
    EXPECT_EQ(r.toJson().value("category").toString(), "harf");
    EXPECT_THROW(RecentSearch::fromJson(jsonObject(R"({"query":"علم"})")), std::exception);
    // An unknown category throws just as a missing one does; no default is put in its place.
    EXPECT_THROW(RecentSearch::fromJson(jsonObject(R"({"query":"علم","category":"letter"})")), std::exception);
}

TEST(AdvancedSearchRecord, ReadsTruncatedNumbers) {
    // Ids may arrive as fractions and are truncated: 2.0 gives 2 and 255.7 gives 255, not 256.
    const auto r = AdvancedSearchResult::fromJson(jsonObject(R"({"surah_id":2.0,"ayah_id":255.7,"roots":["علم"]})"));
    EXPECT_EQ(r.surahId, 2);
    EXPECT_EQ(r.ayahId, 255);
    EXPECT_EQ(AdvancedSearchResult::fromJson(r.toJson()), r);
    // The list of roots is required, so a record without it throws.
    EXPECT_THROW(AdvancedSearchResult::fromJson(jsonObject(R"({"surah_id":2,"ayah_id":1})")), std::exception);
}

TEST(DivineAttributes, OnlyRootEntriesOfTheSet) {
    RootSearchResult r;
    // The padding must be ignored for the root to be found in the set.
    r.root = QStringLiteral(" رحم ");
    EXPECT_TRUE(carriesDivineAttributesNotice(&r));
    // The same root under the category of names gets no notice, so the category is tested as well
    // as the root.
    r.category = WordCategory::name;
    EXPECT_FALSE(carriesDivineAttributesNotice(&r));
    r.category = WordCategory::root;
    r.root = QStringLiteral("كتب");
    EXPECT_FALSE(carriesDivineAttributesNotice(&r));
    // A result without a root, like a null pointer below, gives false, so callers need not check
    // first.
    r.root.reset();
    EXPECT_FALSE(carriesDivineAttributesNotice(&r));
    EXPECT_FALSE(carriesDivineAttributesNotice(nullptr));
}

TEST(LemmasRecord, FromJsonRequiresTheCounts) {
    // The verb conjugations are left out and accepted, but both counts are present, even the one
    // that is 0.
    const auto l = Lemmas::fromJson(jsonObject(R"({"root":"كتب","noun_lemmas":["كتاب"],"verb_lemmas":["كتب"],
        "noun_lemmas_conjugations":{"كتاب":["الكتاب","كتابا"]},"noun_lemmas_conjugations_count":2,
        "verb_lemmas_conjugations_count":0})"));
    EXPECT_EQ(l.root, "كتب");
    ASSERT_EQ(l.nounLemmasConjugations.size(), 1u);
    // The JSON object becomes a list of pairs, each holding a lemma and its forms.
    EXPECT_EQ(l.nounLemmasConjugations[0].second, (QStringList{"الكتاب", "كتابا"}));
    EXPECT_EQ(l.nounConjugationsCount, 2);
    EXPECT_THROW(Lemmas::fromJson(jsonObject(R"({"root":"كتب"})")), std::exception);
}
