#pragma once
// The five room values of the root page, computed on every build from the window's safe area and
// the shell's insets (none outside the shell): where the phone dock sits, how much the scroll
// views keep free at their end, where the level capsule floats and the gap above the content.

#include "app/infrastructure/layout/shell_insets.h"

#include <QMarginsF>

#include <optional>

class QWidget;

namespace app {

struct DetailsChrome {
    bool phoneDock = false;
    double dockClearance = 0;
    double capsuleBottom = 0;
    double safeBottom = 0;
    double topGap = 0;

    static DetailsChrome compute(bool inShell, const std::optional<ShellInsetsData>& insets, const QMarginsF& safeArea,
                                 double phoneDockBottom);
    static DetailsChrome of(const QWidget* screen, bool inShell);
    bool operator==(const DetailsChrome&) const = default;
};

}  // namespace app
