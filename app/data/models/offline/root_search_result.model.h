#pragma once
// The full record of one dictionary entry (a root or a names-and-letters entry) as the offline
// store reads and writes it, with its lemma occurrences.

#include "app/data/models/learning_progress.model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace app {

enum class WordCategory { root, name, harf };
QString wordCategoryName(WordCategory c);
// Unknown or absent names give `fallback`.
WordCategory wordCategoryFromName(const std::optional<QString>& name, WordCategory fallback);

struct MorphologicalForm {
    QString root;  // the form's own text
    qint64 count = 0;
    bool operator==(const MorphologicalForm&) const = default;
};

struct RootTopicRoot {
    qint64 rootTopicId = 0;
    QString topic;
    bool withFavoriteWords = false;
    std::optional<QString> favoriteWord;
    bool operator==(const RootTopicRoot&) const = default;
};

struct LemmaOccurrenceHit {
    qint64 surahId = 0;
    qint64 ayahNumber = 0;
    qint64 wordIndex = 0;
    std::optional<QString> surfaceText;
    // The keyed form {"surah_id", "ayah_number", "word_index"[, "surface_text"]}; readers read
    // only the positional one that LemmaOccurrence::toJson writes.
    QJsonObject toJson() const;
    bool operator==(const LemmaOccurrenceHit&) const = default;
};

struct LemmaOccurrence {
    QString type = QStringLiteral("N");
    QString lemma;
    QList<LemmaOccurrenceHit> occurrences;
    bool isNoun() const { return type == QLatin1String("N"); }
    bool isVerb() const { return type == QLatin1String("V"); }
    static LemmaOccurrence fromJson(const QJsonObject& json);
    // {"type", "lemma", "occurrences"}, each hit as [surah, ayah, word] plus its text when present.
    QJsonObject toJson() const;
    bool operator==(const LemmaOccurrence&) const = default;
};

// An insertion-ordered map from a lemma to its surface forms.
using LemmaConjugations = std::vector<std::pair<QString, QStringList>>;

struct Lemmas {
    QString root;
    QStringList nounLemmas;
    QStringList verbLemmas;
    LemmaConjugations nounLemmasConjugations;
    LemmaConjugations verbLemmasConjugations;
    qint64 nounConjugationsCount = 0;
    qint64 verbConjugationsCount = 0;
    // The service's lemmas answer; the two conjugation counts are required.
    static Lemmas fromJson(const QJsonObject& json);
    bool operator==(const Lemmas&) const = default;
};

struct RootSearchResult {
    std::optional<qint64> id;
    std::optional<QString> root;
    QList<MorphologicalForm> formList;
    QStringList semanticMeanings;
    // The work the meanings are quoted from, for the line that names it.
    std::optional<QString> semanticMeaningsSource;
    QList<RootTopicRoot> rootTopicRoots;
    QStringList nounLemmas;
    QStringList verbLemmas;
    std::optional<QString> lisan;
    QStringList synonym;
    QStringList opposite;
    std::optional<QString> semanticDifference;
    std::optional<QString> spotlight;
    std::optional<qint64> occurrencesCount;
    std::optional<qint64> uniqueAyahsCount;
    std::optional<qint64> uniqueFormsCount;
    std::optional<qint64> nounLemmasCount;
    std::optional<qint64> verbLemmasCount;
    std::optional<qint64> level;
    std::optional<qint64> scoring;
    std::optional<qint64> difficultyIndex;
    std::optional<ProgressLevel> progress;
    WordCategory category = WordCategory::root;
    QList<LemmaOccurrence> lemmaOccurrences;

    // Throws OfflineTypeError on a value of the wrong type.
    static RootSearchResult fromRootJson(const QJsonObject& json,
                                         const std::optional<QJsonObject>& lemmas = std::nullopt);
    static RootSearchResult fromAsmaHorofJson(const QJsonObject& json);
    Lemmas lemmas() const;
    bool isName() const { return category == WordCategory::name; }
    // A copy whose progress is the given id and level for this root, with the given suggestions.
    RootSearchResult copyWithProgress(std::optional<qint64> id, std::optional<double> level,
                                      QStringList progressNextRoots = {},
                                      QList<ProgressSuggestedGroup> progressNextGroups = {}) const;
    // A copy whose progress (kept id and level) carries the suggestions; without progress the
    // record comes back as it is.
    RootSearchResult copyWithProgressSuggestions(const LearningSuggestions& suggestions) const;
    bool operator==(const RootSearchResult&) const = default;
};

QString asmaHorofSemanticMeaning(WordCategory category, const QString& text);
bool isAsmaHorofMuqattaat(const QString& text);
bool isAsmaHorofNameHiddenFromIndex(const QString& name);

}  // namespace app
