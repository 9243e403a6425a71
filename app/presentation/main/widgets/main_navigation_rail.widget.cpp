/*
 * Builds the side rail as a header, a scrolling list of destinations and a footer, inside one body
 * widget. Rows are fixed once made: a change of tab, login, competition data or extended state
 * makes rebuild() replace the whole body, and theme colours are looked up while painting. The rail
 * does not decide its own width; geometryFor() works it out and setGeometryState() applies it.
 * Each RailItem paints itself from its Spec and runs the action on click, except the reader row,
 * whose click is handled in destinations() with launching_ kept on the rail.
 */
#include "app/presentation/main/widgets/main_navigation_rail.widget.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {
// The frame
constexpr int kEdgeLine = 1;
// The header
constexpr int kHeaderStart = 16, kHeaderTop = 8, kHeaderBottom = 4;
constexpr int kLogoHeight = 30;
// A row
constexpr int kMainNavigationRailIconSize = 22, kIconBox = 24;
constexpr int kRowStartGap = 16, kRowLabelGap = 14, kRowEndGap = 8;
constexpr int kRowHeight = 52, kRowSideInset = 12, kRowVerticalInset = 2;
constexpr double kRowRadius = 16;
constexpr double kSelectedDark = 0.18, kSelectedLight = 0.12;
// The divider
constexpr int kDividerSide = 12, kDividerVertical = 6;
// The footer
constexpr int kFooterGap = 8;

const char* const kExpandTip = "توسيع القائمة";
const char* const kCollapseTip = "طيّ القائمة";

// The theme's variant of the asset is looked up on each call, so a row follows a theme change at
// its next paint. The function keeps the bare pointer w and must not outlive that widget; the rows
// here are descendants of the rail they pass.
std::function<QPixmap(const QColor&, int)> assetIcon(const QString& base, const QWidget* w) {
    // Coloured artwork: drawn as it is, whatever the asked colour.
    return [base, w](const QColor&, int size) {
        return platform::SvgIcon::pixmap(themedAsset(AppTheme::of(w), base), QColor(), QSize(size, size));
    };
}

// A 1-unit line in the outline-variant colour, inset at the sides and above and below.
QWidget* divider() {
    // Made without a parent; the column it is added to gives it one.
    auto* line = new Hairline(Qt::Horizontal, Hairline::outlineVariant,
                              {.thickness = kEdgeLine,
                               .inset = QMarginsF(kDividerSide, kDividerVertical, kDividerSide, kDividerVertical)});
    line->setObjectName(QStringLiteral("shell.rail.divider"));
    return line;
}

// While the destinations are scrolled, a line along the top of their view marks where the rows
// are cut under the header, so they read as clipped there, not as passing under its buttons.
class RailScrolledEdge : public QObject {
public:
    // The scroll area is the parent of both this object and the line, so they go with it and the
    // caller need not keep a pointer. The line belongs to the scroll area and not to the scrolled
    // content, so it stays still while the rows move.
    explicit RailScrolledEdge(QScrollArea* scroll) : QObject(scroll), scroll_(scroll) {
        edge_ = new Hairline(Qt::Horizontal, Hairline::outlineVariant,
                             {.thickness = kEdgeLine, .inset = QMarginsF(kDividerSide, 0, kDividerSide, 0)}, scroll);
        edge_->setObjectName(QStringLiteral("shell.rail.scrolledEdge"));
        // The scroll bar reports only scrolling, so the viewport is watched for changes of its
        // size or position.
        scroll->viewport()->installEventFilter(this);
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Move) place();
        // The event is only observed, and the viewport still gets it.
        return false;
    }

private:
    void place() {
        const QRect view = scroll_->viewport()->geometry();
        edge_->setGeometry(view.left(), view.top(), view.width(), edge_->height());
        // At value 0 nothing is cut off, so there is no line.
        edge_->setVisible(scroll_->verticalScrollBar()->value() > 0);
        // The viewport is a sibling and could otherwise cover the line.
        edge_->raise();
    }
    QScrollArea* scroll_;
    Hairline* edge_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

