/*
 * Lays the progress cards out for the current width and passes the learning history on to the
 * hero. The constructor takes the history already at hand and subscribes to it, and the first show
 * starts one fetch. Both routes meet in stats_, swept_ and historyFailed_, which decide what the
 * hero is told. A resize goes through arrange(), which rebuilds the layout only when the tier
 * changes. The donut and numbers cards exist only in the two wide tiers, where a tap on the hero
 * scrolls to the donut and then plays its glow.
 */
#include "app/presentation/progress/progress.tab.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/progress/widgets/goals_overview_card.widget.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/level_donut_card.widget.h"
#include "app/presentation/progress/widgets/numbers_card.widget.h"
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <numbers>

namespace app {

namespace {

// The tiers.
constexpr int kSidePadding = 16;
// Both caps are compared with the dashboard's full width, so they include the side paddings.
constexpr int kColumnMaxWidth = 600;
constexpr int kRowsMaxWidth = 1232;
constexpr int kCardGap = 12;
constexpr int kColumnGap = 16;
constexpr int kRowGap = 16;
// The hero.
constexpr int kLowChart = 46;
constexpr int kHighChart = 64;
// Measured against the hero's own half of the dashboard, not against the window.
constexpr int kHighChartFrom = 420;
// The reveal and the glow.
constexpr platform::CubicBezier kRevealCurve = platform::Curves::easeInOutCubic;
constexpr double kGlowRadius = 20;
constexpr double kGlowWidth = 2;
constexpr double kGlowPeak = 0.8;

// No history yet gives stats that are not loaded; a history that came but holds nothing gives
// loaded stats full of zeros.
ProgressHistoryStats statsOf(const std::optional<QList<ProgressHistoryItem>>& history) {
    return history ? ProgressHistoryStats::fromItems(*history) : ProgressHistoryStats::empty();
}

}  // namespace

// Lies over the framed card so that the border is drawn on top of it, and reads the opacity from
// the frame at every paint instead of keeping its own.
class ProgressSpotlight::Overlay : public QWidget {
public:
    explicit Overlay(ProgressSpotlight* frame) : QWidget(frame), frame_(frame) {
        // The overlay covers the whole card and would otherwise take its clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double opacity = frame_->borderOpacity();
        if (opacity <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = AppTheme::of(this).colorScheme.primary;
        c.setAlphaF(float(opacity));
        p.setPen(QPen(c, kGlowWidth));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width (2 / 2 = 1): the stroke is centred on its path and would
        // be cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kGlowRadius, kGlowRadius);
    }

private:
    ProgressSpotlight* frame_;
};

ProgressSpotlight::ProgressSpotlight(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The layout reparents the child to this frame, so deleting the frame deletes the card with
    // it.
    box->addWidget(child_);
    overlay_ = new Overlay(this);
    overlay_->raise();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Half a sine wave over the run: 0 at the start, 0.8 when glow_ is 0.5, and 0 again at 1, so the
// border fades in and out without a jump.
double ProgressSpotlight::borderOpacity() const {
    if (!runner_.isRunning()) return 0;
    return std::sin(std::numbers::pi * glow_) * kGlowPeak;
}

void ProgressSpotlight::play() {
    if (AppTheme::instance().reduceMotion.peek()) return;
    glow_ = 0;
    // The tween stays linear because borderOpacity() already shapes the fade; easing here as well
    // would move the peak away from the middle of the run.
    runner_.run(
        platform::Tween{0, 1, kGlowMs, platform::Curves::linear},
        [this](double v) {
            glow_ = v;
            overlay_->update();
        },
        [this] { overlay_->update(); });
}

// The overlay stands outside the layout, so nothing else gives it the frame's size.
void ProgressSpotlight::resizeEvent(QResizeEvent*) {
    overlay_->setGeometry(rect());
    overlay_->raise();
}

ProgressTabBody::ProgressTabBody(ToolTourKeys keys, QWidget* parent) : QWidget(parent), keys_(std::move(keys)) {
    hero_ = new ProgressHeroCard(this);
    hero_->setObjectName(keys_.chart);
    journey_ = new WordsJourneyCard(this);
    journey_->setObjectName(keys_.heatmap);
    goals_ = new GoalsOverviewCard(this);
    goals_->setObjectName(keys_.group);
    log_ = new LearningLogCard(LearningLogMode::stacked, this);

    if (LearningService* learning = platform::tryFind<LearningService>()) {
        stats_ = statsOf(learning->history.peek());
        platform::ever(learning->history, this, [this] { applyHistory(); });
    }
    hero_->setStats(stats_);
    // The dashboard has not been laid out yet, so the parent's width picks the first tier, or 400
    // (a column) without a parent. The next resize arranges again by the real width.
    arrange(tierFor(parent ? parent->width() : 400));
}

ProgressTabBody::~ProgressTabBody() = default;

// The thresholds apply to the width inside the paddings: 751 leaves 719 and stays a column, 752
// leaves 720 and gets two columns, and rows begin at 1072.
ProgressDashboardTier ProgressTabBody::tierFor(int availableWidth) {
    const int w = availableWidth - 2 * kSidePadding;
    if (w < kTwoColumnsFrom) return ProgressDashboardTier::column;
    if (w < kRowsFrom) return ProgressDashboardTier::twoColumns;
    return ProgressDashboardTier::rows;
}

NumbersCard* ProgressTabBody::numbers() const { return numbers_.data(); }

// The cast holds because arrange() is the one place that makes the spotlight, and it puts a
// LevelDonutCard inside.
LevelDonutCard* ProgressTabBody::donut() const {
    return spotlight_ ? static_cast<LevelDonutCard*>(spotlight_->child()) : nullptr;
}

void ProgressTabBody::applyHistory() {
    LearningService* learning = platform::tryFind<LearningService>();
    stats_ = statsOf(learning->history.peek());
    // A history taken away after the sweep (the learner signed out) leaves nothing to wait for:
    // the hero shows its no-data hint rather than an empty chart area.
    if (swept_ && !stats_.loaded && !historyFailed_) stats_ = ProgressHistoryStats::empty(true);
    // Any real history clears the mark, including one fetched by somebody else. The placeholder
    // above also counts as loaded, but it is used only when the mark was already clear.
    if (stats_.loaded) historyFailed_ = false;
    hero_->setHistoryFailed(historyFailed_);
    hero_->setStats(stats_);
    // The history came back (the log card's retry): the counts that failed with it are asked again.
    if (learning->history.peek() && learning->progressFailed()) platform::detach(learning->fetchProgress());
}

void ProgressTabBody::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    // Set before the fetch, so hiding and showing the dashboard again does not start another one.
    started_ = true;
    loadHistory();
}

QCoro::Task<> ProgressTabBody::loadHistory() {
    auto& r = platform::Registry::instance();
    if (!r.isRegistered<LearningService>()) co_return;
    // Shared ownership keeps the service alive during the wait below.
    std::shared_ptr<LearningService> learning = r.findShared<LearningService>();
    QPointer<ProgressTabBody> self(this);
    auto sweep = learning->fetchProgressHistory();
    const Result<QList<ProgressHistoryItem>> swept = co_await std::move(sweep);
    // The dashboard can be destroyed during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    self->swept_ = true;
    // Figures that were there before, or that arrived through the subscription during the wait,
    // stay as they are, even when this fetch failed.
    if (self->stats_.loaded) co_return;
    if (!swept) {
        // Not fetched is not "nothing learned": the hero says so, the log card offers the retry.
        historyFailed_ = true;
        hero_->setHistoryFailed(true);
        co_return;
    }
    // No history came: the hero shows its no-data hint instead of an empty chart.
    stats_ = ProgressHistoryStats::empty(true);
    hero_->setStats(stats_);
}

void ProgressTabBody::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    arrange(tierFor(width()));
    // Needed on every resize: within one tier arrange() returns early and leaves the margins
    // alone.
    updateGutter();
}

// Moves the cards into the tier's layout. The hero's settings are refreshed on every call, because
// its chart height depends on the width within a tier as well.
void ProgressTabBody::arrange(ProgressDashboardTier tier) {
    const int available = width();
    const auto heroSettings = [&] {
        if (tier == ProgressDashboardTier::column) {
            hero_->setOnTap({});
            hero_->setChartHeight(kLowChart);
            return;
        }
        const int w = available - 2 * kSidePadding;
        // The width of one half. With two columns, 888 gives (888 - 32 - 16) / 2 = 420 and the
        // high chart, 887 gives 419 and the low one. Rows at their minimum of 1072 already give
        // 512.
        const int dashboardWidth = tier == ProgressDashboardTier::twoColumns
                                       ? (w - kColumnGap) / 2
                                       : (std::min(available, kRowsMaxWidth) - 2 * kSidePadding - kColumnGap) / 2;
        hero_->setOnTap([this] { revealDonut(); });
        hero_->setChartHeight(dashboardWidth >= kHighChartFrom ? kHighChart : kLowChart);
    };
    if (arranged_ && tier == tier_) {
        heroSettings();
        return;
    }
    arranged_ = true;
    tier_ = tier;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the cards keep their state.
    delete layout();
    if (tier == ProgressDashboardTier::column) {
        // The column has no donut and no numbers: they are made afresh when the window widens.
        delete spotlight_;
        // Both QPointers are null from here on, which is how the branch below knows to build the
        // cards again and why donut() can return nullptr.
        delete numbers_;
    } else if (!spotlight_) {
        spotlight_ = new ProgressSpotlight(new LevelDonutCard, this);
        numbers_ = new NumbersCard(std::nullopt, this);
        spotlight_->show();
    }
    heroSettings();

    auto* frame = new QVBoxLayout(this);
    frame->setSpacing(0);
    // Reads tier_ and writes to the layout installed just above, so it has to follow both.
    updateGutter();

    switch (tier) {
    case ProgressDashboardTier::column:
        log_->setMode(LearningLogMode::stacked);
        frame->setSpacing(kCardGap);
        frame->addWidget(hero_);
        frame->addWidget(journey_);
        frame->addWidget(goals_);
        frame->addWidget(log_);
        break;
    case ProgressDashboardTier::twoColumns: {
        log_->setMode(LearningLogMode::column);
        retainNumbersHalf(false);  // in the column a card without groups takes no room
        auto* row = new QHBoxLayout;
        row->setSpacing(kColumnGap);
        auto* first = new QVBoxLayout;
        first->setSpacing(kCardGap);
        first->addWidget(hero_);
        first->addWidget(journey_);
        first->addWidget(goals_);
        first->addWidget(spotlight_);
        first->addWidget(numbers_);
        // Spare height goes below the cards when the other column is the taller one.
        first->addStretch(1);
        auto* second = new QVBoxLayout;
        second->addWidget(log_);
        second->addStretch(1);
        row->addLayout(first, 1);
        row->addLayout(second, 1);
        frame->addLayout(row);
        break;
    }
    case ProgressDashboardTier::rows: {
        log_->setMode(LearningLogMode::split);
        auto* top = new QHBoxLayout;
        top->setSpacing(kColumnGap);
        top->addWidget(hero_, 1, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(kCardGap);
        side->addWidget(journey_);
        side->addWidget(goals_);
        side->addStretch(1);
        top->addLayout(side, 1);
        frame->addLayout(top);
        frame->addSpacing(kRowGap);
        frame->addWidget(log_);
        frame->addSpacing(kRowGap);
        auto* bottom = new QHBoxLayout;
        bottom->setSpacing(kColumnGap);
        // The row keeps its two halves: a numbers card without groups leaves its half empty
        // instead of stretching the donut across the dashboard.
        retainNumbersHalf(true);
        bottom->addWidget(spotlight_, 1, Qt::AlignTop);
        bottom->addWidget(numbers_, 1, Qt::AlignTop);
        frame->addLayout(bottom);
        break;
    }
    }
    frame->addStretch(1);
}

// Needs numbers_ to exist, so only the two wide tiers call it, after the cards have been made.
void ProgressTabBody::retainNumbersHalf(bool retain) {
    QSizePolicy policy = numbers_->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    numbers_->setSizePolicy(policy);
}

void ProgressTabBody::updateGutter() {
    // Centred and capped: the margins widen by the room beyond the tier's cap.
    const int cap = tier_ == ProgressDashboardTier::column  ? kColumnMaxWidth
                    : tier_ == ProgressDashboardTier::rows ? kRowsMaxWidth
                                                           : QWIDGETSIZE_MAX;
    // A column at 700 gets a gutter of (700 - 600) / 2 = 50, so margins of 66 and cards 568 wide.
    // Two columns have no cap and therefore no gutter.
    const int gutter = cap < QWIDGETSIZE_MAX ? std::max(0, (width() - cap) / 2) : 0;
    if (layout()) layout()->setContentsMargins(kSidePadding + gutter, kSidePadding, kSidePadding + gutter, kSidePadding);
}

// Searches the ancestors, as the area sits above its viewport and the content widget. Without one,
// revealDonut() glows straight away.
QScrollArea* ProgressTabBody::scrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

void ProgressTabBody::revealDonut() {
    LevelDonutCard* card = donut();
    if (!card || !spotlight_) return;
    QPointer<ProgressTabBody> self(this);
    // May run only after the scroll animation, when the dashboard can be gone or narrowed to a
    // column without a spotlight, hence both checks.
    const auto glow = [self] {
        if (!self || !self->spotlight_) return;
        ++self->trigger_;
        self->spotlight_->play();
    };
    QScrollArea* area = scrollArea();
    if (!area) return glow();
    QScrollBar* bar = area->verticalScrollBar();
    // In the viewport's coordinates, so the current scroll position is already part of it.
    const int bottom = spotlight_->mapTo(area->viewport(), QPoint(0, spotlight_->height())).y();
    const int visible = area->viewport()->height();
    // Keep the end: scroll only when the donut's lower edge lies below the visible area.
    if (bottom <= visible) return glow();
    // With the bar at 100, a viewport 600 high and the donut ending at 750, the target is 100 +
    // 750 - 600 = 250, limited to the end of the range.
    const int target = std::min(bar->maximum(), bar->value() + bottom - visible);
    if (AppTheme::instance().reduceMotion.peek()) {
        bar->setValue(target);
        return glow();
    }
    scrollRunner_.run(platform::Tween{double(bar->value()), double(target), kRevealMs, kRevealCurve},
                      [bar](double v) { bar->setValue(int(std::lround(v))); }, glow);
}

QWidget* progressSectionBody(QWidget* parent, double topInset) {
    auto* area = plainScrollArea(parent);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // No side margins here: the dashboard sets its own in updateGutter().
    auto* box = cardColumn(content, {0, int(topInset), 0, 24}, 0);
    box->addWidget(new ProgressTabBody(ToolTourKeys{}, content));
    area->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    return area;
}

}  // namespace app
