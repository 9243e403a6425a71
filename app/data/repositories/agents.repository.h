#pragma once
// The only code that talks to the assistant service and the only code that touches the stored
// conversations. The assistant service has its own host (a build setting the REST client
// trusts, so its calls carry the bearer token); its paths are "/api/v1/agents",
// "/api/v1/agents/<id>/execute" and the event stream "/api/v1/lab/stream/<request id>".
//
// The agent id reaches the execute path only as one percent-encoded segment (path()), so an id
// such as "a/b" can never name another endpoint.

#include "app/data/models/agents/agent.model.h"
#include "app/infrastructure/helpers/build_settings_object.h"

#include <QJsonArray>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace app {

class HttpHelper;
class SseConnection;
class StorageProvider;

// One open event stream of a run: the connection's messages as stream events (only data that
// parses as a JSON object gives one).
class AgentEventStream {
public:
    explicit AgentEventStream(std::unique_ptr<SseConnection> connection);
    ~AgentEventStream();
    // The single listener; events that came before it are delivered first.
    void listen(std::function<void(const AgentStreamEvent&)> onEvent, std::function<void(const QString&)> onError = {},
                std::function<void()> onDone = {});
    void close();

private:
    std::unique_ptr<SseConnection> connection_;
};

// The agents of one answer, and whether the answer held a "data" list at all (only such an
// answer may be cached).
struct AgentList {
    QList<AgentCapability> agents;
    bool fromDataList = false;
};

class AgentsRepository {
public:
    // Where a stored text that is not a conversation list at all is kept before a save replaces it.
    static constexpr char kUnreadableCopyKey[] = "agent_conversations_unreadable";

    AgentsRepository(HttpHelper* http, std::shared_ptr<StorageProvider> storage, BuildSettingsObject settings,
                     QNetworkAccessManager* network = nullptr);
    virtual ~AgentsRepository() = default;

    // GET "/api/v1/agents"; throws what the REST client throws.
    virtual QCoro::Task<AgentList> listAgents();
    // Never throws; unreadable records are skipped.
    QList<AgentConversationPtr> loadConversations();
    QCoro::Task<> saveConversations(QList<AgentConversationPtr> conversations);
    // POST "/api/v1/agents/<id>/execute" with its body keys in order; the "data" object read as
    // the result, else ParsingException "Unexpected execute response shape".
    virtual QCoro::Task<AgentRunResult> execute(QString agentId, QJsonArray conversation, QString requestId,
                                                QString threadId, QString userInput);
    // Opens the run's event stream; a 401 is retried once after a successful token refresh.
    virtual QCoro::Task<std::unique_ptr<AgentEventStream>> openEventStream(QString requestId);

    // The execute body as sent (keys in order), exposed for tests.
    static QByteArray executeBody(const QString& agentId, const QJsonArray& conversation, const QString& requestId,
                                  const QString& threadId, const QString& userInput);

private:
    QCoro::Task<std::unique_ptr<AgentEventStream>> connectStream(QString requestId);
    void keepUnreadableText();

    HttpHelper* http_;
    std::shared_ptr<StorageProvider> storage_;
    BuildSettingsObject settings_;
    QNetworkAccessManager* network_;
    bool storedTextChecked_ = false;
};

}  // namespace app
