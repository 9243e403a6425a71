#pragma once
// The bottom block shared by the roots, tools and reader drawers: the drawer's slider cards,
// the About, Settings and (signed out) sign-in rows, and the assistant banner.

#include "app/presentation/main/widgets/shell_destinations.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace app {

struct ThemeData;

class DrawerFooter : public QWidget {
    Q_OBJECT
public:
    // A row
    static constexpr int kIconSize = 24;
    static constexpr int kRowHeight = 48;
    static constexpr int kRowGap = 16, kRowSide = 16;
    // The banner
    static constexpr int kBannerGap = 8;
    static constexpr double kBannerRadius = 4;

    // The icons' and the active slider dot's colour, read from the theme at paint time.
    using ColorOf = std::function<QColor(const ThemeData&)>;
    // sliderSlug: "roots-drawer", "tools-drawer" or "quran-drawer".
    DrawerFooter(ColorOf color, QString sliderSlug, QWidget* parent = nullptr);

    // One row: the destination's icon in `color`, its label, its action on tap.
    static QAbstractButton* tile(const ShellDestination& destination, ColorOf color);

private:
    void rebuildRows();
    ColorOf color_;
    QVBoxLayout* rows_;
};

}  // namespace app
