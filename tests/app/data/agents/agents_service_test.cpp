// AgentsRepository and AgentsService against a fake assistant service that streams its event
// stream, on the virtual clock: the run's events, the waits for "ready" and for the answer,
// the token refresh of the stream, the execute body, the context and the stored conversations.
#include "app/data/repositories/agents.repository.h"
#include "app/data/services/agents.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The star stands for the request id of the run, which the client makes up, so a test can't know
// the full path beforehand. The same pattern serves to set the reply, to count requests and to
// fetch them back.
const char kStream[] = "/api/v1/lab/stream/*";
const char kExecute[] = "/api/v1/agents/orchestrator/execute";

// The smallest execute reply that counts as an answer: the text has to sit under "data". A 200
// reply without it ends the run in a parsing failure, as ExecuteFailuresBecomeFailures shows.
QJsonObject answer(const QString& text = QStringLiteral("الجواب")) {
    return {{"data", QJsonObject{{"answer", text}, {"traceId", "trace-1"}}}};
}

// Builds one server-sent event, so sse("ready", {}) gives "event: ready", then "data: {}", then
// the blank line that ends the event. A null or empty name leaves the event line out, and the type
// must then come from the JSON itself. Compact JSON matters: an indented object would spread over
// lines that lack the "data: " prefix.
QByteArray sse(const char* event, const QJsonObject& data) {
    QByteArray out;
    if (event && *event) out += QByteArray("event: ") + event + "\n";
    return out + "data: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// Drives the real service, repository and HTTP helper against a loopback server. A test first
// scripts the replies for the stream GET and the execute POST, then calls run(), which starts a
// run, gathers its events and awaits its result. Timeouts follow the virtual clock while network
// traffic needs real time, so tests alternate between turning the event loop and advancing the
// clock.
class AgentsServiceTest : public ::testing::Test {
protected:
    // The helper and the repository are given raw pointers to storage and helper, so the fixture's
    // own shared pointers must keep those alive. The members are declared in the order they depend
    // on each other, and destruction in reverse takes the users down before what they use.
    void SetUp() override {
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
        repository = std::make_shared<AgentsRepository>(http.get(), storage, http->settings(), http->network());
        agents = std::make_unique<AgentsService>(repository);
    }
    // Call it before the run starts. It stores tok-1 and installs a refresh that counts its calls
    // and then either puts tok-2 in its place or throws. The throw comes before the write, so a
    // failed refresh leaves tok-1 stored.
    void signIn(bool refreshSucceeds) {
        storage->setString("access_token", "tok-1");
        http->setSessionAuthority(std::make_shared<AuthSessionAuthority>(
            [this, refreshSucceeds]() -> QCoro::Task<> {
                ++refreshes;
                if (!refreshSucceeds) throw std::runtime_error("refresh failed");
                storage->setString("access_token", "tok-2");
                co_return;
            },
            [] {}));
    }

    // The result starts out as a failure, so a run that never finishes can't pass for a success.
    struct Outcome {
        Result<AgentRunResult> result = fail(UnknownFailure("none"));
        QList<AgentStreamEvent> events;
    };
    // Runs one run to its end, moving the virtual clock by `step` while it waits on the network.
    Outcome run(QString agentId = "orchestrator", QList<AgentChatMessagePtr> history = {}, qint64 step = 100) {
        Outcome out;
        AgentRunHandle handle = agents->startRun(agentId, history, "conv-1", "ما الرحمة؟");
        // The listener is attached before the loop below turns the event loop, so it is in place
        // when network events begin to arrive.
        handle.events()->listen([&out](const AgentStreamEvent& e) { out.events << e; });
        bool done = false;
        // The coroutine takes what it needs as parameters, not captures: parameters are kept in
        // its frame, captures would live in the lambda object. The handle is copied in, while the
        // outcome and the flag are references and must outlive the wait.
        auto wait = [](AgentRunHandle h, Outcome& o, bool& d) -> QCoro::Task<> {
            QCoro::Task<Result<AgentRunResult>> r = h.result();
            o.result = co_await std::move(r);
            d = true;
        };
        QCoro::Task<> waiting = wait(handle, out, done);
        // Real network work gets its turn first, and the clock moves only if the run is still
        // unfinished. At the default step of 100 ms, 4000 rounds cover 400 virtual seconds, well
        // beyond the 180 second limit on an answer, so a run that times out still ends inside the
        // loop.
        for (int i = 0; i < 4000 && !done; ++i) {
            FakeService::waitUntil([&] { return done; }, 3);
            if (!done) clock.advance(step);
        }
        EXPECT_TRUE(done);
        return out;
    }

    // The clock and its scope come first so that they exist before the members below are built and
    // are still there while those are destroyed.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<AgentsRepository> repository;
    std::unique_ptr<AgentsService> agents;
    int refreshes = 0;
};

}  // namespace

