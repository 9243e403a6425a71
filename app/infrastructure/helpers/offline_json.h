#pragma once
// Small JSON readers shared by the importer and the readers: typed fields that fail with
// OfflineTypeError on a value of the wrong type, and the tolerant pickers of the pack forms.

#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>

namespace app::offline_json {

// Decodes any JSON text, scalars included; a syntax error throws OfflineFormatError.
QJsonValue decode(const QString& text);
// Same, but gives none instead of throwing.
std::optional<QJsonValue> tryDecode(const QString& text);
QString encode(const QJsonValue& value);

// Present means: the key exists and its value is not null.
bool present(const QJsonObject& o, const QString& key);
// An integer; an integral double passes, a fraction or another type throws.
std::optional<qint64> optInt(const QJsonObject& o, const QString& key);
// Any number, truncated.
std::optional<qint64> optTruncated(const QJsonObject& o, const QString& key);
std::optional<double> optNumber(const QJsonObject& o, const QString& key);
std::optional<QString> optString(const QJsonObject& o, const QString& key);
std::optional<bool> optBool(const QJsonObject& o, const QString& key);
std::optional<QJsonArray> optArray(const QJsonObject& o, const QString& key);
std::optional<QJsonObject> optObject(const QJsonObject& o, const QString& key);
qint64 reqInt(const QJsonObject& o, const QString& key);
QString reqString(const QJsonObject& o, const QString& key);

// The tolerant pickers: the first key with a present value.
std::optional<QJsonValue> field(const QJsonObject& o, std::initializer_list<const char*> keys);
std::optional<QString> stringField(const QJsonObject& o, std::initializer_list<const char*> keys);
std::optional<qint64> intField(const QJsonObject& o, std::initializer_list<const char*> keys);
// A number truncated, or a trimmed text parsed as an integer; anything else gives none.
std::optional<qint64> intFrom(const QJsonValue& v);
using json::textOf;

}  // namespace app::offline_json
