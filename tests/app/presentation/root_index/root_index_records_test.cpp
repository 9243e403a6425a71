// The root index's small values as tables: parsed queries, lens selections, keys, the layout by
// width, the insets, lens short names, the palette and the level rungs.
#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_level_dot.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace app;

// Folding drops vowel signs, turns أ into ا and ة into ه, and trims the ends but keeps inner
// spaces. Only single letters with spaces between them are joined and marked as a root: "ك ت ب"
// is, while "ك" alone is not.
TEST(RootIndexRecords, QueriesFoldAndLettersTypedApartBecomeOneRoot) {
    const QList<std::tuple<QString, QString, bool>> cases{
        {"ك", "ك", false},
        {" ك  ت ", "كت", true},
        {"ك ت ب", "كتب", true},
        {"كَتَبَ  الرسالةَ", "كتب  الرساله", false},
        {"أ م ر", "امر", true},
        {"", "", false},
        {"   ", "", false},
    };
    for (const auto& [text, query, rootsOnly] : cases) {
        const ParsedIndexQuery p = parseRootIndexQuery(text);
        EXPECT_EQ(p.query, query) << text.toStdString();
        EXPECT_EQ(p.rootsOnly, rootsOnly) << text.toStdString();
    }
    // Both queries fold to كتب, but one asks for roots only. The prefix keeps their results from
    // being taken for each other.
    EXPECT_EQ(globalSearchKey(parseRootIndexQuery("ك ت ب")), "roots:كتب");
    EXPECT_EQ(globalSearchKey(parseRootIndexQuery("كتب")), "all:كتب");
}

TEST(RootIndexRecords, SelectionsCompareByModeOrIndexIdAlone) {
    // Same id, different name and description: the two must be equal, and so must their hashes, or
    // a hashed container would hold one index twice.
    const auto a = IndexSelection::ofIndex(TopicIndexModel{4, "one", {}});
    const auto b = IndexSelection::ofIndex(TopicIndexModel{4, "two", QStringLiteral("d")});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, IndexSelection::ofIndex(TopicIndexModel{5, "one", {}}));
    EXPECT_EQ(IndexSelection::ofMode(SortMode::userGroup), IndexSelection::ofMode(SortMode::userGroup));
    // A mode and an index must differ even when the index has id 0 and no name.
    EXPECT_NE(IndexSelection::ofMode(SortMode::topic), IndexSelection::ofIndex(TopicIndexModel{0, "", {}}));
    EXPECT_EQ(a.storageId(), "index_4");
    EXPECT_EQ(a.displayTitle(), "one");
    EXPECT_EQ(IndexSelection::ofMode(SortMode::userGroup).storageId(), "mode_userGroup");
    EXPECT_EQ(IndexSelection::ofMode(SortMode::userGroup).displayTitle(), "مجموعات المستخدم");
    EXPECT_EQ(IndexSelection::ofMode(SortMode::part).displayTitle(), "فهرس الاجزاء");
}

TEST(RootIndexRecords, CategoriesReadBackByExactNameAndKeysJoinTheirParts) {
    EXPECT_EQ(parseWordCategory("harf"), WordCategory::harf);
    // Case matters when a category is read back, and an unknown name gives nothing instead of a
    // default.
    EXPECT_FALSE(parseWordCategory("Harf"));
    EXPECT_FALSE(parseWordCategory("letter"));
    EXPECT_EQ(printedWordCategory(WordCategory::name), "WordCategory.name");
    // A root without a category keeps the "#" with nothing after it, so the key has the same shape
    // either way.
    EXPECT_EQ(rootMatchKey(RootModel{"كتب", std::nullopt, 1}), "كتب#");
    EXPECT_EQ(peekKey(WordCategory::root, "كتب"), "root|كتب");
    GlobalHitLocation group{std::nullopt, 3, "مجموعات المستخدم", "g", 9, WordCategory::root};
    EXPECT_EQ(locationKey("كتب", group), "كتب#مجموعات المستخدم#g#9");
    // Without a user group the last "#" stays, and the key still differs from that of group 9.
    group.userGroupId.reset();
    EXPECT_EQ(locationKey("كتب", group), "كتب#مجموعات المستخدم#g#");
    // The same topic 7 has one key inside type 2 and another when it stands bare, so the two
    // cannot be mixed up as open groups.
    EXPECT_EQ(topicInTypeKey(2, 7), "type_2_topic_7");
    EXPECT_EQ(bareTopicKey(7), "topic_7");
    EXPECT_EQ(typeLinkKey(2), "type_link_2");
    EXPECT_EQ(userGroupKey(11), "user_group_11");
}

