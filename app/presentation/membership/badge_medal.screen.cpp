/*
 * Shows one badge over the whole window, built once from the BadgeState it is given. The
 * constructor creates the medal, the details column and the buttons, and arrange() alone places
 * them, then and on each resize, side by side or stacked. A badge at value 0 counts as locked,
 * which switches its colours and glow together. openBadgeMedalScreen() pushes the screen as an
 * unframed sheet, starts the medal's flight once the screen exists, and finishes when the sheet
 * does. Leaving goes through the navigator, whether by the close button, Escape or a call to
 * action.
 */
#include "app/presentation/membership/badge_medal.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/membership/badge_medal_actions.h"
#include "app/presentation/membership/membership.screen.h"
#include "app/presentation/membership/widgets/membership_effects.h"
#include "app/presentation/membership/widgets/medal_details.widget.h"
#include "app/presentation/membership/widgets/tilt_medal.widget.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace app {

namespace {

// The stage.
constexpr QRgb kStage = 0xFF0A0C0E;
constexpr double kGlowX = 0, kGlowY = -0.55, kGlowRadius = 0.72, kGlowAlpha = 0.22, kGlowLockedAlpha = 0.12;
// The layouts.
constexpr int kDetailsLeave = 120, kSplitEndGap = 16, kBottomPad = 16, kSidePad = 16, kBlockGap = 14, kCtaGap = 10;
// The routes.
constexpr int kOpenFromTileMs = 650, kOpenFromHomeMs = 480, kCloseMs = 380;

// Keeps the details' plain scroll area see-through over the stage.
void seeThrough(QScrollArea* area) {
    area->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The viewport is a widget of its own, so clearing the area alone would not be enough to let
    // the stage through.
    area->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
}

// The medal on its way from the opener: a coin turning once (flat with reduced motion), drawn
// above every route in the navigator's overlay.
class MedalFlight : public FlightOverlay {
public:
    // The casts to TiltMedal here and in paintFlight() hold because this constructor accepts no
    // other target.
    MedalFlight(TiltMedal* target, QRect from, int ms)
        : FlightOverlay(target, from, ms, [](QWidget& medal, bool flying) { static_cast<TiltMedal&>(medal).setFlying(flying); }) {}

protected:
    void paintFlight(QPainter& p, const QRectF& now) override {
        const auto* medal = static_cast<TiltMedal*>(target());
        if (AppTheme::instance().reduceMotion.peek()) {
            const TiltMedalLook& l = medal->look();
            BadgeMedal{l.color, l.darkColor, l.stars, l.locked, l.icon, l.inDevelopment}.paint(p, now);
            return;
        }
        // Eased progress from 0 to 1 turns the coin from 0 to -2π, one full turn, so it lands
        // facing the way it started. Halfway through the eased range it stands at -π.
        medal->paintCoin(p, now, -2 * M_PI * platform::Curves::easeIn.transform(progress()), false);
    }
};

}  // namespace

BadgeMedalScreen::BadgeMedalScreen(BadgeState badge, std::function<void()> onOpenAll, QWidget* parent)
    : QWidget(parent), badge_(std::move(badge)), onOpenAll_(std::move(onOpenAll)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Key events reach only a focused widget; without a focus policy Escape could not close the
    // screen.
    setFocusPolicy(Qt::StrongFocus);
    const QString id = badge_.spec().id;
    const BadgeLook look = badgeLook(id);
    closeButton_ = new IconButton(QStringLiteral("x"), 22, 44, [](const ThemeData&) { return QColor(Qt::white); }, this);
    closeButton_->setToolTip(QStringLiteral("إغلاق"));
    closeButton_->setAccessibleName(QStringLiteral("إغلاق"));
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { close(); });
    // The chip exists only when there is a callback for it, so chip_ may be null and arrange() has
    // to test it.
    if (onOpenAll_) {
        chip_ = app::allBadgesChip(accent(), this);
        // The badge screen stays open under the badges page.
        connect(chip_, &QAbstractButton::clicked, this, [this] { onOpenAll_(); });
    }
    const bool locked = badge_.value() == 0;
    medal_ = new TiltMedal({accent(), darkAccent(), badge_.stars(), locked, look.icon, badge_.spec().title, badge_.spec().inDevelopment}, this);

    scroll_ = plainScrollArea(this);
    seeThrough(scroll_);
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* col = cardColumn(column_, QMargins(kSidePad, 0, kSidePad, kBottomPad), kBlockGap);
    col->addWidget(new MedalHeading(badge_, column_));
    milestones_ = new MilestonePanel(badge_, accent(), column_);
    col->addWidget(milestones_);
    const BadgeCta learn = badgeLearnCta(id);
    auto* primary = medalCtaButton(learn.label, id == u"games" ? QStringLiteral("gamepad-2") : QStringLiteral("school"), accent(), false, column_);
    connect(primary, &QAbstractButton::clicked, this, dismissThen(learn.action));
    ctas_ << primary;
    // The column already sets its blocks 14 px apart. The spacer of 10 - 14 = -4 brings the button
    // to 10 px from what stands above it.
    col->addSpacing(kCtaGap - kBlockGap);
    col->addWidget(primary);
    if (const std::optional<BadgeCta> more = badgeCta(id)) {
        auto* secondary = medalCtaButton(more->label, QStringLiteral("arrow-left"), accent(), true, column_);
        connect(secondary, &QAbstractButton::clicked, this, dismissThen(more->action));
        ctas_ << secondary;
        col->addSpacing(kCtaGap - kBlockGap);
        col->addWidget(secondary);
    }
    col->addStretch(1);
    scroll_->setWidget(column_);
    // Runs after all children exist, because arrange() uses the medal, the scroll area and the
    // column without null checks.
    arrange();
}

