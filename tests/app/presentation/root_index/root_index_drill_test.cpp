// The drill view's types and steps, the desk and compare reads on the virtual clock, opening an
// index by name (and by link), and the list a root opened from a group carries.
#include "tests/app/presentation/root_index/root_index_fixture.h"

#include "app/infrastructure/deep_links/deep_link_router.h"
#include "app/presentation/root_index/root_index.open.h"
#include "platform/async/frame.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"

using namespace root_index_testing;

namespace {

// The keys come out in list order, so comparing them with an expected list checks the order of the
// groups as well as their names.
QStringList keysOf(const QList<DrillGroup>& groups) {
    QStringList out;
    for (const DrillGroup& g : groups) out << g.key;
    return out;
}

// Lets one frame pass, for work that is put off to the next frame. The wait ends after 2 seconds
// and its result is dropped, so a late frame shows in the expectation that follows.
void afterFrames() {
    bool done = false;
    platform::afterNextFrame([&] { done = true; });
    FakeService::waitUntil([&] { return done; }, 2000);
}

}  // namespace

class RootIndexDrillTest : public RootIndexControllerTest {
protected:
    // The answers must be in place before start(), which runs the controller and waits for its
    // first lens. The three indexes differ in shape: 4 has bare topics, 5 has two types, 6 has
    // one.
    void startTyped() {
        serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "موضوعات القرآن"), catalogueEntry(6, "أجزاء")});
        serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}})}));
        // ركع stands in both topics of the first type, so its four entries hold three different
        // roots. الصبر is also the beginning of الصبر الجميل, which gives the search by name two
        // candidates.
        serveIndex(5, typedIndex(5, {{"العبادات", QJsonArray{topic(1, "الصلاة", {{"صلو", 9}, {"ركع", 3}}),
                                                              topic(2, "الصوم", {{"صوم", 5}, {"ركع", 3}})}},
                                     {"الأخلاق", QJsonArray{topic(3, "الصبر", {{"صبر", 90}}), topic(4, "الصبر الجميل", {{"جمل", 1}})}}}));
        serveIndex(6, typedIndex(6, {{"أجزاء", QJsonArray{topic(1, "الجزء 1", {{"حمد", 1}}), topic(2, "الجزء 2", {{"بقر", 1}})}}}));
        start();
    }
};

// Index 5 must give an entry with id -1 ahead of its two types. That entry's groups are links to
// the types, and they have keys but cannot be opened as groups.
TEST_F(RootIndexDrillTest, TwoTypesGetAnOverviewOfTypeLinksThatListEachRootOnceAndAreNeverOpened) {
    startTyped();
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[1])));
    const auto types = controller->drillTypes();
    ASSERT_EQ(types.size(), 3);
    EXPECT_EQ(types[0].id, -1);
    EXPECT_TRUE(types[0].title.isEmpty());
    EXPECT_EQ(keysOf(types[0].groups), (QStringList{"type_link_1", "type_link_2"}));
    EXPECT_EQ(types[0].groups[0].roots.size(), 3);  // ركع once
    // Members are topics, not roots: الصلاة and الصوم make 2, while the merged root list has 3.
    EXPECT_EQ(types[0].groups[0].memberCount, 2);
    EXPECT_EQ(keysOf(types[1].groups), (QStringList{"type_1_topic_1", "type_1_topic_2"}));

    // A type link's key may be set as the open key, yet resolving it must give no open group.
    controller->openDrillGroupKey = QStringLiteral("type_link_1");
    EXPECT_FALSE(controller->resolveDrill().openGroup);
    controller->openDrillGroupKey = std::nullopt;
    // With no group open, the first of the chosen type opens; steps stop at the ends.
    controller->openDrillTypeId = 1;
    EXPECT_TRUE(controller->stepDrillGroup(1));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_1_topic_1");
    EXPECT_TRUE(controller->stepDrillGroup(1));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_1_topic_2");
    // At the last group a step returns false and leaves the open key as it was, without wrapping
    // round.
    EXPECT_FALSE(controller->stepDrillGroup(1));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_1_topic_2");
    // The reversed order keeps topic 2 open but puts it first, so the same forward step that
    // failed above now has topic 1 to go to.
    controller->toggleSectionOrder();
    EXPECT_EQ(keysOf(controller->resolveDrill().siblings), (QStringList{"type_1_topic_2", "type_1_topic_1"}));
    EXPECT_TRUE(controller->stepDrillGroup(1));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_1_topic_1");

    // One type and no bare topic: no overview.
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[2])));
    // Index 6 has a single type, so the list begins with that type's own id and no entry with id
    // -1 stands before it.
    ASSERT_EQ(controller->drillTypes().size(), 1);
    EXPECT_EQ(controller->drillTypes()[0].id, 1);
}

