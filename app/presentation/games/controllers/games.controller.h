#pragma once
// The games hub's state: each game's stored score summary, opening a game (only with the offline
// database, which the games draw their roots from) and the hub's refresh, which every caller
// that arrives while it runs shares.

#include "app/data/services/game_scores.service.h"
#include "app/presentation/games/games_registry.h"
#include "app/infrastructure/utils/single_flight.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

namespace app {

class RootPoolService;

class GamesController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kZoomMs = 320;
    static inline const QString kNoDatabaseMessage = QStringLiteral("الألعاب تتطلب قاعدة البيانات المحلية وغير متاحة حاليًا");

    // Either may be null: no pool loads nothing, no scores service reads no scores.
    GamesController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores);
    ~GamesController() override;
    static GamesController* to();

    // Game id to its stored summary; a game never played has no key.
    platform::RxMap<QString, GameScoreSummary> scores;

    void onInit() override;

    void refreshScores();
    // Completes once the game's page is closed.
    QCoro::Task<> openGame(GameInfo game, QString source = QStringLiteral("games_hub"));
    // Joins the refresh that runs, else starts one; its failure reaches every caller of that run.
    QCoro::Task<> refreshHub();
    bool isRefreshingHub() const { return hubRefresh_.isRunning(); }

private:
    // A task cannot carry an exception_ptr itself.
    struct HubOutcome {
        std::exception_ptr error;
    };
    QCoro::Task<HubOutcome> reloadHub();

    std::shared_ptr<RootPoolService> pool_;
    std::shared_ptr<GameScoresService> scores_;
    SingleFlight<HubOutcome> hubRefresh_;
};

}  // namespace app
