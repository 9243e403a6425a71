#pragma once
// The assistant chat's service over AgentsRepository: the agent list cached for the process, the
// conversations ordered and trimmed, and one run of an agent as two calls that work together:
// an event stream that reports the run's progress and a POST that returns its final result.
// Every wait (3 s for "ready", 180 s for the answer, 300 ms of drain) is on the platform Clock.

#include "app/data/models/agents/agent.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QJsonArray>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AgentsRepository;
class AgentEventStream;

// The single-listener stream of a run's events: events that arrive before the listener are
// kept (at most kMaxBufferedEvents; later ones are dropped) and delivered when it subscribes.
class AgentRunEvents : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const AgentStreamEvent&)>;
    static constexpr qsizetype kMaxBufferedEvents = 4096;
    void listen(Listener listener);
    // Drops the listener; later events are neither delivered nor kept.
    void cancelListener();
    void add(const AgentStreamEvent& event);
    void close();
    bool isClosed() const { return closed_; }

signals:
    void closed();

private:
    Listener listener_;
    bool listening_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
    QList<AgentStreamEvent> buffered_;
};

namespace agents_detail {
struct Run;
}

class AgentRunHandle {
public:
    explicit AgentRunHandle(std::shared_ptr<agents_detail::Run> run);
    AgentRunEvents* events() const;
    // Completes with the run's outcome (at once when it is known already).
    QCoro::Task<Result<AgentRunResult>> result() const;
    // Closes the event stream and the events at once; the POST runs on and result still completes.
    void cancel();
    const QString& requestId() const;

private:
    std::shared_ptr<agents_detail::Run> run_;
};

class AgentsService {
public:
    static constexpr qint64 kReadyWaitMs = 3000;
    static constexpr qint64 kExecuteLimitMs = 180000;
    static constexpr qint64 kDrainMs = 300;
    static constexpr int kMaxMessagesPerConversation = 200;
    static constexpr int kMaxConversations = 50;
    static constexpr int kContextMessages = 12;

    explicit AgentsService(std::shared_ptr<AgentsRepository> repository);

    QCoro::Task<Result<QList<AgentCapability>>> listAgents();
    QList<AgentConversationPtr> loadConversations();
    // Trims every conversation to its last 200 messages (in memory too), stores the first 50.
    QCoro::Task<> saveConversations(QList<AgentConversationPtr> conversations);
    AgentRunHandle startRun(QString agentId, QList<AgentChatMessagePtr> history, QString conversationId,
                            QString userInput);
    // The last 12 usable messages (not blank, not failures), oldest first.
    static QJsonArray buildConversationContext(const QList<AgentChatMessagePtr>& history);

    const std::optional<QList<AgentCapability>>& cachedAgents() const { return cachedAgents_; }
    // At a sign-out: the list was given to the account that asked; the next one asks again.
    void forgetAccount() { cachedAgents_.reset(); }

private:
    std::shared_ptr<AgentsRepository> repository_;
    std::optional<QList<AgentCapability>> cachedAgents_;
};

}  // namespace app
