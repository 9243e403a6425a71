/*
 * Helpers that games call to settle points, look up roots, play feedback and word short messages.
 * Services come from the registry at each call, and a missing one leaves a plain fallback: a total
 * of 0, the root unchanged, no sound. Revision emits given to trackRevisionEmit are counted in one
 * shared PendingEmits until they end. settleRoundPoints uses that set to hold back the outbox
 * flush until the emits then running are done or the wait limit is reached.
 */
#include "app/presentation/games/shared/game_helpers.h"

#include "app/data/services/game_points.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/roots/roots.open.h"
#include "platform/async/bounded.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The revision emits of meaning questions still running, in the order they began.
class PendingEmits : public QObject {
    Q_OBJECT
public:
    // Never deleted, so a detached emit that ends late in shutdown still finds it.
    static PendingEmits& instance() {
        static PendingEmits* pending = new PendingEmits;
        return *pending;
    }
    quint64 add() {
        // Ids count up from 1 and are not reused, so an old snapshot cannot match a later emit.
        const quint64 id = ++next_;
        ids_.insert(id);
        return id;
    }
    void finish(quint64 id) {
        // Signals only when the id was still in the set; finishing it twice wakes nobody.
        if (ids_.remove(id)) emit finished();
    }
    QSet<quint64> snapshot() const { return ids_; }
    bool anyOf(const QSet<quint64>& ids) const { return ids_.intersects(ids); }
    int count() const { return int(ids_.size()); }

signals:
    void finished();

private:
    QSet<quint64> ids_;
    quint64 next_ = 0;
};

// The signal fires for any emit, so the set is tested again after each one: waiting for 3 and 4,
// the end of 5 just loops. The ids are taken by value because a reference could dangle once the
// coroutine is suspended.
QCoro::Task<> waitForAll(QSet<quint64> ids) {
    auto& pending = PendingEmits::instance();
    while (pending.anyOf(ids)) co_await qCoro(&pending, &PendingEmits::finished);
}

QCoro::Task<> flushAfterPendingEmits() {
    // A copy taken before the first wait, so emits that begin later do not prolong it.
    const QSet<quint64> waiting = PendingEmits::instance().snapshot();
    if (!waiting.isEmpty()) {
        try {
            QCoro::Task<> all = waitForAll(waiting);
            QCoro::Task<bool> bounded = platform::boundedBy(std::move(all), kPendingEmitWaitMs);
            // The result is not looked at: whether the emits ended or time ran out, the flush
            // follows.
            co_await std::move(bounded);
        } catch (...) {
            // A failing emit ends the wait; the flush goes on.
        }
    }
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<RevisionOutboxService>()) co_return;
    // Holding the shared pointer keeps the service alive across the co_await.
    std::shared_ptr<RevisionOutboxService> outbox = registry.findShared<RevisionOutboxService>();
    QCoro::Task<> flushing = outbox->flush();
    co_await std::move(flushing);
}

}  // namespace

QCoro::Task<int> settleRoundPoints(int net) {
    auto& registry = platform::Registry::instance();
    int total = 0;
    if (registry.isRegistered<GamePointsService>()) {
        std::shared_ptr<GamePointsService> points = registry.findShared<GamePointsService>();
        QCoro::Task<int> settling = points->settleRound(net);
        total = co_await std::move(settling);
    }
    // Not awaited, so the total is returned without waiting for the emits or the flush. If
    // settleRound throws, this line is not reached.
    if (registry.isRegistered<RevisionOutboxService>()) flushAfterPendingEmits();
    co_return total;
}

void trackRevisionEmit(QCoro::Task<> emitTask) {
    // Registered before the task is handed over, so a round settled right after this call already
    // waits for it.
    const quint64 id = PendingEmits::instance().add();
    // The task and id are parameters, not captures: parameters live in the coroutine's frame,
    // while captures would go with the temporary lambda at the first suspension.
    platform::detach([](QCoro::Task<> task, quint64 id) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            // The result of an emit reaches nobody.
        }
        // Reached after a failed emit too; otherwise the id would stay in the set and hold up
        // later flushes until their limit.
        PendingEmits::instance().finish(id);
    }(std::move(emitTask), id));
}

