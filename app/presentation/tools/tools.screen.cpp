/*
 * Lays out the tools page as a drawer host, a stack inside its slot, and in that stack the content
 * with the floating bar over it. Changes of login, section, theme, size and visibility all end in
 * refresh(), which first works out the mode, the rail and the top inset, then rebuilds content and
 * bar from those fields, and last places everything. Content and bar each remember what they were
 * built for, so a refresh that changes nothing keeps the widgets.
 */
#include "app/presentation/tools/tools.screen.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/games/games.tab.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools_gateway.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/widgets/tools_board.widget.h"
#include "app/presentation/tools/widgets/tools_drawer.widget.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "app/presentation/tools/widgets/tools_section_tabs.widget.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/backdrop_group.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace app {

namespace {

// The challenges board's bar
// The bar's height without the shell around the screen
constexpr double kTopOutsideShell = 48;

// Draws an SVG at the bar's logo height, straight from the renderer in normal painting and from a
// kept pixmap while a backdrop is being captured.
class Logo : public QWidget {
public:
    Logo(QString path, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("tools.logo"));
        setAsset(path);
    }
    void setAsset(const QString& path) {
        if (path == path_) return;
        path_ = path;
        svg_ = std::make_unique<QSvgRenderer>(path);
        // Dropped here because paintEvent() compares only size and pixel ratio: a new asset of the
        // same size would otherwise go on showing the old picture.
        picture_ = QPixmap();
        const QSizeF s = svg_->defaultSize();
        const double h = ToolsScreen::kLogoHeight;
        // The width follows the picture's proportions, rounded up: a 100 by 50 picture becomes 88
        // by 44. A picture without a height gets a square.
        setFixedSize(int(std::ceil(s.height() > 0 ? s.width() * h / s.height() : h)), ToolsScreen::kLogoHeight);
        update();
    }
    // The bar lays its title out by the size hint.
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!svg_->isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!platform::BackdropGroup::capturing()) return svg_->render(&p, QRectF(rect()));
        // The glass beside it captures the logo in every frame, a quarter of its size and blurred:
        // its text outlines, drawn glyph by glyph, are rendered once for that and copied.
        const qreal dpr = devicePixelRatioF();
        // The pixmap is kept in device pixels: 88 by 44 at a ratio of 2 makes 176 by 88. A move to
        // a screen with another ratio therefore renders it again.
        const QSize px = (QSizeF(size()) * dpr).toSize();
        if (picture_.size() != px || picture_.devicePixelRatio() != dpr) {
            picture_ = QPixmap(px);
            picture_.setDevicePixelRatio(dpr);
            picture_.fill(Qt::transparent);
            QPainter s(&picture_);
            s.setRenderHint(QPainter::Antialiasing);
            svg_->render(&s, QRectF(rect()));
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(0, 0, picture_);
    }

private:
    QString path_;
    std::unique_ptr<QSvgRenderer> svg_;
    QPixmap picture_;
};

// Null when no service is registered, which signedIn() counts as signed out.
AuthService* auth() { return platform::tryFind<AuthService>(); }

}  // namespace

QList<std::optional<FloatingAppBarPopupMenuButton>> ToolsScreen::menuFor(bool board, ToolsSection section, QWidget* context,
                                                                        const ToolTourKeys& keys) {
    QList<std::optional<FloatingAppBarPopupMenuButton>> menu;
    if (board && section == ToolsSection::progress) menu << progressHelpMenuButton(context, keys);
    if (board && section == ToolsSection::challenges) {
        menu << FloatingAppBarPopupMenuButton{QStringLiteral("refresh-cw"), QStringLiteral("تحديث"), [] {
            // Asked at the press, not when the menu is made, so the answer is current.
            if (hasGamesHub()) platform::detach(refreshGamesHub());
        }};
        menu << FloatingAppBarPopupMenuButton{QStringLiteral("sliders-horizontal"), QStringLiteral("إعدادات الألعاب"), [] {
            platform::detach(openGamesSettings());
        }};
    }
    menu << FloatingAppBarPopupMenuButton{QStringLiteral("chat"), QStringLiteral("المحادثة"),
                                          [] { pushShellRoute(QStringLiteral("/chat")); }};
    return menu;
}

