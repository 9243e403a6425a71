/*
 * Turns the service's JSON for one verse into plain records. The response reader walks two lists
 * and hands each element to its own reader, which descends into a nested book and that book's
 * category. Nothing is caught on the way, so a value that makes a reader throw stops the whole
 * response.
 */
#include "app/data/models/tafsir/tafsir_bundle.model.h"

#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QJsonArray>

namespace app {


namespace {

// A missing key and an explicit null both give none; a value of another kind, such as a text or a
// list, throws and names the key.
std::optional<QJsonObject> optionalObject(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isObject()) throw ParsingException(QStringLiteral("field \"%1\": expected an object").arg(key));
    return v.toObject();
}

template <typename T, typename F>
QList<T> objectList(const QJsonObject& json, const QString& key, F read) {
    const QJsonValue v = json.value(key);
    // Only a missing key gives an empty list. A null is not undefined, so {"books": null} goes on
    // to the list check and throws, unlike in optionalObject.
    if (v.isUndefined()) return {};
    if (!v.isArray()) throw ParsingException(QStringLiteral("field \"%1\": expected a list").arg(key));
    QList<T> out;
    for (const QJsonValue& item : v.toArray()) {
        // An element of another kind fails the whole list instead of being skipped, so a returned
        // list matches the JSON one in length and order.
        if (!item.isObject()) throw ParsingException(QStringLiteral("field \"%1\": expected objects").arg(key));
        out.append(read(item.toObject()));
    }
    return out;
}

}  // namespace

TafsirCategoryModel tafsirCategoryModelFromJson(const QJsonObject& json) {
    TafsirCategoryModel c;
    c.id = json::optionalInt(json, QStringLiteral("id"));
    c.name = json::optionalString(json, QStringLiteral("name"));
    c.sortOrder = json::optionalInt(json, QStringLiteral("sort_order"));
    json::optionalString(json, QStringLiteral("description"));
    return c;
}

BookModel bookModelFromJson(const QJsonObject& json) {
    BookModel b;
    // A book must have its id, while a category or a tafsir may come without one.
    b.id = json::requireInt(json, QStringLiteral("id"));
    b.name = json::optionalString(json, QStringLiteral("name"));
    b.arabicName = json::optionalString(json, QStringLiteral("arabicName"));
    b.type = json::optionalString(json, QStringLiteral("type"));
    b.pageType = json::optionalString(json, QStringLiteral("pageType"));
    b.info = json::optionalString(json, QStringLiteral("info"));
    if (const auto c = optionalObject(json, QStringLiteral("category"))) b.category = tafsirCategoryModelFromJson(*c);
    return b;
}

TafsirModel tafsirModelFromJson(const QJsonObject& json) {
    TafsirModel t;
    t.id = json::optionalInt(json, QStringLiteral("id"));
    t.data = json::optionalString(json, QStringLiteral("data"));
    t.verseId = json::optionalInt(json, QStringLiteral("verseId"));
    t.bookId = json::optionalInt(json, QStringLiteral("bookId"));
    t.surahId = json::optionalInt(json, QStringLiteral("surahId"));
    if (const auto b = optionalObject(json, QStringLiteral("book"))) t.book = bookModelFromJson(*b);
    return t;
}

TafsirVerseResponse TafsirVerseResponse::fromJson(const QJsonObject& json) {
    TafsirVerseResponse r;
    r.books = objectList<BookModel>(json, QStringLiteral("books"), bookModelFromJson);
    r.tafsir = objectList<TafsirModel>(json, QStringLiteral("tafsir"), tafsirModelFromJson);
    return r;
}

}  // namespace app
