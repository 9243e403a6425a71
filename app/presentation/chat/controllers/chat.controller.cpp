/*
 * Runs the assistant chat: it keeps the agents, the stored conversations, the open thread and the
 * state of the live run. A question goes through sendMessage into run, which starts the service,
 * feeds its events to handleEvent and waits for the result; finishWithResult or finishWithFailure
 * then turns the outcome into a message. The open thread exists twice, in messages for the view
 * and in the conversation for storage, and each change must reach both. runGeneration_ marks the
 * current run, so stopping or closing makes a waiting run give up. persist tidies and saves the
 * list after changes.
 */
#include "app/presentation/chat/controllers/chat.controller.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>

namespace app {

namespace {
const QString kNewConversationTitle = QStringLiteral("محادثة جديدة");
const QString kEllipsis = QStringLiteral("…");
const QString kOrchestratorTitle = QStringLiteral("المنسّق");
const QString kStoppedStep = QStringLiteral("تم إيقاف التوليد");
const QString kCopied = QStringLiteral("تم نسخ الإجابة");

QDateTime now() { return platform::Clock::current().now().toLocalTime(); }

AgentRunStepPtr step(std::optional<QString> id, QString label, AgentRunStepStatus status,
                     std::optional<QString> detail = {}) {
    auto s = std::make_shared<AgentRunStep>();
    s->id = std::move(id);
    s->label = std::move(label);
    s->status = status;
    s->detail = std::move(detail);
    return s;
}

std::optional<QString> payloadText(const QJsonObject& payload, const QString& key) {
    return agent_json::optionalText(payload, key);
}
}  // namespace

void ChatScrollController::attach(QScrollBar* bar) { bar_ = bar; }

// The distance from the newest end: 60 for a value of 940 with a maximum of 1000. Without a bar it
// is also 0, so callers that care must ask isAttached.
double ChatScrollController::offset() const { return bar_ ? double(bar_->maximum() - bar_->value()) : 0; }

void ChatScrollController::jumpToNewest() {
    // A running animation would go on setting the bar after the jump, so it is stopped first.
    tween_.stop();
    if (bar_) bar_->setValue(bar_->maximum());
}

void ChatScrollController::animateToNewest(qint64 durationMs) {
    if (!bar_) return;
    // The start is fixed while the target is read per frame: from 200, with the maximum grown from
    // 600 to 1000, the halfway frame gives 200 + 800 * 0.5 = 600.
    const double from = bar_->value();
    QPointer<QScrollBar> bar = bar_;
    tween_.run(platform::Tween{0, 1, durationMs, platform::Curves::easeOut}, [bar, from](double t) {
        // The newest end may move while the animation runs (a message grows): aim at it each frame.
        if (bar) bar->setValue(int(from + (bar->maximum() - from) * t));
    });
}

ChatController::ChatController(std::shared_ptr<AgentsService> service)
    : service_(std::move(service)), input_(new QTextDocument(this)), scroll_(new ChatScrollController(this)) {
    // QPlainTextEdit needs a document whose layout is a QPlainTextDocumentLayout; the default
    // layout of QTextDocument does not do.
    input_->setDocumentLayout(new QPlainTextDocumentLayout(input_));
}

ChatController::~ChatController() = default;

void ChatController::registerIn(platform::Registry& registry) {
    registry.lazyPut<ChatController>([] {
        // The service is looked up inside the factory, so it has to be registered only by the time
        // the controller is first asked for.
        return std::make_shared<ChatController>(platform::Registry::instance().findShared<AgentsService>());
    });
}

void ChatController::onInit() {
    // Stored conversations are there at once, while the agent list arrives later; code that checks
    // an agent id has to cope with an empty list.
    conversations.assignAll(service_->loadConversations());
    platform::detach(loadAgents());
}

void ChatController::onClose() {
    // Raising the generation makes a run that is still waiting return without adding a message.
    // Unlike stopRun, this makes no message from a partial answer.
    ++runGeneration_;
    dropRun();
    // The composer's document and the scroll position go with the controller; the thread stops
    // following the bar now.
    scroll_->attach(nullptr);
}

void ChatController::dropRun() {
    if (!runHandle_) return;
    // The listener goes before the run is cancelled, so events raised by the cancelling do not
    // reach handleEvent.
    runHandle_->events()->cancelListener();
    runHandle_->cancel();
    runHandle_.reset();
}

QCoro::Task<> ChatController::loadAgents() {
    auto alive = keepAlive();
    isLoadingAgents = true;
    QCoro::Task<Result<QList<AgentCapability>>> asking = service_->listAgents();
    Result<QList<AgentCapability>> list = co_await std::move(asking);
    // The route may have closed during the wait; nothing is written to a closed controller.
    if (isClosed()) co_return;
    if (list) {
        QList<AgentCapability> ordered;
        // Two passes put the orchestrator first and keep the service's order for the others: a,
        // orchestrator, b becomes orchestrator, a, b.
        for (const auto& a : *list)
            if (a.agentId == QLatin1String(kOrchestratorAgentId)) ordered << a;
        for (const auto& a : *list)
            if (a.agentId != QLatin1String(kOrchestratorAgentId)) ordered << a;
        agents.assignAll(ordered);
        // A selection that the loaded list does not contain moves to the first agent, which is the
        // orchestrator when it is offered. A failed load leaves both the list and the selection as
        // they were.
        if (!ordered.isEmpty() && !agentById(selectedAgentId.peek())) selectedAgentId = ordered.first().agentId;
    }
    isLoadingAgents = false;
}

bool ChatController::isSendableAgentId(const QString& agentId) const {
    if (agentById(agentId)) return true;
    // Lets an id through before the agent list has loaded, as long as it is letters, digits,
    // underscores and hyphens: helper_2 passes, a/b does not.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return safe.match(agentId).hasMatch();
}

void ChatController::selectAgent(const QString& agentId) {
    // The choice is locked during a run because finishing and stopping read selectedAgentId again
    // to label the answer.
    if (isRunning.peek()) return;
    if (!isSendableAgentId(agentId)) return;
    selectedAgentId = agentId;
    Track::chatAgentSelected(agentId);
}

std::optional<AgentCapability> ChatController::agentById(const QString& agentId) const {
    for (const auto& a : agents.peek())
        if (a.agentId == agentId) return a;
    return std::nullopt;
}

QString ChatController::agentTitle(const std::optional<QString>& agentId) const {
    if (agentId) {
        // An agent with an empty Arabic title falls through to the orchestrator's fixed title or,
        // for other agents, to the bare id.
        if (const auto a = agentById(*agentId); a && !a->titleAr.isEmpty()) return a->titleAr;
    }
    if (!agentId || *agentId == QLatin1String(kOrchestratorAgentId)) return kOrchestratorTitle;
    return *agentId;
}

void ChatController::newConversation() {
    // Stopping comes first, while the old conversation is still active, so that its partial answer
    // is stored there.
    stopRun();
    // An active conversation with nothing in it already serves as the new one. Otherwise none is
    // created here: ensureActiveConversation does that on the first send, so unused new chats do
    // not enter the list.
    if (const auto& active = activeConversation.peek(); active && active->isEmpty()) return;
    activeConversation = nullptr;
    messages.clear();
    selectedAgentId = QString::fromLatin1(kOrchestratorAgentId);
}

void ChatController::openConversation(const AgentConversationPtr& conversation) {
    if (!conversation) return;
    // Must come before messages is filled: if this same conversation is running, stopping appends
    // the partial answer that is then copied.
    stopRun();
    activeConversation.set(conversation);
    messages.assignAll(conversation->messages);
    const QString id = conversation->agentId;
    if (!id.isEmpty()) {
        const bool loaded = !agents.peek().isEmpty();
        // With a loaded list the agent must be in it; before that a well-formed id is enough, and
        // loadAgents replaces it later if it turns out unknown.
        if (loaded ? bool(agentById(id)) : isSendableAgentId(id)) selectedAgentId = id;
    }
    scrollToBottom(false);
}

QCoro::Task<> ChatController::deleteConversation(AgentConversationPtr conversation) {
    auto alive = keepAlive();
    if (!conversation) co_return;
    const QString id = conversation->id;
    // Taken off the list first, so the saves made by stopRun and at the end no longer contain it.
    conversations.removeWhere([&](const AgentConversationPtr& c) { return c->id == id; });
    if (const auto& active = activeConversation.peek(); active && active->id == id) {
        stopRun();
        activeConversation = nullptr;
        messages.clear();
    }
    QCoro::Task<> saving = persist();
    co_await std::move(saving);
}

QString ChatController::titleFor(const QString& question) {
    // Counts graphemes, not code units, so a letter is not parted from its combining marks. The
    // cut is noted at the limit but used only when one more grapheme follows, so a question of
    // exactly kTitleGraphemes is returned whole, without the ellipsis.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, question);
    int count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == kTitleGraphemes) cut = finder.position();
        if (count > kTitleGraphemes) return question.left(cut) + kEllipsis;
    }
    return question;
}

