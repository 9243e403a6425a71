/*
 * Drives a three-page first-run tour: it holds the current page, reports each move to analytics,
 * and ends the tour. Page changes go through the observable index, which the screen listens to,
 * while onInit starts a background read of the offline library that fills facts when it completes.
 * The tour is usable before that read ends, because pages() has a wording for an unknown count.
 * Leaving stores the finished flag first, then replaces the routes, then offers sign-in through a
 * static hook that outlives the controller.
 */
#include "app/presentation/onboarding/controllers/onboarding.controller.h"

#include "app/data/services/offline_library.service.h"
#include "app/data/services/coach.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/onboarding/widgets/onboarding_scenes.painter.h"
#include "app/infrastructure/navigation/route_names.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace app {

namespace {
const QString kForward = QStringLiteral("forward");
const QString kBackward = QStringLiteral("backward");
}  // namespace

// Builds the texts afresh for the given count. Without a count the roots page uses a sentence that
// names no number, so callers can ask before loadFacts has finished and again afterwards.
QList<OnboardingPageModel> OnboardingController::pages(std::optional<int> rootCount) {
    // "ابحث في 1,642 جذرًا قرآنيًا": the count as the data holds it, never a number of its own.
    const QString roots = rootCount ? QStringLiteral("ابحث في ") + CountUp::format(*rootCount) + QLatin1Char(' ') +
                                          arabicWordAfterNumber(*rootCount, nouns::quranicRoot())
                                    : QStringLiteral("ابحث في جذور القرآن");
    return {
        {QString::fromUtf8("القرآن الكريم"),
         QString::fromUtf8("المس أي كلمة في المصحف، فتعرف جذرها ومعناها وروابطها في الحال.")},
        {QString::fromUtf8("الجذور"), roots + QStringLiteral("، وتتبّع مواضع كل جذر وآياته وصيغه.")},
        {QString::fromUtf8("الوسائل"),
         QString::fromUtf8("تقدّمك وبطاقات التعلّم والتحديات وأدوات المسلم، كلّها في مكان واحد.")},
    };
}

// The function-local static gives one hook for the whole program, returned by reference so that
// others can assign it. It starts empty, so callers test it before calling.
std::function<void()>& OnboardingController::showAuthSheet() {
    static std::function<void()> hook;
    return hook;
}

void OnboardingController::onInit() {
    Track::onboardingStarted();
    Track::onboardingStepViewed(0, kForward);
    loadFacts();
}

QCoro::Task<> OnboardingController::loadFacts() {
    auto alive = keepAlive();
    if (!OfflineLibraryService::isOpen()) co_return;
    // Counts gather in a local and reach facts in one assignment, so listeners never see a
    // half-filled set. If the second read throws, a root count already found is still published.
    OnboardingFacts found;
    try {
        QCoro::Task<QList<RootModel>> listing = OfflineLibraryService::allRootsForIndex();
        const QList<RootModel> roots = co_await std::move(listing);
        // An empty listing leaves the count unset, so the tour never claims zero roots.
        if (!roots.isEmpty()) found.rootCount = int(roots.size());
        QCoro::Task<std::optional<RootSearchResult>> looking = OfflineLibraryService::rootSummary(QString::fromUtf8(kSceneRoot));
        const std::optional<RootSearchResult> root = co_await std::move(looking);
        if (root) {
            if (root->occurrencesCount) found.occurrences = int(*root->occurrencesCount);
            if (root->uniqueAyahsCount) found.verses = int(*root->uniqueAyahsCount);
            if (root->uniqueFormsCount) found.forms = int(*root->uniqueFormsCount);
        }
    } catch (const std::exception&) {
        // An unreadable store states no count.
    }
    facts = found;
}

void OnboardingController::goNext() {
    const int i = index.peek();
    // With three pages, index 0 moves to 1 and 1 to 2; at 2 the tour is reported complete and
    // ends.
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
    // Out-of-range pages and the current page are ignored, so neither moves the tour nor sends a
    // viewed event.
    if (page < 0 || page >= kPageCount || page == i) return;
    index = page;
    Track::onboardingStepViewed(page, page > i ? kForward : kBackward);
}

void OnboardingController::markOnboardingAsFinished() {
    // A failed write only means the tour shows again next time.
    CoachService::app().markSeen(CoachSettings::finishedOnboarding);
}

void OnboardingController::finish() {
    markOnboardingAsFinished();
    // The route change removes this controller with its route; the sheet must not depend on it.
    if (auto* nav = platform::Nav::tryInstance()) nav->offAll(QString::fromLatin1(Routes::kMain));
    // The null context and empty capture keep this timer independent of the controller. The hook
    // is read when the timer fires, so one set during the 450 ms wait is still used.
    platform::Clock::current().singleShot(kAuthSheetDelayMs, nullptr, [] {
        if (const auto& show = showAuthSheet()) show();
    });
}

}  // namespace app
