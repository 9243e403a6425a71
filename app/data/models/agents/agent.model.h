#pragma once
// The assistant chat's records: the agents the assistant service offers, the conversations kept
// on the device with their messages and run steps, the result of one run and the events of a
// run's event stream. Texts are read leniently (any JSON value becomes its text), numbers
// strictly (a value that is not a number fails the record with ParsingException).
//
// Conversations, messages and steps change in place while a run goes on and several lists hold
// the same objects, so they travel as shared pointers.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace app {

// Key of the stored conversations in the main key-value container.
inline constexpr char kAgentConversationsKey[] = "agent_conversations";
inline constexpr char kOrchestratorAgentId[] = "orchestrator";

namespace agent_json {
// The value's text form: strings as they are, whole numbers without a fraction, other numbers
// in their shortest form, true/false, lists and objects as compact JSON.
QString textOf(const QJsonValue& value);
// Text or nullopt when absent or null.
std::optional<QString> optionalText(const QJsonObject& json, const QString& key);
QString text(const QJsonObject& json, const QString& key, const QString& fallback = {});
// Any number truncated toward zero; absent or null gives nullopt; anything else throws.
std::optional<qint64> optionalInt(const QJsonObject& json, const QString& key);
// An ISO-8601 date-time, else the current local time.
QDateTime time(const QJsonObject& json, const QString& key);
// ISO-8601 local time without a zone designator.
QString timeText(const QDateTime& time);
}  // namespace agent_json

struct AgentCapability {
    QString agentId;
    QString titleAr;
    QString description;
    QStringList acceptedInputs;
    QStringList outputs;
    QStringList dependencies;

    static AgentCapability fromJson(const QJsonObject& json);
    // Each element's text form when the value is a list; an empty list otherwise.
    static QStringList stringList(const QJsonValue& value);
    bool operator==(const AgentCapability&) const = default;
};

enum class AgentChatRole { user, assistant };
namespace AgentChatRoles {
AgentChatRole fromValue(const std::optional<QString>& value);
QString value(AgentChatRole role);
}  // namespace AgentChatRoles

enum class AgentRunStepStatus { running, done, error };
namespace AgentRunStepStatuses {
AgentRunStepStatus fromValue(const std::optional<QString>& value);
QString value(AgentRunStepStatus status);
}  // namespace AgentRunStepStatuses

struct AgentRunStep {
    std::optional<QString> id;  // never stored
    QString label;
    std::optional<QString> detail;
    AgentRunStepStatus status = AgentRunStepStatus::done;
    std::optional<qint64> latencyMs;

    static std::shared_ptr<AgentRunStep> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};
using AgentRunStepPtr = std::shared_ptr<AgentRunStep>;

struct AgentChatMessage {
    AgentChatRole role = AgentChatRole::user;
    QString text;
    std::optional<QString> agentId;
    std::optional<QString> traceId;
    bool isError = false;
    QList<AgentRunStepPtr> steps;
    QDateTime createdAt;

    // A new message of the chat, made now.
    static std::shared_ptr<AgentChatMessage> make(AgentChatRole role, QString text,
                                                  std::optional<QString> agentId = {},
                                                  std::optional<QString> traceId = {}, bool isError = false,
                                                  QList<AgentRunStepPtr> steps = {});
    static std::shared_ptr<AgentChatMessage> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};
using AgentChatMessagePtr = std::shared_ptr<AgentChatMessage>;

struct AgentConversation {
    QString id;
    QString title;
    QString agentId;
    QDateTime createdAt;
    QDateTime updatedAt;
    QList<AgentChatMessagePtr> messages;

    bool isEmpty() const { return messages.isEmpty(); }
    static std::shared_ptr<AgentConversation> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};
using AgentConversationPtr = std::shared_ptr<AgentConversation>;

// The stored form: an array of conversations. An element that is not an object is skipped, and
// so is a conversation or a message that cannot be read: one bad record never costs the rest.
// `readable` says whether the text was a JSON array at all.
QList<AgentConversationPtr> readStoredConversations(const QString& text, bool* readable = nullptr);
QString writeStoredConversations(const QList<AgentConversationPtr>& conversations);

struct AgentCitation {
    std::optional<QString> sourceType, sourceId, reference, excerpt;
    static AgentCitation fromJson(const QJsonObject& json);
};

struct AgentModelUsage {
    std::optional<QString> model;
    std::optional<qint64> calls, promptTokens, completionTokens, totalTokens;
    static AgentModelUsage fromJson(const QJsonObject& json);
};

struct AgentTokenUsage {
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 totalTokens = 0;
    std::optional<qint64> modelCalls;
    std::optional<qint64> modelCallsMissingUsage;
    std::optional<QList<AgentModelUsage>> byModel;
    static AgentTokenUsage fromJson(const QJsonObject& json);
};

struct AgentRunResult {
    QString answer;
    std::optional<QJsonObject> structuredOutput;
    std::optional<QList<AgentCitation>> citations;
    std::optional<double> confidence;
    std::optional<QStringList> warnings;
    QString traceId;
    std::optional<qint64> latencyMs;
    AgentTokenUsage usage;
    static AgentRunResult fromJson(const QJsonObject& json);
};

enum class AgentStreamEventType { ready, runStarted, phase, answerDelta, traceWarning, runCompleted, runFailed, unknown };
namespace AgentStreamEventTypes {
AgentStreamEventType fromValue(const std::optional<QString>& value);
}  // namespace AgentStreamEventTypes

struct AgentStreamEvent {
    AgentStreamEventType type = AgentStreamEventType::unknown;
    std::optional<QString> stage;
    std::optional<QString> phase;
    std::optional<QString> status;
    QString message;
    std::optional<QString> delta;
    QJsonObject payload;

    static AgentStreamEvent fromJson(const QString& eventName, const QJsonObject& data);
    // One server-sent event: nullopt when its data is not a JSON object.
    static std::optional<AgentStreamEvent> fromSse(const QString& eventName, const QString& data);
};

}  // namespace app
