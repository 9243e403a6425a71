#include "app/presentation/learning_journey/learning_journey.binding.h"

#include "app/presentation/launch/route_placeholder.screen.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/learning_journey_launcher.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// Until the journey's own screen exists: a plain page that still makes the route's controller,
// so that the session loads and its answers are saved.
class JourneyPlaceholderScreen : public RoutePlaceholderScreen {
public:
    JourneyPlaceholderScreen()
        : RoutePlaceholderScreen(QString::fromLatin1(kLearningJourneyRoute), QStringLiteral("رحلة التعلّم")),
          controller_(platform::Registry::instance().findShared<LearningJourneyController>()) {}

private:
    std::shared_ptr<LearningJourneyController> controller_;
};

}  // namespace

platform::Page learningJourneyPage() {
    return platform::Page{QString::fromLatin1(kLearningJourneyRoute), [] { return new JourneyPlaceholderScreen; },
                          learningJourneyControllerBinding(), std::nullopt};
}

}  // namespace app
