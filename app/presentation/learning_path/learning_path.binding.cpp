/*
 * Builds the navigation entry for the learning path: the route string, a factory that looks the
 * controller up in the registry when it runs, and the binding that supplies this controller.
 */
#include "app/presentation/learning_path/learning_path.binding.h"

#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page learningPathPage() {
    return platform::Page{QString::fromLatin1(kLearningPathRoute),
                          [] { return new LearningPathScreen(platform::Registry::instance().find<LearningPathController>()); },
                          learningPathControllerBinding(), std::nullopt};
}

}  // namespace app