RailItem::RailItem(Spec spec, bool extended, QWidget* parent)
    : PaintedButton({}, parent), spec_(std::move(spec)), extended_(extended) {
    setObjectName(spec_.id);
    setFocusPolicy(Qt::TabFocus);
    // The row of 52 px plus 2 px above and below, 56 in all; paintEvent() takes the same insets
    // off again.
    setFixedHeight(kRowHeight + 2 * kRowVerticalInset);
    setCheckable(false);
    setAccessibleName(spec_.label);
    QString tip;
    // An extended row without a hint gets no tooltip, as its label is already in view. A collapsed
    // one shows the label, and a hint is added after a dot, such as "label · Ctrl+1".
    if (!extended_ || !spec_.hint.isEmpty()) tip = spec_.hint.isEmpty() ? spec_.label : spec_.label + QStringLiteral(" · ") + spec_.hint;
    setToolTip(tip);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The reader row has no action and passes through here without effect.
        if (spec_.action) spec_.action();
    });
}

RailItem* RailItem::of(const ShellDestination& d, bool extended, QWidget* parent) {
    Spec s;
    s.id = QStringLiteral("shell.rail.") + d.id;
    // The destination is copied into the function, since callers pass loop variables and
    // temporaries that are gone by the time the row paints.
    s.icon = [d](const QColor& c, int size) { return d.icon(c, size); };
    s.label = d.railLabel.value_or(d.label);
    s.action = d.onTap;
    return new RailItem(std::move(s), extended, parent);
}

// Replaces the icon until it is called with an empty function, which brings back the one from the
// Spec.
void RailItem::setIconOverride(std::function<QPixmap(const QColor&, int)> icon) {
    override_ = std::move(icon);
    update();
}

QSize RailItem::sizeHint() const { return {int(MainNavigationRail::kCollapsedWidth), kRowHeight + 2 * kRowVerticalInset}; }

void RailItem::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const ColorScheme& s = theme.colorScheme;
    const QColor accent = spec_.accent ? spec_.accent(theme) : s.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(rect()).adjusted(kRowSideInset, kRowVerticalInset, -kRowSideInset, -kRowVerticalInset);
    // Stays invalid, and so undrawn, for a plain row. Selection wins over hover and focus, so the
    // selected row looks the same under the pointer.
    QColor wash;
    if (spec_.selected) {
        wash = accent;
        wash.setAlphaF(theme.isDark() ? kSelectedDark : kSelectedLight);
    } else if (underMouse() || hasFocus()) {
        wash = s.onSurface;
        wash.setAlphaF(0.06);
    }
    if (wash.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(row, kRowRadius, kRowRadius);
    }
    const QColor ink = spec_.selected ? accent : IconButton::variantInk(theme);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF box;
    if (extended_) {
        // The icon box sits 16 px in from the start edge, measured from the right in right-to-left
        // layout. Collapsed rows have no label and centre it instead.
        const double x = rtl ? row.right() - kRowStartGap - kIconBox : row.left() + kRowStartGap;
        box = QRectF(x, row.center().y() - kIconBox / 2.0, kIconBox, kIconBox);
    } else {
        box = QRectF(row.center().x() - kIconBox / 2.0, row.center().y() - kIconBox / 2.0, kIconBox, kIconBox);
    }
    const auto& iconOf = override_ ? override_ : spec_.icon;
    if (iconOf) {
        const QPixmap icon = iconOf(ink, kMainNavigationRailIconSize);
        // The 22 px icon is centred in a 24 px box, which leaves 1 px on each side.
        const QRectF iconRect(box.center().x() - kMainNavigationRailIconSize / 2.0, box.center().y() - kMainNavigationRailIconSize / 2.0, kMainNavigationRailIconSize, kMainNavigationRailIconSize);
        p.drawPixmap(iconRect, icon, QRectF(icon.rect()));
    }
    if (!extended_) return;
    QFont font = theme.textTheme.bodyMedium.font();
    font.setWeight(spec_.selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(font);
    p.setPen(spec_.selected ? accent : s.onSurface);
    // 16 + 24 + 14 = 54 px from the start edge. With the 8 px end gap, a row of 176 px leaves 114
    // for the label, and longer text is elided.
    const double labelStart = kRowStartGap + kIconBox + kRowLabelGap;
    QRectF label = row.adjusted(rtl ? kRowEndGap : labelStart, 0, rtl ? -labelStart : -kRowEndGap, 0);
    const QString text = QFontMetrics(font).elidedText(spec_.label, Qt::ElideRight, int(label.width()));
    drawPageText(p, label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text, layoutDirection());
}

