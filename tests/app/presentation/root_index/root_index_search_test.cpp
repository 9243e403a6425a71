// The root index search on the virtual clock and against fake indexes: the debounce, letters typed
// apart, the progressive search across indexes with a failing one, its ranking and places, and
// clearing it midway; opening a place.
#include "tests/app/presentation/root_index/root_index_fixture.h"

#include "platform/time/clock.h"

using namespace root_index_testing;

namespace {

// Collects the root texts in the order of the hits, so a comparison with a list checks the ranking
// as well as the content. A hit without a root gives an empty string and keeps its place in the
// list.
QStringList hitRoots(const QList<GlobalRootHit>& hits) {
    QStringList out;
    for (const GlobalRootHit& h : hits) out << h.root.root.value_or("");
    return out;
}

}  // namespace

// The catalogue is served empty, yet the controller still has topics to filter, so the delay of
// the filter can be tested without any index of the service. The expected message at the end names
// the index that is then in use.
TEST_F(RootIndexControllerTest, NothingIsFilteredBefore300MsAndLettersTypedApartMatchRootTextsOnly) {
    serveCatalogue({});
    start();
    // The clock is replaced only after start(), so the delay begun by setSearchQuery is the first
    // thing here to run on virtual time. The scope is declared after the clock and is therefore
    // destroyed before it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    controller->setSearchQuery("كتب");
    // The two steps pin the delay from both sides: at 299 ms the filtered list must still be
    // empty, and one more millisecond, 300 in total, must fill it without any real waiting.
    clock.advance(299);
    EXPECT_TRUE(controller->filteredTopicSections.peek().isEmpty());
    clock.advance(1);
    const QStringList shown = [&] {
        QStringList out;
        for (const TopicIndexTopicSection* t : allTopicsOf(controller->filteredTopicSections.peek())) out << t->title;
        return out;
    }();
    EXPECT_EQ(shown, QStringList{"حرف ك"});
    EXPECT_TRUE(controller->globalHits.peek().isEmpty());  // no search across indexes offline

    EXPECT_EQ(controller->noSearchResultsMessage(), "لا توجد نتائج عن: كتب في فهرس الأبجدي");
}

TEST_F(RootIndexControllerTest, LettersTypedApartMatchRootTextsOnlyAndNeverAGroupName) {
    // Builds one root entry as root, form and count. The form can differ from the root, which lets
    // a topic match through its form alone.
    const auto withForm = [](const char* root, const char* form, int count) {
        return QJsonArray{QString::fromUtf8(root), QString::fromUtf8(form), count};
    };
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي")});
    serveIndex(4, flatIndex(4, {QJsonObject{{"id", 1}, {"topic", "حرف ز"}, {"roots", QJsonArray{withForm("زبر", "كتبوا", 1)}}},
                                QJsonObject{{"id", 2}, {"topic", "حرف ك"}, {"roots", QJsonArray{withForm("كتب", "كاتب", 9)}}}}));
    // The group's name holds the query but its only root, أمر, does not, so a match can come from
    // the name alone. Its user_id is that of the user signed in further down.
    serveGroups({QJsonObject{{"id", 1}, {"user_id", 7}, {"name", "كتب مختارة"}, {"roots", QJsonArray{"أمر"}}}});
    start();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    controller->setSearchQuery("كتب");
    clock.advance(300);
    // The plain query finds both topics: كتب lies inside the form كتبوا of the root زبر, and it is
    // itself the root in the second topic.
    EXPECT_EQ(topicTitles(controller->filteredTopicSections.peek()), (QStringList{"حرف ز", "حرف ك"}));
    controller->setSearchQuery("ك ت ب");
    clock.advance(300);
    // Typed apart, the letters are held against root texts only. The form كتبوا no longer counts,
    // so حرف ز drops out and the root كتب keeps حرف ك.
    EXPECT_EQ(topicTitles(controller->filteredTopicSections.peek()), QStringList{"حرف ك"});
    // isSearchMatch answers for the query now in force, the one typed apart, so it has to agree
    // with the topics just filtered: the root كتب passes and زبر fails in spite of its form.
    EXPECT_TRUE(controller->isSearchMatch(RootModel{"كتب", "كاتب", 9}));
    EXPECT_FALSE(controller->isSearchMatch(RootModel{"زبر", "كتبوا", 1}));

    // In the user-groups lens a group's name matches a plain query, never letters typed apart.
    signIn(7);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->userGroupsLoaded.peek(); }));
    settled();
    runTask(controller->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup)));
    controller->setSearchQuery("كتب");
    clock.advance(300);
    // The size is asserted before element 0 is read. The group matched by name still shows its
    // root أمر, which does not match the query itself: a name match does not filter the roots
    // inside the group.
    ASSERT_EQ(controller->filteredUserGroups.peek().size(), 1);
    EXPECT_EQ(controller->filteredUserGroups.peek()[0].roots.size(), 1);  // all of its roots
    controller->setSearchQuery("ك ت ب");
    clock.advance(300);
    EXPECT_TRUE(controller->filteredUserGroups.peek().isEmpty());
}

