#pragma once
// One notification journey the user may switch on or off, with its Arabic and English labels.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

struct NotificationPreferenceLabel {
    QString title;                       // trimmed; empty when absent
    std::optional<QString> description;  // trimmed; none when absent or blank

    bool operator==(const NotificationPreferenceLabel&) const = default;
};

struct NotificationPreference {
    qint64 journeyId = 0;
    NotificationPreferenceLabel ar;
    NotificationPreferenceLabel en;
    bool enabled = false;

    // "journeyId" a number or null (its integer part), "key" a text or null (dropped), "label"
    // {"ar": {...}, "en": {...}}; "enabled" only when exactly true. A wrong type in journeyId,
    // key, title or description throws ParsingException.
    static NotificationPreference fromJson(const QJsonObject& json);

    // The Arabic title unless empty, else the English one.
    QString title() const;
    // The Arabic description, else the English one, else none.
    std::optional<QString> subtitle() const;

    bool operator==(const NotificationPreference&) const = default;
};

}  // namespace app
