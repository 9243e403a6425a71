#pragma once
// The learning plans every learning-path screen reads, kept per purpose (learn and review never
// share them): the user's plans and the one followed, its resolved stages with their roots, the
// platform's default plans with their totals, the builder's catalogue, and the daily roots goal
// ("daily_roots_goal"; 10 while none is stored). Every public call returns a Result and never
// throws; when loads of one kind overlap only the newest answer writes; a sign-out drops what
// belongs to the user and keeps what the platform offers everyone.

#include "app/data/models/learning_path.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/infrastructure/helpers/setting.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class LearningPathRepository;
class StorageProvider;

// What the service holds for one purpose.
class LearningPathState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    platform::Rx<std::optional<QList<LearningPlan>>> myPlans;  // none until loaded
    platform::RxList<LearningPlan> defaultPlans;
    platform::Rx<std::optional<LearningPlan>> activePlan;
    platform::Rx<std::optional<PlanResolvedStructure>> activeStructure;
    platform::RxMap<qint64, QStringList> blockRoots;  // by stage id
    platform::Rx<std::optional<QStringList>> remainingRoots;
};

class LearningPathService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static constexpr int kDefaultDailyGoal = 10;

    LearningPathService(std::shared_ptr<LearningPathRepository> repository, std::shared_ptr<StorageProvider> storage,
                        QObject* parent = nullptr);
    ~LearningPathService() override;

    LearningPathState& state(LearningPathPurpose purpose);
    const LearningPathState& state(LearningPathPurpose purpose) const;

    // Shared values.
    platform::RxMap<qint64, qint64> planTotals;  // default plan id -> its totalAvailableRoots
    platform::Rx<std::optional<qint64>> rememberedTotal;
    platform::Rx<bool> isLoading{false};
    platform::Rx<bool> isEnrolling{false};
    platform::Rx<int> goalRevision{0};
    bool isEnsuringStructure = false;
    platform::RxList<TopicIndexModel> builderIndexes;
    QHash<qint64, RootTopicsByIndexModel> builderTopics;

    // Clears the user's plans whenever the signed-in flag turns to anything but true.
    void onInit() override;
    void onClose() override;

    // The daily roots goal.
    std::optional<int> dailyGoal() const;
    // The goal of the registered service, or, with none registered, as stored in the main
    // container; and the same for a new goal.
    static std::optional<int> currentDailyGoal();
    static void storeDailyGoal(int goal);
    // Tracks goalRevision, so a view that shows it follows every change. Not clamped.
    int effectiveDailyGoal() const;
    void setDailyGoal(int goal);

    QCoro::Task<Result<NextRootsBatch>> fetchNextRoots(int take);
    QCoro::Task<Result<std::optional<LearningPlan>>> loadMyPlans(LearningPathPurpose purpose = LearningPathPurpose::learn);
    QCoro::Task<Result<QList<LearningPlan>>> loadDefaultPlans(LearningPathPurpose purpose);
    QCoro::Task<Result<PlanResolvedStructure>> loadPlanStructure(qint64 planId,
                                                                 LearningPathPurpose purpose = LearningPathPurpose::learn);
    // One load of the learn plan's structure at a time; nothing when it is held or there is no plan.
    QCoro::Task<> ensureActiveStructure();
    // Remembers the Quran-wide total from a default plan once; every failure is ignored.
    QCoro::Task<> warmTotalAvailableRoots();

    std::optional<QStringList> rootsOfBlock(qint64 blockId, LearningPathPurpose purpose = LearningPathPurpose::learn) const;
    // Learn purpose: the stage's loaded roots in `learned`, capped at its effective count.
    int learnedInBlock(const PlanBlock& block, const QSet<QString>& learned) const;
    // Learn purpose: the first stage with roots that is not finished; stages without roots are passed over.
    std::optional<PlanBlock> firstOpenBlock(const QSet<QString>& learned) const;

    QCoro::Task<Result<std::optional<LearningPlan>>> enroll(qint64 planId, LearningPathPurpose purpose);
    QCoro::Task<Result<std::optional<LearningPlan>>> removePlan(qint64 planId, LearningPathPurpose purpose);
    QCoro::Task<Result<std::optional<LearningPlan>>> makePrimary(qint64 planId, LearningPathPurpose purpose);
    QCoro::Task<Result<std::optional<LearningPlan>>> createCustomPlan(QList<PlanBlockSelector> selectors,
                                                                      bool includeRemaining, QString name,
                                                                      LearningPathPurpose purpose);
    QCoro::Task<Result<PlanResolvedStructure>> updatePlanBlocks(qint64 planId, QList<PlanBlockSelector> selectors,
                                                                std::optional<bool> includeRemaining,
                                                                LearningPathPurpose purpose);
    QCoro::Task<Result<PlanResolvedStructure>> setIncludeRemaining(qint64 planId, bool include, LearningPathPurpose purpose);
    QCoro::Task<Result<QList<TopicIndexModel>>> loadBuilderIndexes();
    QCoro::Task<Result<RootTopicsByIndexModel>> loadBuilderTopics(qint64 indexId);
    QCoro::Task<Result<PlanResolvedStructure>> previewPlan(QList<PlanBlockSelector> selectors, bool includeRemaining,
                                                           LearningPathPurpose purpose);

    void clearUserState();
    // Shows a structure the user has just made (an optimistic reorder) or none: a structure load
    // still on its way no longer applies over it.
    void setActiveStructure(std::optional<PlanResolvedStructure> structure, LearningPathPurpose purpose);

private:
    struct Requests {
        quint64 myPlans = 0;
        quint64 defaults = 0;
        quint64 structure = 0;
    };
    Requests& requests(LearningPathPurpose purpose);
    void rememberTotal(const PlanResolvedStructure& structure);
    QCoro::Task<Result<void>> loadStageRoots(qint64 planId, qint64 blockId, LearningPathPurpose purpose, quint64 request);
    QCoro::Task<Result<void>> loadRemainingRoots(qint64 planId, LearningPathPurpose purpose, quint64 request);
    // Runs a write, then reloads what it changed; the write's failure wins over the reload.
    QCoro::Task<Result<std::optional<LearningPlan>>> writeThenLoadPlans(std::function<QCoro::Task<void>()> write,
                                                                        LearningPathPurpose purpose);
    QCoro::Task<Result<PlanResolvedStructure>> writeThenLoadStructure(std::function<QCoro::Task<void>()> write, qint64 planId,
                                                                      LearningPathPurpose purpose);

    std::shared_ptr<LearningPathRepository> repository_;
    std::shared_ptr<StorageProvider> storage_;
    LearningPathState learn_;
    LearningPathState review_;
    Requests learnRequests_;
    Requests reviewRequests_;
    quint64 builderIndexesRequest_ = 0;
    QMetaObject::Connection signInWatcher_;
};

namespace LearningPathSettings {
inline const Setting<qint64> dailyGoal{"daily_roots_goal", LearningPathService::kDefaultDailyGoal};
}  // namespace LearningPathSettings

}  // namespace app
