#pragma once
// A rounded box in colours of the theme read at paint time: a fill, and a border drawn inside its
// edge where it has one. What it holds lies on top.

#include "app/infrastructure/theme/app_theme.h"

#include <QWidget>

#include <functional>

namespace app {

class RoleSurface : public QWidget {
public:
    using Color = std::function<QColor(const ThemeData&)>;
    struct Look {
        double radius = 0;
        Color fill;
        Color border;  // none: no border, and the fill reaches the edge
        double borderWidth = 1;
    };
    explicit RoleSurface(Look look, QWidget* parent = nullptr);

    // The colours most surfaces take.
    static QColor surface(const ThemeData& theme) { return theme.colorScheme.surface; }
    static QColor outline(const ThemeData& theme) { return theme.colorScheme.outline; }
    static QColor outlineVariant(const ThemeData& theme) { return theme.colorScheme.outlineVariant; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

}  // namespace app
