#include "app/presentation/learning_path/learning_path.binding.h"

#include "app/presentation/launch/route_placeholder.screen.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page learningPathPage() {
    return platform::Page{QString::fromLatin1(kLearningPathRoute),
                          [] {
                              // Until the path screen lands the page only names itself; making the
                              // controller starts its load, so the plans are fresh for what follows.
                              auto* controller = platform::Registry::instance().find<LearningPathController>();
                              const bool review = controller->purpose == LearningPathPurpose::review;
                              return new RoutePlaceholderScreen(QString::fromLatin1(kLearningPathRoute),
                                                                review ? QStringLiteral("خطة مراجعتي") : QStringLiteral("رحلتي"));
                          },
                          learningPathControllerBinding(), std::nullopt};
}

}  // namespace app
