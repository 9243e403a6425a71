#pragma once
// The state and the work behind the one sheet that makes or changes a root group: a plain group
// of hand-picked roots, a new learning goal (from a surah, a juz, a topic, one of my groups or
// new roots) and the edit of an existing group. The sheet only draws this state and forwards taps.

#include "app/data/models/group.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/presentation/groups/groups.open.h"
#include "app/presentation/groups/widgets/icon_selector.widget.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class GroupService;
class QuranSurah;
class RootIndexService;

class GroupSheetController : public platform::Controller, public GroupIconChoice {
    Q_OBJECT
public:
    static constexpr qint64 kCompetitionIndexId = 13;

    // Section indexes of each layout.
    enum Section : int {
        nameSection = 0, descriptionSection = 1, rootsSection = 2, iconSection = 3, colorSection = 4,
        goalSourceSection = 0, goalNameSection = 1, goalDescriptionSection = 2, goalGroupSection = 3,
        goalIconSection = 4, goalColorSection = 5,
    };

    GroupSheetController(std::shared_ptr<GroupService> groups, std::shared_ptr<RootIndexService> rootIndex);
    ~GroupSheetController() override;

    // The text fields' texts (the fields follow them both ways).
    platform::Rx<QString> name;
    platform::Rx<QString> description;
    platform::Rx<QString> rootsSearchQuery;

    bool customRootsOnly = false;
    bool isGoal = false;
    platform::RxList<TopicModel> topics;
    platform::Rx<int> expandedSection{0};
    platform::Rx<bool> isLoading{false};
    platform::Rx<std::optional<qint64>> editingGroupId;
    platform::Rx<GroupType> groupType{GroupType::surah};
    platform::Rx<int> wheelIndex{0};
    // Bumped by updateWheelIndex: the wheel jumps to wheelIndex.
    platform::Rx<int> wheelRevision{0};
    platform::Rx<bool> hasSelection{false};
    platform::Rx<bool> isEditMode{false};
    platform::RxList<TopicIndexModel> topicIndexes;
    platform::Rx<std::optional<TopicIndexModel>> selectedTopicIndex;
    platform::Rx<std::optional<RootTopicsByIndexModel>> topicIndexContent;
    platform::Rx<std::optional<RootTopicTypeModel>> selectedTopicType;
    platform::Rx<std::optional<RootTopicItemModel>> selectedTopicItem;
    platform::Rx<int> topicStep{0};
    platform::Rx<bool> isLoadingIndexes{false};
    platform::Rx<bool> isLoadingTopics{false};
    // Why the topic indexes, or the chosen index's topics, could not be fetched (none once they are).
    platform::Rx<std::optional<Failure>> indexesFailure;
    platform::Rx<std::optional<Failure>> topicsFailure;
    platform::Rx<std::optional<QString>> groupIcon;
    platform::Rx<std::optional<QString>> groupColor;
    platform::Rx<std::optional<bool>> goalOverride;
    platform::Rx<std::optional<QString>> iconError;
    platform::Rx<std::optional<QString>> colorError;
    platform::Rx<std::optional<QString>> nameError;
    platform::Rx<std::optional<GoalSource>> goalSource;
    platform::Rx<bool> goalGroupPicked{false};
    platform::RxList<QString> selectedRoots;

    // Derived.
    bool isEditing() const { return editingGroupId.get().has_value(); }
    std::optional<TopicIndexModel> competitionTopicIndex() const;
    QList<TopicIndexModel> regularTopicIndexes() const;
    bool isCompetitionGoalSource() const;
    QList<GroupModel> userGroupsForGoal() const;
    QString goalSourceDisplayName() const;
    // Goal mode: not plain, nothing edited.
    bool isGoalCreateMode() const { return !customRootsOnly && !isEditing(); }

    void onInit() override;
    void onClose() override;

    void resetFields();
    void resetTopicSelection();
    void prepForEdit(const GroupSheetEntities& entities);
    QCoro::Task<> prepCompetitionGoal(qint64 topicId, QString topicName);
    void selectGoalSource(GoalSource source);
    void selectMyGroupForGoal(const GroupModel& group);
    QCoro::Task<> fetchTopicIndexes();
    QCoro::Task<> selectTopicIndex(TopicIndexModel index);
    void selectTopicType(const RootTopicTypeModel& type);
    void selectTopicItem(const RootTopicItemModel& item);
    void backInTopicSelection();
    void updateWheelIndex();
    void toggleRootSelection(const QString& root);
    void markAsSelected() { hasSelection = true; }
    void clearRootsSearch() { rootsSearchQuery = QString(); }
    void clearSection(int kind);
    QString getSelectedGroupName(const QList<QuranSurah>& surahs) const;
    // Validates, then creates or updates; closes the sheet with true on success.
    QCoro::Task<> submit();
    QCoro::Task<> deleteGroup(qint64 id);

    // GroupIconChoice.
    const platform::Rx<std::optional<QString>>& chosenGroupIcon() const override { return groupIcon; }
    void setGroupIcon(const QString& iconName) override;

    // The body submit would send, when the fields pass validation (the messages are set otherwise).
    std::optional<GroupSheetEntities> validatedBody();
    // The topic of the competition index for an id, else for a name (both trimmed).
    std::optional<RootTopicItemModel> findCompetitionTopicItem(qint64 id, const QString& topicName) const;

    // The sheet closes through this (set by showGroupSheet): true after a save or a delete.
    std::function<void(bool)> closeSheet;

private:
    std::shared_ptr<GroupService> groups_;
    std::shared_ptr<RootIndexService> rootIndex_;
    quint64 indexesRequest_ = 0;
    quint64 topicsRequest_ = 0;
};

// "#" and six lower-case hex digits of a colour, alpha dropped: the form a group's colour is sent in.
QString groupColorHex(const QColor& color);

}  // namespace app
