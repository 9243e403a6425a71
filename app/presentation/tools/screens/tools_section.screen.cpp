/*
 * Builds the pages of the tools sections: one shared frame, a body under a floating bar, shaped by
 * a spec for each section. The page given to the navigator makes a spec, adds a body builder to it
 * and passes it to the screen, which runs that builder in its constructor and then lays the bar on
 * top. The bar is discarded and remade when the theme changes, and also on a change to or from
 * compact width if the spec has a refresh control. Its buttons are therefore short-lived, and work
 * started from them must cope with their disappearance.
 */
#include "app/presentation/tools/screens/tools_section.screen.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/screens/learning.screen.h"
#include "app/presentation/games/games.tab.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace app {

namespace {

// The back button
constexpr int kBackIcon = 22, kBackBox = 36;
// The prayer accent of the Muslim tools page
const QColor kPrayerAccentDark = QColor::fromRgba(0xFF9678FF);
const QColor kPrayerAccentLight = QColor::fromRgba(0xFF7A5AF8);
// The refresh spinner: one turn a second
constexpr double kSpinTurnMs = 1000;

QWidget* comingPage(const QString& title, const QString& message, QWidget* parent) {
    return makeComingTabPage(title, message, parent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bodies

QWidget* toolsSectionPageBody(ToolsSection section, const ToolTourKeys& keys, double topInset, QWidget* parent) {
    // Only the progress body uses the tour keys. Each body gets the top inset, because it fills
    // the whole screen and its content has to start below the bar.
    switch (section) {
    case ToolsSection::progress: return new ProgressSectionBody(topInset, keys, parent);
    case ToolsSection::learning: return new LearningScreen(topInset, parent);
    case ToolsSection::muslimTools: return new MuslimToolsBody(topInset, parent);
    case ToolsSection::challenges: return new GamesDark(new GamesView(topInset), parent);
    }
    // Reached only by a value outside the cases above. A blank widget keeps the result non-null,
    // which the screen needs because it uses the body at once.
    return new QWidget(parent);
}

ProgressSectionBody::ProgressSectionBody(double topInset, ToolTourKeys keys, QWidget* parent)
    : QWidget(parent), topInset_(topInset) {
    setObjectName(QStringLiteral("tools.progressBody"));
    area_ = plainScrollArea(this);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    content_ = new QWidget;
    auto* box = new QVBoxLayout(content_);
    box->setSpacing(0);
    box->addSpacing(kTopGap);
    dashboard_ = new ProgressTabBody(std::move(keys), content_);
    box->addWidget(dashboard_);
    // Takes up the spare height, so a dashboard shorter than the view stays at the top.
    box->addStretch(1);
    area_->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turns it on
    applyInsets();
}

// Inside a shell the content must end above the navigation, so the room is the shell's navTop plus
// a gap. With no shell around the context it is a fixed amount.
double ProgressSectionBody::bottomRoom(const QWidget* context) {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(context);
    if (!shell) return kBottomOutsideShell;
    return shell->navTop() + kBottomGap;
}

// Needs the layout of content_, so the constructor calls it last. The cast cuts fractions off:
// 87.6 becomes 87.
void ProgressSectionBody::applyInsets() {
    content_->layout()->setContentsMargins(0, int(topInset_), 0, int(bottomRoom(this)));
}

// The scroll area is in no layout, so it is sized by hand to fill the body.
void ProgressSectionBody::resizeEvent(QResizeEvent*) { area_->setGeometry(rect()); }

// The constructor runs before the screen is placed in the navigator's widget tree, so a shell may
// not be found then. Measuring again on show corrects the bottom room.
void ProgressSectionBody::showEvent(QShowEvent*) { applyInsets(); }

MuslimToolsBody::MuslimToolsBody(double topInset, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tools.muslimToolsBody"));
    content_ = makeContent(topInset, this);
}

QWidget* MuslimToolsBody::makeContent(double topInset, QWidget* parent) {
    // The prayer controller comes with the shell's binding; a host without it keeps the notice.
    if (QWidget* page = makePrayerPage(topInset, parent)) return page;
    return comingPage(QStringLiteral("أدوات المسلم"), QStringLiteral("أوقات الصلاة والقبلة لم تُضَف إلى التطبيق بعد."), parent);
}

void MuslimToolsBody::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// The challenges page's controls

GamesRefreshButton::GamesRefreshButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("tools.gamesRefresh"));
    setToolTip(QStringLiteral("تحديث"));
    setAccessibleName(QStringLiteral("تحديث"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kBox, kBox);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Keeps a second click from starting another refresh while one is running.
        if (busy_) return;
        platform::detach(refresh());
    });
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // Keeps only the fraction of a turn: 2250 ms is 2.25 turns, so spin_ becomes 0.25.
        spin_ = std::fmod(ms / kSpinTurnMs, 1.0);
        update();
    });
}

