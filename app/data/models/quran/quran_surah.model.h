#pragma once
// One surah, from a row of the "chapter" table.

#include <QJsonObject>
#include <QString>

namespace app {

class QuranSurah {
public:
    int id = 0;
    QString name;
    int versesCount = 0;
    int page = 0;
    // Draws the surah's name as one glyph in the surah-name font; trimmed by readers.
    QString ligature;

    static QuranSurah fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const QuranSurah&) const = default;
};

}  // namespace app
