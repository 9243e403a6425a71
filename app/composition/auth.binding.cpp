/*
 * Builds the route entry for the sign-in screen, whose controller is created lazily around the
 * registered AuthService, and supplies the callback through which onboarding opens the sign-in
 * sheet.
 */
#include "app/composition/auth.binding.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/presentation/auth/auth.screen.h"
#include "app/presentation/auth/auth.sheet.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/onboarding/controllers/onboarding.controller.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page authPage() {
    auto binding = platform::makeBinding([] {
        platform::Registry::instance().lazyPut<AuthController>([] {
            return std::make_shared<AuthController>(platform::Registry::instance().findShared<AuthService>());
        });
    });
    return platform::Page{QString::fromLatin1(Routes::kAuth), [] { return new AuthScreen; }, binding, std::nullopt};
}

void installAuthSheetOffer() {
    // The unqualified call inside the lambda finds the namespace's free function, not the
    // OnboardingController member being assigned, so the hook doesn't call itself.
    OnboardingController::showAuthSheet() = [] { showAuthSheet(); };
}

}  // namespace app