ToolsScreen::ToolsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:tools"));
    setLayoutDirection(Qt::RightToLeft);
    slot_ = new QWidget;
    slot_->setObjectName(QStringLiteral("tools.slot"));
    stack_ = new QWidget(slot_);
    stack_->setObjectName(QStringLiteral("tools.stack"));
    // The drawer is made before the host it closes; the callback reads host_ only when it is
    // called, hence the check.
    drawer_ = new ToolsDrawer([this] {
        if (host_) host_->close();
    });
    host_ = new FluidDrawerHost(drawer_, slot_, [](bool open) {
        setShellNavBarVisible(!open);
    }, this);
    host_->setLayoutDirection(Qt::RightToLeft);
    // These subscriptions bind to the service and controller present now, while signedIn() and
    // section() look theirs up again at every refresh.
    if (AuthService* a = auth()) platform::ever(a->isLoggedIn, this, [this] { refresh(); });
    if (ToolsController* tools = ToolsController::to()) platform::ever(tools->currentSection, this, [this] { refresh(); });
    // The bar is made again only when the brightness changes (its key holds it), not on every
    // frame of a theme blend.
    onThemeChanged(this, [this] { refresh(); });
    // Comes last: refresh() uses host_, slot_ and stack_ without checking them.
    refresh();
}

ToolsScreen::~ToolsScreen() {
    // The board goes before the screen's other parts: it counts itself out of the mounted boards.
    if (content_) delete content_.data();
}

ToolsSectionTabs* ToolsScreen::tabs() const { return tabs_.data(); }
ToolsBoardShortcuts* ToolsScreen::shortcuts() const { return shortcuts_.data(); }
// content_ holds either the board or the gateway, so at most one of these two getters is non-null.
ToolsBoard* ToolsScreen::board() const { return qobject_cast<ToolsBoard*>(content_.data()); }
ToolsGatewayView* ToolsScreen::gateway() const { return qobject_cast<ToolsGatewayView*>(content_.data()); }

bool ToolsScreen::signedIn() const {
    AuthService* a = auth();
    return a && a->isLoggedIn.peek();
}

ToolsSection ToolsScreen::section() const {
    ToolsController* tools = ToolsController::to();
    return tools ? tools->currentSection.peek() : ToolsSection::progress;
}

void ToolsScreen::refresh() {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(this);
    rail_ = shell && shell->hasRail;
    const double top = shell ? shell->top : kTopOutsideShell;
    // Signed in, a width of 600 gives the board and 599 the gateway; signed out, it is the gateway
    // at any width.
    board_ = boardModeFor(signedIn(), width());
    // With a view padding of 24 and no shell, the board gets 24 + 48 + 8 + 48 = 128, the last 48
    // for the tab strip under the bar. The gateway has no strip and gets 80.
    topInset_ = WindowInsets::viewPadding().peek().top() + top + kTopGap + (board_ && !rail_ ? kStripRoom : 0);
    host_->setDrawerEnabled(!rail_);
    rebuildContent();
    rebuildChrome();
    placeStack();
}

void ToolsScreen::rebuildContent() {
    // The built values start at -1, so the first call always builds. A change of section is not
    // compared here and leaves the content in place.
    if (builtContent_ == int(board_) && builtInset_ == topInset_ && content_) return;
    builtContent_ = int(board_);
    builtInset_ = topInset_;
    if (content_) delete content_.data();
    if (board_) content_ = new ToolsBoard(topInset_, keys_, stack_);
    else content_ = new ToolsGatewayView(topInset_, stack_);
    content_->setGeometry(stack_->rect());
    content_->show();
    // The bar is a sibling in the same stack, and a new child starts on top of it.
    content_->lower();
    // Board mode wraps the stack in the keyboard chords; the stack itself stays the same widget.
    if (board_ && !shortcuts_) {
        shortcuts_ = new ToolsBoardShortcuts(stack_, slot_);
        shortcuts_->show();
    } else if (!board_ && shortcuts_) {
        // The stack has to leave the wrapper before the wrapper is deleted, or Qt would delete it
        // as a child, together with the content and the bar.
        QWidget* s = shortcuts_->releaseChild();
        s->setParent(slot_);
        // setParent() hides a widget, so the stack must be shown again.
        s->show();
        delete shortcuts_.data();
    }
}

