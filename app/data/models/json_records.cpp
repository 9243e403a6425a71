/*
 * Builds compact JSON text, leaving member order to the caller.
 */
#include "app/data/models/json_records.h"

#include <QJsonDocument>

namespace app {

QString compactJsonText(const QJsonValue& value) {
    // QJsonDocument holds only an array or object at the top, so 5 is written as "[5]" and loses
    // its brackets.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

QString jsonObjectText(const JsonTextMembers& members) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        // Only the key is escaped here; the value must already be JSON text.
        out += compactJsonText(members[i].first) + QLatin1Char(':') + members[i].second;
    }
    return out + QLatin1Char('}');
}

}  // namespace app
