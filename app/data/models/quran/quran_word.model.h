#pragma once
// One word of the mushaf, from a row of the "word" table, keyed by its corrected word key.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

enum class WordType { root, name, harf, end };

QString wordTypeName(WordType type);
std::optional<WordType> wordTypeFromName(const QString& name);

class QuranWord {
public:
    QString location;  // word key "s:a:w" with the corrected word number
    int surah = 0;
    int ayah = 0;
    int word = 0;      // corrected
    QString text;
    WordType type = WordType::root;
    std::optional<QString> base;

    // Requires id, code_v2, occurrences_count (int or null) as well, keeping none of them;
    // the row's own "location" column is not read.
    static QuranWord fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const QuranWord&) const = default;
};

}  // namespace app
