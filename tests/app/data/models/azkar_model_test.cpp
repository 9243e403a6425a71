// The azkar records: the count rule, grouping by trimmed name in first-seen order, the category
// table matched exactly (presentation forms included), "misc" for the rest, the fixed themes and
// sections, the process cache, failed loads, the tally, and the shipped asset itself.
#include "app/data/models/azkar.model.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/async.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;
using testing_support::runTask;

namespace {

// The cache and the asset path belong to AzkarData as a whole and outlive a test, so they are
// reset around each one. The path must not stay set either, since it points into a temporary
// directory that is deleted with the fixture.
class AzkarDataTest : public ::testing::Test {
protected:
    void SetUp() override { AzkarData::resetForTesting(); }
    void TearDown() override {
        AzkarData::resetForTesting();
        AzkarData::setAssetPathForTesting({});
    }
    // The counter gives each call a new file name, so an earlier file is never overwritten. The
    // QFile closes as the function returns, which puts the bytes on disk before a load opens the
    // path.
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("azkar-%1.json").arg(++files));
        QFile f(path);
        // ASSERT_TRUE cannot be used here because the function returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray json(const QJsonArray& items) { return QJsonDocument(items).toJson(); }
    // Searches the sections in order and returns null for an unknown id. Most callers use the
    // result at once, so a theme that disappeared would show up as a crash and not as a failed
    // check.
    static AzkarThemePtr theme(const AzkarSections& s, const QString& id) {
        for (const AzkarSection& section : *s)
            for (const AzkarThemePtr& t : section.themes)
                if (t->id == id) return t;
        return nullptr;
    }
    QTemporaryDir dir;
    int files = 0;
};

// An undefined count leaves the key out altogether, while a null count is written as an explicit
// null. The tests need both forms.
QJsonObject item(const QJsonValue& category, const QJsonValue& count, const QJsonValue& dhikr = QStringLiteral("ذكر")) {
    QJsonObject o{{"category", category}, {"dhikr", dhikr}};
    if (!count.isUndefined()) o.insert("count", count);
    return o;
}

}  // namespace

TEST_F(AzkarDataTest, CountRule) {
    struct Case {
        QJsonValue value;
        int count;
    };
    // A whole number of at least 1 is kept, whether it comes as a number or as a text with spaces
    // around it: " 3 " gives 3. Everything else becomes 1, including 0, negatives, fractions,
    // booleans and a missing value, so an item can always be counted at least once.
    const Case cases[] = {
        {QStringLiteral("7"), 7}, {7, 7},           {QStringLiteral(" 3 "), 3}, {0, 1},
        {-2, 1},                  {QStringLiteral("1.5"), 1}, {1.5, 1}, {QJsonValue::Null, 1},
        {QJsonValue::Undefined, 1}, {QStringLiteral("abc"), 1}, {QStringLiteral(""), 1}, {QStringLiteral("0"), 1},
        {QStringLiteral("-4"), 1}, {100, 100},     {true, 1},
    };
    // A QJsonDocument cannot hold a lone value, so the value is wrapped in an array to be printed
    // on failure.
    for (const Case& c : cases) EXPECT_EQ(AzkarData::countOf(c.value), c.count) << QJsonDocument(QJsonArray{c.value}).toJson().constData();
}

