#pragma once
// The root builder deal: three slots that show the word being built over the letter tray. One
// tile size lets the whole tray and the slots fit the space given; a rejected word shakes the
// slots. It only draws its inputs and reports taps on the tray.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class Ticker;
}

namespace app {

class BuilderStage : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QStringList tray;
        QList<int> marked;
        QString word;
        bool interactive = false;
        std::optional<int> shake;
        std::optional<QColor> tint;
        bool operator==(const Inputs&) const = default;
    };

    BuilderStage(ArcadePalette palette, std::function<void(int)> onTap, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    // The tile width that fits n tiles and the slots in W × H (H 360 when unbounded), 40..m.
    static double tileWidthFor(QSizeF available, int n, double largest);
    double tileWidth() const;
    QRectF trayRect(int index) const;
    QRectF slotRect(int index) const;
    double shakeOffset() const { return shakeOffset_; }
    // A tray letter's opacity now (1, or 0.28 when marked, 160 ms between) and how filled a slot
    // is drawn now (0 empty, 1 filled, 180 ms between).
    double trayOpacity(int index) const;
    double slotFill(int index) const;
    static constexpr qint64 kMarkMs = 160;
    static constexpr qint64 kSlotMs = 180;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct Placement {
        double tile;
        int columns;
        double top;
    };
    Placement placement() const;
    LookFader* looks_ = nullptr;
    QList<LookFade> trayFades_;
    std::array<LookFade, 3> slotFades_;
    QString slotLetters_;

    ArcadePalette palette_;
    std::function<void(int)> onTap_;
    Inputs inputs_;
    platform::Ticker* shaker_ = nullptr;
    double shakeOffset_ = 0;
};

}  // namespace app
