/*
 * Draws the letter grid and the marks over it, on top of the tracing, geometry and entrance that
 * the base board supplies. setInputs() is the way state comes in; painting reads that state and
 * decides nothing about the round. While cells are still growing in, each frame paints them
 * directly; once settled, paintBoard() reuses two cached layers, with the trails between them and
 * the hint last. The cache is rebuilt when its key changes, and the pulse stays out of that key so
 * that hint frames are cheap.
 */
#include "app/presentation/games/seek/widgets/seek_letter_board.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/ticker.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The traced path
constexpr double kPathGlowOpacity = 0.45;
constexpr double kPathGlowSigma = 12;
const QColor kAccentTop = QColor::fromRgba(0xFFA8E063);
const QColor kAccentBottom = QColor::fromRgba(0xFF4E8C24);
// The gold path
constexpr double kGoldGlowOpacity = 0.35;
constexpr double kGoldGlowSigma = 12;
constexpr double kGoldFillOpacity = 0.75;
// The hint pulse
constexpr double kPulseFloor = 0.45;
constexpr double kPulseSwing = 0.55;
constexpr double kPulseGlowOpacity = 0.22;
constexpr double kPulseGlowSigma = 10;
constexpr double kPulseOutlineWidth = 2.6;
constexpr double kPulseOutlineFloor = 0.55;
constexpr double kPulseOutlineSwing = 0.45;
// The letter
constexpr double kLetterShare = 0.44;
constexpr double kLetterScaleCap = 1.15;
// The trails
constexpr double kTrailGlowOpacity = 0.28;
constexpr double kHiddenScale = 0.01;

}  // namespace

SeekLetterBoard::SeekLetterBoard(ArcadePalette palette, std::function<void(int)> onCellEntered, std::function<void()> onClearPath,
                                 QWidget* parent)
    : CellTraceBoard(std::move(onCellEntered), std::move(onClearPath), parent), palette_(palette) {
    setGrid(in_.size, gapFor(in_.size));
    restartEntrance();
}

// A half cosine eases both ends of the swing: v = 0 gives 0.45, v = 0.5 gives 0.45 + 0.55 * 0.5 =
// 0.725, and v = 1 gives 1.
double SeekLetterBoard::pulseWeight(double v) { return kPulseFloor + kPulseSwing * (0.5 - 0.5 * std::cos(M_PI * v)); }

void SeekLetterBoard::setInputs(const Inputs& inputs) {
    if (inputs == in_) return;
    // Compared before in_ is overwritten, and on the letters alone, so a longer path or a new
    // verdict repaints without replaying the entrance.
    const bool newBoard = inputs.cells != in_.cells;
    in_ = inputs;
    setGrid(in_.size, gapFor(in_.size));
    if (newBoard) restartEntrance();
    // The pulse runs while a hint cell shows.
    if (in_.hintCell) keepTicking();
    update();
}

// The result tells whether a hint still needs frames. Without a hint pulse_ keeps its last value,
// which nothing paints.
bool SeekLetterBoard::onFrame(qint64 ms) {
    if (!in_.hintCell) return false;
    // Forwards and backwards: 0 to 1 over one period, then back.
    const double phase = std::fmod(double(ms), 2.0 * kPulseMs) / kPulseMs;
    // For example, at 1800 ms the phase is 1800 / 1200 = 1.5, on the way back, so the pulse is
    // 0.5; at 2400 ms it starts over from 0.
    pulse_ = phase <= 1 ? phase : 2 - phase;
    // paintBoard() draws no hint before the entrance settles, so the small repaint is requested
    // only from then on.
    if (entranceValue() >= 1) update(hintRegion());
    return true;
}

// An unjudged trace takes the accent; after judging, every result other than correct is red.
QColor SeekLetterBoard::verdictColor() const {
    if (!in_.verdict) return kAccentTop;
    return *in_.verdict == SeekSubmitResult::correct ? kArcadeGreen : kArcadeRed;
}

