#pragma once
// What a share is made of: the poster styles and tabs, the surah of a verse poster, and the one
// record from which every root poster, root message and root file name is made. Built once from
// a root record and never changed; the sheet makes one copy with the witness verse's surah.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_word.model.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace app {

enum class AyahShareTab { ayah, root };

enum class AyahShareStyle { night, split, glass, aurora, depth, depthNight };
enum class RootShareStyle { glass, depth, stones, number, forms, witness };

const QList<AyahShareStyle>& allAyahShareStyles();
const QList<RootShareStyle>& allRootShareStyles();
// The enumeration names, as stored and as written into file names.
QString styleName(AyahShareStyle style);
QString styleName(RootShareStyle style);
std::optional<AyahShareStyle> ayahShareStyleNamed(const QString& name);
std::optional<RootShareStyle> rootShareStyleNamed(const QString& name);
QString styleLabel(AyahShareStyle style);
QString styleLabel(RootShareStyle style);
bool isDark(AyahShareStyle style);

struct AyahShareSurahInfo {
    QString name;
    QString ligature;
    bool hasLigature() const { return !ligature.trimmed().isEmpty(); }
    bool operator==(const AyahShareSurahInfo&) const = default;
};

struct RootShareStat {
    QString label;
    qint64 value = 0;
    bool muted = false;
    bool operator==(const RootShareStat&) const = default;
};

struct RootShareForm {
    QString text;
    qint64 count = 0;
    bool operator==(const RootShareForm&) const = default;
};

struct RootShareData {
    std::optional<qint64> rootId;
    QString letters;
    QString title;
    QStringList meanings;
    QList<RootShareStat> stats;
    QString meaning;
    QList<RootShareForm> topForms;
    std::optional<qint64> occurrences;
    std::optional<QString> topicLine;
    std::optional<QUrl> shareUri;
    std::optional<QuranAyah> witness;
    std::optional<AyahShareSurahInfo> witnessSurah;

    static RootShareData from(const RootSearchResult& record, const std::optional<QuranAyah>& witness);
    RootShareData withWitnessSurah(const AyahShareSurahInfo& surah) const;

    QString fileKey() const;
    QStringList letterParts() const;
    std::optional<QString> linkLabel() const;
    bool operator==(const RootShareData&) const = default;
};

bool availableFor(RootShareStyle style, const RootShareData& data);

std::optional<QuranAyah> earliestRootWitness(const std::optional<QMap<QString, QList<QuranAyah>>>& versesBySurah);
// The same over the root page's verse groups, in their order (none counts as empty).
std::optional<QuranAyah> earliestRootWitness(const std::vector<std::pair<QString, QList<QuranAyah>>>* groups);
std::optional<RootShareData> mushafShareRoot(const QuranAyah& verse, const std::optional<RootSearchResult>& record,
                                             const std::optional<QString>& rootText, const QList<QuranWord>& words);
// Https on the maker's site (a build setting): "/roots/<id or text>?type=<category>".
std::optional<QUrl> rootShareUri(const RootSearchResult& record, const QString& siteHost);
std::optional<QUrl> rootShareUri(const RootSearchResult& record);
QString stripLightMarkdown(const std::optional<QString>& text);

}  // namespace app

Q_DECLARE_METATYPE(app::RootShareData)
