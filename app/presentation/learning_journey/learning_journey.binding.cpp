/*
 * Builds the route table entry that joins the journey's route name, a factory making a new screen
 * on each call, and the binding that supplies the controller.
 */
#include "app/presentation/learning_journey/learning_journey.binding.h"

#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"
#include "app/presentation/learning_journey/learning_journey.open.h"

namespace app {

platform::Page learningJourneyPage() {
    return platform::Page{QString::fromLatin1(kLearningJourneyRoute), [] { return new LearningJourneyScreen; },
                          learningJourneyControllerBinding(), std::nullopt};
}

}  // namespace app
