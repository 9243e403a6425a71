#pragma once
// The tours' presence at start-up: an object without state, registered for the whole run, and
// the step that lets the help entries and the reader run their tours.

namespace app {

struct TutorialCoach {
    // Hands the tools, roots and reader tours to the entries that start them.
    static void install();
};

}  // namespace app
