#pragma once
// How each tools section looks wherever it is named (the section tabs, the app bar, the gateway's
// medallions, the section pages): its title, its line of description, its two accents, the
// glow of its orbiting dot and its outline icon; and the order the board lays the sections in.

#include "app/infrastructure/deep_links/deep_link_target.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <array>
#include <optional>

namespace app {

struct ToolsSectionStyle {
    QString title;
    QString subtitle;
    QColor accent;
    QColor accentDeep;
    std::optional<QColor> glow;
    QString iconName;  // an outline icon of assets/icons

    QString iconPath() const;
    QPixmap icon(const QColor& color, int size, qreal dpr = 1.0) const;
};

const ToolsSectionStyle& toolsSectionStyle(ToolsSection section);

// The ink of the challenges page's controls and title.
inline const QColor kChallengesInk = QColor::fromRgba(0xFFF7ECD7);

// The board's order, which the tabs and the keyboard cycle follow; it differs from the order
// of the sections themselves (challenges comes before the Muslim tools here).
inline constexpr std::array<ToolsSection, 4> kBoardOrder{ToolsSection::progress, ToolsSection::learning,
                                                        ToolsSection::challenges, ToolsSection::muslimTools};
int boardIndexOf(ToolsSection section);
// The section `step` places away in the board's order, wrapping over the four.
ToolsSection boardStep(ToolsSection from, int step);

}  // namespace app
