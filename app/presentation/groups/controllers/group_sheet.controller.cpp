/*
 * Holds the choices made in the group sheet, turns them into one request body and sends it to the
 * group service. Choosing a source, or a group of one's own, settles groupType; the wheel, the
 * topic steps or the root list supply the value that goes with it. validatedBody reads these and
 * submit creates or updates depending on editingGroupId. Loads run as coroutines that hold the
 * controller through keepAlive and check isClosed after the wait; index and topic loads also carry
 * a request number, so an older answer is dropped. Preparing an edit or a competition goal starts
 * with resetFields, since they share the same fields.
 */
#include "app/presentation/groups/controllers/group_sheet.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/groups/groups.style.h"
#include "app/presentation/root_index/root_index.open.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace app {

namespace {

void titledSnackbar(const QString& title, const QString& text) {
    GetSnackbars::shortSnackbar(title + QStringLiteral("\n") + text);
}

void startRootIndexRefresh() {
    if (!hasRootIndex()) return;
    // Not awaited: the sheet closes while the lens reloads.
    platform::detach(refreshRootIndexUserGroups());
}

}  // namespace

// The mask drops the alpha byte, and the padding keeps leading zeros that the number conversion
// loses: red 0, green 10, blue 255 gives "aff", which becomes "#000aff".
QString groupColorHex(const QColor& color) {
    return QStringLiteral("#") + QString::number(color.rgba() & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0'));
}

GroupSheetController::GroupSheetController(std::shared_ptr<GroupService> groups, std::shared_ptr<RootIndexService> rootIndex)
    : groups_(std::move(groups)), rootIndex_(std::move(rootIndex)) {}

GroupSheetController::~GroupSheetController() = default;

void GroupSheetController::onInit() {
    if (!rootIndex_) return;
    // The controller and its keep-alive pointer are parameters, not captures: parameters are
    // copied into the coroutine's frame, while captures would die with this temporary lambda at
    // the first suspension.
    platform::detach([](GroupSheetController* self, std::shared_ptr<platform::Controller> alive) -> QCoro::Task<> {
        auto loading = self->rootIndex_->fetchTopics();
        Result<QList<TopicModel>> result = co_await std::move(loading);
        if (self->isClosed() || !result) co_return;  // without topics the topic wheel is empty
        self->topics.assignAll(*result);
    }(this, keepAlive()));
}

// submit and deleteGroup test closeSheet before calling it, so an emptied callback is simply
// skipped.
void GroupSheetController::onClose() { closeSheet = nullptr; }

std::optional<TopicIndexModel> GroupSheetController::competitionTopicIndex() const {
    for (const TopicIndexModel& i : topicIndexes.get())
        if (i.id == kCompetitionIndexId) return i;
    return std::nullopt;
}

QList<TopicIndexModel> GroupSheetController::regularTopicIndexes() const {
    QList<TopicIndexModel> out;
    for (const TopicIndexModel& i : topicIndexes.get())
        if (i.id != kCompetitionIndexId) out << i;
    return out;
}

// The source is checked as well as the index, because choosing a surah or a juz later leaves
// selectedTopicIndex as it was.
bool GroupSheetController::isCompetitionGoalSource() const {
    return goalSource.get() == GoalSource::topic && selectedTopicIndex.get() &&
           selectedTopicIndex.get()->id == kCompetitionIndexId;
}

// Looks the service up in the registry instead of using groups_; the list is empty when none is
// registered.
QList<GroupModel> GroupSheetController::userGroupsForGoal() const {
    auto* groups = platform::tryFind<GroupService>();
    if (!groups) return {};
    groups->groups.get();  // redraw when the list changes
    return groups->userGroups();
}

QString GroupSheetController::goalSourceDisplayName() const {
    const std::optional<GoalSource> source = goalSource.get();
    if (!source) return QString();
    switch (*source) {
    case GoalSource::surah: return QStringLiteral("جذور سورة");
    case GoalSource::juz: return QStringLiteral("جذور جزء");
    case GoalSource::topic:
        return isCompetitionGoalSource() ? QStringLiteral("المشاركة بالمسابقة") : QStringLiteral("جذور مواضيع");
    case GoalSource::myGroups:
        return goalGroupPicked.get() && !name.get().isEmpty() ? QStringLiteral("مجموعاتي: ") + name.get()
                                                              : QStringLiteral("مجموعاتي");
    case GoalSource::createGroup: return QStringLiteral("إنشاء مجموعة جديدة");
    }
    return QString();
}

// Puts the choices back to those of a new, plain group. The loaded topics and topicIndexes stay,
// so a later fetchTopicIndexes has nothing to load, and closeSheet stays set.
void GroupSheetController::resetFields() {
    editingGroupId = std::nullopt;
    name = QString();
    description = QString();
    groupIcon = std::nullopt;
    groupColor = std::nullopt;
    wheelIndex = 0;
    groupType = GroupType::surah;
    hasSelection = false;
    selectedRoots.clear();
    rootsSearchQuery = QString();
    iconError = std::nullopt;
    colorError = std::nullopt;
    nameError = std::nullopt;
    customRootsOnly = false;
    goalSource = std::nullopt;
    goalGroupPicked = false;
    isGoal = false;
    isEditMode = false;
    goalOverride = std::nullopt;
    resetTopicSelection();
}

void GroupSheetController::resetTopicSelection() {
    ++topicsRequest_;  // an index still loading no longer lands
    selectedTopicIndex = std::nullopt;
    topicIndexContent = std::nullopt;
    selectedTopicType = std::nullopt;
    selectedTopicItem = std::nullopt;
    topicStep = 0;
    // Cleared here because the outdated request returns before it reaches its own reset of the
    // flag.
    isLoadingTopics = false;
    selectedRoots.clear();
}

// The id makes submit update instead of create. groupType stays at the surah default of
// resetFields, so unless it is changed later the body carries no type, typeId or roots, just the
// name, description, icon, colour and goal flag.
void GroupSheetController::prepForEdit(const GroupSheetEntities& entities) {
    resetFields();
    isEditMode = true;
    editingGroupId = entities.id;
    name = entities.name.value_or(QString());
    description = entities.description.value_or(QString());
    groupColor = entities.color;
    groupIcon = entities.icon;
    goalOverride = entities.isGoal;
}

// Opens the goal form on one competition topic. The name is shown at once, then the index list,
// the competition index and its topics load in that order, each step needing the one before. If
// any of them is not found, the form stays where it got to, with the name filled in. topicName is
// taken by value because it is read again after the waits.
QCoro::Task<> GroupSheetController::prepCompetitionGoal(qint64 topicId, QString topicName) {
    auto alive = keepAlive();
    resetFields();
    isGoal = true;
    goalOverride = true;
    name = topicName;
    selectGoalSource(GoalSource::topic);
    expandedSection = int(goalGroupSection);
    // selectGoalSource has already started a fetch without waiting. While the list is still empty
    // this call takes a newer request number, so the answer awaited here is the one that fills
    // topicIndexes.
    auto indexes = fetchTopicIndexes();
    co_await std::move(indexes);
    if (isClosed()) co_return;
    const std::optional<TopicIndexModel> competition = competitionTopicIndex();
    if (!competition) co_return;
    auto loading = selectTopicIndex(*competition);
    co_await std::move(loading);
    if (isClosed()) co_return;
    const std::optional<RootTopicItemModel> item = findCompetitionTopicItem(topicId, topicName);
    if (!item) co_return;
    selectTopicItem(*item);
    // selectTopicItem fills in a name only when it is empty; this sets the given one even if the
    // field was edited during the loads.
    name = topicName;
    // No Section has the value -1, so no section is the expanded one.
    expandedSection = -1;
}

// Searches the content already loaded, so selectTopicIndex has to finish first. The id is tried on
// all candidates before any name: an id match late in the list beats a name match at its start.
// Among equal names, an item directly under the index comes before one under a type.
std::optional<RootTopicItemModel> GroupSheetController::findCompetitionTopicItem(qint64 id, const QString& topicName) const {
    const std::optional<RootTopicsByIndexModel>& content = topicIndexContent.peek();
    if (!content) return std::nullopt;
    QList<RootTopicItemModel> candidates = content->topicItems;
    for (const RootTopicTypeModel& t : content->types) candidates << t.topics;
    for (const RootTopicItemModel& c : candidates)
        if (c.id == id) return c;
    const QString wanted = topicName.trimmed();
    for (const RootTopicItemModel& c : candidates)
        if (c.topic.trimmed() == wanted) return c;
    return std::nullopt;
}

// Sets the state each source starts from. A surah or a juz counts as selected at once because the
// wheel rests on its first entry; new roots count only after toggleRootSelection, and myGroups
// waits for selectMyGroupForGoal.
void GroupSheetController::selectGoalSource(GoalSource source) {
    goalSource = source;
    switch (source) {
    case GoalSource::surah:
    case GoalSource::juz:
        groupType = source == GoalSource::surah ? GroupType::surah : GroupType::juz;
        wheelIndex = 0;
        hasSelection = true;
        // Comes after wheelIndex is set, since the wheel jumps to the value it finds there.
        updateWheelIndex();
        break;
    case GoalSource::topic:
        resetTopicSelection();
        groupType = GroupType::topic;
        fetchTopicIndexes();
        break;
    case GoalSource::myGroups: break;
    case GoalSource::createGroup:
        groupType = GroupType::specificRoots;
        hasSelection = false;
        break;
    }
}

// Takes an existing group as the goal. Its id goes into editingGroupId, so submit updates that
// group, and goalGroupPicked makes validatedBody leave out the roots and mark it as a goal unless
// goalOverride says otherwise.
void GroupSheetController::selectMyGroupForGoal(const GroupModel& group) {
    goalSource = GoalSource::myGroups;
    goalGroupPicked = true;
    editingGroupId = group.id;
    name = group.name.value_or(QString());
    description = group.description.value_or(QString());
    groupColor = groupColorHex(group.color);
    groupIcon = group.icon;
    hasSelection = true;
    // rootList is used only when roots is unset; a roots list that is set but empty falls through
    // to the type below.
    const std::optional<QStringList> roots = group.roots ? group.roots : group.rootList;
    if (roots && !roots->isEmpty()) {
        groupType = GroupType::specificRoots;
        selectedRoots.assignAll(*roots);
        return;
    }
    groupType = GroupType::surah;
    // typeId counts from 1 and the wheel from 0: typeId 3 gives position 2, a missing one gives 0,
    // and values outside the range stop at the nearest end. Types other than juz and topic keep
    // this surah position.
    wheelIndex = int(std::clamp<qint64>(group.typeId.value_or(1), 1, quran::kSurahCount) - 1);
    if (group.type == QLatin1String("juz")) {
        groupType = GroupType::juz;
        wheelIndex = int(std::clamp<qint64>(group.typeId.value_or(1) - 1, 0, quran::kJuzCount - 1));
    } else if (group.type == QLatin1String("topic")) {
        groupType = GroupType::topic;
        // For a topic the wheel position is the place in topics, not the id; an id that is not in
        // the list, or a list not loaded yet, gives 0.
        int at = 0;
        if (group.typeId) {
            const QList<TopicModel>& list = topics.peek();
            for (int i = 0; i < list.size(); ++i)
                if (list[i].id == *group.typeId) {
                    at = i;
                    break;
                }
        }
        wheelIndex = at;
    }
}

// Does nothing once the list is filled. After a failure the list is still empty, so calling again
// retries.
QCoro::Task<> GroupSheetController::fetchTopicIndexes() {
    if (!topicIndexes.peek().isEmpty() || !rootIndex_) co_return;
    auto alive = keepAlive();
    const quint64 request = ++indexesRequest_;
    isLoadingIndexes = true;
    auto loading = rootIndex_->fetchTopicIndexes();
    Result<QList<TopicIndexModel>> result = co_await std::move(loading);
    // When a newer request is running, isLoadingIndexes belongs to it, so the older one returns
    // without touching the flag.
    if (isClosed() || request != indexesRequest_) co_return;
    isLoadingIndexes = false;
    if (!result) {
        titledSnackbar(QStringLiteral("خطأ"), QStringLiteral("فشل في تحميل الفهرس"));
        indexesFailure = result.error();
        co_return;
    }
    indexesFailure = std::nullopt;
    topicIndexes.assignAll(*result);
}

// Moves to step 1 before the fetch, so the step shows while isLoadingTopics is true. The index is
// a copy because the caller's object may be gone after the wait.
QCoro::Task<> GroupSheetController::selectTopicIndex(TopicIndexModel index) {
    auto alive = keepAlive();
    const quint64 request = ++topicsRequest_;
    selectedTopicIndex = index;
    isLoadingTopics = true;
    topicStep = 1;
    if (!rootIndex_) {
        isLoadingTopics = false;
        co_return;
    }
    auto loading = rootIndex_->fetchRootTopicsByIndex(index.id);
    Result<RootTopicsByIndexModel> result = co_await std::move(loading);
    if (isClosed() || request != topicsRequest_) co_return;  // closed, or another index was chosen
    if (result) {
        topicsFailure = std::nullopt;
        topicIndexContent = *result;
    } else {
        titledSnackbar(QStringLiteral("خطأ"), QStringLiteral("فشل في تحميل المواضيع"));
        topicsFailure = result.error();
        topicIndexContent = std::nullopt;  // another index's topics are not this one's
    }
    isLoadingTopics = false;
}

// A type with topics leads on to choosing one of them (step 2); a type without topics is itself
// the final choice (step 3).
void GroupSheetController::selectTopicType(const RootTopicTypeModel& type) {
    selectedTopicType = type;
    if (!type.topics.isEmpty()) {
        topicStep = 2;
        return;
    }
    topicStep = 3;
    hasSelection = true;
    if (name.peek().isEmpty()) name = type.typeName;
}

// Replaces selectedRoots with the item's roots, skipping entries without a root text, and keeps a
// name that is already there.
void GroupSheetController::selectTopicItem(const RootTopicItemModel& item) {
    selectedTopicItem = item;
    QStringList roots;
    for (const RootModel& r : item.roots)
        if (r.root) roots << *r.root;
    selectedRoots.assignAll(roots);
    topicStep = 3;
    hasSelection = true;
    if (name.peek().isEmpty()) name = item.topic;
}

void GroupSheetController::backInTopicSelection() {
    const int step = topicStep.peek() - 1;
    topicStep = step;
    if (step == 1) {
        selectedTopicType = std::nullopt;
        selectedTopicItem = std::nullopt;
    } else if (step == 0) {
        // A load still under way would otherwise fill topicIndexContent after the index was left;
        // its flag is cleared below for the same reason.
        ++topicsRequest_;
        selectedTopicIndex = std::nullopt;
        topicIndexContent = std::nullopt;
        selectedTopicType = std::nullopt;
        selectedTopicItem = std::nullopt;
        selectedRoots.clear();
        isLoadingTopics = false;
    }
}

void GroupSheetController::updateWheelIndex() { wheelRevision = wheelRevision.peek() + 1; }

// Edits a copy and assigns it whole. Removing the last root still leaves hasSelection true;
// validatedBody is what refuses an empty list of hand-picked roots.
void GroupSheetController::toggleRootSelection(const QString& root) {
    QList<QString> list = selectedRoots.peek();
    if (list.contains(root)) list.removeAll(root);
    else list << root;
    selectedRoots.assignAll(list);
    markAsSelected();
}

// The kinds are the plain layout's Section values, not the goal layout's, where 3 is
// goalGroupSection. Kind 2, the roots, changes no field, but the three messages are cleared for
// every kind.
void GroupSheetController::clearSection(int kind) {
    switch (kind) {
    case 0: name = QString(); break;
    case 1: description = QString(); break;
    case 3: groupIcon = std::nullopt; break;
    case 4: groupColor = std::nullopt; break;
    default: break;
    }
    iconError = std::nullopt;
    colorError = std::nullopt;
    nameError = std::nullopt;
}

void GroupSheetController::setGroupIcon(const QString& iconName) {
    groupIcon = iconName;
    iconError = std::nullopt;
}

QString GroupSheetController::getSelectedGroupName(const QList<QuranSurah>& surahs) const {
    const int at = wheelIndex.get();
    switch (groupType.get()) {
    case GroupType::surah:
        return QStringLiteral("سورة: ") + (at >= 0 && at < surahs.size() ? surahs[at].name : QString());
    case GroupType::juz: return QStringLiteral("الجزء: ") + QString::number(at + 1);
    // The deepest choice names the group: item, then type, then index, and the topic wheel only
    // when none of them is set.
    case GroupType::topic: {
        if (const auto& item = selectedTopicItem.get()) return QStringLiteral("موضوع: ") + item->topic;
        if (const auto& type = selectedTopicType.get()) return QStringLiteral("نوع: ") + type->typeName;
        if (const auto& index = selectedTopicIndex.get()) return QStringLiteral("فهرس: ") + index->name;
        const QList<TopicModel>& list = topics.get();
        return QStringLiteral("موضوع: ") + (at >= 0 && at < list.size() ? list[at].topic : QString());
    }
    case GroupType::specificRoots:
        return QStringLiteral("جذور محددة: ") + arabicCount(selectedRoots.get().size(), nouns::root());
    }
    return QString();
}

// Checks name, icon, colour and roots in that order and stops at the first failure, so one message
// shows at a time.
std::optional<GroupSheetEntities> GroupSheetController::validatedBody() {
    iconError = std::nullopt;
    colorError = std::nullopt;
    nameError = std::nullopt;
    const bool picked = goalGroupPicked.peek();
    const GroupType type = groupType.peek();
    if (name.peek().isEmpty()) {
        nameError = QStringLiteral("يرجى إدخال اسم الهدف");
        return std::nullopt;
    }
    if (!groupIcon.peek() || groupIcon.peek()->isEmpty()) {
        iconError = QStringLiteral("يرجى اختيار شعار ");
        return std::nullopt;
    }
    // Sent as "#" and six hex digits: a palette text as it is, anything else from its colour
    // value (an edited group's arrives as eight ARGB digits), never by cutting the text.
    std::optional<QString> color;
    if (const std::optional<QString>& chosen = groupColor.peek(); chosen && !chosen->isEmpty()) {
        if (isPaletteColor(*chosen)) {
            color = *chosen;
        } else {
            // "ff1a2b3c" is sent as "#1a2b3c". A text that gives no valid colour leaves color
            // unset and ends in the colour message below.
            const QColor parsed = AppUtils::tryParseHexColor(*chosen, QColor());
            if (parsed.isValid()) color = groupColorHex(parsed);
        }
    }
    if (!color) {
        colorError = QStringLiteral("يرجى اختيار لون ");
        return std::nullopt;
    }
    if (type == GroupType::specificRoots && selectedRoots.peek().isEmpty()) {
        titledSnackbar(QStringLiteral("تنبيه"), QStringLiteral("يرجى اختيار جذر واحد على الأقل"));
        return std::nullopt;
    }
    // Only a new group must bring a topic's roots; an edited or picked one already exists at the
    // service.
    if (type == GroupType::topic && selectedRoots.peek().isEmpty() && !editingGroupId.peek() && !picked) {
        titledSnackbar(QStringLiteral("تنبيه"), QStringLiteral("يرجى اختيار موضوع"));
        return std::nullopt;
    }
    const bool existing = editingGroupId.peek().has_value() || picked;
    GroupSheetEntities body;
    body.id = editingGroupId.peek();
    body.name = name.peek();
    body.description = description.peek();
    body.icon = groupIcon.peek();
    if (!existing) {
        body.type = groupTypeWire(type);
        if (type == GroupType::topic) {
            if (selectedTopicItem.peek()) body.typeId = selectedTopicItem.peek()->id;
        } else if (type != GroupType::specificRoots) {
            // The wheel counts from 0 and the service from 1: position 0 is sent as typeId 1.
            body.typeId = wheelIndex.peek() + 1;
        }
    }
    body.color = color;
    if ((type == GroupType::specificRoots || type == GroupType::topic) && !picked) body.roots = selectedRoots.peek();
    // An explicit goalOverride wins, even when it is false; next comes a picked group, and last
    // the sheet's own mode.
    if (goalOverride.peek()) body.isGoal = *goalOverride.peek();
    else if (picked) body.isGoal = true;
    else body.isGoal = isGoal;
    return body;
}

// The isLoading check stops a second tap from sending twice. Validation runs before the flag is
// set, so a refused form can be corrected and sent again.
QCoro::Task<> GroupSheetController::submit() {
    if (isLoading.peek()) co_return;
    auto alive = keepAlive();
    std::optional<GroupSheetEntities> body = validatedBody();
    if (!body || !groups_) co_return;
    isLoading = true;
    const std::optional<qint64> id = editingGroupId.peek();
    Result<void> result;
    if (id) {
        auto updating = groups_->updateGroup(*body, *id);
        result = co_await std::move(updating);
    } else {
        auto creating = groups_->createGroup(*body);
        result = co_await std::move(creating);
    }
    if (isClosed()) co_return;
    isLoading = false;
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
        co_return;
    }
    startRootIndexRefresh();
    if (closeSheet) closeSheet(true);
}

// Shares isLoading with submit, so a save and a delete cannot run at the same time. On failure the
// sheet stays open with the message.
QCoro::Task<> GroupSheetController::deleteGroup(qint64 id) {
    if (isLoading.peek() || !groups_) co_return;
    auto alive = keepAlive();
    isLoading = true;
    auto deleting = groups_->deleteGroup(id);
    Result<void> result = co_await std::move(deleting);
    if (isClosed()) co_return;
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
    } else {
        startRootIndexRefresh();
        if (closeSheet) closeSheet(true);
        GetSnackbars::shortSnackbar(QStringLiteral("تم حذف المجموعة بنجاح"));
    }
    isLoading = false;
}

}  // namespace app
