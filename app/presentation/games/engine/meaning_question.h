#pragma once
// The multiple-choice question a game may ask after a root is found: the root's own meaning and
// three other distinct meanings of the pool, shuffled. A pure function of what it is given.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;

struct MeaningQuestion {
    QString root;
    QStringList options;  // four distinct texts in display order
    int answerIndex = 0;
    bool operator==(const MeaningQuestion&) const = default;
};

inline constexpr int kMeaningQuestionDraws = 200;

// None when the root has no meaning or three other distinct meanings are not found in 200 draws.
std::optional<MeaningQuestion> buildMeaningQuestion(const QStringList& roots, const QMap<QString, QString>& meanings,
                                                    GameRandom& random, const QString& root);

}  // namespace app