// Seven pieces go out and four events come back: the keep-alive comment, the text that isn't JSON
// and the array are dropped without ending the stream. The run_failed event doesn't decide the
// outcome either, since the result is taken from the POST.
TEST_F(AgentsServiceTest, StreamedEventsReachTheRunOnlyForJsonObjects) {
    service.on("GET", kStream, [](const FakeRequest&) {
        return FakeResponse::stream({sse("ready", {}), ": keep-alive\n\n",
                                     sse("phase", {{"phase", "orchestrator_plan_start"}, {"payload", QJsonObject{}}}),
                                     "data: not json\n\n", "data: [1,2]\n\n",
                                     sse("", {{"type", "answer_delta"}, {"delta", "السلام"}}),
                                     sse("run_failed", {{"message", "x"}})},
                                    true);
    });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(answer()); });
    const Outcome out = run();
    ASSERT_TRUE(out.result.has_value());
    EXPECT_EQ(out.result->answer, "الجواب");
    EXPECT_EQ(out.result->traceId, "trace-1");
    ASSERT_EQ(out.events.size(), 4);
    EXPECT_EQ(out.events[0].type, AgentStreamEventType::ready);
    EXPECT_EQ(out.events[1].type, AgentStreamEventType::phase);
    EXPECT_EQ(out.events[1].phase, "orchestrator_plan_start");
    // This piece was sent without an event line, so its type was read from the "type" field of the
    // data.
    EXPECT_EQ(out.events[2].type, AgentStreamEventType::answerDelta);
    EXPECT_EQ(out.events[2].delta, "السلام");
    EXPECT_EQ(out.events[3].type, AgentStreamEventType::runFailed);
    // The stream names the run by the request id that the POST carries.
    const FakeRequest stream = service.requests("GET", kStream).value(0);
    const QJsonObject body = service.requests("POST", kExecute).value(0).jsonObject();
    EXPECT_TRUE(body.value("requestId").toString().startsWith("req-"));
    EXPECT_EQ(stream.path(), "/api/v1/lab/stream/" + body.value("requestId").toString());
    EXPECT_EQ(stream.header("Accept"), "text/event-stream");
    EXPECT_FALSE(stream.hasHeader("Authorization"));  // nobody signed in
    // The server notices a closed connection only once the event loop has turned, hence a wait and
    // not a direct check.
    EXPECT_TRUE(FakeService::waitUntil([this] { return service.openExchanges().isEmpty(); }));  // closed at the end
}

TEST_F(AgentsServiceTest, ExecuteBodyKeepsItsKeysInOrder) {
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::stream({sse("ready", {})}, true); });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(answer()); });
    auto prior = AgentChatMessage::make(AgentChatRole::assistant, "قبل", "tafsir");
    run("orchestrator", {prior});
    // Order has to be checked on the raw bytes, because QJsonObject sorts its keys and parsing
    // would lose the order sent.
    const QByteArray body = service.requests("POST", kExecute).value(0).body;
    const QList<QByteArray> keys = {"\"requestId\"", "\"agentId\"", "\"userInput\"", "\"threadId\"",
                                    "\"conversation\"", "\"traceLevel\"", "\"debugFlags\""};
    qsizetype at = -1;
    for (const QByteArray& k : keys) {
        // A missing key gives -1, which is never greater than the previous position, so absence
        // fails here too. "agentId" also occurs inside the conversation, but indexOf finds the
        // earlier, top-level one.
        const qsizetype next = body.indexOf(k);
        EXPECT_GT(next, at) << k.constData();
        at = next;
    }
    EXPECT_TRUE(body.contains(R"("conversation":[{"role":"assistant","content":"قبل","agentId":"tafsir"}])"));
    EXPECT_TRUE(body.contains(R"("debugFlags":{"includeDebugMessages":false,"replayable":true})"));
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    EXPECT_EQ(o.value("userInput"), "ما الرحمة؟");
    EXPECT_EQ(o.value("threadId"), "conv-1");
    EXPECT_EQ(o.value("traceLevel"), "structured");
}

