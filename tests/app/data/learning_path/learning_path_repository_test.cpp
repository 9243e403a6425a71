// Every learning-plan call against the fake service: verb, path, query and the exact body text,
// whose member order the service relies on, and the root-name answers in every shape.
#include "tests/app/data/learning_path/learning_path_fixture.h"

#include "app/infrastructure/errors/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace app;
using namespace learning_path_testing;

namespace {

TEST(LearningPathRepository, EveryCallSendsItsVerbPathQueryAndBody) {
    PathSession s;
    // The answers just have to be of a shape that each call can read, as the test looks at the
    // requests. The suffix checks must come before the general GET answer, or the topics, blocks
    // and roots calls would get a plan list. The preview is a POST that needs an object back, so
    // it is caught by its suffix before the empty answer for the other writes.
    s.service.setFallback([](const FakeRequest& r) {
        if (r.rawPath.endsWith("/topics")) return FakeResponse::json(QJsonObject{{"id", 7}, {"name", "فهرس"}});
        if (r.rawPath.endsWith("/blocks") || r.rawPath.endsWith("/preview") || r.rawPath.endsWith("/next-roots"))
            return FakeResponse::json(QJsonObject{});
        if (r.rawPath.endsWith("/roots") || r.rawPath.endsWith("/remaining-roots")) return FakeResponse::json(QJsonArray{});
        if (r.method == "GET") return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        return FakeResponse::empty();
    });
    LearningPathRepository& repo = *s.repository;
    // One selector of each kind puts the null in a different member each time, which the expected
    // text below spells out.
    const QList<PlanBlockSelector> two{PlanBlockSelector::topic(12), PlanBlockSelector::topicType(3)};
    const QByteArray twoText =
        R"([{"sourceType":"TOPIC","rootTopicId":12,"topicTypeId":null},{"sourceType":"TOPIC_TYPE","rootTopicId":null,"topicTypeId":3}])";
    struct Case {
        std::function<void()> call;
        QByteArray method, path, query, body;
    };
    // The learn purpose is never written, neither in a query nor in a body, and review goes out as
    // REVIEW. So fetchMyPlans for learn has an empty query, the same as fetchDefaultPlans without
    // a purpose. In updateCustomPlanBlocks an unset flag leaves includeRemaining out, while true
    // writes it. Creating, selecting and updateEnrollment send makePrimary as true without being
    // asked to. The name with quotes shows that text is escaped in the hand-ordered body.
    const Case cases[] = {
        {[&] { runTask(repo.fetchMyPlans(LearningPathPurpose::learn)); }, "GET", "/v2/me/learning-paths", "", ""},
        {[&] { runTask(repo.fetchMyPlans(LearningPathPurpose::review)); }, "GET", "/v2/me/learning-paths", "purpose=REVIEW", ""},
        {[&] { runTask(repo.fetchDefaultPlans()); }, "GET", "/v2/learning-paths/defaults", "", ""},
        {[&] { runTask(repo.fetchDefaultPlans(LearningPathPurpose::review)); }, "GET", "/v2/learning-paths/defaults",
         "purpose=REVIEW", ""},
        {[&] { runTask(repo.fetchDefaultPlanBlocks(4)); }, "GET", "/v2/learning-paths/defaults/4/blocks", "", ""},
        {[&] { runTask(repo.fetchMyPlanBlocks(12)); }, "GET", "/v2/me/learning-paths/12/blocks", "", ""},
        {[&] { runTask(repo.fetchBlockRoots(12, 40)); }, "GET", "/v2/me/learning-paths/12/blocks/40/roots", "", ""},
        {[&] { runTask(repo.fetchRemainingRoots(12)); }, "GET", "/v2/me/learning-paths/12/remaining-roots", "", ""},
        {[&] { runTask(repo.fetchNextRoots(6)); }, "GET", "/v2/me/learning-paths/next-roots", "take=6", ""},
        {[&] { runTask(repo.fetchBuilderIndexes()); }, "GET", "/v2/learning-path-options/indexes", "", ""},
        {[&] { runTask(repo.fetchBuilderIndexTopics(7)); }, "GET", "/v2/learning-path-options/indexes/7/topics", "", ""},
        {[&] { runTask(repo.previewPlan(two, true, LearningPathPurpose::learn)); }, "POST", "/v2/learning-paths/preview", "",
         "{\"blocks\":" + twoText + ",\"includeRemaining\":true}"},
        {[&] { runTask(repo.previewPlan({}, false, LearningPathPurpose::review)); }, "POST", "/v2/learning-paths/preview", "",
         R"({"blocks":[],"includeRemaining":false,"purpose":"REVIEW"})"},
        {[&] { runTask(repo.createCustomPlan(two, false, QStringLiteral("خطتي \"أ\""), LearningPathPurpose::learn)); },
         "POST", "/v2/me/learning-paths/custom", "",
         "{\"name\":\"خطتي \\\"أ\\\"\",\"blocks\":" + twoText + ",\"includeRemaining\":false,\"makePrimary\":true}"},
        {[&] { runTask(repo.createCustomPlan({}, true, QStringLiteral("م"), LearningPathPurpose::review)); }, "POST",
         "/v2/me/learning-paths/custom", "", R"({"name":"م","blocks":[],"includeRemaining":true,"makePrimary":true,"purpose":"REVIEW"})"},
        {[&] { runTask(repo.updateCustomPlanBlocks(12, two, std::nullopt)); }, "PATCH", "/v2/me/learning-paths/12", "",
         "{\"blocks\":" + twoText + "}"},
        {[&] { runTask(repo.updateCustomPlanBlocks(12, {}, true)); }, "PATCH", "/v2/me/learning-paths/12", "",
         R"({"blocks":[],"includeRemaining":true})"},
        {[&] { runTask(repo.updateIncludeRemaining(12, false)); }, "PATCH", "/v2/me/learning-paths/12", "",
         R"({"includeRemaining":false})"},
        {[&] { runTask(repo.updateEnrollment(12)); }, "PATCH", "/v2/me/learning-paths/12", "", R"({"makePrimary":true})"},
        {[&] { runTask(repo.selectDefaultPlan(4)); }, "POST", "/v2/me/learning-paths/select", "",
         R"({"learningPathId":4,"makePrimary":true})"},
        {[&] { runTask(repo.deleteOrUnenroll(12)); }, "DELETE", "/v2/me/learning-paths/12", "", ""},
    };
    for (const Case& c : cases) {
        // Requests are cleared for each row, so the count of one below belongs to this call alone
        // and would catch an extra request.
        s.service.clearRequests();
        c.call();
        // This has to stop the test, because taking the first of an empty list on the next line is
        // not allowed.
        ASSERT_EQ(s.service.requests().size(), 1) << c.path.constData();
        const FakeRequest& r = s.service.requests().first();
        EXPECT_EQ(r.method, c.method) << c.path.constData();
        EXPECT_EQ(r.rawPath, c.path);
        EXPECT_EQ(r.rawQuery, c.query) << c.path.constData();
        // The bodies are compared as text, so two members that swap places fail the row even
        // though the JSON would mean the same.
        EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8(c.body)) << c.path.constData();
    }
}

