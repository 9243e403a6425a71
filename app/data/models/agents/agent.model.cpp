/*
 * Converts agent records between JSON and their model types: capabilities, stored conversations,
 * run results and streamed events. The agent_json helpers set the reading rules used throughout:
 * text fields accept almost any JSON type, while a number field of the wrong type throws
 * ParsingException. Stored conversations pass through readStoredConversations() and
 * writeStoredConversations(), which work down through messages to run steps and drop entries that
 * cannot be read. Stream events enter through fromSse(), which answers with an empty optional when
 * the data is not a JSON object.
 */
#include "app/data/models/agents/agent.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace app {

namespace agent_json {

// Gives a text form for any JSON value, so a field sent as a number or object where text was
// expected is still kept. Arrays and objects become compact JSON; null and undefined become an
// empty string.
QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are written without a fraction or exponent, so 3.0 reads as "3", while 0.5
        // goes on to the shortest exact form. The bound check must come before the cast, because
        // converting a double outside the range of qint64 is undefined.
        if (std::trunc(d) == d && json::withinIntegerBound(d)) return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
    }
}

// Absent and null both mean no value; an empty string is a value and is kept.
std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return textOf(v);
}

// The fallback replaces only an absent or null field, not an empty string.
QString text(const QJsonObject& json, const QString& key, const QString& fallback) {
    return optionalText(json, key).value_or(fallback);
}

// Stricter than the text readers: a number sent as a string, such as "12", throws rather than
// being converted. Callers that must survive a bad record have to catch ParsingException.
std::optional<qint64> optionalInt(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) throw ParsingException(QStringLiteral("\"%1\" is not a number").arg(key));
    return json::boundedInt(v.toDouble(), key);
}

// Follows the same rules as optionalInt(), but keeps fractions and applies no range check.
std::optional<double> optionalReal(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isDouble()) throw ParsingException(QStringLiteral("\"%1\" is not a number").arg(key));
    return v.toDouble();
}

// Does not report failure: an absent or unreadable time becomes the current time, taken from the
// platform clock. A record without a valid time therefore looks as if it was made when it was
// read.
QDateTime time(const QJsonObject& json, const QString& key) {
    if (const auto t = optionalText(json, key)) {
        QDateTime parsed = QDateTime::fromString(*t, Qt::ISODateWithMs);
        // Second attempt for text that the format with milliseconds did not accept.
        if (!parsed.isValid()) parsed = QDateTime::fromString(*t, Qt::ISODate);
        if (parsed.isValid()) return parsed.toLocalTime();
    }
    return platform::Clock::current().now().toLocalTime();
}

QString timeText(const QDateTime& time) {
    // Local time without a zone designator.
    const QDateTime local = time.toLocalTime();
    // Milliseconds are written in full, and time() takes text without a zone as local time, so the
    // two functions read and write the same form.
    return local.date().toString(Qt::ISODate) + QLatin1Char('T') + local.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

}  // namespace agent_json


// Keeps the array's length and order: elements that are not strings are converted by textOf(), and
// a null becomes an empty string. Anything but an array gives an empty list.
QStringList AgentCapability::stringList(const QJsonValue& value) {
    QStringList out;
    if (!value.isArray()) return out;
    for (const QJsonValue& e : value.toArray()) out << agent_json::textOf(e);
    return out;
}

// Uses only the lenient readers, so a missing or oddly typed field does not make the capability
// fail to load.
AgentCapability AgentCapability::fromJson(const QJsonObject& json) {
    AgentCapability a;
    a.agentId = agent_json::text(json, QStringLiteral("agentId"));
    a.titleAr = agent_json::text(json, QStringLiteral("titleAr"));
    a.description = agent_json::text(json, QStringLiteral("description"));
    a.acceptedInputs = stringList(json.value(QStringLiteral("acceptedInputs")));
    a.outputs = stringList(json.value(QStringLiteral("outputs")));
    a.dependencies = stringList(json.value(QStringLiteral("dependencies")));
    return a;
}

// An absent or unknown role is read as user; an empty optional compares unequal to any text.
AgentChatRole AgentChatRoles::fromValue(const std::optional<QString>& value) {
    if (value == QStringLiteral("assistant")) return AgentChatRole::assistant;
    return AgentChatRole::user;
}

