// ChatController against the fake assistant service: agents and their order, a question from
// send to answer with its live steps and text, stop, retry, failures and their texts, the step
// cap, storing and trimming, and the agent ids that may be sent.
#include "tests/app/presentation/chat/chat_fixture.h"

#include <QClipboard>
#include <QSet>
#include <QGuiApplication>

using namespace app;
using namespace chat_testing;

namespace {
// Flattens the steps to their labels so that one comparison checks both count and order.
QStringList labels(const QList<AgentRunStepPtr>& steps) {
    QStringList out;
    for (const auto& s : steps) out << s->label;
    return out;
}
}  // namespace

TEST_F(ChatTest, AgentsListTheOrchestratorFirstAndKeepTheSelection) {
    auto* c = makeController();
    ASSERT_EQ(c->agents.peek().size(), 3);
    EXPECT_EQ(c->agents.peek()[0].agentId, "orchestrator");
    EXPECT_EQ(c->agents.peek()[1].agentId, "tafsir");
    EXPECT_EQ(c->selectedAgentId.peek(), "orchestrator");
    // No id gives the orchestrator's title, an id missing from the list is shown as it is, and a
    // listed id gives its name.
    EXPECT_EQ(c->agentTitle(std::nullopt), "المنسّق");
    EXPECT_EQ(c->agentTitle(QStringLiteral("unknown")), "unknown");
    EXPECT_EQ(c->agentTitle(QStringLiteral("tafsir")), "وكيل التفسير");
}

TEST_F(ChatTest, AListWithoutTheSelectedAgentSelectsItsFirst) {
    // The list must be served before makeController, since the controller's selection is already
    // settled when that returns.
    serveAgents({agent("tafsir", "وكيل التفسير"), agent("statistics", "الإحصاءات")});
    auto* c = makeController();
    EXPECT_EQ(c->selectedAgentId.peek(), "tafsir");
}

