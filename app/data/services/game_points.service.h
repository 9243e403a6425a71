#pragma once
// The player's balance of game points for this run: the running total and the net of the last
// settled round. Nothing is stored; the account's total comes back from the server through
// adoptAccountTotal.

#include "platform/registry/rx.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace platform {
class Registry;
}

namespace app {

class GamePointsService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    platform::Rx<int> totalPoints{0};
    platform::Rx<int> lastRoundPoints{0};

    static GamePointsService& to();

    // The net becomes the last round's points and is added to the total (a negative net lowers
    // it); returns the new total.
    QCoro::Task<int> settleRound(int net);
    void adoptAccountTotal(int total) { totalPoints = total; }
    // At a sign-out: the balance was the account's, so the next player starts from nothing.
    void forgetAccount() {
        totalPoints = 0;
        lastRoundPoints = 0;
    }
};

// Registers the games balance and the day's ledger (over the registered storage), made again
// when looked up after removal; the balance at once, for the route whose binding registers it
// (the game pages over that route come and go, the balance stays), the ledger at first lookup.
void registerGamePointsAndLedger(platform::Registry& registry);

}  // namespace app
