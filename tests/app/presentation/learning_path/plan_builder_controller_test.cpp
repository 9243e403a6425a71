// The plan builder's controller against the fake learning-path server: the catalogue and its
// default type, stale answers dropped, the natural order of topics, the stage rules, the preview
// debounced on the virtual clock, and saving (then the session, asking the goal).
#include "tests/app/presentation/learning_path/plan_server.h"

#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "platform/time/clock.h"

using namespace path_testing;
using app::plan_builder::BuilderStage;

namespace {

QuranSurah surah(int id, const QString& name) {
    QuranSurah s;
    s.id = id;
    s.name = name;
    return s;
}

QStringList names(const QList<RootTopicItemModel>& topics) {
    QStringList out;
    for (const RootTopicItemModel& t : topics) out << t.topic;
    return out;
}

QList<RootTopicItemModel> named(const QStringList& names) {
    QList<RootTopicItemModel> out;
    qint64 id = 1;
    for (const QString& n : names) out << topic(id++, 1, n);
    return out;
}

class PlanBuilderTest : public PlanServerTest {
protected:
    void SetUp() override {
        PlanServerTest::SetUp();
        indexes = {QJsonObject{{"id", 1}, {"name", "فهرس السور"}}, QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}};
        indexTopics.insert(1, indexJson(1, "فهرس السور",
                                        {typeJson(11, "الجذور المميزة", {topicJson(101, "البقرة", 30, 11), topicJson(102, "الفاتحة", 4, 11)}),
                                         typeJson(12, "السور", {topicJson(201, "سورة البقرة", 300, 12), topicJson(202, "الفاتحة", 20, 12)})}));
        indexTopics.insert(2, indexJson(2, "فهرس الموضوعات",
                                        {typeJson(21, "الأخلاق", {topicJson(301, "الصبر", 12, 21), topicJson(302, "الصدق", 9, 21),
                                                                  topicJson(303, "الأمانة", 7, 21)}),
                                         typeJson(22, "العبادات", {topicJson(401, "الصلاة", 15, 22)})}));
    }
    std::shared_ptr<LearningPathBuilderController> builder(LearningPathPurpose purpose = LearningPathPurpose::learn,
                                                           LearningPathBuilderController::SurahSource surahs = {}) {
        if (!surahs) surahs = []() -> QCoro::Task<QList<QuranSurah>> { co_return QList<QuranSurah>(); };
        auto c = std::make_shared<LearningPathBuilderController>(paths, purpose, surahs);
        c->onInit();
        EXPECT_TRUE(FakeService::waitUntil([&] { return !c->loadingIndexes.peek() && !c->loadingTopics.peek(); }));
        return c;
    }
    QList<QJsonObject> previews() const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/learning-paths/preview")) out << r.jsonObject();
        return out;
    }
};

TEST_F(PlanBuilderTest, TheFirstIndexOpensOnItsFirstTypeThatIsNotTheDistinctiveOne) {
    auto c = builder();
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek().has_value(); }));
    EXPECT_EQ(c->selectedIndexId.peek(), 1);
    EXPECT_EQ(c->selectedTypeId.peek(), 12);
    EXPECT_EQ(c->indexes().peek().size(), 2);
    EXPECT_FALSE(c->loadingIndexes.peek());
    // Every type distinctive: the first one.
    indexTopics.insert(3, indexJson(3, "م", {typeJson(31, "مميز أول", {}), typeJson(32, "تمييز", {})}));
    runTask(c->selectIndex(3));
    EXPECT_EQ(c->selectedTypeId.peek(), 31);
    // The same index again only closes the distinctive tab.
    c->distinctiveTab = true;
    service.clearRequests();
    runTask(c->selectIndex(3));
    EXPECT_FALSE(c->distinctiveTab.peek());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(PlanBuilderTest, AnAnswerForAnIndexNoLongerChosenIsDropped) {
    auto c = builder();
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek().has_value(); }));
    indexTopics.insert(5, indexJson(5, "أ", {typeJson(51, "أ", {topicJson(501, "أ", 1, 51)})}));
    indexTopics.insert(6, indexJson(6, "ب", {typeJson(61, "ب", {topicJson(601, "ب", 1, 61)})}));
    QList<FakeExchange*> heldA, heldB;
    service.onDeferred("GET", "/v2/learning-path-options/indexes/5/topics", [&](FakeExchange* e) { heldA << e; });
    service.onDeferred("GET", "/v2/learning-path-options/indexes/6/topics", [&](FakeExchange* e) { heldB << e; });
    QCoro::Task<> a = c->selectIndex(5);
    QCoro::Task<> b = c->selectIndex(6);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !heldA.isEmpty() && !heldB.isEmpty(); }));
    heldA[0]->respond(FakeResponse::json(indexTopics.value(5)));
    runTask(std::move(a));
    EXPECT_FALSE(c->indexTopics.peek().has_value());
    EXPECT_TRUE(c->loadingTopics.peek());  // left to the newer request
    heldB[0]->respond(FakeResponse::json(indexTopics.value(6)));
    runTask(std::move(b));
    EXPECT_EQ(c->indexTopics.peek()->id, 6);
    EXPECT_FALSE(c->loadingTopics.peek());
}

