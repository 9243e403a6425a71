#pragma once
// The roots tab's two guided tours, started from the help entry of its menu: the home's (quick
// search and the indexes) while no root is shown, the root page's (statistics, the verse filter
// and the verse list) while one is. The start-up wiring (composition/tutorial_coach) registers the
// runner at start-up; without one the entry says the tour is coming.

#include <functional>

class QWidget;

namespace app {

struct RootsTour {
    enum class Kind { home, rootPage };
    static void startHome(QWidget* context);
    static void startRootPage(QWidget* context);

    using Runner = std::function<void(QWidget* context, Kind kind)>;
    static Runner& runner();
};

}  // namespace app
