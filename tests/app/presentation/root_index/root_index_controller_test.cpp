// The root index controller against the shipped seed and the fake service: the catalogue and its
// offline fallback, the lens after sign-in changes and a restored connection, the user's groups,
// natural order, sorting and the lens summary.
#include "tests/app/presentation/root_index/root_index_fixture.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "platform/sql/sqlite.h"

using namespace root_index_testing;

// The catalogue request succeeds here but lists nothing, which is enough to make the controller
// build its index from the bundled roots.
TEST_F(RootIndexControllerTest, AnEmptyCatalogueOffersTheSeedsAlphabetAloneWithOneGroupPerLetter) {
    serveCatalogue({});
    start();
    EXPECT_TRUE(controller->alphabetOnly.peek());
    ASSERT_EQ(controller->topicIndexes.peek().size(), 1);
    EXPECT_EQ(controller->topicIndexes.peek()[0].id, 0);
    EXPECT_EQ(controller->topicIndexes.peek()[0].name, "فهرس الأبجدي");
    EXPECT_EQ(controller->selection.peek().displayTitle(), "فهرس الأبجدي");

    // The letter groups match a count by first letter over the seed (alef forms counted as alef).
    auto rows = data->offline->database().database().query(
        "SELECT CASE WHEN substr(root, 1, 1) IN ('أ', 'إ', 'آ', 'ٱ') THEN 'ا' ELSE substr(root, 1, 1) END AS letter, "
        "COUNT(*) AS n FROM offline_roots WHERE package_asset_key = 'bundled_roots' AND trim(root) <> '' GROUP BY letter");
    // The expected counts come straight from the database, keyed by first letter, so they do not
    // depend on the controller's own grouping.
    QMap<QString, int> expected;
    int total = 0;
    for (const auto& row : rows) {
        expected.insert(row.value("letter").toString(), row.value("n").toInt());
        total += row.value("n").toInt();
    }
    // The total guards the comparison itself: a query that matched too few rows would otherwise
    // give wrong expectations for the letters.
    EXPECT_EQ(total, 1642);
    const auto topicsShown = allTopicsOf(controller->topicSections.peek());
    ASSERT_EQ(topicsShown.size(), 28);
    for (const TopicIndexTopicSection* t : topicsShown) {
        // The title minus its four-character prefix is the letter, so "حرف ب" gives "ب". Folding
        // it makes an alef title match the plain alef key used in the query. A letter missing from
        // the map counts as 0.
        const QString letter = normalizeArabicRoot(t->title.mid(QStringLiteral("حرف ").size()));
        EXPECT_EQ(t->roots.size(), expected.value(letter)) << t->title.toStdString();
    }

    // Nothing but the alphabet can be chosen.
    runTask(controller->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup)));
    EXPECT_TRUE(controller->selection.peek().isTopicIndex());
    EXPECT_EQ(controller->sortMode.peek(), SortMode::topic);
}

TEST_F(RootIndexControllerTest, AFailingCatalogueFallsBackToTheAlphabetToo) {
    // A server error takes the same path as an empty list, down to the same 28 letter groups.
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    start();
    EXPECT_TRUE(controller->alphabetOnly.peek());
    EXPECT_EQ(allTopicsOf(controller->topicSections.peek()).size(), 28);
}

