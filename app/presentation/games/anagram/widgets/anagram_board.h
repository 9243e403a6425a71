#pragma once
// The anagram deal: a caption, the slots that spell the word being built, the row of letter
// tiles (numbered in the order pressed) and the clear control. It only draws its inputs and
// reports taps; the screen rebuilds it from the round's state.

#include "app/presentation/games/engine/anagram_engine.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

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
    // The looks as drawn now: how chosen a tile is (0 plain, 1 in the order) and its scale (0.94
    // while pressed), how filled a slot is, the colour of a slot's or a chosen tile's tint, and
    // the caption's opacity. Each change blends over its time; a new deal shows at once.
    double tileChosen(int index) const;
    double tileScale(int index) const;
    double slotFill(int index) const;
    QColor slotTint(int index) const;
    QColor tileTint(int index) const;
    double captionOpacity() const { return caption_.coming(); }
    static constexpr qint64 kLookMs = 200;
    static constexpr qint64 kPressMs = 90;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double tileSize() const;
    int tileAt(QPointF point) const;
    void setPressed(int index);
    // Where each tile and slot is bound now.
    void retargetLooks(bool animated);
    struct TileLook {
        LookFade chosen;
        LookFade scale{1};
        ColourFade tint;
        int place = -1;  // its last place in the order, kept while it fades out
    };
    struct SlotLook {
        LookFade fill;
        ColourFade tint;
        QString letter;  // kept while an emptied slot fades out
    };

    ArcadePalette palette_;
    std::function<void(int)> onTileTap_;
    std::function<void()> onClear_;
    Inputs inputs_;
    int pressed_ = -1;
    double opacity_ = 1;
    platform::TweenRunner* fade_ = nullptr;
    LookFader* looks_ = nullptr;
    QList<TileLook> tiles_;
    QList<SlotLook> slots_;
    TextFade caption_;
};

}  // namespace app