TEST_F(RootIndexDrillTest, UserGroupsWithoutRootsGiveOneEmptyTypeAndNoOpenGroup) {
    startTyped();
    // The group's only root is a word that none of the served indexes has, and the group gives the
    // view nothing to list.
    serveGroups({QJsonObject{{"id", 1}, {"user_id", 7}, {"name", "g"}, {"roots", QJsonArray{"غير-موجود"}}}});
    signIn(7);
    // Nothing else here asks for the groups, so the sign-in must start their load. Without this
    // wait the mode could be chosen while the list is still on its way.
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->userGroupsLoaded.peek(); }));
    settled();
    runTask(controller->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup)));
    const auto types = controller->drillTypes();
    ASSERT_EQ(types.size(), 1);
    EXPECT_TRUE(types[0].groups.isEmpty());
    const auto r = controller->resolveDrill();
    EXPECT_FALSE(r.openGroup);
    // The list of types still has its one empty type, but a resolve does not pick it, so callers
    // must be ready for no type at all.
    EXPECT_FALSE(r.type);
    EXPECT_FALSE(controller->stepDrillGroup(1));
}

TEST_F(RootIndexDrillTest, GroupLabelsTakeTheLetterTheNumberOrTheFirstLetter) {
    // The cases go from plain to bare. Arabic digits become "12", a lead word and the article are
    // passed over, and blank text gives a dot. "ال" alone and "حرف " without its letter fall back
    // to their own first letter.
    const QList<std::pair<QString, QString>> cases{{"حرف ب", "ب"},       {"  الجزء ١٢ ", "12"}, {"سورة البقرة", "ب"},
                                                   {"فهرس المواضيع", "م"}, {"   ", "·"},        {"ال", "ا"},
                                                   {"حرف ", "ح"}};
    for (const auto& [title, label] : cases) EXPECT_EQ(RootIndexController::drillGroupLabel(title), label) << title.toStdString();
}

TEST_F(RootIndexDrillTest, TheDeskReadsOnceAfterItsRestAndAQuickSecondRootCancelsTheFirst) {
    serveCatalogue({});
    start();
    // The controller has already settled on the real clock. From here the rest before a read
    // passes only through advance(), and the clock is declared first so that it outlives the scope
    // that uses it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    QSignalSpy entries(&controller->deskEntry, &platform::RxBase::changed);
    controller->selectDeskRoot(" كتب ", WordCategory::root);
    controller->selectDeskRoot("كتب", WordCategory::root);  // the same root while it loads: nothing new
    EXPECT_TRUE(controller->deskLoading.peek());
    clock.advance(100);
    controller->selectDeskRoot("أمر", WordCategory::root);
    // The second root was chosen at 100 ms, so its rest of 150 ms ends at 250. This stops at 249,
    // past the 150 at which the first root's read would have begun.
    clock.advance(149);
    EXPECT_TRUE(controller->deskLoading.peek());
    clock.advance(1);
    // The clock only brings the read to its start. The read itself finishes through the event
    // loop, so the test waits for it there.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->deskLoading.peek(); }));
    ASSERT_TRUE(controller->deskEntry.peek());
    EXPECT_EQ(controller->deskEntry.peek()->root, "أمر");
    EXPECT_EQ(controller->deskRoot.peek()->root, "أمر");
    const int reads = int(entries.count());

    // Back to the first root: not read yet, so it waits; then the second again comes from the cache.
    controller->selectDeskRoot("كتب", WordCategory::root);
    clock.advance(150);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->deskLoading.peek(); }));
    controller->selectDeskRoot("أمر", WordCategory::root);
    // The clock has not moved since the choice, so a cached root must be shown without a rest and
    // without a loading state.
    EXPECT_FALSE(controller->deskLoading.peek());
    EXPECT_EQ(controller->deskEntry.peek()->root, "أمر");
    EXPECT_GT(int(entries.count()), reads);
    // One place for each root: neither the cancelled choice nor the repeated ones left another.
    EXPECT_EQ(controller->peekCacheSize(), 2);

    controller->clearDeskRoot();
    EXPECT_FALSE(controller->deskRoot.peek());
    EXPECT_FALSE(controller->deskEntry.peek());
}