// ---------------------------------------------------------------------------------------------

MainNavigationRail::MainNavigationRail(bool extended, double railWidth, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent), extended_(extended), width_(railWidth), onToggle_(std::move(onToggle)) {
    setObjectName(QStringLiteral("shell.rail"));
    // Set before rebuild(), because the insets and the side of the edge line are worked out from
    // the layout direction.
    setLayoutDirection(Qt::RightToLeft);
    layout_ = cardColumn(this, {0, 0, 0, 0}, 0);
    // The rail also works without a controller: it then shows roots as selected and does not
    // follow tabs or competition data.
    if (auto* main = platform::tryFind<MainController>()) {
        platform::ever(main->currentTab, this, [this] { rebuild(); });
        platform::ever(main->tools().competitionLoaded(), this, [this] { rebuild(); });
    }
    platform::ever(AuthState::isLoggedIn(), this, [this] { rebuild(); });
    onThemeChanged(this);
    rebuild();
}

// An override settles both the state and its full or collapsed width, whatever the window. Without
// one, only the large class is extended, and the width follows the window less kWidthLead, held
// between the collapsed and the extended width.
RailGeometry MainNavigationRail::geometryFor(std::optional<bool> override, double availableWidth) {
    if (override) return {*override, *override ? kExtendedWidth : kCollapsedWidth};
    const bool large = WindowClasses::fromWidth(availableWidth) == WindowClass::large;
    return {large, std::clamp(availableWidth - kWidthLead, kCollapsedWidth, kExtendedWidth)};
}

// The view padding on the side where the rail stands. Without a widget, right-to-left is assumed
// and the right padding is used.
double MainNavigationRail::startInsetOf(const QWidget* w) {
    const QMarginsF pad = WindowInsets::viewPadding().peek();
    const bool rtl = !w || w->layoutDirection() == Qt::RightToLeft;
    return rtl ? pad.right() : pad.left();
}

// The padding comes on top of the rail's own width: a rail of 80 beside a padding of 24 takes 104.
double MainNavigationRail::occupiedWidth(const QWidget* w, double railWidth) { return railWidth + startInsetOf(w); }

void MainNavigationRail::setGeometryState(bool extended, double railWidth) {
    // Applied even when nothing else changed, since the view padding is part of the width and can
    // change by itself.
    setFixedWidth(int(occupiedWidth(this, railWidth)));
    if (extended == extended_ && railWidth == width_ && body_) return;
    // A new width alone needs no new rows, as the layout stretches the ones there. Going between
    // collapsed and extended changes the header, labels and tooltips, so the body is made again.
    const bool rebuildNeeded = extended != extended_ || !body_;
    extended_ = extended;
    width_ = railWidth;
    if (rebuildNeeded) rebuild();
}

// Searches at all depths, because the rows sit inside the body and its scroll area and not
// directly under the rail.
QList<RailItem*> MainNavigationRail::items() const { return findChildren<RailItem*>(); }

RailItem* MainNavigationRail::item(const QString& id) const { return findChild<RailItem*>(id); }

