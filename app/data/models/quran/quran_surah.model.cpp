/*
 * Turns a chapter row into a surah and back under the same five keys, so what toJson writes can be
 * read again by fromJson; the ligature passes through untrimmed, as trimming is left to its
 * readers.
 */
#include "app/data/models/quran/quran_surah.model.h"

#include "app/infrastructure/helpers/json_values.h"

namespace app {


QuranSurah QuranSurah::fromJson(const QJsonObject& json) {
    QuranSurah s;
    s.id = int(json::requireInt(json, QStringLiteral("id")));
    s.name = json::requireString(json, QStringLiteral("name"));
    s.versesCount = int(json::requireInt(json, QStringLiteral("verses_count")));
    s.page = int(json::requireInt(json, QStringLiteral("page")));
    s.ligature = json::requireString(json, QStringLiteral("ligature"));
    return s;
}

QJsonObject QuranSurah::toJson() const {
    return {{"id", id}, {"name", name}, {"verses_count", versesCount}, {"page", page}, {"ligature", ligature}};
}

}  // namespace app
