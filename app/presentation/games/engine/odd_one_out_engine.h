#pragma once
// The odd-one-out game: boards of roots where all but one share a property. Eight relations
// (five about the root's shape, three about its occurrence in the Quran); a board is offered
// only when the stated relation singles out the odd root and no other visible property singles
// out any root, so that there is exactly one defensible answer.

#include "app/presentation/games/engine/root_set.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
#include <optional>

namespace app {

class GameRandom;

enum class OddRelation { letterCount, doubled, sharedPosition, anagram, sharedPair, frequency, permutationExists, suraExclusive };
enum class OddRelationKind { structure, hard };

OddRelationKind oddRelationKind(OddRelation r);
QString oddRelationPrompt(OddRelation r);
QString oddRelationSummary(OddRelation r);
QString oddRelationStructureHint(OddRelation r);
// "OddRelation." and the value's name.
QString oddRelationText(OddRelation r);

struct SuraExclusiveRoots {
    int sura = 0;
    QString name;
    QStringList roots;
};

struct OddOneOutCatalogue {
    QStringList trilaterals;  // most frequent first
    QStringList quadrilaterals;
    QStringList occurringOnce;
    QStringList occurringOften;
    QList<SuraExclusiveRoots> suraExclusives;
};

struct OddOneOutConfig {
    int optionCount;
    int minOptionCount;  // 0: the same as optionCount
    int questions;
    int durationSeconds;
    int minMemberCount() const { return (minOptionCount > 0 ? minOptionCount : optionCount) - 1; }
    OddOneOutConfig withQuestions(int n) const {
        OddOneOutConfig c = *this;
        c.questions = n;
        return c;
    }
};

struct OddQuestion {
    QStringList options;
    int oddIndex = 0;
    OddRelation relation = OddRelation::letterCount;
    QString key;
    QString detail;
    QString explanation;
    QList<int> eliminationOrder;
    QString prompt() const { return oddRelationPrompt(relation); }
    QString relationSummary() const;
};

struct OddRound {
    QList<OddQuestion> questions;
};

class OddOneOutEngine {
public:
    OddOneOutEngine(OddOneOutCatalogue catalogue, GameRandom& random) : catalogue_(std::move(catalogue)), random_(random) {}

    // Throws GameStateError when no question at all can be composed.
    OddRound generate(const OddOneOutConfig& config);
    bool canGenerate(int boardSize);
    bool supports(OddRelation relation, int minimumMembers);

    // Exposed for tests: the board rules.
    enum class Prop { length, shape, position0, position1, position2, position3, letters };
    static std::optional<int> singledOut(const QStringList& values);
    static bool boardIsSound(const QStringList& board, int oddPosition, const QSet<Prop>& props);
    bool quranBoardIsSound(const QStringList& board, int oddPosition);

private:
    struct Variant {
        bool flag;
        QStringList intruders;
        QStringList members;
        int size = 3;
    };
    struct Context;
    void ensureDerived();
    QList<OddRelation> buildableRelations(int m);
    std::optional<OddQuestion> build(OddRelation relation, Context& ctx);
    std::optional<OddQuestion> compose(const QStringList& members, const QStringList& intruders, OddRelation relation,
                                       const QString& detail, const QString& explanation, const QSet<Prop>& props,
                                       const QString& key, Context& ctx, bool sharesQuranPrompt);
    QStringList sampleMembers(const QStringList& members, int n, const QSet<QString>& usedOdd);
    std::optional<QString> pickIntruder(const QStringList& chosen, const QStringList& intruders, const QSet<Prop>& props,
                                        const QSet<QString>& usedOdd, bool sharesQuranPrompt);
    QList<Variant> doubledVariants() const;

    OddOneOutCatalogue catalogue_;
    GameRandom& random_;

    bool derived_ = false;
    QStringList familiar_;
    QSet<QString> familiarKeys_;
    QStringList quadrilaterals_;
    QStringList plainTri_, doubledTri_, plainQuad_, doubledQuad_;
    QStringList frequent_, rare_;
    QSet<QString> onceKeys_, oftenKeys_;
    QStringList classKeys_;                   // permutation classes in list order
    QHash<QString, QStringList> classes_;
    QSet<QString> withSibling_;
    QList<Variant> permutationVariants_;
    std::array<QStringList, 3> positionLetters_;  // keys in order
    std::array<QHash<QString, QStringList>, 3> positionIndex_;
    std::array<QStringList, 3> pairKeys_;
    std::array<QHash<QString, QStringList>, 3> pairIndex_;
    QList<SuraExclusiveRoots> exclusiveBySura_;
    QSet<QString> suraExclusiveKeys_;
    QStringList familiarShared_;
};

}  // namespace app
