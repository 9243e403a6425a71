/*
 * Keeps a stack of routes, each with a surface widget under one root, and opens, closes and
 * reports on them. Opening goes through openRoute, which makes the new entry the active route in
 * the Registry before it runs the binding and the builder. Closing goes through takeAt and leave,
 * which hide the surface at once and let dispose delete it and close the route's objects later.
 * Callers then run afterChange, which brings the registry, the visible state and the focus in line
 * with the stack, before observers are told. The task a caller awaits hangs on the entry's
 * RouteResult, which leave completes on a later turn of the event loop.
 */
#include "platform/navigation/nav.h"

#include "platform/navigation/nav_parts.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QDebug>

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {

// Adapts a plain function to the Binding interface; an empty function is accepted and does
// nothing.
class FunctionBinding final : public Binding {
public:
    explicit FunctionBinding(std::function<void()> fn) : fn_(std::move(fn)) {}
    void dependencies() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

// Ids are unique in the process, so two roots never share a registry scope.
quint64 nextRouteId() {
    // The first id is 1. The counter has no lock, so routes have to be made on one thread.
    static quint64 next = 1;
    return next++;
}

// Live navigators in order of creation, the newest last.
QList<Nav*>& instances() {
    static QList<Nav*> list;
    return list;
}

}  // namespace

std::shared_ptr<Binding> makeBinding(std::function<void()> dependencies) {
    return std::make_shared<FunctionBinding>(std::move(dependencies));
}

// The newest live navigator answers: with roots A and then B it is B until B is destroyed, then A
// again. Throws when there is none, where tryInstance gives null.
Nav& Nav::instance() {
    if (instances().isEmpty()) throw std::logic_error("no navigator: create a NavRoot first");
    return *instances().last();
}

Nav* Nav::tryInstance() { return instances().isEmpty() ? nullptr : instances().last(); }

Nav::Nav(NavRoot* root) : QObject(root), root_(root) {
    instances().append(this);
    // Dialogs and sheets are modal: the keyboard stays in the top route (Tab included).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus that is lost altogether (null) or goes to a widget outside the root, such as
        // another window, is left alone.
        if (destroying_ || !now || stack_.empty() || !root_->isAncestorOf(now)) return;
        Entry& top = *stack_.back();
        if (top.route.isPage() || !top.surface || top.surface->isAncestorOf(now) || now == top.surface) return;
        // Overlays and the snack bar lie outside the route's surface but stay usable above a
        // dialog, so focus inside them is not pulled back.
        for (const auto& [w, fill] : overlays_) {
            if (w && (w == now || w->isAncestorOf(now))) return;
        }
        if (snackWidget_ && snackWidget_->isAncestorOf(now)) return;
        // This raises focusChanged again; the nested call finds the focus on or in the surface and
        // returns, so it does not loop.
        top.surface->setFocus(Qt::OtherFocusReason);
    });
}

Nav::~Nav() {
    // Set before anything is deleted: from here on openRoute, pop and removeRoute refuse and the
    // focus handler does nothing, even when a dying screen calls back.
    destroying_ = true;
    clearSnackBars();
    // Close everything, newest first; pending pushes are left unfinished.
    for (auto& l : leaving_) {
        delete l->layer;
        if (l->entry) {
            delete l->entry->surface;
            delete l->entry->barrier;
        }
        l->objects.close();
    }
    leaving_.clear();
    auto& registry = Registry::instance();
    while (!stack_.empty()) {
        // The entry is off the stack before its widgets die, so code run by their destructors no
        // longer finds it there. The widgets go before the route's registry objects, which they
        // may still use while being destroyed.
        auto e = std::move(stack_.back());
        stack_.pop_back();
        delete e->layer;
        delete e->surface;
        delete e->barrier;
        registry.removeRouteObjects(e->route.scope());
    }
    registry.setActiveRoute({});
    // Last: screens closing above may still ask for the navigator.
    instances().removeOne(this);
}

