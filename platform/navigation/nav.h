#pragma once
// The navigator: a stack of named routes shown by one root widget (NavRoot), with bindings that
// register a route's controllers, arguments and results, dialog and bottom-sheet routes over a
// barrier, snack bars and a global overlay.
//
//   co_await Nav::instance().push("/root-details", QVariant::fromValue(args));   // the result
//   Nav::instance().pop(result);
//
// Route scoping: while a route is on top, the objects the registry makes belong to it; when the
// route leaves the stack they are taken out of the registry at once (the next binding makes
// fresh ones) and closed once its screen is gone.

#include "platform/registry/registry.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPixmap;

namespace platform {

class NavRoot;
class TweenRunner;

// Registers the controllers a route's screen needs; runs each time the route opens, before its
// screen is made.
class Binding {
public:
    virtual ~Binding() = default;
    virtual void dependencies() = 0;
};

// A binding written as a function.
std::shared_ptr<Binding> makeBinding(std::function<void()> dependencies);

// How a surface comes in and goes out. Progress runs from 0 (out) to 1 (in place).
struct Transition {
    enum class Style { None, Fade, SlideFromEnd, SlideUp, FadeScale, Zoom, Custom };
    Style style = Style::SlideFromEnd;
    int durationMs = 250;
    QEasingCurve curve = QEasingCurve::OutCubic;
    // Style::Custom: draws the surface's picture at progress t. `target` is where it rests.
    std::function<void(QPainter&, const QPixmap& picture, const QRect& target, qreal t)> paint;
    // A route may close faster than it opens; negative: it closes in durationMs.
    int closeDurationMs = -1;

    int closingMs() const { return closeDurationMs >= 0 ? closeDurationMs : durationMs; }
    Transition closingIn(int ms) const {
        Transition t = *this;
        t.closeDurationMs = ms;
        return t;
    }

    static Transition none() { return {Style::None, 0}; }
    static Transition fade(int ms = 200) { return {Style::Fade, ms}; }
    static Transition slideFromEnd(int ms = 250) { return {Style::SlideFromEnd, ms}; }
    static Transition slideUp(int ms = 250) { return {Style::SlideUp, ms}; }
    static Transition fadeScale(int ms = 200) { return {Style::FadeScale, ms}; }
    static Transition zoom(int ms = 320) { return {Style::Zoom, ms}; }
    static Transition custom(std::function<void(QPainter&, const QPixmap&, const QRect&, qreal)> paint,
                             int ms = 250, QEasingCurve curve = QEasingCurve::OutCubic) {
        Transition t{Style::Custom, ms, curve};
        t.paint = std::move(paint);
        return t;
    }
};

// One entry of the route table.
struct Page {
    QString name;                        // "/main", "/root-details"
    std::function<QWidget*()> screen;    // makes the screen; the navigator owns it
    std::shared_ptr<Binding> binding;    // optional
    std::optional<Transition> transition;  // the platform default when empty
};

enum class RouteKind { Page, Dialog, BottomSheet };

// One route instance on the stack, as observers and screens see it.
struct Route {
    quint64 id = 0;
    QString name;
    QVariant argument;
    RouteKind kind = RouteKind::Page;

    bool isValid() const { return id != 0; }
    bool isPage() const { return kind == RouteKind::Page; }
    // The registry scope of this instance (Registry::setActiveRoute).
    QString scope() const { return id ? QStringLiteral("route:%1").arg(id) : QString(); }
};

// Told about every change of the stack, after it happened. `previous` is the route below (or
// the one that becomes current); it is invalid when there is none.
class NavObserver {
public:
    virtual ~NavObserver() = default;
    virtual void didPush(const Route& route, const Route& previous) {}
    virtual void didPop(const Route& route, const Route& previous) {}
    virtual void didReplace(const Route& newRoute, const Route& oldRoute) {}
    virtual void didRemove(const Route& route, const Route& previous) {}
};

struct DialogOptions {
    QString name = QStringLiteral("/dialog");
    QVariant argument;
    std::shared_ptr<Binding> binding;
    bool barrierDismissible = true;  // a tap on the barrier (or Escape) closes with no result
    QColor barrierColor = QColor(0, 0, 0, 0x8A);
    Qt::Alignment alignment = Qt::AlignCenter;
    QMargins margins{24, 24, 24, 24};  // room kept free around the dialog
    Transition transition = Transition::fadeScale(200);
};

struct SheetOptions {
    QString name = QStringLiteral("/bottom-sheet");
    QVariant argument;
    std::shared_ptr<Binding> binding;
    bool dismissible = true;  // barrier tap or Escape closes with no result
    QColor barrierColor = QColor(0, 0, 0, 0x8A);
    qreal maxHeightFraction = 0.9;  // of the root's height
    int maxWidth = 0;               // 0: the root's full width
    Transition transition = Transition::slideUp(250);
};

struct SnackBar {
    static constexpr qint64 kShortMs = 2000;
    static constexpr qint64 kLongMs = 4000;
    enum class Position { Bottom, Top };

