#pragma once
// The learning path of one purpose (learn or review): the learner's active plan as a path of
// stages with their progress, starting a stage or the remaining roots, joining a platform plan,
// switching between plans and removing one. Its state lives in LearningPathService; the getters
// compute from observables, so views that read them follow every change.

#include "app/data/models/learning_path.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Binding;
}

namespace app {

class AuthService;
class LearningPathService;
class LearningService;

// A whole topic type picked as one stage.
struct TypeSelection {
    qint64 typeId = 0;
    QString name;
    qint64 rootsCount = 0;
    QList<qint64> topicIds;  // in catalogue order
};

class LearningPathController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kJourneyBatch = 15;

    LearningPathController(std::shared_ptr<LearningPathService> service, std::shared_ptr<LearningService> learning,
                           std::shared_ptr<AuthService> auth, LearningPathPurpose purpose);
    ~LearningPathController() override;

    const LearningPathPurpose purpose;
    platform::Rx<std::optional<QString>> errorMessage;
    // The failure behind errorMessage: the screen's error state names its cause.
    platform::Rx<std::optional<Failure>> loadFailure;
    // Why the plans sheet's platform plans could not be fetched (none once they are).
    platform::Rx<std::optional<Failure>> plansSheetFailure;
    platform::Rx<bool> isSavingOrder{false};
    platform::Rx<bool> isUpdatingRemaining{false};

    void onInit() override;

    // Read by the screens.
    bool isLoggedIn() const;
    bool isLoading() const;
    bool isEnrolling() const;
    std::optional<LearningPlan> plan() const;
    std::optional<PlanResolvedStructure> structure() const;
    QList<LearningPlan> myPlans() const;
    const platform::RxList<LearningPlan>& defaultPlans() const;
    QList<LearningPlan> joinableDefaults() const;
    int learnedInBlock(const PlanBlock& block) const;
    bool isBlockDone(const PlanBlock& block) const;
    std::optional<PlanBlock> currentBlock() const;
    int learnedInRemaining() const;
    bool isRemainingCurrent() const;
    bool isPlanComplete() const;
    int planRootsTotal() const;
    int planLearnedCount() const;
    double coverageFraction() const;
    int quranRemainingCount() const;
    bool canIncludeRemaining() const;
    bool canExcludeRemaining() const;
    // Roots at level 2 or more, or familiar (0.5), as the service sent them.
    QSet<QString> learnedSet() const;
    // The first 15 of the roots not learned yet, or of all of them when every one is learned.
    QStringList journeyBatch(const QStringList& roots) const;

    QCoro::Task<> load();
    QCoro::Task<> startBlock(PlanBlock block);
    QCoro::Task<> startRemaining();
    QCoro::Task<> preparePlansSheet();
    QCoro::Task<bool> enroll(LearningPlan plan);
    QCoro::Task<> switchToPlan(LearningPlan plan);
    QCoro::Task<> removePlan(LearningPlan plan);

    // Editing the active plan. Every change sends the whole selector list; a platform plan is
    // offered an editable copy first.
    QCoro::Task<> reorderBlocks(int from, int to);
    QCoro::Task<> moveBlock(int index, int step);
    QCoro::Task<> removeBlock(PlanBlock block);
    QCoro::Task<> setIncludeRemaining(bool include);
    // Opens the topic picker over the catalogue registered under addStagePickerTag() (made and
    // registered the first time); its picks change the saved plan. A platform plan is offered
    // a copy first, and the picker then opens on the copy. Completes once the sheet is shown.
    QCoro::Task<> openAddStagePicker();
    QCoro::Task<> offerEditableCopy(std::function<QCoro::Task<>()> then = {});
    QCoro::Task<bool> cloneActivePlan();
    // The stage picker's actions.
    QCoro::Task<> addStages(QList<RootTopicItemModel> topics);
    QCoro::Task<> addTypeStage(TypeSelection selection);
    QCoro::Task<> removeStage(RootTopicItemModel topic);
    // The selectors of the stages in order; stages without one are skipped.
    static QList<PlanBlockSelector> selectorsOf(const QList<PlanBlock>& blocks);
    QList<PlanBlockSelector> currentSelectors() const;
    // "add-stage-picker-" and the purpose's wire string.
    QString addStagePickerTag() const;

    LearningPathService& service() const { return *service_; }

private:
    // Sets (or with none clears) the load's failure and its message together.
    void failLoad(std::optional<Failure> failure);
    QCoro::Task<> openJourney(QString title, QStringList roots);
    QCoro::Task<Result<PlanResolvedStructure>> saveBlocks(qint64 planId, QList<PlanBlockSelector> selectors);
    // Saves and shows the message on success, the failure's message otherwise; true on success.
    QCoro::Task<bool> saveWithMessage(QList<PlanBlockSelector> selectors, QString success);

    std::shared_ptr<LearningPathService> service_;
    std::shared_ptr<LearningService> learning_;
    // The learned roots of the progress list last read, and that list.
    mutable std::optional<QList<ProgressLevel>> learnedFrom_;
    mutable QSet<QString> learned_;
    std::shared_ptr<AuthService> auth_;
    quint64 loadRequest_ = 0;
};

// The binding of "/learning-path": the purpose comes from the route's "purpose" (any case).
std::shared_ptr<platform::Binding> learningPathControllerBinding();
// The purpose a route argument names: its "purpose" as text when it is a map, else learn.
LearningPathPurpose learningPathPurposeOf(const QVariant& argument);

}  // namespace app
