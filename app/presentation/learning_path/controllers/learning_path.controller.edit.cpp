// Editing the active plan: reorder, move and remove stages, the stage picker's additions and
// removals, the remaining roots, and the editable copy of a platform plan.
#include "app/presentation/learning_path/controllers/learning_path.controller.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "platform/registry/registry.h"

#include <QPointer>

namespace app {

namespace {

// Shared by removeBlock() and removeStage(), which both refuse to take away a plan's only stage.
const QString kLastStage = QStringLiteral("لا يمكن حذف آخر مرحلة من رحلتك");

}  // namespace

// Keeps the order of the blocks, which is the order that gets saved. A block without a selector is
// left out, so the result can be shorter than the input.
QList<PlanBlockSelector> LearningPathController::selectorsOf(const QList<PlanBlock>& blocks) {
    QList<PlanBlockSelector> out;
    for (const PlanBlock& b : blocks)
        if (const std::optional<PlanBlockSelector> s = b.selector()) out.append(*s);
    return out;
}

// An untracked read for the editing steps. A missing structure gives the same empty list as a plan
// without stages, so callers check structure() first.
QList<PlanBlockSelector> LearningPathController::currentSelectors() const {
    const std::optional<PlanResolvedStructure>& s = service_->state(purpose).activeStructure.peek();
    return s ? selectorsOf(s->blocks) : QList<PlanBlockSelector>();
}

// The purpose is part of the tag, so learn and review each get a picker controller of their own in
// the registry.
QString LearningPathController::addStagePickerTag() const {
    return QStringLiteral("add-stage-picker-") + LearningPathPurposes::toApi(purpose);
}

// selectors is the complete list of stages in order, not a change to it. For a review plan an
// empty list sends true for the remaining roots and three stages send false; a learn plan sends no
// value. No member is touched after the wait, so the callers' keepAlive() is enough.
QCoro::Task<Result<PlanResolvedStructure>> LearningPathController::saveBlocks(qint64 planId, QList<PlanBlockSelector> selectors) {
    // Review plans end with the remaining roots exactly when they have no stage; learn plans keep
    // what the server has.
    const std::optional<bool> includeRemaining =
        purpose == LearningPathPurpose::review ? std::optional<bool>(selectors.isEmpty()) : std::nullopt;
    auto service = service_;
    QCoro::Task<Result<PlanResolvedStructure>> saving = service->updatePlanBlocks(planId, selectors, includeRemaining, purpose);
    Result<PlanResolvedStructure> result = co_await std::move(saving);
    co_return result;
}

// Saves the whole list and reports the outcome: the error's text on failure, success otherwise, or
// nothing when success is empty. Returns false when there is no active plan.
QCoro::Task<bool> LearningPathController::saveWithMessage(QList<PlanBlockSelector> selectors, QString success) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    if (!active) co_return false;
    QCoro::Task<Result<PlanResolvedStructure>> saving = saveBlocks(active->id, selectors);
    const Result<PlanResolvedStructure> saved = co_await std::move(saving);
    if (!saved) {
        GetSnackbars::shortSnackbar(saved.error().userMessage());
        co_return false;
    }
    if (!success.isEmpty()) GetSnackbars::shortSnackbar(success);
    co_return true;
}

QCoro::Task<> LearningPathController::reorderBlocks(int from, int to) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    // A copy and not a reference, because the blocks are rearranged below before the state is set.
    std::optional<PlanResolvedStructure> s = service_->state(purpose).activeStructure.peek();
    if (!active || !s || from == to) co_return;
    // A platform plan is not edited in place; the user is offered a copy instead. No follow-up is
    // passed, so the move itself is not repeated on the copy.
    if (!active->isCustom()) {
        QCoro::Task<> offer = offerEditableCopy();
        co_await std::move(offer);
        co_return;
    }
    QList<PlanBlock> blocks = s->blocks;
    if (from < 0 || from >= blocks.size() || to < 0 || to >= blocks.size()) co_return;
    // to is the index the block has once the move is done. Moving 0 to 2 in A B C D first leaves B
    // C D, then inserts at 2 for B C A D.
    const PlanBlock moved = blocks.takeAt(from);
    blocks.insert(to, moved);
    // Positions count from 1 while list indexes count from 0, and the whole list is renumbered
    // because a move shifts the blocks in between.
    for (int i = 0; i < blocks.size(); ++i) blocks[i].position = i + 1;
    // Shown at once; the server's answer follows.
    s->blocks = blocks;
    service_->setActiveStructure(*s, purpose);
    isSavingOrder = true;
    auto service = service_;
    const qint64 planId = active->id;
    const LearningPathPurpose p = purpose;
    QCoro::Task<Result<PlanResolvedStructure>> saving = saveBlocks(planId, selectorsOf(blocks));
    const Result<PlanResolvedStructure> saved = co_await std::move(saving);
    // Cleared before the result is looked at, so a failed save does not leave the order marked as
    // saving.
    isSavingOrder = false;
    if (!saved) {
        GetSnackbars::shortSnackbar(saved.error().userMessage());
        // The new order is already on show, so a failed save has to replace it with a fresh load.
        // It is not awaited, as nothing here follows it.
        service->loadPlanStructure(planId, p);  // back to the server's order
    }
}

