#pragma once
// The root grid's board: the letters in a square, the traced cells lit in the game's colours (the
// team's glow on turn, green or red for a verdict), the trail through them (on to the pointer while
// a trace is under way) and each new grid's diagonal entrance. It keeps no rule of the game: the
// controller decides which cell joins the path.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/shared/cell_trace_board.h"

#include <optional>

namespace app {

class LetterGrid : public CellTraceBoard {
    Q_OBJECT
public:
    static constexpr double kGap = 8;

    LetterGrid(ArcadePalette palette, std::function<void(int)> onCellEntered, std::function<void()> onTraceEnd,
               QWidget* parent = nullptr);

    struct Inputs {
        QStringList letters;
        int width = 4;
        QList<int> lit;
        std::optional<GridSubmitResult> result;
        std::optional<QColor> tint;
        bool operator==(const Inputs&) const = default;
    };
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return in_; }

    // The colour of the trail's glow: the verdict's, else the team's, else the accent.
    QColor glowColor() const;

protected:
    QString cellLetter(int i) const override { return in_.letters.value(i); }
    bool cellOnPath(int i) const override { return in_.lit.contains(i); }
    void paintEvent(QPaintEvent* e) override;

private:
    QColor resultColor() const;
    ArcadePalette palette_;
    Inputs in_;
};

}  // namespace app
