#pragma once
// A note of the user: on a Quranic root or on a verse. Notes live on the service; the verse
// record is attached on the device after loading and is never sent.

#include "app/data/models/quran/quran_ayah.model.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

enum class EntryType { ROOT, QURAN };

// "ROOT" or "QURAN".
QString entryTypeName(EntryType type);
// The kind whose name equals the text; any other text gives ROOT.
EntryType entryTypeFromName(const QString& name);

struct Content {
    std::optional<QString> root;     // root notes only
    std::optional<QString> content;  // the text as written
    std::optional<int> surah;        // Quran notes only
    std::optional<int> aya;
    std::optional<QuranAyah> ayah;   // attached on the device

    // "QURAN" reads content, surah and aya; any other type text reads content and root.
    static Content fromJson(const QJsonObject& json, const QString& type);
    bool operator==(const Content&) const = default;
};

struct NoteModel {
    std::optional<qint64> id;  // 0 for a note built locally before it is created
    EntryType type = EntryType::ROOT;
    Content content;

    // "id" integer or null, "type" a text and "content" an object; anything else throws
    // ParsingException.
    static NoteModel fromJson(const QJsonObject& json);
    // The body of a create: "type" and "content" (absent values as null), never "id".
    QJsonObject toJson() const;
    // The body of an update: {"content": {...}} without "type" or "id".
    QJsonObject updateJson() const;

    // Surah and verse joined by a colon, when both are known.
    std::optional<QString> verseKey() const;
    QString text() const { return content.content.value_or(QString()); }

    bool operator==(const NoteModel&) const = default;
};

}  // namespace app
