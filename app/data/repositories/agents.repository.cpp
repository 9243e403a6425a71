/*
 * Talks to the assistant service and keeps the user's agent conversations in local storage.
 * Listing and executing agents go through HttpHelper and unwrap the answer's "data" member, while
 * run events arrive over a separate SSE connection wrapped in AgentEventStream. Opening that
 * stream retries once after a token refresh. Loading and saving conversations share
 * storedTextChecked_, which makes sure that unreadable stored text is copied aside before a save
 * overwrites it.
 */
#include "app/data/repositories/agents.repository.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/sse_connection.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonDocument>
#include <QUrl>

namespace app {

namespace {

// A context entry: "role", "content" and, when it has one, "agentId", in this order.
QString contextEntry(const QJsonObject& o) {
    // Written as text because QJsonObject sorts its keys and would put "content" before "role". An
    // agentId that is present but null still gets its member.
    JsonTextMembers m{{"role", compactJsonText(o.value(QStringLiteral("role")))},
                      {"content", compactJsonText(o.value(QStringLiteral("content")))}};
    if (o.contains(QStringLiteral("agentId"))) m.append({"agentId", compactJsonText(o.value(QStringLiteral("agentId")))});
    return jsonObjectText(m);
}

}  // namespace

AgentEventStream::AgentEventStream(std::unique_ptr<SseConnection> connection) : connection_(std::move(connection)) {}

AgentEventStream::~AgentEventStream() { close(); }

void AgentEventStream::listen(std::function<void(const AgentStreamEvent&)> onEvent,
                              std::function<void(const QString&)> onError, std::function<void()> onDone) {
    // Without a connection none of the callbacks runs, onDone included, so a caller must not wait
    // for it.
    if (!connection_) return;
    connection_->listen(
        [onEvent = std::move(onEvent)](const SseMessage& m) {
            // Data that is not a JSON object is no event.
            if (auto e = AgentStreamEvent::fromSse(m.event, m.data)) onEvent(*e);
        },
        std::move(onError), std::move(onDone));
}

// connection_ is kept after closing, so an explicit close followed by destruction calls the
// connection's close() twice.
void AgentEventStream::close() {
    if (connection_) connection_->close();
}

// http and network are held as raw pointers and must outlive the repository and its running
// coroutines.
AgentsRepository::AgentsRepository(HttpHelper* http, std::shared_ptr<StorageProvider> storage,
                                   BuildSettingsObject settings, QNetworkAccessManager* network)
    : http_(http), storage_(std::move(storage)), settings_(std::move(settings)), network_(network) {}

QCoro::Task<AgentList> AgentsRepository::listAgents() {
    HttpOptions options;
    options.host = settings_.assistantHost;
    QCoro::Task<QJsonValue> asking = http_->get(path({QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("agents")}),
                                                options);
    const QJsonValue answer = co_await std::move(asking);
    AgentList list;
    const QJsonValue data = answer.isObject() ? answer.toObject().value(QStringLiteral("data")) : QJsonValue();
    // Tells an empty list from an answer of another shape: {"data": []} gives true with no agents,
    // while {"data": null} or a bare array gives false.
    list.fromDataList = data.isArray();
    list.agents = objectsOf<AgentCapability>(data, &AgentCapability::fromJson);
    co_return list;
}

// Covers a save that comes before any load. The flag limits the check to once per repository,
// since text stored after that is what saveConversations wrote.
void AgentsRepository::keepUnreadableText() {
    storedTextChecked_ = true;
    const QString text = storage_->getString(QString::fromLatin1(kAgentConversationsKey)).value_or(QString());
    if (text.isEmpty()) return;
    bool readable = true;
    readStoredConversations(text, &readable);
    // The user's history is not thrown away because it could not be read: the next save would.
    if (!readable) storage_->setString(QString::fromLatin1(kUnreadableCopyKey), text);
}

QList<AgentConversationPtr> AgentsRepository::loadConversations() {
    const QString text = storage_->getString(QString::fromLatin1(kAgentConversationsKey)).value_or(QString());
    bool readable = true;
    QList<AgentConversationPtr> out = readStoredConversations(text, &readable);
    // Only the first load makes the copy. There is one slot for it, so unreadable text found by a
    // later repository replaces the earlier copy.
    if (!storedTextChecked_) {
        storedTextChecked_ = true;
        if (!readable && !text.isEmpty()) storage_->setString(QString::fromLatin1(kUnreadableCopyKey), text);
    }
    return out;
}

QCoro::Task<> AgentsRepository::saveConversations(QList<AgentConversationPtr> conversations) {
    if (!storedTextChecked_) keepUnreadableText();
    storage_->setString(QString::fromLatin1(kAgentConversationsKey), writeStoredConversations(conversations));
    // Nothing is awaited, so this co_return is what makes the function a coroutine. QCoro tasks
    // start at once, so the text is stored before the caller receives the task.
    co_return;
}

// Assembles the body as text to keep the member order. Member values are already JSON: plain
// strings are encoded by compactJsonText, while the context array and the flags go in as they are.
// An empty conversation gives [], and two entries give [{...},{...}].
QByteArray AgentsRepository::executeBody(const QString& agentId, const QJsonArray& conversation, const QString& requestId,
                                         const QString& threadId, const QString& userInput) {
    QString context = QStringLiteral("[");
    for (qsizetype i = 0; i < conversation.size(); ++i) {
        if (i) context += QLatin1Char(',');
        context += contextEntry(conversation.at(i).toObject());
    }
    context += QLatin1Char(']');
    const QString flags = jsonObjectText({{"includeDebugMessages", "false"}, {"replayable", "true"}});
    return jsonObjectText({{"requestId", compactJsonText(requestId)},
                           {"agentId", compactJsonText(agentId)},
                           {"userInput", compactJsonText(userInput)},
                           {"threadId", compactJsonText(threadId)},
                           {"conversation", context},
                           {"traceLevel", compactJsonText(QStringLiteral("structured"))},
                           {"debugFlags", flags}})
        .toUtf8();
}

QCoro::Task<AgentRunResult> AgentsRepository::execute(QString agentId, QJsonArray conversation, QString requestId,
                                                      QString threadId, QString userInput) {
    HttpOptions options;
    options.host = settings_.assistantHost;
    options.rawBody = executeBody(agentId, conversation, requestId, threadId, userInput);
    const QString p = path({QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("agents"), agentId, QStringLiteral("execute")});
    QCoro::Task<QJsonValue> asking = http_->post(p, options);
    const QJsonValue answer = co_await std::move(asking);
    const QJsonValue data = answer.isObject() ? answer.toObject().value(QStringLiteral("data")) : QJsonValue();
    // Catches a missing or null "data" as well as an answer that is not an object, so fromJson
    // receives an object.
    if (!data.isObject()) throw ParsingException(QStringLiteral("Unexpected execute response shape"));
    co_return AgentRunResult::fromJson(data.toObject());
}

// Makes one attempt. The token is read from http_ on each call, so an attempt made after a refresh
// sends the token held by then.
QCoro::Task<std::unique_ptr<AgentEventStream>> AgentsRepository::connectStream(QString requestId) {
    QUrl url;
    url.setScheme(settings_.scheme);
    // setAuthority accepts a port along with the host, as in "host:8080", which setHost would not.
    url.setAuthority(settings_.assistantHost);
    // The default DecodedMode would turn a "%2F" already in the path into "%252F"; TolerantMode
    // leaves it encoded.
    url.setPath(path({QStringLiteral("api"), QStringLiteral("v1"), QStringLiteral("lab"), QStringLiteral("stream"), requestId}),
                QUrl::TolerantMode);
    SseConnection::Options options;
    options.settings = settings_;
    options.network = network_;
    // The connection adds "Authorization" only for a token and a host that may receive it.
    options.bearerToken = http_->token();
    QCoro::Task<std::unique_ptr<SseConnection>> connecting = SseConnection::connect(url, {}, options);
    std::unique_ptr<SseConnection> connection = co_await std::move(connecting);
    co_return std::make_unique<AgentEventStream>(std::move(connection));
}

// Failures other than a 401 go straight to the caller. C++ forbids co_await inside a catch block,
// so the 401 is stored in first and the refresh happens after the handler.
QCoro::Task<std::unique_ptr<AgentEventStream>> AgentsRepository::openEventStream(QString requestId) {
    std::exception_ptr first;
    try {
        QCoro::Task<std::unique_ptr<AgentEventStream>> connecting = connectStream(requestId);
        std::unique_ptr<AgentEventStream> stream = co_await std::move(connecting);
        co_return stream;
    } catch (const SseConnectionException& e) {
        if (e.statusCode() != 401) throw;
        first = std::current_exception();
    }
    // If the refresh fails, the caller gets the original 401 and not an error about refreshing.
    // http_ is used here after a suspension, so the repository must still exist.
    QCoro::Task<bool> refreshing = http_->tryRefreshToken();
    const bool refreshed = co_await std::move(refreshing);
    if (!refreshed) std::rethrow_exception(first);
    // Outside the try block, so a second 401 reaches the caller and cannot start a loop of
    // refreshes.
    QCoro::Task<std::unique_ptr<AgentEventStream>> again = connectStream(requestId);
    std::unique_ptr<AgentEventStream> stream = co_await std::move(again);
    co_return stream;
}

}  // namespace app