int pendingRevisionEmitCount() { return PendingEmits::instance().count(); }

// Asking for 5 with 3 available gives 3; asking for 0 with 3 available gives 1.
int requiredRootsFor(int required, int available) {
    if (available <= 0) return 0;
    return std::clamp(required, 1, available);
}

int starsForShare(int done, int goal) {
    if (goal <= 0) return 0;
    if (done >= goal) return 3;
    // Doubling avoids rounding the half down: with a goal of 7, 4 done earns two stars (8 >= 7)
    // and 3 done earns one.
    if (done * 2 >= goal) return 2;
    return done >= 1 ? 1 : 0;
}

QString starsHeadline(int stars, const QString& three, const QString& two, const QString& none) {
    switch (stars) {
    case 3: return three;
    case 2: return two;
    case 1: return QStringLiteral("بداية جيدة");
    default: return none;
    }
}

QString canonicalGameRoot(const QString& root) {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<RootPoolService>()) return root;
    return registry.find<RootPoolService>()->canonicalRoot(root);
}

QCoro::Task<> openRootDetailFromGame(QString root) {
    const QString canonical = canonicalGameRoot(root);
    QCoro::Task<> opening = openRootDetails(canonical, WordCategory::root);
    co_await std::move(opening);
}

QString hintUnaffordableMessage(int cost) {
    return QStringLiteral("رصيد الفريق لا يكفي — هذه المساعدة تكلّف ") + arabicCount(cost, nouns::point(), ArabicCase::accusative);
}

void playGameSound(GameSound sound) {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<GameSoundService>()) return;
    registry.find<GameSoundService>()->play(sound);
}

void playGameHaptic(GameHaptic haptic) {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<GameHapticsService>()) return;
    registry.find<GameHapticsService>()->play(haptic);
}

// QString::number ignores the locale, so 1234 comes out in the digits 0 to 9 with no separators.
QString gameNumber(qint64 n) { return QString::number(n); }

QString countedTitle(const QString& label, qint64 count) { return label + QStringLiteral(" (") + gameNumber(count) + QStringLiteral(")"); }

// The isolate marks U+2066 and U+2069 keep the sign to the left of the digits inside right-to-left
// text. The sign is written separately, so -5 shows a true minus (U+2212) and 0 shows as +0.
QString gameSignedNumber(qint64 n) {
    const QChar sign = n < 0 ? QChar(0x2212) : QLatin1Char('+');
    return QString(QChar(0x2066)) + sign + gameNumber(n < 0 ? -n : n) + QChar(0x2069);
}

std::optional<QString> leadingLetterHint(const QStringList& remaining) {
    if (remaining.isEmpty()) return std::nullopt;
    // Letters in order of first appearance, since QHash has no fixed order. Only a strictly higher
    // count replaces the choice below, so a tie goes to the letter met first.
    QStringList order;
    QHash<QString, int> counts;
    for (const QString& r : remaining) {
        const QString first = r.left(1);
        if (!counts.contains(first)) order << first;
        ++counts[first];
    }
    QString letter = order.first();
    for (const QString& l : order)
        if (counts.value(l) > counts.value(letter)) letter = l;
    const int n = counts.value(letter);
    // The verb agrees with the count: singular for 1, dual for 2, and the third form beyond that.
    const QString verb = n == 1 ? QStringLiteral(" يبدأ") : n == 2 ? QStringLiteral(" يبدآن") : QStringLiteral(" تبدأ");
    return QStringLiteral("يتبقّى ") + arabicCount(n, nouns::root()) + verb + QStringLiteral(" بحرف «") + letter + QStringLiteral("»");
}

// A sine that fades out around 1: t = 0.1 gives 1 and t = 0.2 overshoots to 1.25. At t = 1 the
// formula would still be about 0.001 too high, so the end is returned exactly.
double elasticOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const double period = 0.4;
    return std::pow(2.0, -10 * t) * std::sin((t - period / 4) * 2 * M_PI / period) + 1;
}

}  // namespace app

#include "game_helpers.moc"
#include <QHash>
