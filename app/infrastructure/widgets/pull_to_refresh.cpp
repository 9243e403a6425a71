/*
 * Turns mouse drags at the top of a scroll area into a refresh, and keeps scroll offsets by key.
 * The event filter feeds begin(), moveTo() and end(); a release past the threshold goes to run(),
 * a shorter one to settle(), and run() also ends in settle(). pull_ is the distance the ring's
 * place and arc follow, while refreshing_ locks out new drags. PageStorage is separate: it uses
 * one map for the whole process and hooks itself to a scroll bar's signals.
 */
#include "app/infrastructure/widgets/pull_to_refresh.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace app {

namespace {
constexpr int kRingSize = 36;
constexpr qint64 kSettleMs = 200;
constexpr double kSpinTurnMs = 900;

QHash<QString, int>& offsets() {
    static QHash<QString, int> map;
    return map;
}
}  // namespace

// The ring that follows the pull: an arc growing to a full turn at the threshold, then spinning.
class PullToRefresh::Ring : public QWidget {
public:
    Ring(PullToRefresh* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("pull_to_refresh"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(kRingSize, kRingSize);
        hide();
        onThemeChanged(this);
    }
    double angle = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        const Indicator& look = owner_->indicator_;
        p.setBrush(look.disc ? *look.disc : t.isDark() ? QColor(0xFF2A2A2A) : QColor(Qt::white));
        p.drawEllipse(r);
        // While pulling, the arc grows to at most 0.85 of a circle: a pull of 32 out of 64 gives
        // 0.425. During a refresh it holds 0.75, so the gap makes the turning visible.
        const double share = owner_->refreshing_ ? 0.75 : std::clamp(owner_->pull_ / kThreshold, 0.0, 1.0) * 0.85;
        p.setPen(QPen(look.ring ? *look.ring : t.colorScheme.primary, look.stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r.adjusted(7, 7, -7, -7), int((90 - angle) * 16), -int(360 * 16 * share));
    }

private:
    PullToRefresh* owner_;
};

// The scroll area owns this object and its viewport owns the ring. The content widget is looked up
// once, here, so it has to be set on the area beforehand to be watched.
PullToRefresh::PullToRefresh(QScrollArea* area, Refresh refresh) : QObject(area), area_(area), refresh_(std::move(refresh)) {
    ring_ = new Ring(this, area->viewport());
    area->viewport()->installEventFilter(this);
    if (area->widget()) area->widget()->installEventFilter(this);
    connect(&spin_, &platform::Ticker::tick, this, [this](qint64 ms) {
        ring_->angle = std::fmod(double(ms) / kSpinTurnMs * 360.0, 360.0);
        ring_->update();
    });
}

PullToRefresh::~PullToRefresh() = default;

void PullToRefresh::begin(double y) {
    if (refreshing_ || !area_) return;
    QScrollBar* bar = area_->verticalScrollBar();
    // Away from the top the drag belongs to the list, so no press position is stored and moveTo()
    // ignores what follows.
    if (bar->value() > bar->minimum()) return;
    // Stops a ring still gliding back, whose animation would otherwise keep overwriting pull_
    // during the new drag.
    back_.stop();
    pressY_ = y;
    pulling_ = false;
}

void PullToRefresh::moveTo(double y) {
    if (!pressY_ || refreshing_ || !area_) return;
    const double d = y - *pressY_;
    // The slop guards only the start. Once pulling, a drag back upward stays a pull and is held at
    // 0 by the next step.
    if (!pulling_ && d <= kSlop) return;
    pulling_ = true;
    // With a resistance of 0.5, the pointer has to travel 128 pixels to reach the threshold of 64.
    pull_ = std::max(0.0, d * kResistance);
    ring_->angle = 0;
    // The ring's bottom edge follows the pull, so it emerges from above; its travel stops at 96,
    // while pull_ itself keeps growing.
    ring_->move((area_->viewport()->width() - kRingSize) / 2,
                int(indicator_.top + std::min(pull_, kThreshold * 1.5)) - kRingSize);
    ring_->setVisible(pull_ > 0);
    ring_->raise();
    ring_->update();
}

bool PullToRefresh::end() {
    const bool was = pulling_;
    pressY_.reset();
    pulling_ = false;
    if (!was) {
        // A press stops the ring on its way back; one that pulled nothing sends it on.
        if (!refreshing_ && pull_ > 0) settle();
        return false;
    }
    if (pull_ >= kThreshold) run();
    else settle();
    return true;
}

void PullToRefresh::setIndicator(Indicator indicator) {
    indicator_ = indicator;
    customIndicator_ = true;
    ring_->update();
}

int PullToRefresh::ringTop() const {
    // By default the ring rests where a full pull leaves it.
    if (!customIndicator_) return int(kThreshold) - kRingSize;
    // With custom settings the ring rests at top plus settleGap. The default is 64 - 36 = 28, the
    // same place moveTo() gives a pull of 64 when top is 0.
    return int(indicator_.top + indicator_.settleGap);
}

void PullToRefresh::refreshNow() {
    if (refreshing_ || !area_) return;
    // Drops a drag in progress, so the release that follows does not count as the end of a pull.
    pressY_.reset();
    pulling_ = false;
    back_.stop();
    run();
}

void PullToRefresh::run() {
    refreshing_ = true;
    // A refresh started without a drag also needs a full pull here, since settle() animates from
    // this value.
    pull_ = kThreshold;
    ring_->move((area_->viewport()->width() - kRingSize) / 2, ringTop());
    ring_->show();
    if (!AppTheme::instance().reduceMotion.peek()) spin_.start();
    QPointer<PullToRefresh> self(this);
    // The lambda captures nothing and takes its data as parameters, which live in the coroutine's
    // frame; captures would be gone after the first suspension. The guarded pointer is checked
    // after the wait because the scroll area, and this object with it, may have been destroyed
    // meanwhile.
    platform::detach([](QPointer<PullToRefresh> me, Refresh refresh) -> QCoro::Task<> {
        if (refresh) {
            QCoro::Task<> running = refresh();
            co_await std::move(running);
        }
        if (!me) co_return;
        me->refreshing_ = false;
        me->spin_.stop();
        me->settle();
    }(self, refresh_));
}

void PullToRefresh::settle() {
    if (!area_) return;
    const int x = (area_->viewport()->width() - kRingSize) / 2;
    const auto apply = [this, x](double v) {
        pull_ = v;
        ring_->move(x, int(indicator_.top + v) - kRingSize);
        // Hides the ring just before zero, so the slow end of the easing leaves no trace of it.
        ring_->setVisible(v > 0.5);
        ring_->update();
    };
    // Reduced motion, or nothing left to undo, jumps straight to the hidden state.
    if (AppTheme::instance().reduceMotion.peek() || pull_ <= 0) {
        apply(0);
        return;
    }
    back_.run(platform::Tween{pull_, 0, kSettleMs, platform::Curves::easeOutCubic}, apply);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Global positions are used because events arrive from both the viewport and the content
        // widget, whose local coordinates differ.
        if (e->button() == Qt::LeftButton) begin(e->globalPosition().y());
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() & Qt::LeftButton) {
            moveTo(e->globalPosition().y());
            // Moves are swallowed only once the slop is passed; until then the rows still receive
            // them.
            if (pulling_) return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // end() runs on each left release, also to clear the press, but only a release that ends a
        // pull is swallowed.
        if (e->button() == Qt::LeftButton && end()) return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<int> PageStorage::offset(const QString& key) {
    const auto it = offsets().constFind(key);
    if (it == offsets().constEnd()) return std::nullopt;
    return *it;
}

void PageStorage::setOffset(const QString& key, int offset) { offsets().insert(key, offset); }

void PageStorage::clear() { offsets().clear(); }

void PageStorage::keep(QScrollArea* area, const QString& key) {
    if (!area || key.isEmpty()) return;
    QScrollBar* bar = area->verticalScrollBar();
    // Shared by the handlers below. While it is false nothing is saved, so values the bar takes
    // during layout cannot overwrite the stored offset.
    auto restored = std::make_shared<bool>(false);
    const auto tryRestore = [bar, key, restored](bool last) {
        if (*restored) return;
        const auto stored = offset(key);
        if (!stored) {
            *restored = true;
            return;
        }
        // With 800 stored and a maximum of 300, this waits for the range to grow; at a maximum of
        // 900 it scrolls to 800. On the last try it settles for 300. The flag is set before the
        // move, so the value reached is saved again.
        if (bar->maximum() >= *stored || last) {
            *restored = true;
            bar->setValue(std::min(*stored, bar->maximum()));
        }
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [tryRestore] { tryRestore(false); });
    QObject::connect(bar, &QScrollBar::valueChanged, area, [key, restored](int v) {
        if (*restored) setOffset(key, v);
    });
    // Covers a range that does not change after the hooks are in place. A hidden area does not use
    // up its last try and can still restore on a later range change.
    platform::afterNextFrame(area, [tryRestore, area] { tryRestore(area->isVisible()); });
}

}  // namespace app
