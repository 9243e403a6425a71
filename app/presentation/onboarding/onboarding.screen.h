#pragma once
// The "/onboarding" route: the first-run tour, driven by its route's OnboardingController.

#include <QWidget>

namespace platform {
struct Page;
}

namespace app {

class JewelsOnboarding;
class OnboardingController;

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(OnboardingController* controller, QWidget* parent = nullptr);
    JewelsOnboarding* body() const { return body_; }

    // The route table's entry: the screen with the binding that makes its controller.
    static platform::Page page();

private:
    JewelsOnboarding* body_;
};

}  // namespace app
