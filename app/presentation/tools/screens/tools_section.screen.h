#pragma once
// A tools section opened as a page of its own (outside the tools board): one frame with a back
// button, the section's title and tint on the floating bar, its menu or controls, and the
// section's body below it. Also the section bodies that the board shows in place, and the two
// controls of the challenges page.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "platform/navigation/nav.h"
#include "platform/views/ticker.h"

#include <QCoro/QCoroTask>

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace app {

class IconButton;

struct ToolsSectionPageSpec {
    QString title;  // empty: no title
    std::function<QColor(bool dark)> tint;
    // The bar's menu, made for the page (the help entry needs the page itself).
    std::function<QList<std::optional<FloatingAppBarPopupMenuButton>>(QWidget* page)> menuEntries;
    bool backdrop = true;
    std::optional<QColor> ink;  // on-surface-variant when none
    bool gamesDark = false;     // the whole page in the games' dark theme
    // Controls of the challenges page: the settings in place of the menu, the refresh beside the
    // back button (compact windows have none).
    std::function<QWidget*()> settingsControl;
    std::function<QWidget*(bool compact)> refreshControl;
    // Builds the body with the room the bar takes at the top.
    std::function<QWidget*(QWidget* parent, double topInset)> body;
};

class ToolsSectionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBarHeight = 48, kBarGap = 8;
    static constexpr double kRowWidthLimit = 1280;

    explicit ToolsSectionScreen(ToolsSectionPageSpec spec, QWidget* parent = nullptr);

    static double topInset();
    QWidget* body() const { return body_; }
    FloatingAppBar* bar() const { return bar_; }
    QString title() const { return spec_.title; }
    QWidget* refreshControl() const { return refresh_; }
    QWidget* settingsControl() const { return settings_; }
    const ToolTourKeys& tourKeys() const { return keys_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildBar();
    ToolsSectionPageSpec spec_;
    ToolTourKeys keys_;  // made once, with the page
    QWidget* body_ = nullptr;
    QPointer<FloatingAppBar> bar_;
    QPointer<QWidget> refresh_, settings_;
    int compact_ = -1;
};

// The page of one section, as ToolsController::openSection pushes it.
platform::Page toolsSectionPage(ToolsSection section);
// The page's object name: "tools.section." followed by the section's slug.
QString toolsSectionPageName(ToolsSection section);
// The page's frame for a section (the four section pages).
ToolsSectionPageSpec toolsSectionPageSpec(ToolsSection section);

// A section's body, as the board and the section pages show it.
QWidget* toolsSectionPageBody(ToolsSection section, const ToolTourKeys& keys, double topInset, QWidget* parent);

// The progress section: the progress dashboard in one scrolling list under the bar, clear of the
// shell's dock at the bottom.
class ProgressSectionBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopGap = 16, kBottomGap = 16, kBottomOutsideShell = 100;
    ProgressSectionBody(double topInset, ToolTourKeys keys, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return area_; }
    ProgressTabBody* dashboard() const { return dashboard_; }
    // The room below the list: the dock's room + 16 inside the shell, 100 outside.
    static double bottomRoom(const QWidget* context);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void applyInsets();
    double topInset_;
    QScrollArea* area_;
    QWidget* content_;
    ProgressTabBody* dashboard_;
};

// The Muslim tools section: the prayer tools' own view with the room for the bar above it.
class MuslimToolsBody : public QWidget {
    Q_OBJECT
public:
    explicit MuslimToolsBody(double topInset, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    // The prayer view with that top inset, or a notice where no prayer controller is registered.
    static QWidget* makeContent(double topInset, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* content_;
};

// The hub's refresh on the challenges page: a spinner and no presses while it runs; a refresh
// that fails ends the spin all the same and is logged.
class GamesRefreshButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kBox = 40, kIcon = 22, kSpinner = 20;
    static constexpr double kStroke = 2;
    explicit GamesRefreshButton(QWidget* parent = nullptr);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override { return {kBox, kBox}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> refresh();
    bool busy_ = false;
    double spin_ = 0;
    platform::Ticker ticker_{this};
};

// The games settings button: opens the games settings sheet.
QAbstractButton* gamesSettingsButton();

}  // namespace app