// The refused attempt must leave no trace in the run: one refresh, a second GET with the new
// token, and just the two events of the stream that opened.
TEST_F(AgentsServiceTest, AStreamRefusedWith401IsOpenedOnceMoreAfterARefresh) {
    signIn(true);
    int attempts = 0;
    service.on("GET", kStream, [&attempts](const FakeRequest&) {
        if (++attempts == 1) return FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
        return FakeResponse::stream({sse("ready", {}), sse("answer_delta", {{"delta", "x"}})}, true);
    });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(answer()); });
    const Outcome out = run();
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(service.count("GET", kStream), 2);
    EXPECT_EQ(service.requests("GET", kStream)[1].header("Authorization"), "Bearer tok-2");
    ASSERT_EQ(out.events.size(), 2);
    EXPECT_TRUE(out.result.has_value());
}

// When the refresh itself fails the stream isn't tried again, hence a single GET. Losing the
// stream costs the run its events but not its result, because the POST is still sent.
TEST_F(AgentsServiceTest, ARefusedStreamThatNoRefreshCuresLeavesOnlyTheAnswer) {
    signIn(false);
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 401); });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(answer()); });
    const Outcome out = run();
    EXPECT_EQ(service.count("GET", kStream), 1);
    EXPECT_TRUE(out.events.isEmpty());
    ASSERT_TRUE(out.result.has_value());
    EXPECT_EQ(out.result->answer, "الجواب");
}

TEST_F(AgentsServiceTest, WithoutReadyThePostWaitsThreeSeconds) {
    // The stream opens properly but sends just a comment, which is not a "ready", so the POST can
    // go out only when the wait for it expires.
    service.onDeferred("GET", kStream, [](FakeExchange* ex) {
        ex->writeHead(200, {{"Content-Type", "text/event-stream"}});
        ex->write(": open\n\n");
    });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(answer()); });
    AgentRunHandle handle = agents->startRun("orchestrator", {}, "conv-1", "q");
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", kStream) == 1; }));
    // A condition that never holds makes this a plain pause: the client can take in the opened
    // stream while the virtual clock stands still.
    FakeService::waitUntil([] { return false; }, 50);
    // One millisecond short of the limit. The wait that follows gives a POST sent too early the
    // time to show up, and the single millisecond after it completes the 3000.
    clock.advance(2999);
    FakeService::waitUntil([&] { return service.count("POST", kExecute) > 0; }, 100);
    EXPECT_EQ(service.count("POST", kExecute), 0);
    clock.advance(1);
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("POST", kExecute) == 1; }));
    handle.cancel();
}

// Setting the same route again replaces its reply, so the second run meets the 500. A well-formed
// 200 without an answer is a parsing failure, while an error status is a server failure that
// carries the status and the message of the body.
TEST_F(AgentsServiceTest, ExecuteFailuresBecomeFailures) {
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::stream({sse("ready", {})}, true); });
    service.on("POST", kExecute, [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });
    Outcome out = run();
    ASSERT_FALSE(out.result.has_value());
    EXPECT_TRUE(out.result.error().isParsing());

    service.on("POST", kExecute, [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500);
    });
    out = run();
    ASSERT_FALSE(out.result.has_value());
    EXPECT_TRUE(out.result.error().isServer());
    EXPECT_EQ(out.result.error().statusCode(), 500);
    EXPECT_EQ(out.result.error().message(), "Internal error");
}

