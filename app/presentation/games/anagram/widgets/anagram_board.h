#pragma once
// The anagram deal: a caption, the slots that spell the word being built, the row of letter
// tiles (numbered in the order pressed) and the clear control. It only draws its inputs and
// reports taps; the screen rebuilds it from the round's state.

#include "app/presentation/games/engine/anagram_engine.h"
#include "app/presentation/games/shared/arcade_palette.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

class AnagramBoard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QStringList letters;
        QList<int> order;
        std::optional<AnagramSubmitResult> result;
        std::optional<QColor> tint;
        bool interactive = false;
        bool dimmed = false;
        bool operator==(const Inputs&) const = default;
    };

    AnagramBoard(ArcadePalette palette, std::function<void(int)> onTileTap, std::function<void()> onClear, QWidget* parent = nullptr);
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    // min((W − (n − 1) × 12) ÷ n, (H − 110) ÷ 1.78), clamped to 48..112; H 360 when unbounded.
    static double tileSizeFor(int n, double width, double height);
    QString caption() const;
    bool clearEnabled() const;
    QRectF tileRect(int index) const;
    QRectF slotRect(int index) const;
    QRectF clearRect() const;
    QColor resultTint() const;
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double tileSize() const;
    int tileAt(QPointF point) const;

    ArcadePalette palette_;
    std::function<void(int)> onTileTap_;
    std::function<void()> onClear_;
    Inputs inputs_;
    int pressed_ = -1;
    double opacity_ = 1;
    platform::TweenRunner* fade_ = nullptr;
};

}  // namespace app