QString AgentChatRoles::value(AgentChatRole role) {
    return role == AgentChatRole::assistant ? QStringLiteral("assistant") : QStringLiteral("user");
}

// An absent or unknown status counts as done, so such a step does not appear to be still running.
AgentRunStepStatus AgentRunStepStatuses::fromValue(const std::optional<QString>& value) {
    if (value == QStringLiteral("running")) return AgentRunStepStatus::running;
    if (value == QStringLiteral("error")) return AgentRunStepStatus::error;
    return AgentRunStepStatus::done;
}

QString AgentRunStepStatuses::value(AgentRunStepStatus status) {
    switch (status) {
    case AgentRunStepStatus::running: return QStringLiteral("running");
    case AgentRunStepStatus::error: return QStringLiteral("error");
    // Leaves the switch for the shared return, which also gives a result for a value outside the
    // enumerators. Without a default case, compilers can warn when a new status is not handled.
    case AgentRunStepStatus::done: break;
    }
    return QStringLiteral("done");
}

AgentRunStepPtr AgentRunStep::fromJson(const QJsonObject& json) {
    auto s = std::make_shared<AgentRunStep>();
    s->label = agent_json::text(json, QStringLiteral("label"));
    s->detail = agent_json::optionalText(json, QStringLiteral("detail"));
    s->status = AgentRunStepStatuses::fromValue(agent_json::optionalText(json, QStringLiteral("status")));
    // The one field of a step that can throw; the others are read as text.
    s->latencyMs = agent_json::optionalInt(json, QStringLiteral("latencyMs"));
    return s;
}

QJsonObject AgentRunStep::toJson() const {
    QJsonObject o{{QStringLiteral("label"), label}, {QStringLiteral("status"), AgentRunStepStatuses::value(status)}};
    if (detail) o.insert(QStringLiteral("detail"), *detail);
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
    if (latencyMs) o.insert(QStringLiteral("latencyMs"), double(*latencyMs));
    return o;
}

// For a message created now: the time is stamped here, whereas fromJson() restores the stored one.
AgentChatMessagePtr AgentChatMessage::make(AgentChatRole role, QString text, std::optional<QString> agentId,
                                           std::optional<QString> traceId, bool isError, QList<AgentRunStepPtr> steps) {
    auto m = std::make_shared<AgentChatMessage>();
    m->role = role;
    m->text = std::move(text);
    m->agentId = std::move(agentId);
    m->traceId = std::move(traceId);
    m->isError = isError;
    m->steps = std::move(steps);
    m->createdAt = platform::Clock::current().now().toLocalTime();
    return m;
}

AgentChatMessagePtr AgentChatMessage::fromJson(const QJsonObject& json) {
    auto m = std::make_shared<AgentChatMessage>();
    m->role = AgentChatRoles::fromValue(agent_json::optionalText(json, QStringLiteral("role")));
    m->text = agent_json::text(json, QStringLiteral("text"));
    m->agentId = agent_json::optionalText(json, QStringLiteral("agentId"));
    m->traceId = agent_json::optionalText(json, QStringLiteral("traceId"));
    // Only the JSON value true sets the flag; 1, "true" or a missing key leave it false.
    m->isError = json.value(QStringLiteral("isError")) == QJsonValue(true);
    m->steps = objectsOf<AgentRunStepPtr>(json.value(QStringLiteral("steps")), &AgentRunStep::fromJson);
    m->createdAt = agent_json::time(json, QStringLiteral("createdAt"));
    return m;
}

// Optional parts are left out when they are unset, false or empty, which fromJson() reads back as
// the same state. The creation time is always written, since a missing one would be replaced by
// the time of reading.
QJsonObject AgentChatMessage::toJson() const {
    QJsonObject o{{QStringLiteral("role"), AgentChatRoles::value(role)},
                  {QStringLiteral("text"), text},
                  {QStringLiteral("createdAt"), agent_json::timeText(createdAt)}};
    if (agentId) o.insert(QStringLiteral("agentId"), *agentId);
    if (traceId) o.insert(QStringLiteral("traceId"), *traceId);
    if (isError) o.insert(QStringLiteral("isError"), true);
    if (!steps.isEmpty()) {
        QJsonArray a;
        for (const auto& s : steps) a.append(s->toJson());
        o.insert(QStringLiteral("steps"), a);
    }
    return o;
}

