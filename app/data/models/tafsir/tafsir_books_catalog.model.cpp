/*
 * Reads and writes tafsir books and their categories, and supplies a label for a book type and an
 * id computed from a category name. A category has each nested book read by
 * TafsirBookLite::fromJson, so one book without an id makes the whole category throw. Writing
 * yields ordered member lists; objectOf turns a book's list into an object so that it can sit in
 * the category's array.
 */
#include "app/data/models/tafsir/tafsir_books_catalog.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/offline_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace app {

namespace {
// The order of the members is lost here, since QJsonObject sorts by key; of a repeated key the
// last value stays.
QJsonObject objectOf(const OrderedJsonMembers& members) {
    QJsonObject o;
    for (const auto& [key, value] : members) o.insert(key, value);
    return o;
}
}  // namespace

TafsirBookLite TafsirBookLite::fromJson(const QJsonObject& o) {
    TafsirBookLite b;
    const auto id = offline_json::optTruncated(o, QStringLiteral("id"));
    if (!id) throw OfflineTypeError(QStringLiteral("id is required"));
    b.id = *id;
    b.name = offline_json::optString(o, QStringLiteral("name")).value_or(QString());
    b.arabicName = offline_json::optString(o, QStringLiteral("arabicName"));
    b.type = offline_json::optString(o, QStringLiteral("type"));
    // The JSON counts in units of 1024 bytes and the record in bytes: 1.5 becomes 1536, and 0.3
    // gives 307.2, rounded to 307.
    if (const auto kib = offline_json::optNumber(o, QStringLiteral("size")))
        b.expectedSizeBytes = json::boundedInt(std::round(*kib * 1024.0), QStringLiteral("size"));
    if (offline_json::present(o, QStringLiteral("version"))) b.version = offline_json::textOf(o.value(QStringLiteral("version")));
    return b;
}

// The size is divided by 1024 to undo the scaling of fromJson, and an unknown size is written as
// null, not 0. Ids go out as doubles, which are exact up to 2^53.
OrderedJsonMembers TafsirBookLite::toJson() const {
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("arabicName"), orNull(arabicName)},
            {QStringLiteral("type"), orNull(type)},
            {QStringLiteral("size"), expectedSizeBytes ? QJsonValue(double(*expectedSizeBytes) / 1024.0) : QJsonValue()},
            {QStringLiteral("version"), orNull(version)}};
}

TafsirBookCategoryLite TafsirBookCategoryLite::fromJson(const QJsonObject& o) {
    TafsirBookCategoryLite c;
    const auto id = offline_json::optTruncated(o, QStringLiteral("id"));
    if (!id) throw OfflineTypeError(QStringLiteral("id is required"));
    c.id = *id;
    c.name = offline_json::optString(o, QStringLiteral("name")).value_or(QString());
    // Elements that are not objects are skipped, while an object that is no valid book throws.
    if (const auto books = offline_json::optArray(o, QStringLiteral("books")))
        for (const QJsonValue& b : *books)
            if (b.isObject()) c.books << TafsirBookLite::fromJson(b.toObject());
    return c;
}

OrderedJsonMembers TafsirBookCategoryLite::toJson() const {
    QJsonArray list;
    for (const TafsirBookLite& b : books) list.append(objectOf(b.toJson()));
    return {{QStringLiteral("id"), double(id)}, {QStringLiteral("name"), name}, {QStringLiteral("books"), list}};
}

// Blanks and case are ignored for the known types, so " Tafsir " gives "تفسير". An absent or blank
// type gets the "غير محدد" label, and an unknown one is returned trimmed but with its own case.
QString tafsirBookTypeDisplayLabel(const std::optional<QString>& type) {
    const QString t = type.value_or(QString()).trimmed();
    if (t.isEmpty()) return QStringLiteral("غير محدد");
    const QString lower = t.toLower();
    if (lower == QLatin1String("tafsir")) return QStringLiteral("تفسير");
    if (lower == QLatin1String("3olom")) return QStringLiteral("علوم");
    return t;
}

// A 32-bit FNV-1a hash taken over UTF-16 units instead of bytes. The unsigned product wraps on
// overflow, and the mask clears the top bit, so the id lies between 0 and 2147483647; an empty
// name gives 18652613. The same name gives the same id on each run, but two names can share one.
// Changing a constant or trimming the name would change the ids.
qint64 tafsirCategoryIdForName(const QString& name) {
    quint32 hash = 2166136261u;
    for (const QChar unit : name) hash = (hash ^ unit.unicode()) * 16777619u;
    return qint64(hash & 0x7fffffffu);
}

}  // namespace app
