/*
 * Paints the traced letter board in layers: cells with their glows, then the trail, then the
 * letters. New inputs are compared with the old ones, and a changed set of letters replays the
 * entrance, whose per-cell scale shapes both cells and letters. A verdict's colour takes
 * precedence over the turn's tint throughout.
 */
#include "app/presentation/games/grid/widgets/letter_grid.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_paint.h"
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A cell
constexpr double kTintGlowOpacity = 0.55;
constexpr double kTintGlowSigma = 22;
constexpr double kResultGlowOpacity = 0.45;
constexpr double kResultGlowSigma = 12;
// Verdicts
// The letter
constexpr double kLetterShare = 0.44;
constexpr double kLetterScaleCap = 1.15;
constexpr double kShadowOpacity = 0.55;
// The trail
constexpr double kTrailTintOpacity = 0.55;
constexpr double kTrailPlainOpacity = 0.28;
// Cells at or below this scale are not painted yet.
constexpr double kHiddenScale = 0.01;

}  // namespace

LetterGrid::LetterGrid(ArcadePalette palette, std::function<void(int)> onCellEntered, std::function<void()> onTraceEnd, QWidget* parent)
    : CellTraceBoard(std::move(onCellEntered), std::move(onTraceEnd), parent), palette_(palette) {
    setGrid(in_.width, kGap);
    restartEntrance();
}

void LetterGrid::setInputs(const Inputs& inputs) {
    if (inputs == in_) return;
    // Compared before in_ is overwritten; afterwards the two would always match and a new deal
    // would appear without its entrance.
    const bool newGrid = inputs.letters != in_.letters;
    in_ = inputs;
    setGrid(in_.width, kGap);
    if (newGrid) restartEntrance();
    update();
}

QColor LetterGrid::resultColor() const {
    if (!in_.result) return palette_.accent;
    return *in_.result == GridSubmitResult::accepted ? kArcadeGreen : kArcadeRed;
}

QColor LetterGrid::glowColor() const {
    if (in_.result) return resultColor();
    return in_.tint ? *in_.tint : palette_.accent;
}

void LetterGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(square().topLeft());
    const int n = in_.width;
    const double s = cellSide();
    const double t = entranceValue();
    const bool tinted = in_.tint && !in_.result;
    // The smaller count protects against letters and width that disagree. A width of 0 gives no
    // cells, which also keeps i / n below from dividing by zero.
    const int count = std::min(int(in_.letters.size()), n * n);

    QList<double> scales(count, 0);
    for (int i = 0; i < count; ++i) {
        // Cells run row by row: at width 5, cell 7 is row 1, column 2.
        const double k = entranceScale(i / n, i % n, n, t);
        // Stored before the skip, so the letter pass sees the same scale and leaves out the same
        // cells.
        scales[i] = k;
        if (k <= kHiddenScale) continue;
        const QPointF c = centre(i);
        // The cell grows from its centre: a side of 80 at scale 0.5 is drawn 40 wide, with its
        // corners scaled alike.
        const double side = s * k;
        const QRectF cell(c.x() - side / 2, c.y() - side / 2, side, side);
        const double radius = kCornerRadius * k;
        if (in_.lit.contains(i)) {
            if (tinted) paintGlow(p, cell, radius, kTintGlowSigma, withAlpha(*in_.tint, kTintGlowOpacity));
            else paintGlow(p, cell, radius, kResultGlowSigma, withAlpha(resultColor(), kResultGlowOpacity));
            paintLitCell(p, cell, radius, in_.result ? resultColor() : palette_.accent, in_.result ? resultColor() : palette_.shade);
        } else {
            paintRestingCell(p, cell, radius);
        }
    }

    // The trail runs under the letters so that they stay readable.
    if (!in_.lit.isEmpty()) {
        QList<QPointF> points;
        for (int i : in_.lit)
            if (i >= 0 && i < count) points << centre(i);
        // While fewer than three cells are lit and no verdict is up, the trail reaches on to the
        // pointer; a full trace ends at its last cell.
        if (finger() && in_.lit.size() < 3 && !in_.result) points << *finger();
        paintTrail(p, points, glowColor(), tinted ? kTrailTintOpacity : kTrailPlainOpacity, resultColor());
    }

    for (int i = 0; i < count; ++i) {
        const double k = scales.at(i);
        if (k <= kHiddenScale) continue;
        const QPointF c = centre(i);
        const QRectF cell(c.x() - s / 2, c.y() - s / 2, s, s);
        // The cap limits how far a letter swells if the entrance overshoots: with a side of 100, a
        // scale of 1.3 gives 0.44 x 100 x 1.15 = 50.6, not 57.2.
        const double size = kLetterShare * s * std::min(k, kLetterScaleCap);
        if (tinted && in_.lit.contains(i)) {
            p.setFont(letterFont(size));
            p.setPen(withAlpha(*in_.tint, kShadowOpacity));
            // Four faint copies, each 1.5 off in one direction, form a halo in the tint. The
            // widened rectangle keeps its centre, so the copies stay aligned with the letter while
            // having room around the cell.
            for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
                p.drawText(cell.translated(d).adjusted(-s, -s / 2, s, s / 2), Qt::AlignCenter, in_.letters.at(i));
        }
        // Drawn last, so the letter covers its halo and the trail.
        paintLetter(p, cell, in_.letters.at(i), size);
    }
}

}  // namespace app
