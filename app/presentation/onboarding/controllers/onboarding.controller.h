#pragma once
// The first-run tour's state: the page shown (0 to 2), the moves between pages with their
// analytics events, and leaving the tour (flag stored, "/main" opened, sign-in offered).

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <functional>

namespace app {

struct OnboardingPageModel {
    QString title;
    QString body;
};

class OnboardingController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;
    static constexpr int kAuthSheetDelayMs = 450;

    platform::Rx<int> index{0};

    static const QList<OnboardingPageModel>& pages();

    void onInit() override;
    void goNext();
    void goPrev();
    void goTo(int page);
    // Skip and the last page's next both end here; it sends no event of its own.
    void finish();

    // The sign-in sheet, offered kAuthSheetDelayMs after the tour ends. The account screens set
    // it when they exist; until then nothing is offered.
    static std::function<void()>& showAuthSheet();

private:
    void markOnboardingAsFinished();
};

}  // namespace app
