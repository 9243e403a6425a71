#pragma once
// The plan builder's state: the topic indexes offered for building plans, the chosen index with
// its types and topics (in natural or surah order), the stages being composed, the debounced
// preview of what they cover, and saving the plan. The builder screen and the topic picker are
// views over it. Two kinds of instance: the builder route's ("/learning-path/builder", purpose
// from the route argument), and the add-stage picker's, registered under
// "add-stage-picker-" + the purpose's wire string, which serves only as the picker's catalogue.

#include "app/data/models/learning_path.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Binding;
}

namespace app {

class LearningPathService;

// The root builder game has an app::BuilderStage of its own: the plan's stage lives in a
// namespace of its own, and the plan builder's sources take it in by name.
namespace plan_builder {

// One stage being composed: one topic, or a whole topic type (no item).
struct BuilderStage {
    std::optional<RootTopicItemModel> item;
    PlanBlockSelector selector;
    QString title;
    qint64 rootsCount = 0;

    static BuilderStage topic(const RootTopicItemModel& topic);
    static BuilderStage topicType(qint64 typeId, QString title, qint64 rootsCount);
    bool isTopicType() const { return selector.sourceType == BlockSourceType::topicType; }
    // Two stages pick the same thing exactly when their selectors are equal.
    bool picksSameAs(const BuilderStage& other) const { return selector == other.selector; }
};

}  // namespace plan_builder

class LearningPathBuilderController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kPreviewDebounceMs = 450;
    // Where a topic without a sort key goes: after every keyed one.
    static constexpr qint64 kUnkeyed = qint64(1) << 30;

    // Reads the surahs for ordering surah-named topics; the default asks the registered
    // QuranService (none registered: no surah order).
    using SurahSource = std::function<QCoro::Task<QList<QuranSurah>>()>;

    LearningPathBuilderController(std::shared_ptr<LearningPathService> service, LearningPathPurpose purpose,
                                  SurahSource surahs = {});
    ~LearningPathBuilderController() override;

    const LearningPathPurpose purpose;
    platform::Rx<QString> nameText;  // the plan-name field
    platform::Rx<bool> loadingIndexes{false};
    platform::Rx<std::optional<qint64>> selectedIndexId;
    platform::Rx<std::optional<RootTopicsByIndexModel>> indexTopics;
    platform::Rx<bool> loadingTopics{false};
    platform::Rx<std::optional<qint64>> selectedTypeId;
    platform::RxList<plan_builder::BuilderStage> stages;
    platform::Rx<std::optional<qint64>> distinctiveTypeId;
    platform::Rx<std::optional<QString>> distinctiveTypeName;
    platform::Rx<bool> includeRemaining{true};
    platform::Rx<std::optional<PlanResolvedStructure>> preview;
    platform::Rx<std::optional<QString>> previewError;
    platform::Rx<bool> saving{false};
    platform::Rx<int> stagesRevision{0};
    platform::Rx<bool> distinctiveTab{false};
    platform::RxList<RootTopicItemModel> distinctiveTopics;
    platform::Rx<bool> loadingDistinctive{false};
    // Raised when the surah order arrives, so that views re-read the ordered topics.
    platform::Rx<int> orderRevision{0};
    // The failed load of the index list or of the selected index's topics, until a retry.
    platform::Rx<std::optional<Failure>> catalogueFailure;
    // The failed load of the distinctive topics, until a retry.
    platform::Rx<std::optional<Failure>> distinctiveFailure;
    // The total of roots could not be had (no preview and no platform plan to count from).
    platform::Rx<bool> totalUnavailable{false};

    void onInit() override;
    void onClose() override;

    LearningPathService& service() const { return *service_; }
    // The service's builder indexes (observable).
    const platform::RxList<TopicIndexModel>& indexes() const;

    QCoro::Task<> selectIndex(qint64 indexId);
    void selectType(qint64 typeId);
    QList<RootTopicTypeModel> availableTypes() const;
    // The chosen type's topics (or the index's flat list when it has no types), naturally sorted.
    QList<RootTopicItemModel> browsableTopics() const;
    QCoro::Task<> selectDistinctiveTab();
    // Loads again what failed: the index list, the selected index's topics, the distinctive
    // topics, and the total of roots.
    QCoro::Task<> retryCatalogue();
    qint64 distinctiveRootsTotal() const;
    // The type that covers all the roots ("كل الجذور", spaces ignored).
    static bool typeSpansEverything(const QString& typeName);
    // The number a topic's name carries: its first run of digits, Arabic-Indic read as Latin.
    static std::optional<qint64> numToken(const QString& name);

    void addTopic(const RootTopicItemModel& topic);
    void addTopicType(const QString& name, qint64 rootsCount, qint64 typeId);
    void removeTopic(const RootTopicItemModel& topic);
    void removeStageAt(int index);
    // Takes the stage at from out and inserts it at to, its final index.
    void reorderTopics(int from, int to);
    // Appends a topic stage for each topic not picked yet; answers how many were appended.
    int appendTopicStages(const QList<RootTopicItemModel>& topics);

    bool isPicked(const RootTopicItemModel& topic) const;
    bool isTypePicked(qint64 typeId) const;
    std::optional<int> pickOrderOf(const RootTopicItemModel& topic) const;
    std::optional<qint64> effectiveCountFor(const plan_builder::BuilderStage& stage) const;
    bool includesRemaining() const;
    bool offersRemainder() const { return purpose != LearningPathPurpose::review; }
    std::optional<qint64> remainingCount() const;
    void setIncludeRemaining(bool include);
    QList<PlanBlockSelector> selectors() const;
    // The preview answers the stages as they are now (it stays shown while a newer one is due).
    bool previewIsCurrent() const { return preview.get().has_value() && previewSelectors_ == selectors(); }

    QCoro::Task<> save();

    // Natural order of topics (numbers when more than half carry one, else surah order when
    // more than half are surahs, else unchanged).
    QList<RootTopicItemModel> naturallySorted(const QList<RootTopicItemModel>& topics) const;
    std::optional<int> surahOrderOf(const QString& name) const;
    bool hasSurahOrder() const { return !surahOrder_.isEmpty(); }

private:
    QCoro::Task<> loadIndexes();
    QCoro::Task<> loadSurahOrder();
    QCoro::Task<> warmTotal();
    QCoro::Task<> runPreview();
    void bumpStages();
    static std::optional<qint64> defaultTypeId(const RootTopicsByIndexModel& index);

    std::shared_ptr<LearningPathService> service_;
    SurahSource surahs_;
    QHash<QString, int> surahOrder_;
    QPointer<QObject> previewWorker_;
    QList<PlanBlockSelector> previewSelectors_;
};

// The binding of "/learning-path/builder": the purpose comes from the route's "purpose".
std::shared_ptr<platform::Binding> learningPathBuilderControllerBinding();

}  // namespace app
