/*
 * Draws and drives a strip of ticks that stands in for a list's scrollbar, with a bubble naming
 * the section at the pointer. The host holds the state that the strip and the bubble layer read:
 * sections, tick count, active tick and bubble. Scrolling sets activeTick, which makes the strip
 * animate; pointer events on the strip go to hoverAt and scrubTo, which set the bubble and, for a
 * scrub, move the scrollbar. The tick count follows from the strip's height, so place() has to run
 * before ticks are matched with sections.
 */
#include "app/presentation/root_index/widgets/pulse_spine.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "platform/async/frame.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace app {

namespace {
// The ticks
constexpr double kTickPx = 4;
constexpr int kMinTicks = 2;
constexpr double kTickRadius = 4;
constexpr double kActiveWidth = 9, kTickWidth = 4.5;
constexpr double kMinBar = 3, kMaxBar = 14;
constexpr double kLooseMargin = 1.4, kTightMargin = 0.6;
constexpr int kLooseTicks = 40;
constexpr double kGlowOpacity = 0.28, kGlowBlur = 6;
constexpr qint64 kTickMs = 160;
// Tick colours by mastery
constexpr double kUnlearned = 0.001, kReading = 0.4, kKnown = 0.8;
constexpr QRgb kMutedLight = 0x522F4857, kMutedDark = 0xA6FFFFFF;
constexpr QRgb kBlueLight = 0xFF4363D8, kBlueDark = 0xFF22AFFF;
constexpr QRgb kGold = 0xFFD9A406, kGreen = 0xFF3CB44B;
// The bubble
constexpr double kBubbleLift = 30, kBubbleMinTop = 4, kBubbleEnd = 32, kBubbleMaxWidth = 230;
constexpr qint64 kBubbleFadeMs = 180;
constexpr double kBubbleRadius = 14, kBubblePad = 10, kBubbleGlyph = 22, kBubbleTitle = 13, kBubbleCount = 11.5;
constexpr double kBubbleHeight = 58;
// A press that moves further than this is a drag
constexpr double kSlop = 4;

// fromRgba keeps the alpha byte. The plain QColor(QRgb) constructor ignores it, which would make
// the muted tick colours opaque.
QColor accentOf(bool dark) { return QColor::fromRgba(dark ? kBlueDark : kBlueLight); }

QColor pulseColor(double m, bool dark) {
    if (m <= kUnlearned) return QColor::fromRgba(dark ? kMutedDark : kMutedLight);
    if (m < kReading) return accentOf(dark);
    if (m < kKnown) return QColor::fromRgba(kGold);
    return QColor::fromRgba(kGreen);
}

// Blends each channel in a straight line, alpha included, so a muted tick also gains opacity step
// by step. At t = 0 the result is a, at t = 1 it is b.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
}  // namespace

QHash<QString, double> spineLevelsMap(const std::optional<QList<ProgressLevel>>& levels) {
    QHash<QString, double> out;
    if (!levels) return out;
    for (const ProgressLevel& p : *levels) {
        if (!p.root || p.root->isEmpty()) continue;
        out.insert(*p.root, p.level.value_or(0));
    }
    return out;
}

double spineMasteryOf(const QList<RootModel>& roots, const QHash<QString, double>& levels) {
    if (roots.isEmpty()) return 0;
    double sum = 0;
    // Level 3 counts as full mastery: roots at levels 3, 0 and 3 give (1 + 0 + 1) / 3, about 0.67.
    for (const RootModel& r : roots) sum += levels.value(r.root.value_or(QString()), 0) / 3.0;
    return std::clamp(sum / double(roots.size()), 0.0, 1.0);
}

int spineTickCount(int sections, double height) {
    if (sections <= 0) return 0;
    // A height of 100 has room for 25 ticks, so 60 sections get 25 and 10 sections get 10. The
    // outer min wins over kMinTicks, so a single section gets one tick.
    return std::min(sections, std::max(kMinTicks, int(std::floor(height / kTickPx))));
}

std::pair<int, int> spineTickRange(int i, int ticks, int sections) {
    if (ticks < sections) {
        // Ten sections over 4 ticks give [0, 2), [2, 5), [5, 7) and [7, 10). The end of one tick
        // is the same expression as the start of the next, so no section is skipped or counted
        // twice.
        const int start = int(std::floor(double(i) * sections / ticks));
        const int end = std::max(start + 1, int(std::floor(double(i + 1) * sections / ticks)));
        return {start, end};
    }
    return {i, i + 1};
}