TEST(LearningPathRepository, RootNamesFromEveryAnswerShape) {
    // A list is read directly, and in an object "data" is tried first, with "roots" used when
    // "data" is null or missing. An object under "data" is not searched further, so its inner
    // "roots" gives nothing. Within an entry, "root" may be a text or an object holding another
    // "root". A "root" of 3 falls back to "name", but an object that has just "name" inside "root"
    // gives nothing.
    const struct {
        QJsonValue answer;
        QStringList names;
    } cases[] = {
        {QJsonArray{" كتب ", "", QJsonObject{{"root", "علم"}}}, {"كتب", "علم"}},
        {QJsonObject{{"data", QJsonArray{QJsonObject{{"root", QJsonObject{{"root", "قول"}}}}}}}, {"قول"}},
        {QJsonObject{{"data", QJsonValue::Null}, {"roots", QJsonArray{QJsonObject{{"name", "سمع"}}}}}, {"سمع"}},
        {QJsonObject{{"roots", QJsonArray{"نظر", 4, QJsonArray{"x"}}}}, {"نظر"}},
        {QJsonObject{{"data", QJsonObject{{"roots", QJsonArray{"x"}}}}}, {}},
        {QJsonObject{{"data", QJsonArray{QJsonObject{{"root", 3}, {"name", "ملك"}}}}}, {"ملك"}},
        {QJsonObject{{"data", QJsonArray{QJsonObject{{"root", QJsonObject{{"name", "x"}}}}}}}, {}},
        {QJsonValue("كتب"), {}},
        {QJsonValue(QJsonValue::Null), {}},
    };
    // Answers that can't be used, such as a plain text or null, give an empty list and don't
    // throw, so a caller can't tell them from a stage without roots.
    for (const auto& c : cases) EXPECT_EQ(learningPathRootNames(c.answer), c.names);
}

TEST(LearningPathRepository, AnswersOfTheWrongShapeFail) {
    PathSession s;
    // The two answers fail at different depths: the first is a list where an object is needed, the
    // second is an object whose "roots" is a text.
    s.service.on("GET", "/v2/me/learning-paths/12/blocks", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
    s.service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"roots", "كتب"}});
    });
    // The exception is caught by hand because its message is checked as well as its type. FAIL
    // covers the case where nothing is thrown.
    try {
        runTask(s.repository->fetchMyPlanBlocks(12));
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_EQ(e.message(), "expected a JSON object, got list");
    }
    EXPECT_THROW(runTask(s.repository->fetchNextRoots(3)), ParsingException);
}

}  // namespace
