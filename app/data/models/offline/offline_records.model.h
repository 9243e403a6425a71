#pragma once
// Records the offline readers build from rows: verse occurrences, definition sources and
// definitions, tafsir books and entries, installed surah recitations. Verse occurrences use
// the one `Ayah` of ayah.model.h.

#include "app/data/models/ayah.model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct DefinitionSource {
    qint64 id = 0;
    QString name;
    QString slug;
    std::optional<QString> info;
    std::optional<QString> category;
    std::optional<qint64> order;
    // "id", "name" and "slug" required; "order" any number, truncated.
    static DefinitionSource fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const DefinitionSource&) const = default;
};

struct RootDefinitionModel {
    std::optional<qint64> id;
    std::optional<QString> root;
    QString def;
    DefinitionSource source;
    static RootDefinitionModel fromJson(const QJsonObject& json);
    // The definitions of one item of the root-search answer: one per source, in source order,
    // with the text its "def" entries give the source's id (empty when none).
    static QList<RootDefinitionModel> v3SearchItem(const QJsonObject& item);
    bool operator==(const RootDefinitionModel&) const = default;
};

struct TafsirCategoryModel {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<qint64> sortOrder;
    bool operator==(const TafsirCategoryModel&) const = default;
};

struct BookModel {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> arabicName;
    std::optional<QString> type;
    std::optional<QString> pageType;
    std::optional<QString> info;
    std::optional<TafsirCategoryModel> category;
    bool operator==(const BookModel&) const = default;
};

struct TafsirModel {
    std::optional<qint64> id;
    std::optional<QString> data;
    std::optional<qint64> verseId;
    std::optional<qint64> bookId;
    std::optional<qint64> surahId;
    std::optional<BookModel> book;
    bool operator==(const TafsirModel&) const = default;
};

struct InstalledSurahAudio {
    qint64 sizeBytes = 0;
    bool operator==(const InstalledSurahAudio&) const = default;
};

}  // namespace app