TEST_F(RootIndexDrillTest, WithoutTheSearchServiceTheDeskSaysTheRootsDataIsOutOfReach) {
    serveCatalogue({});
    start();
    // The fixture still holds the service, but the controller was not given it when made, so
    // taking it out of the registry is enough. Both the first choice and the retry must end in the
    // error at once.
    platform::Registry::instance().remove<SearchService>({}, true);
    controller->selectDeskRoot("كتب", WordCategory::root);
    controller->retryDeskRoot();
    EXPECT_FALSE(controller->deskLoading.peek());
    EXPECT_EQ(controller->deskError.peek(), "تعذّر الوصول إلى بيانات الجذور");
}

TEST_F(RootIndexDrillTest, CompareReadsSmallGroupsOnceAndEmptiesForSevenRoots) {
    serveCatalogue({});
    start();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    const auto groupOf = [](QString key, QStringList roots) {
        DrillGroup g;
        g.key = std::move(key);
        for (const QString& r : roots) g.roots << RootModel{r, {}, 1};
        return g;
    };
    // Four entries but two roots to compare: the repeated كتب counts once and the blank one is
    // left out.
    const DrillGroup three = groupOf("a", {"كتب", "أمر", "كتب", " "});
    EXPECT_EQ(controller->deskCompareRoots(three).size(), 2);
    controller->loadCompareEntries(three);
    EXPECT_TRUE(controller->compareEntries.peek().isEmpty());
    clock.advance(150);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->compareEntries.peek().size() == 2; }));
    QSignalSpy writes(&controller->compareEntries, &platform::RxBase::changed);
    controller->loadCompareEntries(three);
    // Passing the rest again gives a wrongly scheduled read its chance to write, so that a count
    // of 0 means something.
    clock.advance(150);
    EXPECT_EQ(writes.count(), 0);

    controller->loadCompareEntries(groupOf("b", {"كتب", "أمر", "بحر", "علم", "صبر", "حمد", "قول"}));
    // Seven roots are too many to compare, and the old entries go at once, before the clock moves.
    EXPECT_TRUE(controller->compareEntries.peek().isEmpty());
    controller->loadCompareEntries(three);  // from the cache at once
    EXPECT_EQ(controller->compareEntries.peek().size(), 2);
}

