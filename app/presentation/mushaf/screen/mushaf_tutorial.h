#pragma once
// The reader's guided tour, as the reader and its view options start it. The start-up wiring
// (composition/tutorial_coach) registers the runner at start-up; without one both calls do nothing.
// Either way they act only while "/mushaf" is on top.

#include <functional>

class QWidget;

namespace app {

struct MushafTutorial {
    // Shows the steps not seen yet.
    static void maybeStart(QWidget* context);
    // Shows every step again.
    static void replay(QWidget* context);

    // Runs the tour over the reader: (context, every step or only the unseen ones).
    using Runner = std::function<void(QWidget* context, bool allSteps)>;
    static Runner& runner();
};

}  // namespace app
