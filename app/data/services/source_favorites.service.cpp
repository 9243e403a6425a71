/*
 * Turns the source settings into a default slug and two lists of favourites. Both toggles work by
 * reading the stored state first and writing the changed one back, so two overlapping toggles of
 * one setting would lose a change.
 */
#include "app/data/services/source_favorites.service.h"

#include "app/infrastructure/helpers/offline_json.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/registry/registry.h"

#include <QJsonArray>

namespace app {

const Setting<QString>& favoritesSettingOf(SourceFavoriteKind kind) {
    return kind == SourceFavoriteKind::definition ? SourceFavoriteSettings::definitionFavorites
                                                  : SourceFavoriteSettings::tafsirFavorites;
}

SourceFavoritesService SourceFavoritesService::app() { return SourceFavoritesService(platform::tryFind<StorageProvider>()); }

std::optional<QString> SourceFavoritesService::getDefault() const {
    const QString slug = SettingStore(storage_).get(SourceFavoriteSettings::defaultSource).trimmed();
    // The setting's fallback is empty text, so a cleared, absent or blank default all end here as
    // none.
    return slug.isEmpty() ? std::nullopt : std::optional<QString>(slug);
}

std::optional<QString> SourceFavoritesService::toggleDefault(const std::optional<QString>& slug) {
    SettingStore settings(storage_);
    if (!slug || slug == getDefault()) {
        settings.clear(SourceFavoriteSettings::defaultSource);
        return std::nullopt;
    }
    settings.set(SourceFavoriteSettings::defaultSource, *slug);
    return slug;
}

QStringList SourceFavoritesService::getFavorites(SourceFavoriteKind kind) const {
    const QString text = SettingStore(storage_).get(favoritesSettingOf(kind));
    // A list never stored is empty text, which is not JSON; decoding it would throw instead of
    // giving no favourites.
    if (text.isEmpty()) return {};
    const QJsonValue decoded = offline_json::decode(text);
    QStringList out;
    for (const QJsonValue& item : decoded.toArray()) {
        const QString slug = offline_json::textOf(item);
        if (!out.contains(slug)) out << slug;
    }
    return out;
}

QStringList SourceFavoritesService::toggleFavorite(SourceFavoriteKind kind, const QString& slug) {
    QStringList favorites = getFavorites(kind);
    // One removal is enough because getFavorites drops duplicates. With a, b stored, toggling a
    // leaves b; toggling a again gives b, a.
    if (!favorites.removeOne(slug)) favorites << slug;
    SettingStore(storage_).set(favoritesSettingOf(kind), offline_json::encode(QJsonArray::fromStringList(favorites)));
    return favorites;
}

}  // namespace app
