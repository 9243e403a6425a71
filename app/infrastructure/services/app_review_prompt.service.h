#pragma once
// The store's in-app review prompt, at most once every 7 days. A desktop has no store review
// facility: the facility answers "not available", so no prompt is shown and no time is stored,
// while the interval logic stays in place for a platform that has one.

#include "app/infrastructure/helpers/setting.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class StorageProvider;

class ReviewFacility {
public:
    virtual ~ReviewFacility() = default;
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Shows the prompt; nobody waits for it.
    virtual void requestReview() = 0;
};

class UnavailableReviewFacility final : public ReviewFacility {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
    void requestReview() override {}
};

namespace AppReviewSettings {
// When the review was last asked for, in ms since the epoch.
inline const Setting<qint64> lastPrompt{"app_review:last_prompt_ms", 0};
inline const Setting<bool> pendingRootPrompt{"app_review:pending_root_prompt", false};
}  // namespace AppReviewSettings

class AppReviewPromptService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinInterval = 604'800'000;  // 7 days
    static constexpr int kSoonDelayMs = 350;

    AppReviewPromptService(std::shared_ptr<StorageProvider> storage, std::shared_ptr<ReviewFacility> facility);

    // Made at its first use over the registered main container (else it opens it itself).
    static AppReviewPromptService& instance();
    // Replaces the single instance (tests); nullptr drops it.
    static void setInstanceForTests(std::shared_ptr<AppReviewPromptService> service);

    // Returns at once; 350 ms later runs maybeRequestReview.
    void maybeRequestReviewSoon();
    QCoro::Task<> maybeRequestReview();
    QCoro::Task<> maybePromptIfPendingRootView();

private:
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<ReviewFacility> facility_;
};

}  // namespace app
