// The assistant chat's records: lenient texts, strict numbers, enumerations with their
// fallbacks, the stored conversation form (one bad record keeps the rest) and stream events.
#include "app/data/models/agents/agent.model.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {
}  // namespace

TEST(AgentRecords, CapabilityReadsTextFormsAndListsOnlyFromLists) {
    // Numbers and objects in text places become text, the object as compact JSON. A list field
    // that holds plain text or null reads as empty, not as a list of one, and the absent
    // description becomes an empty string.
    const auto a = AgentCapability::fromJson(
        jsonObject(R"({"agentId":"tafsir","titleAr":5,"acceptedInputs":["text",3,{"k":1}],"outputs":"text","dependencies":null})"));
    EXPECT_EQ(a.agentId, "tafsir");
    EXPECT_EQ(a.titleAr, "5");
    EXPECT_EQ(a.acceptedInputs, (QStringList{"text", "3", R"({"k":1})"}));
    EXPECT_TRUE(a.outputs.isEmpty());
    EXPECT_TRUE(a.dependencies.isEmpty());
    EXPECT_EQ(a.description, "");
}

TEST(AgentRecords, EnumerationsFallBack) {
    // Each enumeration has a fallback of its own: user for roles, done for step statuses, unknown
    // for stream events. Matching is case-sensitive, so Ready isn't recognised.
    EXPECT_EQ(AgentChatRoles::fromValue(QStringLiteral("system")), AgentChatRole::user);
    EXPECT_EQ(AgentChatRoles::fromValue(std::nullopt), AgentChatRole::user);
    EXPECT_EQ(AgentChatRoles::fromValue(QStringLiteral("assistant")), AgentChatRole::assistant);
    EXPECT_EQ(AgentRunStepStatuses::fromValue(QStringLiteral("failed")), AgentRunStepStatus::done);
    EXPECT_EQ(AgentRunStepStatuses::fromValue(QStringLiteral("running")), AgentRunStepStatus::running);
    EXPECT_EQ(AgentStreamEventTypes::fromValue(QStringLiteral("answer_delta")), AgentStreamEventType::answerDelta);
    EXPECT_EQ(AgentStreamEventTypes::fromValue(QStringLiteral("Ready")), AgentStreamEventType::unknown);
}

TEST(AgentRecords, MessageFlagsStepsAndNumbers) {
    const auto m1 = AgentChatMessage::fromJson(jsonObject(R"({"role":"system","text":"x","isError":"true"})"));
    EXPECT_EQ(m1->role, AgentChatRole::user);
    // Only a JSON true sets the flag; the text "true" doesn't.
    EXPECT_FALSE(m1->isError);
    const auto m2 = AgentChatMessage::fromJson(
        jsonObject(R"({"role":"assistant","isError":true,"steps":[{"label":"a","status":"failed","latencyMs":12.7},3,{"detail":"d"}]})"));
    EXPECT_TRUE(m2->isError);
    // The 3 between the two steps isn't an object and is skipped, so the step with only a detail
    // moves to index 1.
    ASSERT_EQ(m2->steps.size(), 2);
    EXPECT_EQ(m2->steps[0]->status, AgentRunStepStatus::done);
    // The fraction is cut off, not rounded: 12.7 gives 12.
    EXPECT_EQ(m2->steps[0]->latencyMs, 12);
    EXPECT_EQ(m2->steps[1]->label, "");
    EXPECT_EQ(m2->steps[1]->detail, "d");
    // Numbers are strict where texts are lenient: digits in a string throw, even though they could
    // be converted.
    EXPECT_THROW(AgentRunStep::fromJson(jsonObject(R"({"latencyMs":"12"})")), ParsingException);
}

