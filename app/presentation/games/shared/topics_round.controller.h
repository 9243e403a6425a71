#pragma once
// A deal made from the root topics (the anagram's classes, the letter swap's families): the topics
// load with the round's data, and the engine is built over the game's material out of them.

#include "app/data/services/root_topics.service.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <QList>

#include <memory>

namespace app {

template <class Engine, class Round, class Material>
class TopicsRoundOf : public DealtRoundOf<Engine, Round> {
protected:
    TopicsRoundOf(QString gameId, std::shared_ptr<RootPoolService> pool, std::shared_ptr<RootTopicsService> topics,
                  std::shared_ptr<GameScoresService> scores, QObject* parent)
        : DealtRoundOf<Engine, Round>(std::move(gameId), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent),
          topics_(std::move(topics)) {}

    // The engine's material out of the loaded topics; none leaves the page in its error state.
    virtual QList<Material> materialFrom(const RootTopicsService& topics) const = 0;

    QCoro::Task<bool> loadGameData() override {
        if (!topics_) co_return false;
        QCoro::Task<bool> loading = topics_->ensureLoaded();
        const bool loaded = co_await std::move(loading);
        co_return loaded;
    }
    bool buildEngine() override {
        QList<Material> material = materialFrom(*topics_);
        if (material.isEmpty()) return false;
        this->engine_ = std::make_unique<Engine>(std::move(material), this->random);
        return true;
    }

    std::shared_ptr<RootTopicsService> topics_;
};

}  // namespace app
