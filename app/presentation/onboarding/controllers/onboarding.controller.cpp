#include "app/presentation/onboarding/controllers/onboarding.controller.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/navigation/routes.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace app {

namespace {
const QString kForward = QStringLiteral("forward");
const QString kBackward = QStringLiteral("backward");
}  // namespace

const QList<OnboardingPageModel>& OnboardingController::pages() {
    static const QList<OnboardingPageModel> list = {
        {QString::fromUtf8("القرآن الكريم"),
         QString::fromUtf8("المس أي كلمة في المصحف، فتعرف جذرها ومعناها وروابطها في الحال.")},
        {QString::fromUtf8("الجذور"), QString::fromUtf8("ابحث في 1,654 جذرًا قرآنيًا، وتتبّع مواضع كل جذر وآياته وصيغه.")},
        {QString::fromUtf8("الوسائل"),
         QString::fromUtf8("تقدّمك وبطاقات التعلّم والتحديات وأدوات المسلم، كلّها في مكان واحد.")},
    };
    return list;
}

std::function<void()>& OnboardingController::showAuthSheet() {
    static std::function<void()> hook;
    return hook;
}

void OnboardingController::onInit() {
    Track::onboardingStarted();
    Track::onboardingStepViewed(0, kForward);
}

void OnboardingController::goNext() {
    const int i = index.peek();
    if (i < kPageCount - 1) {
        index = i + 1;
        Track::onboardingStepViewed(i + 1, kForward);
        return;
    }
    Track::onboardingCompleted(kPageCount);
    finish();
}

void OnboardingController::goPrev() {
    const int i = index.peek();
    if (i <= 0) return;
    index = i - 1;
    Track::onboardingStepViewed(i - 1, kBackward);
}

void OnboardingController::goTo(int page) {
    const int i = index.peek();
    if (page < 0 || page >= kPageCount || page == i) return;
    index = page;
    Track::onboardingStepViewed(page, page > i ? kForward : kBackward);
}

void OnboardingController::markOnboardingAsFinished() {
    // A failed write only means the tour shows again next time.
    if (auto* storage = platform::tryFind<StorageProvider>()) storage->setBool(kFinishedOnboardingKey, true);
}

void OnboardingController::finish() {
    markOnboardingAsFinished();
    // The route change removes this controller with its route; the sheet must not depend on it.
    if (auto* nav = platform::Nav::tryInstance()) nav->offAll(QString::fromLatin1(Routes::kMain));
    platform::Clock::current().singleShot(kAuthSheetDelayMs, nullptr, [] {
        if (const auto& show = showAuthSheet()) show();
    });
}

}  // namespace app
