/*
 * Draws wrong answers at random from the other roots' meanings until three differ from the answer
 * and from each other.
 */
#include "app/presentation/games/engine/meaning_question.h"

#include "app/presentation/games/shared/game_random.h"

namespace app {

std::optional<MeaningQuestion> buildMeaningQuestion(const QStringList& roots, const QMap<QString, QString>& meanings,
                                                    GameRandom& random, const QString& root) {
    const QString meaning = meanings.value(root);
    if (meaning.isEmpty()) return std::nullopt;
    QStringList distractors;
    const int n = int(roots.size());
    // Draws may repeat or be rejected, hence the cap; n > 0 keeps an empty pool from reaching
    // nextInt.
    for (int draw = 0; draw < kMeaningQuestionDraws && distractors.size() < 3 && n > 0; ++draw) {
        const QString& other = roots.at(random.nextInt(n));
        if (other == root) continue;
        const QString otherMeaning = meanings.value(other);
        // A root sharing the answer's meaning would put a second right option on the board.
        if (otherMeaning.isEmpty() || otherMeaning == meaning) continue;
        if (!distractors.contains(otherMeaning)) distractors.append(otherMeaning);
    }
    if (distractors.size() < 3) return std::nullopt;
    QStringList options{meaning};
    options += distractors;
    shuffleWith(options, random);
    return MeaningQuestion{root, options, int(options.indexOf(meaning))};
}

}  // namespace app