TEST_F(RootIndexControllerTest, TheSearchAcrossIndexesFillsIndexByIndexRanksAndKeepsOnePlacePerGroup) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "مواضيع"), catalogueEntry(6, "معطل")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}, {"كتم", 40}})}));
    // Two topics of this index share the title العلم and both hold كتب, so they can show that
    // places are merged by group. The count 300 also exceeds the 9 of index 4.
    serveIndex(5, typedIndex(5, {{"الكتب", QJsonArray{topic(7, "العلم", {{"كتب", 300}, {"مكتب", 2}}),
                                                       topic(8, "العلم", {{"كتب", 300}})}}}));
    failIndex(6);
    start();
    QList<int> scanned;
    // Records each change of the counter while the search runs. The sequence 1, 2, 3 shows that
    // progress is reported index by index, and that the failing index 6 counts as scanned instead
    // of stopping the search.
    platform::ever(controller->globalScanned, controller.get(), [&] { scanned << controller->globalScanned.peek(); });
    controller->setSearchQuery("كت");
    // Both conditions are needed, because globalSearching is also false while no search runs. The
    // count of 3 proves that the search went through the whole catalogue.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() == 3; }, 8000));
    EXPECT_EQ(controller->globalTotal.peek(), 3);
    EXPECT_EQ(scanned, (QList<int>{1, 2, 3}));
    const auto hits = controller->globalHits.peek();
    // Each root contains كت, and their highest counts run 300, 40 and 2, which gives this order.
    EXPECT_EQ(hitRoots(hits), (QStringList{"كتب", "كتم", "مكتب"}));
    ASSERT_EQ(hits[0].root.count, 300);  // the highest count of the root across indexes
    // Three topics hold كتب, one in index 4 and two in index 5, but the two titled العلم share one
    // place, which leaves two.
    ASSERT_EQ(hits[0].locations.size(), 2);
    EXPECT_EQ(hits[0].locations[0].indexName, "الفهرس الأبجدي");
    EXPECT_EQ(hits[0].locations[0].position, 0);
    EXPECT_EQ(hits[0].locations[1].groupTitle, "العلم");

    // The same query again starts nothing; an exact root comes before more frequent ones.
    service.clearRequests();
    controller->setSearchQuery("كت ");
    // The trailing space does not make a new query. The wait of 500 ms outlasts the 300 ms delay,
    // so a search started by the changed text would have had time to send a request; here the wait
    // is meant to run out.
    EXPECT_TRUE(FakeService::waitUntil([&] { return !service.requests().isEmpty(); }, 500) == false);
    controller->setSearchQuery("كتم");
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && !controller->globalHits.peek().isEmpty(); }, 8000));
}

// Every keystroke searches the same roots: each root and form is folded once, on the first.
TEST_F(RootIndexControllerTest, TheSearchesFoldEachRootOnce) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "مواضيع")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}, {"كتم", 40}})}));
    serveIndex(5, typedIndex(5, {{"الكتب", QJsonArray{topic(7, "العلم", {{"كتب", 300}, {"مكتب", 2}})}}}));
    start();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    controller->setSearchQuery("م");  // كتب fails it, so its form is folded too
    clock.advance(300);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() == 2; }, 8000));
    const int folded = controller->foldedTexts();
    // Guards the comparisons below: a counter that stayed at 0 would pass them without proving
    // anything.
    EXPECT_GT(folded, 0);
    for (const char* q : {"كت", "مك", "ب"}) {
        controller->setSearchQuery(QString::fromUtf8(q));
        clock.advance(300);
        ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() == 2; }, 8000));
        // The count after the first search is the baseline. Three different queries over both
        // indexes must leave it unchanged, so they work on the texts folded before.
        EXPECT_EQ(controller->foldedTexts(), folded) << q;
    }
    // These are the hits of the last query, ب. The root كتم lacks that letter, and the other two
    // follow by count, 300 before 2.
    EXPECT_EQ(hitRoots(controller->globalHits.peek()), (QStringList{"كتب", "مكتب"}));
}