QColor BadgeMedalScreen::accent() const {
    return badge_.value() == 0 ? QColor::fromRgba(kLockedMedalColor) : QColor::fromRgba(badgeLook(badge_.spec().id).color);
}

QColor BadgeMedalScreen::darkAccent() const {
    return badge_.value() == 0 ? QColor::fromRgba(kLockedMedalDark) : QColor::fromRgba(badgeLook(badge_.spec().id).darkColor);
}

double BadgeMedalScreen::glowAlpha() const { return badge_.value() == 0 ? kGlowLockedAlpha : kGlowAlpha; }

// The area below the 56 px top bar. The height stops at 0 when the window is lower than the bar.
QRect BadgeMedalScreen::stageRect() const { return QRect(0, kTopBar, width(), std::max(0, height() - kTopBar)); }

// Returns a slot and runs nothing yet. The action is copied into it and its task is detached, so
// the task does not depend on anyone waiting here.
std::function<void()> BadgeMedalScreen::dismissThen(std::function<QCoro::Task<>()> action) {
    return [this, action] {
        close();
        // From the screen below, not waited for.
        platform::detach(action());
    };
}

// Does nothing when there is no navigator, for example when the widget is shown on its own.
void BadgeMedalScreen::close() {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

void BadgeMedalScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void BadgeMedalScreen::resizeEvent(QResizeEvent*) { arrange(); }

void BadgeMedalScreen::arrange() {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The top bar: the close button first in reading order, the chip at the other end.
    const int barMid = kTopBar / 2;
    const QSize cb = closeButton_->sizeHint();
    // Geometry set by hand is not mirrored by Qt, so right to left is worked out here. In a 400 px
    // wide window a 44 px button goes to x = 400 - 8 - 44 = 348.
    closeButton_->setGeometry(rtl ? width() - 8 - cb.width() : 8, barMid - cb.height() / 2, cb.width(), cb.height());
    if (chip_) {
        const QSize s = chip_->sizeHint();
        chip_->setGeometry(rtl ? 12 : width() - 12 - s.width(), barMid - s.height() / 2, s.width(), s.height());
    }
    const QRect stage = stageRect();
    // Both conditions must hold: a 900 × 644 stage splits, while an 800 × 900 one stacks although
    // it is wide enough.
    split_ = stage.width() > stage.height() && stage.width() >= kSplitFrom;
    if (split_) {
        const int detailsW = int(std::min(stage.width() / 2.0, kDetailsMax));
        const double side = std::min(kSplitMedalShare * stage.height(), kSplitMedalMax);
        // On a 1000 × 600 stage the details take min(500, 460) = 460 px and the medal min(330,
        // 360) = 330. The medal area is 1000 - 460 - 16 = 524 px, so left to right the medal
        // stands at x = 97 and the details run from 524 to 984, 16 px short of the edge.
        const int medalAreaW = stage.width() - detailsW - kSplitEndGap;
        medal_->setSide(side);
        const int medalX = rtl ? stage.width() - medalAreaW : 0;
        medal_->move(medalX + int((medalAreaW - side) / 2), stage.top() + int((stage.height() - side) / 2));
        const int detailsX = rtl ? kSplitEndGap : medalAreaW;
        scroll_->setGeometry(detailsX, stage.top(), detailsW, stage.height());
        // Centred vertically when shorter than the stage.
        const int content = column_->layout()->heightForWidth(detailsW);
        const int h = content > 0 ? content : column_->sizeHint().height();
        column_->layout()->setContentsMargins(kSidePad, std::max(0, (stage.height() - h) / 2), kSidePad, kBottomPad);
    } else {
        // Reset before measuring: a split layout may have left a top margin for centring, which
        // would count in the height below.
        column_->layout()->setContentsMargins(kSidePad, 0, kSidePad, kBottomPad);
        const bool compact = stage.width() < kCompactBelow;
        const int detailsW = compact ? stage.width() : int(std::min<double>(stage.width(), kDetailsMax));
        // heightForWidth() is -1 for a layout whose height does not depend on width; the size hint
        // wins then.
        const int content = std::max(column_->sizeHint().height(), column_->layout()->heightForWidth(detailsW));
        // The details leave at least 120 px of the stage free. With 400 px of content on a 700 px
        // stage they take 400, and the 250 px medal is centred in the other 300, 25 px from the
        // top.
        const int detailsH = std::min(content, std::max(0, stage.height() - kDetailsLeave));
        medal_->setSide(kStackedMedal);
        const int medalSpace = stage.height() - detailsH;
        medal_->move((stage.width() - int(kStackedMedal)) / 2, stage.top() + std::max(0, (medalSpace - int(kStackedMedal)) / 2));
        // QRect::bottom() is top + height - 1, so the 1 is added back to end the details exactly
        // at the stage's edge.
        scroll_->setGeometry((stage.width() - detailsW) / 2, stage.bottom() + 1 - detailsH, detailsW, detailsH);
    }
}

void BadgeMedalScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kStage));
    // The glow above the middle, in the −1..1 frame of the screen.
    const QPointF c(width() / 2.0 * (1 + kGlowX), height() / 2.0 * (1 + kGlowY));
    QRadialGradient g(c, kGlowRadius * std::min(width(), height()));
    g.setColorAt(0, withAlpha(accent(), glowAlpha()));
    g.setColorAt(1, withAlpha(accent(), 0));
    // Beyond its radius the gradient repeats its last stop, which has alpha 0, so filling the
    // whole rect leaves the plain stage there.
    p.fillRect(rect(), g);
}

