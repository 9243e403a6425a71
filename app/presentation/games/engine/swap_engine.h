#pragma once
// The letter-swap game: a root pattern with one open position and a pad of letters; a tapped
// letter that completes the pattern to a root is a find. Families come from one-letter-difference
// topic groups; hints take about half of the useless letters off the pad.

#include "app/data/models/offline/topic.model.h"
#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/root_set.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>

namespace app {

class GameRandom;

struct SwapFamily {
    QString type;
    int varyingPosition = 0;
    std::array<QString, 3> fixedLetters;  // "" at the varying position
    QStringList answers;
    QSet<QString> answerSet;

    static std::optional<SwapFamily> fromGroup(const RootTopicGroup& group, int varyingPosition);
    QString wordFor(const QString& letter) const;
    // The word's letter at the varying position when it is an answer, else "".
    QString letterOf(const QString& word) const;
    QStringList answerLetters() const;
};

struct SwapRound {
    SwapFamily family;
    QStringList pad;  // in alphabet order
    int answerCount() const { return int(family.answers.size()); }
};

struct SwapHint {
    int remaining = 0;
    QSet<QString> eliminated;
    bool narrowed() const { return !eliminated.isEmpty(); }
};

enum class SwapTapResult { notARoot, alreadyFound, accepted };

struct SwapConfig {
    int requiredRoots;
    int durationSeconds;
    int minAnswers;
    int maxAnswers;
    int padSize;
    static SwapConfig of(GameDifficulty d);
};

class SwapEngine {
public:
    SwapEngine(QList<SwapFamily> families, GameRandom& random) : families_(std::move(families)), random_(random) {}

    // The families of the swap groups (type 59 varies the first letter, 60 the second, 22 the
    // third) with at least 3 answers.
    static QList<SwapFamily> familiesFrom(const QList<RootTopicGroup>& swapGroups);
    // Throws GameStateError when the engine holds no family.
    SwapRound generate(const SwapConfig& config);
    static QStringList buildPad(const SwapFamily& family, int padSize, GameRandom& random);
    static SwapTapResult evaluate(const SwapFamily& family, const RootSet& found, const QString& letter);
    static SwapHint hint(const QSet<QString>& dimmed, const RootSet& found, GameRandom& random, const SwapRound& round);
    // Position in the full 33-letter order; outside it, 33 plus the character's code.
    static int alphabetIndex(const QString& letter);
    static const QStringList& baseAlphabet();

private:
    QList<SwapFamily> families_;
    GameRandom& random_;
};

}  // namespace app