TEST_F(ChatTest, AFailedOrEmptyListKeepsTheOrchestrator) {
    // Replaces the fixture's agent list with a failure. The selection must survive even though no
    // list backs it.
    service.on("GET", "/api/v1/agents", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    auto* c = makeController();
    EXPECT_TRUE(c->agents.peek().isEmpty());
    EXPECT_EQ(c->selectedAgentId.peek(), "orchestrator");
}

TEST_F(ChatTest, TitlesAreCutAtSixtyGraphemes) {
    // Sixty characters is the longest title kept whole. The sixty-first is replaced by an
    // ellipsis, not added before it.
    const QString sixty = QString(60, QChar(u'ب'));
    EXPECT_EQ(ChatController::titleFor(sixty), sixty);
    EXPECT_EQ(ChatController::titleFor(sixty + "ج"), sixty + "…");
    // A letter with its vowel mark is one character to the reader.
    QString marked;
    // Each round adds two UTF-16 units, a letter and its mark, so 61 rounds give 122 units. Sixty
    // graphemes are 120 units, hence left(120) below; a cut by units would keep only thirty
    // letters.
    for (int i = 0; i < 61; ++i) marked += QStringLiteral("بَ");
    EXPECT_EQ(ChatController::titleFor(marked), marked.left(120) + "…");
}

TEST_F(ChatTest, AQuestionRunsWithLiveStepsAndEndsWithTheAnswer) {
    auto* c = makeController();
    // Leaves the run open: the question is sent, but the answer waits until finish. The state in
    // between can be checked step by step.
    startRun();
    ASSERT_EQ(c->conversations.peek().size(), 1);
    const AgentConversationPtr conv = c->activeConversation.peek();
    ASSERT_TRUE(conv);
    EXPECT_EQ(conv->title, "ما معنى الرحمة؟");
    EXPECT_TRUE(c->isRunning.peek());
    EXPECT_TRUE(c->inputController()->toPlainText().isEmpty());
    // Stored already at the question.
    EXPECT_TRUE(storage->getString(kAgentConversationsKey)->contains("ما معنى الرحمة؟"));
    write(phase("normalize_input"));
    write(phase("orchestrator_plan_start"));
    // Fills in the detail of the step that the plan start opened and adds none of its own. The
    // second agent, "x", is not in the list, so its bare id appears in the detail.
    write(phase("orchestrator_plan", {{"agentCalls", QJsonArray{QJsonObject{{"agentId", "tafsir"}}, QJsonObject{{"agentId", "x"}}}}}));
    write(phase("orchestrator_dispatch", {{"agentId", "tafsir"}, {"rationale", "سبب"}}, "running"));
    // Updates the running dispatch step. It carries no rationale, so the detail from the previous
    // event has to survive while the latency is added.
    write(phase("orchestrator_dispatch", {{"agentId", "tafsir"}, {"latencyMs", 1500}}, "done"));
    write(phase("tool_call_start", {{"tool", "search"}}, nullptr));
    // Events are handled in order, so once this text shows, the phases written before it have been
    // applied too. Six phase events leave four steps, since two of them only update a step.
    write(sse("answer_delta", {{"delta", "السلام"}}), [c] { return c->streamingText.peek() == "السلام"; });
    ASSERT_EQ(c->runSteps.peek().size(), 4);
    // The third label repeats a word because a fixed prefix is joined to the agent's title, which
    // begins with that same word.
    EXPECT_EQ(labels(c->runSteps.peek()), (QStringList{"معالجة السؤال", "اختيار الوكلاء المناسبين", "تشغيل وكيل وكيل التفسير", "استدعاء أداة"}));
    EXPECT_EQ(c->runSteps.peek()[1]->detail, "تم اختيار: وكيل التفسير، x");
    EXPECT_EQ(c->runSteps.peek()[2]->detail, "سبب");
    EXPECT_EQ(c->runSteps.peek()[2]->latencyMs, 1500);
    EXPECT_EQ(c->runSteps.peek()[3]->status, AgentRunStepStatus::running);
    finish(answer());
    EXPECT_FALSE(c->isRunning.peek());
    EXPECT_TRUE(c->streamingText.peek().isEmpty());
    ASSERT_EQ(c->messages.peek().size(), 2);
    const auto& reply = c->messages.peek()[1];
    EXPECT_EQ(reply->role, AgentChatRole::assistant);
    EXPECT_EQ(reply->text, "**الرحمة** صفة");
    EXPECT_EQ(reply->traceId, "trace-7");
    EXPECT_EQ(reply->agentId, "orchestrator");
    ASSERT_EQ(reply->steps.size(), 4);
    // The tool step never got a done event. The successful answer closes it, so no stored message
    // shows a step still running.
    EXPECT_EQ(reply->steps[3]->status, AgentRunStepStatus::done);
    // Reads back through the repository, so it checks what was written and not the controller's
    // lists.
    const auto stored = agents->loadConversations();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]->messages.size(), 2);
    ASSERT_EQ(events.named("chat_message_sent").size(), 1);
    // The question is fifteen characters long, counting its two spaces and the question mark.
    EXPECT_EQ(events.named("chat_message_sent")[0].properties.value("question_length").toInt(), 15);
    EXPECT_EQ(events.named("chat_message_sent")[0].properties.value("is_retry").toBool(), false);
    ASSERT_EQ(events.named("chat_run_completed").size(), 1);
    EXPECT_EQ(events.named("chat_run_completed")[0].properties.value("step_count").toInt(), 4);
}

