#pragma once
// The tafsir of one verse as the service sends it (TafsirVerseResponse) and as the Quran
// service hands it to the screens (TafsirDataBundle), online or from the books on the device.

#include "app/data/models/offline/offline_records.model.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace app {

// Wrong kinds where a kind is required throw ParsingException.
TafsirCategoryModel tafsirCategoryModelFromJson(const QJsonObject& json);
BookModel bookModelFromJson(const QJsonObject& json);
TafsirModel tafsirModelFromJson(const QJsonObject& json);

struct TafsirVerseResponse {
    QList<BookModel> books;
    QList<TafsirModel> tafsir;
    static TafsirVerseResponse fromJson(const QJsonObject& json);
};

struct TafsirDataBundle {
    QList<TafsirModel> tafsirs;
    QList<BookModel> books;
    std::optional<QString> offlineNotice;
    bool isOffline = false;
    QSet<qint64> installedBookIds;
};

// The light catalogue of tafsir books that the offline bundle lists and every online reply
// extends; the catalogue service provides both calls once it is registered.
struct TafsirCatalogBook {
    qint64 id = 0;
    QString name;
    std::optional<QString> arabicName;
    std::optional<QString> type;
};
struct TafsirCatalogCategory {
    qint64 id = 0;
    QString name;
    QList<TafsirCatalogBook> books;
};
struct TafsirCatalogLink {
    std::function<QList<TafsirCatalogCategory>()> lastKnown;
    std::function<void(const QList<BookModel>&)> mergeFromBooks;
    bool isSet() const { return bool(lastKnown) || bool(mergeFromBooks); }
};

}  // namespace app