AgentConversationPtr ChatController::ensureActiveConversation() {
    if (const auto& active = activeConversation.peek()) return active;
    auto c = std::make_shared<AgentConversation>();
    c->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c->title = kNewConversationTitle;
    c->agentId = selectedAgentId.peek();
    c->createdAt = now();
    c->updatedAt = c->createdAt;
    // The list holds the same shared object as activeConversation, so later changes to its title,
    // messages and times show in both.
    conversations.insert(0, c);
    activeConversation.set(c);
    return c;
}

QCoro::Task<> ChatController::sendMessage(std::optional<QString> text) {
    auto alive = keepAlive();
    if (isRunning.peek()) co_return;
    const QString question = text.value_or(input_->toPlainText()).trimmed();
    if (question.isEmpty()) co_return;
    AgentConversationPtr conversation = ensureActiveConversation();
    auto message = AgentChatMessage::make(AgentChatRole::user, question);
    conversation->messages.append(message);
    messages.add(message);
    if (conversation->messages.size() == 1) {
        conversation->title = titleFor(question);
        // The title changed inside a shared object, which the list cannot notice by itself, so its
        // observers are told.
        conversations.refresh();
    }
    input_->clear();
    conversation->updatedAt = now();
    // Saves the question before the answer is waited for; the run does not wait for this write.
    platform::detach(persist());
    QCoro::Task<> running = run(question, conversation);
    co_await std::move(running);
}

