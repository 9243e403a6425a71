/*
 * Runs an assistant request as a detached coroutine behind a handle, and also lists the agents and
 * loads, trims and saves conversations. The task and the handle share one Run: the task opens the
 * event stream, waits a limited time for its ready event, sends the request and takes the answer
 * or the time limit, whichever comes first. After a short drain it closes the stream and the
 * events and opens the finished gate, on which result() waits. The outcome must be set before that
 * gate opens, because result() reads it without a check.
 */
#include "app/data/services/agents.service.h"

#include "app/data/repositories/agents.repository.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/async/detach.h"
#include "platform/time/clock.h"

#include <QUuid>

#include <QCoro/QCoroSignal>

namespace app {

namespace {
constexpr char kTimeoutMessage[] = "استغرق الطلب وقتاً أطول من المتوقع، يرجى المحاولة مرة أخرى";

// Opens once; a coroutine waits on it unless it is open already.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        // Later opens do nothing, so an event, a failure and a timer may all reach the same gate.
        if (open_) return;
        open_ = true;
        emit opened();
    }
    bool isOpen() const { return open_; }
    QCoro::Task<> wait() {
        // A signal is not kept for later waiters: without this check, a wait on an open gate would
        // never end.
        if (open_) co_return;
        co_await qCoro(this, &Gate::opened);
    }

signals:
    void opened();

private:
    bool open_ = false;
};
}  // namespace

namespace agents_detail {
struct Run {
    QString requestId;
    AgentRunEvents events;
    std::unique_ptr<AgentEventStream> stream;
    bool cancelled = false;
    // Empty until decided. The answer and the time limit both write only while it is empty, so the
    // first one stands.
    std::optional<Result<AgentRunResult>> outcome;
    Gate finished;

    void closeStream() {
        if (stream) stream->close();
        stream.reset();
    }
};
}  // namespace agents_detail

using agents_detail::Run;

void AgentRunEvents::listen(Listener listener) {
    // A run takes one listener: a second listen, or one after cancelListener, is ignored.
    if (listening_ || cancelled_) return;
    listening_ = true;
    listener_ = std::move(listener);
    // The buffer is taken out before the replay, so that clearing it from a callback does not
    // alter the list being walked.
    const QList<AgentStreamEvent> pending = std::exchange(buffered_, {});
    for (const AgentStreamEvent& e : pending) {
        if (!listener_) break;
        listener_(e);
    }
}

void AgentRunEvents::cancelListener() {
    cancelled_ = true;
    listener_ = nullptr;
    buffered_.clear();
}

// Until someone listens, events are buffered up to kMaxBufferedEvents; beyond that the newest are
// dropped and the earliest kept.
void AgentRunEvents::add(const AgentStreamEvent& event) {
    if (closed_ || cancelled_) return;
    if (listener_) listener_(event);
    else if (!listening_ && buffered_.size() < kMaxBufferedEvents) buffered_.append(event);
}

// Stops new events only: what is already buffered still reaches a listener attached later.
void AgentRunEvents::close() {
    if (closed_) return;
    closed_ = true;
    emit closed();
}

AgentRunHandle::AgentRunHandle(std::shared_ptr<Run> run) : run_(std::move(run)) {}

AgentRunEvents* AgentRunHandle::events() const { return &run_->events; }

const QString& AgentRunHandle::requestId() const { return run_->requestId; }

QCoro::Task<Result<AgentRunResult>> AgentRunHandle::result() const {
    // The coroutine holds its own reference, so the run outlives the handle during the wait.
    std::shared_ptr<Run> run = run_;
    QCoro::Task<> waiting = run->finished.wait();
    co_await std::move(waiting);
    // Copied and not moved out, since result() can be asked more than once.
    Result<AgentRunResult> outcome = *run->outcome;
    co_return outcome;
}

// Once the request has been sent, this ends only the stream and the events; result() still waits
// for the answer or the time limit.
void AgentRunHandle::cancel() {
    run_->cancelled = true;
    run_->closeStream();
    run_->events.close();
}