TEST_F(ChatTest, NothingIsSentForBlankTextOrWhileRunning) {
    auto* c = makeController();
    // The coroutine runs at once up to its first suspension, so a refused message can be checked
    // right after the call.
    QCoro::Task<> blank = c->sendMessage(QStringLiteral("   \n "));
    Q_UNUSED(blank);
    EXPECT_TRUE(c->messages.peek().isEmpty());
    EXPECT_FALSE(c->isRunning.peek());
    startRun();
    c->inputController()->setPlainText("ثانٍ");
    // Without an argument the text comes from the input box. A refused send must leave it there,
    // or the user would lose the draft.
    QCoro::Task<> second = c->sendMessage();
    Q_UNUSED(second);
    EXPECT_EQ(c->messages.peek().size(), 1);
    EXPECT_EQ(c->inputController()->toPlainText(), "ثانٍ");
    // The agent cannot be changed during a run, so this call has no effect.
    c->selectAgent("tafsir");
    EXPECT_EQ(c->selectedAgentId.peek(), "orchestrator");
}

TEST_F(ChatTest, StoppingMidStreamKeepsThePartialAnswer) {
    auto* c = makeController();
    startRun();
    write(phase("orchestrator_plan_start"));
    write(sse("answer_delta", {{"delta", "السلام "}}), [c] { return !c->streamingText.peek().isEmpty(); });
    c->stopRun();
    EXPECT_FALSE(c->isRunning.peek());
    ASSERT_EQ(c->messages.peek().size(), 2);
    const auto& partial = c->messages.peek()[1];
    // The delta ended in a space. The partial answer is trimmed when it becomes a message.
    EXPECT_EQ(partial->text, "السلام");
    // One step came from the plan start, now closed as done, and one was added by the stop itself.
    ASSERT_EQ(partial->steps.size(), 2);
    EXPECT_EQ(partial->steps.last()->label, "تم إيقاف التوليد");
    EXPECT_EQ(partial->steps.first()->status, AgentRunStepStatus::done);
    EXPECT_EQ(events.named("chat_run_stopped").size(), 1);
    // The late answer changes nothing.
    execute->respond(answer());
    // The condition never holds, so this simply runs the event loop for 50 ms and lets the late
    // reply arrive. The clock step after it gives timed work the same chance.
    FakeService::waitUntil([] { return false; }, 50);
    clock->advance(1000);
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(c->messages.peek().size(), 2);
    EXPECT_TRUE(events.named("chat_run_completed").isEmpty());
}

TEST_F(ChatTest, StoppingBeforeAnyTextAddsNothingButStores) {
    auto* c = makeController();
    startRun();
    // A copy of the time, because stopping changes the same conversation object in place.
    const QDateTime before = c->activeConversation.peek()->updatedAt;
    clock->advance(5000);
    // The question was already stored when it was sent. Removing that copy means the key can only
    // come back if the stop writes again.
    storage->values.remove(kAgentConversationsKey);
    c->stopRun();
    EXPECT_EQ(c->messages.peek().size(), 1);
    EXPECT_GT(c->activeConversation.peek()->updatedAt, before);
    EXPECT_TRUE(storage->contains(kAgentConversationsKey));
}