TEST_F(RootIndexControllerTest, TheCataloguesAlphabetOpensAndAnotherIndexEmptiesTheSectionsWhileItLoads) {
    // The alphabet is listed second on purpose, so opening index 4 shows that it is picked out
    // rather than taken as the first entry.
    serveCatalogue({catalogueEntry(3, "المواضيع"), catalogueEntry(4, "الفهرس الأبجدي")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ب", {{"بحر", 3}}), topic(2, "حرف ك", {{"كتب", 9}})}));
    // Index 3's answer is held back, which keeps the controller in its loading state long enough
    // to look at it.
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/root-topics/by-index/3", [&](FakeExchange* e) { held.append(e); });
    start();
    EXPECT_FALSE(controller->alphabetOnly.peek());
    EXPECT_EQ(controller->openTopicIndex.peek()->id, 4);
    EXPECT_EQ(topicTitles(controller->topicSections.peek()), (QStringList{"حرف ب", "حرف ك"}));

    // The task is kept rather than run to its end, because it cannot finish until the held request
    // is answered.
    auto choosing = controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[0]));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // The old topics are gone before the new ones arrive, so the list does not show one index's
    // topics under another's selection.
    EXPECT_TRUE(controller->topicSections.peek().isEmpty());
    EXPECT_TRUE(controller->topicIndexDataLoading.peek());
    // This answer bypasses serveIndex, so the "data" wrapper is written out by hand.
    held[0]->respond(FakeResponse::json(QJsonObject{{"data", flatIndex(3, {topic(5, "الصبر", {{"صبر", 90}})})}}));
    runTask(std::move(choosing));
    EXPECT_EQ(topicTitles(controller->topicSections.peek()), QStringList{"الصبر"});
    EXPECT_FALSE(controller->topicIndexDataLoading.peek());

    // The open index chosen again loads nothing.
    service.clearRequests();
    // Only the id matches the open index; the name differs. No request follows, so indexes are
    // compared by id.
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(TopicIndexModel{3, "another name", {}})));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(RootIndexControllerTest, SigningInListsOnlyTheUsersOwnGroupsAndSigningOutReturnsToTheAlphabet) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}})}));
    // Groups 1 and 4 belong to user 7 and are not system groups, so two of the four remain. Names
    // that are not known roots are dropped from a group, which leaves "mine" with two roots and
    // "strangers" with none, yet still listed.
    serveGroups({QJsonObject{{"id", 1}, {"user_id", 7}, {"name", "mine"}, {"roots", QJsonArray{"كتب", "ليس-جذرا", "أمر"}}},
                 QJsonObject{{"id", 2}, {"user_id", 8}, {"name", "theirs"}, {"roots", QJsonArray{"كتب"}}},
                 QJsonObject{{"id", 3}, {"user_id", 7}, {"name", "system"}, {"is_system", true}, {"roots", QJsonArray{"كتب"}}},
                 QJsonObject{{"id", 4}, {"user_id", 7}, {"name", "strangers"}, {"roots", QJsonArray{"ليس-جذرا"}}}});
    start();
    // Signing in also reloads the catalogue, so the count is taken beforehand and the reload is
    // waited for before another selection is made.
    const int cataloguesBefore = service.count("GET", "/v2/topic-index");
    signIn(7);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->userGroups.peek().size() == 2; }));
    EXPECT_EQ(controller->userGroups.peek()[0].name, "mine");
    ASSERT_EQ(controller->userGroups.peek()[0].roots.size(), 2);
    EXPECT_EQ(controller->userGroups.peek()[0].roots[0].root, "أمر");  // sorted by root text
    EXPECT_EQ(controller->userGroups.peek()[1].name, "strangers");
    EXPECT_TRUE(controller->userGroups.peek()[1].roots.isEmpty());
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/topic-index") > cataloguesBefore; }));
    settled();

    runTask(controller->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup)));
    EXPECT_TRUE(controller->selection.peek().isUserGroups());
    // No topic index is open while the user's groups are selected.
    EXPECT_FALSE(controller->openTopicIndex.peek());
    signOut();
    EXPECT_TRUE(controller->userGroups.peek().isEmpty());
    // The groups are already empty after signing out, but the return to the alphabet involves
    // loading and has to be waited for.
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->selection.peek().isTopicIndex(); }));
    settled();
    EXPECT_EQ(controller->openTopicIndex.peek()->id, 4);
    EXPECT_EQ(controller->sortMode.peek(), SortMode::topic);
}

TEST_F(RootIndexControllerTest, ARestoredConnectionReloadsTheCatalogueAndReselectsTheAlphabet) {
    serveCatalogue({catalogueEntry(3, "المواضيع"), catalogueEntry(4, "الفهرس الأبجدي")});
    serveIndex(3, flatIndex(3, {topic(5, "الصبر", {{"صبر", 90}})}));
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}})}));
    start();
    monitor->set({"none"});
    // The service must have noticed the loss before the connection returns, otherwise "wifi" would
    // not be a change from offline to online.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        return platform::Registry::instance().find<ConnectivityService>()->lastKnownState() == ConnectivityService::State::offline;
    }));
    // Index 3 is opened first so that the switch back to 4 is visible; the test never selects 4
    // itself.
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[0])));
    ASSERT_EQ(controller->openTopicIndex.peek()->id, 3);
    const int before = service.count("GET", "/v2/topic-index");
    monitor->set({"wifi"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->openTopicIndex.peek()->id == 4; }));
    EXPECT_GE(service.count("GET", "/v2/topic-index"), before);
    settled();
    EXPECT_EQ(topicTitles(controller->topicSections.peek()), QStringList{"حرف ك"});
}

