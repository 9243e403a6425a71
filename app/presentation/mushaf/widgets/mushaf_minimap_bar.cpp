/*
 * Draws a strip of page or spread tiles that slides under the widget's centre, and turns drags,
 * taps, keys and long presses into moves of the minimap controller. The controller holds the
 * logical offset, while drawn_ is the place on screen: it equals the offset during a drag and
 * otherwise eases toward a target in animateTo. Gestures and steps begin a move on the controller,
 * animate, and commit the target only when the animation ends, so whatever cuts a settle short
 * must also drop then_. A long press swaps the sliding strip for a scrub overlay that maps the
 * pointer's x to the whole range of pages. Sizes come from the widget's height and the page
 * arrangement, and syncMetrics recomputes them whenever either changes.
 */
#include "app/presentation/mushaf/widgets/mushaf_minimap_bar.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cmath>
#include <list>

namespace app {

namespace {

// Tiles
constexpr double kFocusGrow = 0.09;
// As fractions of half the strip's width: tiles are fully opaque out to 0.55 from the centre, then
// fade over 0.45. The two add up to 1, so the fade reaches zero exactly at the edge.
constexpr double kFadeFlat = 0.55;
constexpr double kFadeSpan = 0.45;
constexpr double kRadiusPaired = 5.5;
constexpr double kRadiusSingle = 4;
constexpr double kShadowDrop = 1.5;
constexpr double kMarkFrom = 0.35;
constexpr double kNumbersFrom = 0.18;
// Spread bands
constexpr double kBandReach = 3.5;
constexpr double kBandRadius = 8;
// Scrub overlay
constexpr double kTrackHeight = 5;
constexpr double kTrackInset = 6;
constexpr double kTrackAlpha = 0.16;
constexpr double kBubbleWidth = 52;
constexpr double kBubblePad = 5;
constexpr double kBubbleText = 13;
constexpr double kBubbleShadowAlpha = 0.35;
// The number cache
constexpr int kNumberCacheSize = 192;

double clampd(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// The index of the strip's last item: a spread when paired, else a page.
int lastItemOf(bool paired) { return paired ? quran::kSpreadCount - 1 : quran::kPageCount - 1; }

// Blends all four channels linearly, alpha included: t = 0 gives a and t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
// Replaces the colour's own alpha rather than scaling it; a caller that wants to scale passes the
// product.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(clampd(a, 0, 1)));
    return c;
}

// Laid-out page numbers, least recently used out first.
class NumberCache {
public:
    // The colour is part of the key, so each shade of a number takes an entry of its own. The
    // reference stays good only until that entry is evicted by later calls.
    const QStaticText& get(int number, const QColor& color, double size, int weight) {
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(number)
                                .arg(color.rgba())
                                .arg(qRound(size * 10))
                                .arg(weight);
        if (auto it = index_.find(key); it != index_.end()) {
            // Splicing moves the node without copying it, so the iterators kept in index_ stay
            // valid.
            order_.splice(order_.begin(), order_, it.value());
            return order_.front().second;
        }
        QStaticText text(QString::number(number));
        text.setTextFormat(Qt::PlainText);
        order_.emplace_front(key, text);
        index_.insert(key, order_.begin());
        while (int(order_.size()) > kNumberCacheSize) {
            // The key lives in the node about to go, so the index entry is removed first.
            index_.remove(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }

private:
    std::list<std::pair<QString, QStaticText>> order_;
    QHash<QString, std::list<std::pair<QString, QStaticText>>::iterator> index_;
};

NumberCache& numbers() {
    static NumberCache cache;
    return cache;
}

bool reduced() { return AppTheme::instance().reduceMotion.peek(); }

}  // namespace

MushafStripMetrics MushafStripMetrics::of(bool paired, double h) {
    if (!std::isfinite(h) || h <= 0) h = 48;
    MushafStripMetrics m;
    m.paired = paired;
    m.numberBand = clampd(0.27 * h, 10, 14);
    // Dividing by 1.09 leaves room for the centre tile, which is drawn larger by kFocusGrow; the
    // two numbers have to change together.
    m.tileHeight = clampd(h - m.numberBand - 4, 12, 44) / 1.09;
    m.pageWidth = clampd(0.87 * m.tileHeight, 14.5, 37);
    m.numberFont = paired ? 0.8 * m.numberBand
                          : clampd((3 + m.pageWidth - 3.5) / 1.7, 0.72 * 0.8 * m.numberBand, 0.8 * m.numberBand);
    m.unitWidth = paired ? 2 * m.pageWidth + 2 : m.pageWidth;
    // Spreads pass the same pitch twice; single pages pass two that differ by 10 px, which leaves
    // a wider gap between pairs than inside one.
    m.pitch = paired ? MinimapPitch(10 + m.unitWidth, 10 + m.unitWidth) : MinimapPitch(3 + m.pageWidth, 13 + m.pageWidth);
    return m;
}

MushafMinimapBar::MushafMinimapBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.minimap"));
    setCursor(Qt::PointingHandCursor);
    // The keyboard reaches the strip by Tab; a click leaves the page keys with the reader.
    setFocusPolicy(Qt::TabFocus);
    minimap_ = platform::tryFind<MushafMinimapController>();
    reader_ = platform::tryFind<MushafController>();
    view_ = platform::tryFind<MushafViewController>();
    declareSemantics();
    // Both runners must exist before the subscriptions below, whose handlers use them.
    settle_ = new platform::TweenRunner(this);
    scrubFade_ = new platform::TweenRunner(this);
    onThemeChanged(this);
    // Without a controller the strip still paints from drawn_ but follows nothing and ignores the
    // pointer.
    if (!minimap_) return;
    drawn_ = minimap_->offset.peek();
    platform::ever(minimap_->offset, this, [this] { onOffset(); });
    platform::ever(minimap_->mode, this, [this] {
        followScrub();
        update();
    });
    platform::ever(minimap_->previewPage, this, [this] { update(); });
    if (reader_) platform::ever(reader_->currentPage(), this, [this] {
            platform::announceValueChange(this);
            update();
        });
    if (view_) platform::observe(this, [this] {
            // The values are dropped here; wantsPaired, reached through syncMetrics, reads the
            // same three again with peek.
            view_->viewMode();
            view_->axis();
            view_->twoPageLandscape();
            syncMetrics();
        });
}

void MushafMinimapBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placed in the page area now: follow its page arrangement (single pages or spreads).
    if (!scopeWatched_)
        if (auto* scope = MushafReadingLayoutScope::scopeOf(this)) {
            scopeWatched_ = true;
            platform::ever(scope->layout, this, [this] { syncMetrics(); });
        }
    syncMetrics();
}

void MushafMinimapBar::declareSemantics() {
    // A slider over the reader's pages; its steps move the strip one item, as the arrow keys do.
    const auto page = [this] { return reader_ ? reader_->currentPage().peek() : 1; };
    const auto pageText = [](int n) { return QStringLiteral("صفحة ") + QString::number(n); };
    platform::Semantics s;
    s.role = QAccessible::Slider;
    s.name = [] { return QStringLiteral("التنقل السريع بين الصفحات"); };
    s.value = [page, pageText] { return pageText(page()); };
    s.range = platform::Semantics::Range{1, double(quran::kPageCount), 1, [page] { return double(page()); }};
    s.actions = {
        {platform::Semantics::Action::increase, [this] { stepBy(1); }, [page, pageText] { return pageText(page() + 1); },
         [page] { return page() < quran::kPageCount; }},
        {platform::Semantics::Action::decrease, [this] { stepBy(-1); }, [page, pageText] { return pageText(page() - 1); },
         [page] { return page() > 1; }},
    };
    platform::declareSemantics(this, std::move(s));
}

MushafMinimapBar::~MushafMinimapBar() {
    cancelLongPress();
    // A settle cut off by closing must not leave the controller settling.
    if (then_ && minimap_ && !minimap_->isClosed()) minimap_->abortSettle();
    then_ = {};
}

bool MushafMinimapBar::settleRunning() const { return settle_->isRunning(); }

// Spreads are possible in page mode only. The surrounding layout scope decides when there is one;
// otherwise the arrangement is resolved from the window's size, or from the strip's own size
// without a window.
bool MushafMinimapBar::wantsPaired() const {
    if (!view_ || view_->viewMode.peek() != MushafViewMode::page) return false;
    if (auto layout = MushafReadingLayoutScope::maybeOf(this))
        return layout->arrangement == MushafPageArrangement::spread;
    const QWidget* w = window();
    const MushafReadingLayout resolved = resolveMushafReadingLayout(view_->axis.peek(), view_->twoPageLandscape.peek(),
                                                                    QSizeF(w ? w->size() : size()));
    return resolved.arrangement == MushafPageArrangement::spread;
}

// Recomputes the sizes and, when the arrangement flips between pages and spreads, moves the strip
// to the new item numbering.
void MushafMinimapBar::syncMetrics() {
    const bool paired = wantsPaired();
    metrics_ = MushafStripMetrics::of(paired, height());
    if (!minimap_) return;
    minimap_->pitch = metrics_.pitch;
    if (paired != minimap_->paired()) {
        // A settle under way aims at an index in the old numbering, so it is aborted and its
        // commit dropped before setPaired changes what an index means.
        minimap_->abortSettle();
        then_ = {};
        minimap_->setPaired(paired);
        // Stopped after setPaired on purpose: if that changes the offset, onOffset may have
        // started a slide from the old index to the new one. Cutting it and rereading the offset
        // makes the strip jump instead of sliding between two numberings.
        settle_->stop();
        drawn_ = minimap_->offset.peek();
    }
    update();
}

void MushafMinimapBar::resizeEvent(QResizeEvent*) { syncMetrics(); }

void MushafMinimapBar::onOffset() {
    const double v = minimap_->offset.peek();
    if (minimap_->isDragging()) {
        // The strip follows the finger exactly.
        stopSettle();
        then_ = {};
        drawn_ = v;
        update();
        return;
    }
    // While a settle runs, an offset change does not redirect it; the strip carries on to
    // settleTo_.
    if (!settle_->isRunning()) animateTo(v);
}

void MushafMinimapBar::stopSettle() { settle_->stop(); }

// Moves drawn_ to the target and then calls `then` once. A new call replaces the previous callback
// without running it, so an interrupted move is never committed through it. With reduced motion,
// or a distance below kSettleEpsilon, the callback runs before this returns.
void MushafMinimapBar::animateTo(double target, std::function<void()> then) {
    settle_->stop();
    settleFrom_ = drawn_;
    settleTo_ = target;
    then_ = std::move(then);
    const double distance = std::abs(target - settleFrom_);
    if (!reduced() && distance >= kSettleEpsilon) {
        const qint64 ms = qint64(std::llround(clampd(kSettleMinMs + kSettlePerItemMs * distance, kSettleMinMs, kSettleMaxMs)));
        // The runner goes linearly from 0 to 1 and the easing is applied to that fraction by hand,
        // so the target can be any item value.
        settle_->run({0, 1, ms, platform::Curves::linear},
                     [this](double t) {
                         drawn_ = settleFrom_ + (settleTo_ - settleFrom_) * platform::Curves::easeOutCubic.transform(t);
                         update();
                     },
                     [this] {
                         // Moved out before it is called, because the callback may lead to another
                         // animateTo that stores a then_ of its own, which must not be cleared
                         // afterwards.
                         auto then = std::move(then_);
                         then_ = {};
                         if (then) then();
                     });
        return;
    }
    drawn_ = target;
    update();
    auto done = std::move(then_);
    then_ = {};
    if (done) done();
}

void MushafMinimapBar::stepBy(int items) {
    // Counts from where a running settle will end, not from the place drawn: with the strip at
    // 10.4 on its way to 12, a step of 1 asks for 13.
    const double base = settle_->isRunning() ? settleTo_ : (minimap_ ? minimap_->offset.peek() : drawn_);
    stepTo(int(std::lround(base)) + items);
}

// Ignored unless the controller is idle, so keys and taps can't break into a drag, scrub or
// settle.
void MushafMinimapBar::stepTo(int item) {
    if (!minimap_ || minimap_->mode.peek() != MinimapMode::idle) return;
    // The item the controller returns, not the one asked for, is both animated to and committed.
    const int target = minimap_->beginStepTo(item);
    // The animation may outlast the controller; the guarded pointer turns the late commit into
    // nothing.
    QPointer<MushafMinimapController> m(minimap_);
    animateTo(target, [m, target] {
        if (m) m->commitSettle(target);
    });
}

// Runs right to left like the pages: kScrubEdge from the right gives 0, the middle 0.5, kScrubEdge
// from the left 1, and beyond those it stays clamped. The negated test also catches a NaN width,
// and a strip too narrow for both edges gives 0 instead of dividing by zero or less.
double MushafMinimapBar::scrubFractionAt(double x, double w) {
    if (!(w > 2 * kScrubEdge)) return 0;
    return clampd(1 - (x - kScrubEdge) / (w - 2 * kScrubEdge), 0, 1);
}

// Page 1 sits at the right end and the last page at the left: in a width of 400, page 1 gives 400
// - 52 = 348 and the last page 0. A strip narrower than the bubble keeps it at 0.
double MushafMinimapBar::bubbleLeft(int page, double width) {
    const double fraction = (quran::clampPage(page) - 1) / double(quran::kPageCount - 1);
    return (1 - fraction) * std::max(0.0, width - kBubbleWidth);
}

void MushafMinimapBar::followScrub() {
    const double to = minimap_ && minimap_->isScrubbing() ? 1.0 : 0.0;
    if (reduced()) {
        scrubFade_->stop();
        scrubShown_ = to;
        return update();
    }
    // Starts from the opacity shown now, so a scrub that ends halfway through its fade-in fades
    // back without a jump.
    scrubFade_->run({scrubShown_, to, kScrubFadeMs, platform::Curves::easeOut}, [this](double t) {
        scrubShown_ = t;
        update();
    });
}

// --- Pointer and keys ---------------------------------------------------------------------------

void MushafMinimapBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !minimap_) return;
    e->accept();
    downAt_ = e->position();
    dragging_ = false;
    scrubbing_ = false;
    lastX_ = e->position().x();
    lastMoveMs_ = platform::Clock::current().now().toMSecsSinceEpoch();
    velocity_ = 0;
    // Any earlier timer goes before its handle is overwritten, or it could still fire during this
    // press.
    cancelLongPress();
    longPressTimer_ = platform::Clock::current().singleShot(kLongPressMs, this, [this] {
        // The timer has fired, so its handle is cleared first; nothing should cancel it later.
        longPressTimer_.reset();
        longPress();
    });
}

