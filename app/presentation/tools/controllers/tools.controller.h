#pragma once
// The tools tab's state: the section shown, the signed-in user's root groups and the current
// learning competition, and the one way a tools section is opened (the board switches when it is
// on screen under "/main", otherwise the section's page is pushed). Group and competition fetches
// are numbered: only the newest answer applies, and the loading flag stays up until it arrives.

#include "app/data/models/competition.model.h"
#include "app/data/models/group.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace app {

class AuthService;
class GroupService;

class ToolsController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kGroupsStaleUs = 60'000'000;

    // Either may be null: no groups service fetches nothing, no session counts as signed out.
    ToolsController(std::shared_ptr<GroupService> groupService, std::shared_ptr<AuthService> auth);
    ~ToolsController() override;
    // The registered controller, or null.
    static ToolsController* to();

    platform::Rx<ToolsSection> currentSection{ToolsSection::progress};
    platform::RxList<GroupModel> groups;
    platform::Rx<bool> isLoadingGroups{false};
    // The newest group fetch's failure, until one succeeds: the list is then not known.
    platform::Rx<std::optional<Failure>> groupsFailure;
    // Present only while the competition has at least one topic.
    platform::Rx<std::optional<CompetitionModel>> competition;
    // Why the newest competition load failed (none once one answers): where the competition is
    // shown, a retry stands in its place.
    platform::Rx<std::optional<Failure>> competitionFailure;

    // When the last successful group fetch ended; cleared by a failed one and by signing out.
    std::optional<QDateTime> lastGroupsFetchAt() const { return lastGroupsFetchAt_; }
    // The groups of the signed-in user (while signed out: the groups without a user).
    QList<GroupModel> userGroups() const;
    int userTargetGroupsCount() const;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> fetchGroups();
    // Fetches unless a fetch runs or the last one succeeded less than a minute ago.
    QCoro::Task<> refreshGroupsIfStale();
    QCoro::Task<> loadCompetition();
    void openSection(ToolsSection section);
    // The loaded competition's topics; nothing without a competition or a competition page. After
    // a failed load it loads again and opens what comes, or says why nothing did.
    void openCompetitionTopicsSheet();

    // Tools boards on screen: a board counts itself while it is mounted.
    static int mountedBoards();
    static void boardMounted();
    static void boardUnmounted();

    // The page of one competition's topics, given by the competitions feature when it is built.
    using CompetitionPageBuilder = std::function<QWidget*(const CompetitionModel&)>;
    static void setCompetitionPageBuilder(CompetitionPageBuilder builder);

private:
    QCoro::Task<> reloadAndOpenCompetition();
    bool signedIn() const;
    std::optional<qint64> userId() const;
    void forgetUser();

    std::shared_ptr<GroupService> groupService_;
    std::shared_ptr<AuthService> auth_;
    std::optional<QDateTime> lastGroupsFetchAt_;
    quint64 groupsRequest_ = 0;
    quint64 competitionRequest_ = 0;
    QMetaObject::Connection signInWatcher_;
};

}  // namespace app