// Moves a stage by step places through reorderBlocks(). A target outside the list does nothing:
// index 0 with step -1 gives -1 and ends here. The size is taken before the wait, so the reference
// into the state is not used after it.
QCoro::Task<> LearningPathController::moveBlock(int index, int step) {
    auto alive = keepAlive();
    const std::optional<PlanResolvedStructure>& s = service_->state(purpose).activeStructure.peek();
    const int n = s ? int(s->blocks.size()) : 0;
    const int to = index + step;
    if (index < 0 || index >= n || to < 0 || to >= n) co_return;
    QCoro::Task<> reordering = reorderBlocks(index, to);
    co_await std::move(reordering);
}

QCoro::Task<> LearningPathController::removeBlock(PlanBlock block) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    const std::optional<PlanResolvedStructure> s = service_->state(purpose).activeStructure.peek();
    if (!active || !s) co_return;
    if (!active->isCustom()) {
        QCoro::Task<> offer = offerEditableCopy();
        co_await std::move(offer);
        co_return;
    }
    // A block without a selector cannot be named in the list that is saved, so there is nothing to
    // remove it by.
    if (!block.selector()) co_return;
    // Counted before removal: with one stage left the request is refused, so the plan keeps at
    // least one.
    if (s->blocks.size() < 2) {
        GetSnackbars::shortSnackbar(kLastStage);
        co_return;
    }
    QList<PlanBlock> kept;
    // Matched by key and not by position, so the right block goes even if the list has been
    // reordered since the caller took its copy.
    for (const PlanBlock& b : s->blocks)
        if (b.key() != block.key()) kept.append(b);
    QCoro::Task<bool> saving =
        saveWithMessage(selectorsOf(kept), QStringLiteral("أُزيلت «") + block.title + QStringLiteral("» من رحلتك"));
    co_await std::move(saving);
}

