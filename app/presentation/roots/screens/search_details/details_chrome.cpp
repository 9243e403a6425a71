/*
 * Turns the safe area and the shell's insets into the page's spacing: of() reads the current
 * values for a screen, and compute() works from its arguments alone, with fixed fallbacks where
 * there are no insets.
 */
#include "app/presentation/roots/screens/search_details/details_chrome.h"

#include <algorithm>

namespace app {

namespace {
constexpr double kDockClearanceOutside = 84;
constexpr double kDockGap = 8;
constexpr double kCapsuleLift = 14;
constexpr double kTopBandWithoutInsets = 48;
constexpr double kTopSpace = 16;
constexpr double kSearchChrome = 74;  // the floating search field, when the shell shows no rail
}  // namespace

DetailsChrome DetailsChrome::compute(bool inShell, const std::optional<ShellInsetsData>& insets,
                                     const QMarginsF& safeArea, double phoneDockBottom) {
    DetailsChrome c;
    c.phoneDock = inShell && (!insets || insets->bottomNav > 0);
    // With bottomNav 60 and dockBottom 90 the clearance is max(60, 90 - 8) = 82; without a bottom
    // nav it is 0.
    if (!insets) c.dockClearance = kDockClearanceOutside;
    else c.dockClearance = insets->bottomNav > 0 ? std::max(insets->bottomNav, insets->dockBottom - kDockGap) : 0;
    if (c.phoneDock) c.capsuleBottom = insets ? insets->dockBottom : phoneDockBottom;
    else c.capsuleBottom = safeArea.bottom() + kCapsuleLift;
    c.safeBottom = safeArea.bottom();
    if (inShell) {
        const bool rail = insets && insets->hasRail;
        // In a shell without insets, a safe top of 24 gives 24 + 48 + 16 + 74 = 162.
        c.topGap = safeArea.top() + (insets ? insets->top : kTopBandWithoutInsets) + kTopSpace + (rail ? 0 : kSearchChrome);
    }
    return c;
}

DetailsChrome DetailsChrome::of(const QWidget* screen, bool inShell) {
    return compute(inShell, ShellInsets::maybeOf(screen), WindowInsets::viewPadding().peek(),
                   ShellInsets::phoneDockBottom(screen));
}

}  // namespace app