void Nav::setRoutes(QList<Page> pages) {
    pages_.clear();
    for (auto& p : pages) addRoute(std::move(p));
}

void Nav::addRoute(Page page) {
    // Copied first, because page is moved from in the same call that needs its name as the key. A
    // page added under a name already in the table replaces the earlier one.
    const QString name = page.name;
    pages_.insert(name, std::move(page));
}

bool Nav::hasRoute(const QString& name) const { return pages_.contains(name); }

// The pointer leads into the table itself, so it must not be kept across setRoutes or addRoute.
const Page* Nav::page(const QString& name) const {
    auto it = pages_.constFind(name);
    return it == pages_.cend() ? nullptr : &*it;
}

QCoro::Task<QVariant> Nav::awaitResult(std::shared_ptr<RouteResult> result) {
    // A null result means that the route did not open, so there is nothing to wait for.
    if (!result) return finished();
    // The coroutine frame owns nothing: the route (and then its pending completion) keeps the
    // state alive until it resumes the waiter. g++ 12 can release an owning local or temporary
    // of a co_await twice when the awaiting chain ends inside the completion.
    return waitFor(result.get());
}

QCoro::Task<QVariant> Nav::waitFor(RouteResult* state) {
    QVariant value = co_await ResultAwaiter{state};
    co_return value;
}

// A task that is already complete with an invalid QVariant. The caller cannot tell it from a route
// that was closed without a result.
QCoro::Task<QVariant> Nav::finished() { co_return QVariant(); }

// ---- opening -------------------------------------------------------------------------------

std::shared_ptr<Nav::RouteResult> Nav::openRoute(std::unique_ptr<Entry> entry, const std::function<QWidget*()>& build,
                                                 const std::shared_ptr<Binding>& binding) {
    // Returns the entry's result state, or null when nothing opened, in which case the stack and
    // the active route are as they were. After a success the caller still has to run afterChange
    // and notify the observers.
    if (destroying_) return nullptr;
    finishTransitions();
    auto& registry = Registry::instance();
    const Route previous = current();
    // Notes which widget had the keyboard in the route about to be covered, so that focusTop can
    // give it back later. Focus held elsewhere, as in an overlay, leaves an earlier note as it is.
    if (!stack_.empty() && stack_.back()->surface) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && stack_.back()->surface->isAncestorOf(focus)) stack_.back()->focus = focus;
    }
    // Taken before the move below. The stack holds pointers, so the Entry itself stays in place
    // when the stack grows.
    Entry* e = entry.get();
    stack_.push_back(std::move(entry));
    // The binding and the screen run with the new route current, so that what they make is its.
    registry.setActiveRoute(e->route.scope());
    QWidget* surface = nullptr;
    QString failure = QStringLiteral("no screen");
    // An exception from the binding or the builder is treated like a builder that gives no widget:
    // the opening is undone below, and only the text of the failure differs.
    try {
        if (binding) binding->dependencies();
        surface = build ? build() : nullptr;
    } catch (const std::exception& ex) {
        failure = QString::fromUtf8(ex.what());
    }
    if (!surface) {
        qWarning() << "Nav: opening" << e->route.name << "failed:" << failure;
        // Copied now, because pop_back destroys the entry that e points to.
        const QString scope = e->route.scope();
        const QString name = e->route.name;
        stack_.pop_back();
        // The binding may have registered objects before the failure; they go with the route's
        // scope, and the route below becomes active again.
        registry.removeRouteObjects(scope);
        registry.setActiveRoute(previous.scope());
        emit openFailed(name, failure);
        return nullptr;
    }
    e->surface = surface;
    // The root becomes the surface's parent and so its owner, whatever parent the builder gave it.
    surface->setParent(root_);
    // Pages are opaque, like sheets of paper on a stack; dialogs and sheets paint themselves.
    if (e->route.kind == RouteKind::Page) surface->setAutoFillBackground(true);
    else surface->installEventFilter(this);  // follows its content's size
    if (e->route.kind != RouteKind::Page) {
        auto* barrier = new Barrier(root_, e->barrierColor);
        // The slot keeps the id and not the entry: if a tap arrives after the route has left,
        // indexOf gives -1 and nothing happens. dismissible is read at the time of the tap.
        const quint64 id = e->route.id;
        connect(barrier, &Barrier::tapped, this, [this, id] {
            const int i = indexOf(id);
            if (i >= 0 && stack_[size_t(i)]->dismissible) removeRoute(id);
        });
        e->barrier = barrier;
    }
    relayout();
    startEntry(*e);
    return e->result;
}

