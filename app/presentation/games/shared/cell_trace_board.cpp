/*
 * Turns mouse and touch input into a trace over a square grid of cells and provides the geometry,
 * entrance timing and paint helpers for it. Events are shifted into the coordinates of the centred
 * square and pass through handleDown, handlePoint and handleEnd, which report cells through
 * onCell_ and a finished trace through onClear_. The path is not kept here; cellOnPath asks the
 * subclass for it. Cell geometry is worked out from the current widget size on each call, so a
 * resize leaves nothing stale. The ticker drives frame, which advances the entrance and then gives
 * the subclass its onFrame.
 */
#include "app/presentation/games/shared/cell_trace_board.h"

#include "app/presentation/games/shared/game_paint.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QEvent>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The entrance wave: each cell starts after (row + column) / 2n of the first half and grows
// over the second half.
constexpr double kWaveShare = 0.5;
// Together the two shares must not exceed 1. On a 4 x 4 board the last cell starts at 6/8 x 0.5 =
// 0.375 and is full at 0.875, before the entrance ends.
constexpr double kGrowShare = 0.5;
// A blurred glow stands as four widening layers (a blur per frame would cost far more).
constexpr int kGlowLayers = 4;
// A resting cell's outline
constexpr double kOutlineWidth = 1.4;
constexpr double kOutlineOpacity = 0.14;
// The trail: a wide soft stroke and a narrow core.
constexpr double kTrailGlowWidth = 18;
constexpr double kTrailGlowSigma = 8;
constexpr double kTrailCoreWidth = 6;
constexpr double kTrailCoreOpacity = 0.85;

}  // namespace

CellTraceBoard::CellTraceBoard(std::function<void(int)> onCell, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), onCell_(std::move(onCell)), onClear_(std::move(onClear)) {
    // Without this attribute Qt delivers no touch events to the widget, and event() would never
    // see a finger.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMinimumSize(120, 120);
    setCursor(Qt::PointingHandCursor);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { frame(ms); });
    // A table of the letters (none before the deal), row by row from the right; pressing a cell
    // is a still tap on it, which adds it to the path as a finger would.
    platform::declareSemantics(
        this, platform::Semantics::grid([this] { return cellLetter(0).isEmpty() ? 0 : n_ * n_; }, [this] { return n_; },
                                        [this](int i) {
                                            const double s = cellSide();
                                            // The reader's rectangle is in widget coordinates, so
                                            // the square's corner is added; the press below stays
                                            // in board coordinates, as handleDown expects.
                                            const QPointF c = centre(i) + square().topLeft();
                                            platform::Semantics::Part cell;
                                            cell.name = cellLetter(i);
                                            cell.selected = cellOnPath(i);
                                            cell.rect = QRectF(c.x() - s / 2, c.y() - s / 2, s, s).toRect();
                                            // Captures the index, not the point, so the centre is
                                            // worked out at the moment of the press. Down and end
                                            // at one spot leave movedAway_ false, so onClear_ is
                                            // not called.
                                            cell.press = [this, i] {
                                                handleDown(centre(i));
                                                handleEnd();
                                            };
                                            return cell;
                                        },
                                        [] { return QString::fromUtf8("لوحة الحروف"); }).walked());
}

// The gaps between the cells come off first: side 560, n 4, gap 8 gives (560 - 24) / 4 = 134. Gaps
// wider than the board give 0 rather than a negative side.
double CellTraceBoard::cellSideFor(double side, int n, double gap) {
    if (n < 1) return 0;
    return std::max(0.0, (side - gap * (n - 1)) / n);
}

// Columns are measured back from the right edge. With side 560, n 4 and gap 8, cell 5 is row 1,
// column 1, so its centre is x = 560 - 142 - 67 = 351, y = 142 + 67 = 209.
QPointF CellTraceBoard::centreFor(int i, int n, double side, double gap) {
    const double s = cellSideFor(side, n, gap);
    const int row = i / std::max(n, 1);
    const int column = i % std::max(n, 1);
    return {side - column * (s + gap) - s / 2, row * (s + gap) + s / 2};
}