TEST_F(PlanBuilderTest, TopicsFollowTheirNumbersThenTheQuransOrder) {
    struct Case {
        QStringList in, out;
    };
    const Case numbers[] = {
        {{"الجزء 2", "الجزء 10", "الجزء 1"}, {"الجزء 1", "الجزء 2", "الجزء 10"}},
        {{"الحزب ١٢", "الحزب 3"}, {"الحزب 3", "الحزب ١٢"}},                  // Arabic-Indic one and two: 12
        {{"ب 5", "بلا رقم", "أ 2"}, {"أ 2", "ب 5", "بلا رقم"}},             // the one without a number goes last
        {{"د 9", "ج", "ب 1", "أ"}, {"د 9", "ج", "ب 1", "أ"}},                 // exactly half numbered: unchanged
        {{}, {}},
    };
    auto c = builder();
    for (const Case& k : numbers) EXPECT_EQ(names(c->naturallySorted(named(k.in))), k.out) << k.in.join(',').toStdString();
    EXPECT_EQ(LearningPathBuilderController::numToken(QStringLiteral("سورة ١٢ و٣")), 12);
    EXPECT_EQ(LearningPathBuilderController::numToken(QStringLiteral("بلا")), std::nullopt);

    // Surah names, with or without the word for surah, hamza forms and marks, once the list is read.
    const QStringList surahNames{"سورة آلِ عمران", "البقرة", "سوره الفاتحة", "النساء"};
    EXPECT_EQ(names(c->naturallySorted(named(surahNames))), surahNames);
    auto quran = std::make_shared<bool>(false);
    auto ordered = builder(LearningPathPurpose::learn, [quran]() -> QCoro::Task<QList<QuranSurah>> {
        co_return QList<QuranSurah>{surah(1, "الفاتحة"), surah(2, "البقرة"), surah(3, "آل عمران"), surah(4, "النساء")};
    });
    ASSERT_TRUE(FakeService::waitUntil([&] { return ordered->hasSurahOrder(); }));
    EXPECT_EQ(names(ordered->naturallySorted(named(surahNames))), (QStringList{"سوره الفاتحة", "البقرة", "سورة آلِ عمران", "النساء"}));
    // The index's surah type, already shown, is ordered again.
    ASSERT_TRUE(FakeService::waitUntil([&] { return ordered->indexTopics.peek().has_value(); }));
    EXPECT_EQ(names(ordered->browsableTopics()), (QStringList{"الفاتحة", "سورة البقرة"}));
}

TEST_F(PlanBuilderTest, AWholeTypeTakesThePlaceOfItsTopicsAndCoversThem) {
    auto c = builder();
    const RootTopicItemModel patience = topic(301, 21, "الصبر"), truth = topic(302, 21, "الصدق"), prayer = topic(401, 22, "الصلاة");
    c->addTopic(patience);
    c->addTopic(prayer);
    c->addTopic(truth);
    c->addTopic(truth);  // picked already: nothing
    EXPECT_EQ(c->stagesRevision.peek(), 3);
    c->addTopicType("الأخلاق", 28, 21);
    ASSERT_EQ(c->stages.peek().size(), 2);
    EXPECT_EQ(c->stages.peek()[0].title, "الصلاة");
    EXPECT_TRUE(c->stages.peek()[1].isTopicType());
    EXPECT_EQ(c->stagesRevision.peek(), 4);
    EXPECT_TRUE(c->isPicked(topic(303, 21, "الأمانة")));
    EXPECT_EQ(c->pickOrderOf(patience), 2);
    c->addTopic(patience);
    EXPECT_EQ(c->stages.peek().size(), 2);
    // Removing a topic the type covers removes the whole stage.
    c->removeTopic(truth);
    ASSERT_EQ(c->stages.peek().size(), 1);
    EXPECT_FALSE(c->isPicked(truth));
    EXPECT_EQ(c->pickOrderOf(truth), std::nullopt);
    // Adding several at once counts only those appended.
    EXPECT_EQ(c->appendTopicStages({prayer, patience, truth}), 2);
    c->reorderTopics(0, 2);
    EXPECT_EQ(c->stages.peek()[2].title, "الصلاة");
    c->removeStageAt(2);
    EXPECT_EQ(c->stages.peek().size(), 2);
}

