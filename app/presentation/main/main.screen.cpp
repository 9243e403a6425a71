/*
 * Lays out the shell as a row: the rail, then a content area holding the stacked tab pages with
 * the fade and the bottom bar as their siblings. Changes to three of the controller's observables
 * arrive here: the tab picks the page in front, the bar's visibility drives the fade, and the rail
 * override leads to a new layout. A resize runs relayout, which chooses rail or bar, and then
 * placeContent, which sets positions by hand because no layout manages the content area's
 * children.
 */
#include "app/presentation/main/main.screen.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/widgets/main_bottom_navigation_bar.widget.h"
#include "app/presentation/main/widgets/main_navigation_rail.widget.h"
#include "app/presentation/main/widgets/shell_shortcuts.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

NavBarFade::NavBarFade(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shell.navBarFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(kHeight);
    connect(&opacity_, &platform::SpringMotion::valueChanged, this, [this] { update(); });
    onThemeChanged(this);
}

void NavBarFade::setShown(bool shown) {
    const double target = shown ? 1 : 0;
    // Asking twice for the same state must not restart a running fade. The call goes on if the
    // value rests away from its target, so a fade that stopped halfway can still be finished.
    if (opacity_.target() == target && (opacity_.isAnimating() || opacity_.value() == target)) return;
    if (AppTheme::instance().reduceMotion.peek()) opacity_.jumpTo(target);
    else opacity_.tweenTo(target, kFadeMs, platform::Curves::easeInOut);
}

void NavBarFade::paintEvent(QPaintEvent*) {
    if (opacity_.value() <= 0) return;
    const QColor surface = AppTheme::of(this).colorScheme.surface;
    QPainter p(this);
    p.setOpacity(opacity_.value());
    QLinearGradient g(0, 0, 0, height());
    QColor clear = surface, mid = surface;
    clear.setAlphaF(0);
    mid.setAlphaF(kMidOpacity);
    // With a height of 84 and kMidStop at 0.2, the band climbs from clear to 80% over the first 67
    // pixels or so, then turns solid in the last 17.
    g.setColorAt(0, clear);
    g.setColorAt(1 - kMidStop, mid);
    g.setColorAt(1, surface);
    p.fillRect(rect(), g);
}

// ---------------------------------------------------------------------------------------------

MainScreen::MainScreen(QWidget* parent) : QWidget(parent), controller_(platform::find<MainController>()) {
    setObjectName(QStringLiteral("screen:/main"));
    setLayoutDirection(Qt::RightToLeft);
    // The shell's focus node: it takes the focus when the shell first shows, so the shortcuts
    // answer without a click; Tab passes it by.
    setFocusPolicy(Qt::ClickFocus);
    onThemeChanged(this);
    insets_ = new ShellInsets(this);
    shortcuts_ = new ShellShortcuts(this, controller_);

    auto* row = cardRow(this, {0, 0, 0, 0}, 0);
    rail_ = new MainNavigationRail(false, MainNavigationRail::kCollapsedWidth, [this] {
        if (!controller_) return;
        // The toggle is given the state now drawn, worked out from the override and the width just
        // as relayout does, because the override alone does not say whether the rail is extended
        // at this width.
        const RailGeometry g = MainNavigationRail::geometryFor(controller_->railExtendedOverride.peek(), width());
        controller_->toggleRail(g.extended);
    });
    row->addWidget(rail_);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("shell.content"));
    tabs_ = new QStackedWidget(content_);
    tabs_->setObjectName(QStringLiteral("shell.tabs"));
    // Made once by the controller and kept for its whole life: switching or resizing never
    // loses a tab's state.
    tabs_->addWidget(controller_->tabPage(ShellTab::roots));
    // An empty holder takes the tools page's place in the stack, so the page itself can come later
    // without changing the stack.
    toolsPlace_ = new QWidget;
    toolsPlace_->setObjectName(QStringLiteral("shell.toolsPlace"));
    (new QVBoxLayout(toolsPlace_))->setContentsMargins(0, 0, 0, 0);
    tabs_->addWidget(toolsPlace_);
    // The zero timer moves the work to an event loop turn after the frame callback. With this as
    // the context object, the timer is dropped if the screen is destroyed first.
    platform::afterNextFrame(this, [this] { QTimer::singleShot(0, this, [this] { adoptToolsPage(); }); });
    fade_ = new NavBarFade(content_);
    bar_ = new MainBottomNavigationBar(controller_, content_);
    row->addWidget(content_, 1);
    // The row sizes the content area, and a change of the rail's width resizes it while the screen
    // keeps its size. resizeEvent would miss that, so the filter watches the area itself.
    content_->installEventFilter(this);

    platform::ever(controller_->currentTab, this, [this] {
        showCurrentTab();
        updateFade();
    });
    platform::ever(controller_->navBarVisible, this, [this] { updateFade(); });
    platform::ever(controller_->railExtendedOverride, this, [this] { relayout(); });
    showCurrentTab();
    // Must come after all the children are made: relayout uses the rail, insets, fade and bar
    // without null checks.
    relayout();
}