std::shared_ptr<Nav::RouteResult> Nav::open(Page page, QVariant argument) {
    auto entry = std::make_unique<Entry>();
    entry->route = Route{nextRouteId(), page.name, std::move(argument), RouteKind::Page};
    // A page without a transition of its own takes the navigator's default.
    entry->transition = page.transition.value_or(defaultPageTransition_);
    return openRoute(std::move(entry), page.screen, page.binding);
}

// An unknown name is logged and gives a finished task; the stack stays as it is.
QCoro::Task<QVariant> Nav::push(QString name, QVariant argument) {
    const Page* p = page(name);
    if (!p) {
        qWarning() << "Nav: unknown route" << name;
        return finished();
    }
    return pushPage(*p, std::move(argument));
}

QCoro::Task<QVariant> Nav::pushPage(Page page, QVariant argument) {
    // Read before open changes the stack, since observers are told which route was covered.
    const Route previous = current();
    auto result = open(std::move(page), std::move(argument));
    if (result) {
        afterChange();
        notifyPush(current(), previous);
    }
    return awaitResult(std::move(result));
}

QCoro::Task<QVariant> Nav::replace(QString name, QVariant argument, QVariant result) {
    // Looked up before anything leaves, so an unknown name keeps the old route in place.
    const Page* p = page(name);
    if (!p) {
        qWarning() << "Nav: unknown route" << name;
        return finished();
    }
    return replacePage(*p, std::move(argument), std::move(result));
}

// result completes the task of the route being replaced; the returned task belongs to the new one.
// Replacing C by D in [A, B, C] gives [A, B, D] and didReplace(D, C). If D does not open, C is
// gone all the same, the stack is [A, B] and observers get didRemove(C, B).
QCoro::Task<QVariant> Nav::replacePage(Page page, QVariant argument, QVariant result) {
    // With nothing to replace this is a plain push, and result goes unused.
    if (stack_.empty()) return pushPage(std::move(page), std::move(argument));
    finishTransitions();
    // The old route leaves first, so that the new binding makes fresh objects.
    auto old = takeAt(int(stack_.size()) - 1);
    const Route oldRoute = old->route;
    leave(std::move(old), std::move(result), /*animate=*/false);
    auto opened = open(std::move(page), std::move(argument));
    afterChange();
    if (opened) notifyReplace(current(), oldRoute);
    else notifyRemove(oldRoute, current());
    return awaitResult(std::move(opened));
}

// The predicate keeps no route, so the new one ends up alone on the stack.
QCoro::Task<QVariant> Nav::offAll(QString name, QVariant argument) {
    return pushAndRemoveUntil(std::move(name), [](const Route&) { return false; }, std::move(argument));
}

