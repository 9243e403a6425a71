/*
 * Delivers changes of observable values to callbacks, and works out what an Effect depends on by
 * watching it run. The workers turn changed() into calls, held back where needed by a flag or
 * timer in shared state. An Effect runs its function under a ReadTracker, which reportRead()
 * fills, then connects to what was read. A change schedules one more run, which collects the reads
 * afresh.
 */
#include "platform/registry/rx.h"

#include "platform/time/clock.h"

#include <QTimer>

#include <memory>

namespace platform {

namespace {
ReadTracker* g_tracker = nullptr;
}

// Trackers nest: a read goes to the innermost one only, and they must end in reverse order of
// creation.
ReadTracker::ReadTracker() : previous_(g_tracker) { g_tracker = this; }
ReadTracker::~ReadTracker() { g_tracker = previous_; }

void RxBase::reportRead() const {
    if (g_tracker) g_tracker->reads_.insert(this);
}

QMetaObject::Connection ever(const RxBase& rx, QObject* context, std::function<void()> fn) {
    return QObject::connect(&rx, &RxBase::changed, context, std::move(fn));
}

void once(const RxBase& rx, QObject* context, std::function<void()> fn) {
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = QObject::connect(&rx, &RxBase::changed, context, [conn, fn = std::move(fn)] {
        QObject::disconnect(*conn);
        fn();
    });
}

void debounce(const RxBase& rx, QObject* context, qint64 ms, std::function<void()> fn) {
    struct State {
        quint64 timer = 0;
        Clock* clock = nullptr;  // a timer is cancelled on the clock it runs on
    };
    auto state = std::make_shared<State>();
    QObject::connect(&rx, &RxBase::changed, context, [state, context, ms, fn = std::move(fn)] {
        if (state->timer && state->clock) state->clock->cancel(state->timer);
        state->clock = &Clock::current();
        state->timer = state->clock->singleShot(ms, context, [state, fn] {
            // Cleared before fn, so a change made by fn starts a new timer instead of cancelling
            // the one that just fired.
            state->timer = 0;
            fn();
        });
    });
}

void interval(const RxBase& rx, QObject* context, qint64 ms, std::function<void()> fn) {
    auto blocked = std::make_shared<bool>(false);
    QObject::connect(&rx, &RxBase::changed, context, [blocked, context, ms, fn = std::move(fn)] {
        if (*blocked) return;
        *blocked = true;
        // The flag is already set, so a change made by fn is dropped.
        fn();
        Clock::current().singleShot(ms, context, [blocked] { *blocked = false; });
    });
}

Effect::Effect(QObject* context, std::function<void()> fn) : QObject(context), fn_(std::move(fn)) { run(); }

void Effect::run() {
    scheduled_ = false;
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    QSet<const RxBase*> reads;
    {
        ReadTracker tracker;
        fn_();
        reads = tracker.reads();
    }
    ++runs_;
    // Connected after fn_ has run, so its own writes do not schedule another run.
    for (const RxBase* rx : reads) connections_.append(connect(rx, &RxBase::changed, this, &Effect::schedule));
}

void Effect::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (scheduled_) run();
    });
}

Effect* observe(QObject* context, std::function<void()> fn) { return new Effect(context, std::move(fn)); }

}  // namespace platform
