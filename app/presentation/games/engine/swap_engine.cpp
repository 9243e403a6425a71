/*
 * Turns topic groups into families of three-letter roots that differ in one position, deals a
 * family with a pad of letters, and judges taps and hints. familiesFrom comes first and its result
 * feeds the engine; generate picks a family and has buildPad mix its answer letters with filler.
 * Taps and hints are static: the caller keeps the found roots and the dimmed letters and passes
 * them in each time.
 */
#include "app/presentation/games/engine/swap_engine.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <algorithm>

namespace app {

namespace {

const QStringList kExtraLetters = {QStringLiteral("ء"), QStringLiteral("ؤ"), QStringLiteral("ئ"), QStringLiteral("ة"),
                                   QStringLiteral("ى")};
// The length of the base alphabet; from this size on the pad holds all of it.
constexpr int kFullPad = 28;

const QStringList& fullOrder() {
    static const QStringList order = SwapEngine::baseAlphabet() + kExtraLetters;
    return order;
}

// The -1 for other types makes fromGroup refuse the group.
int varyingPositionOfType(qint64 typeId) {
    if (typeId == 59) return 0;
    if (typeId == 60) return 1;
    if (typeId == 22) return 2;
    return -1;
}

}  // namespace

const QStringList& SwapEngine::baseAlphabet() {
    static const QStringList base = lettersOf(QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي"));
    return base;
}

// Base letters take 0 to 27 and the extra ones 28 to 32. An empty string gives 33, so anything
// unknown sorts behind the known letters.
int SwapEngine::alphabetIndex(const QString& letter) {
    const qsizetype i = fullOrder().indexOf(letter);
    if (i >= 0) return int(i);
    return 33 + (letter.isEmpty() ? 0 : letter.at(0).unicode());
}

SwapConfig SwapConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {5, 100, 5, 12, 24};
    case GameDifficulty::hard: return {7, 75, 7, 26, 28};
    case GameDifficulty::easy: break;
    }
    return {3, 0, 3, 6, 16};
}

// Keeps the distinct three-letter roots and takes the two fixed letters from the first of them.
// One root that departs from those letters rejects the whole group instead of being dropped. In a
// family that passes, a letter at the open position therefore stands for at most one answer.
std::optional<SwapFamily> SwapFamily::fromGroup(const RootTopicGroup& group, int varyingPosition) {
    if (varyingPosition < 0 || varyingPosition > 2) return std::nullopt;
    QStringList roots;
    for (const QString& root : group.roots)
        if (root.size() == 3 && !roots.contains(root)) roots.append(root);
    if (roots.size() < 2) return std::nullopt;
    SwapFamily family;
    family.type = group.typeName;
    family.varyingPosition = varyingPosition;
    for (int i = 0; i < 3; ++i) family.fixedLetters[i] = i == varyingPosition ? QString() : QString(roots.first().at(i));
    QSet<QChar> varying;
    for (const QString& root : roots) {
        for (int i = 0; i < 3; ++i)
            if (i != varyingPosition && QString(root.at(i)) != family.fixedLetters[i]) return std::nullopt;
        if (varying.contains(root.at(varyingPosition))) return std::nullopt;
        varying.insert(root.at(varyingPosition));
    }
    family.answers = roots;
    family.answerSet = QSet<QString>(roots.cbegin(), roots.cend());
    return family;
}

// The fixed letter at the open position is empty, so the tapped letter fills exactly that gap.
QString SwapFamily::wordFor(const QString& letter) const {
    QString word;
    for (int i = 0; i < 3; ++i) word += i == varyingPosition ? letter : fixedLetters[i];
    return word;
}

QString SwapFamily::letterOf(const QString& word) const {
    if (!answerSet.contains(word) || word.size() <= varyingPosition) return {};
    return QString(word.at(varyingPosition));
}

QStringList SwapFamily::answerLetters() const {
    QStringList out;
    for (const QString& a : answers) out.append(QString(a.at(varyingPosition)));
    return out;
}

QList<SwapFamily> SwapEngine::familiesFrom(const QList<RootTopicGroup>& swapGroups) {
    QList<SwapFamily> out;
    for (const RootTopicGroup& group : swapGroups) {
        const std::optional<SwapFamily> family = SwapFamily::fromGroup(group, varyingPositionOfType(group.typeId));
        // fromGroup accepts two roots already; a playable family needs three.
        if (family && family->answers.size() >= 3) out.append(*family);
    }
    return out;
}

