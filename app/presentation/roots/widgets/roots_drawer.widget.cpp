#include "app/presentation/roots/widgets/roots_drawer.widget.h"

#include "app/presentation/main/shell.open.h"

namespace app {

RootsDrawer::RootsDrawer(std::function<void()> close, QWidget* parent)
    : GlassNavDrawer(QStringLiteral("assets/images/tavrel_logo"), [](const ColorScheme& s) { return s.primary; }, parent),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("roots.drawer"));
    // This drawer has always kept the scroll area's fill of its body over the frame.
    body()->setAutoFillBackground(true);
    rebuild();
}

QList<GlassNavDrawer::Place> RootsDrawer::places() {
    return placesOf(rootsShellDestinations([this] {
        if (close_) close_();
    }));
}

QWidget* RootsDrawer::footer(QWidget* parent) {
    return new DrawerFooter([](const ThemeData& t) { return t.colorScheme.primary; }, QStringLiteral("roots-drawer"), parent);
}

}  // namespace app
