#pragma once
// The anagram game: three tiles whose letters spell several roots in different orders. Classes
// come from permutation topic groups; a round deals one class (never the same one twice in a row
// when another exists), judges a tile order and gives hints by first letter.

#include "app/data/models/offline/topic.model.h"
#include "app/presentation/games/engine/root_set.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;

struct AnagramClass {
    qint64 id = 0;
    QString name;
    QStringList roots;
    bool operator==(const AnagramClass&) const = default;
};

struct AnagramRound {
    QStringList tiles;
    QStringList answers;
};

enum class AnagramHintKind { firstLetter, countByFirstLetter };

struct AnagramHint {
    AnagramHintKind kind;
    QString letter;
    int count = 0;
    bool operator==(const AnagramHint&) const = default;
};

enum class AnagramSubmitResult { notARoot, alreadyFound, accepted };

class AnagramEngine {
public:
    AnagramEngine(QList<AnagramClass> classes, GameRandom& random) : classes_(std::move(classes)), random_(random) {}

    static QList<AnagramClass> playableClasses(const QList<RootTopicGroup>& groups);
    // Throws GameStateError when the engine holds no class.
    AnagramRound generate();
    static QStringList layOutLetters(const QString& root, GameRandom& random, const QStringList& answers);
    static AnagramSubmitResult evaluate(const RootSet& found, const QStringList& answers, const QString& word);
    static QString wordForOrder(const QStringList& tiles, const QList<int>& order);
    static QList<int> orderFor(const QStringList& tiles, const QString& word);
    static std::optional<AnagramHint> nextHint(const RootSet& found, int hintIndex, const QStringList& answers);

    const QList<AnagramClass>& classes() const { return classes_; }

private:
    QList<AnagramClass> classes_;
    GameRandom& random_;
    std::optional<qint64> lastClassId_;
};

}  // namespace app