// For the cell at (3, 3) with n 4, t = 0.5 gives e = (0.5 - 0.375) / 0.5 = 0.25, while cell (0, 0)
// is already full. The easing passes above 1 on its way, so a cell may briefly be larger than its
// place.
double CellTraceBoard::entranceScale(int row, int column, int n, double t) {
    const double start = double(row + column) / (2.0 * std::max(n, 1)) * kWaveShare;
    const double e = std::clamp((t - start) / kGrowShare, 0.0, 1.0);
    if (e >= 1) return 1;
    return platform::Curves::easeOutBack.transform(e);
}

// Keeps n_ at 1 or more, which the loops and divisions over cells rely on. A call with the present
// values asks for no repaint.
void CellTraceBoard::setGrid(int n, double gap) {
    if (n == n_ && gap == gap_) return;
    n_ = std::max(1, n);
    gap_ = gap;
    update();
}

// A widget of 800 x 600 gives a square of 560 at (120, 20); below kMaxSide the shorter edge
// decides.
QRectF CellTraceBoard::square() const {
    const double s = std::min({double(width()), double(height()), double(kMaxSide)});
    return {(width() - s) / 2, (height() - s) / 2, s, s};
}

QPointF CellTraceBoard::toBoard(QPointF widgetPoint) const { return widgetPoint - square().topLeft(); }

std::optional<int> CellTraceBoard::hitCell(QPointF point) const {
    // The reach is under half a cell, so with a gap of 0 or more the circles of two cells never
    // overlap and the first hit is the only one. A cell of 134 reaches 64.32, well short of its
    // corners.
    const double reach = kHitReach * cellSide();
    const int count = n_ * n_;
    for (int i = 0; i < count; ++i) {
        const QPointF c = centre(i);
        if (std::hypot(point.x() - c.x(), point.y() - c.y()) <= reach) return i;
    }
    return std::nullopt;
}

// The flags of the last trace are reset before handlePoint runs, because that call measures from
// down_ and already reports the pressed cell.
void CellTraceBoard::handleDown(QPointF point) {
    down_ = point;
    movedAway_ = false;
    startedOnCell_ = hitCell(point).has_value();
    handlePoint(point);
}

// Only the given point is tested, with nothing filled in between two moves. onCell_ is called
// again on every move inside the same cell, so its receiver must cope with repeats. movedAway_
// stays set even if the pointer returns to where it began.
void CellTraceBoard::handlePoint(QPointF point) {
    finger_ = point;
    if (down_ && std::hypot(point.x() - down_->x(), point.y() - down_->y()) > kMoveAway) movedAway_ = true;
    if (const std::optional<int> cell = hitCell(point); cell && onCell_) onCell_(*cell);
    update();
}

void CellTraceBoard::handleEnd() {
    finger_.reset();
    // A press on a cell that strays 18 or less keeps the path; 20 clears it, and so does any press
    // that began between cells.
    const bool clear = movedAway_ || !startedOnCell_;
    down_.reset();
    if (clear && onClear_) onClear_();
    update();
}

void CellTraceBoard::restartEntrance() {
    if (!ticker_->isActive()) ticker_->start();
    // The start is read from the ticker's own clock, since the ticker may already be running for
    // onFrame and its time need not be near 0.
    entranceStart_ = ticker_->elapsed();
    entrance_ = 0;
    update();
}

// An idle board gets no onFrame calls, so a subclass that begins an animation calls this first and
// then returns true from onFrame until it is done.
void CellTraceBoard::keepTicking() {
    if (!ticker_->isActive()) ticker_->start();
}

void CellTraceBoard::frame(qint64 ms) {
    const bool entering = entrance_ < 1;
    // Repaints are requested here only during the entrance; later movement in onFrame has to call
    // update() itself. Halfway, 350 ms after the start, entrance_ is 0.5.
    if (entering) {
        entrance_ = std::clamp(double(ms - entranceStart_) / kEntranceMs, 0.0, 1.0);
        update();
    }
    const bool more = onFrame(ms);
    // Idle once nothing moves: no frames while the board stands still.
    if (entrance_ >= 1 && !more) ticker_->stop();
}

void CellTraceBoard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    handleDown(toBoard(e->position()));
}

