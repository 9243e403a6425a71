/*
 * Holds the state of one group's page: its roots, the rows made from them, the selection and the
 * roots waiting to be added. The list of roots is the source, and updateRootsModel derives the
 * sorted rows from it after each change. Adding and deleting show the new list at once, then
 * sendRoots passes it to the service; if the newest change fails, the last accepted list comes
 * back. Coroutines hold the controller through keepAlive, and those that write its state after a
 * wait first check that it hasn't been closed.
 */
#include "app/presentation/groups/controllers/group_info.controller.h"

#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/root_index/root_index.open.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <algorithm>

namespace app {

GroupInfoController::GroupInfoController(GroupModel group, std::shared_ptr<GroupService> groups, std::shared_ptr<AuthService> auth,
                                         std::shared_ptr<LearningService> learning)
    : groupRx(std::move(group)), groups_(std::move(groups)), auth_(std::move(auth)), learning_(std::move(learning)) {}

GroupInfoController::~GroupInfoController() = default;

std::shared_ptr<platform::Binding> GroupInfoController::binding() {
    return platform::makeBinding([] {
        auto* nav = platform::Nav::tryInstance();
        // Without a navigator or with an argument of another type the group is empty. It then has
        // no id, so onInit treats it as the progress group.
        const QVariant argument = nav ? nav->current().argument : QVariant();
        const GroupModel group = argument.canConvert<GroupModel>() ? argument.value<GroupModel>() : GroupModel();
        // The group is captured by value, so the controller gets the argument read when the
        // binding ran, however late the factory is called.
        platform::Registry::instance().lazyPut<GroupInfoController>([group] {
            return std::make_shared<GroupInfoController>(
                group, platform::tryFindShared<GroupService>(),
                platform::tryFindShared<AuthService>(),
                platform::tryFindShared<LearningService>());
        });
    });
}

bool GroupInfoController::isUserGroup() const {
    // Safe form: a group without an owner never counts as the user's, signed in or not.
    if (!auth_ || !auth_->isLoggedIn.get()) return false;
    const std::optional<User>& user = auth_->user.get();
    if (!user || !user->id) return false;
    const GroupModel& g = group();
    return g.id.has_value() && g.userId.has_value() && *g.userId == *user->id;
}

bool GroupInfoController::canEditRoots() const {
    const GroupModel& g = group();
    // A group made from a source, with both type and type id, has a fixed list; with just one of
    // the two it can still be edited.
    return !(g.type.has_value() && g.typeId.has_value());
}

QStringList GroupInfoController::selectedRoots() const {
    QStringList out;
    const QList<RootModel>& rows = rootsModel.get();
    // Positions count rows of the sorted rootsModel, not entries of roots: for roots a, b with
    // counts 1 and 9, position 0 is b. Positions outside the rows are skipped.
    for (int p : selectedIndices.get())
        if (p >= 0 && p < rows.size()) out << rows[p].root.value_or(QString());
    return out;
}

void GroupInfoController::onInit() {
    const GroupModel& g = groupRx.peek();
    const QList<RootModel>* indexRoots = rootIndexRoots();
    const auto fillFromIndex = [this] { roots.assignAll(rootIndexRootTexts()); };
    if (!g.id) fillFromIndex();  // the progress group: every root of the dictionary
    else roots.assignAll(g.rootsOrEmpty());
    // The starting list is what a failed change falls back to until the service accepts a newer
    // one.
    acceptedRoots_ = roots.peek();
    updateRootsModel();
    resolveGroupSourceName();
    // Without the dictionary loaded, rows would have no forms or counts: load it and redraw.
    if (indexRoots && indexRoots->isEmpty()) {
        // The lambda captures nothing and takes what it needs as parameters, because a coroutine
        // copies its parameters into its frame, while captures would die with the temporary lambda
        // at the first wait.
        platform::detach([](GroupInfoController* self, std::shared_ptr<platform::Controller> alive, std::function<void()> refill) -> QCoro::Task<> {
            if (!hasRootIndex()) co_return;
            auto loading = loadRootIndexRoots();
            co_await std::move(loading);
            if (self->isClosed()) co_return;
            // Just the group without an id takes its list from the dictionary, so it is filled
            // again; other groups keep their roots and only have their rows rebuilt.
            if (!self->groupRx.peek().id) {
                refill();
                self->acceptedRoots_ = self->roots.peek();
            }
            self->updateRootsModel();
        }(this, keepAlive(), fillFromIndex));
    }
}

void GroupInfoController::updateRootsModel() {
    // Maps each text to its first entry in the dictionary. The pointers lead into the dictionary's
    // own list, so they must not outlive this call.
    QHash<QString, const RootModel*> byText;
    if (const QList<RootModel>* indexRoots = rootIndexRoots()) {
        byText.reserve(indexRoots->size());
        for (const RootModel& r : *indexRoots)
            if (r.root && !byText.contains(*r.root)) byText.insert(*r.root, &r);
    }
    QList<RootModel> rows;
    rows.reserve(roots.peek().size());
    for (const QString& root : roots.peek()) {
        if (const RootModel* found = byText.value(root)) {
            rows << *found;
        } else {
            // A root the dictionary doesn't know, or one shown before it is loaded, still gets a
            // row with just its text.
            RootModel r;
            r.root = root;
            rows << r;
        }
    }
    // Highest count first; being stable, the sort leaves equal counts in the order of roots: 3, 8,
    // 3 becomes 8, 3, 3 with the earlier 3 still ahead.
    std::stable_sort(rows.begin(), rows.end(), [](const RootModel& a, const RootModel& b) { return a.count > b.count; });
    rootsModel.assignAll(rows);
}

QCoro::Task<> GroupInfoController::resolveGroupSourceName() {
    auto alive = keepAlive();
    // A copy, since the group may be replaced by refreshGroupData during the waits below.
    const GroupModel g = groupRx.peek();
    if (!g.type || !g.typeId) {
        groupSourceName = std::nullopt;
        co_return;
    }
    const QString n = QString::number(*g.typeId);
    if (*g.type == QLatin1String("juz")) {
        groupSourceName = QStringLiteral("الجزء ") + n;
        co_return;
    }
    if (*g.type == QLatin1String("surah")) {
        std::optional<QString> name;
        try {
            if (auto* quran = platform::tryFind<QuranService>()) {
                auto loading = quran->surahs();
                platform::RxList<QuranSurah>* list = co_await std::move(loading);
                if (list)
                    for (const QuranSurah& s : list->peek())
                        if (s.id == *g.typeId) {
                            name = s.name;
                            break;
                        }
            }
        } catch (...) {
            // The numbered name below stands in.
        }
        if (isClosed()) co_return;
        groupSourceName = name ? QStringLiteral("سورة ") + *name : QStringLiteral("سورة رقم ") + n;
        co_return;
    }
    if (*g.type == QLatin1String("topic")) {
        std::optional<QString> title;
        if (auto* index = platform::tryFind<RootIndexService>()) {
            auto loading = index->fetchTopics();
            Result<QList<TopicModel>> topics = co_await std::move(loading);
            // A failed fetch arrives as a value here, not as an exception. It leaves the title
            // empty just as an unknown id does, so type id 5 shows as "موضوع رقم 5".
            if (topics)
                for (const TopicModel& t : *topics)
                    if (t.id == *g.typeId) {
                        title = t.topic;
                        break;
                    }
        }
        if (isClosed()) co_return;
        groupSourceName = title ? QStringLiteral("موضوع: ") + *title : QStringLiteral("موضوع رقم ") + n;
        co_return;
    }
    groupSourceName = std::nullopt;
}

void GroupInfoController::refreshGroupData(const GroupModel& g) {
    groupRx = g;
    roots.assignAll(g.rootsOrEmpty());
    // The fallback has to move with the group, or a later failed change would bring back roots
    // from before the refresh.
    acceptedRoots_ = roots.peek();
    updateRootsModel();
}

QCoro::Task<> GroupInfoController::deleteGroup(std::function<void()> onDeleted) {
    auto alive = keepAlive();
    const std::optional<qint64> id = groupRx.peek().id;
    if (!id || !groups_ || !isUserGroup()) co_return;  // nothing is deleted without an id of the user's
    std::shared_ptr<GroupService> groups = groups_;
    const qint64 groupId = *id;
    // The operation holds its own service pointer and id, so it doesn't reach into the controller.
    std::function<QCoro::Task<Result<void>>()> op = [groups, groupId] { return groups->deleteGroup(groupId); };
    auto deleting = GetSnackbars::loading<Result<void>>(op);
    Result<void> result = co_await std::move(deleting);
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
        co_return;
    }
    // Reached only after a successful delete; on failure the user sees the message and the
    // callback isn't run.
    if (onDeleted) onDeleted();
    if (auto* held = platform::tryFind<GroupService>()) held->loadGroups();
    GetSnackbars::shortSnackbar(QStringLiteral("تم حذف المجموعة بنجاح"));
}