int spineSectionForTick(int tick, int ticks, int sections) {
    if (ticks < 2 || sections <= 1) return 0;
    // Spreads the ticks from the first section to the last: 4 ticks over 10 sections name sections
    // 0, 3, 6 and 9. Dividing by ticks - 1 is why fewer than two ticks are handled above.
    return std::clamp(int(std::lround(double(tick) / (ticks - 1) * (sections - 1))), 0, sections - 1);
}

// ---------------------------------------------------------------------------------------------

class IndexPulseSpineHost::Strip : public QWidget {
public:
    explicit Strip(IndexPulseSpineHost* host) : QWidget(host), host_(host) {
        setObjectName(QStringLiteral("pulse_spine"));
        // Without tracking, Qt reports moves only while a button is held, and hovering would show
        // no bubble.
        setMouseTracking(true);
        setCursor(Qt::SizeVerCursor);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        onThemeChanged(this, [this] { recolour(false); });
    }

    // Masteries per tick, one pass over the sections.
    void recolour(bool animate) {
        // Works from the host's current tick count and sections, so both have to be up to date
        // before the call.
        const int t = host_->tickCount_;
        const auto& s = host_->sections_;
        std::vector<double> m(size_t(std::max(0, t)), 0);
        for (int i = 0; i < t; ++i) {
            const auto [a, b] = spineTickRange(i, t, int(s.size()));
            double sum = 0;
            // With more ticks than sections, spineTickRange gives ranges past the end of the list.
            // The bound on k keeps the index valid, and such a tick gets mastery 0.
            for (int k = a; k < b && k < s.size(); ++k) sum += s[k].mastery;
            m[size_t(i)] = b > a ? sum / (b - a) : 0;
        }
        const bool dark = AppTheme::of(this).isDark();
        std::vector<QColor> next(m.size());
        for (size_t i = 0; i < m.size(); ++i) next[i] = pulseColor(m[i], dark);
        masteries_ = std::move(m);
        // A blend needs a start colour for each tick, so when the number of ticks has changed the
        // new colours are taken at once.
        if (animate && from_.size() == next.size() && indexAnimates()) {
            // Has to come before to_ is replaced: it takes the colours as they look now, perhaps
            // halfway through a blend, so a second change does not make them jump.
            from_ = shownColours();
            to_ = std::move(next);
            start();
        } else {
            // With both ends equal the mix gives the same colour whatever t_ is.
            from_ = to_ = std::move(next);
            update();
        }
    }
    void activeChanged(int previous) {
        if (indexAnimates()) {
            // Colours and widths share t_, which start() sets back to 0. Keeping the present blend
            // as the new starting point stops a running colour change from beginning again.
            from_ = shownColours();
            previous_ = previous;
            start();
        } else {
            t_ = 1;
            update();
        }
    }
    const std::vector<double>& masteries() const { return masteries_; }
    double barWidth(int i) const {
        // After the strip gets shorter, activeTick can lie past the last tick until onScrolled
        // corrects it in a later frame. The clamp keeps a tick highlighted meanwhile.
        const int active = std::clamp(host_->activeTick.peek(), 0, std::max(0, host_->tickCount_ - 1));
        const double eased = platform::Curves::easeOutCubic.transform(t_);
        const double target = i == active ? kActiveWidth : kTickWidth;
        // The tick being left shrinks from 9 to 4.5 while the new one grows from 4.5 to 9, so both
        // are 6.75 wide at an eased value of 0.5. Other ticks start at their target and do not
        // move.
        const double from = i == previous_ && previous_ != active ? kActiveWidth : i == active && previous_ != active ? kTickWidth : target;
        return from + (target - from) * eased;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int t = host_->tickCount_;
        if (t <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double cell = double(height()) / t;
        const double margin = t <= kLooseTicks ? kLooseMargin : kTightMargin;
        // At height 200, 10 ticks have cells of 20; less 2 * 1.4 that is 17.2, cut to 14. With 40
        // ticks a cell is 5 and the 2.2 left over is raised to 3.
        const double barH = std::clamp(cell - 2 * margin, kMinBar, kMaxBar);
        const int active = std::clamp(host_->activeTick.peek(), 0, t - 1);
        const double eased = platform::Curves::easeOutCubic.transform(t_);
        const QColor accent = accentOf(AppTheme::of(this).isDark());
        for (int i = 0; i < t; ++i) {
            const double w = barWidth(i);
            const QRectF bar((width() - w) / 2, i * cell + (cell - barH) / 2, w, barH);
            const QColor c = size_t(i) < to_.size() ? mix(from_[size_t(i)], to_[size_t(i)], eased) : QColor(Qt::gray);
            // The glow moves along with the width: it rises on the new tick as it fades on the old
            // one, the two adding up to 1.
            const double glow = i == active ? eased : i == previous_ && previous_ != active ? 1 - eased : 0;
            if (glow > 0) {
                // The glow: a few widening strokes of the accent, fading outward.
                for (int k = 3; k >= 1; --k) {
                    QColor g = accent;
                    // The widest layer is drawn first and is the faintest: at full glow the alphas
                    // are about 0.09, 0.14 and 0.28 for layers grown by 6, 4 and 2 pixels.
                    g.setAlphaF(float(kGlowOpacity * glow / k));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    const double grow = kGlowBlur * k / 3.0;
                    p.drawRoundedRect(bar.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), kTickRadius + grow / 2, kTickRadius + grow / 2);
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            // Radii stop at half of each side, so a resting bar 4.5 wide gets 2.25 across instead
            // of 4.
            p.drawRoundedRect(bar, std::min(kTickRadius, w / 2), std::min(kTickRadius, barH / 2));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = true;
        dragging_ = false;
        longPress_ = false;
        pressY_ = e->position().y();
        // A tap scrubs on its way down and commits on release.
        host_->scrubTo(false, pressY_, height());
        QPointer<Strip> self(this);
        // A press held for kLongPressMs counts as long. From then on the smallest move scrubs,
        // without first having to pass kSlop.
        pressTimer_ = platform::Clock::current().singleShot(kLongPressMs, this, [self] {
            if (!self || !self->pressed_) return;
            // The timer has fired, so its id is dropped and the release has nothing to cancel.
            self->pressTimer_.reset();
            self->longPress_ = true;
            indexHaptic(HapticImpact::medium);
            self->host_->scrubTo(false, self->pressY_, self->height());
        });
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const double y = e->position().y();
        if (!pressed_) {
            // With no button down a move only shows the bubble; the list stays where it is.
            host_->hoverAt(y, height());
            return;
        }
        if (!longPress_ && !dragging_ && std::abs(y - pressY_) < kSlop) return;
        dragging_ = true;
        host_->scrubTo(false, y, height());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        if (pressTimer_) platform::Clock::current().cancel(*pressTimer_);
        pressTimer_.reset();
        // After a drag or a long press the last scrubbed offset is committed, so a slip while
        // letting go does not shift the list. A plain tap uses the point of release.
        host_->scrubTo(true, longPress_ || dragging_ ? host_->lastScrubOffset_ : e->position().y(), height());
    }
    void leaveEvent(QEvent*) override {
        // While a button is held the pointer may stray off the strip and still scrub, so the
        // bubble stays. The release starts its hiding instead.
        if (!pressed_) host_->hideBubbleSoon();
    }
    void wheelEvent(QWheelEvent* e) override {
        // The wheel and the trackpad over the strip scroll the list.
        if (QScrollBar* b = host_->bar(); b && host_->area_) {
            const QPoint pixels = e->pixelDelta();
            // Trackpads report pixels, which are used as they are. A wheel notch is 120 units and
            // moves three single steps, so a step of 20 scrolls 60. The sign is turned because
            // rolling up has to lower the scrollbar's value.
            const double delta = !pixels.isNull() ? -pixels.y() : -e->angleDelta().y() / 120.0 * b->singleStep() * 3;
            if (delta != 0) b->setValue(b->value() + int(std::lround(delta)));
        }
        // Accepted even when nothing moved, since Qt would otherwise offer the event to the parent
        // widgets.
        e->accept();
    }

private:
    std::vector<QColor> shownColours() const {
        std::vector<QColor> out(to_.size());
        const double eased = platform::Curves::easeOutCubic.transform(t_);
        // Applies the same easing as paintEvent, so the result matches what is on screen.
        for (size_t i = 0; i < to_.size(); ++i) out[i] = from_.size() == to_.size() ? mix(from_[i], to_[i], eased) : to_[i];
        return out;
    }
    void start() {
        t_ = 0;
        // t_ runs in a straight line and is eased where it is read. At the end previous_ becomes
        // -1, which matches no tick, so the old one is treated like the rest.
        runner_.run(platform::Tween{0, 1, kTickMs, platform::Curves::linear}, [this](double v) {
            t_ = v;
            update();
        }, [this] { previous_ = -1; });
    }

    IndexPulseSpineHost* host_;
    std::vector<double> masteries_;
    std::vector<QColor> from_, to_;
    int previous_ = -1;
    double t_ = 1;
    platform::TweenRunner runner_{this};
    bool pressed_ = false, dragging_ = false, longPress_ = false;
    double pressY_ = 0;
    std::optional<quint64> pressTimer_;
};

class IndexPulseSpineHost::BubbleLayer : public QWidget {
public:
    explicit BubbleLayer(IndexPulseSpineHost* host) : QWidget(host), host_(host) {
        // The layer covers the whole host and lies on top, so it would otherwise swallow the input
        // meant for the list and the strip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }
    void follow() {
        const auto& b = host_->bubble.peek();
        if (!b) {
            // With no bubble at all there is no position to fade at, so it disappears at once.
            opacity_ = 0;
            update();
            return;
        }
        // Keeps the last tick and offset, because a bubble that fades out still has to be painted
        // where it stood.
        shown_ = *b;
        const double target = b->visible ? 1 : 0;
        indexTween(runner_, opacity_, target, kBubbleFadeMs, platform::Curves::easeOutCubic, [this] { update(); });
    }
    double opacity() const { return opacity_; }
    QRectF bubbleRect() const {
        // The offset counts from the strip's top, so the inset turns it into this layer's
        // coordinates. Offset 10 gives 6 + 10 - 30 = -14, which is raised to 4.
        const double top = std::max(kBubbleMinTop, IndexPulseSpineHost::kStripInset + shown_.offset - kBubbleLift);
        // Leaves 32 pixels for the strip's side and 8 at the other: a host 250 wide gets a bubble
        // of 210 instead of 230.
        const double w = std::min(kBubbleMaxWidth, width() - kBubbleEnd - 8.0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double x = rtl ? kBubbleEnd : width() - kBubbleEnd - w;
        return QRectF(x, top, w, kBubbleHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacity_ <= 0 || !host_->bubble.peek()) return;
        const auto& sections = host_->sections_;
        if (sections.isEmpty()) return;
        // The list is not empty here and spineSectionForTick clamps to it, so the index is valid.
        const PulseSpineSection& s = sections[spineSectionForTick(shown_.tick, host_->tickCount_, int(sections.size()))];
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_);
        p.setLayoutDirection(layoutDirection());
        const ThemeData& t = AppTheme::of(this);
        const QRectF r = bubbleRect();
        p.setPen(QPen(withAlpha(t.colorScheme.outline, 0.3), 1));
        QColor shadow(0, 0, 0, t.isDark() ? 90 : 40);
        p.setBrush(shadow);
        p.drawRoundedRect(r.translated(0, 2), kBubbleRadius, kBubbleRadius);
        p.setBrush(t.isDark() ? QColor(0xFF1E1E1E) : QColor(Qt::white));
        p.drawRoundedRect(r, kBubbleRadius, kBubbleRadius);
        const QRectF inner = r.adjusted(kBubblePad, 0, -kBubblePad, 0);
        const QColor accent = accentOf(t.isDark());
        p.setFont(indexFont(this, kBubbleGlyph, 900));
        const QFontMetricsF gm(p.font());
        // A wide glyph text may take a third of the bubble at most, which leaves room for the
        // title and the count.
        const double glyphW = std::min(gm.horizontalAdvance(s.glyph) + 4, inner.width() / 3);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF glyph = rtl ? QRectF(inner.right() - glyphW, inner.top(), glyphW, inner.height())
                                 : QRectF(inner.left(), inner.top(), glyphW, inner.height());
        p.setPen(accent);
        drawPageText(p, glyph, Qt::AlignCenter, s.glyph, layoutDirection());
        const QRectF text = rtl ? QRectF(inner.left(), inner.top(), inner.width() - glyphW - 8, inner.height())
                                : QRectF(glyph.right() + 8, inner.top(), inner.width() - glyphW - 8, inner.height());
        p.setFont(indexFont(this, kBubbleTitle, 800));
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, QRectF(text.left(), r.top() + 9, text.width(), 20), Qt::AlignVCenter | Qt::AlignLeading,
                     QFontMetricsF(p.font()).elidedText(s.title, Qt::ElideRight, text.width()), layoutDirection());
        p.setFont(indexFont(this, kBubbleCount, 500));
        p.setPen(t.appColors.textMuted);
        drawPageText(p, QRectF(text.left(), r.top() + 30, text.width(), 18), Qt::AlignVCenter | Qt::AlignLeading, arabicRootCount(s.rootCount), layoutDirection());
    }

private:
    IndexPulseSpineHost* host_;
    Bubble shown_;
    double opacity_ = 0;
    platform::TweenRunner runner_{this};
};

// ---------------------------------------------------------------------------------------------

IndexPulseSpineHost::IndexPulseSpineHost(QScrollArea* area, QWidget* child, QList<PulseSpineSection> sections,
                                         int minSections, QWidget* parent)
    : QWidget(parent), area_(area), child_(child), sections_(std::move(sections)), minSections_(minSections) {
    setObjectName(QStringLiteral("pulse_spine_host"));
    child_->setParent(this);
    // One tick per section is only a start value; setSections below lays out the strip and
    // replaces it with the count that fits.
    tickCount_ = int(sections_.size());
    strip_ = new Strip(this);
    bubbleLayer_ = new BubbleLayer(this);
    if (QScrollBar* b = bar()) {
        connect(b, &QScrollBar::valueChanged, this, [this] { onScrolled(); });
        // The active tick is a share of the scroll range, so it can change when the list grows
        // although the value stays the same.
        connect(b, &QScrollBar::rangeChanged, this, [this] { onScrolled(); });
    }
    // The signal comes after the value has changed, so the tick being left is remembered here for
    // the strip to animate from.
    connect(&activeTick, &platform::RxBase::changed, strip_, [this, previous = std::make_shared<int>(0)] {
        strip_->activeChanged(*previous);
        *previous = activeTick.peek();
    });
    connect(&bubble, &platform::RxBase::changed, bubbleLayer_, [this] { bubbleLayer_->follow(); });
    // Comes last because it shows, places and colours the strip and the bubble layer, which have
    // to exist by then.
    setSections(sections_);
}

IndexPulseSpineHost::~IndexPulseSpineHost() {
    if (hideTimer_) platform::Clock::current().cancel(*hideTimer_);
    // The base destructor deletes the child widgets after this class's members are gone. A
    // scrollbar signal at that stage would run onScrolled on them.
    if (QScrollBar* b = bar()) disconnect(b, nullptr, this, nullptr);
}

// area_ turns null when the scroll area is deleted, so callers have to check the result.
QScrollBar* IndexPulseSpineHost::bar() const { return area_ ? area_->verticalScrollBar() : nullptr; }

QWidget* IndexPulseSpineHost::strip() const { return strip_; }

bool IndexPulseSpineHost::showsStrip() const { return sections_.size() >= minSections_; }

void IndexPulseSpineHost::setSections(QList<PulseSpineSection> sections) {
    sections_ = std::move(sections);
    const bool shown = showsStrip();
    // With a strip the list's own scrollbar gives way.
    if (area_) area_->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    strip_->setVisible(shown);
    bubbleLayer_->setVisible(shown);
    // A shorter list may no longer reach the old tick.
    if (activeTick.peek() >= sections_.size()) activeTick = 0;
    place();
    // place() recolours only when the number of ticks changes. This call also covers new masteries
    // under the same count, and blends to them.
    strip_->recolour(true);
}

void IndexPulseSpineHost::resizeEvent(QResizeEvent*) { place(); }

void IndexPulseSpineHost::place() {
    child_->setGeometry(rect());
    // The strip sits at the end edge: left in right-to-left layouts, otherwise right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int h = std::max(0, height() - int(2 * kStripInset));
    strip_->setGeometry(rtl ? 0 : width() - int(kStripWidth), int(kStripInset), int(kStripWidth), h);
    bubbleLayer_->setGeometry(rect());
    // Raised in this order so that the strip lies over the list and the bubble over the strip.
    strip_->raise();
    bubbleLayer_->raise();
    syncTickCount(spineTickCount(int(sections_.size()), h));
}

void IndexPulseSpineHost::syncTickCount(int ticks) {
    if (ticks == tickCount_) return;
    tickCount_ = ticks;
    strip_->recolour(false);
    QPointer<IndexPulseSpineHost> self(this);
    // The old tick number means another scroll position under the new count, so it is worked out
    // again once the next frame is done. The host may be gone by then, hence the guarded pointer.
    platform::afterNextFrame(this, [self] {
        if (self) self->onScrolled();
    });
}

void IndexPulseSpineHost::onScrolled() {
    if (!showsStrip() || tickCount_ <= 0) return;
    QScrollBar* b = bar();
    if (!b) return;
    const double max = b->maximum();
    // A list that fits has maximum 0 and is taken as being at the top, which avoids a division by
    // zero. With 11 ticks, value 300 of 1000 gives 0.3 * 10, tick 3.
    const double fraction = max > 0 ? std::clamp(b->value() / max, 0.0, 1.0) : 0.0;
    const int tick = std::clamp(int(std::lround(fraction * (tickCount_ - 1))), 0, tickCount_ - 1);
    if (tick != activeTick.peek()) activeTick = tick;
}

int IndexPulseSpineHost::tickForDy(double dy, double h) const {
    if (tickCount_ < 1 || h <= 0) return 0;
    // Ticks are cells of equal height: with 10 ticks over 200, dy 45 falls in tick 2. A drag past
    // either end stays on the first or last tick.
    return std::clamp(int(std::floor(dy / h * tickCount_)), 0, tickCount_ - 1);
}

void IndexPulseSpineHost::jumpTo(int tick) {
    QScrollBar* b = bar();
    if (!b) return;
    const double max = b->maximum();
    // Uses the same scale as onScrolled, so the two agree: tick 3 of 11 with maximum 1000 scrolls
    // to 300, which onScrolled reads back as tick 3.
    const double fraction = tickCount_ < 2 ? 0 : double(tick) / (tickCount_ - 1);
    b->setValue(int(std::lround(std::clamp(fraction * max, 0.0, max))));
}

void IndexPulseSpineHost::hoverAt(double dy, double h) { showBubble(tickForDy(dy, h), std::clamp(dy, 0.0, h)); }

void IndexPulseSpineHost::scrubTo(bool commit, double dy, double h) {
    const int tick = tickForDy(dy, h);
    lastScrubOffset_ = std::clamp(dy, 0.0, h);
    // Moves inside one tick only shift the bubble, without another haptic click or jump.
    if (tick != lastScrubTick_) {
        lastScrubTick_ = tick;
        indexHaptic(HapticImpact::selectionClick);
        jumpTo(tick);
    }
    showBubble(tick, lastScrubOffset_);
    if (commit) {
        // Jumps even if the tick is unchanged: lastScrubTick_ outlives the gesture, so a tap on
        // the same tick after scrolling elsewhere would otherwise leave the list in place.
        jumpTo(tick);
        hideBubbleSoon();
    }
}

void IndexPulseSpineHost::showBubble(int tick, double offset) {
    // A hide still pending from an earlier move would take the new bubble away.
    if (hideTimer_) platform::Clock::current().cancel(*hideTimer_);
    hideTimer_.reset();
    bubble = Bubble{tick, offset, true};
}

void IndexPulseSpineHost::hideBubbleSoon() {
    if (hideTimer_) platform::Clock::current().cancel(*hideTimer_);
    QPointer<IndexPulseSpineHost> self(this);
    hideTimer_ = platform::Clock::current().singleShot(kHideMs, this, [self] {
        if (!self) return;
        self->hideTimer_.reset();
        // Only the visible flag changes; tick and offset stay, so the layer can fade the bubble
        // out in place.
        if (const auto& b = self->bubble.peek()) self->bubble = b->hidden();
    });
}

}  // namespace app