namespace {

// Opens the stream and forwards its events while the run's events are open; the first "ready"
// opens the gate, and so does a failure to open (there is nothing to wait for then).
QCoro::Task<> openAndForward(std::shared_ptr<AgentsRepository> repository, std::shared_ptr<Run> run,
                             std::shared_ptr<Gate> ready) {
    std::unique_ptr<AgentEventStream> stream;
    try {
        QCoro::Task<std::unique_ptr<AgentEventStream>> opening = repository->openEventStream(run->requestId);
        stream = co_await std::move(opening);
    } catch (...) {
        ready->open();
        co_return;
    }
    // The run may have been cancelled or finished while the stream was opening; stored now, the
    // stream would miss the closeStream that has already run.
    if (run->cancelled || run->events.isClosed()) {
        stream->close();
        co_return;
    }
    run->stream = std::move(stream);
    // Weak, because the run owns the stream and the stream holds this listener; a shared pointer
    // would close the circle and keep the run alive.
    std::weak_ptr<Run> weak = run;
    run->stream->listen(
        [weak, ready](const AgentStreamEvent& e) {
            auto r = weak.lock();
            if (!r) return;
            r->events.add(e);
            if (e.type == AgentStreamEventType::ready) ready->open();
        });
}

QCoro::Task<> execute(std::shared_ptr<AgentsRepository> repository, std::shared_ptr<Run> run, QString agentId,
                      QJsonArray context, QString conversationId, QString userInput) {
    // Captures by reference: the parameters live in this coroutine's frame, which lasts until the
    // awaited call is done.
    auto call = [&]() {
        return repository->execute(agentId, context, run->requestId, conversationId, userInput);
    };
    QCoro::Task<Result<AgentRunResult>> calling = safeCall(call);
    Result<AgentRunResult> outcome = co_await std::move(calling);
    // A late answer, after the limit already decided the outcome, is dropped.
    if (!run->outcome) run->outcome = std::move(outcome);
}

QCoro::Task<> runTask(std::shared_ptr<AgentsRepository> repository, std::shared_ptr<Run> run, QString agentId,
                      QList<AgentChatMessagePtr> history, QString conversationId, QString userInput) {
    platform::Clock& clock = platform::Clock::current();
    auto ready = std::make_shared<Gate>();
    platform::detach(openAndForward(repository, run, ready));
    if (!ready->isOpen()) {
        // A stream that does not report ready only delays the request, by kReadyWaitMs at most;
        // the run then goes on without it.
        const quint64 timer = clock.singleShot(AgentsService::kReadyWaitMs, ready.get(), [ready] { ready->open(); });
        QCoro::Task<> waiting = ready->wait();
        co_await std::move(waiting);
        clock.cancel(timer);
    }
    // A cancel opens no gate, so it is noticed here, after the ready wait, and the request is not
    // sent.
    if (run->cancelled) {
        run->closeStream();
        run->events.close();
        run->outcome = Result<AgentRunResult>(fail(UnknownFailure(QStringLiteral("cancelled"))));
        run->finished.open();
        co_return;
    }
    // The answer or the limit, whichever comes first.
    auto answered = std::make_shared<Gate>();
    const QJsonArray context = AgentsService::buildConversationContext(history);
    // This coroutine can outlast runTask when the limit comes first. Everything is therefore
    // passed as a parameter, which is copied into its frame; captures would be gone with the
    // lambda.
    auto executing = [](std::shared_ptr<AgentsRepository> repo, std::shared_ptr<Run> r, QString id, QJsonArray ctx,
                        QString thread, QString input, std::shared_ptr<Gate> done) -> QCoro::Task<> {
        QCoro::Task<> call = execute(repo, r, id, ctx, thread, input);
        co_await std::move(call);
        done->open();
    };
    platform::detach(executing(repository, run, agentId, context, conversationId, userInput, answered));
    if (!answered->isOpen()) {
        std::weak_ptr<Run> weak = run;
        const quint64 limit = clock.singleShot(AgentsService::kExecuteLimitMs, answered.get(), [weak, answered] {
            if (auto r = weak.lock(); r && !r->outcome)
                r->outcome = Result<AgentRunResult>(
                    fail(ServerFailure(QString::fromUtf8(kTimeoutMessage), 408)));
            answered->open();
        });
        QCoro::Task<> waiting = answered->wait();
        co_await std::move(waiting);
        clock.cancel(limit);
    }
    // Events sent just before the answer still arrive.
    QCoro::Task<> draining = clock.delay(AgentsService::kDrainMs);
    co_await std::move(draining);
    run->closeStream();
    run->events.close();
    // Opened last, so that whoever resumes from result() finds the outcome set and the events
    // closed.
    run->finished.open();
}

}  // namespace