TEST_F(PlanBuilderTest, ThreeQuickChangesSendOnePreviewAndAStaleAnswerIsNotShown) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto c = builder();
    service.clearRequests();
    c->addTopic(topic(301, 21, "الصبر"));
    clock.advance(200);
    c->addTopic(topic(302, 21, "الصدق"));
    clock.advance(200);
    c->addTopic(topic(401, 22, "الصلاة"));
    clock.advance(449);
    settle();
    EXPECT_TRUE(previews().isEmpty());
    clock.advance(1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->preview.peek().has_value(); }));
    ASSERT_EQ(previews().size(), 1);
    EXPECT_EQ(previews()[0], (QJsonObject{{"blocks", QJsonArray{topicSel(301), topicSel(302), topicSel(401)}}, {"includeRemaining", true}}));
    EXPECT_EQ(c->preview.peek()->coveredRootsCount, 9);
    EXPECT_EQ(c->effectiveCountFor(c->stages.peek()[0]), 3);
    EXPECT_EQ(c->remainingCount(), 1642 - 9);

    // An answer for stages that changed since is dropped; the newer one is shown.
    QList<FakeExchange*> held;
    service.onDeferred("POST", "/v2/learning-paths/preview", [&](FakeExchange* e) { held << e; });
    c->removeStageAt(2);
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    c->removeStageAt(1);
    held[0]->respond(FakeResponse::json(QJsonObject{{"coveredRootsCount", 6}, {"remainingRootsCount", 1}, {"blocks", QJsonArray{}}}));
    settle();
    for (int i = 0; i < 20; ++i) settle();
    EXPECT_EQ(c->preview.peek()->coveredRootsCount, 9);
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    held[1]->respond(FakeResponse::json(QJsonObject{{"coveredRootsCount", 3}, {"remainingRootsCount", 5}, {"blocks", QJsonArray{}}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->preview.peek()->coveredRootsCount == 3; }));

    // A failure keeps the last preview; removing every stage clears both after the debounce.
    service.clearHandlers();
    service.on("POST", "/v2/learning-paths/preview", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "تعذّرت المعاينة"}}, 500); });
    c->addTopic(topic(401, 22, "الصلاة"));
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->previewError.peek().has_value(); }));
    EXPECT_EQ(c->preview.peek()->coveredRootsCount, 3);
    c->removeStageAt(0);
    c->removeStageAt(0);
    clock.advance(450);
    settle();
    EXPECT_FALSE(c->preview.peek());
    EXPECT_FALSE(c->previewError.peek());
}

TEST_F(PlanBuilderTest, TheRemainingCountIsThePreviewsOrTheRememberedTotal) {
    auto c = builder();
    EXPECT_EQ(c->remainingCount(), std::nullopt);
    paths->rememberedTotal = 1642;
    EXPECT_EQ(c->remainingCount(), 1642);
    EXPECT_TRUE(c->includesRemaining());
    c->setIncludeRemaining(false);
    EXPECT_FALSE(c->includesRemaining());
    auto review = builder(LearningPathPurpose::review);
    EXPECT_FALSE(review->offersRemainder());
    review->setIncludeRemaining(false);
    EXPECT_TRUE(review->includesRemaining());  // a review plan without stages reviews everything
    review->addTopic(topic(1, 1, "أ"));
    EXPECT_FALSE(review->includesRemaining());
}