TEST_F(AzkarDataTest, FixtureGroupsByTrimmedNameIntoThemesAndSections) {
    // Some letters here are presentation forms, which have code points of their own. The name
    // looks like the plain spelling used further down but is a different string.
    const QString presentationForm = QString::fromUtf8("كفارة اﻟﻤﺠلس");  // the table's spelling
    // Eight items make six categories, since two names come twice: two land in "daily", one in
    // "home" and three in "misc".
    const QJsonArray items{
        item(" أذكار النوم ", "7", " نص أول "),
        item("أذكار الصباح", 7),
        item("اسم لا يعرفه الجدول", " 3 "),
        item("أذكار النوم", 0),
        item(presentationForm, -2),
        item("كفارة المجلس", "1.5"),  // plain letters: not the table's name
        item(QJsonValue::Null, QJsonValue::Null, QJsonValue::Null),
        item("أذكار الصباح", QJsonValue::Undefined),
    };
    const AzkarSections s = AzkarData::parse(json(items));
    // The loop below indexes five sections, so a wrong size has to end the test here.
    ASSERT_EQ(s->size(), 5);
    const QStringList titles{"اليومية", "الطهارة والبيت", "الأدعية", "الحياة", "أخرى"};
    int themes = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*s)[i].title, titles[i]);
        EXPECT_EQ((*s)[i].themes.size(), 3);
        themes += int((*s)[i].themes.size());
    }
    EXPECT_EQ(themes, 15);
    EXPECT_EQ((*s)[4].themes[2]->id, "misc");
    EXPECT_EQ((*s)[1].themes[2]->id, "family");

    const AzkarThemePtr daily = theme(s, "daily");
    ASSERT_EQ(daily->categories.size(), 2);
    // First seen first: the sleeping azkar (trimmed) before the morning ones.
    EXPECT_EQ(daily->categories[0]->title, "أذكار النوم");
    // The name with spaces and the one without share a category, and its items keep the order of
    // the file. The counts are "7" read as 7, and 0 raised to 1.
    ASSERT_EQ(daily->categories[0]->items.size(), 2);
    EXPECT_EQ(daily->categories[0]->items[0].text, "نص أول");
    EXPECT_EQ(daily->categories[0]->items[0].count, 7);
    EXPECT_EQ(daily->categories[0]->items[1].count, 1);
    EXPECT_EQ(daily->categories[1]->items[0].count, 7);
    EXPECT_EQ(daily->categories[1]->items[1].count, 1);
    EXPECT_EQ(daily->color, QColor(0xF5, 0x9E, 0x0B));
    EXPECT_EQ(daily->emoji, QString::fromUtf8("🌅"));

    const AzkarThemePtr home = theme(s, "home");
    ASSERT_EQ(home->categories.size(), 1);
    EXPECT_EQ(home->categories[0]->title, presentationForm);
    EXPECT_EQ(home->categories[0]->items[0].count, 1);

    // The order is again first seen first: the unknown name, the plain spelling that misses the
    // table, then the null name, which becomes an empty title. A null text also becomes an empty
    // one.
    const AzkarThemePtr misc = theme(s, "misc");
    ASSERT_EQ(misc->categories.size(), 3);
    EXPECT_EQ(misc->categories[0]->title, "اسم لا يعرفه الجدول");
    EXPECT_EQ(misc->categories[0]->items[0].count, 3);
    EXPECT_EQ(misc->categories[1]->title, "كفارة المجلس");
    EXPECT_EQ(misc->categories[2]->title, "");
    EXPECT_EQ(misc->categories[2]->items[0].text, "");

    // A theme that received no category is still present, so the sections have the same shape
    // whatever the data holds.
    EXPECT_TRUE(theme(s, "weather")->categories.isEmpty());
    EXPECT_FALSE(theme(s, "prayer")->hasCounter());
    EXPECT_TRUE(theme(s, "daily")->hasCounter());
    // The aeroplane is followed by the variation selector U+FE0F, which asks for the coloured
    // emoji form. Both code units are part of the expected string.
    EXPECT_EQ(theme(s, "travel")->emoji, QString::fromUtf16(u"\u2708\uFE0F"));
}

TEST_F(AzkarDataTest, WrongShapesFailTheLoadAndCacheNothing) {
    // A null name or text was accepted above as empty. A number, a list or an object in the same
    // place fails the whole load, as does a top level that is not a list.
    const QByteArray bad[] = {
        QByteArray("not json"),
        QByteArray("{\"category\": \"x\"}"),
        json({QJsonValue(3)}),
        json({item("أذكار النوم", 1, 42)}),          // a number as the text
        json({item(QJsonArray{"x"}, 1)}),              // a list as the name
        json({item("أذكار النوم", 1, QJsonObject{})}),  // an object as the text
    };
    for (const QByteArray& bytes : bad) {
        AzkarData::setAssetPathForTesting(write(bytes));
        EXPECT_ANY_THROW(runTask(AzkarData::load())) << bytes.constData();
        // Had a failed load left something in the cache, the later calls would answer from it and
        // never read the corrected file.
        EXPECT_EQ(AzkarData::cached(), nullptr);
    }
    AzkarData::setAssetPathForTesting(dir.filePath("missing.json"));
    EXPECT_ANY_THROW(runTask(AzkarData::load()));
    // The next call tries again and succeeds.
    AzkarData::setAssetPathForTesting(write(json({item("أذكار الصباح", 3)})));
    // Nothing is reset between the failures and this call, so it also shows that a failure does
    // not block the next attempt.
    EXPECT_NE(runTask(AzkarData::load()), nullptr);
}

