#pragma once
// The side drawer of the tools tab on windows without the rail: the map logo and the theme
// switch, the tools destinations on one glass card (the competition only while one is loaded),
// and the shell's drawer footer of the tools placement.

#include "app/presentation/shared/glass/glass_nav_drawer.widget.h"

#include <functional>

namespace app {

class ToolsDrawer : public GlassNavDrawer {
    Q_OBJECT
public:
    // close: closes the drawer around this one (the host's).
    explicit ToolsDrawer(std::function<void()> close, QWidget* parent = nullptr);
    QStringList rowIds() const;

protected:
    QList<Place> places() override;
    std::optional<QColor> rowTint(const ThemeData& theme) const override;
    QWidget* footer(QWidget* parent) override;

private:
    std::function<void()> close_;
};

}  // namespace app