TEST_F(AgentsServiceTest, NoAnswerWithin180SecondsIsThe408AndTheLateAnswerIsDropped) {
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::stream({sse("ready", {})}, true); });
    // The QPointer turns null if the exchange is destroyed, so the later check proves that there
    // is still something to answer before the late reply is sent.
    QPointer<FakeExchange> held;
    service.onDeferred("POST", kExecute, [&held](FakeExchange* ex) { held = ex; });
    // With steps of 1000 ms the limit is reached after about 180 rounds, where the default step
    // would take some 1800.
    const Outcome out = run("orchestrator", {}, 1000);
    ASSERT_FALSE(out.result.has_value());
    EXPECT_EQ(out.result.error().statusCode(), 408);
    EXPECT_EQ(out.result.error().message(), "استغرق الطلب وقتاً أطول من المتوقع، يرجى المحاولة مرة أخرى");
    ASSERT_TRUE(held);
    held->respond(FakeResponse::json(answer()));  // late: nothing happens
    FakeService::waitUntil([] { return false; }, 50);
}

TEST_F(AgentsServiceTest, ContextTakesTheLastTwelveUsableMessages) {
    QList<AgentChatMessagePtr> history;
    for (int i = 1; i <= 20; ++i)
        history << AgentChatMessage::make(i % 2 ? AgentChatRole::user : AgentChatRole::assistant, QString::number(i),
                                          i % 2 ? std::nullopt : std::optional<QString>("tafsir"));
    // The blank message lands between "15" and "16", and the failed one then lands between "16"
    // and "17". Both lie within the last twelve of the 22 entries, so cutting before filtering
    // would leave ten messages, from "11" on. Filtering first gives "9" to "20".
    history.insert(15, AgentChatMessage::make(AgentChatRole::user, "   "));
    history.insert(17, AgentChatMessage::make(AgentChatRole::assistant, "failure", "x", {}, true));
    const QJsonArray context = AgentsService::buildConversationContext(history);
    ASSERT_EQ(context.size(), 12);
    EXPECT_EQ(context.first().toObject().value("content"), "9");
    EXPECT_EQ(context.last().toObject().value("content"), "20");
    EXPECT_FALSE(context.first().toObject().contains("agentId"));  // a user message
    EXPECT_EQ(context.at(1).toObject().value("agentId"), "tafsir");
}

TEST_F(AgentsServiceTest, TheAgentIdIsOnePathSegment) {
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::stream({sse("ready", {})}, true); });
    service.on("POST", "/api/v1/agents/*", [](const FakeRequest&) { return FakeResponse::json(answer()); });
    run("a/b");
    ASSERT_EQ(service.requests().last().method, "POST");
    // The undecoded path is compared because a decoded one would show a plain slash and hide
    // whether the id had been escaped.
    EXPECT_EQ(service.requests().last().rawPath, "/api/v1/agents/a%2Fb/execute");
}