TEST(AgentRecords, MessageWritesOnlyWhatIsSet) {
    auto m = AgentChatMessage::make(AgentChatRole::user, "سؤال");
    const QJsonObject o = m->toJson();
    // Unset fields are left out altogether, so a reader has to treat a missing key as its default.
    EXPECT_FALSE(o.contains("steps"));
    EXPECT_FALSE(o.contains("isError"));
    EXPECT_FALSE(o.contains("agentId"));
    EXPECT_EQ(o.value("role"), "user");
    EXPECT_FALSE(o.value("createdAt").toString().endsWith('Z'));
}

TEST(AgentRecords, ConversationRoundTripKeepsStepsButNoIds) {
    auto c = std::make_shared<AgentConversation>();
    c->id = "c1";
    c->title = "t";
    c->agentId = "tafsir";
    c->createdAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
    c->updatedAt = QDateTime(QDate(2026, 3, 6), QTime(11, 30, 15));
    // This step has an id on purpose, so the check after the round trip can see that it was
    // dropped and not merely never set.
    auto s1 = std::make_shared<AgentRunStep>(AgentRunStep{"plan", "اختيار", "تفصيل", AgentRunStepStatus::error, 1500});
    // The optional fields are left unset here; they must come back unset and not as 0 or an empty
    // text.
    auto s2 = std::make_shared<AgentRunStep>(AgentRunStep{std::nullopt, "b", std::nullopt, AgentRunStepStatus::running, std::nullopt});
    c->messages = {AgentChatMessage::make(AgentChatRole::assistant, "ج", "tafsir", "tr", true, {s1, s2})};
    const auto back = readStoredConversations(writeStoredConversations({c}));
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->updatedAt, c->updatedAt);
    ASSERT_EQ(back[0]->messages.size(), 1);
    const auto& m = back[0]->messages[0];
    EXPECT_TRUE(m->isError);
    EXPECT_EQ(m->traceId, "tr");
    ASSERT_EQ(m->steps.size(), 2);
    EXPECT_EQ(m->steps[0]->label, "اختيار");
    EXPECT_EQ(m->steps[0]->detail, "تفصيل");
    EXPECT_EQ(m->steps[0]->status, AgentRunStepStatus::error);
    EXPECT_EQ(m->steps[0]->latencyMs, 1500);
    EXPECT_FALSE(m->steps[0]->id.has_value());
    EXPECT_EQ(m->steps[1]->status, AgentRunStepStatus::running);
    EXPECT_FALSE(m->steps[1]->latencyMs.has_value());
}

TEST(AgentRecords, MissingUpdateTimeReadsAsNow) {
    // The clock stands still during the test, so the fallback time can be compared exactly.
    platform::VirtualClock clock(QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    const auto c = AgentConversation::fromJson(jsonObject(R"({"id":"x","createdAt":"garbage"})"));
    EXPECT_EQ(c->updatedAt, clock.now());
    // A date that can't be parsed is treated like the missing one and reads as now, without an
    // exception.
    EXPECT_EQ(c->createdAt, clock.now());
}

TEST(AgentRecords, StoredListSkipsOnlyTheBadRecords) {
    // Damage stays at its own level. The step with a text latency costs its message, and the 7 is
    // skipped, but conversation a keeps its good message. In the outer list the 5 and the "x" are
    // passed over and b still follows.
    const QString text = QStringLiteral(
        R"([{"id":"a","messages":[{"text":"ok"},{"text":"bad","steps":[{"latencyMs":"x"}]},7]},)"
        R"( 5, "x", {"id":"b"}])");
    bool readable = false;
    const auto list = readStoredConversations(text, &readable);
    EXPECT_TRUE(readable);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->id, "a");
    ASSERT_EQ(list[0]->messages.size(), 1);
    EXPECT_EQ(list[0]->messages[0]->text, "ok");
    EXPECT_EQ(list[1]->id, "b");
    // The first text is valid JSON but not a list. The flag marks the whole text as unusable,
    // which bad records inside a proper list don't do.
    for (const char* bad : {"{}", "not json", "[1,"}) {
        readStoredConversations(QString::fromLatin1(bad), &readable);
        EXPECT_FALSE(readable) << bad;
    }
    // Nothing stored yet counts as readable, so a first start can be told from damaged text
    // although both may give no conversations.
    EXPECT_TRUE(readStoredConversations(QString(), &readable).isEmpty());
    EXPECT_TRUE(readable);
}

