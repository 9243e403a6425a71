#pragma once
// One reciter offered by the recitation service, with the app's Arabic display name when it has
// one and the Arabic label of its style.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

struct Recitation {
    qint64 id = 0;
    QString name;
    std::optional<QString> style;

    // One element of the service's "reciters" list. Throws ParsingException when "id" is not an
    // integer or no text name is found.
    static Recitation fromJson(const QJsonObject& json);
    bool operator==(const Recitation&) const = default;
};

// The built-in Arabic name of a service reciter id, or none.
std::optional<QString> builtInRecitationName(qint64 id);
// The Arabic label of a raw style ("Murattal" gives "مرتل"), or none.
std::optional<QString> recitationStyleLabel(const QString& raw);

}  // namespace app