void ToolsScreen::rebuildChrome() {
    const ToolsSection current = section();
    const bool dark = AppTheme::of(this).isDark();
    const bool challengesBoard = board_ && current == ToolsSection::challenges;
    // A switch between sections changes the menu, the selected tab and, to or from the challenges
    // board, the bar's look (dark, without backdrop) in place: the bar is kept.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(board_).arg(rail_).arg(dark).arg(topInset_);
    // The key holds only what needs a new bar. The section is left out, so switching tabs takes
    // this branch, while a resize across 600 when signed in changes the mode and builds anew.
    if (key == builtChrome_ && bar_) {
        if (tabs_) tabs_->setSection(current);
        bar_->setMenuEntries(menuFor(board_, current, this, keys_));
        applyBarLook(challengesBoard);
        return;
    }
    builtChrome_ = key;
    // Read before the old tabs go, so that keyboard focus can return to the same tab in the new
    // bar.
    const int focusedTab = tabs_ ? tabs_->focusedIndex() : -1;
    if (bar_) {
        // Hidden at once because deleteLater() keeps it alive until the event loop runs, and two
        // bars would show until then.
        bar_->hide();
        bar_->deleteLater();
    }
    FloatingAppBarOptions o;
    o.hasRail = rail_;
    // Must come before the logo is made: barLookFor() also sets logo_, which the Logo below reads.
    const FloatingAppBar::Look look = barLookFor(challengesBoard);
    o.title = new Logo(assetPath(logo_));
    o.borderColor = look.borderColor;
    o.menuGlyphColor = look.menuGlyphColor;
    o.showFade = look.showFade;
    o.extraFadeHeight = look.extraFadeHeight;
    o.menuEntries = menuFor(board_, current, this, keys_);
    if (rail_) o.rowWidthLimit = kRailRowLimit;
    // The old tabs and chip still exist until the deferred delete, so these pointers would not
    // clear themselves yet. In gateway mode they stay null.
    tabs_ = nullptr;
    chip_ = nullptr;
    if (board_) {
        auto* tabs = new ToolsSectionTabs(current, [](ToolsSection s) {
            if (ToolsController* tools = ToolsController::to()) tools->openSection(s);
        });
        tabs_ = tabs;
        if (rail_) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("tools.strip"));
            auto* h = cardRow(row, {0, 0, 0, 0}, 8);
            h->addWidget(tabs, 1);
            // The chip takes only the room it needs, and none without a next prayer.
            auto* chip = new PrayerNextChip(row);
            chip_ = chip;
            h->addWidget(chip, 0, Qt::AlignVCenter);
            o.searchField = row;
        } else {
            // The strip is taller than a text field: its pill holds it whole.
            o.searchField = tabs;
            o.fitBottomView = true;
        }
    }
    bar_ = new FloatingAppBar(o, stack_);
    // Records the look the bar was built with, so that applyBarLook() acts only on a real change.
    barOnChallenges_ = challengesBoard;
    if (challengesBoard) GamesDark::apply(bar_);
    bar_->show();
    bar_->raise();
    bar_->place();
    if (tabs_ && focusedTab >= 0) tabs_->focusSegment(focusedTab);
}

FloatingAppBar::Look ToolsScreen::barLookFor(bool challengesBoard) {
    const ThemeData& theme = challengesBoard ? GamesDark::theme() : AppTheme::of(this);
    logo_ = QStringLiteral("assets/images/map_logo") + theme.darkExt() + QStringLiteral(".svg");
    FloatingAppBar::Look look;
    if (challengesBoard) {
        look.borderColor = toolsSectionStyle(ToolsSection::challenges).accent;
        look.menuGlyphColor = kChallengesInk;
        look.showFade = false;
    } else {
        look.borderColor = shellTabColor(theme, ShellTab::tools);
        // Only the strip under the bar needs the longer fade; with a rail or in the gateway there
        // is none.
        look.extraFadeHeight = board_ && !rail_ ? kStripFade : 0;
    }
    return look;
}

void ToolsScreen::applyBarLook(bool challengesBoard) {
    if (!bar_ || barOnChallenges_ == challengesBoard) return;
    barOnChallenges_ = challengesBoard;
    const FloatingAppBar::Look look = barLookFor(challengesBoard);
    // Logo has no Q_OBJECT, so it is found by object name and then cast with dynamic_cast. logo_
    // was updated by barLookFor() just above.
    if (auto* logo = dynamic_cast<Logo*>(bar_->findChild<QWidget*>(QStringLiteral("tools.logo")))) logo->setAsset(assetPath(logo_));
    if (challengesBoard) GamesDark::apply(bar_);
    else GamesDark::clear(bar_);
    bar_->setLook(look);
}

void ToolsScreen::placeStack() {
    host_->setGeometry(rect());
    // In board mode the shortcuts widget fills the slot and the stack fills that widget; otherwise
    // the stack fills the slot itself.
    QWidget* top = shortcuts_ ? static_cast<QWidget*>(shortcuts_.data()) : stack_;
    top->setGeometry(slot_->rect());
    stack_->setGeometry(top == stack_ ? slot_->rect() : shortcuts_->rect());
    if (content_) content_->setGeometry(stack_->rect());
    if (bar_) bar_->place();
}

void ToolsScreen::resizeEvent(QResizeEvent*) {
    host_->setGeometry(rect());
    refresh();
}

// The tab's makePage() creates the screen without a parent, so the shell's insets may not be found
// until it has been placed and shown.
void ToolsScreen::showEvent(QShowEvent*) { refresh(); }

}  // namespace app
