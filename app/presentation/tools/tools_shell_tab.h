#pragma once
// The tools tab as the shell sees it: sections, groups and the competition go through the tools
// controller. The tab's own page (the board and the gateway) is not part of the app yet, so the
// shell still shows the page that says so; opening a section pushes the section's page.

#include "app/presentation/main/controllers/shell_tabs.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace app {

class ToolsController;

class ToolsShellTab final : public ShellToolsTab {
public:
    QWidget* makePage() override;
    std::optional<ToolsSection> currentSection() const override;
    void openSection(ToolsSection section) override;
    QCoro::Task<> refreshGroupsIfStale() override;
    const platform::Rx<bool>& competitionLoaded() const override;
    void openCompetitionTopicsSheet() override;
    bool hasBoardOnScreen() const override;

private:
    // Follows the competition of the controller made last (it is made again after removal).
    void follow(ToolsController* controller) const;

    struct Followed {
        platform::Rx<bool> loaded{false};
        QPointer<ToolsController> controller;
    };
    std::shared_ptr<Followed> followed_ = std::make_shared<Followed>();
};

}  // namespace app