AgentsService::AgentsService(std::shared_ptr<AgentsRepository> repository) : repository_(std::move(repository)) {}

QCoro::Task<Result<QList<AgentCapability>>> AgentsService::listAgents() {
    if (cachedAgents_) {
        // A copy first: g++ 12 moves a member named in co_return, which would empty the cache.
        QList<AgentCapability> cached = *cachedAgents_;
        co_return cached;
    }
    auto call = [this]() { return repository_->listAgents(); };
    QCoro::Task<Result<AgentList>> asking = safeCall(call);
    Result<AgentList> list = co_await std::move(asking);
    if (!list) co_return fail(list.error());
    // An answer without a "data" list says nothing about the agents: ask again next time.
    if (list->fromDataList) cachedAgents_ = list->agents;
    co_return list->agents;
}

QList<AgentConversationPtr> AgentsService::loadConversations() {
    QList<AgentConversationPtr> list = repository_->loadConversations();
    // Newest first; the stable sort leaves conversations with the same time in their stored order.
    std::stable_sort(list.begin(), list.end(),
                     [](const AgentConversationPtr& a, const AgentConversationPtr& b) { return a->updatedAt > b->updatedAt; });
    return list;
}

QCoro::Task<> AgentsService::saveConversations(QList<AgentConversationPtr> conversations) {
    // Messages go from the front of the list: 3 over the limit removes the first 3. The trim
    // changes the conversations the caller's pointers refer to, not copies.
    for (const auto& c : conversations)
        if (c->messages.size() > kMaxMessagesPerConversation)
            c->messages.remove(0, c->messages.size() - kMaxMessagesPerConversation);
    // Keeps the front of the list, so the caller has to pass the conversations newest first, as
    // loadConversations returns them, or recent ones are lost.
    if (conversations.size() > kMaxConversations) conversations.resize(kMaxConversations);
    QCoro::Task<> saving = repository_->saveConversations(conversations);
    co_await std::move(saving);
}

AgentRunHandle AgentsService::startRun(QString agentId, QList<AgentChatMessagePtr> history, QString conversationId,
                                       QString userInput) {
    auto run = std::make_shared<Run>();
    run->requestId = QStringLiteral("req-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The task runs up to its first wait before the handle is returned; events that arrive before
    // the caller listens are buffered.
    platform::detach(runTask(repository_, run, std::move(agentId), std::move(history), std::move(conversationId),
                                 std::move(userInput)));
    return AgentRunHandle(run);
}

QJsonArray AgentsService::buildConversationContext(const QList<AgentChatMessagePtr>& history) {
    QList<AgentChatMessagePtr> usable;
    for (const auto& m : history)
        if (!m->text.trimmed().isEmpty() && !m->isError) usable.append(m);
    // Cut after the filter, so that blank and error messages take none of the kContextMessages
    // places; the last ones stay, in order.
    if (usable.size() > kContextMessages) usable = usable.mid(usable.size() - kContextMessages);
    QJsonArray out;
    for (const auto& m : usable) {
        QJsonObject o{{QStringLiteral("role"), AgentChatRoles::value(m->role)}, {QStringLiteral("content"), m->text}};
        if (m->agentId) o.insert(QStringLiteral("agentId"), *m->agentId);
        out.append(o);
    }
    return out;
}

}  // namespace app

#include "agents.service.moc"
