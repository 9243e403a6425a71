/*
 * Reads and writes JSON objects without losing the order of their members. For reading,
 * QJsonDocument checks the text and supplies the values, and a second scan of the same text only
 * finds the order of the top-level keys. For writing, each value becomes compact text and the
 * pieces are joined by hand in the order given. Objects nested inside a value still pass through
 * Qt and come out with sorted keys.
 */
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace app {

namespace {

// The index just past the JSON string that opens at `i` (a '"').
qsizetype skipString(const QString& text, qsizetype i) {
    for (++i; i < text.size(); ++i) {
        // An escape takes two characters, so an escaped quote does not end the string.
        if (text[i] == QLatin1Char('\\')) ++i;
        else if (text[i] == QLatin1Char('"')) return i + 1;
    }
    return text.size();
}

}  // namespace

std::optional<OrderedJsonMembers> parseOrderedJsonObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    // The text is valid JSON: at depth 1 a string that follows '{' or ',' is a key.
    OrderedJsonMembers members;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            const qsizetype end = skipString(text, i);
            if (depth == 1 && expectKey) {
                // Wrapped in a list, the quoted key goes through Qt's parser, which decodes its
                // escapes; object.value() needs the decoded key.
                const QString quoted = QLatin1Char('[') + text.mid(i, end - i) + QLatin1Char(']');
                const QString key = QJsonDocument::fromJson(quoted.toUtf8()).array().at(0).toString();
                const bool seen = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
                // {"a":1,"b":2,"a":3} gives a = 3, then b = 2, because the value comes from the
                // parsed object.
                if (!seen) members.append({key, object.value(key)});
                expectKey = false;
            }
            i = end;
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
            // In {"a":{"b":1}} the inner brace makes the depth 2, so b is passed over.
            expectKey = depth == 1 && c == QLatin1Char('{');
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 1) {
            expectKey = true;
        }
        ++i;
    }
    return members;
}

QString compactJsonText(const QJsonValue& value) {
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A scalar is written inside a list, which is then taken off.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

// Only the keys are quoted and escaped here; the second text of each member goes in unchanged and
// must already be valid JSON.
QString jsonObjectText(const JsonTextMembers& members) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        out += compactJsonText(members[i].first) + QLatin1Char(':') + members[i].second;
    }
    return out + QLatin1Char('}');
}

QString writeOrderedJsonObject(const OrderedJsonMembers& members) {
    JsonTextMembers texts;
    texts.reserve(members.size());
    for (const auto& [key, value] : members) texts.append({key, compactJsonText(value)});
    return jsonObjectText(texts);
}

QString writeOrderedJsonArray(const QList<OrderedJsonMembers>& objects) {
    QStringList texts;
    texts.reserve(objects.size());
    for (const OrderedJsonMembers& o : objects) texts << writeOrderedJsonObject(o);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace app
