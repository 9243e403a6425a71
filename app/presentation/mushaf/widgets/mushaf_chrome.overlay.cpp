/*
 * Builds and moves the controls laid over the reader: two painted bands, a row of buttons above, a
 * row with the page strip below, a scrub callout and a player if one is set. The overlay object
 * draws nothing itself; it owns one shown value from 0 to 1, which applyShown hands to the bands
 * and which place turns into offsets. A change of look deletes and rebuilds the rows, while the
 * bands stay and are told whether they are flat. Observers on the reader, view and minimap
 * controllers update the menu button, the labels and the folding side groups, and rebuilt rows
 * take over that state at once.
 */
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_minimap_bar.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "app/presentation/mushaf/widgets/mushaf_scrub_callout.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace app {

namespace {

// The band
constexpr double kRuleFrosted = 0.35;
constexpr double kWashTopDark = 0.14, kWashBottomDark = 0.05;
constexpr double kWashTopLight = 0.55, kWashBottomLight = 0.30;
constexpr double kSheenDark = 0.10, kSheenLight = 0.35;
// Fraction of the band's height, from the top, at which the sheen has faded to nothing.
constexpr double kSheenStop = 0.42;
// The floating scrim
constexpr double kScrimFrosted = 0.92;
// Fraction of the height, from the bottom, up to which the scrim keeps its full strength before it
// fades.
constexpr double kScrimSolidStop = 0.75;
// The side groups
constexpr int kSideHeight = 56;
// The glass surfaces keep room round their shape for shadows.
constexpr QMargins kGlassRoom{10, 4, 10, 14};

using platform::detach;

// Uses the configured page theme when the service is registered, and otherwise a default that
// follows the app's light or dark theme, so painting works without the service.
MushafThemePreset pagePreset(const QWidget* w) {
    if (auto* config = platform::tryFind<MushafColorConfigService>()) return config->pageTheme().preset;
    return mushafDefaultPreset(AppTheme::of(w).isDark() ? MushafBrightness::dark : MushafBrightness::light);
}

bool reduced() { return AppTheme::instance().reduceMotion.peek(); }
bool solid() { return AppTheme::instance().removeTransparency.peek(); }

// A row of controls that lets pointers through everywhere but on its controls.
class ChromeRow : public QWidget {
public:
    explicit ChromeRow(QWidget* parent) : QWidget(parent) { setLayoutDirection(Qt::RightToLeft); }
    // Sets the mask to the union of the row's shown children. The layout is activated first,
    // because the mask is built from child geometry that a pending layout would still change.
    void refreshMask() {
        if (layout()) layout()->activate();
        QRegion region;
        // Children of a hidden row are never "visible": ask whether they are hidden themselves,
        // or a row laid out before it is shown keeps an empty mask.
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && child->width() > 0) region += child->geometry();
        // An empty region would remove the mask and let the row catch pointers over its whole
        // area, so a row without children to show keeps a single pixel.
        setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    }

protected:
    void resizeEvent(QResizeEvent*) override { refreshMask(); }
    bool event(QEvent* e) override {
        const bool r = QWidget::event(e);
        // A child that grows, shrinks or hides may leave the row's own size alone, so no resize
        // event would come to renew the mask. The base class handles the event first.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Show) refreshMask();
        return r;
    }
};

}  // namespace

// --- Band ---------------------------------------------------------------------------------------

MushafChromeBar::MushafChromeBar(bool atTop, QWidget* parent) : QWidget(parent), atTop_(atTop) {
    setObjectName(atTop ? QStringLiteral("mushaf.chrome.top") : QStringLiteral("mushaf.chrome.bottom"));
    onThemeChanged(this);
    syncPointer();
}

// The bottom band also covers the inset below its row, and flat bands add some extra height. place
// and coveredEdges both build on this value, so it must follow the look set by setFlat.
int MushafChromeBar::bandHeight() const {
    if (atTop_) return kTopRow + kTopExtra;
    const int inset = MushafChromeOverlay::kBottomInset;
    return flat_ ? inset + kBottomRow + kBottomExtra : inset + kBottomRow;
}