QCoro::Task<> ChatController::run(QString question, AgentConversationPtr conversation) {
    auto alive = keepAlive();
    // Remembers this run's number to compare after the wait. If this is 3 and stopRun raises the
    // counter to 4, the run sees the difference and leaves the thread alone.
    const int generation = ++runGeneration_;
    isRunning = true;
    runStartedAt_ = platform::Clock::current().now();
    // An id that did not come from the agent list and is not a plain name never reaches the path.
    if (!isSendableAgentId(selectedAgentId.peek())) selectedAgentId = QString::fromLatin1(kOrchestratorAgentId);
    const QString agentId = selectedAgentId.peek();
    Track::chatMessageSent(agentId, conversation->id, int(question.size()), isRetry_);
    isRetry_ = false;
    streamingText = QString();
    runSteps.clear();
    scrollToBottom();
    // The newest message is the question, which is passed to the service separately, so it is
    // taken off the history to avoid sending it twice.
    QList<AgentChatMessagePtr> history = conversation->messages;
    if (!history.isEmpty()) history.removeLast();
    runHandle_ = service_->startRun(agentId, history, conversation->id, question);
    runHandle_->events()->listen([this](const AgentStreamEvent& e) { handleEvent(e); });
    // A copy, because dropRun may reset runHandle_ while this coroutine is waiting on the result.
    const AgentRunHandle handle = *runHandle_;
    QCoro::Task<Result<AgentRunResult>> waiting = handle.result();
    Result<AgentRunResult> outcome = co_await std::move(waiting);
    // Whoever raised the generation has already dealt with the run's state, and a newer run may
    // own it by now, so not even isRunning is touched.
    if (runGeneration_ != generation) co_return;
    if (runHandle_) runHandle_->events()->cancelListener();
    runHandle_.reset();
    // The message is made before the streaming state is cleared, because both finishers read
    // runSteps.
    if (outcome) finishWithResult(*outcome, conversation);
    else finishWithFailure(outcome.error(), conversation);
    isRunning = false;
    streamingText = QString();
    runSteps.clear();
    conversation->updatedAt = now();
    conversation->agentId = selectedAgentId.peek();
    QCoro::Task<> saving = persist();
    co_await std::move(saving);
    if (isClosed()) co_return;
    scrollToBottom();
}