// Turns a press that is still down and hasn't become a drag into a scrub. It drops a running
// settle together with its commit, then jumps to the page under the pointer at lastX_, which small
// moves inside the slop have kept current.
void MushafMinimapBar::longPress() {
    if (!downAt_ || dragging_ || !minimap_) return;
    scrubbing_ = true;
    settle_->stop();
    then_ = {};
    minimap_->enterScrub();
    minimap_->updateScrubFraction(scrubFractionAt(lastX_, width()));
}

void MushafMinimapBar::cancelLongPress() {
    if (longPressTimer_) platform::Clock::current().cancel(*longPressTimer_);
    longPressTimer_.reset();
}

void MushafMinimapBar::mouseMoveEvent(QMouseEvent* e) {
    if (!downAt_ || !minimap_) return;
    const double x = e->position().x();
    const qint64 now = platform::Clock::current().now().toMSecsSinceEpoch();
    // Once scrubbing, a press stays a scrub until release, however far it moves; the drag code
    // below is not reached.
    if (scrubbing_) {
        lastX_ = x;
        minimap_->updateScrubFraction(scrubFractionAt(x, width()));
        return;
    }
    if (!dragging_ && std::abs(x - downAt_->x()) > kDragSlop) {
        dragging_ = true;
        cancelLongPress();
        settle_->stop();
        then_ = {};
        // The drag begins at the place drawn, not at the controller's offset, so catching the
        // strip in the middle of a settle doesn't make it jump.
        minimap_->beginDrag(drawn_);
        // Back to the press point, so the first delta includes the distance spent inside the slop.
        // lastMoveMs_ also still holds the press time, so the first velocity is the average since
        // the press.
        lastX_ = downAt_->x();
    }
    if (!dragging_) {
        lastX_ = x;
        return;
    }
    // Later items lie to the left: dragging right brings them in.
    const double dx = x - lastX_;
    minimap_->updateDrag(dx);
    // Pixels per second: 6 px in 12 ms gives 500. Two moves in the same millisecond keep the
    // previous velocity instead of dividing by zero.
    if (now > lastMoveMs_) velocity_ = dx * 1000.0 / double(now - lastMoveMs_);
    lastX_ = x;
    lastMoveMs_ = now;
}

