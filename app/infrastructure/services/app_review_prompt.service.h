#pragma once
// The store's in-app review prompt, at most once every 7 days. A desktop has no store review
// facility: the facility answers "not available", so no prompt is shown and no time is stored,
// while the interval logic stays in place for a platform that has one.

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

class AppReviewPromptService : public QObject {
    Q_OBJECT
public:
    static constexpr const char kLastPromptKey[] = "app_review:last_prompt_ms";
    static constexpr const char kPendingRootPromptKey[] = "app_review:pending_root_prompt";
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