    QString message;
    qint64 durationMs = kShortMs;
    Position position = Position::Bottom;
    int maxWidth = 560;
    int margin = 16;
    int animationMs = 250;
    QString actionLabel;  // an optional button; pressing it runs action and closes the bar
    std::function<void()> action;
    // Custom content instead of the default bar (owned by the navigator once made).
    std::function<QWidget*()> content;
    QColor background = QColor(0x32, 0x32, 0x32);
    QColor foreground = QColor(Qt::white);
};

class Nav : public QObject {
    Q_OBJECT
public:
    // The navigator of the most recent NavRoot. Throws std::logic_error when there is none.
    static Nav& instance();
    static Nav* tryInstance();

    // Route table.
    void setRoutes(QList<Page> pages);
    void addRoute(Page page);
    bool hasRoute(const QString& name) const;
    const Page* page(const QString& name) const;

    // Opens a named route on top. Completes with the result it is popped with (an invalid
    // QVariant when it is removed without one, or when the name is unknown).
    QCoro::Task<QVariant> push(QString name, QVariant argument = {});
    // Opens a page that is not in the table (or one with its own transition).
    QCoro::Task<QVariant> pushPage(Page page, QVariant argument = {});
    // Replaces the top route; the old one's push completes with `result`.
    QCoro::Task<QVariant> replace(QString name, QVariant argument = {}, QVariant result = {});
    // Replaces the top route with a page that is not in the table.
    QCoro::Task<QVariant> replacePage(Page page, QVariant argument = {}, QVariant result = {});
    // Removes every route and opens this one.
    QCoro::Task<QVariant> offAll(QString name, QVariant argument = {});
    // Opens this one and removes the routes above the first one (from the top) that matches.
    QCoro::Task<QVariant> pushAndRemoveUntil(QString name, std::function<bool(const Route&)> keep,
                                             QVariant argument = {});

    // Closes the top route with a result. The last route is never popped: returns false.
    bool pop(QVariant result = {});
    bool canPop() const { return stack_.size() > 1; }
    // A back step of the user (Escape, a back button): the top route's guard is asked first, and
    // a guard that answers false keeps the route (it closes something of its own instead).
    bool maybePop(QVariant result = {});
    void setPopGuard(quint64 routeId, std::function<bool()> mayPop);
    void clearPopGuard(quint64 routeId);
    // Pops until the predicate holds for the top route (or one route is left).
    void popUntil(const std::function<bool(const Route&)>& predicate);
    void popUntil(const QString& name);
    // Removes one route anywhere in the stack (its push completes with `result`).
    bool removeRoute(quint64 routeId, QVariant result = {});
    // Closes the route whose surface holds this widget (a sheet or dialog closing itself).
    bool closeRouteOf(const QWidget* widget, QVariant result = {});

    // State.
    Route current() const;      // the top route (a dialog or sheet included)
    Route currentPage() const;  // the top page route
    QVariant arguments() const { return current().argument; }
    QList<Route> stack() const;
    int depth() const { return int(stack_.size()); }
    QWidget* surfaceOf(quint64 routeId) const;
    // The route whose surface holds this widget: a screen reads its own argument with
    // `nav().routeOf(this).argument`, also while another route is on top.
    Route routeOf(const QWidget* widget) const;
    bool isDialogOpen() const;
    // A surface is still coming in or going out.
    bool isTransitioning() const { return animating(); }

    Rx<QString> currentName;               // the top route's name
    Rx<bool> isBottomSheetOpen = false;    // a bottom sheet is on the stack

    // Dialog and bottom-sheet routes; the builder runs inside the new route's scope, so what it
    // registers lazily goes with the route.
    QCoro::Task<QVariant> showDialog(std::function<QWidget*()> builder, DialogOptions options = {});
    QCoro::Task<QVariant> showBottomSheet(std::function<QWidget*()> builder, SheetOptions options = {});

    // Snack bars: one at a time, in order of arrival.
    void showSnackBar(SnackBar bar);
    void showSnackBar(const QString& message, qint64 durationMs = SnackBar::kShortMs);
    void closeSnackBar();   // the current one; the next follows
    void clearSnackBars();  // the current one and the queue
    bool isSnackBarOpen() const { return bool(snackWidget_); }
    int queuedSnackBars() const { return int(snackQueue_.size()); }
    QWidget* currentSnackBar() const { return snackWidget_; }

