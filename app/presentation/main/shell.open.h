#pragma once
// The shell's verbs for the screens it hosts: the bottom bar shown or hidden, the tab in front,
// the reader opened over the shell, a root searched in the roots tab, a tools section opened in
// the tools tab, and the shell's back step. Before the shell is made each does nothing, and the
// observables read null.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "platform/registry/rx.h"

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

// The bottom block shared by the roots, tools and reader drawers: the drawer's slider cards,
// the About, Settings and (signed out) sign-in rows, and the assistant banner.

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

// What the main shell needs of its two tab pages and their controllers. The roots tab and the
// tools tab are features of their own; until one registers its implementation the shell hosts
// a page that says the tab is still to come.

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

// A page that names a part of the app still to come and says so in a plain line.
QWidget* makeComingTabPage(QString title, QString message, QWidget* parent = nullptr);

// The tools tab's stand-in while it is not built: its page says so, and its operations are the
// ones of an empty tab (no sections). The roots tab's stand-in is the roots' own (roots.tab.h).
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
// A tab page's frame on narrow windows (the side drawer with the tab's places, the floating app
// bar) around the page.
QWidget* makeShellTabScaffold(ShellTab tab, QWidget* page);
// Returns at once.
void shellPushMushaf(QString source, MushafLaunch launch = {});
// False before the shell is made: nothing was done.
bool shellBackPress();
// In the roots tab, which comes to the front.
QCoro::Task<> shellSearchRoot(QString root, WordCategory category);
// In the tools tab, which comes to the front.
void shellOpenToolsSection(ToolsSection section);

}  // namespace app
