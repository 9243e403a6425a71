/*
 * Installs the tutorials through one entry point: the tool tutorial, then the root tutorials, then
 * the mushaf tour.
 */
#include "app/presentation/coaching/tutorial_coach.h"

#include "app/presentation/coaching/mushaf_tour.h"
#include "app/presentation/coaching/root_tutorial_coach.h"
#include "app/presentation/coaching/tool_tutorial.h"

namespace app {

void TutorialCoach::install() {
    installToolTutorial();
    installRootTutorials();
    installMushafTour();
}

}  // namespace app