    // The global overlay: widgets above every route (below snack bars). With fill, the widget
    // covers the root and follows its size (and takes its clicks unless it sets
    // Qt::WA_TransparentForMouseEvents); otherwise the caller places it. Deleting the widget
    // removes it.
    void insertOverlay(QWidget* widget, bool fill = true);
    void removeOverlay(QWidget* widget);
    QWidget* overlayContext() const;

    void addObserver(NavObserver* observer);
    void removeObserver(NavObserver* observer);

    // Motion: with reduce motion on, or animations off (tests), surfaces appear at once.
    void setReduceMotion(bool on) { reduceMotion_ = on; }
    bool reduceMotion() const { return reduceMotion_; }
    void setAnimationsEnabled(bool on) { animationsEnabled_ = on; }
    bool animationsEnabled() const { return animationsEnabled_; }
    // The default transition of pages that set none.
    void setDefaultPageTransition(Transition t) { defaultPageTransition_ = std::move(t); }

    // While held, no route shows: a cover above them all draws the start's first frame alone,
    // and what it covers is polished and laid out only once it is let go.
    void holdRoutes();
    void releaseRoutes();
    bool routesHeld() const { return routesHeld_; }

    NavRoot* root() const { return root_; }
    // Completes every running transition at once.
    void finishTransitions();

signals:
    void routeChanged();
    // The last running transition ended.
    void transitionsSettled();
    // A route could not be opened (its binding or screen threw, or made no screen); the stack is
    // as it was before the call.
    void openFailed(const QString& name, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NavRoot;
    explicit Nav(NavRoot* root);
    ~Nav() override;

    struct RouteResult;
    struct ResultAwaiter;
    struct Entry;
    struct Leaving;

    std::shared_ptr<RouteResult> open(Page page, QVariant argument);
    bool dismissTop();
    QCoro::Task<QVariant> openOverlay(std::unique_ptr<Entry> entry, const std::function<QWidget*()>& builder,
                                      const std::shared_ptr<Binding>& binding, const Route& previous);
    std::shared_ptr<RouteResult> openRoute(std::unique_ptr<Entry> entry, const std::function<QWidget*()>& build,
                                           const std::shared_ptr<Binding>& binding);
    std::unique_ptr<Entry> takeAt(int index);
    void leave(std::unique_ptr<Entry> entry, QVariant result, bool animate);
    void leave(std::unique_ptr<Entry> entry, QVariant result, bool animate, Registry::Detached objects);
    void dispose(Leaving* leaving);
    void afterChange();
    void relayout();
    void restack();
    void updateVisibility();
    void focusTop();
    QRect surfaceRect(const Entry& e) const;
    void startEntry(Entry& e);
    bool animating() const;
    void showNextSnackBar();
    void layoutSnackBar();
    void notifyPush(const Route& r, const Route& prev);
    void notifyPop(const Route& r, const Route& prev);
    void notifyReplace(const Route& n, const Route& o);
    void notifyRemove(const Route& r, const Route& prev);
    int indexOf(quint64 routeId) const;
    static QCoro::Task<QVariant> awaitResult(std::shared_ptr<RouteResult> result);
    static QCoro::Task<QVariant> waitFor(RouteResult* state);
    static QCoro::Task<QVariant> finished();

    NavRoot* root_;
    QHash<QString, Page> pages_;
    std::vector<std::unique_ptr<Entry>> stack_;
    std::vector<std::unique_ptr<Leaving>> leaving_;
    QHash<quint64, std::function<bool()>> popGuards_;
    QList<NavObserver*> observers_;
    QList<QPair<QPointer<QWidget>, bool>> overlays_;
    bool destroying_ = false;
    bool reduceMotion_ = false;
    bool animationsEnabled_ = true;
    bool routesHeld_ = false;
    Transition defaultPageTransition_ = Transition::slideFromEnd(250);

    std::deque<SnackBar> snackQueue_;
    SnackBar snack_;
    QPointer<QWidget> snackWidget_;
    QPointer<TweenRunner> snackTween_;  // the shown bar's, coming in or going out
    bool snackClosing_ = false;
    qreal snackProgress_ = 1.0;
    QPoint snackPress_;
    bool snackDragging_ = false;
    int snackDrag_ = 0;
};

// Shorthand for the app's navigator.
inline Nav& nav() { return Nav::instance(); }

}  // namespace platform