// Opens the topic picker on the active plan. The picker's callbacks read the plan state live and
// save each change as it is made, so closing the sheet has nothing left to commit.
QCoro::Task<> LearningPathController::openAddStagePicker() {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    if (!active) co_return;
    if (!active->isCustom()) {
        // Not waited for: the picker opens on the copy once it exists.
        std::function<QCoro::Task<>()> then = [this]() -> QCoro::Task<> {
            // offerEditableCopy() holds the controller and runs this only after a copy was made,
            // so a plain this is enough. The second pass checks isCustom() again before it opens
            // the sheet.
            QCoro::Task<> opening = openAddStagePicker();
            co_await std::move(opening);
        };
        offerEditableCopy(then);
        co_return;
    }
    auto& registry = platform::Registry::instance();
    const QString tag = addStagePickerTag();
    // The catalog controller is created once per tag and found again at later openings for as long
    // as it stays registered.
    if (!registry.isRegistered<LearningPathBuilderController>(tag))
        registry.put(std::make_shared<LearningPathBuilderController>(service_, purpose), tag);
    std::shared_ptr<LearningPathBuilderController> catalog = registry.findShared<LearningPathBuilderController>(tag);
    // Each input reads the plan's selectors when it is called, tracked, so the marks follow every save.
    QPointer<LearningPathController> self(this);
    // Uses get() where currentSelectors() uses peek(): with an untracked read the marks would not
    // follow a save.
    auto selectors = [self]() -> QList<PlanBlockSelector> {
        if (!self) return {};
        const std::optional<PlanResolvedStructure>& s = self->service_->state(self->purpose).activeStructure.get();
        return s ? selectorsOf(s->blocks) : QList<PlanBlockSelector>();
    };
    TopicPickerCallbacks callbacks;
    // A topic is picked by a stage of its own or by a stage for its whole type. With a stage for
    // type 4, topic 9 of type 4 shows as picked although no stage names it.
    callbacks.isPicked = [selectors](const RootTopicItemModel& t) {
        const QList<PlanBlockSelector> s = selectors();
        return s.contains(PlanBlockSelector::topic(t.id)) || s.contains(PlanBlockSelector::topicType(t.typeId));
    };
    // Only a whole-type stage counts here; adding the topics of a type one by one does not mark
    // the type.
    callbacks.isTypePicked = [selectors](qint64 typeId) { return selectors().contains(PlanBlockSelector::topicType(typeId)); };
    // The task is not awaited. addStages() takes its topics by value and holds the controller, so
    // it goes on after the callback has returned.
    callbacks.onAdd = [self](const RootTopicItemModel& t) {
        if (self) self->addStages({t});
    };
    callbacks.onAddMany = [self](const QList<RootTopicItemModel>& topics) {
        if (self) self->addStages(topics);
    };
    callbacks.onAddType = [self](const TypeSelection& selection) {
        if (self) self->addTypeStage(selection);
    };
    callbacks.onRemove = [self](const RootTopicItemModel& t) {
        if (self) self->removeStage(t);
    };
    // The number of the stage that covers the topic, counting from 1, or null if none does. With
    // stages topic 5 and then type 2, topic 9 of type 2 gets 2. The first match wins.
    callbacks.orderOf = [self](const RootTopicItemModel& t) -> std::optional<int> {
        if (!self) return std::nullopt;
        const std::optional<PlanResolvedStructure>& s = self->service_->state(self->purpose).activeStructure.get();
        if (!s) return std::nullopt;
        const PlanBlockSelector own = PlanBlockSelector::topic(t.id);
        const PlanBlockSelector whole = PlanBlockSelector::topicType(t.typeId);
        for (int i = 0; i < s->blocks.size(); ++i)
            if (const std::optional<PlanBlockSelector> b = s->blocks[i].selector(); b && (*b == own || *b == whole)) return i + 1;
        return std::nullopt;
    };
    // The number of stages and the roots they cover, both 0 without a structure. Remaining roots
    // are not part of the second number.
    callbacks.summary = [self]() -> std::pair<int, qint64> {
        if (!self) return {0, 0};
        const std::optional<PlanResolvedStructure>& s = self->service_->state(self->purpose).activeStructure.get();
        return s ? std::pair<int, qint64>{int(s->blocks.size()), s->coveredRootsCount} : std::pair<int, qint64>{0, 0};
    };
    showTopicPickerSheet(catalog, callbacks);
}

// Has no isCustom() test of its own, because the picker that calls it opens only on a custom plan.
QCoro::Task<> LearningPathController::addStages(QList<RootTopicItemModel> topics) {
    auto alive = keepAlive();
    if (!plan() || !structure()) co_return;
    const QList<PlanBlockSelector> current = currentSelectors();
    QList<RootTopicItemModel> kept;
    // Drops topics the plan already covers, directly or through their type. With stages topic 1
    // and type 4, adding topic 1, topic 2 and a topic of type 4 leaves only topic 2.
    for (const RootTopicItemModel& t : topics)
        if (!current.contains(PlanBlockSelector::topic(t.id)) && !current.contains(PlanBlockSelector::topicType(t.typeId)))
            kept.append(t);
    // Nothing new means no request, only a message.
    if (kept.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("هذه المراحل موجودة في رحلتك أصلاً"));
        co_return;
    }
    // New stages go at the end, so the order the user has arranged stays as it is.
    QList<PlanBlockSelector> next = current;
    for (const RootTopicItemModel& t : kept) next.append(PlanBlockSelector::topic(t.id));
    // One added stage is named in the message; several are given as a counted phrase.
    const QString message = kept.size() == 1 ? QStringLiteral("أُضيفت «") + kept.first().topic + QStringLiteral("» إلى رحلتك")
                                             : QStringLiteral("أُضيفت ") + arabicCount(kept.size(), nouns::stage()) + QStringLiteral(" إلى رحلتك");
    QCoro::Task<bool> saving = saveWithMessage(next, message);
    co_await std::move(saving);
}

