/*
 * Maps each icon variant to its stored text and back. Reading searches values() and compares
 * storageId(), so a variant missing from that list could be stored but would read back as the
 * default.
 */
#include "app/data/models/launcher_icon_variant.model.h"

namespace app {

QString LauncherIconVariant::storageId() const {
    switch (value_) {
    case defaultIcon: return QStringLiteral("default");
    case shamsa: return QStringLiteral("shamsa");
    case bawaba: return QStringLiteral("bawaba");
    case crystal: return QStringLiteral("crystal");
    case tile: return QStringLiteral("tile");
    case classic: return QStringLiteral("classic");
    case tavrelMark: return QStringLiteral("tavrel_mark");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("default");
}

const QList<LauncherIconVariant>& LauncherIconVariant::values() {
    static const QList<LauncherIconVariant> all{defaultIcon, shamsa, bawaba, crystal, tile, classic, tavrelMark};
    return all;
}

LauncherIconVariant launcherIconVariantFromStorage(const std::optional<QString>& stored) {
    if (!stored) return LauncherIconVariant::defaultIcon;
    for (const LauncherIconVariant& v : LauncherIconVariant::values()) {
        // The match is exact, case included: "Tile" falls through to the default icon.
        if (v.storageId() == *stored) return v;
    }
    return LauncherIconVariant::defaultIcon;
}

}  // namespace app
