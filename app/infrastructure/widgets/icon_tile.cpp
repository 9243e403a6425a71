/*
 * Builds a fixed square surface with a tinted icon centred in its layout; no parent is passed to
 * the tile, so its caller must adopt it.
 */
#include "app/infrastructure/widgets/icon_tile.h"

#include "app/infrastructure/widgets/layout_verbs.h"

#include <QVBoxLayout>

namespace app {

RoleSurface* iconTile(const QString& icon, int size, int iconSize, RoleSurface::Look look, AppIcon::ColorOf tint) {
    auto* tile = new RoleSurface(std::move(look));
    tile->setFixedSize(size, size);
    cardColumn(tile, {})->addWidget(new AppIcon(icon, iconSize, std::move(tint)), 0, Qt::AlignCenter);
    return tile;
}

}  // namespace app
