#pragma once
// A square board of letter cells traced with one pointer, the ground of the root grid and the
// root seek boards: the right-to-left cell geometry (cell 0 at the top right), hits within 0.48 of
// a cell side of a centre (so a diagonal drag never grazes the two cells beside a corner), the
// eager trace (a press starts it at once; a drag or a press off the cells ends it, a still tap
// keeps it), the diagonal entrance wave with its overshoot, and the painting pieces both boards
// share: a cell with its soft glow, the letter, and the two-stroke trail.

#include "app/presentation/shared/games/arcade.style.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace platform {
class Ticker;
}

namespace app {

class CellTraceBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSide = 560;
    static constexpr double kHitReach = 0.48;
    static constexpr double kMoveAway = 18;
    static constexpr qint64 kEntranceMs = 700;

    // Cell side for a square side, a cell count per side and the gap.
    static double cellSideFor(double side, int n, double gap);
    // The centre of cell i on a board `side` wide (column 0 at the right edge).
    static QPointF centreFor(int i, int n, double side, double gap);
    // Entrance scale of the cell at (row, column) at entrance value t.
    static double entranceScale(int row, int column, int n, double t);

    QRectF square() const;
    double side() const { return square().width(); }
    int cellCount() const { return n_; }
    double gap() const { return gap_; }
    double cellSide() const { return cellSideFor(side(), n_, gap_); }
    QPointF centre(int i) const { return centreFor(i, n_, side(), gap_); }
    std::optional<int> hitCell(QPointF boardPoint) const;
    double entranceValue() const { return entrance_; }
    const std::optional<QPointF>& finger() const { return finger_; }

    // The pointer steps in board coordinates (mouse and touch both come here).
    void handleDown(QPointF point);
    void handlePoint(QPointF point);
    void handleEnd();

    // Plays the entrance again (a new set of letters).
    void restartEntrance();

    QSize sizeHint() const override { return {kMaxSide, kMaxSide}; }
    bool hasHeightForWidth() const override { return false; }

protected:
    CellTraceBoard(std::function<void(int)> onCell, std::function<void()> onClear, QWidget* parent = nullptr);
    void setGrid(int n, double gap);
    // What a screen reader reads of cell i: its letter, and whether the path holds it.
    virtual QString cellLetter(int) const { return {}; }
    virtual bool cellOnPath(int) const { return false; }
    // Called on every frame while the board's ticker runs; true keeps it running.
    virtual bool onFrame(qint64) { return false; }
    void keepTicking();
    platform::Ticker* ticker() const { return ticker_; }

    // The painting pieces, in board coordinates.
    static constexpr double kCornerRadius = 14;
    static inline const QColor kCellFill = QColor::fromRgba(0xFF272443);
    // A cell off the path: the board's fill in a faint white outline.
    static void paintRestingCell(QPainter& p, const QRectF& cell, double radius);
    // A cell on the path: shaded from top to bottom, no outline.
    static void paintLitCell(QPainter& p, const QRectF& cell, double radius, QColor top, QColor bottom);
    static void paintGlow(QPainter& p, const QRectF& cell, double radius, double sigma, QColor colour);
    static void paintTrail(QPainter& p, const QList<QPointF>& points, QColor glow, double glowOpacity, QColor core);
    static QFont letterFont(double pixelSize);
    static void paintLetter(QPainter& p, const QRectF& cell, const QString& letter, double pixelSize);

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void frame(qint64 ms);
    QPointF toBoard(QPointF widgetPoint) const;

    std::function<void(int)> onCell_;
    std::function<void()> onClear_;
    int n_ = 4;
    double gap_ = 8;
    std::optional<QPointF> finger_;
    std::optional<QPointF> down_;
    bool movedAway_ = false;
    bool startedOnCell_ = false;
    platform::Ticker* ticker_ = nullptr;
    qint64 entranceStart_ = 0;
    double entrance_ = 1;
};

}  // namespace app
