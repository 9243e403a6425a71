#pragma once
// The guess-the-root page: it owns the match controller for as long as it shows, and shows the
// view of the current phase in one of two worlds: the set-up world on the game page (how to play,
// the match settings, the results and the review), and the round world on the playing team's
// coloured stage without a title bar (turn intro, countdown, play and round end).

#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QKeyEvent;
class QLineEdit;
class QStackedLayout;

namespace app {

class GameScaffold;
class PlayStage;
class TurnCountdownView;

// The keys of each phase; Escape leaves the page in every phase.
GameKeyResult guessRootGameScreenOnKey(GuessRootGameController& controller, const QKeyEvent& event, const std::function<void()>& leave);

class GuessRootGameScreen : public QWidget {
    Q_OBJECT
public:
    explicit GuessRootGameScreen(QWidget* parent = nullptr);
    ~GuessRootGameScreen() override;

    GuessRootGameController* controller() const { return controller_.get(); }
    const QString& tag() const { return tag_; }
    QLineEdit* nameField(int team) const { return names_.at(std::clamp(team, 0, 3)); }
    // The view of the current phase (tests).
    QWidget* phaseView() const { return view_; }
    bool inRoundWorld() const;
    GameScaffold* scaffold() const { return scaffold_; }
    GameKeyResult handleKey(const QKeyEvent& event);

private:
    void rebuild();
    QWidget* buildSetupView(GuessRootPhase phase);
    QWidget* buildRoundView(GuessRootPhase phase);
    QWidget* howToPlayStep();
    QWidget* matchSettingsStep();
    void leave();
    void keepNameFields();

    QString tag_;
    std::shared_ptr<GuessRootGameController> controller_;
    std::array<QLineEdit*, 4> names_{};
    QWidget* nameKeeper_ = nullptr;
    QStackedLayout* worlds_ = nullptr;
    GameScaffold* scaffold_ = nullptr;
    QStackedLayout* setupPages_ = nullptr;
    GameKeyboardScope* roundScope_ = nullptr;
    QStackedLayout* roundPages_ = nullptr;
    QPointer<QWidget> view_;
    PlayStage* stage_ = nullptr;
    TurnCountdownView* countdown_ = nullptr;
    // What the current view was built from, so that a rebuild happens only when it changes.
    QString builtKey_;
    // The set-up step on show (1 or 2), 0 for the other phases.
    int shownStep_ = 0;
};

}  // namespace app
