/*
 * The system clock fires callbacks from Qt timers on the event loop; the virtual one keeps them in
 * a map ordered by due time and fires them inside advance(). Both number timers from 1, so callers
 * can use 0 for none. One process-wide pointer selects the clock in use.
 */
#include "platform/time/clock.h"
#include "platform/time/clock_switch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <vector>

namespace platform {

namespace {
Clock* g_current = nullptr;
std::vector<std::function<std::function<void()>()>>& switchHooks() {
    static auto* hooks = new std::vector<std::function<std::function<void()>()>>;  // lives as long as the process
    return *hooks;
}
}  // namespace

Clock& Clock::system() {
    // Never destroyed: services held by the registry cancel their timers in their destructors,
    // which run at exit after the statics made later than the registry are gone.
    static SystemClock* clock = new SystemClock;
    return *clock;
}

Clock& Clock::current() { return g_current ? *g_current : system(); }

// Does nothing when the clock in effect stays the same, such as null while the system clock is
// current. Leave steps still see the old clock, the steps they return the new one.
void Clock::setCurrent(Clock* clock) {
    if ((clock ? clock : &system()) == &current()) return;
    std::vector<std::function<void()>> arrive;
    for (const auto& leave : switchHooks()) arrive.push_back(leave());
    g_current = clock;
    for (const auto& fn : arrive)
        if (fn) fn();
}

void onClockSwitch(std::function<std::function<void()>()> leave) { switchHooks().push_back(std::move(leave)); }

QCoro::Task<> Clock::delay(qint64 ms) {
    // A helper object carries the wake-up signal; it dies with the coroutine frame.
    auto waker = std::make_unique<QTimer>();
    waker->setSingleShot(true);
    // The zero timer moves the resumption out of the clock's callback into a later event-loop
    // turn. Destroying the frame destroys this context, which drops the wait.
    singleShot(ms, waker.get(), [w = waker.get()] { w->start(0); });
    co_await qCoro(waker.get(), &QTimer::timeout);
}

struct SystemClock::Impl {
    QElapsedTimer elapsed;
    quint64 nextId = 1;
    QHash<quint64, QPointer<QTimer>> timers;
};

SystemClock::SystemClock() : impl_(std::make_unique<Impl>()) { impl_->elapsed.start(); }

qint64 SystemClock::elapsedMs() const { return impl_->elapsed.elapsed(); }

qint64 SystemClock::elapsedUs() const { return impl_->elapsed.nsecsElapsed() / 1000; }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

quint64 SystemClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn) {
    const quint64 id = impl_->nextId++;
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
        // Forgotten before fn runs, so fn cancelling its own id finds nothing.
        impl_->timers.remove(id);
        timer->deleteLater();
        fn();
    });
    impl_->timers.insert(id, timer);
    timer->start(int(std::max<qint64>(0, ms)));
    return id;
}

void SystemClock::cancel(quint64 id) {
    if (auto t = impl_->timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

quint64 VirtualClock::singleShot(qint64 ms, QObject* context, std::function<void()> fn) {
    const quint64 id = nextId_++;
    pending_.emplace(elapsed_ + std::max<qint64>(0, ms), Pending{id, context, context != nullptr, std::move(fn)});
    return id;
}

void VirtualClock::cancel(quint64 id) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->second.id == id) {
            pending_.erase(it);
            return;
        }
    }
}

void VirtualClock::advance(qint64 ms) {
    const qint64 target = elapsed_ + ms;
    while (!pending_.empty() && pending_.begin()->first <= target) {
        auto it = pending_.begin();
        // Time stands at the due moment during the callback: a 30 ms timer that re-arms itself
        // fires at 30, 60 and 90 within advance(100). The entry is erased first, so the callback
        // may add or cancel timers.
        elapsed_ = it->first;
        Pending p = std::move(it->second);
        pending_.erase(it);
        // hasContext tells a destroyed context, whose callback is dropped, from none given.
        if (p.hasContext && !p.context) continue;
        p.fn();
    }
    elapsed_ = target;
}

}  // namespace platform