TEST_F(RootIndexDrillTest, OpeningByNameFoldsBothSidesAndLandsOnTheEqualTopic) {
    startTyped();
    // The name is typed without its space and with a plain alef, while the catalogue has both the
    // space and the madda, so neither side would match as written.
    EXPECT_TRUE(runTask(controller->openIndexByName("موضوعاتالقران", QStringLiteral("الصبر"), QStringLiteral("الأخلاق"))));
    EXPECT_EQ(controller->openTopicIndex.peek()->id, 5);
    EXPECT_EQ(controller->openDrillTypeId.peek(), 2);
    EXPECT_EQ(controller->pendingDrillTopic(), "الصبر");  // not the earlier partial match
    // Resolving gives the state from before the topic is opened and leaves the opening to the next
    // frame, so the result is kept here and compared after the frame has passed.
    const auto r = controller->resolveDrill();
    afterFrames();
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_2_topic_3");
    EXPECT_FALSE(r.openGroup);  // opened on the next build

    EXPECT_FALSE(runTask(controller->openIndexByName("لا يوجد")));
    EXPECT_FALSE(runTask(controller->openIndexByName("  ")));
    // A name that is unknown or blank must leave the index that was open in place.
    EXPECT_EQ(controller->openTopicIndex.peek()->id, 5);

    // Part of the index's name is enough. A topic that is not found gives nothing, rather than
    // falling back to the group that comes when no topic is named.
    const auto group = runTask(controller->learnableGroupForIndex("موضوعات", QStringLiteral("الصوم")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->key, "type_1_topic_2");
    EXPECT_FALSE(runTask(controller->learnableGroupForIndex("موضوعات", QStringLiteral("غير موجود"))));
    EXPECT_TRUE(runTask(controller->learnableGroupForIndex("موضوعات")));
}

TEST_F(RootIndexDrillTest, ALinkToTheIndexLandsOnItsGroupAndAnUnknownNameClosesThePage) {
    startTyped();
    platform::Registry::instance().lazyPut<RootIndexController>([this] { return controller; }, {}, true);
    platform::NavRoot root;
    root.nav().setAnimationsEnabled(false);
    root.nav().setRoutes({navtest::page("/main"), rootIndexPage()});
    navtest::resultOf(root.nav().offAll("/main"));
    root.show();
    navtest::settle();

    // The name and topic are percent-encoded for the link. Both marks are filled by one arg call,
    // so percent signs in the first value cannot be taken for marks.
    const auto target = DeepLinkRouter::parse(QStringLiteral("tavrel://root-index/%1?topic=%2")
                                                  .arg(QString::fromUtf8(QUrl::toPercentEncoding("أجزاء")),
                                                       QString::fromUtf8(QUrl::toPercentEncoding("الجزء 2"))));
    auto* link = dynamic_cast<const RootIndexLink*>(target.get());
    ASSERT_TRUE(link);
    EXPECT_TRUE(runTask(openRootIndexPage(link->name, link->type, link->topic)));
    navtest::settle();
    EXPECT_EQ(root.nav().current().name, kRootIndexPageRoute);
    // The topic opens on the frame after a resolve, so one is made by hand before waiting.
    controller->resolveDrill();
    afterFrames();
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "type_1_topic_2");

    root.nav().pop();
    navtest::settle();
    EXPECT_FALSE(runTask(openRootIndexPage("لا يوجد")));
    navtest::settle();
    EXPECT_EQ(root.nav().current().name, "/main");
    // The registered factory captures this test object, so it must leave the registry before the
    // object goes.
    platform::Registry::instance().remove<RootIndexController>({}, true);
}

TEST_F(RootIndexDrillTest, ARootOpenedFromAGroupCarriesTheGroupInTheTablesOrder) {
    startTyped();
    platform::Registry::instance().lazyPut<RootIndexController>([this] { return controller; }, {}, true);
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[1])));
    EXPECT_EQ(indexListContextFor("صلو").kind(), RootListContext::Kind::none);  // no group open
    controller->openDrillGroupKey = QStringLiteral("type_1_topic_1");
    // The index serves ركع second, with 3 against 9. The first press on the frequency column sorts
    // upwards and brings it to the front, which the list below must follow.
    controller->toggleSortColumn(IndexSortColumn::frequency);
    const RootListContext list = indexListContextFor(" ركع");
    ASSERT_EQ(list.kind(), RootListContext::Kind::index);
    EXPECT_EQ(list.groupKey(), "type_1_topic_1");
    EXPECT_EQ(list.title(), "الصلاة");
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[0].root, "ركع");  // 3 before 9
    EXPECT_EQ(indexListContextFor("صبر").kind(), RootListContext::Kind::none);  // not in the group
    platform::Registry::instance().remove<RootIndexController>({}, true);
}
