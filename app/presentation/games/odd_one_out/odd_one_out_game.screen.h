#pragma once
// The odd-one-out page: the set-up gate, then a round view that owns one odd-one-out round: the
// HUD, the banner that reveals the verdict and the relation, the board of roots, the move-on
// button, the digit and Enter keys and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QWidget>

class QGraphicsOpacityEffect;
class QKeyEvent;

namespace app {

class GameButton;
class OddOneOutGameController;
class OddOptionBoard;
class RelationBanner;
struct GameSetupResult;

// Digits pick (or, on a revealed board, explain) the numbered tile; Enter or Space moves on once
// the question is answered; everything else is passed on.
GameKeyResult oddOneOutGameScreenOnKey(OddOneOutGameController& controller, const QKeyEvent& event);

class OddOneOutRoundView : public RoundViewOf<OddOneOutGameController> {
    Q_OBJECT
public:
    explicit OddOneOutRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    OddOptionBoard* board() const { return board_; }
    RelationBanner* banner() const { return banner_; }
    GameButton* nextButton() const { return next_; }
    // How far "السؤال التالي" is shown now: it comes and goes over 220 ms.
    static constexpr qint64 kNextMs = 220;
    double nextOpacityShown() const { return nextShown_.at(); }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    int progressTotal() const override;
    std::optional<QString> progressLabel() const override;
    bool hintsOpen() const override;

private:
    QWidget* stage_ = nullptr;
    OddOptionBoard* board_ = nullptr;
    RelationBanner* banner_ = nullptr;
    GameButton* next_ = nullptr;
    QGraphicsOpacityEffect* nextOpacity_ = nullptr;
    LookFader* nextFader_ = nullptr;
    LookFade nextShown_{0};
};

}  // namespace app
