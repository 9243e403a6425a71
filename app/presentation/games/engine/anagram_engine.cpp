/*
 * Builds anagram classes from groups of roots, deals rounds from them, and judges and hints at the
 * player's words. playableClasses yields classes in the form that generate picks from, and a round
 * pairs shuffled letter tiles with the roots they can spell. generate remembers the last class
 * dealt; the remaining methods work from their arguments alone, with wordForOrder and orderFor
 * converting between tile positions and words.
 */
#include "app/presentation/games/engine/anagram_engine.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <QHash>

#include <algorithm>

namespace app {

namespace {

// A limit is needed because six roots of three different letters use up the 3 * 2 * 1 = 6 orders,
// and no shuffle could then avoid an answer.
constexpr int kLayoutShuffles = 16;

// Two roots get the same key exactly when they have the same letters equally often: "cab" and
// "bca" both give "abc".
QString sortedLetters(const QString& root) {
    QString key = root;
    std::sort(key.begin(), key.end(), [](QChar a, QChar b) { return a.unicode() < b.unicode(); });
    return key;
}

// The sorted-letter key the most roots share; on equal counts the first key to reach the count.
QString classSignature(const QStringList& roots) {
    QHash<QString, int> counts;
    QString best;
    int bestCount = 0;
    for (const QString& root : roots) {
        const QString key = sortedLetters(root);
        const int count = ++counts[key];
        if (count > bestCount) {
            bestCount = count;
            best = key;
        }
    }
    return best;
}

// Prefers classes of 3 to 6 roots, then larger ones, then those of the greatest size present.
// Sizes 2, 2 and 1 yield both classes of 2; an empty list yields an empty pool.
QList<AnagramClass> poolFor(const QList<AnagramClass>& classes) {
    QList<AnagramClass> pool;
    for (const AnagramClass& c : classes)
        if (c.roots.size() >= 3 && c.roots.size() <= 6) pool.append(c);
    if (!pool.isEmpty()) return pool;
    for (const AnagramClass& c : classes)
        if (c.roots.size() >= 3) pool.append(c);
    if (!pool.isEmpty()) return pool;
    qsizetype largest = 0;
    for (const AnagramClass& c : classes) largest = std::max(largest, c.roots.size());
    for (const AnagramClass& c : classes)
        if (c.roots.size() == largest) pool.append(c);
    return pool;
}

}  // namespace

// A group gives at most one class, made of its three-letter roots with the commonest key. Repeated
// roots count towards that key but enter the class once, so "abc", "bca", "abc" has two members
// and is dropped.
QList<AnagramClass> AnagramEngine::playableClasses(const QList<RootTopicGroup>& groups) {
    QList<AnagramClass> out;
    for (const RootTopicGroup& group : groups) {
        QStringList three;
        for (const QString& root : group.roots)
            if (root.size() == 3) three.append(root);
        if (three.isEmpty()) continue;
        const QString signature = classSignature(three);
        QStringList members;
        for (const QString& root : three)
            if (sortedLetters(root) == signature && !members.contains(root)) members.append(root);
        if (members.size() >= 3) out.append({group.id, group.name, members});
    }
    return out;
}

AnagramRound AnagramEngine::generate() {
    QList<AnagramClass> pool = poolFor(classes_);
    if (pool.isEmpty()) throw GameStateError(QStringLiteral("AnagramEngine.generate: no anagram class to deal"));
    if (lastClassId_) {
        QList<AnagramClass> others;
        for (const AnagramClass& c : pool)
            if (c.id != *lastClassId_) others.append(c);
        // If the last class is the only one in the pool it is dealt again.
        if (!others.isEmpty()) pool = others;
    }
    const AnagramClass& chosen = pool.at(random_.nextInt(int(pool.size())));
    lastClassId_ = chosen.id;
    // Any root would do for the tiles, as the roots of a class share their letters.
    return {layOutLetters(chosen.roots.first(), random_, chosen.roots), chosen.roots};
}

// Shuffles until the tiles do not spell an answer. After kLayoutShuffles tries the last order
// stands, even if it is one.
QStringList AnagramEngine::layOutLetters(const QString& root, GameRandom& random, const QStringList& answers) {
    QStringList tiles = lettersOf(root);
    if (tiles.size() < 2) return tiles;
    for (int i = 0; i < kLayoutShuffles; ++i) {
        shuffleWith(tiles, random);
        if (!answers.contains(tiles.join(QString()))) break;
    }
    return tiles;
}

AnagramSubmitResult AnagramEngine::evaluate(const RootSet& found, const QStringList& answers, const QString& word) {
    if (!answers.contains(word)) return AnagramSubmitResult::notARoot;
    if (found.contains(word)) return AnagramSubmitResult::alreadyFound;
    return AnagramSubmitResult::accepted;
}

// Positions outside the tiles are skipped.
QString AnagramEngine::wordForOrder(const QStringList& tiles, const QList<int>& order) {
    QString word;
    for (int i : order)
        if (i >= 0 && i < tiles.size()) word += tiles.at(i);
    return word;
}

// Takes the leftmost unused tile for a letter, so tiles b, a, b spell "abb" as 1, 0, 2. If a
// letter has no tile left the whole result is empty, as for "bbb".
QList<int> AnagramEngine::orderFor(const QStringList& tiles, const QString& word) {
    QList<int> order;
    for (QChar letter : word) {
        int found = -1;
        for (int i = 0; i < tiles.size() && found < 0; ++i)
            if (!order.contains(i) && tiles.at(i) == QString(letter)) found = i;
        if (found < 0) return {};
        order.append(found);
    }
    return order;
}

// Counts the unfound answers by first letter and steps through the letters with hintIndex. The
// list is rebuilt on each call, so finding a word can change the letter an index gives.
std::optional<AnagramHint> AnagramEngine::nextHint(const RootSet& found, int hintIndex, const QStringList& answers) {
    QStringList unfound;
    for (const QString& a : answers)
        if (!a.isEmpty() && !found.contains(a)) unfound.append(a);
    if (unfound.isEmpty()) return std::nullopt;
    QStringList letters;
    QHash<QString, int> counts;
    for (const QString& a : unfound) {
        const QString first(a.at(0));
        if (!counts.contains(first)) letters.append(first);
        ++counts[first];
    }
    // Letters with the most unfound words come first; the tie-break by letter gives equal counts a
    // fixed order.
    std::sort(letters.begin(), letters.end(), [&](const QString& a, const QString& b) {
        if (counts.value(a) != counts.value(b)) return counts.value(a) > counts.value(b);
        return a < b;
    });
    // Wraps in both directions: with 3 letters, index 4 gives 1 and index -1 gives 2.
    const int index = ((hintIndex % int(letters.size())) + int(letters.size())) % int(letters.size());
    const QString letter = letters.at(index);
    const AnagramHintKind kind = hintIndex % 2 != 0 ? AnagramHintKind::firstLetter : AnagramHintKind::countByFirstLetter;
    return AnagramHint{kind, letter, counts.value(letter)};
}

}  // namespace app