void GroupInfoController::toggleSelectionMode() {
    isSelectionMode = !isSelectionMode.peek();
    // Leaving the mode drops the selection, so the next one starts empty.
    if (!isSelectionMode.peek()) selectedIndices.clear();
}

void GroupInfoController::exitSelectionMode() {
    isSelectionMode = false;
    selectedIndices.clear();
}

void GroupInfoController::toggleSelection(int position) {
    QList<int> list = selectedIndices.peek();
    if (list.contains(position)) list.removeAll(position);
    else list << position;
    selectedIndices.assignAll(list);
}

QStringList GroupInfoController::getRemainingRootsAfterDeletion() const {
    const QStringList gone = selectedRoots();
    QStringList out;
    for (const QString& r : roots.peek())
        if (!gone.contains(r)) out << r;
    return out;
}

QStringList GroupInfoController::deleteSelectedRoots() {
    if (!groupRx.peek().id || !isUserGroup() || !canEditRoots()) return {};
    // Must come first: the selection is positions in the current rows, which updateRootsModel
    // reorders and exitSelectionMode clears. An empty result can mean either a refused change or
    // that no root is left.
    const QStringList remaining = getRemainingRootsAfterDeletion();
    roots.assignAll(remaining);
    updateRootsModel();
    exitSelectionMode();
    sendRoots(remaining);
    updateHeldGroup(remaining);
    return remaining;
}