// Ends whichever of the three gestures the press became: a scrub, a drag or a tap. downAt_ is
// cleared first, so later moves are ignored until the next press.
void MushafMinimapBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !downAt_ || !minimap_) return;
    cancelLongPress();
    const QPointF at = e->position();
    downAt_.reset();
    if (scrubbing_) {
        scrubbing_ = false;
        minimap_->endDrag();
        return;
    }
    if (dragging_) {
        dragging_ = false;
        // If the controller has left stepping mode during the drag, there is nothing to settle.
        if (minimap_->mode.peek() != MinimapMode::stepping) return;
        const int target = minimap_->settleTarget(velocity_);
        minimap_->beginSettle();
        QPointer<MushafMinimapController> m(minimap_);
        animateTo(target, [m, target] {
            if (m) m->commitSettle(target);
        });
        return;
    }
    // Hit-tested against drawn_, so a tap during a slide picks the tile the user sees under the
    // pointer.
    stepTo(minimapItemAtStripX(metrics_.pitch, drawn_, width(), at.x()));
}

void MushafMinimapBar::keyPressEvent(QKeyEvent* e) {
    const int last = lastItemOf(metrics_.paired);
    switch (e->key()) {
        // Later items lie to the left, so Left goes forward and Right goes back. Steps count
        // items: in spreads, Page Down moves ten spreads, which is twenty pages.
        case Qt::Key_Left: stepBy(1); break;
        case Qt::Key_Right: stepBy(-1); break;
        case Qt::Key_PageDown: stepBy(10); break;
        case Qt::Key_PageUp: stepBy(-10); break;
        case Qt::Key_Home: stepTo(0); break;
        case Qt::Key_End: stepTo(last); break;
        default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

void MushafMinimapBar::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    focusRing_ = true;
    update();
}
void MushafMinimapBar::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    focusRing_ = false;
    update();
}