QRectF SeekLetterBoard::cellRect(int i, double scale) const {
    const QPointF c = centre(i);
    const double side = cellSide() * scale;
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

QRect SeekLetterBoard::hintRegion() const {
    if (!in_.hintCell) return {};
    // The margin covers the glow's spread and the outline: 10 * 1.5 + 2.6 = 17.6 on each side. If
    // either constant grows, this must follow, or pulse frames leave stale edges behind.
    const double reach = kPulseGlowSigma * 1.5 + kPulseOutlineWidth;
    // Cell rectangles are relative to the board's square, while update() wants widget coordinates,
    // hence the shift. toAlignedRect() rounds outwards, so no partly covered pixel is lost.
    return cellRect(*in_.hintCell, 1).translated(square().topLeft()).adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

void SeekLetterBoard::paintCellFill(QPainter& p, int i, double k) const {
    const QRectF cell = cellRect(i, k);
    const double radius = kCornerRadius * k;
    // The order sets the priority: a cell on both paths is painted as traced, not gold.
    if (in_.path.contains(i)) {
        paintGlow(p, cell, radius, kPathGlowSigma, withAlpha(verdictColor(), kPathGlowOpacity));
        paintLitCell(p, cell, radius, in_.verdict ? verdictColor() : kAccentTop, in_.verdict ? verdictColor() : kAccentBottom);
    } else if (in_.highlightPath.contains(i)) {
        paintGlow(p, cell, radius, kGoldGlowSigma, withAlpha(kArcadeGold, kGoldGlowOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kArcadeGold, kGoldFillOpacity));
        p.drawRoundedRect(cell, radius, radius);
    } else {
        paintRestingCell(p, cell, radius);
    }
}

void SeekLetterBoard::paintCellLetter(QPainter& p, int i, double k) const {
    const double s = cellSide();
    // The letter keeps the full cell as its box and only its size follows k, so it stays centred
    // while the fill grows. With a 60 pixel cell the size is 26.4 at k = 1, and an overshooting
    // entrance is capped at 30.36. The index is not checked here; callers keep it below the cell
    // count.
    paintLetter(p, cellRect(i, 1), in_.cells.at(i), kLetterShare * s * std::clamp(k, 0.0, kLetterScaleCap));
    Q_UNUSED(s);
}

void SeekLetterBoard::paintHint(QPainter& p) const {
    // A hint cell that is already traced or gold keeps that look and does not pulse.
    if (!in_.hintCell || in_.path.contains(*in_.hintCell) || in_.highlightPath.contains(*in_.hintCell)) return;
    const int i = *in_.hintCell;
    if (i < 0 || i >= in_.cells.size()) return;
    const double w = pulseWeight(pulse_);
    const QRectF cell = cellRect(i, 1);
    paintGlow(p, cell, kCornerRadius, kPulseGlowSigma, withAlpha(kArcadeGold, kPulseGlowOpacity * w));
    // The pulse goes over the finished layers, so its opaque steps hide the letter underneath and
    // the letter has to be drawn again at the end.
    p.setBrush(kCellFill);
    p.setPen(QPen(withAlpha(kArcadeGold, kPulseOutlineFloor + kPulseOutlineSwing * w), kPulseOutlineWidth));
    p.drawRoundedRect(cell, kCornerRadius, kCornerRadius);
    paintCellLetter(p, i, 1);
}

void SeekLetterBoard::paintTrails(QPainter& p) const {
    const int count = int(in_.cells.size());
    QList<QPointF> gold;
    for (int i : in_.highlightPath)
        if (i >= 0 && i < count) gold << centre(i);
    if (!gold.isEmpty()) paintTrail(p, gold, kArcadeGold, kTrailGlowOpacity, kArcadeGold);
    QList<QPointF> traced;
    for (int i : in_.path)
        if (i >= 0 && i < count) traced << centre(i);
    // The trail follows the finger only while letters are still due: with a target of 3 it reaches
    // for the pointer after two cells and stops at the third, or as soon as a verdict is in.
    if (!traced.isEmpty() && finger() && in_.path.size() < in_.targetLength && !in_.verdict) traced << *finger();
    if (!traced.isEmpty()) paintTrail(p, traced, verdictColor(), kTrailGlowOpacity, verdictColor());
}

void SeekLetterBoard::ensureLayers(double dpr) {
    // The key must name everything the two layers depend on; a new input that changes a fill or a
    // letter has to be added here, or the old picture stays. The hint is left out because
    // paintHint() draws it separately.
    QStringList key{QString::number(side()), QString::number(dpr), QString::number(in_.size), in_.cells.join(QString())};
    for (int i : in_.path) key << QStringLiteral("p") + QString::number(i);
    for (int i : in_.highlightPath) key << QStringLiteral("h") + QString::number(i);
    key << QString::number(in_.verdict ? int(*in_.verdict) : -1);
    const QString joined = key.join(QLatin1Char('|'));
    if (joined == layerKey_) return;
    layerKey_ = joined;
    // Layers are allocated in device pixels, rounded up, and carry the ratio so that painting
    // still uses logical units. A side of 301 at 1.25 needs 376.25, so 377 pixels.
    const int pixels = int(std::ceil(side() * dpr));
    fills_ = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    fills_.setDevicePixelRatio(dpr);
    fills_.fill(Qt::transparent);
    letters_ = QPixmap(pixels, pixels);
    letters_.setDevicePixelRatio(dpr);
    letters_.fill(Qt::transparent);
    const int count = std::min(int(in_.cells.size()), in_.size * in_.size);
    // The fills (large soft shapes) from a pool thread, where the raster engine blends each span
    // batch in place instead of handing it to the pool and waiting; the letters meanwhile here,
    // with the UI thread's fonts. The UI thread waits, so nothing changes meanwhile.
    const auto paintFills = [this, count] {
        QPainter fp(&fills_);
        fp.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i) paintCellFill(fp, i, 1);
    };
    // The pooled job refers to locals of this call, so the function must not return before
    // acquire(). paintFills() has closed its painter by the time release() runs, so the image is
    // complete when the wait ends.
    QSemaphore done;
    const bool pooled = QThreadPool::globalInstance()->tryStart([&done, &paintFills] {
        paintFills();
        done.release();
    });
    {
        QPainter lp(&letters_);
        lp.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i) paintCellLetter(lp, i, 1);
    }
    // tryStart() returns false when no pool thread is free; the fills are then painted here
    // instead of waiting for one.
    if (pooled) done.acquire();
    else paintFills();
}

