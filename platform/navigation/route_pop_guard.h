#pragma once
// A screen's pop guard on the route that shows it: installed once, when the screen is first shown
// inside a route, and cleared when the guard (the screen's member) goes or is cleared.

#include "platform/navigation/nav.h"

#include <QPointer>

#include <functional>

namespace platform {

class RoutePopGuard {
public:
    RoutePopGuard() = default;
    RoutePopGuard(const RoutePopGuard&) = delete;
    RoutePopGuard& operator=(const RoutePopGuard&) = delete;
    ~RoutePopGuard() { clear(); }

    // Guards the route of screen unless already guarded; false while no route holds the screen.
    bool install(const QWidget* screen, std::function<bool()> mayPop) {
        if (route_) return true;
        Nav* nav = Nav::tryInstance();
        if (!nav) return false;
        const Route route = nav->routeOf(screen);
        if (!route.isValid()) return false;
        nav_ = nav;
        route_ = route.id;
        nav->setPopGuard(route_, std::move(mayPop));
        return true;
    }
    void clear() {
        if (nav_ && route_) nav_->clearPopGuard(route_);
        route_ = 0;
    }
    quint64 routeId() const { return route_; }

private:
    QPointer<Nav> nav_;
    quint64 route_ = 0;
};

}  // namespace platform