SwapRound SwapEngine::generate(const SwapConfig& config) {
    if (families_.isEmpty()) throw GameStateError(QStringLiteral("SwapEngine.generate: no playable families"));
    QList<SwapFamily> pool;
    for (const SwapFamily& f : families_)
        if (f.answers.size() >= config.minAnswers && f.answers.size() <= config.maxAnswers) pool.append(f);
    if (pool.isEmpty()) {
        // Called when no family is within the limits, so the result is at least 1. With limits 3
        // to 6, families of 9 and 12 answers lie 3 and 6 away, and the one with 9 is taken.
        auto distance = [&](const SwapFamily& f) {
            const int n = int(f.answers.size());
            return n < config.minAnswers ? config.minAnswers - n : n - config.maxAnswers;
        };
        int nearest = 1 << 30;
        for (const SwapFamily& f : families_) nearest = std::min(nearest, distance(f));
        // All families at the nearest distance join the pool, so the draw still decides between
        // ties.
        for (const SwapFamily& f : families_)
            if (distance(f) == nearest) pool.append(f);
    }
    const SwapFamily& family = pool.at(random_.nextInt(int(pool.size())));
    return {family, buildPad(family, config.padSize, random_)};
}

QStringList SwapEngine::buildPad(const SwapFamily& family, int padSize, GameRandom& random) {
    QStringList pad;
    // Answer letters go on first and nothing is removed later, so each answer can be tapped, even
    // when the answers outnumber padSize.
    for (const QString& letter : family.answerLetters())
        if (!pad.contains(letter)) pad.append(letter);
    if (padSize >= kFullPad)
        for (const QString& letter : baseAlphabet())
            if (!pad.contains(letter)) pad.append(letter);
    // With padSize 28 and an answer letter outside the base alphabet the pad already holds 29, and
    // the target rises with it.
    const qsizetype target = std::max<qsizetype>(pad.size(), padSize);
    QStringList base, extra;
    for (const QString& letter : baseAlphabet())
        if (!pad.contains(letter)) base.append(letter);
    for (const QString& letter : kExtraLetters)
        if (!pad.contains(letter)) extra.append(letter);
    shuffleWith(base, random);
    shuffleWith(extra, random);
    // Base letters come before the extra ones, so an extra letter that is no answer appears only
    // for a padSize above 28. For a padSize of 16 and 5 answers from the base alphabet, 11 of the
    // other 23 base letters are added.
    const QStringList filler = base + extra;
    for (qsizetype i = 0; i < filler.size() && pad.size() < target; ++i) pad.append(filler.at(i));
    // Without the sort the answer letters would stand in front and show the solution.
    std::stable_sort(pad.begin(), pad.end(), [](const QString& a, const QString& b) { return alphabetIndex(a) < alphabetIndex(b); });
    return pad;
}

// The word is judged against this family alone: a root from elsewhere counts as notARoot.
SwapTapResult SwapEngine::evaluate(const SwapFamily& family, const RootSet& found, const QString& letter) {
    const QString word = family.wordFor(letter);
    if (!family.answerSet.contains(word)) return SwapTapResult::notARoot;
    if (found.contains(word)) return SwapTapResult::alreadyFound;
    return SwapTapResult::accepted;
}

SwapHint SwapEngine::hint(const QSet<QString>& dimmed, const RootSet& found, GameRandom& random, const SwapRound& round) {
    const SwapFamily& family = round.family;
    int unfound = 0;
    for (const QString& a : family.answers)
        if (!found.contains(a)) ++unfound;
    QSet<QString> foundLetters;
    for (const QString& w : found) {
        // A found word that is no answer of this family gives an empty letter and is passed over.
        const QString l = family.letterOf(w);
        if (!l.isEmpty()) foundLetters.insert(l);
    }
    QStringList candidates, wrong;
    for (const QString& letter : round.pad)
        if (!dimmed.contains(letter) && !foundLetters.contains(letter)) candidates.append(letter);
    for (const QString& letter : candidates)
        if (!family.answerSet.contains(family.wordFor(letter))) wrong.append(letter);
    const int wrongCount = int(wrong.size());
    // Half of the wrong letters go, rounded up, but the last term keeps two of them on the pad.
    // With 16 letters, 5 answers and 2 found, 14 candidates hold 11 wrong ones: min(11, 6, 9)
    // removes 6. Once those are dimmed, the next hint removes 3 of 5, and the one after that none
    // of 2.
    const int eliminate = std::max(0, std::min({wrongCount, (wrongCount + 1) / 2, int(candidates.size()) - unfound - 2}));
    shuffleWith(wrong, random);
    SwapHint out;
    out.remaining = unfound;
    for (int i = 0; i < eliminate; ++i) out.eliminated.insert(wrong.at(i));
    return out;
}

}  // namespace app
