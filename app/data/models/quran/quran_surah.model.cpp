#include "app/data/models/quran/quran_surah.model.h"

#include "app/infrastructure/helpers/json_values.h"

namespace app {

using namespace json;

QuranSurah QuranSurah::fromJson(const QJsonObject& json) {
    QuranSurah s;
    s.id = int(requireInt(json, QStringLiteral("id")));
    s.name = requireString(json, QStringLiteral("name"));
    s.versesCount = int(requireInt(json, QStringLiteral("verses_count")));
    s.page = int(requireInt(json, QStringLiteral("page")));
    s.ligature = requireString(json, QStringLiteral("ligature"));
    return s;
}

QJsonObject QuranSurah::toJson() const {
    return {{"id", id}, {"name", name}, {"verses_count", versesCount}, {"page", page}, {"ligature", ligature}};
}

}  // namespace app
