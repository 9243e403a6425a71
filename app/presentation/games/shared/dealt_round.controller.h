#pragma once
// The layers a round controller is made of besides the round's life: the engine the game builds,
// with no hint sentences or review paths unless the game has them (EngineRoundOf), the deal
// it keeps as one optional round (DealtRoundOf) and the level chosen at set-up as an observable
// (LevelledRound), with the rules of that level (ConfiguredRound). A game stacks the ones it
// has, e.g. `LevelledRound<DealtRoundOf<MemoryEngine, MemoryRound>>`.

#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_round.controller.h"

#include <memory>
#include <optional>

namespace app {

template <class Engine>
class EngineRoundOf : public GameRoundController {
protected:
    using GameRoundController::GameRoundController;
    bool hasEngine() const override { return engine_ != nullptr; }
    // No hint sentence, nothing to say when no hint is left and no board path of a review root,
    // unless the game has them.
    std::optional<QString> hintSentence() override { return std::nullopt; }
    QString nothingLeftMessage() const override { return {}; }
    QList<int> solutionPathFor(const QString&) const override { return {}; }
    std::unique_ptr<Engine> engine_;
};

template <class Engine, class Round>
class DealtRoundOf : public EngineRoundOf<Engine> {
public:
    platform::Rx<std::optional<Round>> round;
    bool hasDeal() const override { return round.peek().has_value(); }

protected:
    using EngineRoundOf<Engine>::EngineRoundOf;
};

template <class Base>
class LevelledRound : public Base {
public:
    platform::Rx<GameDifficulty> difficulty{GameDifficulty::easy};
    void configure(const GameSetupResult& setup) override {
        Base::configure(setup);
        difficulty = setup.difficulty;
    }

protected:
    using Base::Base;
};

// A levelled round whose rules are its level's Config (Config::of), the round clock among them.
template <class Base, class Config>
class ConfiguredRound : public LevelledRound<Base> {
public:
    Config config() const { return Config::of(this->difficulty.peek()); }

protected:
    using LevelledRound<Base>::LevelledRound;
    int roundLengthSeconds() const override { return config().durationSeconds; }
};

}  // namespace app
