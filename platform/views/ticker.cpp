#include "platform/views/ticker.h"

#include "platform/time/clock.h"
#include "platform/time/clock_switch.h"

#include <QPointer>

#include <QSet>

#include <utility>

namespace platform {

namespace {

constexpr const char* kMutedProperty = "platform.tickersMuted";
// A ticker paused under a muted subtree sleeps: unmuting wakes it, and it looks again only this
// often on its own (in case it left the subtree), instead of every frame.
constexpr qint64 kMutedCheckMs = 1000;

// The tickers asleep under a muted subtree.
QSet<Ticker*>& sleepers() {
    static QSet<Ticker*> set;
    return set;
}

// The started tickers, each with its next frame waiting on the process clock.
QSet<Ticker*>& running() {
    static QSet<Ticker*> set;
    return set;
}

}  // namespace

void Ticker::setMuted(QObject* subtree, bool muted) {
    if (!subtree) return;
    subtree->setProperty(kMutedProperty, muted);
    if (muted) return;
    // Each sleeper looks at once; one still under another muted subtree goes back to sleep.
    for (Ticker* t : std::exchange(sleepers(), {})) {
        if (!t->active_) continue;
        if (t->pending_) Clock::current().cancel(t->pending_);
        t->pending_ = 0;
        t->schedule();
    }
}

bool Ticker::isMuted(const QObject* owner) {
    for (const QObject* o = owner; o; o = o->parent())
        if (o->property(kMutedProperty).toBool()) return true;
    return false;
}

void Ticker::start() {
    // A change of the process clock stops the running tickers on the old clock and starts them
    // again on the new one, from their start.
    static const bool hooked = [] {
        onClockSwitch([] {
            QList<QPointer<Ticker>> moved;
            for (Ticker* t : QSet<Ticker*>(running())) {
                t->stop();
                moved << t;
            }
            return std::function<void()>([moved] {
                for (const QPointer<Ticker>& t : moved)
                    if (t) t->start();
            });
        });
        return true;
    }();
    Q_UNUSED(hooked);
    stop();
    active_ = true;
    running().insert(this);
    startedAt_ = Clock::current().elapsedMs();
    mutedAt_ = -1;
    schedule();
}

void Ticker::stop() {
    if (pending_) Clock::current().cancel(pending_);
    pending_ = 0;
    active_ = false;
    sleepers().remove(this);
    running().remove(this);
}

qint64 Ticker::elapsed() const {
    const qint64 now = mutedAt_ >= 0 ? mutedAt_ : Clock::current().elapsedMs();
    return now - startedAt_;
}

void Ticker::schedule() {
    // Asleep under a muted subtree it looks again only now and then; woken by an unmuting (its
    // time still stopped) it looks at once; running, every frame.
    qint64 wait = kFrameMs;
    if (sleepers().contains(this)) wait = kMutedCheckMs;
    else if (mutedAt_ >= 0) wait = 0;
    pending_ = Clock::current().singleShot(wait, this, [this] {
        pending_ = 0;
        if (!active_) return;
        const qint64 now = Clock::current().elapsedMs();
        if (isMuted(parent())) {
            if (mutedAt_ < 0) mutedAt_ = now;
            sleepers().insert(this);
            schedule();
            return;
        }
        sleepers().remove(this);
        if (mutedAt_ >= 0) {
            startedAt_ += now - mutedAt_;  // the muted time does not count
            mutedAt_ = -1;
        }
        emit tick(elapsed());
        if (active_) schedule();
    });
}

TweenRunner::TweenRunner(QObject* parent) : QObject(parent) {
    connect(&ticker_, &Ticker::tick, this, [this](qint64 ms) {
        if (onValue_) onValue_(tween_.at(ms));
        if (tween_.done(ms)) {
            ticker_.stop();
            if (auto done = std::exchange(onDone_, {})) done();
        }
    });
}

void TweenRunner::run(Tween tween, std::function<void(double)> onValue, std::function<void()> onDone) {
    ticker_.stop();
    tween_ = tween;
    onValue_ = std::move(onValue);
    onDone_ = std::move(onDone);
    if (tween_.durationMs <= 0) {
        if (onValue_) onValue_(tween_.to);
        if (auto done = std::exchange(onDone_, {})) done();
        return;
    }
    ticker_.start();
}

void TweenRunner::stop() { ticker_.stop(); }

}  // namespace platform
