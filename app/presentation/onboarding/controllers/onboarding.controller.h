#pragma once
// The first-run tour's state: the page shown (0 to 2), the moves between pages with their
// analytics events, and leaving the tour (flag stored, "/main" opened, sign-in offered).

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

struct OnboardingPageModel {
    QString title;
    QString body;
    bool operator==(const OnboardingPageModel&) const = default;
};

// The counts the tour states, as the shipped data holds them (none: not known, so not stated):
// the roots of the dictionary, and the occurrences, verses and forms of the scenes' root.
struct OnboardingFacts {
    std::optional<int> rootCount;
    std::optional<int> occurrences, verses, forms;
    bool operator==(const OnboardingFacts&) const = default;
};

class OnboardingController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;
    static constexpr int kAuthSheetDelayMs = 450;

    // The root the scenes show.
    static constexpr const char* kSceneRoot = "علم";

    platform::Rx<int> index{0};
    platform::Rx<OnboardingFacts> facts;

    // The pages' texts; the roots page names the dictionary's count when it is known.
    static QList<OnboardingPageModel> pages(std::optional<int> rootCount);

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
    // Reads the counts from the offline store (when it is registered).
    QCoro::Task<> loadFacts();
};

}  // namespace app
