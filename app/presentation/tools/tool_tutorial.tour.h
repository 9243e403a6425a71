#pragma once
// The tools tour's steps over the progress dashboard's three cards: the roots grid, the
// statistics and the goals. ToolTutorial::startShow (the help entries) runs them.

#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "app/presentation/progress/progress.tab.h"

namespace app {

struct ToolFlow {
    static QList<FlowStep> flow(const ToolTourKeys& keys, QWidget* context);
    // Before the goals step: the goals card scrolled into view (500 ms, ease in and out).
    static void scrollIntoView(QWidget* card, std::function<void()> done);
    static constexpr int kScrollMs = 500;
};

// Lets ToolTutorial::startShow run the tour.
void installToolTutorial();

}  // namespace app
