#pragma once
// The page of "/main": the shell that holds the two tabs. Wide windows get the navigation rail
// beside the content, narrow ones the floating bottom bar over it; both tab pages stay alive
// while hidden, and the shell's keyboard shortcuts act from the first frame.

#include "app/presentation/main/controllers/main.controller.h"
#include "platform/views/spring_motion.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace app {

class MainBottomNavigationBar;
class MainController;
class MainNavigationRail;
class ShellInsets;
class ShellShortcuts;

// The band under the bottom bar: the surface colour fading upwards into the content.
class NavBarFade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 84;
    static constexpr double kMidStop = 0.2, kMidOpacity = 0.8;
    static constexpr qint64 kFadeMs = 250;
    explicit NavBarFade(QWidget* parent = nullptr);
    void setShown(bool shown);
    double opacity() const { return opacity_.value(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    platform::SpringMotion opacity_{1};
};

class MainScreen : public QWidget {
    Q_OBJECT
public:
    // The rail shows from this width on.
    static constexpr double kRailFrom = 840;
    // The room the chrome takes at the top: the pane header with the rail, the bar without.
    static constexpr double kPaneHeaderHeight = 56;
    static constexpr double kBarRoom = 48;

    explicit MainScreen(QWidget* parent = nullptr);
    ~MainScreen() override;

    MainController* controller() const { return controller_; }
    bool hasRail() const;
    MainNavigationRail* rail() const { return rail_; }
    MainBottomNavigationBar* bottomBar() const { return bar_; }
    NavBarFade* fade() const { return fade_; }
    QStackedWidget* tabs() const { return tabs_; }
    QWidget* content() const { return content_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void placeContent();
    void showCurrentTab();
    void updateFade();
    // The tools page goes into its place in the stack when first shown, or in the first idle
    // turn after the shell's first frame: that frame does not wait for a page it hides.
    void adoptToolsPage();
    QWidget* tabWidget(ShellTab tab) const;

    QPointer<MainController> controller_;
    ShellInsets* insets_;
    ShellShortcuts* shortcuts_;
    MainNavigationRail* rail_;
    QWidget* content_;
    QStackedWidget* tabs_;
    QWidget* toolsPlace_;
    bool toolsAdopted_ = false;
    NavBarFade* fade_;
    MainBottomNavigationBar* bar_;
};

}  // namespace app