TEST(AgentRecords, RunResultReadsUsageAndCitationsStrictly) {
    // Mixes good and odd values in one answer. The latency is cut to 42, the number among the
    // warnings becomes text, the structured output is a list where an object is wanted and stays
    // unset, and the second citation is skipped because it's no object.
    const auto r = AgentRunResult::fromJson(jsonObject(
        R"({"answer":"ج","traceId":"t","latencyMs":42.9,"confidence":0.5,"warnings":["w",1],"structuredOutput":[1],)"
        R"("citations":[{"sourceType":"ayah","reference":"2:255"},"x"],)"
        R"("usage":{"promptTokens":3,"totalTokens":7,"byModel":[{"model":"m","calls":2}]}})"));
    EXPECT_EQ(r.answer, "ج");
    EXPECT_EQ(r.latencyMs, 42);
    EXPECT_EQ(r.confidence, 0.5);
    EXPECT_EQ(r.warnings, (QStringList{"w", "1"}));
    EXPECT_FALSE(r.structuredOutput.has_value());
    ASSERT_TRUE(r.citations.has_value());
    ASSERT_EQ(r.citations->size(), 1);
    EXPECT_EQ((*r.citations)[0].reference, "2:255");
    EXPECT_EQ(r.usage.promptTokens, 3);
    // Absent from the data, so it counts as 0.
    EXPECT_EQ(r.usage.completionTokens, 0);
    ASSERT_TRUE(r.usage.byModel.has_value());
    EXPECT_EQ((*r.usage.byModel)[0].calls, 2);
    // A confidence of the wrong type fails the whole result, while a usage value that isn't an
    // object, as in the next check, just gives zero counts.
    EXPECT_THROW(AgentRunResult::fromJson(jsonObject(R"({"confidence":"high"})")), ParsingException);
    EXPECT_EQ(AgentRunResult::fromJson(jsonObject(R"({"usage":5})")).usage.totalTokens, 0);
}

TEST(AgentRecords, StreamEventTypeComesFromTheNameThenTheData) {
    // The event name wins when both are present, as in the first row. The type inside the data is
    // used only when the name is empty, and with neither the event is unknown.
    const struct {
        const char* name;
        const char* data;
        AgentStreamEventType type;
    } cases[] = {
        {"phase", R"({"type":"answer_delta"})", AgentStreamEventType::phase},
        {"", R"({"type":"answer_delta"})", AgentStreamEventType::answerDelta},
        {"", R"({})", AgentStreamEventType::unknown},
        {"run_failed", R"({})", AgentStreamEventType::runFailed},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.data);
        EXPECT_EQ(AgentStreamEvent::fromJson(tc.name, jsonObject(tc.data)).type, tc.type);
    }
    // A payload that is a list reads as empty, and a null message as an empty string.
    const auto e = AgentStreamEvent::fromJson("", jsonObject(R"({"payload":[1],"delta":"x","message":null,"phase":"p"})"));
    EXPECT_TRUE(e.payload.isEmpty());
    EXPECT_EQ(e.delta, "x");
    EXPECT_EQ(e.message, "");
    EXPECT_EQ(e.phase, "p");
    // Data that isn't a JSON object yields no event and doesn't throw, even under a known name. An
    // empty object is enough, as the name alone gives the type.
    EXPECT_FALSE(AgentStreamEvent::fromSse("ready", "not json").has_value());
    EXPECT_FALSE(AgentStreamEvent::fromSse("ready", "[1,2]").has_value());
    EXPECT_TRUE(AgentStreamEvent::fromSse("ready", "{}").has_value());
}