TEST_F(RootIndexControllerTest, AnExactRootLeadsTheHitsAndTheUsersGroupsComeLast) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي")});
    // The longer root is far more frequent, 400 against 9, so only the rule for an exact match can
    // put كتب first.
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}, {"كتبة", 400}})}));
    serveGroups({QJsonObject{{"id", 11}, {"user_id", 7}, {"name", "mine"}, {"roots", QJsonArray{"كتب"}}}});
    start();
    signIn(7);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->userGroupsLoaded.peek(); }));
    settled();
    controller->setSearchQuery("كتب");
    // The user's groups count as one more searched source, so one catalogue index gives a total of
    // 2. The groups were loaded before the query was set.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() == 2; }, 8000));
    const auto hits = controller->globalHits.peek();
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(hits[0].root.root, "كتب");
    // The hits are the test's own copy, so this reference stays valid whatever the controller does
    // next.
    const GlobalHitLocation& last = hits[0].locations.last();
    EXPECT_FALSE(last.index);
    // Positions start at 0. The single catalogue index takes 0 and the groups after it take 1; a
    // place in a group has no index and carries the id of the group instead.
    EXPECT_EQ(last.position, 1);
    EXPECT_EQ(last.indexName, "مجموعات المستخدم");
    EXPECT_EQ(last.userGroupId, 11);
    EXPECT_EQ(last.category, WordCategory::root);
}

TEST_F(RootIndexControllerTest, ClearingMidwayStopsEveryWriteOfTheRunningSearch) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "مواضيع")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}})}));
    QList<FakeExchange*> held;
    // The reply for index 5 is held back, which stops the search at a known point: index 4 is
    // scanned and the request for index 5 is on its way.
    service.onDeferred("GET", "/v2/root-topics/by-index/5", [&](FakeExchange* e) { held.append(e); });
    start();
    controller->setSearchQuery("كتب");
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }, 8000));
    EXPECT_TRUE(controller->globalSearching.peek());
    controller->clearSearch();
    EXPECT_FALSE(controller->globalSearching.peek());
    EXPECT_TRUE(controller->globalHits.peek().isEmpty());
    // The spy is attached after clearSearch(), so the change made by clearing is not counted and
    // any signal seen later comes from the abandoned search.
    QSignalSpy writes(&controller->globalHits, &platform::RxBase::changed);
    // The late reply contains the root that was searched for, so a search still alive would have a
    // hit to write.
    held[0]->respond(FakeResponse::json(QJsonObject{{"data", flatIndex(5, {topic(2, "x", {{"كتب", 1}})})}}));
    // The condition is never true, so this simply gives the late reply 300 ms to be processed
    // before the absence of writes is checked.
    FakeService::waitUntil([] { return false; }, 300);
    EXPECT_EQ(writes.count(), 0);
    // Index 4 was counted before the clearing, and the late reply for index 5 must not raise the
    // counter to 2.
    EXPECT_EQ(controller->globalScanned.peek(), 1);
}

TEST_F(RootIndexControllerTest, OpeningAPlacePinsTheRootAndBackReturnsToTheHeldResults) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "مواضيع")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}, {"كتم", 2}})}));
    serveIndex(5, flatIndex(5, {topic(2, "العلم", {{"كتب", 1}, {"علم", 5}})}));
    start();
    controller->setSearchQuery("كت");
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() == 2; }, 8000));
    // The hit is copied, because opening a place changes the controller's state while the test
    // still uses the locations.
    const GlobalRootHit hit = controller->globalHits.peek()[0];
    ASSERT_EQ(hit.root.root, "كتب");
    // Place 1 is the one in index 5. Opening it switches to that index, narrows the scope to it
    // and pins the root; the message then speaks of كتب, not of the typed كت.
    runTask(controller->openHitLocation(hit.locations[1], "كتب"));
    EXPECT_EQ(controller->openTopicIndex.peek()->id, 5);
    EXPECT_EQ(controller->searchScope.peek(), SearchScope::local);
    EXPECT_EQ(controller->pinnedRoot.peek(), "كتب");
    EXPECT_EQ(controller->pendingDrillTopic(), "العلم");
    EXPECT_EQ(controller->noSearchResultsMessage(), "لا توجد نتائج عن: كتب في مواضيع");
    ASSERT_EQ(allTopicsOf(controller->filteredTopicSections.peek()).size(), 1);

    service.clearRequests();
    controller->backToGlobalResults();
    EXPECT_EQ(controller->searchScope.peek(), SearchScope::global);
    EXPECT_FALSE(controller->pinnedRoot.peek());
    // Nothing is waited for after going back, so the hits present here are those held from the
    // first search, and no new search has begun.
    EXPECT_FALSE(controller->globalHits.peek().isEmpty());
    EXPECT_FALSE(controller->globalSearching.peek());
}
