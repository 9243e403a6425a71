/*
 * Sets up the tours by running the tool, root and mushaf installers one after the other.
 */
#include "app/composition/tutorial_coach.h"

#include "app/presentation/mushaf/mushaf.tour.h"
#include "app/presentation/roots/root_tutorial.tour.h"
#include "app/presentation/tools/tool_tutorial.tour.h"

namespace app {

void TutorialCoach::install() {
    installToolTutorial();
    installRootTutorials();
    installMushafTour();
}

}  // namespace app
