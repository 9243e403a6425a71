#pragma once
// The anagram game's page: the set-up gate, then a round view that owns an anagram round: the guess
// prompt over a dimmed board, the HUD with the redeal control, the found anagrams, the keyboard
// map and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"

#include <QWidget>

class QKeyEvent;
class QLabel;

namespace app {

class AnagramBoard;
class AnagramGameController;
struct GameSetupResult;

// The anagram key map: guesses 3 to 6 while guessing; letters, Backspace and Escape (only with a
// selection) while playing.
GameKeyResult anagramGameScreenOnAnagramKey(AnagramGameController& controller, const QKeyEvent& event);

class AnagramRoundView : public RoundViewOf<AnagramGameController> {
    Q_OBJECT
public:
    explicit AnagramRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    AnagramBoard* board() const { return board_; }
    QWidget* guessPrompt() const { return prompt_; }
    QLabel* guessClock() const { return clock_; }
    QList<QWidget*> guessChips() const { return chips_; }
    QWidget* redealButton() const { return redeal_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    bool showsExtraInfo() const override;
    int progressTotal() const override;
    std::optional<QString> progressLabel() const override;
    int roundLimitSeconds() const override;

private:
    AnagramBoard* board_ = nullptr;
    QWidget* prompt_ = nullptr;
    QLabel* clock_ = nullptr;
    QList<QWidget*> chips_;
    QWidget* redeal_ = nullptr;
};

}  // namespace app
