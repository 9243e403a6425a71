/*
 * Shows the crossword board in a viewport that can be zoomed and panned, beside a rail of buttons
 * for zooming and for showing the whole grid. The view is one scale_ and one offset_, and a point
 * p of the unzoomed viewport is drawn at p * scale_ + offset_. Wheel, drag, pinch, buttons and the
 * queued reveals work out a new pair and hand it to apply, either directly or through the animated
 * flyTo; apply then places the board and refreshes the rail. The board holds the inputs, which the
 * stage reads back from it, and taps leave through onTapCell_.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/crossword/widgets/crossword_board.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include "app/presentation/games/shared/game_paint.h"
#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace app {

namespace {

// The stage
constexpr int kRailGap = 8;
// The rail
constexpr double kRailMaxSide = 40;
// Three buttons and two gaps of 0.2 make 3 + 2 * 0.2 = 3.4 sides, so this must change together
// with the number of buttons or kRailButtonGap.
constexpr double kRailHeightShare = 3.4;
// This and the radius and icon sizes below are shares of the button's side: at a side of 40 the
// gap is 8 and the icon 22.
constexpr double kRailButtonGap = 0.2;
constexpr double kRailRadius = 0.3;
constexpr double kRailIcon = 0.55;
constexpr double kRailFill = 0.14;
constexpr double kRailBorder = 0.45;
constexpr double kRailDimOpacity = 0.22;
constexpr double kZoomInStep = 1.5;
// The inverse of kZoomInStep, so one step in and one step out lead back to the same scale, as in 1
// to 1.5 to 1.
constexpr double kZoomOutStep = 2.0 / 3.0;
constexpr double kZoomInBelow = 3.49;
// The whole view has scale 1; the extra 0.01 keeps rounding in the scale from counting as zoomed.
constexpr double kZoomedAbove = 1.01;
// The wheel: one notch zooms by this factor.
constexpr double kWheelNotch = 1.2;

// One square rail button: tinted in the accent while it can act, dim and inert otherwise.
class RailButton : public QAbstractButton {
public:
    RailButton(const QString& icon, const QString& label, ArcadePalette palette, QWidget* parent)
        : QAbstractButton(parent), icon_(appIconPath(icon)), palette_(palette) {
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // Without focus, a click on the rail leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = width();
        // The half-pixel inset centres the 1 px border on the pixels, so it is drawn sharp and not
        // cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isEnabled();
        // A held button doubles its fill from 0.14 to 0.28. The enabled state that picks accent or
        // dim white is set by syncRail.
        p.setBrush(on ? withAlpha(palette_.accent, isDown() ? kRailFill * 2 : kRailFill) : withAlpha(Qt::white, 0.04));
        p.setPen(QPen(on ? withAlpha(palette_.accent, kRailBorder) : withAlpha(Qt::white, 0.10), 1));
        p.drawRoundedRect(box, kRailRadius * s, kRailRadius * s);
        const double side = kRailIcon * s;
        platform::SvgIcon::paint(p, icon_, on ? palette_.accent : withAlpha(Qt::white, kRailDimOpacity),
                                 QRectF((s - side) / 2, (height() - side) / 2, side, side));
    }

private:
    QString icon_;
    ArcadePalette palette_;
};

}  // namespace

CrosswordStage::CrosswordStage(ArcadePalette palette, std::function<void(int)> onTapCell, QWidget* parent)
    : QWidget(parent), palette_(palette), onTapCell_(std::move(onTapCell)) {
    viewport_ = new QWidget(this);
    viewport_->setFocusPolicy(Qt::NoFocus);
    surface_ = new QWidget;
    // Move events must arrive with no button held too, because the hover cursor is chosen from
    // them.
    surface_->setMouseTracking(true);
    surface_->setAttribute(Qt::WA_AcceptTouchEvents);
    surface_->grabGesture(Qt::PinchGesture);
    board_ = new CrosswordBoard(palette_, surface_);
    // The mouse passes through the board to surface_, where eventFilter tells taps from drags.
    board_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The grid is read as a table of the rows and columns that hold letters, column 0 at the
    // right as drawn: a letter cell says its entry number, its typed letter and whether it is
    // solved, and a press selects it as a tap does; a blocked cell is read as unavailable.
    platform::declareSemantics(
        board_, platform::Semantics::grid(
                    [this] {
                        // With no round the table has no parts, so the division by the column
                        // count below is not reached for a valid index.
                        if (!board_->inputs().round) return 0;
                        const CrosswordGridBounds b = bounds();
                        return b.rows() * b.columns();
                    },
                    [this] { return bounds().columns(); },
                    [this](int index) {
                        platform::Semantics::Part part;
                        const auto& in = board_->inputs();
                        if (!in.round) return part;
                        const CrosswordRound& r = *in.round;
                        const CrosswordGridBounds b = bounds();
                        // The index counts within the bounds, the cell within the full grid. With
                        // size 15, minRow 2, minColumn 3 and 10 columns, index 24 is row 2 + 2 = 4
                        // and column 3 + 4 = 7, which gives cell 4 * 15 + 7 = 67.
                        const int cell = (b.minRow + index / b.columns()) * r.size + b.minColumn + index % b.columns();
                        if (cell < 0 || cell >= r.cells.size() || !r.cells.at(cell)) {
                            part.name = QStringLiteral("خانة محجوبة");
                            part.enabled = false;
                            return part;
                        }
                        QStringList said;
                        // Two entries can start in the same cell under one number, which is then
                        // said once.
                        for (const CrosswordEntry& e : r.entries)
                            if (const QString n = QStringLiteral("رقم %1").arg(e.number); e.start == cell && !said.contains(n))
                                said << n;
                        // A cell without a typed letter and one with an empty string are both read
                        // as empty.
                        const std::optional<QString> typed = in.typedLetters.value(cell);
                        said << (typed && !typed->isEmpty() ? *typed : QStringLiteral("خانة فارغة"));
                        if (board_->solvedCells().contains(cell)) said << QStringLiteral("محلولة");
                        part.name = said.join(QStringLiteral("، "));
                        part.selected = in.selectedCell == cell;
                        part.rect = board_->cellRect(cell).toAlignedRect();
                        part.press = [this, cell] {
                            if (onTapCell_) onTapCell_(cell);
                        };
                        return part;
                    },
                    [] { return QStringLiteral("شبكة الكلمات المتقاطعة"); }));
    // The shake gets surface_, which holds the board, while viewport_ stays still around it.
    shake_ = new ShakeOnTrigger(surface_, viewport_);
    surface_->installEventFilter(this);
    flight_ = new platform::TweenRunner(this);
    // The order is fixed: syncRail finds the buttons by their position in rail_.
    const struct {
        const char* icon;
        QString label;
        std::function<void()> act;
    } buttons[] = {
        {"zoom-in", QStringLiteral("تكبير الشبكة"), [this] { zoomBy(kZoomInStep); }},
        {"zoom-out", QStringLiteral("تصغير الشبكة"), [this] { zoomBy(kZoomOutStep); }},
        {"maximize", QStringLiteral("إظهار الشبكة كاملة"), [this] { resetView(); }},
    };
    for (const auto& b : buttons) {
        auto* button = new RailButton(QString::fromLatin1(b.icon), b.label, palette_, this);
        // The connection keeps its own copy of the action, so the local array may go when the
        // constructor ends.
        connect(button, &QAbstractButton::clicked, this, b.act);
        rail_ << button;
    }
    // This has to follow the loop, since syncRail reads three entries of rail_.
    syncRail();
}

// A height of 102 gives a side of 102 / 3.4 = 30, and from 136 upwards the side stays at 40. A
// height that is not finite or not positive falls back to the largest side.
double CrosswordStage::railSideFor(double height) {
    if (!std::isfinite(height) || height <= 0) return kRailMaxSide;
    return std::min(height / kRailHeightShare, kRailMaxSide);
}

// Finds the largest cell side at which the used rows and columns fit, with half a pixel to spare.
// For 400 by 300 with 10 columns and 6 rows it is min(39.95, 49.92) = 39.95, if kMaxCell allows.
// The lower bound of 1 wins over fitting, so a tiny viewport can be smaller than its board.
double CrosswordStage::fitCell(const CrosswordGridBounds& b, QSizeF size) {
    const double w = size.width(), h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return 1;
    const double s = std::min((w - 0.5) / b.columns(), (h - 0.5) / b.rows());
    return std::clamp(s, 1.0, kMaxCell);
}

// Limits how far the view can move, axis by axis. The upper limit lets the near edge come in by
// kMargin * s at most; the lower one keeps the far edge, with its margin, from coming in past the
// viewport's end. At scale 1 the range is -kMargin to kMargin.
QPointF CrosswordStage::clampOffset(QPointF t, double s, QSizeF extent) {
    auto axis = [s](double v, double e) {
        const double lower = e - (e + kMargin) * s;
        const double upper = kMargin * s;
        // When the scaled extent with both margins is smaller than the viewport the limits cross,
        // which std::clamp does not allow, so the value passes unchanged.
        if (lower > upper) return v;
        return std::clamp(v, lower, upper);
    };
    return {axis(t.x(), extent.width()), axis(t.y(), extent.height())};
}

CrosswordGridBounds CrosswordStage::bounds() const {
    const std::optional<CrosswordRound>& r = board_->inputs().round;
    return r ? CrosswordGridBounds::of(*r) : CrosswordGridBounds{};
}

void CrosswordStage::setInputs(const CrosswordBoardInputs& inputs) {
    const CrosswordBoardInputs& before = board_->inputs();
    // The old inputs are compared before the board takes the new ones. Once both sides agree on
    // having a round, a set inputs.round means before.round can be read too. Typed letters and the
    // selection do not make a new grid.
    const bool newGrid = before.round.has_value() != inputs.round.has_value() ||
                         (inputs.round && (before.round->cells != inputs.round->cells || before.round->size != inputs.round->size));
    const bool moved = before.selectedCell != inputs.selectedCell;
    board_->setInputs(inputs);
    if (newGrid) {
        // A new deal shows the whole grid again once this frame is done.
        flight_->stop();
        // While this is set a queued reveal does nothing, so it cannot start a flight that
        // competes with the reset. Several deals in one burst share a reset: the first queued call
        // clears the flag and the later ones return.
        resetPending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            if (!resetPending_) return;
            resetPending_ = false;
            apply({0, 0}, 1);
        }, Qt::QueuedConnection);
        // The new grid is placed at once under the old scale and offset; the queued call then
        // brings the view back to the whole.
        placeBoard();
        return;
    }
    // The reveal is queued, so it works from the inputs just set and from the layout as it stands
    // by then.
    if (moved) scheduleReveal();
}

void CrosswordStage::setShakeTrigger(std::optional<int> trigger) { shake_->setTrigger(trigger); }

bool CrosswordStage::isFlying() const { return flight_->isRunning(); }

void CrosswordStage::resizeEvent(QResizeEvent*) { arrange(); }

// Places the rail at the left, the viewport in the rest, and centres the buttons vertically. At a
// height of 300 the side is 40 and the column 136, so the buttons start at 82, 130 and 178.
void CrosswordStage::arrange() {
    const double side = std::floor(railSideFor(height()));
    const int s = int(side);
    const int railWidth = s + kRailGap;
    viewport_->setGeometry(railWidth, 0, std::max(0, width() - railWidth), height());
    shake_->setGeometry(viewport_->rect());
    const double column = 3 * side + 2 * kRailButtonGap * side;
    double y = (height() - column) / 2;
    for (QAbstractButton* b : rail_) {
        b->setGeometry(0, int(std::round(y)), s, s);
        y += side + kRailButtonGap * side;
    }
    const QSizeF size = viewport_->size();
    // viewportSize_ has to be updated before placeBoard, which fits and centres the board by it. A
    // new size can push the selected cell out of view, hence the reveal.
    if (size != viewportSize_) {
        viewportSize_ = size;
        scheduleReveal();
    }
    placeBoard();
}

// Turns the scale and offset into the board's geometry. A board 300 wide, centred in a viewport of
// 400, has its origin at 50; at scale 2 with offset -200 it starts at 50 * 2 - 200 = -100 and is
// 600 wide, still centred on 200.
void CrosswordStage::placeBoard() {
    if (!board_->inputs().round) {
        board_->hide();
        return;
    }
    board_->show();
    const CrosswordGridBounds b = bounds();
    const double s = fitCell(b, viewportSize_);
    board_->setCellSize(s, scale_);
    const QSizeF unzoomed(b.columns() * s, b.rows() * s);
    const QPointF origin((viewportSize_.width() - unzoomed.width()) / 2, (viewportSize_.height() - unzoomed.height()) / 2);
    // Kept unrounded for selectedCellOnScreen, while the widget itself needs whole pixels. The
    // size is rounded up so that the last row and column are not cut.
    boardAt_ = origin * scale_ + offset_;
    const QSizeF zoomed = unzoomed * scale_;
    board_->setGeometry(int(std::round(boardAt_.x())), int(std::round(boardAt_.y())), int(std::ceil(zoomed.width())),
                        int(std::ceil(zoomed.height())));
}

void CrosswordStage::syncRail() {
    rail_.at(0)->setEnabled(scale_ < kZoomInBelow);
    rail_.at(1)->setEnabled(scale_ > kZoomedAbove);
    // At scale 1 the board can still have been dragged off its place, so a non-zero offset also
    // enables this button.
    rail_.at(2)->setEnabled(scale_ > kZoomedAbove || !offset_.isNull());
}

// Scale and offset change together here, then the board and rail follow. During a flight this runs
// at each step, so scale_ and offset_ hold the view as drawn, not its target.
void CrosswordStage::apply(QPointF t, double s) {
    scale_ = s;
    offset_ = t;
    placeBoard();
    syncRail();
}

// Moves to a target view, at once when motion is reduced. A running flight is stopped first and
// the new one starts from the view it had reached, so there is no jump.
void CrosswordStage::flyTo(QPointF t, double s) {
    flight_->stop();
    if (AppTheme::instance().reduceMotion.peek()) {
        apply(t, s);
        return;
    }
    fromScale_ = scale_;
    fromOffset_ = offset_;
    toScale_ = s;
    toOffset_ = t;
    // Offset and scale advance by the same k. For a zoom whose target was not clamped, this keeps
    // the fixed point in place throughout the flight and not just at its end.
    flight_->run({0, 1, kFlightMs, platform::Curves::easeOutCubic}, [this](double k) {
        apply(fromOffset_ + (toOffset_ - fromOffset_) * k, fromScale_ + (toScale_ - fromScale_) * k);
    });
}

void CrosswordStage::resetView() { flyTo({0, 0}, 1); }

// Zooms about the viewport's centre. In a viewport 400 wide, going from scale 1 to 1.5 at offset
// 0, the centre point is p = 200 and the new offset is 200 - 200 * 1.5 = -100. During a flight the
// factor applies to the scale reached so far.
void CrosswordStage::zoomBy(double f) {
    const double s0 = scale_;
    const double s1 = std::clamp(f * s0, kMinScale, kMaxScale);
    if (std::abs(s1 - s0) < 0.01) return;
    const QPointF c(viewportSize_.width() / 2, viewportSize_.height() / 2);
    const QPointF p = (c - offset_) / s0;
    // Back at scale 1 the offset becomes zero, so zooming fully out also recentres the board.
    const QPointF target = s1 > 1.0001 ? clampOffset(c - p * s1, s1, viewportSize_) : QPointF(0, 0);
    flyTo(target, s1);
}

// Keeps the given viewport point fixed like zoomBy, but applies the change at once, since wheel
// and pinch send a stream of small steps. That is also why the threshold is finer than in zoomBy:
// a small pinch step would otherwise be lost.
void CrosswordStage::zoomAround(QPointF point, double f) {
    flight_->stop();
    const double s0 = scale_;
    const double s1 = std::clamp(f * s0, kMinScale, kMaxScale);
    if (std::abs(s1 - s0) < 1e-4) return;
    const QPointF p = (point - offset_) / s0;
    apply(s1 > 1.0001 ? clampOffset(point - p * s1, s1, viewportSize_) : QPointF(0, 0), s1);
}

// Stopping the flight first keeps its next step from overwriting the pan.
void CrosswordStage::panBy(QPointF delta) {
    flight_->stop();
    apply(clampOffset(offset_ + delta, scale_, viewportSize_), scale_);
}

// Calls made before the queued one runs are merged into it. It reads the selected cell when it
// runs, so the latest selection counts, and it does nothing while the stage is hidden or a reset
// is pending.
void CrosswordStage::scheduleReveal() {
    if (revealPending_) return;
    revealPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        revealPending_ = false;
        if (resetPending_ || !isVisible()) return;
        if (const std::optional<int> cell = board_->inputs().selectedCell) revealCell(*cell);
    }, Qt::QueuedConnection);
}

// The rectangle is relative to the surface the board lies on, so the rail's width is not included.
// It is empty without a selection or a round.
std::optional<QRectF> CrosswordStage::selectedCellOnScreen() const {
    const std::optional<int> cell = board_->inputs().selectedCell;
    if (!cell || !board_->inputs().round) return std::nullopt;
    return board_->cellRect(*cell).translated(boardAt_);
}

// Moves the view just far enough to bring a cell inside the inset and keeps the scale. The cell's
// place is worked out unzoomed, then scaled and shifted as placeBoard does.
void CrosswordStage::revealCell(int cell) {
    const double w = viewportSize_.width(), h = viewportSize_.height();
    if (w <= 0 || h <= 0 || !board_->inputs().round) return;
    const CrosswordGridBounds b = bounds();
    const int n = board_->inputs().round->size;
    const double s = fitCell(b, viewportSize_);
    const int column = cell % n, row = cell / n;
    // Columns run from the right: maxColumn is drawn at the left edge, and lower columns further
    // right.
    const double x = (w - b.columns() * s) / 2 + (b.maxColumn - column) * s;
    const double y = (h - b.rows() * s) / 2 + (row - b.minRow) * s;
    const double k = scale_;
    const double X = x * k + offset_.x(), Y = y * k + offset_.y();
    const double span = s * k;
    // An axis on which the whole board is in view needs no correction: moving it would only push
    // the cells at the other edge out of sight.
    auto correction = [span](double at, double extent, double board) {
        // The first test covers a viewport too narrow for the cell and both insets, where no
        // position would satisfy both sides.
        if (extent <= 2 * kRevealInset + span || board <= extent + 0.5) return 0.0;
        if (at < kRevealInset) return kRevealInset - at;
        if (at + span > extent - kRevealInset) return (extent - kRevealInset) - (at + span);
        return 0.0;
    };
    const QPointF fix(correction(X, w, b.columns() * s * k), correction(Y, h, b.rows() * s * k));
    if (fix.isNull()) return;
    // The clamp can cut the correction short, so a cell at the board's edge may end up closer to
    // the viewport's edge than the inset.
    flyTo(clampOffset(offset_ + fix, k, viewportSize_), k);
}

bool CrosswordStage::eventFilter(QObject* watched, QEvent* e) {
    if (watched != surface_) return QWidget::eventFilter(watched, e);
    // Event positions are relative to surface_, while the zoom works in the coordinates of
    // viewport_.
    auto inViewport = [this](QPointF p) { return QPointF(surface_->mapTo(viewport_, p.toPoint())); };
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        // A press halts a flight, so the board stays under the pointer for the tap or drag that
        // follows.
        flight_->stop();
        pressAt_ = m->position();
        lastDrag_ = m->position();
        dragging_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (pressAt_ && (m->buttons() & Qt::LeftButton)) {
            // Until the pointer has moved by the drag distance the press can still become a tap.
            // lastDrag_ stays at the press point meanwhile, so the first pan includes that
            // distance and the board does not lag behind.
            if (!dragging_ && (m->position() - *pressAt_).manhattanLength() >= QApplication::startDragDistance()) dragging_ = true;
            if (dragging_) {
                panBy(m->position() - lastDrag_);
                lastDrag_ = m->position();
                surface_->setCursor(Qt::ClosedHandCursor);
            }
            return true;
        }
        const bool overCell = board_->cellAt(board_->mapFrom(surface_, m->position().toPoint())).has_value();
        surface_->setCursor(overCell ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || !pressAt_) return false;
        const bool tap = !dragging_;
        // The press state is cleared before onTapCell_ runs, so the callback finds no press under
        // way.
        pressAt_.reset();
        dragging_ = false;
        surface_->setCursor(Qt::ArrowCursor);
        if (tap) {
            const std::optional<int> cell = board_->cellAt(board_->mapFrom(surface_, m->position().toPoint()));
            if (cell && onTapCell_) onTapCell_(*cell);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        const bool ctrl = w->modifiers() & Qt::ControlModifier;
        // A touchpad's two-finger scroll pans; the mouse wheel and Ctrl with either zoom.
        if (!ctrl && !w->pixelDelta().isNull()) {
            panBy(QPointF(w->pixelDelta()));
            return true;
        }
        // Angle deltas count 120 per notch. A delta of 240 is two notches and zooms by 1.2 * 1.2 =
        // 1.44; a half notch of 60 zooms by about 1.1.
        const double notches = w->angleDelta().y() / 120.0;
        if (notches != 0) zoomAround(inViewport(w->position()), std::pow(kWheelNotch, notches));
        return true;
    }
    case QEvent::NativeGesture: {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() != Qt::ZoomNativeGesture) return false;
        // The gesture's value is a change relative to the present scale: 0.1 zooms by 1.1.
        zoomAround(inViewport(g->position()), 1 + g->value());
        return true;
    }
    case QEvent::Gesture: {
        auto* g = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(g->gesture(Qt::PinchGesture))) {
            // The pinch centre comes in screen coordinates, unlike the positions above, so it is
            // mapped from global.
            const QPointF centre = viewport_->mapFromGlobal(pinch->centerPoint().toPoint());
            zoomAround(centre, pinch->scaleFactor());
            g->accept(pinch);
            return true;
        }
        return false;
    }
    default: break;
    }
    return false;
}

}  // namespace app
