#pragma once
// The shell's verbs for the screens it hosts: the bottom bar shown or hidden, the tab in front,
// the reader opened over the shell, a root searched in the roots tab, a tools section opened in
// the tools tab, and the shell's back step. Before the shell is made each does nothing, and the
// observables read null.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "platform/registry/rx.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

enum class ShellTab { roots, tools };
// "ShellTab.roots", "ShellTab.tools".
QString shellTabName(ShellTab tab);

// The named values of a reader launch.
struct MushafLaunch {
    QString verseKey;
    std::optional<int> page;
    bool openColoringSheet = false;
    std::optional<int> coloringTab;
    bool keepsPlace = false;
};

const platform::Rx<bool>* shellNavBarVisible();
void setShellNavBarVisible(bool visible);
const platform::Rx<ShellTab>* shellCurrentTab();
void changeShellTab(ShellTab tab);
// Returns at once.
void shellPushMushaf(QString source, MushafLaunch launch = {});
// False before the shell is made: nothing was done.
bool shellBackPress();
// In the roots tab, which comes to the front.
QCoro::Task<> shellSearchRoot(QString root, WordCategory category);
// In the tools tab, which comes to the front.
void shellOpenToolsSection(ToolsSection section);

}  // namespace app
