#pragma once
// The tools tab as the shell sees it: its page (the board or the gateway), and the sections,
// sections, which go through the tools controller, and the groups and competition, which go to
// their services.

#include "app/presentation/main/shell.open.h"

#include <QObject>

#include <memory>

namespace app {

class CompetitionService;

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
    // Follows the competition of the service registered last (it may be registered again).
    void follow(const std::shared_ptr<CompetitionService>& service) const;

    struct Followed {
        platform::Rx<bool> loaded{false};
        std::weak_ptr<CompetitionService> service;
    };
    std::shared_ptr<Followed> followed_ = std::make_shared<Followed>();
};

}  // namespace app
