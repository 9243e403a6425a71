#pragma once
// The app's outline icons by name, tinted from the theme and re-tinted when it changes.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "platform/views/svg_icon.h"

#include <functional>

namespace app {

inline QString appIconPath(const QString& name) { return assetPath(QStringLiteral("assets/icons/") + name + ".svg"); }

// An icon whose colour is picked from the theme at its place (on-surface by default).
class AppIcon : public platform::SvgIconView {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    AppIcon(const QString& name, int size = 24, ColorOf color = {}, QWidget* parent = nullptr)
        : platform::SvgIconView(appIconPath(name), QColor(), size, parent), colorOf_(std::move(color)) {
        retint();
        onThemeChanged(this, [this] { retint(); });
    }

private:
    void retint() {
        const ThemeData& t = AppTheme::of(this);
        setColor(colorOf_ ? colorOf_(t) : t.colorScheme.onSurface);
    }
    ColorOf colorOf_;
};

}  // namespace app
