#pragma once
// The user's default definition source and favourite definition and tafsir sources, kept in the
// app's main key-value container. It holds nothing itself: every call reads the stored value.

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class StorageProvider;

enum class SourceFavoriteKind { definition, tafsir };
// "favorite_definition_sources", "favorite_tafsir_books"
QString storageKeyOf(SourceFavoriteKind kind);

class SourceFavoritesService {
public:
    static constexpr const char* kDefaultKey = "default_definition_source";

    explicit SourceFavoritesService(StorageProvider* storage) : storage_(storage) {}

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

private:
    StorageProvider* storage_;
};

}  // namespace app