// Takes the reveal from 0 (gone) to 1 (fully shown) and clamps anything outside. The pointer rule
// depends on the value too, so it is worked out again each time.
void MushafChromeBar::setShown(double t) {
    shown_ = std::clamp(t, 0.0, 1.0);
    // Nothing of a hidden band is drawn or takes a pointer.
    setVisible(shown_ > 0);
    syncPointer();
    update();
}

void MushafChromeBar::setFlat(bool flat) {
    flat_ = flat;
    syncPointer();
    update();
}

void MushafChromeBar::syncPointer() {
    // The floating scrim keeps taps just off the bottom controls; flat bands let them through.
    const bool takes = !flat_ && !atTop_ && shown_ >= 1;
    setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

void MushafChromeBar::paintEvent(QPaintEvent*) {
    // Painting stops while the group is capturing, so that the band does not become part of the
    // backdrop it blurs.
    if (shown_ <= 0 || !draws() || platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    const MushafThemePreset preset = pagePreset(this);
    const double t = shown_;
    const QRectF r = rect();
    // Floating look: one vertical fade from the bottom up, without blur or rule. Frosted and half
    // shown, its alpha is 0.92 * 0.5 = 0.46 over the lowest three quarters, then falls to 0 at the
    // top.
    if (!flat_) {
        QColor c = preset.background();
        c.setAlphaF(float((solid() ? 1.0 : kScrimFrosted) * t));
        QColor clear = preset.background();
        clear.setAlphaF(0);
        QLinearGradient g(r.bottomLeft(), r.topLeft());
        g.setColorAt(0, c);
        g.setColorAt(kScrimSolidStop, c);
        g.setColorAt(1, clear);
        p.fillRect(r, g);
        return;
    }
    if (solid()) {
        QColor fill = preset.background();
        fill.setAlphaF(float(t));
        p.fillRect(r, fill);
    } else {
        // The blur grows with the reveal, in step with the alphas below. If there is no image, the
        // wash and sheen are still painted.
        const QImage blurred = platform::BackdropGroup::of(this)->backdropFor(this, kBlurSigma * t);
        if (!blurred.isNull()) p.drawImage(r, blurred);
        const bool dark = AppTheme::of(this).isDark();
        QColor white(255, 255, 255);
        QLinearGradient wash(r.topLeft(), r.bottomLeft());
        white.setAlphaF(float((dark ? kWashTopDark : kWashTopLight) * t));
        wash.setColorAt(0, white);
        white.setAlphaF(float((dark ? kWashBottomDark : kWashBottomLight) * t));
        wash.setColorAt(1, white);
        p.fillRect(r, wash);
        // Lies over the wash and strengthens its upper part: in the dark theme, fully shown, it
        // goes from 0.10 at the top edge to 0 at 42% of the height.
        QLinearGradient sheen(r.topLeft(), r.bottomLeft());
        white.setAlphaF(float((dark ? kSheenDark : kSheenLight) * t));
        sheen.setColorAt(0, white);
        white.setAlphaF(0);
        sheen.setColorAt(kSheenStop, white);
        p.fillRect(r, sheen);
    }
    QColor rule = preset.rule();
    rule.setAlphaF(float((solid() ? 1.0 : kRuleFrosted) * t));
    p.setPen(QPen(rule, 1));
    // The rule runs along the edge that faces the page. The half pixel keeps the 1 pixel line
    // inside the band.
    const double y = atTop_ ? r.bottom() - 0.5 : r.top() + 0.5;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
}

// --- Side group ---------------------------------------------------------------------------------

MushafCollapsingSide::MushafCollapsingSide(QWidget* row, QWidget* parent) : QWidget(parent), row_(row) {
    // The row becomes a child of this widget and is placed by hand in placeRow, not by a layout.
    // The fixed size policy makes the outer layout follow sizeHint as the group folds.
    row_->setParent(this);
    tween_ = new platform::TweenRunner(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MushafCollapsingSide::sizeHint() const {
    const QSize full = row_->sizeHint();
    // Just the width folds: a 100 wide row at 0.3 open asks for 30. The height keeps its floor, so
    // the bottom row does not jump when a side closes.
    return {int(std::lround(full.width() * open_)), std::max(full.height(), kSideHeight)};
}

void MushafCollapsingSide::resizeEvent(QResizeEvent*) { placeRow(); }

void MushafCollapsingSide::placeRow() {
    row_->setVisible(open_ > 0);
    // Anchored at the start edge: the row keeps its full width and is cut at the end.
    const QSize full = row_->sizeHint();
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With right to left layout the start edge is the right one: a 100 wide row in a 30 wide group
    // gets x = 30 - 100 = -70, so its right end stays put and its left end is cut off.
    row_->setGeometry(rtl ? w - full.width() : 0, (height() - full.height()) / 2, full.width(), full.height());
}

// hidden_ holds the state asked for, not the one reached. Repeating a request does nothing, and a
// reversal halfway starts from the current open_ instead of jumping to an end.
void MushafCollapsingSide::setFolded(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    const double to = hidden ? 0.0 : 1.0;
    const auto apply = [this](double t) {
        open_ = t;
        // The outer layout has to read the new size hint, the inner row has to be moved even
        // before that happens, and listeners of resized need to renew what depends on the width.
        updateGeometry();
        placeRow();
        emit resized();
    };
    if (reduced()) {
        // A tween still running would go on writing open_ after the final value is applied.
        tween_->stop();
        return apply(to);
    }
    tween_->run({open_, to, kSizeMs, platform::Curves::easeOutCubic}, apply);
}

// --- Overlay ------------------------------------------------------------------------------------

MushafChromeOverlay::MushafChromeOverlay(QWidget* area, std::function<void()> searchAction, QObject* parent)
    : QObject(parent), area_(area), searchAction_(std::move(searchAction)) {
    // Any of these may be null when it is not registered; the code below tests them and falls
    // back, for example to a menu button that opens the drawer.
    reader_ = platform::tryFind<MushafController>();
    view_ = platform::tryFind<MushafViewController>();
    minimapController_ = platform::tryFind<MushafMinimapController>();
    pages_ = platform::tryFind<MushafPageService>();
    tween_ = new platform::TweenRunner(this);
    topBand_ = new MushafChromeBar(true, area);
    bottomBand_ = new MushafChromeBar(false, area);

    if (view_) {
        // The rows are made afresh only when the look changes, never on what building them reads.
        const auto rebuild = [this] {
            flat_ = view_->chromeLayout.peek() == MushafChromeLayout::flat;
            buildRows();
        };
        platform::ever(view_->chromeLayout, this, rebuild);
        platform::ever(AppTheme::instance().removeTransparency, this, rebuild);
        // Run once by hand so that the first rows exist, in the right look, before the observers
        // further down touch them.
        rebuild();
        platform::ever(view_->chromeVisible, this, [this] { follow(view_->chromeVisible.peek()); });
        // Starts at the end state, so chrome that is visible from the beginning does not slide in.
        shown_ = view_->chromeVisible.peek() ? 1.0 : 0.0;
    } else {
        buildRows();
    }
    // While the minimap is being dragged both side groups fold, and the strip gets their room.
    if (minimapController_)
        platform::ever(minimapController_->mode, this, [this] {
            const bool active = minimapController_->isDragging();
            if (startSide_) startSide_->setFolded(active);
            if (endSide_) endSide_->setFolded(active);
        });
    if (reader_) {
        platform::observe(this, [this] {
            // Called for its read alone: syncMenu uses peek, so this is what makes the observer
            // run again when the value changes.
            reader_->keepsPlace();
            syncMenu();
        });
        // The current page is read inside the observer, so a page change starts another label
        // refresh.
        platform::observe(this, [this] { detach(refreshLabels(reader_->currentPage()())); });
    }
    if (view_) platform::observe(this, [this] {
            view_->menuButtonTarget();
            syncMenu();
        });
    if (auto* scope = MushafWorkspaceScope::scopeOf(area_))
        platform::ever(scope->layout, this, [this] { syncMenu(); });
    // Passes the starting value on to the bands, rows and callout and places them for the first
    // time.
    applyShown(shown_);
}

// refreshLabels holds its own copy of this flag and reads it after an await, when the overlay may
// be gone.
MushafChromeOverlay::~MushafChromeOverlay() { *alive_ = false; }

void MushafChromeOverlay::buildRows() {
    // Rebuilt when the look changes; the buttons and the strip are made afresh.
    delete rowsContext_;
    // Receiver for the rows' signal connections. Deleting the old one first cuts them all, so no
    // handler that holds the old bottom row can run while that row is being torn down.
    rowsContext_ = new QObject(this);
    delete topRow_.data();
    delete bottomRow_.data();
    delete callout_.data();
    topBand_->setFlat(flat_);
    bottomBand_->setFlat(flat_);
    const int gap = flat_ ? kFlatGap : kFloatingGap;
    const auto glassed = [this](QWidget* w, std::optional<double> radius = std::nullopt, QMargins pad = {}) -> QWidget* {
        // The flat look puts the control straight on the band, while the floating look gives each
        // one its own glass surface.
        if (flat_) return w;
        return new GlassSurface(w, radius, pad);
    };
    const auto button = [](const QString& icon, const QString& tip, const QString& name) {
        auto* b = new IconButton(icon, kIcon, kButtonBox);
        b->setToolTip(tip);
        b->setObjectName(name);
        return b;
    };

    auto* top = new ChromeRow(area_);
    top->setObjectName(QStringLiteral("mushaf.chrome.top-row"));
    auto* tl = cardRow(top, {0, 0, 0, 0}, flat_ ? gap : 0);
    menu_ = button(QStringLiteral("menu"), QStringLiteral("القائمة"), QStringLiteral("mushaf.chrome.menu"));
    connect(menu_, &QAbstractButton::clicked, rowsContext_, [this] { menuTapped(); });
    tl->addWidget(glassed(menu_, std::nullopt, QMargins(2, 2, 2, 2)));
    // One stretch before the legend and one after it keep the menu and search buttons at the two
    // ends of the row.
    tl->addStretch(1);
    legend_ = new MushafOccurrenceLegend;
    tl->addWidget(glassed(legend_, kLegendRadius, QMargins(0, 4, 0, 4)));
    tl->addStretch(1);
    search_ = button(QStringLiteral("search"), QStringLiteral("البحث"), QStringLiteral("mushaf.chrome.search"));
    connect(search_, &QAbstractButton::clicked, rowsContext_, [this] {
        if (searchAction_) searchAction_();
    });
    tl->addWidget(glassed(search_, std::nullopt, QMargins(2, 2, 2, 2)));
    topRow_ = top;

    auto* bottom = new ChromeRow(area_);
    bottom->setObjectName(QStringLiteral("mushaf.chrome.bottom-row"));
    auto* bl = cardRow(bottom, {0, 0, 0, 0}, 0);
    options_ = button(QStringLiteral("sliders-horizontal"), QStringLiteral("خيارات العرض"),
                      QStringLiteral("mushaf.chrome.options"));
    connect(options_, &QAbstractButton::clicked, rowsContext_, [] { openMushafViewOptionsSheet(); });
    auto* startRow = new QWidget;
    auto* sl = cardRow(startRow, {0, 0, 0, 0}, 0);
    sl->addWidget(glassed(options_, std::nullopt, QMargins(6, 6, 6, 6)));
    // The gap belongs to the side's own row, so it folds away with the button and leaves no hole
    // beside the strip.
    if (flat_) sl->addSpacing(gap);
    startSide_ = new MushafCollapsingSide(startRow);
    bl->addWidget(startSide_);

    minimap_ = new MushafMinimapBar;
    // Restores the tooltip from the stored texts: refreshLabels skips a page it has already
    // labelled, so a rebuild on the same page would otherwise leave the new strip without one.
    minimap_->setToolTip(placeText_.isEmpty() ? QString() : surahText_ + QStringLiteral(" · ") + placeText_);
    QWidget* strip;
    if (flat_) {
        strip = new QWidget;
        auto* pl = new QHBoxLayout(strip);
        pl->setContentsMargins(kStripPadding);
        pl->addWidget(minimap_);
    } else {
        strip = new GlassSurface(minimap_, kStripRadius, kStripPadding);
    }
    strip->setMinimumHeight(kSideHeight);
    stripBox_ = strip;
    // The strip is the stretching item, so it takes up the width that the side groups give back
    // when they fold.
    bl->addWidget(strip, 1);

    leave_ = button(QStringLiteral("tavrel"), QStringLiteral("العودة إلى Tavrel"), QStringLiteral("mushaf.chrome.leave"));
    connect(leave_, &QAbstractButton::clicked, rowsContext_, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->pop();
    });
    auto* endRow = new QWidget;
    auto* el = cardRow(endRow, {0, 0, 0, 0}, 0);
    if (flat_) el->addSpacing(gap);
    el->addWidget(glassed(leave_, std::nullopt, QMargins(6, 6, 6, 6)));
    endSide_ = new MushafCollapsingSide(endRow);
    bl->addWidget(endSide_);
    bottomRow_ = bottom;
    for (auto* side : {startSide_.data(), endSide_.data()}) {
        // New sides start from the controller's present state, because the mode observer runs on a
        // change and a rebuild can come in the middle of a drag.
        if (minimapController_) side->setFolded(minimapController_->isDragging());
        // Comes with each step of a fold. The row's mask has to follow the moving buttons, and the
        // callout has to follow the strip's new width.
        connect(side, &MushafCollapsingSide::resized, rowsContext_, [this, bottom] {
            bottom->refreshMask();
            place();
        });
    }
    callout_ = new MushafScrubCallout(area_);
    // Qt keeps a child hidden if it is added to a parent that is already visible, so these need an
    // explicit show.
    top->show();
    bottom->show();
    callout_->show();
    // The new menu button carries the plain drawer icon until this sets the one for the current
    // state.
    syncMenu();
    place();
}

// Takes ownership of the widget: the previous player is deleted and the new one becomes a child of
// the area. Null just removes the player, and place then leaves its spot free.
void MushafChromeOverlay::setPlayer(QWidget* player) {
    delete player_.data();
    player_ = player;
    if (player_) {
        player_->setParent(area_);
        player_->show();
    }
    place();
}

// The branches are tested in the same order as in menuTapped; change both together, or the icon
// will promise something other than what the tap does. Going back wins over the index, and the
// index over the drawer.
void MushafChromeOverlay::syncMenu() {
    if (!menu_) return;
    // Without a reader controller the place counts as kept, so the button does not turn into a
    // back arrow.
    const bool keeps = !reader_ || reader_->keepsPlace.peek();
    const auto target = view_ ? view_->menuButtonTarget.peek() : MushafMenuButtonTarget::drawer;
    const auto workspace = MushafWorkspaceScope::maybeOf(area_);
    if (!keeps) {
        menu_->setIconName(QStringLiteral("arrow-right"));
        menu_->setToolTip(QStringLiteral("رجوع"));
    } else if (target == MushafMenuButtonTarget::indexSheet && workspace && workspace->isWide) {
        menu_->setIconName(QStringLiteral("list"));
        menu_->setToolTip(workspace->showIndexPanel ? QStringLiteral("إخفاء الفهرس") : QStringLiteral("إظهار الفهرس"));
    } else if (target == MushafMenuButtonTarget::indexSheet) {
        menu_->setIconName(QStringLiteral("list"));
        menu_->setToolTip(QStringLiteral("قائمة السور والأجزاء"));
    } else {
        menu_->setIconName(QStringLiteral("menu"));
        menu_->setToolTip(QStringLiteral("القائمة"));
    }
}

void MushafChromeOverlay::menuTapped() {
    const bool keeps = !reader_ || reader_->keepsPlace.peek();
    if (!keeps) {
        if (auto* nav = platform::Nav::tryInstance()) nav->pop();
        return;
    }
    const auto target = view_ ? view_->menuButtonTarget.peek() : MushafMenuButtonTarget::drawer;
    const auto workspace = MushafWorkspaceScope::maybeOf(area_);
    // In a wide workspace the index is a panel that is toggled in place; in a narrow one, or
    // without a workspace, it opens as a sheet.
    if (target == MushafMenuButtonTarget::indexSheet && workspace && workspace->isWide)
        return toggleMushafIndexPanel(*workspace);
    if (target == MushafMenuButtonTarget::indexSheet) return openMushafIndexSheet();
    if (auto* scaffold = MushafScaffold::of(area_)) scaffold->openDrawer();
}

void MushafChromeOverlay::follow(bool visible) {
    const double to = visible ? 1.0 : 0.0;
    if (reduced() || shown_ == to) {
        tween_->stop();
        return applyShown(to);
    }
    // The time shrinks with the distance left: a slide reversed at 0.25 on its way to 1 gets three
    // quarters of kSlideMs, so the speed stays about the same.
    const qint64 ms = qint64(std::llround(kSlideMs * std::abs(to - shown_)));
    tween_->run({shown_, to, ms, platform::Curves::easeInOut}, [this](double t) { applyShown(t); });
}

// Both the animation and the direct jump end here, so the bands, rows, player and callout share
// one value and vanish together at 0.
void MushafChromeOverlay::applyShown(double t) {
    shown_ = t;
    mushafChromeShown() = t;
    topBand_->setShown(t);
    bottomBand_->setShown(t);
    for (QWidget* w : {topRow_.data(), bottomRow_.data(), player_.data(), static_cast<QWidget*>(callout_.data())})
        if (w) w->setVisible(t > 0);
    place();
}

void MushafChromeOverlay::watchWindow() {
    QWidget* window = area_->window();
    // place calls this each time, so the filter moves along if the area ends up in another window,
    // and is not installed twice.
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_ && window_ != area_) window_->installEventFilter(this);
}

bool MushafChromeOverlay::eventFilter(QObject* watched, QEvent* event) {
    // When a direct child leaves the window, both rows are repainted. The event is then passed on,
    // not consumed.
    if (watched == window_ && event->type() == QEvent::ChildRemoved) {
        for (QWidget* row : {topRow_.data(), bottomRow_.data()})
            if (row) row->update();
    }
    return QObject::eventFilter(watched, event);
}

void MushafChromeOverlay::place() {
    watchWindow();
    const int w = area_->width();
    const int h = area_->height();
    const double hidden = 1.0 - shown_;
    const int topH = topBand_->bandHeight();
    const int bottomH = bottomBand_->bandHeight();
    // Offset for the slide, 0 when fully shown. At 0.25 shown it is three quarters of kSlide times
    // the band's height; the top moves up by its offset and the bottom moves down.
    const int topShift = int(std::lround(hidden * kSlide * topH));
    const int bottomShift = int(std::lround(hidden * kSlide * bottomH));
    topBand_->setGeometry(0, -topShift, w, topH);
    bottomBand_->setGeometry(0, h - bottomH + bottomShift, w, bottomH);
    // Over the pages, under any layer the screen lays over the chrome (the reader search).
    const auto lift = [this](QWidget* widget) {
        // stackUnder works between siblings, hence the parent test. Each widget lands right below
        // the ceiling and so above those lifted before it: bands, then rows, then the player, then
        // the callout.
        if (ceiling_ && ceiling_->parentWidget() == widget->parentWidget()) widget->stackUnder(ceiling_);
        else widget->raise();
    };
    lift(topBand_);
    lift(bottomBand_);
    const QMargins room = flat_ ? QMargins() : kGlassRoom;
    const QRect topRect(kSide, kTopGap - topShift, w - 2 * kSide, MushafChromeBar::kTopRow);
    const QRect bottomRect(kSide, h - kBottomInset - MushafChromeBar::kBottomRow + bottomShift, w - 2 * kSide,
                           MushafChromeBar::kBottomRow);
    if (topRow_) {
        // The glass room is added outside the wanted rectangle, so the controls keep their place
        // and the shadows still have space to be drawn.
        topRow_->setGeometry(topRect.marginsAdded(room));
        lift(topRow_);
    }
    if (bottomRow_) {
        bottomRow_->setGeometry(bottomRect.marginsAdded(room));
        lift(bottomRow_);
    }
    if (player_) {
        const int ph = player_->sizeHint().height();
        // Sits above the bottom row at its own preferred height and moves with it, as it is
        // measured from the shifted rectangle.
        player_->setGeometry(kSide, bottomRect.top() - kPlayerGap - ph, w - 2 * kSide, ph);
        lift(player_);
    }
    if (callout_ && stripBox_ && bottomRow_) {
        // Mapped from the strip inside the bottom row, so this has to come after that row has its
        // geometry. Taking the glass room off again lines the callout up with the visible strip.
        QRect strip(stripBox_->mapTo(area_, QPoint(0, 0)), stripBox_->size());
        if (!flat_) strip = strip.marginsRemoved(kGlassRoom);
        callout_->setGeometry(strip.left(), strip.top() - MushafScrubCallout::kAbove, strip.width(),
                              MushafScrubCallout::kHeight);
        lift(callout_);
    }
}

// Gives the edges for fully shown chrome, whatever the slide is doing, so page padding based on it
// does not move with the animation. A player height of 0 adds no gap either.
MushafWindowPadding MushafChromeOverlay::coveredEdges(int playerHeight) const {
    return {double(topBand_->bandHeight()),
            double(kBottomInset + MushafChromeBar::kBottomRow + (playerHeight > 0 ? kPlayerGap + playerHeight : 0))};
}

QCoro::Task<> MushafChromeOverlay::refreshLabels(int page) {
    if (!pages_ || page == labelledPage_) co_return;
    // Set before the first await and used in two ways: a second call for the same page returns
    // early, and a late result can tell that it is stale. If page 6 is asked for while 5 is
    // loading, the result for 5 finds 6 here and is dropped.
    labelledPage_ = page;
    placeText_ = QStringLiteral("صفحة ") + AppUtils::toArabicNumbers(page);
    const std::shared_ptr<bool> alive = alive_;
    // The chapter list is needed for the surah name further down, so it is loaded before the page.
    if (!pages_->cachedChapters()) {
        auto loading = pages_->chapters();
        co_await loading;
        if (!*alive) co_return;
    }
    auto fetching = pages_->getPage(page);
    const PageRenderModelPtr model = co_await fetching;
    if (!*alive || labelledPage_ != page || !model) co_return;
    const auto& chapters = pages_->cachedChapters();
    // Surah numbers start at 1 and the list at 0, so surah 2 reads entry 1. The range test keeps a
    // number outside the list from indexing it.
    if (chapters && model->surah >= 1 && model->surah <= chapters->size())
        surahText_ = QStringLiteral("سورة ") + (*chapters)[model->surah - 1].name;
    placeText_ = QStringLiteral("الجزء ") + AppUtils::toArabicNumbers(model->juz) + QStringLiteral(" · صفحة ") +
                 AppUtils::toArabicNumbers(page);
    if (minimap_) minimap_->setToolTip(surahText_ + QStringLiteral(" · ") + placeText_);
}

}  // namespace app
