/*
 * Converts sliders and their cards to and from JSON. Slider::fromJson has each card read by
 * SliderCard::fromJson, and Slider::toJson nests what SliderCard::toJson writes. Reading and
 * writing must use the same keys, whose spelling is mixed: "slider_id" but "imageUrl".
 */
#include "app/data/models/slider.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

namespace {

// An absent value is passed through orNull instead of being skipped, so callers need no test of
// their own.
template <typename T>
void put(QJsonObject& o, const char* key, const std::optional<T>& v) {
    o.insert(QString::fromLatin1(key), orNull(v));
}

}  // namespace

SliderCard SliderCard::fromJson(const QJsonObject& json) {
    SliderCard c;
    c.id = json::optionalInt(json, QStringLiteral("id"));
    c.url = json::optionalString(json, QStringLiteral("url"));
    c.sliderId = json::optionalInt(json, QStringLiteral("slider_id"));
    c.text = json::optionalString(json, QStringLiteral("text"));
    c.imageUrl = json::optionalString(json, QStringLiteral("imageUrl"));
    c.description = json::optionalString(json, QStringLiteral("description"));
    return c;
}

QJsonObject SliderCard::toJson() const {
    QJsonObject o;
    put(o, "id", id);
    put(o, "url", url);
    put(o, "slider_id", sliderId);
    put(o, "text", text);
    put(o, "imageUrl", imageUrl);
    put(o, "description", description);
    return o;
}

Slider Slider::fromJson(const QJsonObject& json) {
    Slider s;
    s.id = json::optionalInt(json, QStringLiteral("id"));
    s.slug = json::optionalString(json, QStringLiteral("slug"));
    const QJsonValue cards = json.value(QStringLiteral("cards"));
    // A missing key is treated like null and gives a slider without cards. The return must come
    // before the list check below, which expects a list.
    if (cards.isNull() || cards.isUndefined()) return s;
    // The first text is for a value that is not a list, the second for an element that is not an
    // object.
    s.cards = objectsOrThrow<ParsingException, SliderCard>(cards, &SliderCard::fromJson, QStringLiteral("cards: expected a list, got "),
                                                           QStringLiteral("cards: expected objects, got "));
    return s;
}

QJsonObject Slider::toJson() const {
    QJsonObject o;
    put(o, "id", id);
    put(o, "slug", slug);
    QJsonArray list;
    for (const SliderCard& c : cards) list.append(c.toJson());
    // Written even when there are no cards, so a slider read with a null "cards" is written with
    // an empty list.
    o.insert(QStringLiteral("cards"), list);
    return o;
}

}  // namespace app