TEST(RootIndexLayout, TheArrangementAndColumnsFollowTheWidth) {
    struct Case {
        double width;
        IndexArrangement arrangement;
        double groups, table, desk;
    };
    // The widths stand on both sides of each limit: 679.9 and 680, 999 and 1000. The columns leave
    // 1 between neighbours: 280 + 399 is 679 of 680, and 280 + 360 + 358 is 998 of 1000, with two
    // gaps.
    const QList<Case> cases{
        {679.9, IndexArrangement::single, 679.9, 679.9, 0}, {680, IndexArrangement::split, 280, 399, 0},
        {999, IndexArrangement::split, 340, 658, 0},        {1000, IndexArrangement::desk, 280, 360, 358},
        {1600, IndexArrangement::desk, 360, 480, 758},
    };
    for (const Case& c : cases) {
        const IndexLayout l = IndexLayout::resolve(c.width);
        EXPECT_EQ(l.arrangement, c.arrangement) << c.width;
        EXPECT_DOUBLE_EQ(l.groupsWidth, c.groups) << c.width;
        EXPECT_DOUBLE_EQ(l.tableWidth, c.table) << c.width;
        EXPECT_DOUBLE_EQ(l.deskWidth, c.desk) << c.width;
        EXPECT_DOUBLE_EQ(l.paneWidth, c.width);
    }
    // A width that is not a finite number falls back to the single column, the one arrangement
    // that shares nothing out.
    EXPECT_EQ(indexArrangementFor(std::numeric_limits<double>::infinity()), IndexArrangement::single);
    EXPECT_EQ(indexArrangementFor(std::numeric_limits<double>::quiet_NaN()), IndexArrangement::single);
    EXPECT_EQ(IndexLayout::resolve(1600).toString(), "IndexLayout(desk, pane: 1600, S: 360, T: 480, D: 758)");
    EXPECT_EQ(IndexLayout::resolve(1000), IndexLayout::resolve(1000));
}

TEST(RootIndexLayout, InsetsOutsideTheShellDependOnWhereTheIndexStands) {
    // The padding is a value shared by the whole program, so the last line of the test sets it
    // back for the tests that follow.
    WindowInsets::viewPadding() = QMarginsF(0, 0, 0, 10);
    QWidget alone;
    const IndexInsets standalone = IndexInsets::of(&alone, true);
    EXPECT_EQ(standalone.shell.bottomNav, 0);
    EXPECT_FALSE(standalone.hasFloatingNav());
    // The 46 is the padding of 10 and another 36, the same 36 that the tab adds below its
    // navigation.
    EXPECT_DOUBLE_EQ(standalone.listBottom, 46);
    EXPECT_DOUBLE_EQ(standalone.pagerBottom, 24);
    const IndexInsets tab = IndexInsets::of(&alone, false);
    EXPECT_TRUE(tab.hasFloatingNav());
    EXPECT_DOUBLE_EQ(tab.shell.top, 48);
    EXPECT_DOUBLE_EQ(tab.shell.bottomNav, 84);
    EXPECT_DOUBLE_EQ(tab.pagerBottom, ShellInsets::phoneDockBottom());
    EXPECT_DOUBLE_EQ(tab.listBottom, std::max(84.0, ShellInsets::phoneDockBottom() - 8) + 36);
    WindowInsets::viewPadding() = QMarginsF();
}

TEST(RootIndexLenses, ShortNamesDropTheLeadingIndexWords) {
    // The stem drops the lead words and, where one word is left, its article. The watermark keeps
    // the article and takes a single word. A name made only of the lead word is kept, since
    // dropping it would leave nothing to show.
    const QList<std::tuple<QString, QString, QString>> cases{
        {"فهرس السور", "سور", "السور"},
        {"الفهرس", "فهرس", "الفهرس"},
        {"فهرس مواضيع القرآن الكريم", "القرآن الكريم", "القرآن"},
        {"  المواضيع الكبرى ", "كبرى", "الكبرى"},
        {"فهرس ", "فهرس", "فهرس"},
    };
    for (const auto& [name, stem, watermark] : cases) {
        EXPECT_EQ(lensStem(name), stem) << name.toStdString();
        EXPECT_EQ(lensWatermark(name), watermark) << name.toStdString();
    }
}

TEST(RootIndexLenses, ThePaletteWrapsAfterElevenAndLevelsFoldIntoFourRungs) {
    EXPECT_EQ(lensPaletteColor(0).rgba(), 0xFF4363D8u);
    EXPECT_EQ(lensPaletteColor(10).rgba(), 0xFF9333EAu);
    // There are eleven colours, so index 11 comes back to the colour of index 0.
    EXPECT_EQ(lensPaletteColor(11).rgba(), 0xFF4363D8u);
    // Levels between whole numbers go up to the next rung, 0.5 to 1 and 1.5 to 2, and 3 and 4
    // share the last. A missing level and a negative one both stay at 0.
    const QList<std::pair<LearningLevel, int>> rungs{{std::nullopt, 0}, {0.0, 0}, {0.5, 1}, {1.0, 1}, {1.5, 2},
                                                     {2.0, 2},          {3.0, 3}, {4.0, 3}, {-1.0, 0}};
    for (const auto& [level, rung] : rungs) EXPECT_EQ(indexLevelRung(level), rung) << level.value_or(-99);
    EXPECT_EQ(indexRungColor(2)->rgba(), 0xFFD9A406u);
    // Rung 0 has no colour of its own, so callers must be ready for none.
    EXPECT_FALSE(indexRungColor(0));
    EXPECT_EQ(indexRungName(3), "تمكّن");
}