void ChatController::handleEvent(const AgentStreamEvent& event) {
    switch (event.type) {
    case AgentStreamEventType::phase: handlePhase(event); break;
    case AgentStreamEventType::answerDelta:
        if (event.delta) appendStreamed(*event.delta);
        // Follows the growing answer only for a reader near the newest end, so one who has
        // scrolled up is not pulled down.
        scrollToBottomIfNear();
        break;
    // Only marks the newest running step as failed. The run itself ends through the handle's
    // result in run.
    case AgentStreamEventType::runFailed: completeStep(std::nullopt, std::nullopt, true); break;
    default: break;
    }
}

// In place: a delta costs its own length, not the answer's. Past the bound the rest is dropped.
void ChatController::appendStreamed(const QString& delta) {
    const qsizetype room = kMaxStreamedChars - streamingText.peek().size();
    qsizetype take = std::min(delta.size(), std::max<qsizetype>(room, 0));
    // A cut between the two halves of a surrogate pair would leave a broken character. With room
    // for 5 of 8 units and a high surrogate as the fifth, 4 are taken.
    if (take < delta.size() && take > 0 && delta[take - 1].isHighSurrogate()) --take;
    if (take == 0) return;
    streamingText.update([&](QString& text) { text.append(QStringView(delta).left(take)); });
}

// Turns the service's phases into steps for the live view. A start phase adds a running step under
// an id such as plan, dispatch: plus the agent, or tool: plus the tool's name, and the matching
// end phase completes it by building the same id. Both sides must therefore spell the ids alike. A
// phase not named here is ignored.
void ChatController::handlePhase(const AgentStreamEvent& event) {
    const QString phase = event.phase.value_or(QString());
    const QJsonObject& p = event.payload;
    const QString agentId = payloadText(p, QStringLiteral("agentId")).value_or(QString());
    using S = AgentRunStepStatus;
    if (phase == QLatin1String("normalize_input")) {
        addStep(step(std::nullopt, QStringLiteral("معالجة السؤال"), S::done));
    } else if (phase == QLatin1String("orchestrator_plan_start")) {
        addStep(step(QStringLiteral("plan"), QStringLiteral("اختيار الوكلاء المناسبين"), S::running));
    } else if (phase == QLatin1String("orchestrator_plan")) {
        std::optional<QString> detail;
        const QJsonValue calls = p.value(QStringLiteral("agentCalls"));
        if (calls.isArray() && !calls.toArray().isEmpty()) {
            QStringList titles;
            for (const QJsonValue& c : calls.toArray())
                if (c.isObject()) titles << agentTitle(payloadText(c.toObject(), QStringLiteral("agentId")));
            detail = QStringLiteral("تم اختيار: ") + titles.join(QStringLiteral("، "));
        }
        completeStep(QStringLiteral("plan"), detail);
    } else if (phase == QLatin1String("orchestrator_dispatch")) {
        const QString id = QStringLiteral("dispatch:") + agentId;
        if (event.status == QStringLiteral("running")) {
            addStep(step(id, QStringLiteral("تشغيل وكيل ") + agentTitle(agentId), S::running,
                         payloadText(p, QStringLiteral("rationale"))));
        } else {
            std::optional<qint64> latency;
            // The latency is only extra information: if it cannot be read, the step is still
            // completed, without it.
            try {
                latency = agent_json::optionalInt(p, QStringLiteral("latencyMs"));
            } catch (...) {
            }
            completeStep(id, std::nullopt, false, latency);
        }
    } else if (phase == QLatin1String("orchestrator_synthesize_start")) {
        addStep(step(QStringLiteral("synthesize"), QStringLiteral("صياغة الإجابة النهائية"), S::running));
    } else if (phase == QLatin1String("orchestrator_synthesize")) {
        completeStep(QStringLiteral("synthesize"));
    } else if (phase == QLatin1String("tool_call_start")) {
        const QString tool = payloadText(p, QStringLiteral("tool")).value_or(event.message);
        addStep(step(QStringLiteral("tool:") + tool,
                     event.message.isEmpty() ? QStringLiteral("استدعاء أداة") : event.message, S::running));
    } else if (phase == QLatin1String("tool_call_done")) {
        const QJsonValue tool = p.value(QStringLiteral("tool"));
        // Without a tool name the id cannot be rebuilt, so the newest step still running is
        // completed instead.
        if (tool.isString() && !tool.toString().isEmpty()) completeStep(QStringLiteral("tool:") + tool.toString());
        else completeStep(std::nullopt);
    }
}

