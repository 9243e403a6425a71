/*
 * Deals a shuffled set of root cards, each flagged as occurring in the Quran or not, and words
 * hints about the cards still left. A deal narrows the Quranic list to a tier, picks a near-even
 * split, samples each side, then mixes them. Dealing draws from the shared random source, so the
 * order of the draws affects the result.
 */
#include "app/presentation/games/engine/quranic_sort_engine.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <algorithm>

namespace app {

namespace {

constexpr int kDrawsPerRoot = 40;

}  // namespace

int QuranicSortRound::quranicCount() const {
    return int(std::count_if(cards.cbegin(), cards.cend(), [](const QuranicCard& c) { return c.inQuran; }));
}

// The tier is a prefix, so the order of quranic_ decides which roots a smaller tier keeps; zero or
// an oversized value means the whole list.
QStringList QuranicSortEngine::tierOf(const QuranicSortConfig& config) const {
    if (config.tierSize > 0 && config.tierSize < quranic_.size()) return quranic_.mid(0, config.tierSize);
    return quranic_;
}

// Inclusive range for the Quranic count: 4 gives 2..2, 7 gives 3..4, 8 gives 3..5.
std::pair<int, int> QuranicSortEngine::bandFor(int n) {
    if (n < 6) return {n / 2, (n + 1) / 2};
    if (n % 2 == 0) return {n / 2 - 1, n / 2 + 1};
    return {n / 2, n / 2 + 1};
}

int QuranicSortEngine::balancedQuranicCount(int n, const QStringList& tier) {
    const auto [bandLow, bandHigh] = bandFor(n);
    // A short non-Quranic list pushes the minimum up: for n = 10 with 3 such roots, the band 4..6
    // becomes low 7, high 6, and 7 is returned if the tier has that many.
    const int low = std::max(bandLow, n - int(nonQuranic_.size()));
    const int high = std::min(bandHigh, int(tier.size()));
    if (low < high) return low + random_.nextInt(high - low + 1);
    return std::min(low, int(tier.size()));
}

QStringList QuranicSortEngine::sample(const QStringList& list, int k) {
    if (k <= 0 || list.isEmpty()) return {};
    if (k >= list.size()) return shuffled(list, random_);
    QStringList out;
    // Repeats are redrawn; the cap guarantees an end, so fewer than k roots may come back.
    for (int draw = 0; draw < kDrawsPerRoot * k && out.size() < k; ++draw) {
        const QString& r = list.at(random_.nextInt(int(list.size())));
        if (!out.contains(r)) out << r;
    }
    return out;
}

QuranicSortRound QuranicSortEngine::generate(const QuranicSortConfig& config, int count) {
    if (!canDeal()) throw GameStateError(QStringLiteral("QuranicSortEngine.generate: a side of the deal is empty"));
    const QStringList tier = tierOf(config);
    const int n = std::max(count, 0);
    const QStringList quranic = sample(tier, balancedQuranicCount(n, tier));
    // Sized from the roots actually drawn, so a short Quranic sample is filled from this side.
    const QStringList others = sample(nonQuranic_, n - int(quranic.size()));
    QuranicSortRound round;
    for (const QString& r : quranic) round.cards << QuranicCard{r, true};
    for (const QString& r : others) round.cards << QuranicCard{r, false};
    shuffleWith(round.cards, random_);
    return round;
}

QString QuranicSortEngine::hintFor(const QList<QuranicCard>& remaining) {
    // Must come first, since an empty list would also satisfy q == 0.
    if (remaining.isEmpty()) return QStringLiteral("لم يتبقَّ شيء — أحسنت!");
    const int q = int(std::count_if(remaining.cbegin(), remaining.cend(), [](const QuranicCard& c) { return c.inQuran; }));
    if (q == 0) return QStringLiteral("لم يرد أيٌّ من الجذور المتبقية في القرآن");
    if (q == remaining.size()) return QStringLiteral("كل الجذور المتبقية وردت في القرآن");
    return QStringLiteral("من بين ") + arabicCount(remaining.size(), nouns::remainingRoot(), ArabicCase::genitive) + QStringLiteral("، ") +
           QString::number(q) +
           QStringLiteral(" وردت في القرآن");
}

}  // namespace app
