#pragma once
// The word wheel game's page: the set-up gate, then a round view that owns a wheel round: the HUD
// with the early end in bonus time, the goal's progress, the letter wheel (played by pointer
// alone: the wheel has no key map) and the game's own round-end sheet with confetti.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_round.view.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace platform {
class ConfettiBurst;
}

namespace app {

class ArcadeConfetti;
class CircleGameController;
class LetterWheel;
struct GameSetupResult;

// The word wheel's own round-end sheet on the shared inputs: the headline by stars, the team board,
// the meaning score line, the violet score panel, the balance, badges, the found and missed roots,
// the solutions button and "إنهاء" beside "جولة جديدة".
class CircleRoundEndSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConfettiMs = 1400;
    explicit CircleRoundEndSheet(GameResultInputs inputs, QWidget* parent = nullptr);
    QString headline() const;
    bool firesConfetti() const;
    platform::ConfettiBurst* confetti() const;
    QWidget* newRoundButton() const { return newRound_; }
    QStringList sectionTitles() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    GameResultInputs inputs_;
    QLabel* headline_ = nullptr;
    ArcadeConfetti* confetti_ = nullptr;
    QWidget* newRound_ = nullptr;
    QStringList sections_;
    bool fired_ = false;
};

class CircleRoundView : public GoalRoundViewOf<CircleGameController> {
    Q_OBJECT
public:
    explicit CircleRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    LetterWheel* wheel() const { return wheel_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;

private:
    LetterWheel* wheel_ = nullptr;
};

}  // namespace app