void MainNavigationRail::rebuild() {
    setFixedWidth(int(occupiedWidth(this, width_)));
    // A click on a tab row can lead here through the currentTab change while that row is still
    // sending its signal. Deleting the body at once would destroy the sender, so it is only
    // scheduled, and hiding it frees its place in the layout until then.
    if (body_) body_->deleteLater();
    if (body_) body_->hide();
    auto* body = new QWidget(this);
    body_ = body;
    const QMarginsF pad = WindowInsets::viewPadding().peek();
    const double start = startInsetOf(this);
    // The body keeps clear of the view padding at the top, the bottom and the start side, while
    // the rail paints its surface behind it.
    auto* column = cardColumn(body,
                              {layoutDirection() == Qt::RightToLeft ? 0 : int(start), int(pad.top()),
                               layoutDirection() == Qt::RightToLeft ? int(start) : 0, int(pad.bottom())},
                              0);
    column->addWidget(header());
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("shell.rail.scroll"));
    scroll->setProperty("role", "transparent");
    scroll->setWidget(destinations());
    // Has to come after setWidget(), which turns the filling on and would cover the rail's own
    // surface.
    scroll->widget()->setAutoFillBackground(false);
    // The destinations take what the header and footer leave, down to nothing: a scroll view's own
    // minimum would squeeze the header in a short window and draw the rows under its buttons.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Not kept here, as the scroll area owns it.
    new RailScrolledEdge(scroll);
    // The stretch gives the list all spare height, which keeps the footer at the bottom.
    column->addWidget(scroll, 1);
    column->addWidget(footer());
    layout_->addWidget(body);
    body->show();
}

