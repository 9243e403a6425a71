/*
 * Searches the cached tafsir catalogue by book, grows it with books seen in replies, and lends it
 * out through a pair of callbacks. Reads start from lastKnown(), and a merge works on a copy that
 * replaceCatalog takes over at the end, so the catalogue is swapped whole or left alone.
 */
#include "app/data/services/tafsir_books_catalog.service.h"

#include <algorithm>

namespace app {

QHash<qint64, TafsirBookLite> TafsirBooksCatalogService::booksById() {
    // insert overwrites an earlier entry with the same id, so the last category listing a book
    // decides its details.
    QHash<qint64, TafsirBookLite> out;
    for (const TafsirBookCategoryLite& category : lastKnown())
        for (const TafsirBookLite& book : category.books) out.insert(book.id, book);
    return out;
}

std::optional<QString> TafsirBooksCatalogService::categoryNameForBook(qint64 bookId) {
    for (const TafsirBookCategoryLite& category : lastKnown())
        for (const TafsirBookLite& book : category.books)
            if (book.id == bookId) return category.name;
    return std::nullopt;
}

void TafsirBooksCatalogService::mergeFromBooks(const QList<BookModel>& books) {
    if (books.isEmpty()) return;
    // One place per category name, in catalogue order; a repeated name takes the later books and
    // id at the earlier place.
    struct Place {
        QString name;
        qint64 id = 0;
        QList<TafsirBookLite> books;
    };
    QList<Place> places;
    // The pointer goes into the list itself and is good only until the next append, which may move
    // the places.
    auto placeOf = [&places](const QString& name) -> Place* {
        auto it = std::find_if(places.begin(), places.end(), [&](const Place& s) { return s.name == name; });
        return it == places.end() ? nullptr : &*it;
    };
    for (const TafsirBookCategoryLite& category : lastKnown()) {
        if (Place* known = placeOf(category.name)) {
            known->id = category.id;
            known->books = category.books;
        } else {
            places.append(Place{category.name, category.id, category.books});
        }
    }
    bool changed = false;
    for (const BookModel& book : books) {
        if (!book.category || !book.category->name) continue;
        const QString name = book.category->name->trimmed();
        if (name.isEmpty()) continue;
        Place* place = placeOf(name);
        if (!place) {
            // A reply may name a category without an id; the id is then worked out from the
            // trimmed name.
            places.append(Place{name, book.category->id.value_or(tafsirCategoryIdForName(name)), {}});
            place = &places.last();
        }
        // Only this category is searched, so a book already listed under another one is still
        // added here.
        const bool listed =
            std::any_of(place->books.cbegin(), place->books.cend(), [&](const TafsirBookLite& b) { return b.id == book.id; });
        if (listed) continue;
        place->books.append(TafsirBookLite{book.id, book.name.value_or(QString()), book.arabicName, book.type, {}, {}});
        changed = true;
    }
    // Replies mostly repeat known books; leaving here avoids rewriting an unchanged catalogue.
    if (!changed) return;
    QList<TafsirBookCategoryLite> merged;
    for (const Place& s : places) merged.append(TafsirBookCategoryLite{s.id, s.name, s.books});
    replaceCatalog(merged);
}

TafsirCatalogLink TafsirBooksCatalogService::link() {
    TafsirCatalogLink out;
    // The link may outlive the catalogue: it then knows no books and merges nothing.
    out.lastKnown = [this, alive = alive_] {
        QList<TafsirCatalogCategory> categories;
        // The flag is tested before lastKnown() because `this` may already be destroyed; only the
        // captured flag may be touched until then.
        if (!*alive) return categories;
        for (const TafsirBookCategoryLite& c : lastKnown()) {
            TafsirCatalogCategory category{c.id, c.name, {}};
            for (const TafsirBookLite& b : c.books) category.books.append({b.id, b.name, b.arabicName, b.type});
            categories.append(category);
        }
        return categories;
    };
    out.mergeFromBooks = [this, alive = alive_](const QList<BookModel>& books) {
        if (*alive) mergeFromBooks(books);
    };
    return out;
}

}  // namespace app
