#pragma once
// The light catalogue of every tafsir book by category, as the service lists it and the app keeps
// its last copy: what the download manager offers, what an offline verse lists as not installed,
// and what every online tafsir reply extends.

#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct TafsirBookLite {
    qint64 id = 0;
    QString name;  // the slug; empty when absent
    std::optional<QString> arabicName;
    std::optional<QString> type;
    std::optional<qint64> expectedSizeBytes;  // the service gives kibibytes
    std::optional<QString> version;

    // "id" any number (required, truncated); "size" KiB to bytes, rounded; "version" any value as
    // its text. Throws on a value of the wrong type.
    static TafsirBookLite fromJson(const QJsonObject& json);
    // "id", "name", "arabicName", "type", "size" (back in KiB, or null), "version".
    OrderedJsonMembers toJson() const;
    bool operator==(const TafsirBookLite&) const = default;
};

struct TafsirBookCategoryLite {
    qint64 id = 0;
    QString name;
    QList<TafsirBookLite> books;

    // "books" is a list or absent; elements that are not objects are skipped.
    static TafsirBookCategoryLite fromJson(const QJsonObject& json);
    OrderedJsonMembers toJson() const;
    bool operator==(const TafsirBookCategoryLite&) const = default;
};

// "غير محدد" for a blank type, "تفسير" and "علوم" for "tafsir" and "3olom" in any case, else the
// type trimmed.
QString tafsirBookTypeDisplayLabel(const std::optional<QString>& type);

// The id of a category that came without one: 31-bit FNV-1a over the name's UTF-16 units, so that
// the same name keeps its id in the stored catalogue across runs.
qint64 tafsirCategoryIdForName(const QString& name);

}  // namespace app