TEST_F(PlanBuilderTest, SavingCreatesThePlanLoadsItAndAsksTheGoalBeforeTheSession) {
    plans.clear();
    navtest::resultOf(nav().push("/learning-path/builder"));
    auto c = builder();
    runTask(c->save());
    EXPECT_EQ(snackMessages(), QStringList{"أضف مرحلة واحدة على الأقل"});
    EXPECT_TRUE(service.requests("POST", "/v2/me/learning-paths/custom").isEmpty());

    c->addTopic(topic(301, 21, "الصبر"));
    c->nameText = "   ";
    QCoro::Task<> saving = c->save();
    EXPECT_TRUE(c->saving.peek());
    ASSERT_TRUE(FakeService::waitUntil([&] { return PathTest::find<DailyGoalSheetContent>() != nullptr; }));
    const QList<FakeRequest> created = service.requests("POST", "/v2/me/learning-paths/custom");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(QString::fromUtf8(created[0].body),
              QString(R"({"name":"رحلتي المخصصة","blocks":[{"sourceType":"TOPIC","rootTopicId":301,"topicTypeId":null}],)"
                      R"("includeRemaining":true,"makePrimary":true})"));
    EXPECT_FALSE(routeNames().contains("/learning-path/builder"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !service.requests("GET", "/v2/me/learning-paths/100/blocks").isEmpty(); }));
    nav().pop();  // the goal sheet dismissed: no session
    runTask(std::move(saving));
    EXPECT_FALSE(c->saving.peek());

    // A review plan may be saved without a stage, with the remaining roots, under its own name.
    auto review = builder(LearningPathPurpose::review);
    QCoro::Task<> reviewSaving = review->save();
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.requests("POST", "/v2/me/learning-paths/custom").size() == 2; }));
    const QJsonObject body = service.requests("POST", "/v2/me/learning-paths/custom").last().jsonObject();
    EXPECT_EQ(body.value("name"), QJsonValue("خطة مراجعتي"));
    EXPECT_EQ(body.value("blocks"), QJsonValue(QJsonArray{}));
    EXPECT_EQ(body.value("includeRemaining"), QJsonValue(true));
    EXPECT_EQ(body.value("purpose"), QJsonValue("REVIEW"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return PathTest::find<DailyGoalSheetContent>() != nullptr; }));
    nav().pop();
    runTask(std::move(reviewSaving));
}

TEST_F(PlanBuilderTest, AFailedSaveKeepsTheStagesAndSaysWhy) {
    createStatus = 500;
    auto c = builder();
    c->addTopic(topic(301, 21, "الصبر"));
    runTask(c->save());
    EXPECT_EQ(snackMessages().size(), 1);
    EXPECT_EQ(c->stages.peek().size(), 1);
    EXPECT_FALSE(c->saving.peek());
}

TEST_F(PlanBuilderTest, TheDistinctiveTabReadsTheSurahIndexsDistinctiveType) {
    auto c = builder();
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek().has_value(); }));
    runTask(c->selectDistinctiveTab());
    EXPECT_TRUE(c->distinctiveTab.peek());
    EXPECT_EQ(c->distinctiveTypeId.peek(), 11);
    EXPECT_EQ(c->distinctiveTypeName.peek(), "الجذور المميزة");
    EXPECT_EQ(names(c->distinctiveTopics.peek()), (QStringList{"البقرة", "الفاتحة"}));
    EXPECT_EQ(c->distinctiveRootsTotal(), 34);
    EXPECT_TRUE(LearningPathBuilderController::typeSpansEverything(QStringLiteral("كل الجذور")));
    EXPECT_FALSE(LearningPathBuilderController::typeSpansEverything(QStringLiteral("الجذور")));

    // A failure says so, leaves the tab empty, and the next visit tries again.
    auto fresh = std::make_shared<LearningPathService>(
        std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(http)), std::static_pointer_cast<StorageProvider>(kv));
    auto other = std::make_shared<LearningPathBuilderController>(fresh, LearningPathPurpose::learn,
                                                                 []() -> QCoro::Task<QList<QuranSurah>> { co_return {}; });
    const QJsonObject surahs = indexTopics.take(1);
    other->onInit();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !fresh->builderIndexes.peek().isEmpty() && !other->loadingTopics.peek(); }));
    snackMessages();
    runTask(other->selectDistinctiveTab());
    EXPECT_EQ(snackMessages().size(), 1);
    EXPECT_TRUE(other->distinctiveTopics.peek().isEmpty());
    indexTopics.insert(1, surahs);
    runTask(other->selectDistinctiveTab());
    EXPECT_EQ(other->distinctiveTopics.peek().size(), 2);
}

TEST_F(PlanBuilderTest, AFailedCatalogueSaysSoOnce) {
    indexStatus = 500;
    auto c = std::make_shared<LearningPathBuilderController>(paths, LearningPathPurpose::learn,
                                                             []() -> QCoro::Task<QList<QuranSurah>> { co_return {}; });
    c->onInit();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !service.requests("GET", "/v2/learning-path-options/indexes").isEmpty() && !c->loadingIndexes.peek(); }));
    EXPECT_EQ(snackMessages().size(), 1);
    EXPECT_FALSE(c->selectedIndexId.peek());
}

}  // namespace