AgentConversationPtr AgentConversation::fromJson(const QJsonObject& json) {
    auto c = std::make_shared<AgentConversation>();
    c->id = agent_json::text(json, QStringLiteral("id"));
    c->title = agent_json::text(json, QStringLiteral("title"));
    c->agentId = agent_json::text(json, QStringLiteral("agentId"));
    c->createdAt = agent_json::time(json, QStringLiteral("createdAt"));
    c->updatedAt = agent_json::time(json, QStringLiteral("updatedAt"));
    const QJsonValue messages = json.value(QStringLiteral("messages"));
    // A missing or wrongly typed list leaves the conversation with its heading fields and no
    // messages.
    if (messages.isArray()) {
        for (const QJsonValue& e : messages.toArray()) {
            if (!e.isObject()) continue;
            // One unreadable message costs only itself.
            try {
                // The message is appended after it has been fully read, so a failed one leaves
                // nothing behind in the list. Only parsing errors are absorbed; other exceptions
                // pass through.
                c->messages.append(AgentChatMessage::fromJson(e.toObject()));
            } catch (const ParsingException&) {
            }
        }
    }
    return c;
}

// All keys are written, even with empty values, and the messages keep their order.
QJsonObject AgentConversation::toJson() const {
    QJsonArray a;
    for (const auto& m : messages) a.append(m->toJson());
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("agentId"), agentId},
            {QStringLiteral("createdAt"), agent_json::timeText(createdAt)},
            {QStringLiteral("updatedAt"), agent_json::timeText(updatedAt)},
            {QStringLiteral("messages"), a}};
}

// The flag lets a caller tell "nothing stored" from "stored but unreadable", as both return an
// empty list. Empty text and a valid empty array count as readable; broken JSON or a top level
// other than an array does not. Entries skipped inside a valid array leave the flag true. A caller
// that does not need the distinction may pass null.
QList<AgentConversationPtr> readStoredConversations(const QString& text, bool* readable) {
    if (readable) *readable = true;
    QList<AgentConversationPtr> out;
    if (text.isEmpty()) return out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        if (readable) *readable = false;
        return out;
    }
    for (const QJsonValue& e : doc.array()) {
        // Entries that are not objects are skipped, and the rest keep their order.
        if (!e.isObject()) continue;
        try {
            out.append(AgentConversation::fromJson(e.toObject()));
        } catch (const ParsingException&) {
        }
    }
    return out;
}

