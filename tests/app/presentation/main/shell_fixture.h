/*
 * Replaces the shell's two tabs with recorders and holds the environment that a test needs around
 * them. The shell calls the recorders through their interfaces; each call is logged as text or
 * changes a field, and tests set those same fields to steer what the shell sees next. The fixture
 * shares ownership of the recorders with the registry, so a test can inspect them directly.
 * openShell has to run before the controller or the screen is used.
 */
#pragma once
// The shell under test: a navigator root with "/main" and a stand-in reader route, the main
// binding with recording tab implementations, and helpers to size and step it.

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/composition/main.binding.h"
#include "app/presentation/main/main.screen.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

using navtest::settle;

// Records what the shell asks of the roots tab; its state is set by the test.
class RecordingRootsTab final : public app::ShellRootsTab {
public:
    // Calls are kept in order with their arguments in the text, so a test can compare the whole
    // list to prove that nothing else was asked. The query methods leave no entry.
    QStringList calls;
    bool indexOpen = false, rootShown = false, history = false;
    QWidget* makePage() override {
        auto* page = new QLabel(QStringLiteral("roots page"));
        page->setObjectName(QStringLiteral("test.roots"));
        return page;
    }
    bool isIndexOpen() const override { return indexOpen; }
    void setIndexOpen(bool open) override {
        indexOpen = open;
        calls << QStringLiteral("indexOpen=%1").arg(open);
    }
    bool hasRootResult() const override { return rootShown; }
    bool canGoBackInRoots() const override { return history; }
    bool goBackInRoots() override {
        calls << QStringLiteral("goBack");
        // The old flag is returned and then cleared, so a test that sets history gets one
        // successful step back; a second call is still logged but returns false.
        const bool did = history;
        history = false;
        return did;
    }
    void openIndex() override { calls << QStringLiteral("openIndex"); }
    void clearSearch() override {
        calls << QStringLiteral("clearSearch");
        // Clearing resets the whole visible state, so afterwards the tab reports a closed index,
        // no result and nothing to go back to.
        rootShown = indexOpen = history = false;
    }
    QCoro::Task<> search(QString root, app::WordCategory) override {
        calls << QStringLiteral("search ") + root;
        // Nothing is awaited, so the task finishes without suspending and the log entry is its
        // only effect.
        co_return;
    }
    QCoro::Task<> searchRootById(qint64 id) override {
        calls << QStringLiteral("searchById %1").arg(id);
        co_return;
    }
    void openSearchSuggestions() override { calls << QStringLiteral("suggestions"); }
    QCoro::Task<> showDailyHarvestSheet() override {
        calls << QStringLiteral("harvest");
        co_return;
    }
};

class RecordingToolsTab final : public app::ShellToolsTab {
public:
    QStringList calls;
    std::optional<app::ToolsSection> section;
    // Observable, unlike the plain fields: assigning to it notifies the shell, which can then add
    // the competition row while it is open.
    platform::Rx<bool> competition{false};
    QWidget* makePage() override {
        auto* page = new QLabel(QStringLiteral("tools page"));
        page->setObjectName(QStringLiteral("test.tools"));
        return page;
    }
    std::optional<app::ToolsSection> currentSection() const override { return section; }
    void openSection(app::ToolsSection s) override {
        // Opening a section also makes it the current one, so the shell reads back what it asked
        // for.
        section = s;
        calls << QStringLiteral("open ") + app::toolsSectionSlug(s);
    }
    QCoro::Task<> refreshGroupsIfStale() override {
        calls << QStringLiteral("refresh");
        co_return;
    }
    const platform::Rx<bool>& competitionLoaded() const override { return competition; }
    void openCompetitionTopicsSheet() override { calls << QStringLiteral("competition"); }
    bool hasBoardOnScreen() const override { return false; }
};

// The open reader: takes new arguments instead of a second reader being stacked.
class RecordingReader final : public app::MushafArgsHandler {
public:
    QList<app::MushafScreenArgs> handled;
    void handleArgs(const app::MushafScreenArgs& args) override { handled << args; }
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens "/main" at the given size and shows it.
    void openShell(int width, int height = 800);
    void resizeTo(int width, int height = 800);
    // Moves the virtual clock forward in frames, running what falls due.
    void advance(qint64 ms);

    platform::Nav& nav() { return root->nav(); }
    // Dereferences the registered controller without a check, so it is only for use once the shell
    // is open.
    app::MainController& controller() { return *platform::find<app::MainController>(); }
    app::MainScreen* screen() const;
    QStringList routeNames() const;

    // The clock is declared before the scope that installs it and before the root. Members are
    // destroyed in reverse order, so the clock outlives both.
    platform::VirtualClock clock;
    std::unique_ptr<platform::ScopedClock> scopedClock;
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<RecordingRootsTab> roots = std::make_shared<RecordingRootsTab>();
    std::shared_ptr<RecordingToolsTab> tools = std::make_shared<RecordingToolsTab>();
    // Counts how often the reader route's page was built, which shows a reader opened twice even
    // if one has since left the stack.
    int readerPushes = 0;
};

}  // namespace shelltest