TEST_F(AzkarDataTest, LoadIsCachedForTheProcessAsTheSameRecords) {
    AzkarData::setAssetPathForTesting(write(json({item("أذكار الصباح", 3)})));
    const AzkarSections first = runTask(AzkarData::load());
    // Even with the file gone, later calls answer from the cache with the same objects.
    AzkarData::setAssetPathForTesting(dir.filePath("gone.json"));
    const AzkarSections second = runTask(AzkarData::load());
    // Compares addresses, not contents. The tally is kept per category record, so a load that
    // built equal but new records would make its counts start again from 0.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(theme(first, "daily").get(), theme(second, "daily").get());
    EXPECT_EQ(theme(first, "daily")->categories[0].get(), theme(second, "daily")->categories[0].get());
}

TEST_F(AzkarDataTest, TallyIsPerCategoryRecord) {
    // Parsing the same bytes twice gives equal contents in separate records, which is what the
    // tally has to tell apart.
    const AzkarSections s = AzkarData::parse(json({item("أذكار الصباح", 3)}));
    const AzkarSections t = AzkarData::parse(json({item("أذكار الصباح", 3)}));
    const AzkarCategoryPtr a = theme(s, "daily")->categories[0];
    const AzkarCategoryPtr b = theme(t, "daily")->categories[0];
    AzkarTally tally;
    // The first access creates the counts of this record, starting at 0, and returns them by
    // reference so that the increment stays.
    tally.of(a)[0] += 1;
    EXPECT_EQ(&tally.of(a), &tally.of(a));
    EXPECT_NE(&tally.of(a), &tally.of(b));  // same title, another record
    EXPECT_EQ(tally.countOf(a.get(), 0), 1);
    EXPECT_EQ(tally.countOf(b.get(), 0), 0);
    // The category has a single item, so index 5 is out of range and reads as 0.
    EXPECT_EQ(tally.countOf(a.get(), 5), 0);
}

TEST_F(AzkarDataTest, TheShippedAssetPutsEveryItemInATheme) {
    const QString shipped = (testdirs::data() + QStringLiteral("/assets/data/azkar.json"));
    ASSERT_TRUE(QFile::exists(shipped)) << "build the data assets first";
    AzkarData::setAssetPathForTesting(shipped);
    const AzkarSections s = runTask(AzkarData::load());
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counts the entries straight from the file, without AzkarData. A lost item would make the sum
    // below smaller than this, and one placed in two themes would make it larger.
    const qsizetype total = QJsonDocument::fromJson(f.readAll()).array().size();
    qsizetype items = 0;
    int categories = 0;
    for (const AzkarSection& section : *s)
        for (const AzkarThemePtr& t : section.themes)
            for (const AzkarCategoryPtr& c : t->categories) {
                ++categories;
                items += c->items.size();
                EXPECT_FALSE(c->title.isEmpty());
                for (const Dhikr& d : c->items) {
                    EXPECT_FALSE(d.text.isEmpty());
                    EXPECT_GE(d.count, 1);
                }
            }
    EXPECT_EQ(items, total);
    // The equality above would also hold for a truncated or empty asset, so lower bounds are
    // needed as well.
    EXPECT_GT(total, 300);
    EXPECT_GT(categories, 130);
    // The names the table knows all land in their themes: only a few go to "misc".
    EXPECT_LE(theme(s, "misc")->categories.size(), 12);
    EXPECT_FALSE(theme(s, "daily")->categories.isEmpty());
    EXPECT_EQ(theme(s, "daily")->categories[0]->title, "أذكار الصباح");
    EXPECT_EQ(theme(s, "home")->categories.size(), 7);  // the two presentation-form names among them
    EXPECT_EQ(theme(s, "family")->categories.size(), 4);
}