// Takes routes off the top until keep accepts one; an empty keep accepts none. With [A, B, C],
// keep true for A, and D opened, the stack becomes [A, D]. Observers get didPush(D, C), then
// didRemove(C, A) and didRemove(B, A).
QCoro::Task<QVariant> Nav::pushAndRemoveUntil(QString name, std::function<bool(const Route&)> keep, QVariant argument) {
    const Page* p = page(name);
    if (!p) {
        qWarning() << "Nav: unknown route" << name;
        return finished();
    }
    finishTransitions();
    const Route oldTop = current();
    auto& registry = Registry::instance();
    // The routes step aside with their objects out of the registry, so that the new binding makes
    // fresh ones; they leave only once the new route stands, else they come back as they were.
    struct Aside {
        std::unique_ptr<Entry> entry;
        Registry::Detached objects;
    };
    std::vector<Aside> aside;  // top first
    while (!stack_.empty() && !(keep && keep(stack_.back()->route))) {
        auto e = takeAt(int(stack_.size()) - 1);
        Registry::Detached objects = registry.detachRouteObjects(e->route.scope());
        aside.push_back({std::move(e), std::move(objects)});
    }
    auto opened = open(*p, std::move(argument));
    if (!opened) {
        // aside runs from the top down, so walking it backwards puts the deepest route back first
        // and restores the old order.
        for (auto it = aside.rbegin(); it != aside.rend(); ++it) {
            registry.reattach(it->objects);
            stack_.push_back(std::move(it->entry));
        }
        relayout();
        afterChange();
        return finished();
    }
    std::vector<Route> removed;
    for (Aside& a : aside) {
        removed.push_back(a.entry->route);
        // The objects were detached above, so they are handed over here instead of being looked up
        // in the registry again.
        leave(std::move(a.entry), {}, /*animate=*/false, std::move(a.objects));
    }
    afterChange();
    notifyPush(current(), oldTop);
    // Stays an empty Route when the new route is alone on the stack.
    const Route below = stack_.size() > 1 ? stack_[stack_.size() - 2]->route : Route{};
    for (const Route& r : removed) notifyRemove(r, below);
    return awaitResult(std::move(opened));
}

// Dialogs and sheets open the same way once their entry is set up.
QCoro::Task<QVariant> Nav::openOverlay(std::unique_ptr<Entry> entry, const std::function<QWidget*()>& builder,
                                       const std::shared_ptr<Binding>& binding, const Route& previous) {
    auto result = openRoute(std::move(entry), builder, binding);
    if (result) {
        afterChange();
        notifyPush(current(), previous);
    }
    return awaitResult(std::move(result));
}

// Needs no entry in the route table: the builder makes the surface directly. The task completes
// when the dialog leaves the stack, whether by pop, by removeRoute or, if barrierDismissible is
// set, by a tap on the barrier.
QCoro::Task<QVariant> Nav::showDialog(std::function<QWidget*()> builder, DialogOptions options) {
    const Route previous = current();
    auto entry = std::make_unique<Entry>();
    entry->route = Route{nextRouteId(), options.name, std::move(options.argument), RouteKind::Dialog};
    entry->transition = options.transition;
    entry->dismissible = options.barrierDismissible;
    entry->barrierColor = options.barrierColor;
    entry->alignment = options.alignment;
    entry->margins = options.margins;
    return openOverlay(std::move(entry), builder, options.binding, previous);
}

// Works like showDialog, but a sheet is bounded by a height fraction and a maximum width where a
// dialog has an alignment and margins.
QCoro::Task<QVariant> Nav::showBottomSheet(std::function<QWidget*()> builder, SheetOptions options) {
    const Route previous = current();
    auto entry = std::make_unique<Entry>();
    entry->route = Route{nextRouteId(), options.name, std::move(options.argument), RouteKind::BottomSheet};
    entry->transition = options.transition;
    entry->dismissible = options.dismissible;
    entry->barrierColor = options.barrierColor;
    entry->maxHeightFraction = options.maxHeightFraction;
    entry->maxWidth = options.maxWidth;
    return openOverlay(std::move(entry), builder, options.binding, previous);
}

// ---- closing -------------------------------------------------------------------------------

std::unique_ptr<Nav::Entry> Nav::takeAt(int index) {
    // The index must be valid. Only the stack changes here: the caller has to hand the entry to
    // leave or put it back, and then run afterChange.
    auto e = std::move(stack_[size_t(index)]);
    stack_.erase(stack_.begin() + index);
    return e;
}

