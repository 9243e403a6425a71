/*
 * Deals shuffled boards of card pairs from a ranked root list, and works out the grid that shows a
 * given number of cards at a good width. Dealing goes from tier through draw to generate; layout
 * goes from cardWidthFor through columnsFor to gridFor and depends only on the count and the
 * space.
 */
#include "app/presentation/games/engine/card_engines.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr int kMaxColumns = 6;
constexpr double kWiderBy = 1.1;

// Rounds up, so a partly filled last row counts: 7 cards in 3 columns need 3 rows.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The column count with the widest card among 2..min(count, 6) (only divisors when asked); on
// equal widths the squarer layout, then the fewer columns.
int widestColumns(int cardCount, double height, double width, bool divisorsOnly) {
    int best = -1;
    double bestWidth = -1;
    int bestSkew = 0;
    for (int c = 2; c <= std::min(cardCount, kMaxColumns); ++c) {
        if (divisorsOnly && cardCount % c != 0) continue;
        const double w = MemoryEngine::cardWidthFor(cardCount, c, height, width);
        const int skew = std::abs(c - ceilDiv(cardCount, c));
        // For 12 cards, 3 and 4 columns both have skew 1; at equal widths the strict comparison
        // keeps 3, which was tried first.
        if (best < 0 || w > bestWidth || (w == bestWidth && skew < bestSkew)) {
            best = c;
            bestWidth = w;
            bestSkew = skew;
        }
    }
    // No divisor may exist in the range: 7 cards with divisorsOnly fall back to 6 columns.
    return best < 0 ? std::min(cardCount, kMaxColumns) : best;
}

}  // namespace

MemoryConfig MemoryConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {6, 100, 900, 850};
    case GameDifficulty::hard: return {8, 80, std::nullopt, 600};
    case GameDifficulty::easy: break;
    }
    return {4, 0, 300, 1200};
}

std::optional<MemoryCard> MemoryRound::cardById(int id) const {
    for (const MemoryCard& c : cards)
        if (c.id == id) return c;
    return std::nullopt;
}

// Removes blanks and duplicates before cutting, so the size counts distinct roots. A size below 2
// is ignored and the full list returned.
QStringList MemoryEngine::tier(std::optional<int> size) const {
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& r : ranked_) {
        if (r.isEmpty() || seen.contains(r)) continue;
        seen.insert(r);
        distinct.append(r);
    }
    if (size && *size >= 2 && *size < distinct.size()) distinct.resize(*size);
    return distinct;
}

QStringList MemoryEngine::draw(const QStringList& from, int n) {
    QStringList copy = from;
    shuffleWith(copy, random_);
    if (copy.size() > n) copy.resize(std::max(n, 0));
    return copy;
}

// Asks for at least two pairs. The board may hold fewer pairs than configured when the pool is
// small, so pairCount reports the number dealt.
MemoryRound MemoryEngine::generate(const MemoryConfig& config) {
    const int n = std::max(config.pairs, 2);
    QStringList picked = draw(tier(config.tierSize), n);
    if (picked.size() < n && config.tierSize) {
        // A tier that is too small is replaced by a fresh draw from the whole list, not topped up.
        const QStringList wider = draw(tier(std::nullopt), n);
        if (wider.size() > picked.size()) picked = wider;
    }
    if (picked.size() < 2) throw GameStateError(QStringLiteral("MemoryEngine.generate: root pool yields no board"));
    MemoryRound round;
    for (int i = 0; i < picked.size(); ++i) {
        const QString meaning = meanings_.value(picked.at(i)).trimmed();
        // Pair 3 gets card ids 6 and 7. Ids are given before the shuffle, so an id is not a
        // position; use cardById.
        round.cards.append({2 * i, i, picked.at(i), meaning});
        round.cards.append({2 * i + 1, i, picked.at(i), meaning});
    }
    shuffleWith(round.cards, random_);
    round.pairCount = int(picked.size());
    return round;
}

QList<MemoryCard> MemoryEngine::cardsOfPair(const MemoryRound& round, int pairId) {
    QList<MemoryCard> out;
    for (const MemoryCard& c : round.cards)
        if (c.pairId == pairId) out.append(c);
    return out;
}

std::optional<int> MemoryEngine::hintPairId(const MemoryRound& round, const QSet<int>& matched, GameRandom& random) {
    QList<int> open;
    for (const MemoryCard& c : round.cards)
        if (!matched.contains(c.pairId)) open.append(c.pairId);
    if (open.isEmpty()) return std::nullopt;
    // Sorting makes the pick depend on which pairs are open and not on how the cards lie.
    std::sort(open.begin(), open.end());
    return open.at(random.nextInt(int(open.size())));
}

// Takes the smaller of the width the columns allow and the width the row height allows through the
// aspect. The clamp turns a space too small for its gaps into 0.
double MemoryEngine::cardWidthFor(int cardCount, int columns, double height, double width) {
    if (cardCount < 1 || columns < 1) return 0;
    const int rows = ceilDiv(cardCount, columns);
    const double columnWidth = (width - (columns - 1) * kGap) / columns;
    const double heightLimited = (height - (rows - 1) * kGap) / rows * kAspect;
    return std::clamp(std::min(columnWidth, heightLimited), 0.0, kMaxCardWidth);
}

// Prefers full rows. An uneven grid wins only if full rows make cards too narrow and it is at
// least a tenth wider: against 40 it needs 44.
int MemoryEngine::columnsFor(int cardCount, double height, double width) {
    if (cardCount < 2) return 1;
    const int divisor = widestColumns(cardCount, height, width, true);
    const double divisorWidth = cardWidthFor(cardCount, divisor, height, width);
    if (divisorWidth >= kMinCardWidth) return divisor;
    const int any = widestColumns(cardCount, height, width, false);
    const double anyWidth = cardWidthFor(cardCount, any, height, width);
    if (anyWidth >= kMinCardWidth && anyWidth >= kWiderBy * divisorWidth) return any;
    return divisor;
}

MemoryGrid MemoryEngine::gridFor(int cardCount, double height, double width) {
    const int columns = columnsFor(cardCount, height, width);
    const double w = cardWidthFor(cardCount, columns, height, width);
    return {columns, ceilDiv(std::max(cardCount, 0), std::max(columns, 1)), w, w / kAspect};
}

}  // namespace app
