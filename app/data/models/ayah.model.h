#pragma once
// One occurrence of a root, lemma or name in the Quran, as the roots service and the offline
// readers deliver it.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

class Ayah {
public:
    std::optional<int> surahId;
    std::optional<int> ayahNumber;
    std::optional<int> wordIndex;  // the word's position in the verse
    std::optional<QString> token;  // the word as it occurs

    // Also checks surah_name, token_index, lemma, page and relevance_score (each optional).
    static Ayah fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const Ayah&) const = default;
};

}  // namespace app