TEST_F(ChatTest, FailuresBecomeErrorMessagesAndRetryAsksAgain) {
    // An English message from the service is replaced by a general text, an Arabic one is shown as
    // it is, and a successful reply without data counts as a parsing failure.
    const struct {
        const char* name;
        FakeResponse response;
        QString text;
        QString type;
    } cases[] = {
        {"english 500", FakeResponse::json(QJsonObject{{"message", "Internal error"}}, 500),
         "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم", "ServerFailure"},
        {"arabic message", FakeResponse::json(QJsonObject{{"message", "الخدمة مشغولة"}}, 503), "الخدمة مشغولة", "ServerFailure"},
        {"no data", FakeResponse::json(QJsonObject{{"ok", true}}), "حدث خطأ ما", "ParsingFailure"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* c = makeController();
        resetExchanges();
        events.events.clear();
        startRun();
        write(phase("orchestrator_plan_start"));
        // The failure event on the stream marks the running step as an error but does not end the
        // run. The next phase can still open a second step, which is left running for the failed
        // reply to close.
        write(sse("run_failed", {}), [c] { return !c->runSteps.peek().isEmpty() && c->runSteps.peek()[0]->status == AgentRunStepStatus::error; });
        write(phase("orchestrator_synthesize_start"), [c] { return c->runSteps.peek().size() == 2; });
        finish(tc.response);
        ASSERT_EQ(c->messages.peek().size(), 2);
        const auto& failed = c->messages.peek()[1];
        EXPECT_TRUE(failed->isError);
        EXPECT_EQ(failed->text, tc.text);
        ASSERT_EQ(failed->steps.size(), 2);
        EXPECT_EQ(failed->steps[1]->status, AgentRunStepStatus::error);  // still running: an error now
        ASSERT_EQ(events.named("chat_run_failed").size(), 1);
        EXPECT_EQ(events.named("chat_run_failed")[0].properties.value("failure_type").toString(), tc.type);
        // Retry removes the failure and asks the same question again, once as a retry.
        resetExchanges();
        // Set before the retry, so that the new request is answered as soon as it arrives.
        answerAtOnce = answer(QStringLiteral("جواب"));
        QCoro::Task<> retrying = c->retryLast();
        Q_UNUSED(retrying);
        // The size stays at two because the failed message is taken out before the new answer goes
        // in, and the question is not repeated.
        drainUntil([c] { return !c->isRunning.peek() && c->messages.peek().size() == 2 && !c->messages.peek()[1]->isError; });
        EXPECT_EQ(c->messages.peek()[1]->text, "جواب");
        EXPECT_EQ(c->messages.peek()[0]->text, "ما معنى الرحمة؟");
        const auto sent = events.named("chat_message_sent");
        ASSERT_EQ(sent.size(), 2);
        EXPECT_TRUE(sent[1].properties.value("is_retry").toBool());
        answerAtOnce.reset();
        resetExchanges();
        answerAtOnce = answer();
        // An ordinary question after a retry must not inherit the retry mark.
        QCoro::Task<> next = c->sendMessage(QStringLiteral("سؤال آخر"));
        Q_UNUSED(next);
        drainUntil([c] { return !c->isRunning.peek(); });
        EXPECT_FALSE(events.named("chat_message_sent").last().properties.value("is_retry").toBool());
        answerAtOnce.reset();
        // Each case starts from a new controller. Storage is emptied last, so the next one does
        // not load this case's conversation.
        controller->closeNow();
        controller.reset();
        storage->values.clear();
    }
}

TEST_F(ChatTest, NoAnswerWithin180SecondsShowsTheTimeoutText) {
    auto* c = makeController();
    startRun();
    // Nothing answers the request, so only the timeout can end this run.
    drainUntil([c] { return !c->isRunning.peek(); }, 1000, 400);
    ASSERT_EQ(c->messages.peek().size(), 2);
    EXPECT_EQ(c->messages.peek()[1]->text, "استغرق الطلب وقتاً أطول من المتوقع، يرجى المحاولة مرة أخرى");
    // No reply came, yet the event carries 408, so a timeout is reported like a failed request.
    EXPECT_EQ(events.named("chat_run_failed")[0].properties.value("status_code").toInt(), 408);
}

TEST_F(ChatTest, TheFortyFirstStepIsDroppedAndToolDoneFindsTheNewestRunningStep) {
    auto* c = makeController();
    startRun();
    write(phase("tool_call_start", {{"tool", "a"}}));
    write(phase("orchestrator_plan_start"));
    // The event names no tool, so it closes the newest running step. That is the plan step, and
    // the older tool step stays open.
    write(phase("tool_call_done", {}), [c] { return c->runSteps.peek().size() == 2 && c->runSteps.peek()[1]->status == AgentRunStepStatus::done; });
    EXPECT_EQ(c->runSteps.peek()[0]->status, AgentRunStepStatus::running);
    QByteArray many;
    // Two steps exist already, so 38 more reach the cap of 40. The synthesis phase that follows in
    // the same burst would be the forty-first.
    for (int i = 0; i < 38; ++i) many += phase("normalize_input");
    many += phase("orchestrator_synthesize_start");
    write(many, [c] { return c->runSteps.peek().size() == 40; });
    // The step this phase would finish was dropped, and it must not get in by this way either.
    write(phase("orchestrator_synthesize"));
    EXPECT_EQ(c->runSteps.peek().size(), 40);
    EXPECT_NE(c->runSteps.peek().last()->label, "صياغة الإجابة النهائية");
    finish(answer());
}

TEST_F(ChatTest, StoringKeepsTheFiftyLatestConversations) {
    QList<AgentConversationPtr> list;
    for (int i = 0; i < 60; ++i) {
        auto conv = std::make_shared<AgentConversation>();
        conv->id = QString::number(i);
        conv->title = QString::number(i);
        // Conversation 0 is the newest, an hour old, and each later one is a second older. All of
        // them are older than the one created below.
        conv->updatedAt = clock->now().addSecs(-3600 - i);
        conv->messages << AgentChatMessage::make(AgentChatRole::user, "q");
        list << conv;
    }
    storage->setString(kAgentConversationsKey, writeStoredConversations(list));
    auto* c = makeController();
    // All sixty are loaded; the trimming happens when the list is next stored.
    EXPECT_EQ(c->conversations.peek().size(), 60);
    answerAtOnce = answer();
    QCoro::Task<> sending = c->sendMessage(QStringLiteral("جديد"));
    Q_UNUSED(sending);
    drainUntil([c] { return !c->isRunning.peek(); });
    ASSERT_EQ(c->conversations.peek().size(), 50);
    EXPECT_EQ(c->conversations.peek().first()->title, "جديد");
    // The new conversation takes one of the fifty places, leaving 49 for the old ones: ids 0 to
    // 48.
    EXPECT_EQ(c->conversations.peek().last()->id, "48");
    EXPECT_EQ(agents->loadConversations().size(), 50);
}

TEST_F(ChatTest, OpeningSwitchingAndDeletingConversations) {
    auto* c = makeController();
    answerAtOnce = answer();
    QCoro::Task<> first = c->sendMessage(QStringLiteral("أول"));
    Q_UNUSED(first);
    drainUntil([c] { return !c->isRunning.peek(); });
    const AgentConversationPtr a = c->activeConversation.peek();
    c->selectAgent("tafsir");
    // Starting a new conversation also drops the agent chosen a line earlier and goes back to the
    // orchestrator.
    c->newConversation();
    EXPECT_FALSE(c->activeConversation.peek());
    EXPECT_EQ(c->selectedAgentId.peek(), "orchestrator");
    QCoro::Task<> second = c->sendMessage(QStringLiteral("ثان"));
    Q_UNUSED(second);
    drainUntil([c] { return !c->isRunning.peek(); });
    const AgentConversationPtr b = c->activeConversation.peek();
    ASSERT_NE(a, b);
    // Changes the controller's own object through the shared pointer, standing in for a
    // conversation held with another agent.
    a->agentId = "statistics";
    c->openConversation(a);
    EXPECT_EQ(c->activeConversation.peek(), a);
    EXPECT_EQ(c->messages.peek().size(), 2);
    EXPECT_EQ(c->selectedAgentId.peek(), "statistics");
    // An agent that is not in the loaded list keeps the selection.
    b->agentId = "gone";
    c->openConversation(b);
    EXPECT_EQ(c->selectedAgentId.peek(), "statistics");
    // This conversation is the open one, so deleting it must also clear the active conversation
    // and its messages. The other one stays, both in memory and in storage.
    QCoro::Task<> deleting = c->deleteConversation(b);
    Q_UNUSED(deleting);
    EXPECT_FALSE(c->activeConversation.peek());
    EXPECT_TRUE(c->messages.peek().isEmpty());
    EXPECT_EQ(c->conversations.peek().size(), 1);
    EXPECT_EQ(agents->loadConversations().size(), 1);
}

TEST_F(ChatTest, OnlyListedOrPlainAgentIdsAreSelected) {
    serveAgents({agent("orchestrator", "المنسّق"), agent("a/b", "غريب")});
    auto* c = makeController();
    // Neither listed nor a plain id, so the selection does not move. Such a value would otherwise
    // end up in the request path.
    c->selectAgent("../x");
    EXPECT_EQ(c->selectedAgentId.peek(), "orchestrator");
    c->selectAgent("a/b");  // listed by the service: sent as one encoded segment
    EXPECT_EQ(c->selectedAgentId.peek(), "a/b");
    answerAtOnce = answer();
    QCoro::Task<> sending = c->sendMessage(QStringLiteral("س"));
    Q_UNUSED(sending);
    drainUntil([c] { return !c->isRunning.peek(); });
    // The raw path shows the slash encoded as %2F. Left as it is, it would split the id into two
    // path segments.
    EXPECT_EQ(service.requests().last().rawPath, "/api/v1/agents/a%2Fb/execute");
}

TEST_F(ChatTest, CopyPutsTheRawAnswerOnTheClipboard) {
    auto* c = makeController();
    auto m = AgentChatMessage::make(AgentChatRole::assistant, "**نص** خام");
    c->copyMessage(m);
    // The Markdown marks are copied along with the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "**نص** خام");
}

TEST_F(ChatTest, WritesAreAppliedInCallOrder) {
    auto* c = makeController();
    startRun();
    write(sse("answer_delta", {{"delta", "جزء"}}), [c] { return !c->streamingText.peek().isEmpty(); });
    c->stopRun();  // stores without waiting
    QCoro::Task<> deleting = c->deleteConversation(c->conversations.peek().first());  // stores again
    Q_UNUSED(deleting);
    // The stop writes a list with one conversation and the delete writes an empty one. If the
    // first write landed last, the deleted conversation would come back.
    EXPECT_TRUE(agents->loadConversations().isEmpty());
}

TEST_F(ChatTest, AStreamedAnswerGrowsInPlaceAndStopsAtItsBound) {
    auto* c = makeController();
    startRun();
    // Each change of the text: the buffer it lives in. A delta that copied the answer would
    // move it to a new buffer every time.
    QSet<const QChar*> buffers;
    int changes = 0;
    // The handler refers to the local counters, and constData reads the buffer's address without
    // detaching the string.
    QObject::connect(&c->streamingText, &platform::RxBase::changed, c, [&] {
        ++changes;
        buffers.insert(c->streamingText.peek().constData());
    });
    const QString piece(64 << 10, u'a');
    // Each piece is 65,536 characters. The division gives the number that fills the bound, and
    // eight more go past it. The exact counts below hold only while the bound is a multiple of the
    // piece size.
    const qsizetype deltas = ChatController::kMaxStreamedChars / piece.size() + 8;
    QByteArray burst;
    for (qsizetype i = 0; i < deltas; ++i) {
        burst += sse("answer_delta", {{"delta", piece}});
        // Gathers about 4 MiB, or 64 deltas, for each write. The second condition makes sure the
        // last, smaller batch is sent too.
        if (burst.size() < (4 << 20) && i + 1 < deltas) continue;
        write(burst);
        burst.clear();
    }
    // Even a single character must be refused once the bound is reached.
    write(sse("answer_delta", {{"delta", "ب"}}));
    FakeService::waitUntil([&] { return changes >= int(deltas - 8); }, 60000);
    // The wait above ends as soon as the expected count is reached. This extra time lets a surplus
    // change show up before the exact comparison.
    FakeService::waitUntil([] { return false; }, 100);
    EXPECT_EQ(changes, int(deltas - 8));  // the deltas past the bound change nothing
    EXPECT_EQ(c->streamingText.peek().size(), ChatController::kMaxStreamedChars);
    // Grown by doubling, not once a delta.
    EXPECT_LT(buffers.size(), 64) << changes << " changes";
    finish(answer());
    EXPECT_TRUE(c->streamingText.peek().isEmpty());
}