void BadgeMedalScreen::flyFrom(QRect fromInWindow, int ms) {
    FlightOverlay::launch([&] { return new MedalFlight(medal_, fromInWindow, ms); });
}

platform::Transition badgeMedalTransition(bool fromHome) {
    platform::Transition t = platform::Transition::fade(fromHome ? kOpenFromHomeMs : kOpenFromTileMs).closingIn(kCloseMs);
    t.curve = QEasingCurve::OutCubic;
    return t;
}

QCoro::Task<> openBadgeMedalScreen(BadgeState badge, bool fromHome, std::optional<QRect> heroFrom) {
    if (!platform::Nav::tryInstance()) co_return;
    // The same duration the transition uses for its fade-in, so the flight and the fade match.
    const int ms = fromHome ? kOpenFromHomeMs : kOpenFromTileMs;
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/badge-medal"));
    options.barrierColor = Qt::transparent;
    options.route.margins = QMargins();
    options.route.transition = badgeMedalTransition(fromHome);
    QPointer<BadgeMedalScreen> screen;
    // The task is started here but awaited only at the end, because awaiting it at once would
    // resume after the sheet had closed, too late for the flight. The builder writes to screen by
    // reference, which stays valid while this coroutine waits.
    QCoro::Task<QVariant> showing = showAppSheet(
        [badge, fromHome, &screen] {
            std::function<void()> all;
            if (fromHome) all = [] { openMembershipScreen(); };
            auto* s = new BadgeMedalScreen(badge, all);
            screen = s;
            return static_cast<QWidget*>(s);
        },
        options);
    // The guarded pointer is null if the builder has not made the screen or it is already gone;
    // the flight is then skipped.
    if (screen && heroFrom) screen->flyFrom(*heroFrom, ms);
    co_await std::move(showing);
}

}  // namespace app
