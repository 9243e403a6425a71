/*
 * Draws three progress rings into a cached pixmap and drives their growth in two hosts: a small
 * plain widget and a glass hero card. Each host keeps its target values and pushes scaled copies
 * into a RingsView, so the view knows just the share on show at that moment. A tween tick changes
 * those values and requests a paint, which rasters the rings again; a paint with nothing changed
 * copies the pixmap. Growth happens once in the hero, but on each new set of values in the small
 * widget.
 */
#include "app/presentation/heatmap/widgets/heatmap_rings.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/heatmap/heatmap.open.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/heatmap/widgets/liquid.style.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {

// "جذر تعلّمته", "6 جذور تعلّمتها", "47 جذرًا تعلّمته".
const ArabicNoun kLearnedRoots = nouns::root().described({"تعلّمته", "تعلّمته", "تعلّمتهما", "تعلّمتهما", "تعلّمتها"});

// The hero
const QMargins kHeroPadding(16, 14, 16, 14);
constexpr int kHeroGap = 16;
constexpr double kCentreSize = 19;
constexpr double kLearnedSize = 17;
constexpr double kTotalSize = 12.5;

std::array<double, 3> scaled(const std::array<double, 3>& v, double t) { return {v[0] * t, v[1] * t, v[2] * t}; }

}  // namespace

// ---- the drawing

RingsView::RingsView(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    onThemeChanged(this, [this] {
        // Forces a fresh raster at the next paint even if the values have not moved.
        stale_ = true;
        update();
    });
}

void RingsView::setValues(std::array<double, 3> values) {
    if (values == values_) return;
    values_ = values;
    update();
}

void RingsView::setCentreText(QString text) {
    if (text == centre_) return;
    centre_ = std::move(text);
    update();
}

RingsPainter RingsView::painterFor() const {
    // The colours follow the order of the values: reading, understanding, mastery.
    const LiquidTheme& t = LiquidTheme::of(this);
    return RingsPainter{values_, {t.levelReading, t.levelUnderstanding, t.levelMastery}, t.track, t.isDark};
}

void RingsView::paintEvent(QPaintEvent*) {
    // The rings stay out of a backdrop capture, which also leaves the cache and the raster count
    // untouched.
    if (platform::BackdropGroup::capturing()) return;
    const RingsPainter next = painterFor();
    const qreal dpr = devicePixelRatioF();
    // The cache is sized in device pixels: a side of 104 at a ratio of 1.5 gives 156 by 156.
    // Moving to a screen with another ratio therefore changes px and forces a new raster.
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (stale_ || next.shouldRepaint(drawn_) || cache_.size() != px) {
        cache_ = QPixmap(px.expandedTo({1, 1}));
        // Must be set before the painter opens, so that drawing on the pixmap uses the widget's
        // logical coordinates.
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::transparent);
        QPainter c(&cache_);
        next.paint(c, side_);
        drawn_ = next;
        stale_ = false;
        ++rasters_;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, cache_);
    // The text is painted over the cache and not into it, so a new percentage costs no ring
    // raster.
    if (!centre_.isEmpty()) {
        p.setFont(heatmapFont(this, kCentreSize, 800));
        p.setPen(LiquidTheme::of(this).ink);
        drawPageText(p, rect(), Qt::AlignCenter, centre_, layoutDirection());
    }
}

// ---- the small public rings

QWidget* makeLearningLevelRings(std::array<double, 3> values, int size, bool animate, QWidget* parent) {
    return new LearningLevelRings(values, size, animate, parent);
}

LearningLevelRings::LearningLevelRings(std::array<double, 3> values, int size, bool animate, QWidget* parent)
    : QWidget(parent), values_(values), animate_(animate) {
    setObjectName(QStringLiteral("learningLevelRings"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    view_ = new RingsView(size, this);
    box->addWidget(view_);
    setValues(values);
}

// The constructor has already stored the same array in values_ when it calls this, so grown_ is
// what lets that first call past the equality test.
void LearningLevelRings::setValues(std::array<double, 3> values) {
    // Only a change grows them again; the constructor's first values always grow.
    if (values == values_ && (tween_.isRunning() || view_->values() == values_) && grown_) return;
    values_ = values;
    grown_ = true;
    if (!animate_) return applyShare(1);
    // Growth restarts from empty, not from the shares drawn before.
    applyShare(0);
    tween_.run(platform::Tween{0, 1, kGrowMs, platform::Curves::easeOutQuart}, [this](double t) { applyShare(t); });
}

// Scales from the stored target: values of 0.8, 0.5 and 0.2 at t = 0.5 are drawn as 0.4, 0.25 and
// 0.1.
void LearningLevelRings::applyShare(double t) { view_->setValues(scaled(values_, t)); }

// ---- the hero

RingsHero::RingsHero(QWidget* parent) : GlassPanel(nullptr, kHeroPadding, heatmapGlass, parent) {
    setObjectName(QStringLiteral("heatmap.ringsHero"));
    auto* content = new QWidget;
    auto* row = cardRow(content, {0, 0, 0, 0}, kHeroGap);
    rings_ = new RingsView(kRingsSide);
    row->addWidget(rings_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    learned_ = new QLabel;
    learned_->setObjectName(QStringLiteral("heatmap.hero.learned"));
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("heatmap.hero.total"));
    texts->addStretch(1);
    texts->addWidget(learned_);
    texts->addWidget(total_);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setChild(content);
    onThemeChanged(this, [this] {
        const LiquidTheme& t = LiquidTheme::of(this);
        learned_->setFont(heatmapFont(this, kLearnedSize, 800));
        total_->setFont(heatmapFont(this, kTotalSize, 500));
        QPalette a = learned_->palette();
        a.setColor(QPalette::WindowText, t.ink);
        learned_->setPalette(a);
        QPalette b = total_->palette();
        b.setColor(QPalette::WindowText, t.inkMuted);
        total_->setPalette(b);
    });
}

QString RingsHero::learnedText() const { return learned_->text(); }
QString RingsHero::totalText() const { return total_->text(); }

void RingsHero::setTotals(const HeatmapTotals& totals, bool entered) {
    totals_ = totals;
    learned_->setText(arabicCount(totals.learned, kLearnedRoots));
    total_->setText(QStringLiteral("من أصل ") + arabicCount(totals.total, nouns::root(), ArabicCase::genitive));
    rings_->setCentreText(QString::number(totals.percent()) + QStringLiteral("%"));
    // The labels are already up to date here; just the rings wait for the entry. grown_ is kept,
    // so a hero that has grown once shows full rings at its next entered call.
    if (!entered) {
        tween_.stop();
        rings_->setValues({0, 0, 0});
        return;
    }
    if (grown_) {
        // A running tween reads totals_ at each tick, so totals that arrive during the growth
        // become its new target. Setting the full values here would make the rings jump ahead and
        // then fall back.
        if (!tween_.isRunning()) rings_->setValues(totals.rings);
        return;
    }
    grown_ = true;
    if (reducedMotion()) return grow(1);
    grow(0);
    tween_.run(platform::Tween{0, 1, kGrowMs, platform::Curves::easeOutQuart}, [this](double t) { grow(t); });
}

void RingsHero::grow(double t) { rings_->setValues(scaled(totals_.rings, t)); }

}  // namespace app