// The first reply has no "data" list, so it yields an empty success that is not kept, and the next
// call asks again. The second reply is cached without its stray number 3, and the last two calls
// are served from it, which leaves the count at two.
TEST_F(AgentsServiceTest, AgentsAreCachedOnlyFromADataList) {
    int calls = 0;
    service.on("GET", "/api/v1/agents", [&calls](const FakeRequest&) {
        ++calls;
        if (calls == 1) return FakeResponse::json(QJsonObject{{"agents", QJsonArray{}}});
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"agentId", "tafsir"}}, 3}}});
    });
    auto first = runTask(agents->listAgents());
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isEmpty());
    auto second = runTask(agents->listAgents());
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->size(), 1);
    EXPECT_EQ(second->first().agentId, "tafsir");
    auto third = runTask(agents->listAgents());
    EXPECT_EQ(third->size(), 1);
    auto fourth = runTask(agents->listAgents());  // the cache survives being handed out
    EXPECT_EQ(fourth->size(), 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(AgentsServiceTest, SavingKeepsFiftyConversationsOfTwoHundredMessages) {
    QList<AgentConversationPtr> list;
    for (int i = 0; i < 60; ++i) {
        auto c = std::make_shared<AgentConversation>();
        c->id = QString::number(i);
        // Higher ids are older, so the fifty most recently updated conversations are "0" to "49".
        c->updatedAt = clock.now().addSecs(-i);
        c->createdAt = c->updatedAt;
        c->messages << AgentChatMessage::make(AgentChatRole::user, "q");
        list << c;
    }
    // With the "q" from above this makes 230 messages. Saving drops the oldest thirty, "q" and "0"
    // to "28", and keeps "29" to "228".
    for (int i = 0; i < 229; ++i) list[0]->messages << AgentChatMessage::make(AgentChatRole::user, QString::number(i));
    runTask(agents->saveConversations(list));
    // The list shares its conversations with the service, and saving trims them in place, so the
    // caller sees the shortened history as well.
    EXPECT_EQ(list[0]->messages.size(), 200);
    EXPECT_EQ(list[0]->messages.last()->text, "228");
    const auto back = agents->loadConversations();
    ASSERT_EQ(back.size(), 50);
    EXPECT_EQ(back.first()->id, "0");
    EXPECT_EQ(back.last()->id, "49");
    EXPECT_EQ(back.first()->messages.size(), 200);
}

// Unreadable text loads as an empty list, and saving that list would wipe out the user's data for
// good. The old text must therefore be found under the copy key once the save has written "[]".
TEST_F(AgentsServiceTest, AnUnreadableStoredTextIsKeptBeforeTheNextSave) {
    storage->setString(kAgentConversationsKey, "{broken");
    EXPECT_TRUE(agents->loadConversations().isEmpty());
    runTask(agents->saveConversations({}));
    EXPECT_EQ(storage->getString(AgentsRepository::kUnreadableCopyKey), "{broken");
    EXPECT_EQ(storage->getString(kAgentConversationsKey), "[]");
}

// An object where latencyMs should be a number costs the "bad" conversation its message but not
// its place in the list. The stored text as a whole still parses, so no unreadable copy is made.
TEST_F(AgentsServiceTest, ConversationsLoadLatestFirstAndSkipBadRecords) {
    storage->setString(kAgentConversationsKey, QStringLiteral(
        R"([{"id":"old","updatedAt":"2025-01-01T10:00:00","messages":[{"text":"a"}]},)"
        R"({"id":"bad","messages":[{"steps":[{"latencyMs":{}}]}]},)"
        R"({"id":"new","updatedAt":"2025-06-01T10:00:00","messages":[{"text":"b"}]}])"));
    const auto list = agents->loadConversations();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->id, "bad");  // no time: now, so newest
    EXPECT_TRUE(list[0]->messages.isEmpty());
    EXPECT_EQ(list[1]->id, "new");
    EXPECT_EQ(list[2]->id, "old");
    EXPECT_FALSE(storage->contains(AgentsRepository::kUnreadableCopyKey));
}

TEST_F(AgentsServiceTest, CancelEndsTheEventsAtOnce) {
    service.on("GET", kStream, [](const FakeRequest&) { return FakeResponse::stream({sse("ready", {})}, true); });
    QPointer<FakeExchange> held;
    service.onDeferred("POST", kExecute, [&held](FakeExchange* ex) { held = ex; });
    AgentRunHandle handle = agents->startRun("orchestrator", {}, "c", "q");
    ASSERT_TRUE(FakeService::waitUntil([&] { return bool(held); }));
    handle.cancel();
    // Checked without a wait: the events must be closed by the time cancel() returns. Closing the
    // stream's connection takes turns of the event loop, so the next check does wait.
    EXPECT_TRUE(handle.events()->isClosed());
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.openExchanges().size() == 1; }));  // only the POST
    held->respond(FakeResponse::json(answer()));
    bool done = false;
    auto wait = [](AgentRunHandle h, bool& d) -> QCoro::Task<> {
        QCoro::Task<Result<AgentRunResult>> r = h.result();
        Result<AgentRunResult> outcome = co_await std::move(r);
        // The flag is set only by a successful outcome, so a failure would run the loop below to
        // its end and fail the test.
        d = outcome.has_value();
    };
    QCoro::Task<> waiting = wait(handle, done);
    // A hundred steps of 100 ms make ten virtual seconds, far less than the answer limit, so a
    // timeout can't be what completes the result.
    for (int i = 0; i < 100 && !done; ++i) {
        FakeService::waitUntil([&] { return done; }, 5);
        clock.advance(100);
    }
    EXPECT_TRUE(done);  // the POST ran on and its outcome still completes the result
}
