#pragma once
// The crossword's board area. CrosswordBoard draws the grid's letter cells (typed letters, the
// selected cell in gold, solved cells in green, entry numbers), column 0 at the right, only the
// rows and columns that hold letters. CrosswordStage shows it fitted to its viewport and lets the
// player pan by dragging and zoom by wheel, Ctrl+wheel, pinch or a rail of three buttons (1 to
// 3.5 times, never further than 20 past the edges); it flies to keep the selected cell 8 inside
// the view, and returns to the whole grid for a new deal.

#include "app/presentation/games/engine/crossword_engine.h"
#include "app/presentation/shared/games/arcade.style.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class Ticker;
class TweenRunner;
}  // namespace platform

namespace app {

class ShakeOnTrigger;

struct CrosswordGridBounds {
    int minRow = 0, maxRow = 0, minColumn = 0, maxColumn = 0;
    int rows() const { return maxRow - minRow + 1; }
    int columns() const { return maxColumn - minColumn + 1; }
    // Over the letter cells; the whole grid when there are none.
    static CrosswordGridBounds of(const CrosswordRound& round);
    bool operator==(const CrosswordGridBounds&) const = default;
};

// What the board shows; the stage passes it on.
struct CrosswordBoardInputs {
    std::optional<CrosswordRound> round;
    QList<std::optional<QString>> typedLetters;
    std::optional<int> selectedCell;
    std::optional<QColor> turnColor;
};

class CrosswordBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kLookMs = 180;

    CrosswordBoard(ArcadePalette palette, QWidget* parent = nullptr);
    void setInputs(const CrosswordBoardInputs& inputs);
    const CrosswordBoardInputs& inputs() const { return inputs_; }
    // The side of a cell in the board's own units, and the zoom it is drawn at.
    void setCellSize(double cellSize, double zoom);
    double cellSize() const { return cellSize_; }
    QSizeF boardSize() const;
    // The cell under a point of the widget, or none (blocks and outside).
    std::optional<int> cellAt(QPointF point) const;
    // Where a cell is drawn, in widget pixels.
    QRectF cellRect(int cell) const;
    // Cells whose entries are all typed right.
    QSet<int> solvedCells() const;
    // Paints the board into any painter at scale 1 of the board's units (the benchmark).
    void paintBoard(QPainter& p, const QRectF& exposed) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Look {
        QColor top, bottom, border;
        double borderWidth = 1.2;
        double glow = 0;
        bool operator==(const Look&) const = default;
    };
    Look lookOf(int cell) const;
    Look shownLook(int cell) const;
    void restyle();

    ArcadePalette palette_;
    CrosswordBoardInputs inputs_;
    CrosswordGridBounds bounds_;
    QSet<int> solved_;
    double cellSize_ = 1;
    double zoom_ = 1;
    QHash<int, Look> from_;
    QHash<int, Look> to_;
    platform::Ticker* blend_ = nullptr;
    double blendT_ = 1;
};

class CrosswordStage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 3.5;
    static constexpr double kMargin = 20;
    static constexpr double kRevealInset = 8;
    static constexpr qint64 kFlightMs = 220;
    static constexpr double kMaxCell = 88;

    CrosswordStage(ArcadePalette palette, std::function<void(int)> onTapCell, QWidget* parent = nullptr);

    void setInputs(const CrosswordBoardInputs& inputs);
    void setShakeTrigger(std::optional<int> trigger);

    static double railSideFor(double height);
    static double fitCell(const CrosswordGridBounds& bounds, QSizeF size);
    static QPointF clampOffset(QPointF t, double s, QSizeF extent);

    double scale() const { return scale_; }
    QPointF offset() const { return offset_; }
    bool isFlying() const;
    QSizeF viewportSize() const { return viewportSize_; }
    CrosswordBoard* board() const { return board_; }
    QWidget* viewport() const { return viewport_; }
    QList<QAbstractButton*> railButtons() const { return rail_; }
    // The selected cell's rectangle on screen, in viewport pixels.
    std::optional<QRectF> selectedCellOnScreen() const;

    void resetView();
    void zoomBy(double factor);
    // Zooms about a point of the viewport (the wheel and the pinch), without flying.
    void zoomAround(QPointF point, double factor);
    void panBy(QPointF delta);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void arrange();
    void flyTo(QPointF t, double s);
    void apply(QPointF t, double s);
    void placeBoard();
    void syncRail();
    void scheduleReveal();
    void revealCell(int cell);
    CrosswordGridBounds bounds() const;

    ArcadePalette palette_;
    std::function<void(int)> onTapCell_;
    QWidget* viewport_ = nullptr;
    ShakeOnTrigger* shake_ = nullptr;
    QWidget* surface_ = nullptr;
    CrosswordBoard* board_ = nullptr;
    QList<QAbstractButton*> rail_;
    platform::TweenRunner* flight_ = nullptr;
    double scale_ = 1;
    QPointF offset_;
    QPointF boardAt_;  // where the board's corner stands in the viewport, unrounded
    double fromScale_ = 1, toScale_ = 1;
    QPointF fromOffset_, toOffset_;
    QSizeF viewportSize_;
    bool revealPending_ = false;
    bool resetPending_ = false;
    std::optional<QPointF> pressAt_;
    QPointF lastDrag_;
    bool dragging_ = false;
};

}  // namespace app