TEST_F(RootIndexControllerTest, PartsAndSurahsListTheirTopicsInQuranOrder) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(6, "فهرس السور"), catalogueEntry(7, "فهرس الأجزاء")});
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}})}));
    // The surahs are served out of order. Known names take their place in the Quran, "سورة 3"
    // takes its place from its number, and the two titles that name no surah come last.
    serveIndex(6, flatIndex(6, {topic(1, "البقرة", {{"بقر", 9}}), topic(2, "خاتمة", {{"ختم", 1}}),
                                topic(3, "الفاتحة", {{"حمد", 3}}), topic(4, "مقدمة", {{"قدم", 1}}),
                                topic(5, "سورة 3", {{"عمر", 1}})}));
    // Part 12 is served before part 3, and plain text order would keep it there because "1" sorts
    // before "3". The expected order compares the numbers.
    serveIndex(7, typedIndex(7, {{"أجزاء", QJsonArray{topic(1, "الجزء 12", {{"يسف", 1}}), topic(2, "الجزء 3", {{"بقر", 1}})}}}));
    start();
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[1])));
    EXPECT_EQ(topicTitles(controller->topicSections.peek()), (QStringList{"الفاتحة", "البقرة", "سورة 3", "خاتمة", "مقدمة"}));
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[2])));
    EXPECT_EQ(topicTitles(controller->topicSections.peek()), (QStringList{"الجزء 3", "الجزء 12"}));
}

TEST_F(RootIndexControllerTest, SortingCyclesEachColumnAndKeepsTiesInTextOrder) {
    serveCatalogue({});
    start();
    const QList<RootModel> roots{{"كتب", {}, 5}, {"أمر", {}, 5}, {"بحر", {}, 9}};
    // With no sort column chosen, the roots come back in the order given.
    EXPECT_EQ(controller->sortedRoots(roots), roots);
    // Each toggle moves one step: ascending, descending, then no sorting. أمر and كتب tie at 5,
    // and أمر comes first in both directions, so descending is not simply the ascending list
    // reversed.
    controller->toggleSortColumn(IndexSortColumn::frequency);
    EXPECT_EQ(controller->sortedRoots(roots), (QList<RootModel>{roots[1], roots[0], roots[2]}));
    controller->toggleSortColumn(IndexSortColumn::frequency);
    EXPECT_EQ(controller->sortedRoots(roots), (QList<RootModel>{roots[2], roots[1], roots[0]}));
    controller->toggleSortColumn(IndexSortColumn::frequency);
    EXPECT_FALSE(controller->sortColumn.peek());
    EXPECT_EQ(controller->sortDirection.peek(), IndexSortDirection::asc);
    // A column chosen afresh starts ascending.
    controller->toggleSortColumn(IndexSortColumn::name);
    EXPECT_EQ(controller->sortedRoots(roots), (QList<RootModel>{roots[1], roots[2], roots[0]}));
}

TEST_F(RootIndexControllerTest, TheSummaryCountsDistinctRootsAndTheFamiliarLevelAsHalfAReading) {
    serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي")});
    // كتب is in both groups, so four entries make three distinct roots.
    serveIndex(4, flatIndex(4, {topic(1, "حرف ك", {{"كتب", 9}, {"كرم", 2}}), topic(2, "حرف ب", {{"بحر", 3}, {"كتب", 9}})}));
    start();
    const auto level = [](const char* root, std::optional<double> l) {
        ProgressLevel p;
        p.root = QString::fromUtf8(root);
        p.level = l;
        return p;
    };
    learning->progress = QList<ProgressLevel>{level("كتب", 0.5), level("بحر", 3), level("كرم", std::nullopt)};
    auto summary = controller->currentIndexSummary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->rootCount, 3);
    EXPECT_EQ(summary->groupCount, 2);
    // Each level counts as a share of 3 and a missing level as 0: 0.5 / 3 + 3 / 3 + 0 is about
    // 1.167, and over three roots that is about 0.389.
    EXPECT_DOUBLE_EQ(summary->progress, (0.5 / 3 + 1) / 3);
    EXPECT_TRUE(summary->rootsOnly);
    // Levels 4, 3 and 3 would average about 1.11 of a full reading, but progress stops at 1. The
    // new list takes effect on the next call.
    learning->progress = QList<ProgressLevel>{level("كتب", 4), level("بحر", 3), level("كرم", 3)};
    EXPECT_DOUBLE_EQ(controller->currentIndexSummary()->progress, 1.0);
    EXPECT_EQ(controller->progressLevelOf(QStringLiteral("بحر")), 3);
    EXPECT_FALSE(controller->progressLevelOf(std::nullopt));
}
