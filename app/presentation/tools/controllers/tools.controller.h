#pragma once
// The tools tab's state: the section shown, and the one way a tools section is opened (the board
// switches when it is on screen under "/main", otherwise the section's page is pushed). The user's
// groups and the current competition are held by their services.

#include "app/data/models/competition.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace app {

class AuthService;
class CompetitionService;

class ToolsController : public platform::Controller {
    Q_OBJECT
public:
    // Either may be null: no competition service opens no competition, no session counts as
    // signed out.
    ToolsController(std::shared_ptr<CompetitionService> competitions, std::shared_ptr<AuthService> auth);
    ~ToolsController() override;
    // The registered controller, or null.
    static ToolsController* to();

    platform::Rx<ToolsSection> currentSection{ToolsSection::progress};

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

    std::shared_ptr<CompetitionService> competitions_;
    std::shared_ptr<AuthService> auth_;
};

}  // namespace app
