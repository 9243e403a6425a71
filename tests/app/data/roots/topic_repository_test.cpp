// The topic and root-question repositories, the questions service and the heat-map call against
// the fake service.
#include "app/data/repositories/root_questions.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/root_questions.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Picks the top-level kind by hand, since a QJsonValue is built from an array or an object and not
// from a document. Text that does not parse gives a null document and so an empty object: a slip
// in a test's JSON reaches the code under test as {}.
QJsonValue parse(const char* json) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The members are built in the order they stand: the service first, because the HTTP helper needs
// its port, then the storage and the helper, whose addresses are handed on. gtest makes a new
// fixture for each test, so no recorded requests carry over.
class TopicRepositoryTest : public ::testing::Test {
protected:
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http{BuildSettingsObject::local(service.port()), &storage};
    TopicRepository topics{&http};
    // The lambda takes its own copy of the parsed value, so it can reply after this call has
    // returned. Tests register the same method and path again to change the reply between two
    // calls.
    void answer(const char* method, const QString& path, const char* json) {
        const QJsonValue value = parse(json);
        service.on(method, path, [value](const FakeRequest&) { return FakeResponse::json(value); });
    }
};

}  // namespace

TEST_F(TopicRepositoryTest, TopicIndexesComeFromTheEnvelopeOrTheBareList) {
    // The 3 between the two objects is no index: the expected size of 2 shows it is skipped
    // without failing the whole list, and indexes[1] is then the object with id 2.
    answer("GET", "/v2/topic-index", R"({"data": [{"id": 1, "name": "أبجدي"}, 3, {"id": 2, "name": "سور"}]})");
    auto indexes = runTask(topics.fetchTopicIndexes());
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_EQ(indexes[1].name, "سور");
    answer("GET", "/v2/topic-index", R"([{"id": 5, "name": "x"}])");
    EXPECT_EQ(runTask(topics.fetchTopicIndexes()).size(), 1);
    answer("GET", "/v2/topic-index", R"({"message": "none"})");
    EXPECT_TRUE(runTask(topics.fetchTopicIndexes()).isEmpty());
}

TEST_F(TopicRepositoryTest, AnIndexAndTheTopicListAreRead) {
    answer("GET", "/v2/root-topics/by-index/9",
           R"({"data": {"id": 9, "name": "n", "topics": {"items": [{"id": 1, "topic": "a", "roots": [["كتب"]]}]}}})");
    const auto index = runTask(topics.fetchRootTopicsByIndex(9));
    EXPECT_EQ(index.id, 9);
    ASSERT_EQ(index.topicItems.size(), 1);
    EXPECT_EQ(index.topicItems[0].roots[0].root, "كتب");

    answer("GET", "/v2/root-topics", R"({"data": [{"id": 1, "topic": "t", "roots": ["كتب"]}]})");
    EXPECT_EQ(runTask(topics.fetchTopics()).size(), 1);
    EXPECT_EQ(service.requests().last().query().queryItemValue("limit"), "1000");
    answer("GET", "/v2/root-topics", R"({"items": []})");
    EXPECT_THROW(runTask(topics.fetchTopics()), TypeError);
    // A list where the index object should be is a ParsingException, not the TypeError of a topic
    // list without its data.
    answer("GET", "/v2/root-topics/by-index/9", R"([1])");
    EXPECT_THROW(runTask(topics.fetchRootTopicsByIndex(9)), ParsingException);
}

TEST_F(TopicRepositoryTest, QuestionsSendTheTopicOnlyWhenGivenAndTheChoiceAsText) {
    auto repository = std::make_shared<RootQuestionsRepository>(&http);
    RootQuestionsService questions(repository);
    answer("GET", "/v2/root-questions/next", R"({"question": {"id": 5, "choices": [{"id": 1, "text": "a"}]}})");
    answer("POST", "/v2/root-questions/5/answers", R"({"isCorrect": true, "correctChoice": 1, "id": 3})");

    auto next = runTask(questions.fetchNextQuestion(std::nullopt));
    ASSERT_TRUE(next);
    const QString choice = next->question->choices[0].id;
    auto answered = runTask(questions.submitAnswer(next->question->id, choice, std::nullopt));
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->isCorrect);
    EXPECT_EQ(answered->correctChoice, "1");
    // Runs before the calls with a topic, as the requests pile up over the test and the later ones
    // do carry topicId.
    for (const FakeRequest& r : service.requests()) EXPECT_FALSE(r.query().hasQueryItem("topicId"));
    // The reply gave the choice's id as the number 1; the model holds it as text, and the body
    // must send "1".
    EXPECT_EQ(service.requests().last().json(), QJsonValue(QJsonObject{{"selectedChoice", "1"}}));

    ASSERT_TRUE(runTask(questions.fetchNextQuestion(12)));
    ASSERT_TRUE(runTask(questions.submitAnswer(5, "b", 12)));
    // Requests 0 and 1 were the calls without a topic, so 2 and 3 are the fetch and the answer for
    // topic 12.
    EXPECT_EQ(service.requests()[2].query().queryItemValue("topicId"), "12");
    EXPECT_EQ(service.requests()[3].query().queryItemValue("topicId"), "12");

    answer("GET", "/v2/root-questions/next", R"({"question": {"id": "x"}})");
    // The service hands the parse failure back in its result, where the topic repository throws.
    auto broken = runTask(questions.fetchNextQuestion(std::nullopt));
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().isParsing());
}

TEST_F(TopicRepositoryTest, TheHeatmapPostsItsSectionsInOrderWithOrderedBounds) {
    RootsRepository roots(&http);
    answer("POST", "/v2/root/occurrences-aggregation",
           R"([{"equal": 1, "roots_count": 40, "occurrences_sum": 40}, {"greater_than": 100, "roots_count": 3}])");
    RootsHeatmapSectionModel one;
    one.equal = 1;
    RootsHeatmapSectionModel range;
    range.smallerThan = 50;
    range.greaterThan = 10;
    range.isRange = true;
    const auto sections = runTask(roots.fetchHeatmap({one, range}));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].rootsCount, 40);
    // Compares the raw bytes, as parsed JSON would hide the order of the keys. smallerThan was set
    // first, yet greater_than must come first, and fields left unset, such as is_range of the
    // first section, are absent.
    EXPECT_EQ(service.requests().last().body,
              QByteArray(R"({"items":[{"equal":1},{"greater_than":10,"smaller_than":50,"is_range":true}]})"));
    // This call takes a bare list; the data envelope that the topic calls accept is an error here.
    answer("POST", "/v2/root/occurrences-aggregation", R"({"data": []})");
    EXPECT_THROW(runTask(roots.fetchHeatmap({one})), TypeError);
}
