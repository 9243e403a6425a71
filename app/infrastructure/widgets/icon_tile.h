#pragma once
// An icon in the middle of a square rounded surface: the badge over a prompt, the tile before a
// feature's title.

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/role_surface.widget.h"

namespace app {

// `size` across, the icon `iconSize` across in its middle, on the surface of `look`.
RoleSurface* iconTile(const QString& icon, int size, int iconSize, RoleSurface::Look look, AppIcon::ColorOf tint);

}  // namespace app
