#pragma once
// The letter matrix's own pieces around its board: the undo control of the title bar, the move
// pacer of the HUD (one pip per allowed move, or the infinity sign and the count), and the
// round-end sheet with its moves phrase, the roots of the solved rows and columns, the duel panel
// and the next team's action.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class ConfettiBurst;
}

namespace app {

class MatrixUndoButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 48;
    MatrixUndoButton(ArcadePalette palette, std::function<void()> onTap, QWidget* parent = nullptr);
    void setUndoEnabled(bool enabled);
    bool isUndoEnabled() const { return enabled_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    bool enabled_ = false;
};

class MatrixMovePacer : public QWidget {
    Q_OBJECT
public:
    explicit MatrixMovePacer(ArcadePalette palette, QWidget* parent = nullptr);
    void setMoves(int used, int allowed, bool unlimited);
    QString label() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, 24}; }
    // The pacer's size before it is scaled into the HUD.
    QSize naturalSize() const;
    // A pip's colour as drawn now: each follows a move (or the last two moves turning red) over
    // 240 ms; a new allowance shows at once.
    static constexpr qint64 kPipMs = 240;
    QColor pipColourShown(int index) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor pipColour(int index) const;
    ArcadePalette palette_;
    int used_ = 0, allowed_ = 0;
    bool unlimited_ = true;
    LookFader* looks_ = nullptr;
    QList<ColourFade> pips_;
};

class MatrixRoundEndSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConfettiMs = 1400;
    struct Inputs {
        bool solved = false;
        int score = 0;
        int stars = 0;
        bool isNewBest = false;
        int movesUsed = 0;
        int maxMoves = 0;
        bool unlimited = false;
        int solvedColumns = 0;
        QStringList rowRoots;
        QStringList columnRoots;
        bool canRetry = false;
        std::optional<QString> meaningLine;
        std::optional<QString> duelLine;
        QList<int> balances;
        std::optional<QString> nextTeamName;
        std::function<void()> onNextTeam;
        std::function<void()> onNewRound;
        std::function<void()> onRetry;
    };
    MatrixRoundEndSheet(ArcadePalette palette, Inputs inputs, QWidget* parent = nullptr);
    static QString movesPhrase(int used, int allowed, bool unlimited);
    static QString headlineFor(bool solved, int stars);
    QString headline() const;
    QStringList texts() const;
    QAbstractButton* primaryButton() const { return primary_; }
    QAbstractButton* secondaryButton() const { return secondary_; }
    bool firesConfetti() const { return inputs_.solved; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Inputs inputs_;
    QLabel* headline_ = nullptr;
    QAbstractButton* primary_ = nullptr;
    QAbstractButton* secondary_ = nullptr;
    platform::ConfettiBurst* confetti_ = nullptr;
    bool fired_ = false;
};

}  // namespace app
