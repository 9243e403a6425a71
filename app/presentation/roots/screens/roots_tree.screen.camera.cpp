// The tree screen's camera (moves of 620 ms, geometric in scale) and its cards: selecting and
// closing a leaf with the leaf's flight between the tree and the card's collar.

#include "app/presentation/roots/screens/roots_tree.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "app/presentation/roots/widgets/tree/tree_controls.widget.h"
#include "app/presentation/roots/roots.open.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"

#include <QTextBoundaryFinder>
#include <QTimer>

#include <cmath>

namespace app {

// Finds the camera that puts a tree point at the middle of the view, then holds it so the scaled
// tree still covers the view. With a width of 400 and scale 2, x = 50 asks for a shift of 100 and
// gets 0, while x = 390 asks for -580 and gets -400. At scale 1 both limits are 0, so the point
// has no effect. The inner min keeps the lower limit from passing the upper one below scale 1,
// which std::clamp requires.
QTransform RootsTreeScreen::viewAt(QPointF point, double scale, QSizeF view) {
    const double W = view.width(), H = view.height();
    const double x = std::clamp(W / 2 - point.x() * scale, std::min(0.0, W * (1 - scale)), 0.0);
    const double y = std::clamp(H / 2 - point.y() * scale, std::min(0.0, H * (1 - scale)), 0.0);
    return QTransform(scale, 0, 0, scale, x, y);
}

// Both the canvas's own camera requests and the animated moves come through here, so camera_ and
// the canvas hold the same transform before onView reads the scale from it.
void RootsTreeScreen::setCamera(const QTransform& t) {
    camera_ = t;
    canvas_->setCamera(t);
    onView();
}

void RootsTreeScreen::onView() {
    const double s = TreeCamera::scaleOf(camera_);
    std::optional<QRectF> rect;
    // Undoes the camera to get the part of the tree in view: at scale 2 with a shift of -400, a
    // view 400 wide shows the tree from 200 to 400.
    if (!viewSize_.isEmpty()) rect = QRectF(QPointF(-camera_.dx(), -camera_.dy()) / s, viewSize_ / s);
    // A rebuild touches every child widget, so it is skipped when neither the zoom nor the visible
    // part has changed. A pan at constant zoom still passes, because the rectangle differs.
    if (std::abs(s - zoom_) <= 0.001 && rect == visibleRect_) return;
    zoom_ = s;
    visibleRect_ = rect;
    rebuild();
}

void RootsTreeScreen::animateTo(const QTransform& target) {
    if (reducedMotion()) {
        mover_.stop();
        cameraMoving_ = false;
        setCamera(target);
        // The list is emptied before its actions run, so an action that starts a move and queues
        // more work adds to a fresh list and not to the one being walked.
        for (auto& action : std::exchange(afterCamera_, {})) action();
        return;
    }
    const QPointF centre(viewSize_.width() / 2, viewSize_.height() / 2);
    moveStartScale_ = TreeCamera::scaleOf(camera_);
    // The focus is the tree point under the middle of the view. Moves are stored as a scale and a
    // focus because blending the raw shifts would make the picture slide sideways while it zooms.
    moveStartFocus_ = (centre - QPointF(camera_.dx(), camera_.dy())) / moveStartScale_;
    moveEndScale_ = TreeCamera::scaleOf(target);
    moveEndFocus_ = (centre - QPointF(target.dx(), target.dy())) / moveEndScale_;
    cameraMoving_ = true;
    // The tween runs linearly because cameraStep applies the easing itself; a curve here would
    // ease the move twice.
    mover_.run(
        platform::Tween{0, 1, kCameraMs, platform::Curves::linear}, [this](double v) { cameraStep(v); },
        [this] {
            cameraMoving_ = false;
            for (auto& action : std::exchange(afterCamera_, {})) action();
        });
}

void RootsTreeScreen::cameraStep(double value) {
    if (!cameraMoving_) return;
    const double t = platform::Curves::easeInOutCubic.transform(value);
    // Multiplies by equal ratios, so the zoom feels even: from 1 to 4, the eased halfway point is
    // 2 and not 2.5. Both scales must be above zero.
    const double scale = moveStartScale_ * std::pow(moveEndScale_ / moveStartScale_, t);
    const QPointF focus = moveStartFocus_ + (moveEndFocus_ - moveStartFocus_) * t;
    setCamera(QTransform(scale, 0, 0, scale, viewSize_.width() / 2 - focus.x() * scale,
                         viewSize_.height() / 2 - focus.y() * scale));
}

// Runs the action at once when the camera is still, otherwise after the move ends, in the order
// queued.
void RootsTreeScreen::afterCamera(std::function<void()> action) {
    if (!cameraMoving_) return action();
    afterCamera_ << std::move(action);
}

// Zooms about the middle of the view, starting from the scale on screen at this moment, even in
// mid-move. At a scale limit the clamped result equals the current scale and no move starts.
void RootsTreeScreen::zoomBy(double factor) {
    if (viewSize_.isEmpty()) return;
    const double current = TreeCamera::scaleOf(camera_);
    const double next = std::clamp(factor * current, TreeCamera::kMinScale, TreeCamera::kMaxScale);
    if (std::abs(next - current) < 0.001) return;
    const QPointF centre(viewSize_.width() / 2, viewSize_.height() / 2);
    const QPointF focus = (centre - QPointF(camera_.dx(), camera_.dy())) / current;
    animateTo(viewAt(focus, next, viewSize_));
}

void RootsTreeScreen::flyTo(QPointF point) { animateTo(viewAt(point, kFlyToScale, viewSize_)); }

void RootsTreeScreen::resetView() {
    animateTo(QTransform());
    if (selected_) closeCard();
}

// Maps a leaf from tree coordinates through the camera and then into the page. Null when the last
// canvas layout gave no position for this root.
std::optional<QPointF> RootsTreeScreen::leafOnScreen(const QString& root) const {
    auto it = leafPositions_.constFind(root);
    if (it == leafPositions_.constEnd() || !canvas_) return std::nullopt;
    return canvas_->mapTo(this, camera_.map(*it));
}

// The flight's end at the card: the middle of the box's top edge. It needs selected_, so closeCard
// must call it before clearing the selection.
std::optional<QPointF> RootsTreeScreen::collarOnScreen() const {
    const QRect box = card_->box();
    if (box.isEmpty() || box.height() < 1 || !selected_) return std::nullopt;
    return QPointF(box.left() + box.width() / 2.0, box.top());
}

void RootsTreeScreen::onLeafTap(const QString& root) {
    if (selected_ == root) return closeCard();
    select(root);
}

// Opens the card and sends the leaf to it. cardBound_ hides the leaf on the canvas, and setting
// flightRoot_ before the rebuild tells the card that its leaf is still on the way. flightTo_ stays
// empty until the collar is measured, which keeps the flying leaf hidden. With reduced motion, or
// when the leaf has no position, the card opens without a flight.
void RootsTreeScreen::select(const QString& root) {
    const bool reduced = reducedMotion();
    const std::optional<QPointF> p = leafOnScreen(root);
    leafFlight_.stop();
    pendingTarget_.reset();
    selected_ = root;
    cardAnchor_ = p;
    cardBound_ = root;
    flightBack_ = false;
    flightRoot_ = reduced ? std::nullopt : std::optional<QString>(root);
    flightFrom_ = reduced ? std::nullopt : p;
    flightTo_.reset();
    rebuild();
    if (reduced || !p) {
        if (!p && flightRoot_) {
            flightRoot_.reset();
            rebuild();
        }
        return;
    }
    QTimer::singleShot(0, this, [this, root] {
        // The flight starts one event loop turn later, and by then the card may have been closed
        // or another leaf chosen.
        if (selected_ != root) return;
        const std::optional<QPointF> c = collarOnScreen();
        if (!c) {
            flightRoot_.reset();
            rebuild();
            return;
        }
        flightTo_ = c;
        runFlight();
    });
}

void RootsTreeScreen::closeCard() {
    if (!selected_) return;
    const QString root = *selected_;
    // Both ends of the flight are measured while the card is still selected; after the reset below
    // the collar would be null.
    const std::optional<QPointF> c = collarOnScreen();
    const std::optional<QPointF> p = leafOnScreen(root);
    leafFlight_.stop();
    pendingTarget_.reset();
    selected_.reset();
    cardAnchor_.reset();
    if (reducedMotion() || !c || !p) {
        cardBound_.reset();
        flightRoot_.reset();
        rebuild();
        return;
    }
    // cardBound_ is left set here, so the tree's own leaf stays hidden until endFlight and is not
    // seen twice.
    flightRoot_ = root;
    flightBack_ = true;
    flightFrom_ = c;
    flightTo_ = p;
    rebuild();
    runFlight();
}

void RootsTreeScreen::runFlight() {
    placeFlyingLeaf();
    leafFlight_.run(
        platform::Tween{0, 1, kFlightMs, platform::Curves::linear},
        [this](double v) {
            if (flying_) flying_->setValue(v);
        },
        [this] { endFlight(); });
}

// After a flight back, the canvas leaf reappears in the same rebuild that hides the flying one.
// After a flight in, cardBound_ stays and the card is told that its leaf has landed.
void RootsTreeScreen::endFlight() {
    if (flightBack_) cardBound_.reset();
    flightRoot_.reset();
    rebuild();
}

QColor RootsTreeScreen::colourOf(const QString& root) const {
    const ThemeData& t = AppTheme::of(this);
    auto it = byName_.constFind(root);
    if (it != byName_.constEnd()) return treeLevelColor(treeLeafLevel(it->level), t.isDark());
    return t.colorScheme.tertiary.isValid() ? t.colorScheme.tertiary : t.colorScheme.secondary;
}

double RootsTreeScreen::leafScreenDiameter() const {
    const QSizeF view = viewSize_.isEmpty() ? QSizeF(382, 232) : viewSize_;
    return TreeFit::of(view).leafScreenDiameter(int(roots_.size()), zoom_);
}

// Called at the end of each rebuild as well as at the start of a flight, so it must leave a
// running flight's progress alone. Without a root and both ends it only hides the leaf.
void RootsTreeScreen::placeFlyingLeaf() {
    const bool present = flightRoot_ && flightFrom_ && flightTo_;
    if (!present) {
        if (flying_) flying_->hide();
        return;
    }
    // Over the whole navigator when there is one, so the leaf flies above every layer of the page.
    auto* nav = platform::Nav::tryInstance();
    QWidget* host = nav && nav->overlayContext() && nav->routeOf(this).isValid() ? nav->overlayContext() : this;
    // A leaf made for another host is replaced, since its coordinates and stacking belong to that
    // host.
    if (!flying_ || flying_->parentWidget() != host) {
        delete flying_.data();
        flying_ = new FlyingLeaf(host);
        if (host != this) nav->insertOverlay(flying_, true);
    }
    if (host == this) flying_->setGeometry(rect());
    auto toHost = [&](QPointF p) { return host == this ? p : QPointF(host->mapFromGlobal(mapToGlobal(p))); };
    // Takes the first whole grapheme, so a letter keeps its combining marks. The fallback of 1
    // covers a finder that reports no boundary.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *flightRoot_);
    const qsizetype next = finder.toNextBoundary();
    flying_->setFlight(toHost(*flightFrom_), toHost(*flightTo_), flightBack_, colourOf(*flightRoot_),
                       flightRoot_->left(next > 0 ? next : 1), leafScreenDiameter());
    // Keeps the value in mid-flight, when a camera step may rebuild the page, and starts a new
    // flight from 0.
    flying_->setValue(leafFlight_.isRunning() ? flying_->value() : 0);
    flying_->show();
    flying_->raise();
}

FlyingLeaf* RootsTreeScreen::flyingLeaf() const { return flying_.data(); }

// Starts the coroutine without waiting for it, since a click handler cannot await.
void RootsTreeScreen::openDetails(const QString& root) {
    platform::detach(closeAndShowRoot(root));
}

// Does nothing when no review port is registered.
void RootsTreeScreen::openReview(const QString& root) {
    if (auto* port = platform::tryFind<ReviewScreenPort>()) port->openReviewScreen(root);
}

}  // namespace app
