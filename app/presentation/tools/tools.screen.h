#pragma once
// The tools tab's page. Signed in on a window at least 600 wide it shows the board of the four
// sections with the section tabs under the app bar and the keyboard chords; otherwise the
// gateway of medallions. It switches at once on a resize across 600 and on sign-in or sign-out.
// Without the shell's rail the tab also has its side drawer.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/prayer/prayer.tab.h"

#include <QPointer>
#include <QWidget>

namespace app {

class FluidDrawerHost;
class ToolsBoard;
class ToolsBoardShortcuts;
class ToolsDrawer;
class ToolsGatewayView;
class ToolsSectionTabs;

class ToolsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 600;
    static constexpr double kTopGap = 8;
    static constexpr double kStripRoom = 48;
    static constexpr double kStripFade = 40;
    static constexpr int kLogoHeight = 44;
    static constexpr double kRailRowLimit = 712;

    explicit ToolsScreen(QWidget* parent = nullptr);
    ~ToolsScreen() override;

    static bool boardModeFor(bool signedIn, double width) { return signedIn && width >= kWideFrom; }
    // The app bar's menu for the mode and the section (a missing entry is a divider).
    static QList<std::optional<FloatingAppBarPopupMenuButton>> menuFor(bool board, ToolsSection section, QWidget* context,
                                                                       const ToolTourKeys& keys);

    bool isBoardMode() const { return board_; }
    bool hasRail() const { return rail_; }
    double topInset() const { return topInset_; }
    ToolsBoard* board() const;
    ToolsGatewayView* gateway() const;
    FloatingAppBar* appBar() const { return bar_; }
    ToolsSectionTabs* tabs() const;
    PrayerNextChip* prayerChip() const { return chip_; }
    ToolsBoardShortcuts* shortcuts() const;
    FluidDrawerHost* drawerHost() const { return host_; }
    ToolsDrawer* drawer() const { return drawer_; }
    // The stack of the content and the chrome, kept for the screen's life.
    QWidget* stack() const { return stack_; }
    QWidget* content() const { return content_; }
    // The logo asset the bar shows now.
    QString logoAsset() const { return logo_; }
    const ToolTourKeys& tourKeys() const { return keys_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void refresh();
    void rebuildContent();
    void rebuildChrome();
    void placeStack();
    // The bar's look on the board's section (the logo asset kept in logo_ with it).
    FloatingAppBar::Look barLookFor(bool challengesBoard);
    void applyBarLook(bool challengesBoard);
    bool signedIn() const;
    ToolsSection section() const;

    ToolTourKeys keys_;
    FluidDrawerHost* host_ = nullptr;
    ToolsDrawer* drawer_ = nullptr;
    QWidget* slot_ = nullptr;   // the drawer host's content
    QWidget* stack_ = nullptr;  // the content with the chrome over it
    QPointer<QWidget> content_;
    QPointer<FloatingAppBar> bar_;
    QPointer<ToolsSectionTabs> tabs_;
    QPointer<PrayerNextChip> chip_;
    QPointer<ToolsBoardShortcuts> shortcuts_;
    QString logo_;
    bool board_ = false;
    bool rail_ = false;
    double topInset_ = 0;
    // What the content and the chrome were last built for.
    int builtContent_ = -1;
    double builtInset_ = -1;
    QString builtChrome_;
    bool barOnChallenges_ = false;
};

}  // namespace app