// An empty list is written as "[]", which reads back as readable with no conversations. The
// pointers are dereferenced without a test, so the list must not hold null.
QString writeStoredConversations(const QList<AgentConversationPtr>& conversations) {
    QJsonArray a;
    for (const auto& c : conversations) a.append(c->toJson());
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

AgentCitation AgentCitation::fromJson(const QJsonObject& json) {
    // Values are matched by position and share one type, so a change in the order of the members
    // would mix them up without a compile error.
    return {agent_json::optionalText(json, QStringLiteral("sourceType")), agent_json::optionalText(json, QStringLiteral("sourceId")),
            agent_json::optionalText(json, QStringLiteral("reference")), agent_json::optionalText(json, QStringLiteral("excerpt"))};
}

// Counts stay optional, so a figure that was not reported can be told from a reported zero.
AgentModelUsage AgentModelUsage::fromJson(const QJsonObject& json) {
    AgentModelUsage u;
    u.model = agent_json::optionalText(json, QStringLiteral("model"));
    u.calls = agent_json::optionalInt(json, QStringLiteral("calls"));
    u.promptTokens = agent_json::optionalInt(json, QStringLiteral("promptTokens"));
    u.completionTokens = agent_json::optionalInt(json, QStringLiteral("completionTokens"));
    u.totalTokens = agent_json::optionalInt(json, QStringLiteral("totalTokens"));
    return u;
}

// The three token counts fall back to 0, while the two call counts stay empty when absent. The
// total is read as sent, not added up from prompt and completion tokens.
AgentTokenUsage AgentTokenUsage::fromJson(const QJsonObject& json) {
    AgentTokenUsage u;
    u.promptTokens = agent_json::optionalInt(json, QStringLiteral("promptTokens")).value_or(0);
    u.completionTokens = agent_json::optionalInt(json, QStringLiteral("completionTokens")).value_or(0);
    u.totalTokens = agent_json::optionalInt(json, QStringLiteral("totalTokens")).value_or(0);
    u.modelCalls = agent_json::optionalInt(json, QStringLiteral("modelCalls"));
    u.modelCallsMissingUsage = agent_json::optionalInt(json, QStringLiteral("modelCallsMissingUsage"));
    const QJsonValue by = json.value(QStringLiteral("byModel"));
    if (by.isArray()) u.byModel = objectsOf<AgentModelUsage>(by, &AgentModelUsage::fromJson);
    return u;
}

// Sections of the wrong JSON type are ignored and keep the member's default, but a wrongly typed
// number is not: a confidence of "high" throws and no result is returned.
AgentRunResult AgentRunResult::fromJson(const QJsonObject& json) {
    AgentRunResult r;
    r.answer = agent_json::text(json, QStringLiteral("answer"));
    const QJsonValue structured = json.value(QStringLiteral("structuredOutput"));
    if (structured.isObject()) r.structuredOutput = structured.toObject();
    const QJsonValue citations = json.value(QStringLiteral("citations"));
    if (citations.isArray()) r.citations = objectsOf<AgentCitation>(citations, &AgentCitation::fromJson);
    // Taken as sent; no range is enforced here.
    r.confidence = agent_json::optionalReal(json, QStringLiteral("confidence"));
    const QJsonValue warnings = json.value(QStringLiteral("warnings"));
    if (warnings.isArray()) r.warnings = AgentCapability::stringList(warnings);
    r.traceId = agent_json::text(json, QStringLiteral("traceId"));
    r.latencyMs = agent_json::optionalInt(json, QStringLiteral("latencyMs"));
    const QJsonValue usage = json.value(QStringLiteral("usage"));
    if (usage.isObject()) r.usage = AgentTokenUsage::fromJson(usage.toObject());
    return r;
}

// Names must match exactly, including case. An absent or unlisted name maps to unknown instead of
// throwing, so an unfamiliar event does not break the reading of a stream.
AgentStreamEventType AgentStreamEventTypes::fromValue(const std::optional<QString>& value) {
    if (!value) return AgentStreamEventType::unknown;
    static const std::pair<const char*, AgentStreamEventType> table[] = {
        {"ready", AgentStreamEventType::ready},
        {"run_started", AgentStreamEventType::runStarted},
        {"phase", AgentStreamEventType::phase},
        {"answer_delta", AgentStreamEventType::answerDelta},
        {"trace_warning", AgentStreamEventType::traceWarning},
        {"run_completed", AgentStreamEventType::runCompleted},
        {"run_failed", AgentStreamEventType::runFailed},
    };
    for (const auto& [wire, type] : table)
        if (*value == QLatin1String(wire)) return type;
    return AgentStreamEventType::unknown;
}

AgentStreamEvent AgentStreamEvent::fromJson(const QString& eventName, const QJsonObject& data) {
    AgentStreamEvent e;
    // The event name wins over the "type" field in the data, which is consulted only when the name
    // is empty. With the name "phase" and a type of "run_failed", the event is a phase.
    e.type = AgentStreamEventTypes::fromValue(eventName.isEmpty() ? agent_json::optionalText(data, QStringLiteral("type"))
                                                                  : std::optional<QString>(eventName));
    e.stage = agent_json::optionalText(data, QStringLiteral("stage"));
    e.phase = agent_json::optionalText(data, QStringLiteral("phase"));
    e.status = agent_json::optionalText(data, QStringLiteral("status"));
    e.message = agent_json::text(data, QStringLiteral("message"));
    // Kept optional, so an event without a delta differs from one whose delta is empty text.
    e.delta = agent_json::optionalText(data, QStringLiteral("delta"));
    const QJsonValue payload = data.value(QStringLiteral("payload"));
    if (payload.isObject()) e.payload = payload.toObject();
    return e;
}

// The data must be one complete JSON object; a fragment, an array or plain text gives an empty
// optional. An unknown event name is no failure and still yields an event, of type unknown.
std::optional<AgentStreamEvent> AgentStreamEvent::fromSse(const QString& eventName, const QString& data) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return fromJson(eventName, doc.object());
}

}  // namespace app