void ChatController::addStep(AgentRunStepPtr s) {
    // Steps past the limit are not recorded; a later completion under such an id finds nothing and
    // is ignored.
    if (runSteps.peek().size() >= kMaxSteps) return;
    runSteps.add(std::move(s));
}

void ChatController::completeStep(const std::optional<QString>& id, const std::optional<QString>& detail, bool error,
                                  std::optional<qint64> latencyMs) {
    AgentRunStepPtr found;
    const auto& steps = runSteps.peek();
    if (id) {
        for (const auto& s : steps)
            if (s->id == id) {
                found = s;
                break;
            }
    } else {
        // Searched from the end: with plan done, then dispatch:a and tool:x running, tool:x is the
        // one found.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            if ((*it)->status == AgentRunStepStatus::running) {
                found = *it;
                break;
            }
    }
    if (!found) return;
    found->status = error ? AgentRunStepStatus::error : AgentRunStepStatus::done;
    // Detail and latency are replaced only when given, so the rationale set when a dispatch
    // started survives its completion.
    if (detail) found->detail = detail;
    if (latencyMs) found->latencyMs = latencyMs;
    runSteps.refresh();
}

// Closes the steps still marked as running and returns them for the finished message. The step
// objects are shared with runSteps and changed in place; clearing runSteps afterwards drops only
// that list, and the message keeps the steps.
QList<AgentRunStepPtr> ChatController::completedSteps(bool markErrors) const {
    QList<AgentRunStepPtr> out;
    for (const auto& s : runSteps.peek()) {
        if (s->status == AgentRunStepStatus::running)
            s->status = markErrors ? AgentRunStepStatus::error : AgentRunStepStatus::done;
        out << s;
    }
    return out;
}

void ChatController::finishWithResult(const AgentRunResult& result, const AgentConversationPtr& conversation) {
    const QString agentId = selectedAgentId.peek();
    Track::chatRunCompleted(agentId, elapsedRunMs(), int(runSteps.peek().size()));
    auto m = AgentChatMessage::make(AgentChatRole::assistant, result.answer, agentId, result.traceId, false, completedSteps());
    conversation->messages.append(m);
    messages.add(m);
}

void ChatController::finishWithFailure(const Failure& failure, const AgentConversationPtr& conversation) {
    const QString agentId = selectedAgentId.peek();
    // Only a server failure carries a status code into the report; other kinds send none.
    Track::chatRunFailed(agentId, failure.typeName(), failure.isServer() ? failure.statusCode() : std::nullopt);
    auto m = AgentChatMessage::make(AgentChatRole::assistant, failureText(failure), agentId, std::nullopt, true,
                                    completedSteps(true));
    conversation->messages.append(m);
    messages.add(m);
}

QString ChatController::failureText(const Failure& failure) {
    if (failure.isServer()) {
        const QString& text = failure.message();
        // A server message with at least one character from U+0600 to U+06FF counts as Arabic and
        // is shown as it is. Other texts and other kinds of failure get the general message for
        // the failure.
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }))
            return text;
    }
    return Message::fromFailure(failure).toString();
}

qint64 ChatController::elapsedRunMs() const {
    // Zero when no run has been started, since there is then no time to count from.
    if (!runStartedAt_) return 0;
    return runStartedAt_->msecsTo(platform::Clock::current().now());
}

