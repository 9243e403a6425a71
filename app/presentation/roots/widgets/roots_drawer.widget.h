#pragma once
// The side drawer of the roots tab on narrow windows (with a rail, the rail offers the same
// places): the product logo and the theme switch, the four roots destinations on one glass
// card, and the drawer footer of the roots placement.

#include "app/presentation/shared/glass/glass_nav_drawer.widget.h"

#include <functional>

namespace app {

class RootsDrawer : public GlassNavDrawer {
    Q_OBJECT
public:
    // close: closes the drawer around this one (the host's).
    explicit RootsDrawer(std::function<void()> close, QWidget* parent = nullptr);

protected:
    QList<Place> places() override;
    QWidget* footer(QWidget* parent) override;

private:
    std::function<void()> close_;
};

}  // namespace app