void Nav::leave(std::unique_ptr<Entry> entry, QVariant result, bool animate) {
    // Out of the registry now; closed when the screen is gone.
    Registry::Detached objects = Registry::instance().detachRouteObjects(entry->route.scope());
    leave(std::move(entry), std::move(result), animate, std::move(objects));
}

// Closes an entry that is already off the stack. leaving_ owns it, with its detached objects,
// until dispose runs.
void Nav::leave(std::unique_ptr<Entry> entry, QVariant result, bool animate, Registry::Detached objects) {
    auto leaving = std::make_unique<Leaving>();
    leaving->objects = std::move(objects);
    delete entry->layer;
    // A shared copy, because the completion queued below can run after dispose has destroyed the
    // entry.
    auto state = entry->result;
    Leaving* l = leaving.get();
    leaving->entry = std::move(entry);
    leaving_.push_back(std::move(leaving));

    Entry& e = *l->entry;
    // Motion needs the caller's wish, the navigator's settings, a transition with a style and a
    // closing time above zero, and a surface under a visible root. If one is lacking, the route
    // just disappears.
    const bool motion = animate && animationsEnabled_ && !reduceMotion_ && e.transition.style != Transition::Style::None &&
                        e.transition.closingMs() > 0 && e.surface && root_->isVisible();
    if (motion) {
        // The closing is played with a picture of the surface, so grab has to come before the hide
        // below; the real widget need not stay visible during the animation.
        auto* layer = new SurfaceLayer(root_, e.surface->grab(), surfaceRect(e), e.transition,
                                       e.route.kind == RouteKind::Page ? QColor() : e.barrierColor,
                                       root_->layoutDirection() == Qt::RightToLeft, /*entering=*/false);
        l->layer = layer;
        connect(layer, &SurfaceLayer::finished, this, [this, l] { dispose(l); });
        layer->show();
        layer->raise();
        layer->start();
    }
    if (e.surface) e.surface->hide();
    if (e.barrier) e.barrier->hide();
    // With motion, the layer's finished signal calls dispose instead. The completion is queued now
    // in both cases, so an awaiting caller does not wait for the animation. Without motion,
    // dispose is queued ahead of the completion, so the screen is already deleted when the caller
    // goes on.
    if (!motion) {
        // After this turn: the caller may be a slot of the surface that is going away.
        QMetaObject::invokeMethod(this, [this, l] { dispose(l); }, Qt::QueuedConnection);
    }
    // The push completes after this turn too, like a future completing.
    QMetaObject::invokeMethod(
        this, [state, result = std::move(result)]() mutable { state->complete(std::move(result)); },
        Qt::QueuedConnection);
}

void Nav::dispose(Leaving* leaving) {
    // The pointer is only compared until it is found in leaving_, so a call for a route already
    // disposed of returns without touching it.
    auto it = std::find_if(leaving_.begin(), leaving_.end(), [leaving](const auto& p) { return p.get() == leaving; });
    if (it == leaving_.end()) return;
    // Out of the list before the deletes, so that code run by the dying widgets does not find it
    // there.
    std::unique_ptr<Leaving> l = std::move(*it);
    leaving_.erase(it);
    const bool drawn = bool(l->layer);
    // Deleted later, because this may be running inside the layer's own finished signal.
    if (l->layer) l->layer->deleteLater();
    delete l->entry->surface;
    delete l->entry->barrier;
    // After the surface, whose destructor may still use these objects.
    l->objects.close();
    if (drawn && !animating()) emit transitionsSettled();
}

// The last route on the stack does not pop; the call then returns false. The pop guard is not
// asked here, only in maybePop.
bool Nav::pop(QVariant result) {
    if (destroying_ || stack_.size() <= 1) return false;
    finishTransitions();
    auto e = takeAt(int(stack_.size()) - 1);
    const Route popped = e->route;
    leave(std::move(e), std::move(result), /*animate=*/true);
    afterChange();
    notifyPop(popped, current());
    return true;
}

