/*
 * Connects the group feature's sheets, picker, lens and pages to the ports and page factories that
 * other features call. The port classes here hold no state: each forwards its calls to a free
 * function of the groups or root index code, passing results back where there are any.
 * registerGroupPorts fills only the slots that are still empty, so running it again changes
 * nothing and an earlier registration stays in force.
 */
#include "app/presentation/groups/group_ports.h"

#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/widgets/add_root_to_group.sheet.h"
#include "app/presentation/groups/widgets/group_list.sheet.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/groups/groups_learning_hub.screen.h"
#include "app/presentation/groups/root_groups_browse.screen.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/presentation/shared/roots/root_list_sheets_port.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

class GroupSheetOpener final : public GroupSheetPort {
public:
    // Opens the sheet limited to hand-picked roots. A false result is not proof that the learner
    // cancelled, since showGroupSheet also gives false at once while another group sheet is shown.
    QCoro::Task<bool> showNewCustomGroup(QStringList initialRoots) override {
        GroupSheetOptions options;
        options.customRootsOnly = true;
        options.initialRoots = std::move(initialRoots);
        auto showing = showGroupSheet(options);
        const bool saved = co_await std::move(showing);
        co_return saved;
    }
};

class AddRootToGroupPicker final : public AddRootToGroupPort {
public:
    void showPicker(const QString& root, bool review) override { showAddRootToGroupPickerSheet(root, review); }
};

// The root index's lens, when the root index controller is about.
class RootIndexLens final : public UserGroupsLensPort {
public:
    QCoro::Task<> refreshUserGroups() override {
        auto refreshing = refreshRootIndexUserGroups();
        co_await std::move(refreshing);
    }
};

// The root page's list sheets.
class RootListSheets final : public RootListSheetsPort {
public:
    void showRootList(QString title, QList<RootModel> rows, std::optional<QString> currentRoot,
                      std::function<void(const RootModel&)> open) override {
        showRootListSheet(std::move(title), std::move(rows), std::move(currentRoot), std::move(open));
    }
    void showTopicRoots(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                        std::function<void(const RootModel&, const QList<RootModel>&)> open) override {
        showTopicRootsSheet(std::move(topic), std::move(currentRoot), std::move(open));
    }
    std::function<void()> learnAction(QString title, QList<RootModel> roots) override {
        return learnRootsAction(std::move(title), std::move(roots));
    }
};

}  // namespace

void registerRootListSheets(platform::Registry& registry) {
    // The check lets this run alone and again through registerGroupPorts, in either order, with
    // the first registration kept.
    if (!registry.isRegistered<RootListSheetsPort>()) registry.put<RootListSheetsPort>(std::make_shared<RootListSheets>());
}

void registerGroupPorts(platform::Registry& registry) {
    RootGroupsPages& pages = rootGroupsPages();
    // The factory returns a screen without a parent, so whoever calls it has to take ownership.
    if (!pages.learningHub) pages.learningHub = [] { return new GroupsLearningHubScreen; };
    if (!pages.browse)
        pages.browse = [](QString title, QList<RootGroupBrowseEntry> entries, QColor accent, std::optional<DifferenceType> type) {
            // The factory's accent is a plain QColor, so an invalid colour stands for none and
            // becomes nullopt here; a valid one is passed on as it is.
            return new RootGroupsBrowseScreen(std::move(title), std::move(entries),
                                              accent.isValid() ? std::optional<QColor>(accent) : std::nullopt, type);
        };
    if (!registry.isRegistered<GroupSheetPort>()) registry.put<GroupSheetPort>(std::make_shared<GroupSheetOpener>());
    if (!registry.isRegistered<AddRootToGroupPort>())
        registry.put<AddRootToGroupPort>(std::make_shared<AddRootToGroupPicker>());
    if (!registry.isRegistered<UserGroupsLensPort>()) registry.put<UserGroupsLensPort>(std::make_shared<RootIndexLens>());
    registerRootListSheets(registry);
}

}  // namespace app
