#pragma once
// The letter matrix's board: nine tiles in a 296 box (column 0 at the right), picked for a swap
// by tapping two tiles or by dragging one onto another. Valid rows show green (on bands behind
// the rows in rows mode), the selected tile rises in the accent colour, the hinted one wears a
// gold border, and a cell under a dragged tile or the keyboard cursor is outlined. Tiles are known
// by their tile id, so a swap slides the two across to each other's cell with an overshoot; a new
// deal pops the tiles in one after another, which a retry on the same deal does not replay.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QPainter;

namespace platform {
class Ticker;
}

namespace app {

class MatrixBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBox = 296;
    static constexpr double kTile = 92;
    static constexpr double kPitch = 102;
    static constexpr qint64 kSlideMs = 300;
    static constexpr qint64 kPopMs = 520;
    static constexpr qint64 kPopStaggerMs = 45;
    static constexpr double kDragStart = 6;

    MatrixBoard(ArcadePalette palette, std::function<void(int)> onTap, std::function<void(int, int)> onDrop, std::function<void()> onPickUp,
                QWidget* parent = nullptr);

    struct Inputs {
        QStringList letters;
        QList<int> tileIds;
        int boardKey = 0;
        std::optional<int> selectedCell;
        std::optional<int> keyboardCell;
        std::optional<int> hintCell;
        bool showRowBands = true;
        QList<bool> rowValid{false, false, false};
        std::optional<QColor> tint;
        bool operator==(const Inputs&) const = default;
    };
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return in_; }

    // The top-left of a cell in the 296 box.
    static QPointF cellOrigin(int cell);
    // The box's scale (never above 1) and its top-left on the widget.
    double scale() const;
    QPointF boxOrigin() const;
    // The cell under a widget point, or none.
    std::optional<int> cellAt(QPointF widgetPoint) const;
    // Where the tile of that id is drawn now in the box (mid-slide included), and its entrance scale.
    QPointF tilePosition(int tileId) const;
    double popScale(int tileId) const;
    bool isSliding() const;
    // The looks as drawn now: a row band's green (0 plain, 1 valid; 260 ms), and a tile's face,
    // by tile id, as far as it is in a valid row (180 ms), selected (160 ms) and hinted (140 ms).
    static constexpr qint64 kBandMs = 260;
    static constexpr qint64 kValidMs = 180;
    static constexpr qint64 kSelectMs = 160;
    static constexpr qint64 kHintMs = 140;
    double bandShown(int row) const;
    double validShown(int tileId) const;
    double selectedShown(int tileId) const;
    double hintShown(int tileId) const;
    std::optional<int> draggedCell() const { return dragFrom_; }

    QSize sizeHint() const override { return {int(kBox), int(kBox)}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Slide {
        QPointF from, to;
        qint64 start = -1;
    };
    void frame(qint64 ms);
    int cellOfTile(int tileId) const;
    struct Face {
        double valid = 0, selected = 0, hinted = 0;
    };
    void paintTile(QPainter& p, QPointF origin, const QString& letter, Face face, double opacity) const;
    void retargetLooks(bool animated);
    struct FaceLook {
        LookFade valid, selected, hinted;
    };

    ArcadePalette palette_;
    std::function<void(int)> onTap_;
    std::function<void(int, int)> onDrop_;
    std::function<void()> onPickUp_;
    Inputs in_;
    platform::Ticker* ticker_ = nullptr;
    qint64 now_ = 0;
    QList<Slide> slides_;  // by tile id
    LookFader* looks_ = nullptr;
    std::array<LookFade, 3> bands_;
    std::array<FaceLook, 9> faces_;  // by tile id
    qint64 popStart_ = -1;
    std::optional<QPointF> pressAt_;
    std::optional<int> pressCell_;
    std::optional<int> dragFrom_;
    QPointF dragAt_;
};

}  // namespace app