// Asks the top route's guard before popping. False means that the guard refused or that there is
// no route below to go back to.
bool Nav::maybePop(QVariant result) {
    if (destroying_ || stack_.size() <= 1) return false;
    const auto guard = popGuards_.constFind(stack_.back()->route.id);
    if (guard != popGuards_.constEnd() && *guard) {
        const std::function<bool()> mayPop = *guard;  // the guard may clear itself
        if (!mayPop()) return false;
    }
    return pop(std::move(result));
}

// One guard per route id; a new one replaces the old, and an empty function removes it.
void Nav::setPopGuard(quint64 routeId, std::function<bool()> mayPop) {
    if (mayPop) popGuards_.insert(routeId, std::move(mayPop));
    else popGuards_.remove(routeId);
}

void Nav::clearPopGuard(quint64 routeId) { popGuards_.remove(routeId); }

// Pops one route at a time, each with its own notification and an empty result, until the
// predicate accepts the top or one route is left. An empty predicate goes down to the last route.
// Pop guards are not asked.
void Nav::popUntil(const std::function<bool(const Route&)>& predicate) {
    while (!destroying_ && stack_.size() > 1 && !(predicate && predicate(stack_.back()->route))) {
        finishTransitions();
        auto e = takeAt(int(stack_.size()) - 1);
        const Route popped = e->route;
        // takeAt has already run, so back() is the route just uncovered. Only the pop that reaches
        // the goal is animated: going from [A, B, C, D] to B, D vanishes at once and C leaves with
        // its transition.
        leave(std::move(e), {}, /*animate=*/stack_.size() >= 1 && predicate && predicate(stack_.back()->route));
        afterChange();
        notifyPop(popped, current());
    }
}

void Nav::popUntil(const QString& name) {
    popUntil([name](const Route& r) { return r.name == name; });
}

// The top route goes through pop, so it may animate and is reported as didPop. One further down
// leaves without animation and is reported as didRemove. An unknown id and the last route left
// give false.
bool Nav::removeRoute(quint64 routeId, QVariant result) {
    if (destroying_) return false;
    const int i = indexOf(routeId);
    if (i < 0) return false;
    if (i == int(stack_.size()) - 1) {
        if (stack_.size() <= 1) return false;
        return pop(std::move(result));
    }
    finishTransitions();
    auto e = takeAt(i);
    const Route removed = e->route;
    leave(std::move(e), std::move(result), /*animate=*/false);
    afterChange();
    // After the removal, index i - 1 still holds the route that lay below: taking B (i = 1) out of
    // [A, B, C] reports A. Removing the bottom route reports an empty Route.
    notifyRemove(removed, i > 0 ? stack_[size_t(i - 1)]->route : Route{});
    return true;
}

// Lets a widget close the route it sits in without knowing the id. Gives false when the widget is
// in no route or removeRoute refuses.
bool Nav::closeRouteOf(const QWidget* widget, QVariant result) {
    for (int i = int(stack_.size()) - 1; i >= 0; --i) {
        const QWidget* s = stack_[size_t(i)]->surface;
        if (s && (s == widget || s->isAncestorOf(widget))) return removeRoute(stack_[size_t(i)]->route.id, std::move(result));
    }
    return false;
}

// ---- state ---------------------------------------------------------------------------------

Route Nav::current() const { return stack_.empty() ? Route{} : stack_.back()->route; }

// Looks past dialogs and sheets: with a dialog over page B in [A, B, dialog] this is B, while
// current() is the dialog.
Route Nav::currentPage() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if ((*it)->route.isPage()) return (*it)->route;
    }
    return {};
}

// Bottom route first, the current one last.
QList<Route> Nav::stack() const {
    QList<Route> list;
    for (const auto& e : stack_) list.append(e->route);
    return list;
}

QWidget* Nav::surfaceOf(quint64 routeId) const {
    const int i = indexOf(routeId);
    return i < 0 ? nullptr : stack_[size_t(i)]->surface.data();
}