QCoro::Task<> GamesRefreshButton::refresh() {
    if (!hasGamesHub()) co_return;
    // The bar, and this button with it, can be replaced while the refresh is awaited. After the
    // wait no member may be touched until this pointer has been tested.
    QPointer<GamesRefreshButton> self(this);
    busy_ = true;
    setEnabled(false);
    ticker_.start();
    update();
    // The exception is carried out of the try block so that success and failure share the same
    // reset below. Logging comes before the test of self because it uses no members, so a failure
    // is recorded even when the button is gone.
    std::exception_ptr failure;
    try {
        auto refreshing = refreshGamesHub();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The failure ends here: the button is ready again and the log keeps what happened.
        try {
            // Thrown again only to recover its type: a std::exception has a text to log, anything
            // else does not.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            AppLog::error(QStringLiteral("GamesRefreshButton"), QStringLiteral("hub refresh failed"), QString::fromUtf8(e.what()));
        } catch (...) {
            AppLog::error(QStringLiteral("GamesRefreshButton"), QStringLiteral("hub refresh failed"));
        }
    }
    if (!self) co_return;
    busy_ = false;
    ticker_.stop();
    setEnabled(true);
    update();
}

void GamesRefreshButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover wash is drawn only when idle; a busy button shows just the spinner.
    if (underMouse() && !busy_) {
        QColor wash = kChallengesInk;
        wash.setAlphaF(0.10f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(rect()));
    }
    if (busy_) {
        const QRectF ring((width() - kSpinner) / 2.0, (height() - kSpinner) / 2.0, kSpinner, kSpinner);
        QPen pen(kChallengesInk, kStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // makes the ring turn clockwise. With spin_ at 0.25 the start is -1440, a quarter turn,
        // and the span of 4320 is 270 degrees. Shrinking the box by half the stroke on each side
        // keeps the line inside the ring.
        p.drawArc(ring.adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2), int(-spin_ * 360 * 16), 270 * 16);
        return;
    }
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("refresh-cw")), kChallengesInk,
                             QRectF((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon));
}

// Returned without a parent; rebuildBar passes it to the bar as its trailing control. The ink is
// the same in light and dark themes.
QAbstractButton* gamesSettingsButton() {
    constexpr int kBox = 40, kIcon = 22;
    auto* button = new KitButton(KitButton::iconCircle([](const ThemeData&) { return kChallengesInk; }, kBox, kIcon, 0.10), {},
                                 QStringLiteral("sliders-horizontal"));
    button->setObjectName(QStringLiteral("tools.gamesSettings"));
    button->setToolTip(QStringLiteral("إعدادات الألعاب"));
    button->setAccessibleName(QStringLiteral("إعدادات الألعاب"));
    button->onTap([] { platform::detach(openGamesSettings()); });
    return button;
}

// ---------------------------------------------------------------------------------------------
// The page

ToolsSectionPageSpec toolsSectionPageSpec(ToolsSection section) {
    ToolsSectionPageSpec s;
    switch (section) {
    case ToolsSection::progress:
        s.title = QStringLiteral("التقدم");
        s.tint = [](bool) { return toolsSectionStyle(ToolsSection::progress).accent; };
        s.menuEntries = [](QWidget* page) {
            // rebuildBar passes the screen itself as the page. Any other widget gives a null cast
            // and falls back to empty tour keys.
            auto* screen = qobject_cast<ToolsSectionScreen*>(page);
            return QList<std::optional<FloatingAppBarPopupMenuButton>>{
                progressHelpMenuButton(page, screen ? screen->tourKeys() : ToolTourKeys{})};
        };
        break;
    case ToolsSection::learning:
        s.title = QStringLiteral("التعلم");
        s.tint = [](bool) { return toolsSectionStyle(ToolsSection::learning).accent; };
        break;
    case ToolsSection::muslimTools:
        s.title = QStringLiteral("أدوات المسلم");
        s.tint = [](bool dark) { return dark ? kPrayerAccentDark : kPrayerAccentLight; };
        break;
    case ToolsSection::challenges:
        // An empty title makes rebuildBar leave the title label out.
        s.title = QString();
        s.tint = [](bool) { return toolsSectionStyle(ToolsSection::challenges).accent; };
        s.backdrop = false;
        s.ink = kChallengesInk;
        s.gamesDark = true;
        s.settingsControl = gamesSettingsButton;
        // Returns null at compact width, which rebuildBar takes as no refresh button.
        s.refreshControl = [](bool compact) -> QWidget* { return compact ? nullptr : new GamesRefreshButton; };
        break;
    }
    return s;
}

