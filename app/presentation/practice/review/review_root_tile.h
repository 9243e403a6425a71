#pragma once
// One root of the review grid, and the grid that draws them. The grid paints only the tiles in
// view and hit-tests taps, so that thousands of learned roots re-filter and scroll without one
// widget per root; a keyboard cursor walks the tiles (arrows, Home, End, Enter or Space).

#include "app/infrastructure/theme/app_theme.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QRectF>
#include <QStringList>

#include <functional>

class QPainter;

namespace app {

class ReviewController;

inline constexpr QRgb kReviewGreen = 0xFF16A085;
inline constexpr QRgb kReviewAmber = 0xFFF3B23E;

// The look of one tile, painted where the grid puts it.
struct ReviewRootTile {
    QString root;
    bool selects = false;  // a tap selects (wide layouts) rather than opening the flip card

    struct State {
        bool marked = false;
        bool selected = false;
        bool focused = false;
    };
    static State stateOf(const ReviewController& controller, const QString& root, bool selects);
    static void paint(QPainter& p, const QRectF& box, const QString& root, State state, const ThemeData& theme,
                      bool rtl);
    // What a tap does: select the root, or open its flip card from the grid.
    void tap(ReviewController& controller, QWidget* source) const;
};

class ReviewGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Metrics {
        int columns = 3;
        double tile = 0;  // square side
        double gap = 12;
        QMarginsF margins;
    };
    // fixedColumns > 0: that many columns filling the width; else tiles at most maxTile wide.
    ReviewGrid(ReviewController* controller, bool selects, int fixedColumns, double maxTile, QWidget* parent = nullptr);

    const QStringList& shown() const { return shown_; }
    Metrics metrics() const { return metrics_; }
    // The tile's box in viewport coordinates (scroll offset applied).
    QRectF tileRect(int index) const;
    int tileAt(QPointF viewportPos) const;
    int cursor() const { return cursor_; }
    bool selects() const { return selects_; }
    int paintedTiles() const { return paintedTiles_; }
    // Re-reads the controller's roots (the grid also follows them by itself).
    void refresh();
    // Runs the tile's tap (tests and keys).
    void activate(int index);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void relayout();
    void ensureVisible(int index);

    ReviewController* controller_;
    bool selects_;
    int fixedColumns_;
    double maxTile_;
    QStringList shown_;
    Metrics metrics_;
    int cursor_ = -1;
    bool keyboardCursor_ = false;
    int paintedTiles_ = 0;
};

}  // namespace app
