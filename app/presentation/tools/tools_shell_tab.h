#pragma once
// The tools tab as the shell sees it: its page (the board or the gateway), and the sections,
// groups and competition, which go through the tools controller.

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
