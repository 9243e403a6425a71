#pragma once
// The set-up page before a round: the game's tagline and how-to-play steps, the difficulty, the
// game's own options, the number of teams and the meaning question; "ابدأ" (or Enter) starts
// with the choice. The gate in front of each game shows this page until a start, then a fresh
// round built from the choice, and goes back to the page on request; the choice is stored at
// each start and offered again next time.

#include "app/presentation/games/setup/game_setup_options.h"

#include <QStackedLayout>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace app {

class GameScaffold;

class GameSetupScreen : public QWidget {
    Q_OBJECT
public:
    GameSetupScreen(const GameSetupSpec& spec, GameSetupResult initial, std::function<void(GameSetupResult)> onStart,
                    QWidget* parent = nullptr);

    const GameSetupResult& current() const { return current_; }
    void start();
    GameScaffold* scaffold() const { return scaffold_; }
    // The chip of an option ("difficulty", "players", or an option key) with that value (tests).
    QAbstractButton* chip(const QString& group, const QString& value) const;
    QAbstractButton* meaningSwitch() const { return meaning_; }
    QAbstractButton* startButton() const { return startButton_; }

private:
    void choose(const QString& group, const QString& value);
    void refresh();

    GameSetupSpec spec_;
    GameSetupResult current_;
    std::function<void(GameSetupResult)> onStart_;
    GameScaffold* scaffold_ = nullptr;
    QHash<QString, QList<QAbstractButton*>> chips_;
    QAbstractButton* meaning_ = nullptr;
    QAbstractButton* startButton_ = nullptr;
    QLabel* playersHint_ = nullptr;
    QWidget* swatches_ = nullptr;
};

class GameSetupGate : public QWidget {
    Q_OBJECT
public:
    using RoundBuilder = std::function<QWidget*(const GameSetupResult&)>;
    GameSetupGate(const GameSetupSpec& spec, RoundBuilder builder, QWidget* parent = nullptr);

    // The nearest gate at or above the widget.
    static GameSetupGate* of(QWidget* widget);
    // From a running round back to the set-up page (nothing while the page shows).
    void openSetup();
    bool isRunning() const { return round_ != nullptr; }
    int runCounter() const { return runs_; }
    QWidget* round() const { return round_; }
    GameSetupScreen* setupScreen() const { return screen_; }

private:
    void showSetup();
    void startRound(const GameSetupResult& result);

    GameSetupSpec spec_;
    RoundBuilder builder_;
    std::optional<GameSetupResult> remembered_;
    QStackedLayout* stack_ = nullptr;
    GameSetupScreen* screen_ = nullptr;
    QWidget* round_ = nullptr;
    int runs_ = 0;
};

// A game as the games hub opens it: the set-up gate around a fresh round view per start.
template <typename View>
QWidget* gatedRoundScreen(const GameSetupSpec& spec) {
    return new GameSetupGate(spec, [](const GameSetupResult& setup) -> QWidget* { return new View(setup); });
}

// The round's button back to the set-up page.
class GameSetupButton : public QWidget {
    Q_OBJECT
public:
    explicit GameSetupButton(ArcadePalette palette, QWidget* parent = nullptr);
    QAbstractButton* button() const { return button_; }

private:
    QAbstractButton* button_ = nullptr;
};

}  // namespace app
