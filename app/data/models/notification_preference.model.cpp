/*
 * Reads a notification preference from JSON and chooses which language to show. Labels are trimmed
 * while reading, so title and subtitle need only test for an empty or absent Arabic value before
 * falling back to English, each on its own.
 */
#include "app/data/models/notification_preference.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <cmath>

namespace app {

namespace {

// Absent and null both give none; any other type that is not a text throws.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw ParsingException(QStringLiteral("expected a text for \"%1\", got %2").arg(key, json::typeName(v)));
    return v.toString();
}

NotificationPreferenceLabel readLabel(const QJsonValue& value) {
    NotificationPreferenceLabel label;
    // A language that is missing or not an object leaves an empty label rather than failing.
    if (!value.isObject()) return label;
    const QJsonObject o = value.toObject();
    label.title = optionalText(o, QStringLiteral("title")).value_or(QString()).trimmed();
    if (auto d = optionalText(o, QStringLiteral("description"))) {
        const QString trimmed = d->trimmed();
        if (!trimmed.isEmpty()) label.description = trimmed;
    }
    return label;
}

}  // namespace

NotificationPreference NotificationPreference::fromJson(const QJsonObject& json) {
    NotificationPreference p;
    const QJsonValue id = json.value(QStringLiteral("journeyId"));
    // An absent or null id leaves journeyId at 0.
    if (!id.isUndefined() && !id.isNull()) {
        if (!id.isDouble()) throw ParsingException(QStringLiteral("expected a number for \"journeyId\", got ") + json::typeName(id));
        // Truncation goes toward zero: 7.9 gives 7 and -7.9 gives -7.
        p.journeyId = json::boundedInt(std::trunc(id.toDouble()), QStringLiteral("journeyId"));
    }
    // Called only for its type check; the text is dropped.
    optionalText(json, QStringLiteral("key"));
    const QJsonValue label = json.value(QStringLiteral("label"));
    if (label.isObject()) {
        p.ar = readLabel(label.toObject().value(QStringLiteral("ar")));
        p.en = readLabel(label.toObject().value(QStringLiteral("en")));
    }
    // A strict comparison: 1, "true" and an absent value all give false.
    p.enabled = json.value(QStringLiteral("enabled")) == QJsonValue(true);
    return p;
}

QString NotificationPreference::title() const { return ar.title.isEmpty() ? en.title : ar.title; }

std::optional<QString> NotificationPreference::subtitle() const { return ar.description ? ar.description : en.description; }

}  // namespace app
