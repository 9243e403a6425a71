#pragma once
// The user's narrowing of a root's verse list: chosen lemmas, conjugated words, feature codes,
// part of speech, context text and a place in the Quran. One selection is shared by reference
// between the roots controller, the filters sheet and the search service; deepCopy makes an
// independent one for editing.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace app {

enum class FilterRangeType { surah, part, ayah };

class FilterRange {
public:
    std::optional<FilterRangeType> type;  // absent: the whole Quran
    int surah = 1;
    int toSurah = 1;
    int juz = 1;
    int fromAyah = 1;
    int toAyah = 1;

    // The query parameters of the range ("surahs", "juz" or "ayah_from" and "ayah_to"), or none
    // without a type.
    std::optional<QMap<QString, QString>> toMap() const;
    bool operator==(const FilterRange&) const = default;
    size_t hashCode() const;
};

class FilterParams {
public:
    QStringList nounForms;
    QStringList verbForms;
    QStringList conjugations;
    QStringList featureCodes;
    FilterRange range;
    QString contextText;
    QString partOfSpeech;  // "verb", "noun", "all" or empty

    bool hasData() const;
    std::shared_ptr<FilterParams> deepCopy() const { return std::make_shared<FilterParams>(*this); }

    // Lists compare as sets of the same length, so that reordering chips is not an edit; the hash
    // agrees with that (it does not depend on list order).
    bool operator==(const FilterParams& other) const;
    size_t hashCode() const;
};

}  // namespace app