void SeekLetterBoard::paintBoard(QPainter& p) {
    const int n = in_.size;
    const int count = std::min(int(in_.cells.size()), n * n);
    const double t = entranceValue();
    if (t >= 1) {
        // Settled: the two layers, the trails between them, then the pulsing hint on top.
        ensureLayers(p.device() ? p.device()->devicePixelRatioF() : 1.0);
        p.drawImage(QPointF(0, 0), fills_);
        // Between the layers, so a trail crosses the fills but never covers a letter.
        paintTrails(p);
        p.drawPixmap(QPointF(0, 0), letters_);
        paintHint(p);
        return;
    }
    // The scales are worked out once because both passes need them: all fills, then the trails,
    // then all letters, in the same stacking as the settled board.
    QList<double> scales(count, 0);
    for (int i = 0; i < count; ++i) {
        // Row and column come from the running index: with n = 4, cell 6 is row 1, column 2. A
        // size of 0 makes count 0, so the division is not reached.
        scales[i] = entranceScale(i / n, i % n, n, t);
        if (scales.at(i) > kHiddenScale) paintCellFill(p, i, scales.at(i));
    }
    paintTrails(p);
    for (int i = 0; i < count; ++i)
        if (scales.at(i) > kHiddenScale) paintCellLetter(p, i, scales.at(i));
}

void SeekLetterBoard::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The event's region is in widget coordinates, so the clip is set before the painter moves to
    // the board's origin.
    p.setClipRegion(e->region());
    p.translate(square().topLeft());
    paintBoard(p);
}

}  // namespace app
