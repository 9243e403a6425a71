#pragma once
// One verse, from a row of the "verse" table.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

class QuranAyah {
public:
    int id = 0;  // the verse's number in the whole Quran
    QString verseKey;
    int surah = 0;
    int ayah = 0;
    QString text;     // plain text, matched by verse search
    int page = 0;
    QString uthmani;  // display and copy text
    // Never read from the database; set by callers that know it.
    std::optional<QString> surahName;
    // Corrected 1-based word numbers to show highlighted.
    QList<int> highlightedWords;

    static QuranAyah fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // An omitted argument keeps the current value.
    QuranAyah copyWith(std::optional<QList<int>> highlightedWords = std::nullopt,
                       std::optional<QString> surahName = std::nullopt) const;
    bool operator==(const QuranAyah&) const = default;
};

}  // namespace app