void ChatController::stopRun() {
    if (!isRunning.peek()) return;
    const QString agentId = selectedAgentId.peek();
    Track::chatRunStopped(agentId, int(runSteps.peek().size()));
    // Raised before the run is dropped, so the waiting run already counts as outdated if
    // cancelling wakes it.
    ++runGeneration_;
    dropRun();
    const AgentConversationPtr conversation = activeConversation.peek();
    const QString partial = streamingText.peek().trimmed();
    // What was streamed so far becomes an ordinary answer with a closing step saying it was
    // stopped. If only blanks arrived, no message is made.
    if (conversation && !partial.isEmpty()) {
        QList<AgentRunStepPtr> steps = completedSteps();
        steps << step(std::nullopt, kStoppedStep, AgentRunStepStatus::done);
        auto m = AgentChatMessage::make(AgentChatRole::assistant, partial, agentId, std::nullopt, false, steps);
        conversation->messages.append(m);
        messages.add(m);
    }
    if (conversation) {
        conversation->updatedAt = now();
        platform::detach(persist());
    }
    // Cleared last, because the partial text and the steps were needed above.
    isRunning = false;
    streamingText = QString();
    runSteps.clear();
}

QCoro::Task<> ChatController::retryLast() {
    auto alive = keepAlive();
    if (isRunning.peek()) co_return;
    isRetry_ = true;
    const AgentConversationPtr conversation = activeConversation.peek();
    if (!conversation) co_return;
    // A failed answer at the end is taken out of both lists, so a thread of question and error is
    // left with just the question, which run then takes off the history as usual.
    if (!messages.peek().isEmpty() && messages.peek().last()->isError) {
        const AgentChatMessagePtr last = messages.peek().last();
        conversation->messages.removeOne(last);
        messages.removeAt(messages.peek().size() - 1);
    }
    AgentChatMessagePtr question;
    for (auto it = messages.peek().rbegin(); it != messages.peek().rend(); ++it)
        if ((*it)->role == AgentChatRole::user) {
            question = *it;
            break;
        }
    if (!question) co_return;
    // The question is already in the thread, so this goes straight to run; sendMessage would add
    // it a second time.
    QCoro::Task<> running = run(question->text, conversation);
    co_await std::move(running);
}

void ChatController::copyMessage(const AgentChatMessagePtr& message) {
    if (!message) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(message->text);
    GetSnackbars::shortSnackbar(kCopied);
}

QCoro::Task<> ChatController::persist() {
    // The active conversation is exempt from the removal of empty ones, since it may still be
    // waiting for its first message.
    const QString activeId = activeConversation.peek() ? activeConversation.peek()->id : QString();
    conversations.update([&](QList<AgentConversationPtr>& list) {
        list.removeIf([&](const AgentConversationPtr& c) { return c->isEmpty() && c->id != activeId; });
        std::stable_sort(list.begin(), list.end(),
                         [](const AgentConversationPtr& a, const AgentConversationPtr& b) { return a->updatedAt > b->updatedAt; });
        // Works on the sorted list, newest first, so the conversations cut off are those updated
        // longest ago.
        if (list.size() > AgentsService::kMaxConversations) list.resize(AgentsService::kMaxConversations);
    });
    // The service stores the list before its first wait, so writes land in call order.
    QCoro::Task<> saving = service_->saveConversations(conversations.peek());
    co_await std::move(saving);
}

void ChatController::scrollToBottom(bool animated) {
    // The delay gives the thread time to rebuild with the new message before its end is looked up.
    // The view may be gone by then, so both the scroll controller and its bar are checked when the
    // timer fires.
    QPointer<ChatScrollController> scroll = scroll_;
    platform::Clock::current().singleShot(kScrollDelayMs, this, [scroll, animated] {
        if (!scroll || !scroll->isAttached()) return;
        if (animated) scroll->animateToNewest(kScrollAnimationMs);
        else scroll->jumpToNewest();
    });
}

void ChatController::scrollToBottomIfNear() {
    // Attachment is tested separately because offset also gives 0 without a bar. The move is a
    // jump, as a new animation for each delta would keep restarting.
    if (scroll_->isAttached() && scroll_->offset() < kNearNewestPx) scroll_->jumpToNewest();
}

}  // namespace app