// --- Painting -----------------------------------------------------------------------------------

void MushafMinimapBar::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The strip dims from full opacity to kScrubDim as the overlay fades in; the overlay and the
    // focus ring are painted after it, on top.
    paintStrip(p, 1 - (1 - kScrubDim) * scrubShown_);
    if (scrubShown_ > 0) paintScrub(p);
    if (focusRing_) {
        const ThemeData& theme = AppTheme::of(this);
        p.setPen(QPen(theme.colorScheme.secondary, kFocusRing));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kFocusRadius, kFocusRadius);
    }
}

// Paints the pair bands, then each tile with its mark, text lines, border and number. Two factors
// drive nearly every size and alpha: fade, by distance from the widget's centre, and focus, by
// distance in items from drawn_. Both change continuously, so a sliding strip shows no sudden
// steps in tile size.
void MushafMinimapBar::paintStrip(QPainter& p, double opacity) {
    const ThemeData& theme = AppTheme::of(this);
    const ColorScheme& cs = theme.colorScheme;
    const QColor accent = cs.secondary;
    const QColor ink = cs.onSurfaceVariant;
    const QColor fill = theme.isDark() ? mix(cs.surface, cs.onSurface, 0.16) : mix(cs.surface, QColor(Qt::white), 0.55);
    const MushafStripMetrics& m = metrics_;
    const double W = width(), H = height(), cx = W / 2, pos = drawn_;
    const int last = lastItemOf(m.paired);
    const int marked = minimap_ ? minimap_->previewPage.peek() : 1;
    p.save();
    p.setOpacity(opacity);
    const double y0 = clampd((H - m.numberBand - 2 - m.tileHeight) / 2 + 2, 0, H);
    const int c = int(std::lround(pos));
    // Enough items on each side to fill half the width, plus two because the real spacing varies
    // around the average: at 400 px and an average pitch of 33, ceil(200 / 33) + 2 = 9.
    const int n = int(std::ceil(cx / m.pitch.average())) + 2;
    const int first = std::max(c - n, 0), lastItem = std::min(last, c + n);
    const double posPx = m.pitch.pxOf(pos);
    // The subtraction places higher indices further left; the item at pos lands on cx.
    const auto centreOf = [&](int i) { return cx - (m.pitch.pxOf(i) - posPx); };
    const auto fadeAt = [&](double x) { return clampd(1 - (std::abs(x - cx) / cx - kFadeFlat) / kFadeSpan, 0, 1); };
    // Shared between the two nearest items: at pos 10.25, item 10 has 0.75, item 11 has 0.25 and
    // the rest 0.
    const auto focusOf = [&](int i) { return clampd(1 - std::abs(i - pos), 0, 1); };

    if (!m.paired) {
        // Single pages get a band behind each facing pair: k = 3 covers items 6 and 7, which are
        // pages 7 and 8. One extra pair at each end covers bands that only partly reach into view.
        for (int k = std::max(first / 2 - 1, 0); k <= std::min(lastItem / 2 + 1, lastItemOf(true)); ++k) {
            const double x1 = centreOf(2 * k), x2 = centreOf(std::min(2 * k + 1, lastItemOf(false)));
            const double mid = (x1 + x2) / 2, fade = fadeAt(mid);
            if (fade <= 0.01) continue;
            const double focus = std::max(focusOf(2 * k), focusOf(2 * k + 1));
            // x2 belongs to the later page and so lies left of x1, which is why the band's left
            // edge comes from x2.
            const QRectF band(QPointF(x2 - m.unitWidth / 2 - kBandReach, y0 - 3),
                              QPointF(x1 + m.unitWidth / 2 + kBandReach, y0 + m.tileHeight + 3));
            p.setPen(Qt::NoPen);
            p.setBrush(alpha(mix(ink, accent, 0.65), (0.055 + 0.085 * focus) * fade));
            p.drawRoundedRect(band, kBandRadius, kBandRadius);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(alpha(accent, (0.06 + 0.16 * focus) * fade), 1));
            p.drawRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), kBandRadius, kBandRadius);
            p.setPen(QPen(alpha(ink, (0.07 + 0.07 * focus) * fade), 1));
            p.drawLine(QPointF(mid, band.top() + 4), QPointF(mid, band.bottom() - 4));
        }
    }
    for (int i = first; i <= lastItem; ++i) {
        const double x = centreOf(i), fade = fadeAt(x);
        if (fade <= 0.01) continue;
        const double focus = focusOf(i);
        const double tw = m.unitWidth * (1 + kFocusGrow * focus), th = m.tileHeight * (1 + kFocusGrow * focus);
        // Grows about the resting tile's middle, so focus doesn't shift it off its row.
        const QRectF tile(x - tw / 2, y0 + m.tileHeight / 2 - th / 2, tw, th);
        const double radius = m.paired ? kRadiusPaired : kRadiusSingle;
        p.setPen(Qt::NoPen);
        if (focus > 0.02) {
            p.setBrush(alpha(QColor(Qt::black), 0.1 * focus * fade));
            p.drawRoundedRect(tile.translated(0, kShadowDrop), radius, radius);
        }
        p.setBrush(alpha(mix(fill, accent, 0.07 * focus), (0.74 + 0.26 * focus) * fade));
        p.drawRoundedRect(tile, radius, radius);
        if (focus > kMarkFrom) {
            const QColor tint = alpha(accent, 0.12 * focus * fade);
            if (!m.paired && i + 1 == marked) {
                p.setBrush(tint);
                p.drawRoundedRect(tile, radius, radius);
            } else if (m.paired && spreadOfPage(marked) == i) {
                // Only the half holding the marked page is tinted, the right one for odd pages and
                // the left one for even. The clip keeps the square half inside the tile's rounded
                // corners.
                QPainterPath clip;
                clip.addRoundedRect(tile, radius, radius);
                p.save();
                p.setClipPath(clip);
                const QRectF half = marked % 2 == 1 ? QRectF(tile.center().x(), tile.top(), tw / 2, th)
                                                    : QRectF(tile.left(), tile.top(), tw / 2, th);
                p.fillRect(half, tint);
                p.restore();
            }
        }
        // Text lines, like the lines of a page.
        const int columns = m.paired ? 2 : 1;
        const double colW = tw / columns, inset = tw * (m.paired ? 0.075 : 0.15);
        p.setPen(QPen(alpha(ink, (0.27 + 0.2 * focus) * fade), 1.1, Qt::SolidLine, Qt::RoundCap));
        for (int col = 0; col < columns; ++col) {
            const double left = tile.left() + col * colW + inset, right = tile.left() + (col + 1) * colW - inset;
            for (int k = 0; k < 4; ++k) {
                // Four evenly spaced lines, at 0.16, 0.387, 0.613 and 0.84 of the tile's height.
                const double y = tile.top() + 0.16 * th + k * 0.68 * th / 3;
                const double end = (col == columns - 1 && k == 3) ? left + (right - left) * 0.55 : right;
                p.drawLine(QPointF(left, y), QPointF(end, y));
            }
        }
        if (m.paired) {
            p.setPen(QPen(alpha(ink, (0.1 + 0.1 * focus) * fade), 1));
            p.drawLine(QPointF(x, tile.top() + 3), QPointF(x, tile.bottom() - 3));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(mix(alpha(ink, 0.16), accent, focus), (0.16 + 0.84 * focus) * fade), 1 + 0.8 * focus));
        p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

        // Numbers drop out earlier than their tiles, which are drawn down to a fade of 0.01.
        if (fade < kNumbersFrom) continue;
        const double ny = y0 + m.tileHeight + 2 + m.numberBand / 2;
        const auto number = [&](int page, double at) {
            // Guards the second number of the last spread, should the page count be odd.
            if (page > quran::kPageCount) return;
            QColor color;
            int weight;
            if (page == marked && focus > kMarkFrom) {
                color = accent;
                weight = 800;
            } else if (focus > 0.5) {
                color = alpha(mix(ink, accent, 0.5), 0.85);
                weight = 600;
            } else {
                color = alpha(ink, 0.58);
                weight = 500;
            }
            // Opacity is snapped to fifths, since the colour is part of the cache key and a smooth
            // fade would add an entry for nearly every frame. An unfocused number at full fade
            // gives 0.62 * 5 = 3.1, so 3 / 5; the lower bound of 1 keeps a faint number at 1 / 5.
            const double s = clampd(std::round((0.38 * focus + 0.62) * fade * 5), 1, 5);
            color = alpha(color, color.alphaF() * s / 5);
            QFont f = font();
            f.setPixelSize(std::max(1, int(std::lround(m.numberFont))));
            f.setWeight(QFont::Weight(weight));
            const QStaticText& text = numbers().get(page, color, m.numberFont, weight);
            p.setFont(f);
            p.setPen(color);
            // prepare() changes the text, so it works on a copy and not on the entry the cache
            // hands out as const; the size it yields is needed to centre the number.
            QStaticText laid = text;
            laid.prepare(QTransform(), f);
            const QSizeF size = laid.size();
            p.drawStaticText(QPointF(at - size.width() / 2, ny - size.height() / 2), laid);
        };
        if (m.paired) {
            // Half the enlarged page width, so each number stays under its own page as the tile
            // grows. The odd page goes on the right, matching the tint above.
            const double half = m.pageWidth * (1 + kFocusGrow * focus) / 2;
            number(2 * i + 1, x + half);
            number(2 * i + 2, x - half);
        } else {
            number(i + 1, x);
        }
    }
    p.restore();
}

