#pragma once
// The user's default definition source and favourite definition and tafsir sources, kept in the
// app's main key-value container. It holds nothing itself: every call reads the stored value.
// Without a container nothing is read and nothing kept.

#include "app/data/repositories/settings_declarations.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

namespace SourceFavoriteSettings {
inline const Setting<QString> defaultSource{"default_definition_source", {}};
// JSON lists of slugs.
inline const Setting<QString> definitionFavorites{"favorite_definition_sources", {}};
inline const Setting<QString> tafsirFavorites{"favorite_tafsir_books", {}};
// The book last chosen in the verse sheet, of each kind.
inline const Setting<QString> lastTafsirBook{"last_tafsir_book", {}};
inline const Setting<QString> lastI3rabBook{"last_i3rab_book", {}};
}  // namespace SourceFavoriteSettings

enum class SourceFavoriteKind { definition, tafsir };
const Setting<QString>& favoritesSettingOf(SourceFavoriteKind kind);

class SourceFavoritesService {
public:
    explicit SourceFavoritesService(StorageProvider* storage) : storage_(storage) {}
    // Over the registered main container, or none.
    static SourceFavoritesService app();
    bool isOpen() const { return storage_ != nullptr; }

    // The stored default slug, trimmed; none when absent or blank.
    std::optional<QString> getDefault() const;
    // The same slug again clears the default, another one becomes it (none clears). Returns the
    // new default.
    std::optional<QString> toggleDefault(const std::optional<QString>& slug);
    // Distinct slugs, older favourites first. Stored text that is not JSON throws
    // OfflineFormatError; any other value that is not a list gives none.
    QStringList getFavorites(SourceFavoriteKind kind) const;
    // Removes the slug when it is a favourite, else adds it last; returns the new list.
    QStringList toggleFavorite(SourceFavoriteKind kind, const QString& slug);
    // The slug last chosen (lastTafsirBook, lastI3rabBook), as stored.
    std::optional<QString> lastBook(const Setting<QString>& which) const { return SettingStore(storage_).stored(which); }
    void storeLastBook(const Setting<QString>& which, const QString& slug) { SettingStore(storage_).set(which, slug); }

private:
    StorageProvider* storage_;
};

}  // namespace app