void CellTraceBoard::mouseMoveEvent(QMouseEvent* e) {
    // down_ is set only between a press and its end, so moves outside a trace are ignored.
    if (!down_ || !(e->buttons() & Qt::LeftButton)) return;
    handlePoint(toBoard(e->position()));
}

void CellTraceBoard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !down_) return;
    handleEnd();
}

bool CellTraceBoard::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(e);
        if (touch->points().isEmpty()) return true;
        // Only the first touch point steers the trace; further fingers are ignored.
        const QPointF point = toBoard(touch->points().first().position());
        if (e->type() == QEvent::TouchBegin) handleDown(point);
        else if (e->type() == QEvent::TouchUpdate) handlePoint(point);
        else handleEnd();
        e->accept();
        // Returning true for TouchBegin is what makes Qt send the updates that follow.
        return true;
    }
    default: return QWidget::event(e);
    }
}

void CellTraceBoard::paintRestingCell(QPainter& p, const QRectF& cell, double radius) {
    p.setBrush(kCellFill);
    p.setPen(QPen(withAlpha(Qt::white, kOutlineOpacity), kOutlineWidth));
    p.drawRoundedRect(cell, radius, radius);
}

// The gradient runs over this cell's own height, so each lit cell shows the full range of colours.
// The pen is cleared because an earlier resting cell may have left its outline set.
void CellTraceBoard::paintLitCell(QPainter& p, const QRectF& cell, double radius, QColor top, QColor bottom) {
    QLinearGradient g(cell.topLeft(), cell.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(cell, radius, radius);
}

void CellTraceBoard::paintGlow(QPainter& p, const QRectF& cell, double radius, double sigma, QColor colour) {
    p.setPen(Qt::NoPen);
    const double alpha = colour.alphaF();
    // Widest and faintest first: with sigma 8 the layers reach 12, 9, 6 and 3 outwards, at 0.4,
    // 0.6, 0.8 and 1.0 of a quarter of the alpha. They also cover the cell itself, so the glow has
    // to be painted before the cell.
    for (int k = kGlowLayers; k >= 1; --k) {
        const double grow = sigma * k / kGlowLayers * 1.5;
        p.setBrush(withAlpha(colour, alpha / kGlowLayers * (1.2 - 0.2 * k)));
        p.drawRoundedRect(cell.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

void CellTraceBoard::paintTrail(QPainter& p, const QList<QPointF>& points, QColor glow, double glowOpacity, QColor core) {
    if (points.isEmpty()) return;
    QPainterPath line(points.first());
    for (int i = 1; i < points.size(); ++i) line.lineTo(points.at(i));
    // A path with a single point strokes nothing; this tiny segment lets the round caps draw a
    // dot.
    if (points.size() == 1) line.lineTo(points.first() + QPointF(0.01, 0));
    p.setBrush(Qt::NoBrush);
    // The glow passes are 34, 26 and 18 wide, with the opacity divided by 4.2, 2.8 and 1.4, so it
    // strengthens towards the middle.
    for (int k = 3; k >= 1; --k) {
        p.setPen(QPen(withAlpha(glow, glowOpacity / (k * 1.4)), kTrailGlowWidth + (k - 1) * kTrailGlowSigma, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(line);
    }
    p.setPen(QPen(withAlpha(core, kTrailCoreOpacity), kTrailCoreWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
}

QFont CellTraceBoard::letterFont(double pixelSize) {
    QFont font(QStringLiteral("Cairo"));
    font.setWeight(QFont::Black);
    // QFont rejects a pixel size of 0 or less, which a board squeezed to nothing could ask for.
    font.setPixelSize(std::max(1, int(std::round(pixelSize))));
    return font;
}

// The text box is three cells wide and two high around the cell's centre, so a glyph taller or
// wider than its cell is not clipped.
void CellTraceBoard::paintLetter(QPainter& p, const QRectF& cell, const QString& letter, double pixelSize) {
    p.setFont(letterFont(pixelSize));
    p.setPen(Qt::white);
    // Line height 1: the box is the cell, the letter centred in it.
    p.drawText(cell.adjusted(-cell.width(), -cell.height() / 2, cell.width(), cell.height() / 2), Qt::AlignCenter, letter);
}

}  // namespace app
