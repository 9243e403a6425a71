/*
 * Takes the insets of the surrounding shell, or assumed phone values when there is none and the
 * screen is not standalone, then derives the list and pager room from the dock or, without a
 * bottom bar, from the window's padding.
 */
#include "app/presentation/root_index/index_insets.h"

#include <algorithm>

namespace app {

namespace {
constexpr double kAssumedPaneHeader = 48;
constexpr double kListTail = 36;
constexpr double kDockGap = 8;
constexpr double kPagerLift = 14;
}  // namespace

IndexInsets IndexInsets::of(const QWidget* context, bool standalone) {
    IndexInsets out;
    if (const auto shell = ShellInsets::maybeOf(context)) {
        out.shell = *shell;
    } else if (!standalone) {
        out.shell.top = kAssumedPaneHeader;
        out.shell.bottomNav = ShellInsets::kBottomNavHeight;
        out.shell.dockBottom = ShellInsets::phoneDockBottom(context);
        out.shell.hasRail = false;
    }
    if (out.shell.bottomNav > 0) {
        // For example, bottomNav 60 and dockBottom 90 give max(60, 82) + 36 = 118.
        out.listBottom = std::max(out.shell.bottomNav, out.shell.dockBottom - kDockGap) + kListTail;
        out.pagerBottom = out.shell.dockBottom;
    } else {
        const double p = WindowInsets::viewPadding().peek().bottom();
        out.listBottom = kListTail + p;
        out.pagerBottom = p + kPagerLift;
    }
    return out;
}

}  // namespace app