void GroupInfoController::toggleRootToAdd(const QString& root) {
    QList<QString> list = rootsToAdd.peek();
    if (list.contains(root)) list.removeAll(root);
    else list << root;
    rootsToAdd.assignAll(list);
}

void GroupInfoController::clearRootsToAdd() {
    rootsToAdd.clear();
    searchQuery = QString();
}

QStringList GroupInfoController::addSelectedRoots() {
    if (!groupRx.peek().id || !isUserGroup() || !canEditRoots()) return {};
    QStringList next = roots.peek();
    for (const QString& r : rootsToAdd.peek())
        if (!next.contains(r)) next << r;
    roots.assignAll(next);
    updateRootsModel();
    clearRootsToAdd();
    sendRoots(next);
    updateHeldGroup(next);
    return next;
}

QCoro::Task<> GroupInfoController::sendRoots(QStringList next) {
    auto alive = keepAlive();
    if (!groups_) co_return;
    // Numbers each change so that an answer can tell whether a newer one has been sent since.
    const quint64 change = ++rootsChange_;
    // Read without a check: both callers return early for a group without an id.
    const qint64 id = *groupRx.peek().id;
    auto sending = groups_->toggleRootGroup(id, next);  // the service keeps one group's lists in order
    Result<void> result = co_await std::move(sending);
    if (isClosed()) co_return;
    if (result) {
        // Recorded even when a newer change is pending. If list 1 is accepted and list 2 then
        // fails, the page returns to list 1, not to the list before both.
        acceptedRoots_ = next;
        co_return;
    }
    if (change != rootsChange_) co_return;  // a newer list is on its way and decides
    GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
    restoreRoots(acceptedRoots_);
}

void GroupInfoController::restoreRoots(const QStringList& accepted) {
    roots.assignAll(accepted);
    updateRootsModel();
    // The rows were just rebuilt, so selected positions could now point at other roots.
    exitSelectionMode();
    updateHeldGroup(accepted);
}

void GroupInfoController::updateHeldGroup(const QStringList& newRoots) {
    auto* held = platform::tryFind<GroupService>();
    const std::optional<qint64> id = groupRx.peek().id;
    // Takes the edited or restored list to the registered service as well, so its copy of the
    // group follows the page.
    if (held && id) held->replaceRootsLocally(*id, newRoots);
}

std::optional<double> GroupInfoController::getProgressForRoot(const QString& root) const {
    if (!learning_) return std::nullopt;
    const std::optional<QList<ProgressLevel>>& progress = learning_->progress.get();
    // No value covers three cases: no learning service, progress not there yet, and a root without
    // an entry.
    if (!progress) return std::nullopt;
    for (const ProgressLevel& p : *progress)
        if (p.root == root) return p.level;
    return std::nullopt;
}

}  // namespace app