// An empty Route for a null widget or one outside all surfaces, such as an overlay.
Route Nav::routeOf(const QWidget* widget) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const QWidget* s = (*it)->surface;
        if (s && widget && (s == widget || s->isAncestorOf(widget))) return (*it)->route;
    }
    return {};
}

// True for a dialog anywhere in the stack, also one covered by another route.
bool Nav::isDialogOpen() const {
    return std::any_of(stack_.begin(), stack_.end(), [](const auto& e) { return e->route.kind == RouteKind::Dialog; });
}

int Nav::indexOf(quint64 routeId) const {
    for (size_t i = 0; i < stack_.size(); ++i) {
        if (stack_[i]->route.id == routeId) return int(i);
    }
    return -1;
}

// Has to follow a change of the stack and come before the observers are told. The registry's
// active route is set first and routeChanged goes out last, so slots find the state and the focus
// already in line with the stack.
void Nav::afterChange() {
    Registry::instance().setActiveRoute(current().scope());
    currentName = current().name;
    isBottomSheetOpen = std::any_of(stack_.begin(), stack_.end(),
                                    [](const auto& e) { return e->route.kind == RouteKind::BottomSheet; });
    updateVisibility();
    restack();
    focusTop();
    emit routeChanged();
}

void Nav::focusTop() {
    if (stack_.empty() || !stack_.back()->surface) return;
    // The top route gets the keyboard, back where it was when it was covered.
    Entry& top = *stack_.back();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !top.surface->isAncestorOf(focus)) {
        // The remembered widget counts only while it still exists inside this surface; otherwise
        // the surface takes the focus itself.
        if (top.focus && top.surface->isAncestorOf(top.focus)) top.focus->setFocus(Qt::OtherFocusReason);
        else top.surface->setFocus(Qt::OtherFocusReason);
    }
}

// ---- observers -----------------------------------------------------------------------------

void Nav::addObserver(NavObserver* observer) {
    // Null and repeated observers are ignored, so each hears an event once. The list does not own
    // them: an observer has to be removed before it is destroyed.
    if (observer && !observers_.contains(observer)) observers_.append(observer);
}
void Nav::removeObserver(NavObserver* observer) { observers_.removeAll(observer); }

// Loops over a copy, as the other notify methods do, so an observer may add or remove observers
// while being told. A change to the list takes effect from the next event.
void Nav::notifyPush(const Route& r, const Route& prev) {
    for (auto* o : QList<NavObserver*>(observers_)) o->didPush(r, prev);
}
void Nav::notifyPop(const Route& r, const Route& prev) {
    for (auto* o : QList<NavObserver*>(observers_)) o->didPop(r, prev);
}
void Nav::notifyReplace(const Route& n, const Route& o) {
    for (auto* ob : QList<NavObserver*>(observers_)) ob->didReplace(n, o);
}
void Nav::notifyRemove(const Route& r, const Route& prev) {
    for (auto* o : QList<NavObserver*>(observers_)) o->didRemove(r, prev);
}

// ---- overlay -------------------------------------------------------------------------------

void Nav::insertOverlay(QWidget* widget, bool fill) {
    if (!widget) return;
    // Inserting a widget again moves it to the end of the list and takes the new fill value.
    removeOverlay(widget);
    widget->setParent(root_);
    overlays_.append({QPointer<QWidget>(widget), fill});
    if (fill) widget->setGeometry(root_->rect());
    widget->show();
    restack();
}

// Only takes the widget off the list; it is neither hidden nor deleted, and the root stays its
// parent. Entries whose widget has since been deleted are dropped on the way. Going backwards
// keeps the indexes still to be visited valid after removeAt.
void Nav::removeOverlay(QWidget* widget) {
    for (int i = overlays_.size() - 1; i >= 0; --i) {
        if (!overlays_[i].first || overlays_[i].first == widget) overlays_.removeAt(i);
    }
}

QWidget* Nav::overlayContext() const { return root_; }

}  // namespace platform
