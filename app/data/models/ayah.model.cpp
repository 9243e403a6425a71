/*
 * Converts one word occurrence between JSON and four optional fields. Reading also checks several
 * keys whose values are not kept, so writing a record back yields at most the four.
 */
#include "app/data/models/ayah.model.h"

#include "app/infrastructure/helpers/json_values.h"

namespace app {


namespace {
std::optional<int> toInt(std::optional<qint64> v) {
    // An absent value stays absent instead of turning into 0.
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}
}  // namespace

Ayah Ayah::fromJson(const QJsonObject& json) {
    Ayah a;
    a.surahId = toInt(json::optionalInt(json, QStringLiteral("surah_id")));
    a.ayahNumber = toInt(json::optionalInt(json, QStringLiteral("ayah_number")));
    a.wordIndex = toInt(json::optionalInt(json, QStringLiteral("word_index")));
    a.token = json::optionalString(json, QStringLiteral("token"));
    // This call and the ones below it run for their type check alone, and their results are
    // dropped.
    json::optionalString(json, QStringLiteral("surah_name"));
    json::optionalInt(json, QStringLiteral("token_index"));
    json::optionalString(json, QStringLiteral("lemma"));
    json::optionalInt(json, QStringLiteral("page"));
    // Any number passes where a real is required.
    json::optionalDouble(json, QStringLiteral("relevance_score"));
    return a;
}

QJsonObject Ayah::toJson() const {
    QJsonObject o;
    // Works for numbers and texts alike. An empty field leaves its key out rather than writing
    // null.
    auto put = [&](const char* key, const auto& v) {
        if (v) o.insert(QLatin1String(key), *v);
    };
    put("surah_id", surahId);
    put("ayah_number", ayahNumber);
    put("word_index", wordIndex);
    put("token", token);
    return o;
}

}  // namespace app