// Replaces the type's single topics with one stage. From topics 1, 2, 7 and a type 3 that holds 1
// and 2, the saved list is topic 7, then type 3.
QCoro::Task<> LearningPathController::addTypeStage(TypeSelection selection) {
    auto alive = keepAlive();
    if (!plan() || !structure()) co_return;
    const QList<PlanBlockSelector> current = currentSelectors();
    const PlanBlockSelector whole = PlanBlockSelector::topicType(selection.typeId);
    if (current.contains(whole)) {
        GetSnackbars::shortSnackbar(QStringLiteral("«") + selection.name + QStringLiteral("» موجودة في خطتك أصلاً"));
        co_return;
    }
    // The type's topics give way to the one stage of the whole type, at the end.
    QList<PlanBlockSelector> next;
    for (const PlanBlockSelector& s : current) {
        // The kind is checked along with the id, since a whole-type stage can carry the same
        // number as a topic.
        const bool ofType = s.sourceType == BlockSourceType::topic && selection.topicIds.contains(s.refId);
        if (!ofType) next.append(s);
    }
    next.append(whole);
    QCoro::Task<bool> saving = saveWithMessage(next, QStringLiteral("أُضيفت «") + selection.name + QStringLiteral("» كمرحلة واحدة"));
    co_await std::move(saving);
}

// The picker's counterpart to removeBlock(): it starts from a topic and has to find the stage by
// selector.
QCoro::Task<> LearningPathController::removeStage(RootTopicItemModel topic) {
    auto alive = keepAlive();
    if (!plan() || !structure()) co_return;
    const QList<PlanBlockSelector> current = currentSelectors();
    const PlanBlockSelector own = PlanBlockSelector::topic(topic.id);
    // A topic that a whole-type stage covers has no stage of its own to remove.
    if (!current.contains(own)) co_return;
    // Tested after the lookup, so the last-stage message appears only for a topic that really has
    // a stage here.
    if (current.size() < 2) {
        GetSnackbars::shortSnackbar(kLastStage);
        co_return;
    }
    QList<PlanBlockSelector> next = current;
    next.removeAll(own);
    QCoro::Task<bool> saving = saveWithMessage(next, QStringLiteral("أُزيلت «") + topic.topic + QStringLiteral("» من رحلتك"));
    co_await std::move(saving);
}

// Adds the remaining roots to the plan or takes them out. The tests before the save return without
// a message when there is nothing to change, when the purpose does not allow it, or while an
// earlier change is still being saved.
QCoro::Task<> LearningPathController::setIncludeRemaining(bool include) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    const std::optional<PlanResolvedStructure> s = service_->state(purpose).activeStructure.peek();
    // isUpdatingRemaining is set before the wait below, so a second tap during the save ends here.
    if (!active || !s || isUpdatingRemaining.peek()) co_return;
    if (s->remaining.has_value() == include) co_return;
    // Keeps a review plan without stages from losing the only thing it has.
    if (!include && !canExcludeRemaining()) co_return;
    if (include && purpose == LearningPathPurpose::review) co_return;
    if (!active->isCustom()) {
        // Repeats the request on the copy. For a learn plan cloneActivePlan() asks for the same
        // remaining setting as the original, so the change is still to be made, and the repeat
        // goes through the same tests again.
        std::function<QCoro::Task<>()> then = [this, include]() -> QCoro::Task<> {
            QCoro::Task<> again = setIncludeRemaining(include);
            co_await std::move(again);
        };
        QCoro::Task<> offer = offerEditableCopy(then);
        co_await std::move(offer);
        co_return;
    }
    isUpdatingRemaining = true;
    auto service = service_;
    QCoro::Task<Result<PlanResolvedStructure>> saving = service->setIncludeRemaining(active->id, include, purpose);
    const Result<PlanResolvedStructure> saved = co_await std::move(saving);
    // Reset before the result is examined, so a failure does not block later changes.
    isUpdatingRemaining = false;
    if (!saved) {
        GetSnackbars::shortSnackbar(saved.error().userMessage());
        co_return;
    }
    GetSnackbars::shortSnackbar(include ? QStringLiteral("عادت الجذور المتبقية خاتمةً لرحلتك")
                                        : QStringLiteral("أُخرجت الجذور المتبقية من رحلتك"));
}