void MushafMinimapBar::paintScrub(QPainter& p) {
    const ColorScheme& cs = AppTheme::of(this).colorScheme;
    // Once the scrub has ended the overlay is still fading out, and it then shows the reader's
    // current page.
    const int page = minimap_ && minimap_->isScrubbing() ? minimap_->previewPage.peek()
                                                          : (reader_ ? reader_->currentPage().peek() : 1);
    p.save();
    p.setOpacity(scrubShown_);
    const double W = width(), H = height();
    const QRectF track(kTrackInset, (H - kTrackHeight) / 2, std::max(0.0, W - 2 * kTrackInset), kTrackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(cs.onSurfaceVariant, kTrackAlpha));
    p.drawRoundedRect(track, 3, 3);
    QFont f = font();
    f.setPixelSize(int(kBubbleText));
    f.setWeight(QFont::Bold);
    const double bh = QFontMetricsF(f).height() + 2 * kBubblePad;
    const QRectF bubble(bubbleLeft(page, W), (H - bh) / 2, kBubbleWidth, bh);
    // A soft glow from three stacked shapes, widest and faintest first: k = 3 reaches 7.5 px at
    // alpha 0.058, k = 1 reaches 2.5 px at 0.175. They overlap, so the colour deepens toward the
    // bubble.
    for (int k = 3; k >= 1; --k) {
        p.setBrush(alpha(cs.secondary, kBubbleShadowAlpha / (k * 2.0)));
        const double grow = k * 2.5;
        p.drawRoundedRect(bubble.translated(0, 2).adjusted(-grow, -grow, grow, grow), bh / 2 + grow, bh / 2 + grow);
    }
    p.setBrush(cs.secondary);
    p.drawRoundedRect(bubble, bh / 2, bh / 2);
    p.setFont(f);
    p.setPen(Qt::white);
    p.setLayoutDirection(Qt::LeftToRight);
    drawPageText(p, bubble, Qt::AlignCenter, QString::number(page), layoutDirection());
    p.restore();
}

}  // namespace app
