/*
 * Joins the tour's controller to its widget. User actions travel from the widget to the controller
 * as callbacks, and the controller's index and facts travel back through change signals, so the
 * widget changes page only after the controller has. The page entry binds a fresh controller to
 * the route.
 */
#include "app/presentation/onboarding/onboarding.screen.h"

#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/onboarding/controllers/onboarding.controller.h"
#include "app/presentation/onboarding/widgets/jewels_onboarding.widget.h"
#include "platform/registry/registry.h"

#include <QVBoxLayout>

namespace app {

OnboardingScreen::OnboardingScreen(OnboardingController* c, QWidget* parent) : QWidget(parent) {
    setObjectName("onboardingScreen");
    setLayoutDirection(Qt::RightToLeft);
    JewelsOnboarding::Actions actions{
        [c] { c->goNext(); }, [c] { c->goPrev(); }, [c](int i) { c->goTo(i); }, [c] { c->finish(); }};
    body_ = new JewelsOnboarding(OnboardingController::pages(c->facts.peek().rootCount), c->index.peek(), std::move(actions), this);
    // The signals below report only later changes, so facts that are already loaded must be handed
    // over here.
    body_->setFacts(c->facts.peek());
    auto* layout = cardColumn(this, {});
    layout->addWidget(body_);
    setFocusProxy(body_);
    // The body is the connection's context, so Qt drops the connection when the body is destroyed
    // and the lambda never reaches a dead widget.
    connect(&c->index, &platform::RxBase::changed, body_, [this, c] { body_->setIndex(c->index.peek()); });
    connect(&c->facts, &platform::RxBase::changed, body_, [this, c] {
        body_->setPages(OnboardingController::pages(c->facts.peek().rootCount));
        body_->setFacts(c->facts.peek());
    });
}

platform::Page OnboardingScreen::page() {
    return {QString::fromLatin1(Routes::kOnboarding),
            [] { return new OnboardingScreen(platform::find<OnboardingController>()); },
            platform::makeBinding([] {
                // A new controller, at page 0, each time the route opens.
                platform::Registry::instance().lazyPut<OnboardingController>(
                    [] { return std::make_shared<OnboardingController>(); });
            }),
            std::nullopt};
}

}  // namespace app
