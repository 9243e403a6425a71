/*
 * Turns a snapshot of the crossword's state into painted cells and maps points back to them.
 * setInputs derives the bounds and the solved cells first, because lookOf needs the solved set to
 * choose each cell's target look. Targets live in to_ and the looks a blend started from in from_;
 * a ticker moves blendT_ from 0 to 1 and shownLook mixes the two for painting. paintBoard,
 * cellRect and cellAt share one mirrored mapping from column to x, so a change to it has to be
 * made in all three.
 */
#include "app/presentation/games/crossword/widgets/crossword_board.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/ticker.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <cmath>

namespace app {

namespace {

// A letter cell
constexpr double kCellMargin = 2;
constexpr double kCellRadius = 8;
constexpr double kLetterShare = 0.44;
constexpr double kNumberShare = 0.2;
constexpr double kNumberFromStart = 4;
constexpr double kNumberFromTop = 2;
constexpr double kNumberOpacity = 0.65;
constexpr double kLetterGlowOpacity = 0.55;
constexpr double kLetterGlowBlur = 0.65;
constexpr double kSelectedBorder = 2;
constexpr double kPlainBorder = 1.2;
constexpr double kGlowReach = 6;
// The looks
const QColor kDeepGreen = QColor::fromRgba(0xFF15803D);
const QColor kSolvedLetter = QColor::fromRgba(0xFFBBF7D0);

}  // namespace

CrosswordGridBounds CrosswordGridBounds::of(const CrosswordRound& round) {
    const int n = std::max(1, round.size);
    const QList<int> cells = round.playableCells();
    if (cells.isEmpty()) return {0, n - 1, 0, n - 1};
    // The start values lie outside the grid on the wrong side, so the first cell sets all four.
    // With n = 10, cells 23, 24 and 47 give rows 2 to 4 and columns 3 to 7.
    CrosswordGridBounds b{n, -1, n, -1};
    for (int c : cells) {
        b.minRow = std::min(b.minRow, c / n);
        b.maxRow = std::max(b.maxRow, c / n);
        b.minColumn = std::min(b.minColumn, c % n);
        b.maxColumn = std::max(b.maxColumn, c % n);
    }
    return b;
}

CrosswordBoard::CrosswordBoard(ArcadePalette palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    // Blocks and the gaps between cells are left unpainted, so Qt must still draw what lies behind
    // the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    blend_ = new platform::Ticker(this);
    connect(blend_, &platform::Ticker::tick, this, [this](qint64 ms) {
        blendT_ = std::min(1.0, double(ms) / kLookMs);
        if (blendT_ >= 1) {
            blend_->stop();
            from_.clear();
        }
        update();
    });
}

void CrosswordBoard::setInputs(const CrosswordBoardInputs& inputs) {
    // A missing round on either side also counts as a new grid. That keeps restyle, which
    // dereferences the round unchecked, from running without one. A new grid takes its looks at
    // once instead of blending.
    const bool newGrid = !inputs_.round || !inputs.round || inputs_.round->cells != inputs.round->cells;
    inputs_ = inputs;
    bounds_ = inputs_.round ? CrosswordGridBounds::of(*inputs_.round) : CrosswordGridBounds{};
    solved_ = solvedCells();
    if (newGrid) {
        from_.clear();
        to_.clear();
        blend_->stop();
        blendT_ = 1;
        if (inputs_.round)
            for (int c : inputs_.round->playableCells()) to_.insert(c, lookOf(c));
        update();
        return;
    }
    restyle();
}

void CrosswordBoard::restyle() {
    // Cells whose look changed blend from what is shown now to their new look.
    QHash<int, Look> from;
    bool changed = false;
    for (int c : inputs_.round->playableCells()) {
        const Look next = lookOf(c);
        // The look on screen is read before to_ is overwritten, since shownLook mixes towards that
        // old target. A border caught halfway from 1.2 to 2 starts its next blend at 1.6, without
        // a jump.
        const Look shown = shownLook(c);
        if (to_.value(c) != next) {
            from.insert(c, shown);
            to_.insert(c, next);
            changed = true;
        } else if (from_.contains(c) && blendT_ < 1) {
            // The clock restarts for the whole board, so a cell still under way to an unchanged
            // target needs its current look as its new start.
            from.insert(c, shown);
        }
    }
    if (changed) {
        from_ = from;
        blendT_ = 0;
        blend_->stop();
        blend_->start();
    }
    update();
}

QSet<int> CrosswordBoard::solvedCells() const {
    QSet<int> out;
    if (!inputs_.round) return out;
    const CrosswordRound& r = *inputs_.round;
    for (const CrosswordEntry& e : r.entries) {
        const QList<int> cells = e.cells(r.size);
        // One complete entry is enough, so a crossing cell turns solved even while its other entry
        // is unfinished. A cell beyond the end of typedLetters counts as untyped.
        const bool full = std::all_of(cells.cbegin(), cells.cend(), [&](int c) {
            return c < inputs_.typedLetters.size() && inputs_.typedLetters.at(c) && inputs_.typedLetters.at(c) == r.cells.at(c);
        });
        if (full)
            for (int c : cells) out.insert(c);
    }
    return out;
}

CrosswordBoard::Look CrosswordBoard::lookOf(int cell) const {
    const bool selected = inputs_.selectedCell == cell;
    Look look;
    // Solved beats selected for the colours, yet the selected border width and glow below still
    // apply, so a selected solved cell is green with a gold halo.
    if (solved_.contains(cell)) {
        look.top = withAlpha(kArcadeGreen, 0.42);
        look.bottom = withAlpha(kDeepGreen, 0.42);
        look.border = withAlpha(kArcadeGreen, 0.85);
    } else if (selected) {
        look.top = palette_.accent;
        look.bottom = palette_.shade;
        look.border = withAlpha(kArcadeGold, 0.95);
    } else {
        look.top = withAlpha(Qt::white, 0.09);
        look.bottom = withAlpha(Qt::white, 0.05);
        look.border = withAlpha(Qt::white, 0.18);
    }
    look.borderWidth = selected ? kSelectedBorder : kPlainBorder;
    look.glow = selected ? 1 : 0;
    return look;
}

CrosswordBoard::Look CrosswordBoard::shownLook(int cell) const {
    const Look to = to_.contains(cell) ? to_.value(cell) : lookOf(cell);
    if (!from_.contains(cell) || blendT_ >= 1) return to;
    const Look from = from_.value(cell);
    const double t = blendT_;
    // 45 ms into a blend t is 0.25, so a cell being selected has a border of 1.4 and a glow of
    // 0.25.
    return {lerpColor(from.top, to.top, t), lerpColor(from.bottom, to.bottom, t), lerpColor(from.border, to.border, t),
            from.borderWidth + (to.borderWidth - from.borderWidth) * t, from.glow + (to.glow - from.glow) * t};
}

void CrosswordBoard::setCellSize(double cellSize, double zoom) {
    if (cellSize == cellSize_ && zoom == zoom_) return;
    cellSize_ = cellSize;
    zoom_ = zoom;
    update();
}

QSizeF CrosswordBoard::boardSize() const { return {bounds_.columns() * cellSize_, bounds_.rows() * cellSize_}; }

QRectF CrosswordBoard::cellRect(int cell) const {
    if (!inputs_.round) return {};
    const int n = inputs_.round->size;
    const int row = cell / n, column = cell % n;
    const double s = cellSize_ * zoom_;
    // Column maxColumn stands at x = 0. With n = 10, minRow 2, maxColumn 8 and s = 40, cell 37
    // (row 3, column 7) lies at (40, 40).
    return {(bounds_.maxColumn - column) * s, (row - bounds_.minRow) * s, s, s};
}

std::optional<int> CrosswordBoard::cellAt(QPointF point) const {
    if (!inputs_.round || cellSize_ <= 0) return std::nullopt;
    const double s = cellSize_ * zoom_;
    // The inverse of cellRect: with the numbers of its example, the point (50, 45) is one column
    // in and one row down, which gives row 3, column 7 and cell 37.
    const int fromRight = int(std::floor(point.x() / s));
    const int row = bounds_.minRow + int(std::floor(point.y() / s));
    const int column = bounds_.maxColumn - fromRight;
    // Non-negative coordinates already keep row at or above minRow and column at or below
    // maxColumn, so only the other two sides need a test.
    if (point.x() < 0 || point.y() < 0 || row > bounds_.maxRow || column < bounds_.minColumn) return std::nullopt;
    const int n = inputs_.round->size;
    const int cell = row * n + column;
    if (cell < 0 || cell >= inputs_.round->cells.size() || !inputs_.round->cells.at(cell)) return std::nullopt;
    return cell;
}

void CrosswordBoard::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(zoom_, zoom_);
    paintBoard(p, QRectF(e->rect()).adjusted(-1, -1, 1, 1));
}

