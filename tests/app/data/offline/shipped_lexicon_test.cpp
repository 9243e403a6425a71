// The lexicon content of the shipped seed, read back through the offline readers: short meanings
// with their source, frequency levels, the classical definition sources, the permutation groups
// and the non-Quranic roots asset.

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_seeder.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "tests/support/async.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "test_dirs.h"

using namespace app;
using testing_support::runTask;

namespace {

const QString kAssets = testdirs::data();
// Serves two tests: as the permitted sources of a short meaning, and as the exact set of installed
// definition sources. Adding a work to the seed means extending this list and the count of three
// in the definitions test.
const QStringList kWorks = {QStringLiteral("مقاييس اللغة"), QStringLiteral("مختار الصحاح"),
                            QStringLiteral("المفردات للراغب")};

// Whitespace is removed after normalising, so the length of a key is its number of letters and
// roots written with spaces compare equal to those without. The tests on three-letter roots rely
// on this.
QString key(const QString& text) { return normalizeArabicRoot(text).remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Letters only, hamza forms folded, so that two spellings of one word compare equal.
QString folded(const QString& word) {
    QString out;
    for (QChar c : normalizeArabicForSearch(word)) {
        const char16_t u = c.unicode();
        // Hamza on waw, hamza on yeh and the bare hamza all become a plain alef. This branch must
        // come first, since the range below would otherwise keep them as they are. Characters
        // outside that range, such as vowel marks and digits, are dropped. If the normaliser
        // leaves the ؤ of سؤال in place, the result is ساال.
        if (u == 0x0624 || u == 0x0626 || u == 0x0621) out.append(QChar(0x0627));
        else if (u >= 0x0621 && u <= 0x064A) out.append(c);
    }
    return out;
}

// Returns the word itself plus one variant for each prefix that matches, provided at least two
// letters remain. Prefixes are not stripped repeatedly: والكتاب yields itself, كتاب (without وال)
// and الكتاب (without و). A letter that really belongs to the word can be cut too, as بحر also
// yields حر, which only makes the check on meanings stricter.
QStringList withoutClitics(const QString& word) {
    QStringList out{word};
    for (const char* c : {"وال", "فال", "بال", "لل", "ال", "و", "ف", "ب", "ل"}) {
        const QString p = QString::fromUtf8(c);
        if (word.startsWith(p) && word.size() - p.size() >= 2) out << word.mid(p.size());
    }
    return out;
}

class ShippedLexicon : public testing::Test {
protected:
    void SetUp() override {
        // FAIL returns from SetUp, and GoogleTest then skips the test body but still calls
        // TearDown, where resetting the null db_ does no harm.
        if (!QFileInfo::exists(kAssets + QLatin1Char('/') + QLatin1String(kSeedDatabaseAsset)))
            FAIL() << "the seed database has not been built";
        // Both overrides are in place before the database is created and initialised. The support
        // folder is new for each test, so no state carries over from one to the next.
        setAppSupportDirectoryOverride(support_.path());
        setOfflineAssetRootOverride(kAssets);
        db_ = std::make_unique<OfflineDatabase>();
        runTask(db_->init());
    }
    void TearDown() override {
        // The database goes first, while its support folder still exists and the overrides still
        // point to it.
        db_.reset();
        setAppSupportDirectoryOverride({});
        setOfflineAssetRootOverride({});
    }
    RootSearchResult root(const char* text) {
        // A missing root is recorded as a failure and a default result is returned, so the caller
        // carries on without dereferencing an empty value.
        auto r = runTask(OfflineRootsReader(*db_).loadRootByRootKey(QString::fromUtf8(text)));
        EXPECT_TRUE(r) << text;
        return r.value_or(RootSearchResult{});
    }

    QTemporaryDir support_;
    std::unique_ptr<OfflineDatabase> db_;
};

}  // namespace

TEST_F(ShippedLexicon, CommonRootsCarryAShortMeaningWithItsSource) {
    for (const char* text : {"كتب", "رحم", "قول", "أرض"}) {
        const RootSearchResult r = root(text);
        ASSERT_FALSE(r.semanticMeanings.isEmpty()) << text;
        for (const QString& m : r.semanticMeanings) EXPECT_FALSE(m.trimmed().isEmpty()) << text;
        ASSERT_TRUE(r.semanticMeaningsSource) << text;
        EXPECT_TRUE(kWorks.contains(*r.semanticMeaningsSource)) << text << " " << r.semanticMeaningsSource->toStdString();
    }
    EXPECT_EQ(root("كتب").semanticMeanings, QStringList{QStringLiteral("جمع شيء إلى شيء")});
    // A meaning of several roots keeps one entry per clause.
    EXPECT_GE(root("أمر").semanticMeanings.size(), 2);
    const auto meanings = runTask(OfflineRootsReader(*db_).loadSemanticMeanings());
    EXPECT_GT(meanings.size(), 1400);
    EXPECT_EQ(meanings.value(QStringLiteral("رحم")), QStringLiteral("الرقة والعطف والرأفة"));
}

// A meaning question shows the meaning and asks for the root: no meaning may spell a word of
// the root as the Quran writes it.
TEST_F(ShippedLexicon, NoShortMeaningHoldsAWordOfItsOwnRoot) {
    OfflineRootsReader reader(*db_);
    const auto index = runTask(reader.loadAllRootsForIndex());
    ASSERT_GT(index.size(), 1600);
    int checked = 0;
    for (const RootModel& entry : index) {
        const auto r = runTask(reader.loadRootByRootKey(entry.root.value_or(QString())));
        ASSERT_TRUE(r);
        if (r->semanticMeanings.isEmpty()) continue;
        QSet<QString> words;
        // Collects the forms to look for from the lemmas and from each space-separated part of the
        // surface texts, folded and with prefixes stripped. Words of the meaning are folded but
        // not stripped, so a prefixed word there matches only if that same prefixed form was
        // collected.
        for (const LemmaOccurrence& o : r->lemmaOccurrences) {
            for (const QString& w : withoutClitics(folded(o.lemma))) words.insert(w);
            for (const LemmaOccurrenceHit& h : o.occurrences)
                for (const QString& part : h.surfaceText.value_or(QString()).split(QLatin1Char(' ')))
                    for (const QString& w : withoutClitics(folded(part))) words.insert(w);
        }
        for (const QString& meaning : r->semanticMeanings) {
            for (const QString& word : meaning.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString w = folded(word);
                // Single letters left after folding are too short to count as a word of the root.
                if (w.size() < 2) continue;
                EXPECT_FALSE(words.contains(w)) << entry.root->toStdString() << ": " << meaning.toStdString();
            }
        }
        ++checked;
    }
    // Roots without a meaning are skipped above, so this keeps the test from passing with hardly
    // anything checked.
    EXPECT_GT(checked, 1400);
}

TEST_F(ShippedLexicon, LevelOneHoldsTheMostFrequentRoots) {
    for (const char* text : {"أرض", "يوم", "أيي", "قول"}) EXPECT_EQ(root(text).level, 1) << text;
    OfflineRootsReader reader(*db_);
    // The minimums start at 1 << 30 and the maximum at 0, so the first real value replaces them.
    qint64 leastOfLevel1 = 1 << 30, mostOfLevel2 = 0;
    int level1 = 0;
    qint64 topScore = 1 << 30;
    for (const RootModel& entry : runTask(reader.loadAllRootsForIndex())) {
        const auto r = runTask(reader.loadRootSummaryByRootKey(entry.root.value_or(QString())));
        ASSERT_TRUE(r && r->level && r->scoring) << entry.root->toStdString();
        // A missing count is read as 0, which for a level 1 root would pull the minimum below 20
        // and fail the check after the loop.
        const qint64 count = r->occurrencesCount.value_or(0);
        ASSERT_GE(*r->level, 1);
        ASSERT_LE(*r->level, 4);
        if (*r->level == 1) {
            ++level1;
            leastOfLevel1 = std::min(leastOfLevel1, count);
        }
        if (*r->level == 2) mostOfLevel2 = std::max(mostOfLevel2, count);
        topScore = std::min(topScore, *r->scoring);
    }
    EXPECT_EQ(leastOfLevel1, 20);
    // Together with the line above, this requires the level 2 counts to stay below 20, so the two
    // levels do not overlap. Levels 3 and 4 are checked only for being in range.
    EXPECT_LT(mostOfLevel2, leastOfLevel1);
    EXPECT_GT(level1, 400);
    EXPECT_EQ(topScore, 1);
    EXPECT_EQ(root("قول").scoring, 1);
    // Quick learning offers the easy roots of level 1: the seed has some.
    int easyOfLevel1 = 0;
    // The comparison adds 1 for a level 1 root and 0 for others.
    for (const RootSearchResult& r : runTask(reader.loadEasyRoots())) easyOfLevel1 += r.level == 1;
    EXPECT_GT(easyOfLevel1, 20);
}

TEST_F(ShippedLexicon, TheThreeClassicalWorksAreInstalledDefinitionSources) {
    OfflineDefinitionsReader reader(*db_);
    const auto sources = runTask(reader.loadOfflineSources());
    const auto installed = runTask(reader.loadDownloadedSourceIds());
    QStringList names;
    for (const DefinitionSource& s : sources) {
        names << s.name;
        EXPECT_TRUE(installed.contains(s.id)) << s.name.toStdString();
        EXPECT_TRUE(s.info && s.info->contains(QStringLiteral("تحقيق")) && s.info->contains(QStringLiteral("OpenITI")))
            << s.name.toStdString();
        const auto def = runTask(reader.loadDefinitionForSource(QStringLiteral("كتب"), s.id));
        ASSERT_TRUE(def) << s.name.toStdString();
        EXPECT_GT(def->def.size(), 40) << s.name.toStdString();
    }
    // Both lists are sorted because the order of the sources is not under test. Comparing lists
    // still catches a missing, extra or repeated work.
    names.sort();
    QStringList expected = kWorks;
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(runTask(reader.loadSourceIdsWithDefinitionFor(QStringLiteral("كتب"))).size(), 3);
}

TEST_F(ShippedLexicon, PermutationGroupsAreTopicGroups) {
    const auto groups = runTask(OfflineRootsReader(*db_).loadBundledTopicGroups());
    int permutations = 0;
    const RootTopicGroup* ktb = nullptr;
    // Iterating by reference matters: ktb keeps the address of an element of groups, which
    // outlives the loop, whereas the address of a copy would dangle.
    for (const RootTopicGroup& g : groups) {
        if (g.typeName != QStringLiteral("تقليب")) continue;
        ++permutations;
        EXPECT_GE(g.roots.size(), 2) << g.name.toStdString();
        if (g.roots.contains(QStringLiteral("كتب"))) ktb = &g;
    }
    // An exact figure for the shipped content, so a change to the seed's permutation groups has to
    // be matched here.
    EXPECT_EQ(permutations, 347);
    ASSERT_TRUE(ktb);
    EXPECT_EQ(ktb->name, QStringLiteral("ب ت ك"));
    QStringList members = ktb->roots;
    members.sort();
    EXPECT_EQ(members, (QStringList{QStringLiteral("بتك"), QStringLiteral("كبت"), QStringLiteral("كتب")}));
}

TEST_F(ShippedLexicon, EveryTwoLetterStemOfSeveralRootsIsOneSwapFamily) {
    // What the seed's roots would group into: three-letter keys by their first two letters.
    QMap<QString, QSet<QString>> stems;
    for (const RootModel& r : runTask(OfflineRootsReader(*db_).loadAllRootsForIndex())) {
        const QString k = key(r.root.value_or(QString()));
        // كتب goes under the stem كت. Keys of other lengths are left out, and the set merges roots
        // that normalise to the same key.
        if (k.size() == 3) stems[k.left(2)].insert(k);
    }
    int expected = 0;
    // A stem with a single root is not a family, so no group is expected for it.
    for (const QSet<QString>& members : stems) expected += members.size() >= 2 ? 1 : 0;
    QSet<QString> named;
    for (const RootTopicGroup& g : runTask(OfflineRootsReader(*db_).loadBundledTopicGroups())) {
        if (g.typeName != QStringLiteral("الفصل المعجمي")) continue;
        EXPECT_FALSE(named.contains(g.name)) << g.name.toStdString();
        named.insert(g.name);
        const QSet<QString> members(g.roots.cbegin(), g.roots.cend());
        // An unknown stem gives an empty set, so a group with roots but an invented name fails
        // here. A group for a one-root stem could pass this line, and the total below guards
        // against that.
        EXPECT_EQ(members, stems.value(g.name)) << g.name.toStdString();
    }
    EXPECT_GT(expected, 100);
    EXPECT_EQ(named.size(), expected);
}

TEST_F(ShippedLexicon, NonQuranicRootsAreThreeLettersAndNoneQuranic) {
    QFile file(kAssets + QStringLiteral("/assets/data/non_quranic_roots.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unreadable document ends up as an empty array, over which the loop checks nothing; the
    // exact size at the end catches that.
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("roots")).toArray();
    QSet<QString> quranic;
    // Both lists go through the same key function, so a difference in spelling or spacing cannot
    // hide a root that appears in both.
    for (const RootModel& r : runTask(OfflineRootsReader(*db_).loadAllRootsForIndex())) quranic.insert(key(r.root.value_or(QString())));
    ASSERT_GT(quranic.size(), 1600);
    QSet<QString> seen;
    for (const QJsonValue& v : list) {
        const QString k = key(v.toString());
        EXPECT_EQ(k.size(), 3) << v.toString().toStdString();
        EXPECT_FALSE(quranic.contains(k)) << v.toString().toStdString();
        EXPECT_FALSE(seen.contains(k)) << v.toString().toStdString();
        seen.insert(k);
    }
    EXPECT_EQ(list.size(), 1388);
}