// The order matters. The layout direction is set first because rebuildBar picks the back arrow
// from it, and the dark games look is applied before the body and the bar are built under it. The
// bar comes after the body so that it lies above it.
ToolsSectionScreen::ToolsSectionScreen(ToolsSectionPageSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
    setObjectName(QStringLiteral("toolsSectionScreen"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::ClickFocus);
    if (spec_.gamesDark) GamesDark::apply(this);
    body_ = spec_.body ? spec_.body(this, topInset()) : new QWidget(this);
    // A builder may ignore the parent it is given. Adopting the body here ensures that it is owned
    // and positioned by the screen, and since setParent hides a widget, the show call has to
    // follow.
    if (body_->parentWidget() != this) body_->setParent(this);
    body_->show();
    rebuildBar();
    // The tint and the ink are colours given at construction: the bar is made again on a switch.
    onThemeChanged(this, [this] { rebuildBar(); });
}

// Reads the window inset once, without following later changes; the constructor passes the result
// to the body. With an inset of 24 the content starts at 24 + kBarHeight + kBarGap.
double ToolsSectionScreen::topInset() { return WindowInsets::viewPadding().peek().top() + kBarHeight + kBarGap; }

void ToolsSectionScreen::rebuildBar() {
    // Deletion is deferred, so a bar that is still handling an event can finish it first.
    if (bar_) bar_->deleteLater();
    const ThemeData& theme = AppTheme::of(this);
    const std::optional<QColor> ink = spec_.ink;
    auto* back = new IconButton(isRightToLeft() ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left"), kBackIcon, kBackBox,
                                [ink](const ThemeData& t) { return ink.value_or(IconButton::variantInk(t)); });
    back->setObjectName(QStringLiteral("toolsSection.back"));
    back->setToolTip(QStringLiteral("رجوع"));
    back->setAccessibleName(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
    });
    FloatingAppBarOptions o;
    o.leading = back;
    // A width of 0 means there is no size yet, and 1024 stands in for it. The answer is stored in
    // compact_ so that resizeEvent can tell when the class changes.
    const bool compact = WindowClasses::fromConstraints(width() > 0 ? width() : 1024) == WindowClass::compact;
    compact_ = int(compact);
    refresh_ = spec_.refreshControl ? spec_.refreshControl(compact) : nullptr;
    if (refresh_) o.secondLeading = refresh_;
    if (!spec_.title.isEmpty()) {
        QLabel* title = textLabel(spec_.title, appTextTheme().titleMedium.withWeight(700), TextTone::onSurfaceVariant, Qt::AlignCenter, false);
        title->setObjectName(QStringLiteral("toolsSection.title"));
        // QColor::name() gives #RRGGBB, so any transparency in the ink is dropped for the title.
        if (ink) title->setStyleSheet(QStringLiteral("color: %1;").arg(ink->name()));
        o.title = title;
    }
    if (spec_.tint) o.borderColor = spec_.tint(theme.isDark());
    o.menuGlyphColor = ink;
    settings_ = spec_.settingsControl ? spec_.settingsControl() : nullptr;
    // A settings control takes the trailing place and the menu entries are then not even asked
    // for. Without one, the menu button appears only if the entries are not empty.
    if (settings_) {
        o.trailing = settings_;
    } else if (spec_.menuEntries) {
        o.menuEntries = spec_.menuEntries(this);
        o.moreMenu = !o.menuEntries.isEmpty();
    } else {
        o.moreMenu = false;
    }
    o.showFade = spec_.backdrop;
    o.hasRail = false;
    o.rowWidthLimit = kRowWidthLimit;
    bar_ = new FloatingAppBar(o, this);
    // A child added to a parent that is already visible stays hidden until shown, and raising it
    // keeps it above the body.
    bar_->show();
    bar_->raise();
}

void ToolsSectionScreen::resizeEvent(QResizeEvent*) {
    body_->setGeometry(rect());
    const bool compact = WindowClasses::fromConstraints(width()) == WindowClass::compact;
    // Only the refresh control depends on the compact class, so specs without one skip the
    // rebuild. It runs before place() so that the new bar is the one positioned.
    if (spec_.refreshControl && int(compact) != compact_) rebuildBar();
    if (bar_) bar_->place();
}

QString toolsSectionPageName(ToolsSection section) { return QStringLiteral("tools.section.") + toolsSectionSlug(section); }

// The builder captures only the section, so each call can make a fresh spec and a fresh screen.
platform::Page toolsSectionPage(ToolsSection section) {
    platform::Page page;
    page.name = QStringLiteral("/tools/") + toolsSectionSlug(section);
    page.screen = [section]() -> QWidget* {
        ToolsSectionPageSpec spec = toolsSectionPageSpec(section);
        spec.body = [section](QWidget* parent, double topInset) -> QWidget* {
            // The keys come from the same screen that the help menu asks, so the tour and the
            // progress body share one set.
            auto* screen = qobject_cast<ToolsSectionScreen*>(parent);
            return toolsSectionPageBody(section, screen ? screen->tourKeys() : ToolTourKeys{}, topInset, parent);
        };
        auto* screen = new ToolsSectionScreen(std::move(spec));
        // Replaces the general object name set in the constructor with one that identifies the
        // section.
        screen->setObjectName(toolsSectionPageName(section));
        return screen;
    };
    return page;
}

}  // namespace app
