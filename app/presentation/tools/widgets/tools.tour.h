#pragma once
// The tools tour, started from the "المساعدة" entry of the tools tab's and the progress page's
// menus: its heatmap, chart and group steps over the targets the tour keys name. The start-up
// wiring (composition/tutorial_coach) registers the runner at start-up; without one (a test that
// installs none) the entry says the tour is coming.

#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/progress/progress.tab.h"

#include <functional>

class QWidget;

namespace app {

struct ToolTutorial {
    static void startShow(QWidget* context, const ToolTourKeys& keys);

    using Runner = std::function<void(QWidget* context, const ToolTourKeys& keys)>;
    static Runner& runner();
};

// The menu entry "المساعدة" that starts the tools tour over the context's targets.
FloatingAppBarPopupMenuButton progressHelpMenuButton(QWidget* context, ToolTourKeys keys);

}  // namespace app
