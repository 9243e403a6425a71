/*
 * Converts a verse record from and to JSON and makes changed copies of it. fromJson fills the
 * seven base fields; the surah name and the highlighted words are extras that copyWith can add and
 * toJson writes when present.
 */
#include "app/data/models/quran/quran_ayah.model.h"

#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {


QuranAyah QuranAyah::fromJson(const QJsonObject& json) {
    QuranAyah a;
    a.id = int(json::requireInt(json, QStringLiteral("id")));
    a.verseKey = json::requireString(json, QStringLiteral("verse_key"));
    a.surah = int(json::requireInt(json, QStringLiteral("surah")));
    a.ayah = int(json::requireInt(json, QStringLiteral("ayah")));
    a.text = json::requireString(json, QStringLiteral("text"));
    a.page = int(json::requireInt(json, QStringLiteral("page")));
    a.uthmani = json::requireString(json, QStringLiteral("uthmani"));
    return a;
}

QJsonObject QuranAyah::toJson() const {
    QJsonObject o{{"id", id},     {"verse_key", verseKey}, {"surah", surah},       {"ayah", ayah},
                  {"text", text}, {"page", page},          {"uthmani", uthmani}};
    if (surahName) o.insert("surah_name", *surahName);
    // No highlights means no key at all, not an empty list.
    if (!highlightedWords.isEmpty()) {
        QJsonArray words;
        for (int w : highlightedWords) words.append(w);
        o.insert("highlighted_words", words);
    }
    return o;
}

QuranAyah QuranAyah::copyWith(std::optional<QList<int>> words, std::optional<QString> name) const {
    QuranAyah copy = *this;
    // An optional holding an empty list clears the highlights, while nullopt keeps them.
    if (words) copy.highlightedWords = std::move(*words);
    if (name) copy.surahName = std::move(*name);
    return copy;
}

}  // namespace app
