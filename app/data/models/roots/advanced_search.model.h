#pragma once
// One verse found by the advanced search, with the roots found in it.

#include <QJsonObject>
#include <QStringList>

namespace app {

struct AdvancedSearchResult {
    qint64 surahId = 0;
    qint64 ayahId = 0;  // the verse number in its surah
    QStringList roots;
    // "surah_id" and "ayah_id" any number (truncated), "roots" a list of texts; all required.
    static AdvancedSearchResult fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const AdvancedSearchResult&) const = default;
};

}  // namespace app