// Asks through a sheet whether to make an editable copy, and runs then only if one was made and
// the controller is still open. An empty then is allowed: the copy is announced and nothing
// follows.
QCoro::Task<> LearningPathController::offerEditableCopy(std::function<QCoro::Task<>()> then) {
    auto alive = keepAlive();
    const std::optional<LearningPlan> original = plan();
    if (!original) co_return;
    // Handed to the sheet, which decides if the copy is made. Capturing this holds good because
    // alive keeps the controller until the sheet has been waited for.
    std::function<QCoro::Task<bool>()> clone = [this]() -> QCoro::Task<bool> {
        QCoro::Task<bool> cloning = cloneActivePlan();
        const bool made = co_await std::move(cloning);
        co_return made;
    };
    QCoro::Task<bool> sheet = showCloneJourneySheet(clone, purpose == LearningPathPurpose::review, *original);
    const bool made = co_await std::move(sheet);
    if (!made || isClosed()) co_return;
    // Read again after the sheet, since the copy may carry a different name; the original's name
    // serves if no plan is active.
    const std::optional<LearningPlan> now = plan();
    GetSnackbars::shortSnackbar(QStringLiteral("صارت «") + (now ? now->name : original->name) +
                                QStringLiteral("» رحلتك — عدّلها كما تشاء"));
    // A coroutine lambda reads its captures from the lambda object, so then has to outlive the
    // task it returns. As a by-value parameter it stays in this frame until the wait is over.
    if (then) {
        QCoro::Task<> after = then();
        co_await std::move(after);
    }
}

// Creates a custom plan with the active plan's stages in the same order, then loads its structure.
// Returns false when there is nothing loaded to copy, no stage to copy for learn, or no plan was
// created.
QCoro::Task<bool> LearningPathController::cloneActivePlan() {
    auto alive = keepAlive();
    const std::optional<LearningPlan> active = plan();
    const std::optional<PlanResolvedStructure> s = service_->state(purpose).activeStructure.peek();
    if (!active || !s) co_return false;
    QList<PlanBlockSelector> selectors;
    for (const PlanBlock& b : s->blocks) {
        // Each kind of stage needs its own id, and a block whose id is missing is left out of the
        // copy.
        if (b.sourceType == BlockSourceType::topicType && b.topicTypeId) selectors.append(PlanBlockSelector::topicType(*b.topicTypeId));
        else if (b.sourceType == BlockSourceType::topic && b.rootTopicId) selectors.append(PlanBlockSelector::topic(*b.rootTopicId));
    }
    // Only learn is refused here: a review plan without stages can still consist of the remaining
    // roots.
    if (selectors.isEmpty() && purpose == LearningPathPurpose::learn) {
        GetSnackbars::shortSnackbar(QStringLiteral("هذه الرحلة بلا مراحل يمكن نسخها"));
        co_return false;
    }
    // Follows the rule of saveBlocks() for review: no stages gives true, any stage gives false. A
    // learn copy takes over what the original has.
    const bool includeRemaining = purpose == LearningPathPurpose::review ? selectors.isEmpty() : s->remaining.has_value();
    auto service = service_;
    const LearningPathPurpose p = purpose;
    QCoro::Task<Result<std::optional<LearningPlan>>> creating =
        service->createCustomPlan(selectors, includeRemaining, cloneNameFor(*active), p);
    const Result<std::optional<LearningPlan>> created = co_await std::move(creating);
    if (!created) {
        GetSnackbars::shortSnackbar(created.error().userMessage());
        co_return false;
    }
    if (!*created) co_return false;
    // Awaited so that the structure has been asked for and answered before then runs, since steps
    // such as setIncludeRemaining() return at once without one. The result is not checked: the
    // copy exists either way, so the answer stays true.
    QCoro::Task<Result<PlanResolvedStructure>> loading = service->loadPlanStructure((*created)->id, p);
    co_await std::move(loading);
    co_return true;
}

}  // namespace app