QWidget* MainNavigationRail::header() {
    auto* box = new QWidget;
    auto* toggle = new IconButton(extended_ ? QStringLiteral("panel-right-close") : QStringLiteral("panel-right-open"));
    toggle->setObjectName(QStringLiteral("shell.rail.toggle"));
    toggle->setToolTip(QString::fromUtf8(extended_ ? kCollapseTip : kExpandTip));
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // The rail does not switch itself; its state changes only when setGeometryState() is
        // called.
        if (onToggle_) onToggle_();
    });
    auto* mode = new ThemeModeButton;
    if (extended_) {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, kHeaderTop, kHeaderStart, kHeaderBottom);  // start is the right
        auto* logo = new platform::SvgIconView(QString(), QColor(), kLogoHeight);
        logo->setObjectName(QStringLiteral("shell.rail.logo"));
        const QString base = QStringLiteral("assets/images/tavrel_logo");
        auto relogo = [logo, base] {
            logo->setPath(themedAsset(AppTheme::of(logo), base));
        };
        relogo();
        // Tied to the logo, which each rebuild makes anew, so the handler belongs to the logo it
        // updates.
        onThemeChanged(logo, relogo);
        QSvgRenderer probe(themedAsset(AppTheme::of(this), base));
        const QSizeF natural = probe.defaultSize();
        // The width follows from the artwork's proportions at a height of 30: a drawing of 120 x
        // 40 becomes 90 wide. If the file gives no usable size, 4 * 30 = 120 is taken, which also
        // avoids dividing by zero.
        logo->setFixedSize(int(natural.height() > 0 ? kLogoHeight * natural.width() / natural.height() : 4 * kLogoHeight),
                           kLogoHeight);
        row->addWidget(logo);
        row->addStretch();
        row->addWidget(mode);
        row->addWidget(toggle);
    } else {
        // The collapsed rail has no room for a row, so the buttons stand one above the other and
        // the logo is left out.
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, kHeaderTop, 0, kHeaderBottom);
        col->addWidget(toggle, 0, Qt::AlignHCenter);
        col->addWidget(mode, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget* MainNavigationRail::destinations() {
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    auto* main = platform::tryFind<MainController>();
    const ShellTab tab = main ? main->currentTab.peek() : ShellTab::roots;

    // The reader door: the app's mark stands in for the icon while a launch is under way.
    RailItem::Spec door;
    // No action is set, because this row also has to change its own icon during the launch, which
    // the handler below does.
    door.id = QStringLiteral("shell.rail.mushaf");
    door.icon = assetIcon(QStringLiteral("assets/icons/quran"), this);
    door.label = QString::fromUtf8("الـقُـرآن");
    door.hint = QStringLiteral("Ctrl+3");
    auto* doorItem = new RailItem(door, extended_);
    QPointer<RailItem> doorRef(doorItem);
    QPointer<MainNavigationRail> self(this);
    connect(doorItem, &QAbstractButton::clicked, this, [this, self, doorRef, main = QPointer<MainController>(main)] {
        // Blocks a second launch until the reader has closed. The flag is on the rail and not on
        // the row, so it holds even when a rebuild replaces the row meanwhile.
        if (launching_ || !main) return;
        // With reduced motion the reader opens directly, without the icon change and without
        // waiting for it to close.
        if (AppTheme::instance().reduceMotion.peek()) {
            main->pushMushaf(QStringLiteral("nav_rail"), MushafLaunch{.keepsPlace = true});
            return;
        }
        launching_ = true;
        if (doorRef) doorRef->setIconOverride(assetIcon(QStringLiteral("assets/icons/tavrel"), this));
        // The lambda captures nothing and takes its pointers as parameters, because a coroutine
        // copies its parameters into its own frame. Captures would be lost with the lambda object
        // at the first wait.
        platform::detach([](QPointer<MainNavigationRail> rail, QPointer<RailItem> item, QPointer<MainController> c) -> QCoro::Task<> {
            if (!c) co_return;
            auto opening = c->pushMushafAndAwaitClose(true, QStringLiteral("nav_rail"));
            try {
                co_await std::move(opening);
            } catch (const std::exception&) {
            }
            // Reached after a failed launch too, so the row can be used again. Rail and row are
            // checked one by one, as a rebuild during the reading removes the row while the rail
            // lives on.
            if (rail) rail->launching_ = false;
            if (item) item->setIconOverride({});
        }(self, doorRef, main));
    });
    col->addWidget(doorItem);

    const auto tabRow = [&](ShellTab t, const char* id, const char* icon, const char* label, const char* hint) {
        RailItem::Spec s;
        s.id = QString::fromLatin1(id);
        s.icon = assetIcon(QString::fromLatin1(icon), this);
        s.label = QString::fromUtf8(label);
        s.hint = QString::fromLatin1(hint);
        // Worked out once while building, which is why a tab change has to rebuild the rows.
        s.selected = tab == t;
        s.accent = [t](const ThemeData& theme) { return shellTabColor(theme, t); };
        // Holds the controller weakly, so a click after it is gone does nothing.
        s.action = [t, c = QPointer<MainController>(main)] {
            if (c) c->changeTab(t);
        };
        col->addWidget(new RailItem(s, extended_));
    };
    tabRow(ShellTab::roots, "shell.rail.roots", "assets/icons/tavrel", "الجذور", "Ctrl+1");
    tabRow(ShellTab::tools, "shell.rail.tools", "assets/icons/map", "الوسائل", "Ctrl+2");
    col->addWidget(divider());
    for (const ShellDestination& d : rootsShellDestinations({})) col->addWidget(RailItem::of(d, extended_));
    col->addWidget(divider());
    const bool competition = main && main->tools().competitionLoaded().peek();
    for (const ShellDestination& d : toolsShellDestinations(competition, {})) col->addWidget(RailItem::of(d, extended_));
    // Keeps the rows together at the top when the view is taller than the list.
    col->addStretch();
    return box;
}

QWidget* MainNavigationRail::footer() {
    auto* box = new QWidget;
    auto* col = cardColumn(box, {0, 0, 0, kFooterGap}, 0);
    col->addWidget(divider());
    col->addWidget(RailItem::of(shellChatDestination(), extended_));
    col->addWidget(RailItem::of(shellSettingsDestination({}), extended_));
    col->addWidget(RailItem::of(shellAboutDestination(), extended_));
    // Shown only while signed out; the login observer in the constructor rebuilds the rail, so the
    // row comes and goes with the state.
    if (!AuthState::isLoggedIn().peek()) col->addWidget(RailItem::of(shellSignInDestination(), extended_));
    return box;
}

void MainNavigationRail::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), theme.colorScheme.surface);
    const QColor line = theme.colorScheme.outlineVariant;
    // The end edge: the left in right-to-left text.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - kEdgeLine;
    p.fillRect(QRect(x, 0, kEdgeLine, height()), line);
}

}  // namespace app
