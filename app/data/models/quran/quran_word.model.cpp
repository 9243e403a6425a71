/*
 * Builds a word from a database row, correcting its stored word number on the way in, and writes
 * words out as JSON. The output is not input for fromJson: it lacks id and code_v2, and its number
 * is already corrected.
 */
#include "app/data/models/quran/quran_word.model.h"

#include "app/infrastructure/helpers/json_values.h"
#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/errors/exceptions.h"

namespace app {


QString wordTypeName(WordType type) {
    switch (type) {
    case WordType::root: return QStringLiteral("root");
    case WordType::name: return QStringLiteral("name");
    case WordType::harf: return QStringLiteral("harf");
    case WordType::end: return QStringLiteral("end");
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

// Compares against wordTypeName, so the spellings live in one place; a new type must join this
// list too.
std::optional<WordType> wordTypeFromName(const QString& name) {
    for (WordType t : {WordType::root, WordType::name, WordType::harf, WordType::end}) {
        if (wordTypeName(t) == name) return t;
    }
    return std::nullopt;
}

QuranWord QuranWord::fromJson(const QJsonObject& json) {
    QuranWord w;
    json::requireInt(json, QStringLiteral("id"));
    json::requireString(json, QStringLiteral("code_v2"));
    json::optionalInt(json, QStringLiteral("occurrences_count"));
    w.surah = int(json::requireInt(json, QStringLiteral("surah")));
    w.ayah = int(json::requireInt(json, QStringLiteral("ayah")));
    // Surah and ayah must be read first, as the correction depends on them: stored word 4 of 2:181
    // becomes 3, giving the location "2:181:3".
    w.word = correctWordNumber(w.surah, w.ayah, int(json::requireInt(json, QStringLiteral("word"))));
    w.location = wordKeyOf(w.surah, w.ayah, w.word);
    w.text = json::requireString(json, QStringLiteral("text"));
    const QString typeName = json::requireString(json, QStringLiteral("type"));
    const auto type = wordTypeFromName(typeName);
    if (!type) throw ParsingException(QStringLiteral("unknown word type \"%1\"").arg(typeName));
    w.type = *type;
    w.base = json::optionalString(json, QStringLiteral("base"));
    return w;
}

QJsonObject QuranWord::toJson() const {
    QJsonObject o{{"location", location}, {"surah", surah},           {"ayah", ayah},
                  {"word", word},         {"text", text},             {"type", wordTypeName(type)}};
    // An absent base is written as null, so the key is present either way.
    o.insert("base", base ? QJsonValue(*base) : QJsonValue());
    return o;
}

}  // namespace app
