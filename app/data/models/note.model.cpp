/*
 * Converts notes between JSON and NoteModel. The type decides which fields of the content are read
 * and written: surah and aya for a verse note, root for a root note. toJson extends updateJson, so
 * a change to the update body also changes the create body.
 */
#include "app/data/models/note.model.h"

#include "app/data/models/json_records.h"
#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

namespace app {

namespace {

std::optional<int> optionalSmallInt(const QJsonObject& json, const QString& key) {
    const auto v = json::optionalInt(json, key);
    if (!v) return std::nullopt;
    return int(*v);
}

}  // namespace

QString entryTypeName(EntryType type) { return type == EntryType::QURAN ? QStringLiteral("QURAN") : QStringLiteral("ROOT"); }

EntryType entryTypeFromName(const QString& name) {
    return name == QLatin1String("QURAN") ? EntryType::QURAN : EntryType::ROOT;
}

Content Content::fromJson(const QJsonObject& json, const QString& type) {
    Content c;
    c.content = json::optionalString(json, QStringLiteral("content"));
    // Compares the raw text, yet agrees with entryTypeFromName: an unknown type becomes ROOT there
    // and reads root here.
    if (type == QLatin1String("QURAN")) {
        c.surah = optionalSmallInt(json, QStringLiteral("surah"));
        c.aya = optionalSmallInt(json, QStringLiteral("aya"));
    } else {
        c.root = json::optionalString(json, QStringLiteral("root"));
    }
    return c;
}

NoteModel NoteModel::fromJson(const QJsonObject& json) {
    NoteModel note;
    note.id = json::optionalInt(json, QStringLiteral("id"));
    const QString type = json::requireString(json, QStringLiteral("type"));
    note.type = entryTypeFromName(type);
    // The type is read before this because Content needs it to choose its fields.
    note.content = Content::fromJson(json::requireObject(json, QStringLiteral("content")), type);
    return note;
}

QJsonObject NoteModel::updateJson() const {
    QJsonObject body{{QStringLiteral("content"), orNull(content.content)}};
    // Only the keys of the note's own kind are sent, so a root note carries no surah or aya even
    // if they are set.
    if (type == EntryType::ROOT) {
        body.insert(QStringLiteral("root"), orNull(content.root));
    } else {
        body.insert(QStringLiteral("surah"), orNull(content.surah));
        body.insert(QStringLiteral("aya"), orNull(content.aya));
    }
    return QJsonObject{{QStringLiteral("content"), body}};
}

QJsonObject NoteModel::toJson() const {
    QJsonObject out = updateJson();
    out.insert(QStringLiteral("type"), entryTypeName(type));
    return out;
}

std::optional<QString> NoteModel::verseKey() const {
    // Tests presence, not value, so a 0 would still be joined into a key.
    if (!content.surah || !content.aya) return std::nullopt;
    return verseKeyOf(*content.surah, *content.aya);
}

}  // namespace app