void CrosswordBoard::paintBoard(QPainter& p, const QRectF& exposedPixels) const {
    if (!inputs_.round) return;
    const CrosswordRound& r = *inputs_.round;
    const double s = cellSize_;
    const QRectF exposed(exposedPixels.topLeft() / zoom_, exposedPixels.size() / zoom_);
    const QFont letterFont = cairoFont(kLetterShare * s, QFont::Black);
    const QFont numberFont = cairoFont(kNumberShare * s, QFont::Black);
    QMap<int, int> numbers;
    for (const CrosswordEntry& entry : r.entries) numbers.insert(entry.start, entry.number);
    for (int row = bounds_.minRow; row <= bounds_.maxRow; ++row) {
        for (int column = bounds_.minColumn; column <= bounds_.maxColumn; ++column) {
            const int cell = row * r.size + column;
            if (!r.cells.at(cell)) continue;
            const QRectF box((bounds_.maxColumn - column) * s, (row - bounds_.minRow) * s, s, s);
            // The outermost halo ring lies 3 outside the face with a pen 6 wide, so it reaches 6
            // past the face. A cell just outside the exposed area is still painted for the sake of
            // its halo.
            if (!box.intersects(exposed.adjusted(-kGlowReach, -kGlowReach, kGlowReach, kGlowReach))) continue;
            const QRectF face = box.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
            const Look look = shownLook(cell);
            if (look.glow > 0) {
                // A soft gold halo: rings fading outwards.
                p.setBrush(Qt::NoBrush);
                // The rings go from wide and faint to narrow and stronger: at full glow i = 3 has
                // an opacity of 0.033 and i = 1 has 0.10.
                for (int i = 3; i >= 1; --i) {
                    p.setPen(QPen(withAlpha(kArcadeGold, 0.10 * look.glow * (4 - i) / 3.0), i * 2.0));
                    p.drawRoundedRect(face.adjusted(-i, -i, i, i), kCellRadius + i, kCellRadius + i);
                }
            }
            QLinearGradient fill(face.topLeft(), face.bottomRight());
            fill.setColorAt(0, look.top);
            fill.setColorAt(1, look.bottom);
            p.setBrush(fill);
            p.setPen(QPen(look.border, look.borderWidth));
            p.drawRoundedRect(face, kCellRadius, kCellRadius);
            if (numbers.contains(cell)) {
                p.setFont(numberFont);
                p.setPen(withAlpha(Qt::white, kNumberOpacity));
                const QRectF corner(face.left(), box.top() + kNumberFromTop, box.right() - kNumberFromStart - face.left(), s / 2);
                p.drawText(corner, Qt::AlignRight | Qt::AlignTop, QString::number(numbers.value(cell)));
            }
            const std::optional<QString>& typed = cell < inputs_.typedLetters.size() ? inputs_.typedLetters.at(cell) : std::nullopt;
            if (!typed) continue;
            p.setFont(letterFont);
            if (inputs_.turnColor) {
                // The team's glow behind the letter.
                QPainterPath path;
                const QFontMetricsF m(letterFont);
                // addText wants a baseline, not a box. Half of ascent minus descent below the
                // centre matches the centred drawText further down; an ascent of 20 and a descent
                // of 8 put it 6 below.
                const QPointF base(face.center().x() - m.horizontalAdvance(*typed) / 2, face.center().y() + (m.ascent() - m.descent()) / 2);
                path.addText(base, letterFont, *typed);
                const double blur = kLetterGlowBlur * kLetterShare * s;
                for (int i = 3; i >= 1; --i) {
                    QPen glow(withAlpha(*inputs_.turnColor, kLetterGlowOpacity / 3.0), blur * i / 3.0);
                    glow.setJoinStyle(Qt::RoundJoin);
                    p.strokePath(path, glow);
                }
            }
            p.setPen(solved_.contains(cell) ? kSolvedLetter : QColor(Qt::white));
            p.drawText(face, Qt::AlignCenter, *typed);
        }
    }
}

}  // namespace app
