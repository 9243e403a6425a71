#pragma once
// The small helpers every game shares: settling a round's points (and posting the round's
// revision events once they are queued), the required-roots clamp, the pool's spelling of a root,
// opening a root from a game, the unaffordable-hint text, feedback that does nothing while its
// service is missing, and game numbers in Western digits.

#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"

#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace app {

// How long the end of a round lets pending revision emits finish before the outbox posts.
inline constexpr qint64 kPendingEmitWaitMs = 3000;

// A service a round view hands to its controller: the registered one, or none.
template <typename T>
std::shared_ptr<T> findGameService() {
    return platform::tryFindShared<T>();
}

// Settles the net with GamePointsService (0 without it) and starts, without awaiting, the
// outbox flush that first waits for the round's pending revision emits.
QCoro::Task<int> settleRoundPoints(int net);
// Keeps the emit among the pending ones until it ends, however it ends.
void trackRevisionEmit(QCoro::Task<> emit);
int pendingRevisionEmitCount();

// 0 when nothing is available, else required clamped to [1, available].
int requiredRootsFor(int required, int available);
// A round's stars by the share of its goal done: all of it 3, half 2, any 1; none without a goal.
int starsForShare(int done, int goal);
// The end sheet's headline by stars: the game's own words for three and two, the shared "a good
// start" for one, and `none` below (a game whose goal has its own headline passes that for three).
QString starsHeadline(int stars, const QString& three, const QString& two, const QString& none = QStringLiteral("انتهت الجولة"));
QString canonicalGameRoot(const QString& root);
QCoro::Task<> openRootDetailFromGame(QString root);
QString hintUnaffordableMessage(int cost);
void playGameSound(GameSound sound);
void playGameHaptic(GameHaptic haptic);
QString gameNumber(qint64 n);
// A section title: the label, then its count in brackets ("جذور فاتتك (3)").
QString countedTitle(const QString& label, qint64 count);
// A signed count ("+15", "−3" with U+2212) isolated as a left-to-right run: bare in
// right-to-left text its sign lands on the number's other side.
QString gameSignedNumber(qint64 n);
// The elastic-out curve of the games' pop-ins (period 0.4): 0 at 0, overshooting, 1 at 1.
double elasticOut(double t);
// The hint that names the first letter most of the remaining roots share (on a tie the one met
// first) and how many start with it; nullopt when none remain.
std::optional<QString> leadingLetterHint(const QStringList& remaining);

}  // namespace app
