#include "platform/navigation/nav_unwind.h"

#include "platform/async/frame.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <algorithm>

namespace platform {

namespace {

bool holds(const Nav& nav, quint64 id) {
    const QList<Route> stack = nav.stack();
    return std::any_of(stack.begin(), stack.end(), [id](const Route& r) { return r.id == id; });
}

}  // namespace

QCoro::Task<bool> maybePopUntil(Nav& navigator, std::function<bool(const Route&)> predicate) {
    QPointer<Nav> nav(&navigator);
    const auto reached = [&] { return nav->depth() <= 1 || (predicate && predicate(nav->current())); };
    while (nav && !reached()) {
        const quint64 guarded = nav->current().id;
        if (nav->maybePop()) continue;
        // Kept: wait while something of the guard's (its question) lies above it, then two turns
        // more for what the answer does (leaving closes the route once the question is gone).
        for (;;) {
            while (holds(*nav, guarded) && nav->current().id != guarded) {
                co_await qCoro(nav.data(), &Nav::routeChanged);
                if (!nav) co_return false;
            }
            for (int turn = 0; turn < 2 && nav; ++turn) co_await yieldTurn();
            if (!nav) co_return false;
            if (!holds(*nav, guarded) || nav->current().id == guarded) break;
        }
        if (holds(*nav, guarded)) co_return false;
    }
    co_return nav && reached();
}

}  // namespace platform
