#pragma once
// The places the shell's menus offer (rail, side drawers, drawer footer), defined once so that
// every menu shows the same labels and icons and does the same thing.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace app {

struct ShellDestination {
    QString id;        // "roots.home"; the rail's row key is made from it
    QString iconName;  // an outline icon of assets/icons
    QString label;
    std::optional<QString> railLabel;  // the rail's longer label
    std::function<void()> onTap;

    QPixmap icon(const QColor& color, int size) const;
    QString iconPath() const;
};

using CloseAction = std::function<void()>;

QList<ShellDestination> rootsShellDestinations(CloseAction close);
// "tools.competition" comes last, and only while a competition is loaded.
QList<ShellDestination> toolsShellDestinations(bool competitionLoaded, CloseAction close);
ShellDestination shellChatDestination();
ShellDestination shellSettingsDestination(CloseAction close);
ShellDestination shellAboutDestination();
ShellDestination shellSignInDestination();

// Opens a named route; a screen the app does not have yet is said so in a short message
// instead of a tap that does nothing.
void pushShellRoute(const QString& name, const QVariant& argument = {});

}  // namespace app

namespace app {
struct ThemeData;
enum class ShellTab;
// The colour of a tab: primary for roots, tertiary (secondary without one) for tools.
QColor shellTabColor(const ThemeData& theme, ShellTab tab);
// An asset of the current theme: base + "_dark" in the dark theme + ".svg".
QString themedAsset(const ThemeData& theme, const QString& base);
// The app's mark for the theme ("assets/icons/tavrel").
QString tavrelMarkAsset(const ThemeData& theme);
}  // namespace app