MainScreen::~MainScreen() = default;

// Measured on the whole screen, not the content area; otherwise showing the rail would narrow the
// width that decides whether it shows.
bool MainScreen::hasRail() const { return WindowClasses::isWide(WindowClasses::fromWidth(width())); }

void MainScreen::adoptToolsPage() {
    // Reached from the deferred timer and from showCurrentTab; whichever comes first does the work
    // and the other returns here.
    if (toolsAdopted_ || !controller_) return;
    toolsAdopted_ = true;
    QWidget* page = controller_->tabPage(ShellTab::tools);
    toolsPlace_->layout()->addWidget(page);
}

QWidget* MainScreen::tabWidget(ShellTab tab) const {
    // For tools this is the holder, not the page inside it, since the stack can only bring forward
    // a widget that was added to it.
    return tab == ShellTab::tools ? toolsPlace_ : controller_->tabPage(ShellTab::roots);
}

void MainScreen::showCurrentTab() {
    // The user may pick tools before the deferred turn has run; adopting now keeps an empty holder
    // from coming to the front.
    if (controller_->currentTab.peek() == ShellTab::tools) adoptToolsPage();
    QWidget* page = tabWidget(controller_->currentTab.peek());
    if (tabs_->currentWidget() != page) tabs_->setCurrentWidget(page);
    // The hidden page keeps its state; its animations wait for it to show again.
    for (ShellTab tab : {ShellTab::roots, ShellTab::tools}) platform::Ticker::setMuted(tabWidget(tab), tabWidget(tab) != page);
}

void MainScreen::updateFade() {
    // currentSection is optional, and an empty one compares unequal to challenges, so the fade
    // stays while no section is chosen.
    const bool toolsOwnSky = controller_->currentTab.peek() == ShellTab::tools && controller_->tools().hasBoardOnScreen() &&
                             controller_->tools().currentSection() == ToolsSection::challenges;
    fade_->setShown(controller_->navBarVisible.peek() && !toolsOwnSky);
}

void MainScreen::relayout() {
    if (!controller_) return;
    const bool rail = hasRail();
    const RailGeometry g = MainNavigationRail::geometryFor(controller_->railExtendedOverride.peek(), width());
    rail_->setVisible(rail);
    if (rail) rail_->setGeometryState(g.extended, g.width);
    insets_->top = rail ? kPaneHeaderHeight : kBarRoom;
    insets_->phoneDock = !rail;
    fade_->setVisible(!rail);
    bar_->setDocked(!rail);
    // Needed even when the content area keeps its size, because a change from rail to bar also
    // calls for raising and placing the bar.
    placeContent();
}

void MainScreen::placeContent() {
    tabs_->setGeometry(content_->rect());
    // In a content area 800 high the band starts at 716 and ends at the bottom edge.
    fade_->setGeometry(0, content_->height() - NavBarFade::kHeight, content_->width(), NavBarFade::kHeight);
    if (!hasRail()) {
        // The order sets the stacking: the fade covers the pages, and the bar, raised last, covers
        // the fade.
        fade_->raise();
        bar_->raise();
        bar_->place();
    }
}

bool MainScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) placeContent();
    // The filter only observes. Returning true for the resize would keep it from reaching the
    // content area.
    return QWidget::eventFilter(watched, event);
}

void MainScreen::resizeEvent(QResizeEvent*) { relayout(); }

void MainScreen::showEvent(QShowEvent*) { claimIdleFocus(this, this); }

// The plain page behind the tabs, painted so that it follows a theme change at once.
void MainScreen::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter(this).fillRect(rect(), theme.scaffoldBackground.isValid() ? theme.scaffoldBackground : theme.colorScheme.surface);
}

}  // namespace app
