// The browse rows of root groups: rows from difference groups, the query match through the search
// normaliser (row identity kept), and the lowest learned level of a group.

#include "app/presentation/groups/groups.tab.h"

#include <gtest/gtest.h>

namespace {

using namespace app;

RootGroupBrowseEntry entry(std::optional<QString> title, QStringList roots) {
    RootGroupBrowseEntry e;
    e.title = std::move(title);
    e.roots = std::move(roots);
    return e;
}

QList<int> indexes(const QList<RootGroupBrowseRow>& rows) {
    QList<int> out;
    for (const RootGroupBrowseRow& r : rows) out << r.index;
    return out;
}

ProgressLevel level(const QString& root, std::optional<double> value) {
    ProgressLevel p;
    p.root = root;
    p.level = value;
    return p;
}

TEST(RootGroupsBrowseRows, FromDifferenceGroups) {
    DifferenceLearningGroup g;
    g.semanticDomain = QStringLiteral("  الخوف ");
    g.roots = {DifferenceRootEntry{1, QStringLiteral(" خوف "), {DifferenceItem{1, "w", "d"}}},
               DifferenceRootEntry{2, QStringLiteral("  "), {}},
               DifferenceRootEntry{3, QStringLiteral("خشي"), {}},
               DifferenceRootEntry{4, QStringLiteral("خوف"), {DifferenceItem{2, "x", "y"}}}};
    DifferenceLearningGroup blank;
    blank.semanticDomain = QStringLiteral("   ");
    blank.roots = {DifferenceRootEntry{5, QStringLiteral("رهب"), {}}};
    const QList<RootGroupBrowseEntry> rows = browseEntriesFromDifferenceGroups({g, blank}, DifferenceType::takleb);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, QStringLiteral("الخوف"));
    EXPECT_EQ(rows[0].roots, (QStringList{"خوف", "خشي", "خوف"}));
    ASSERT_TRUE(rows[0].differenceItems);
    // A later entry of the same root replaces the earlier items.
    EXPECT_EQ(rows[0].differenceItems->value("خوف").first().word, "x");
    EXPECT_EQ(rows[0].groupRef, LearningGroupRef::difference("الخوف", DifferenceType::takleb));
    EXPECT_FALSE(rows[1].title);
    EXPECT_FALSE(rows[1].groupRef);
    EXPECT_EQ(rows[1].roots, QStringList{"رهب"});
}

TEST(RootGroupsBrowseRows, FilterTable) {
    const QList<RootGroupBrowseEntry> entries{
        entry(QStringLiteral("الهدى"), {"هدي", "رشد"}),          // 0
        entry(QStringLiteral("القوة"), {"قوي", "شدد"}),          // 1
        entry(std::nullopt, {"سعى", "مشي"}),                     // 2: a pair
        entry(std::nullopt, {"أمن", "صدق"}),                     // 3: "زوج 4"
        entry(QStringLiteral("الرحمة"), {"رحم"}),                // 4
    };
    struct Case {
        const char* query;
        QList<int> rows;
    } cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"   ", {0, 1, 2, 3, 4}},                 // spaces only match every row
        {"ى", {0, 1, 2}},                          // alef maqsura finds ya: هدي, قوي; and سعى itself
        {"هدى", {0}},                              // title written with ى, query folded the same
        {"الهُدَى", {0}},                          // diacritics fall away
        {"ـقوة", {1}},                             // tatweel falls away
        {"القوه", {1}},                            // ta marbuta reads as ha
        {"امن", {3}},                              // hamza on alef is plain alef
        {"صدق", {3}},                              // the fourth row keeps its index under a query
        {"  رحم ", {4}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        const QList<RootGroupBrowseRow> rows = filterBrowseEntries(entries, QString::fromUtf8(c.query));
        EXPECT_EQ(indexes(rows), c.rows) << c.query;
        for (const RootGroupBrowseRow& r : rows) EXPECT_EQ(r.entry, entries.at(r.index)) << c.query;
    }
}

TEST(RootGroupsBrowseRows, GroupMinLevelTable) {
    const QList<ProgressLevel> progress{
        level("a2", 2), level("a3", 3), level("a4", 4), level("fam", 0.5), level("low", 1),
        level("none", std::nullopt), level(" a25 ", 2.5), level("a3", 1),  // a later duplicate is not read
    };
    struct Case {
        QStringList roots;
        std::optional<int> level;
    } cases[] = {
        {{"a2"}, 2},
        {{"a3"}, 3},
        {{"a4"}, 4},
        {{"fam"}, 4},                 // familiar is learned: the top of the ladder
        {{"fam", "a3"}, 3},
        {{"a2", "a3", "a4"}, 2},      // the lowest learned level wins
        {{"a3", "missing"}, 3},       // roots without progress do not lower it
        {{"low", "none", "missing"}, std::nullopt},
        {{" a3 "}, 3},                // trimmed on both sides
        {{"a25"}, 3},                 // rounded to the nearest whole level
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(groupMinLevel(c.roots, progress), c.level) << c.roots.join(",").toStdString();
    EXPECT_EQ(groupMinLevel({"a3"}, std::nullopt), std::nullopt);
    EXPECT_EQ(groupMinLevel({"a3"}, QList<ProgressLevel>{}), std::nullopt);
}

}  // namespace
