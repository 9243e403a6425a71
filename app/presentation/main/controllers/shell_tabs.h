#pragma once
// What the main shell needs of its two tab pages and their controllers. The roots tab and the
// tools tab are features of their own; until one registers its implementation the shell hosts
// a page that says the tab is still to come.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

namespace app {

class ShellRootsTab {
public:
    virtual ~ShellRootsTab() = default;
    // The tab's page; the shell asks once and keeps it.
    virtual QWidget* makePage() = 0;

    virtual bool isIndexOpen() const = 0;
    virtual void setIndexOpen(bool open) = 0;
    virtual bool hasRootResult() const = 0;
    virtual bool canGoBackInRoots() const = 0;
    // Undoes the last step inside the tab; whether it did anything.
    virtual bool goBackInRoots() = 0;
    virtual void openIndex() = 0;
    // Back to the empty home: history emptied, index closed, field emptied, filters reset.
    virtual void clearSearch() = 0;
    virtual QCoro::Task<> search(QString root, WordCategory category) = 0;
    virtual QCoro::Task<> searchRootById(qint64 rootId) = 0;
    // Opens the suggestions of the tab's search field when the field is built and they are shut.
    virtual void openSearchSuggestions() = 0;
    virtual QCoro::Task<> showDailyHarvestSheet() = 0;
};

class ShellToolsTab {
public:
    virtual ~ShellToolsTab() = default;
    virtual QWidget* makePage() = 0;

    virtual std::optional<ToolsSection> currentSection() const = 0;
    virtual void openSection(ToolsSection section) = 0;
    virtual QCoro::Task<> refreshGroupsIfStale() = 0;
    // Whether a competition is loaded, or its load failed (the tools menus offer it then; the row
    // loads it again).
    virtual const platform::Rx<bool>& competitionLoaded() const = 0;
    virtual void openCompetitionTopicsSheet() = 0;
    // Whether a tools board is on screen.
    virtual bool hasBoardOnScreen() const = 0;
};

// The stand-ins while the tabs are not built: their pages say so, and their operations are the
// ones of an empty tab (nothing to go back to, no result, no sections).
class PendingRootsTab final : public ShellRootsTab {
public:
    QWidget* makePage() override;
    bool isIndexOpen() const override { return indexOpen_; }
    void setIndexOpen(bool open) override { indexOpen_ = open; }
    bool hasRootResult() const override { return false; }
    bool canGoBackInRoots() const override { return false; }
    bool goBackInRoots() override { return false; }
    void openIndex() override {}
    void clearSearch() override { indexOpen_ = false; }
    QCoro::Task<> search(QString root, WordCategory category) override;
    QCoro::Task<> searchRootById(qint64 rootId) override;
    void openSearchSuggestions() override {}
    QCoro::Task<> showDailyHarvestSheet() override;

private:
    bool indexOpen_ = false;
};

class PendingToolsTab final : public ShellToolsTab {
public:
    QWidget* makePage() override;
    std::optional<ToolsSection> currentSection() const override { return section_; }
    void openSection(ToolsSection section) override { section_ = section; }
    QCoro::Task<> refreshGroupsIfStale() override;
    const platform::Rx<bool>& competitionLoaded() const override { return competition_; }
    void openCompetitionTopicsSheet() override {}
    bool hasBoardOnScreen() const override { return false; }

private:
    std::optional<ToolsSection> section_;
    platform::Rx<bool> competition_{false};
};

}  // namespace app
