#pragma once
// The bottom room that floating chrome takes over the root index: how far a list scrolls past
// its last row and where a floating pager sits.

#include "app/infrastructure/layout/shell_insets.h"

class QWidget;

namespace app {

struct IndexInsets {
    ShellInsetsData shell;
    double listBottom = 0;
    double pagerBottom = 0;

    // The phone dock floats over the content.
    bool hasFloatingNav() const { return shell.bottomNav > 0; }

    // Outside the shell a standalone screen has no chrome; the roots tab assumes the phone dock.
    static IndexInsets of(const QWidget* context, bool standalone);
    bool operator==(const IndexInsets&) const = default;
};

}  // namespace app
