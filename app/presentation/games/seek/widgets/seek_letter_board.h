#pragma once
// The root seek board: one square of letter cells traced by pointer, showing the traced path (in
// the verdict's colour once judged), the gold path (the missed root at the end, or the root picked
// in the review) and the hint cell, which pulses for as long as the board shows. The pulse repaints
// the board on every frame, so the cells and letters are drawn once into two layers per state and a
// pulse frame repaints only the hint cell's square.

#include "app/presentation/games/engine/seek_engine.h"
#include "app/presentation/games/shared/cell_trace_board.h"

#include <QImage>
#include <QPixmap>

#include <optional>

namespace app {

class SeekLetterBoard : public CellTraceBoard {
    Q_OBJECT
public:
    static constexpr qint64 kPulseMs = 1200;

    SeekLetterBoard(ArcadePalette palette, std::function<void(int)> onCellEntered, std::function<void()> onClearPath,
                    QWidget* parent = nullptr);

    struct Inputs {
        QStringList cells;
        int size = 4;
        QList<int> path;
        int targetLength = 3;
        std::optional<int> hintCell;
        QList<int> highlightPath;
        std::optional<SeekSubmitResult> verdict;
        bool operator==(const Inputs&) const = default;
    };
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return in_; }

    // Gap between cells: 8 below six cells a side, 6 from six on.
    static double gapFor(int size) { return size < 6 ? 8 : 6; }
    // The pulse's weight at pulse value v (0 to 1 and back): 0.45 to 1.
    static double pulseWeight(double v);
    double pulseValue() const { return pulse_; }
    // The hint cell's square on the widget, glow included (what a pulse frame repaints).
    QRect hintRegion() const;

    // Paints one frame into the painter at the board's origin (the benchmark draws frames this way).
    void paintBoard(QPainter& p);

protected:
    QString cellLetter(int i) const override { return in_.cells.value(i); }
    bool cellOnPath(int i) const override { return in_.path.contains(i); }
    void paintEvent(QPaintEvent* e) override;
    bool onFrame(qint64 ms) override;

private:
    QColor verdictColor() const;
    QRectF cellRect(int i, double scale) const;
    void paintCellFill(QPainter& p, int i, double scale) const;
    void paintCellLetter(QPainter& p, int i, double scale) const;
    void paintHint(QPainter& p) const;
    void paintTrails(QPainter& p) const;
    void ensureLayers(double dpr);

    ArcadePalette palette_;
    Inputs in_;
    double pulse_ = 0;
    // The fills are painted from a pool thread: an image, which any thread may paint.
    QImage fills_;
    QPixmap letters_;
    QString layerKey_;
};

}  // namespace app
