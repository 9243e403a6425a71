#include "app/data/services/source_favorites.service.h"

#include "app/infrastructure/helpers/offline_json.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonArray>

namespace app {

QString storageKeyOf(SourceFavoriteKind kind) {
    return kind == SourceFavoriteKind::definition ? QStringLiteral("favorite_definition_sources")
                                                  : QStringLiteral("favorite_tafsir_books");
}

std::optional<QString> SourceFavoritesService::getDefault() const {
    const QString slug = storage_->getString(QString::fromLatin1(kDefaultKey)).value_or(QString()).trimmed();
    return slug.isEmpty() ? std::nullopt : std::optional<QString>(slug);
}

std::optional<QString> SourceFavoritesService::toggleDefault(const std::optional<QString>& slug) {
    const QString key = QString::fromLatin1(kDefaultKey);
    if (!slug || slug == getDefault()) {
        storage_->remove(key);
        return std::nullopt;
    }
    storage_->setString(key, *slug);
    return slug;
}

QStringList SourceFavoritesService::getFavorites(SourceFavoriteKind kind) const {
    const QString text = storage_->getString(storageKeyOf(kind)).value_or(QString());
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
    if (!favorites.removeOne(slug)) favorites << slug;
    storage_->setString(storageKeyOf(kind), offline_json::encode(QJsonArray::fromStringList(favorites)));
    return favorites;
}

}  // namespace app
