/*
 * Cleans event properties and starts their posting through the events service. capture has a path
 * for maps and one for ordered lists; both clean with sanitizeOrdered and end in send, which turns
 * a thrown error into a log line. The screen methods skip the cleaning and go straight to forward.
 */
#include "app/infrastructure/analytics/analytics.service.h"

#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "platform/registry/registry.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <exception>

namespace app {

namespace {

// Types listed here keep their numeric form in the event; any other type except bool is sent as
// text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A QVariant can hold nothing, a null pointer or a JSON null, and each of these has a different
// type id, so all three are tested.
bool isNullValue(const QVariant& v) {
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) return true;
    if (v.typeId() == QMetaType::QJsonValue) return v.toJsonValue().isNull() || v.toJsonValue().isUndefined();
    return false;
}

// The text form of a value that is not a text: lists as "[a, b]", maps as "{k: v}".
QString textForm(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        // Nulls inside a list are written out, not dropped, so positions are kept: 1, null, a
        // becomes "[1, null, a]".
        for (const QVariant& item : v.toList()) parts << (isNullValue(item) ? QStringLiteral("null") : textForm(item));
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap m = v.toMap();
        // Nested values go through the same function, and QVariantMap iterates by key: b = true
        // and a = 1 give "{a: 1, b: true}".
        for (auto it = m.begin(); it != m.end(); ++it) parts << it.key() + QStringLiteral(": ") + textForm(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isNullValue(v)) return QStringLiteral("null");
    return v.toString();
}

}  // namespace

AnalyticsService& AnalyticsService::instance() { return *platform::find<AnalyticsService>(); }

AnalyticsService* AnalyticsService::tryInstance() { return platform::tryFind<AnalyticsService>(); }

QVariantMap AnalyticsService::sanitizeProperties(const std::optional<QVariantMap>& properties) {
    QVariantMap out;
    if (!properties) return out;
    OrderedEventProperties ordered;
    // Goes through the ordered form so that both kinds of input share one set of cleaning rules;
    // the resulting map is sorted by key again.
    for (auto it = properties->begin(); it != properties->end(); ++it) ordered.append({it.key(), it.value()});
    for (const auto& [key, value] : sanitizeOrdered(ordered)) out.insert(key, value);
    return out;
}

OrderedEventProperties AnalyticsService::sanitizeOrdered(const OrderedEventProperties& properties) {
    OrderedEventProperties out;
    for (const auto& [key, value] : properties) {
        QVariant v = value;
        // Unwrapped first, so that a JSON number or bool passes the type tests below as a plain
        // one instead of being turned into text.
        if (v.typeId() == QMetaType::QJsonValue) v = v.toJsonValue().toVariant();
        if (isNullValue(v)) continue;
        if (isNumber(v) || v.typeId() == QMetaType::Bool) {
            // Numbers and bools are kept whatever their value: 0 and false are data, not missing
            // values.
            out.append({key, v});
            continue;
        }
        QString text = v.typeId() == QMetaType::QString ? v.toString() : textForm(v);
        // Only empty text is dropped; a single blank is kept.
        if (text.isEmpty()) continue;
        // Applies to lists and maps too, once they are text, so a long list can lose its closing
        // bracket.
        if (text.size() > kMaxTextLength) text.truncate(kMaxTextLength);
        out.append({key, text});
    }
    return out;
}

void AnalyticsService::forward(const QString& name, const QVariantMap& properties) {
    // Capturing by reference works because send calls the function before it returns, and track
    // takes its arguments by value, so the running task owns its copies.
    send(name, [&](EventsService& events) { return events.track(name, properties); });
}

void AnalyticsService::send(const QString& name, const std::function<QCoro::Task<>(EventsService&)>& post) {
    try {
        // The constructor accepts a null service; throwing here sends that case down the same
        // logging path as a failed start.
        if (!events_) throw std::runtime_error("no events service");
        // Not awaited: the events service catches and logs its own failures.
        auto detached = post(*events_);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("AnalyticsService"),
                      QStringLiteral("analytics failed for \"") + name + QStringLiteral("\": ") + QString::fromUtf8(e.what()));
    }
}

void AnalyticsService::capture(const QString& name, const std::optional<QVariantMap>& properties) {
    forward(name, sanitizeProperties(properties));
}

void AnalyticsService::capture(const QString& name, const OrderedEventProperties& properties) {
    const OrderedEventProperties cleaned = sanitizeOrdered(properties);
    send(name, [&](EventsService& events) { return events.trackOrdered(name, cleaned); });
}

void AnalyticsService::logScreen(const QString& screenName) {
    // Screens and routes share one event name and one property, so the receiver cannot tell which
    // method sent them.
    forward(QStringLiteral("screen_view"), QVariantMap{{QStringLiteral("screen_name"), screenName}});
}

void AnalyticsService::logRoute(const QString& routeName) {
    forward(QStringLiteral("screen_view"), QVariantMap{{QStringLiteral("screen_name"), routeName}});
}

}  // namespace app
