#pragma once
// The catalogue of tafsir books by category ("/v2/tafsir/books/category"), kept under
// "tafsir_books_catalog_cache", and grown by the books every online tafsir reply names, so that
// an offline verse can still list the books it cannot show.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/tafsir/tafsir_books_catalog.model.h"
#include "app/data/models/tafsir/tafsir_bundle.model.h"
#include "app/data/services/cached_catalog.service.h"

#include <QHash>

namespace app {

class TafsirBooksCatalogService : public CachedCatalogService<TafsirBookCategoryLite> {
public:
    static constexpr const char* kStorageKey = "tafsir_books_catalog_cache";

    using CachedCatalogService::CachedCatalogService;

    // Every book by id over the categories in order; a book listed twice keeps its last entry.
    QHash<qint64, TafsirBookLite> booksById();
    // The name of the first category that lists the book, or none.
    std::optional<QString> categoryNameForBook(qint64 bookId);
    // Adds the books not yet listed under their trimmed category name (a new category goes last,
    // with its own id or one derived from its name); books without a category name are skipped.
    // Stored only when something was added.
    void mergeFromBooks(const QList<BookModel>& books);

    // What the Quran service reads of this catalogue.
    TafsirCatalogLink link();

    QString logName() const override { return QStringLiteral("TafsirBooksCatalogService"); }

protected:
    QString storageKey() const override { return QString::fromLatin1(kStorageKey); }
    QStringList catalogPath() const override {
        return {QStringLiteral("v2"), QStringLiteral("tafsir"), QStringLiteral("books"), QStringLiteral("category")};
    }
    TafsirBookCategoryLite itemFromJson(const QJsonObject& json) const override {
        return TafsirBookCategoryLite::fromJson(json);
    }
    OrderedJsonMembers itemToJson(const TafsirBookCategoryLite& item) const override { return item.toJson(); }
};

}  // namespace app
