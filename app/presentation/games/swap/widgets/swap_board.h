#pragma once
// The letter swap board: the pattern row (two fixed letters and the blank slot, which shows the
// tapped letter in the colour of its verdict) and the alphabet pad, whose tiles light up green
// for found letters, take the verdict's colour while it shows, dim after a wrong tap and are
// struck through and faded once a hint rules them out. Both read right to left.

#include "app/presentation/games/engine/swap_engine.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace app {

// The colour of a verdict: green accepted, gold found before or none, red no root.
QColor swapResultColor(std::optional<SwapTapResult> result);

class SwapPatternRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlotWidth = 66;
    static constexpr int kSlotHeight = 78;
    static constexpr int kSlotSide = 5;
    static constexpr qint64 kFadeMs = 180;
    static constexpr qint64 kDecorationMs = 200;

    explicit SwapPatternRow(ArcadePalette palette, QWidget* parent = nullptr);
    void setInputs(const std::array<QString, 3>& pattern, int varyingIndex, const QString& filled, std::optional<SwapTapResult> result,
                   std::optional<QColor> turnColor);
    QString blankText() const;
    QColor blankColor() const { return swapResultColor(result_); }
    // The blank slot's decoration as drawn now: its colour, and how filled it is (0 empty, 1
    // holding a letter); both follow a change over 200 ms.
    QColor blankColourShown() const { return blankColour_.at(); }
    double blankFilledShown() const { return blankFilled_.at(); }
    // Where a slot stands (slot 0, the pattern's first letter, at the right).
    QRectF slotRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    std::array<QString, 3> pattern_;
    int varying_ = 0;
    QString filled_;
    std::optional<SwapTapResult> result_;
    std::optional<QColor> turn_;
    QString previousText_;
    QColor previousColor_;
    LookFader* looks_ = nullptr;
    LookFade textFade_{1};
    ColourFade blankColour_;
    LookFade blankFilled_{0};
};

struct AlphabetPadInputs {
    QStringList letters;
    QSet<QString> solved;
    QSet<QString> wrong;
    QSet<QString> ruledOut;
    QString tapped;
    std::optional<SwapTapResult> result;
    QString highlighted;
    bool enabled = false;
};

class AlphabetPad : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kMinColumns = 5;
    static constexpr int kMaxColumns = 7;
    static constexpr double kMinTile = 48;
    static constexpr double kMaxTile = 78;

    struct Grid {
        int columns = 0;
        int rows = 0;
        double side = 0;
        bool operator==(const Grid&) const = default;
    };
    static Grid gridFor(double width, double height, int letters);

    AlphabetPad(ArcadePalette palette, std::function<void(QString)> onTap, QWidget* parent = nullptr);
    void setInputs(const AlphabetPadInputs& inputs);
    const AlphabetPadInputs& inputs() const { return inputs_; }
    QList<QAbstractButton*> tiles() const;
    // A tile's colour as drawn now: it follows its flags over 200 ms.
    QColor tileColourShown(int index) const;
    Grid grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void arrange();
    ArcadePalette palette_;
    std::function<void(QString)> onTap_;
    QWidget* surface_ = nullptr;
    QList<QAbstractButton*> tiles_;
    AlphabetPadInputs inputs_;
    Grid grid_;
};

}  // namespace app
