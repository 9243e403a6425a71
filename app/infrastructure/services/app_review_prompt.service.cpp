/*
 * Decides when to ask for a review and remembers when it last did. A request passes the interval
 * check, then the facility's availability check, and only then is the prompt asked for and the
 * time stored. The delayed call and the pending flag both lead into that same path.
 */
#include "app/infrastructure/services/app_review_prompt.service.h"

#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QPointer>

#include <algorithm>

namespace app {

namespace {

std::shared_ptr<AppReviewPromptService>& _instance() {
    static std::shared_ptr<AppReviewPromptService> instance;
    return instance;
}

}  // namespace

AppReviewPromptService::AppReviewPromptService(std::shared_ptr<StorageProvider> storage,
                                               std::shared_ptr<ReviewFacility> facility)
    : storage_(std::move(storage)), facility_(std::move(facility)) {}

AppReviewPromptService& AppReviewPromptService::instance() {
    auto& made = _instance();
    // Also true after setInstanceForTests(nullptr), so the next call builds a fresh service.
    if (!made) {
        auto& registry = platform::Registry::instance();
        std::shared_ptr<StorageProvider> storage = registry.isRegistered<StorageProvider>()
                                                       ? registry.findShared<StorageProvider>()
                                                       : StorageProviderImpl::open(QString::fromLatin1(kMainStorageName));
        made = std::make_shared<AppReviewPromptService>(std::move(storage), std::make_shared<UnavailableReviewFacility>());
    }
    return *made;
}

void AppReviewPromptService::setInstanceForTests(std::shared_ptr<AppReviewPromptService> service) {
    _instance() = std::move(service);
}

void AppReviewPromptService::maybeRequestReviewSoon() {
    QPointer<AppReviewPromptService> self(this);
    platform::Clock::current().singleShot(kSoonDelayMs, this, [self]() {
        if (self) self->maybeRequestReview();
    });
}

QCoro::Task<> AppReviewPromptService::maybeRequestReview() {
    QPointer<AppReviewPromptService> self(this);
    // The coroutine holds its own references, so storage and facility outlive the wait even if the
    // service goes away.
    auto storage = storage_;
    auto facility = facility_;
    const qint64 now = platform::Clock::current().now().toMSecsSinceEpoch();
    const qint64 last = SettingStore(storage.get()).get(AppReviewSettings::lastPrompt);
    // A clock set back counts as no time passed.
    const qint64 elapsed = std::max<qint64>(0, now - last);
    // With nothing stored, last is 0 and elapsed is the whole time since the epoch, so the first
    // request passes. Six days after a prompt, 518,400,000 is below 604,800,000 and it stops here.
    if (elapsed < kMinInterval) co_return;
    try {
        if (!co_await facility->isAvailable()) co_return;
        facility->requestReview();
        // Stored only after the request went out: an unavailable or throwing facility does not
        // start a new interval.
        SettingStore(storage.get()).set(AppReviewSettings::lastPrompt, now);
    } catch (...) {
        // The review facility's failures never reach the user.
    }
}

QCoro::Task<> AppReviewPromptService::maybePromptIfPendingRootView() {
    auto storage = storage_;
    if (!SettingStore(storage.get()).get(AppReviewSettings::pendingRootPrompt)) co_return;
    // Cleared before the wait, so a second call meanwhile finds nothing pending. The flag is used
    // up even when the interval then blocks the prompt.
    SettingStore(storage.get()).set(AppReviewSettings::pendingRootPrompt, false);
    co_await maybeRequestReview();
}

}  // namespace app
