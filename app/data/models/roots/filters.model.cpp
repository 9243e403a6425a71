#include "app/data/models/roots/filters.model.h"

#include "app/data/models/quran/word_keys.h"

#include <QHash>

#include <algorithm>

namespace app {

namespace {

size_t combine(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2)); }

// Equal lists (same length, each text of one found in the other) must hash alike whatever their
// order: hash the distinct texts in sorted order, plus the length.
size_t orderFreeHash(const QStringList& list) {
    QStringList distinct = list;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    size_t h = size_t(list.size());
    for (const QString& s : distinct) h = combine(h, qHash(s));
    return h;
}

// Checked both ways, so that ["a", "a"] and ["a", "b"] differ from either side and equal lists
// always have the same distinct texts (which the hash relies on).
bool sameTexts(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    auto within = [](const QStringList& x, const QStringList& y) {
        return std::all_of(x.cbegin(), x.cend(), [&](const QString& s) { return y.contains(s); });
    };
    return within(a, b) && within(b, a);
}

}  // namespace

std::optional<QMap<QString, QString>> FilterRange::toMap() const {
    if (!type) return std::nullopt;
    switch (*type) {
    case FilterRangeType::surah:
        return QMap<QString, QString>{{QStringLiteral("surahs"), QString::number(surah)}};
    case FilterRangeType::part:
        return QMap<QString, QString>{{QStringLiteral("juz"), QString::number(juz)}};
    case FilterRangeType::ayah:
        return QMap<QString, QString>{
            {QStringLiteral("ayah_from"), verseKeyOf(surah, fromAyah)},
            {QStringLiteral("ayah_to"), verseKeyOf(toSurah, toAyah)}};
    }
    return std::nullopt;
}

size_t FilterRange::hashCode() const {
    size_t h = type ? size_t(*type) + 1 : 0;
    for (int v : {surah, toSurah, juz, fromAyah, toAyah}) h = combine(h, size_t(v));
    return h;
}

bool FilterParams::hasData() const {
    return !nounForms.isEmpty() || !verbForms.isEmpty() || !conjugations.isEmpty() || !featureCodes.isEmpty() ||
           range.type.has_value() || !partOfSpeech.isEmpty() || !contextText.isEmpty();
}

bool FilterParams::operator==(const FilterParams& other) const {
    if (this == &other) return true;
    return sameTexts(nounForms, other.nounForms) && sameTexts(verbForms, other.verbForms) &&
           sameTexts(conjugations, other.conjugations) && sameTexts(featureCodes, other.featureCodes) &&
           range == other.range && partOfSpeech == other.partOfSpeech && contextText == other.contextText;
}

size_t FilterParams::hashCode() const {
    size_t h = 0;
    for (const QStringList* list : {&nounForms, &verbForms, &conjugations, &featureCodes}) h = combine(h, orderFreeHash(*list));
    h = combine(h, range.hashCode());
    h = combine(h, qHash(partOfSpeech));
    return combine(h, qHash(contextText));
}

}  // namespace app
