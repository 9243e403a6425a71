/*
 * Turns a root search record into the flat data a share poster draws from, and holds the tables
 * that name, label and list the poster looks. The usual path is to pick a witness verse, either
 * the earliest one in a set or the verse at hand with its matching words marked, and pass it with
 * the record to the factory, which also builds the share link. Surah details are added afterwards
 * on a copy. The small accessors then derive the file key, the separate letters and the printed
 * link from the finished data.
 */
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/shared/roots/root_stats.widget.h"

#include <QRegularExpression>

#include <tavrel/build_settings.h>

#include <algorithm>

namespace app {

namespace {

// A missing or blank first root never matches, so two blanks do not count as equal. Only the first
// side is trimmed here; the caller trims the other.
bool sameRoot(const std::optional<QString>& first, const QString& other) {
    const QString a = first.value_or(QString()).trimmed();
    if (a.isEmpty()) return false;
    return a == other || normalizeArabicRoot(a) == normalizeArabicRoot(other);
}

}  // namespace

// ayahShareStyleNamed searches this list, so a style left out of it cannot be found by name even
// if styleName knows it.
const QList<AyahShareStyle>& allAyahShareStyles() {
    static const QList<AyahShareStyle> all = {AyahShareStyle::night, AyahShareStyle::split,  AyahShareStyle::glass,
                                              AyahShareStyle::aurora, AyahShareStyle::depth, AyahShareStyle::depthNight};
    return all;
}

const QList<RootShareStyle>& allRootShareStyles() {
    static const QList<RootShareStyle> all = {RootShareStyle::glass,  RootShareStyle::depth, RootShareStyle::stones,
                                              RootShareStyle::number, RootShareStyle::forms, RootShareStyle::witness};
    return all;
}

// These strings are what ayahShareStyleNamed compares against, so changing one stops the old name
// from resolving. The empty result is reached only by a value outside the cases.
QString styleName(AyahShareStyle style) {
    switch (style) {
        case AyahShareStyle::night: return QStringLiteral("night");
        case AyahShareStyle::split: return QStringLiteral("split");
        case AyahShareStyle::glass: return QStringLiteral("glass");
        case AyahShareStyle::aurora: return QStringLiteral("aurora");
        case AyahShareStyle::depth: return QStringLiteral("depth");
        case AyahShareStyle::depthNight: return QStringLiteral("depthNight");
    }
    return {};
}

QString styleName(RootShareStyle style) {
    switch (style) {
        case RootShareStyle::glass: return QStringLiteral("glass");
        case RootShareStyle::depth: return QStringLiteral("depth");
        case RootShareStyle::stones: return QStringLiteral("stones");
        case RootShareStyle::number: return QStringLiteral("number");
        case RootShareStyle::forms: return QStringLiteral("forms");
        case RootShareStyle::witness: return QStringLiteral("witness");
    }
    return {};
}

// The match is exact, including case: "depthNight" is found, "depthnight" gives nullopt.
std::optional<AyahShareStyle> ayahShareStyleNamed(const QString& name) {
    for (AyahShareStyle s : allAyahShareStyles())
        if (styleName(s) == name) return s;
    return std::nullopt;
}

std::optional<RootShareStyle> rootShareStyleNamed(const QString& name) {
    for (RootShareStyle s : allRootShareStyles())
        if (styleName(s) == name) return s;
    return std::nullopt;
}

QString styleLabel(AyahShareStyle style) {
    switch (style) {
        case AyahShareStyle::night: return QStringLiteral("الليل");
        case AyahShareStyle::split: return QStringLiteral("الشطر");
        case AyahShareStyle::glass: return QStringLiteral("الزجاج");
        case AyahShareStyle::aurora: return QStringLiteral("الشفق");
        case AyahShareStyle::depth: return QStringLiteral("العمق");
        case AyahShareStyle::depthNight: return QStringLiteral("العمق الليلي");
    }
    return {};
}

QString styleLabel(RootShareStyle style) {
    switch (style) {
        case RootShareStyle::glass: return QStringLiteral("الزجاج");
        case RootShareStyle::depth: return QStringLiteral("العمق");
        case RootShareStyle::stones: return QStringLiteral("الأحجار");
        case RootShareStyle::number: return QStringLiteral("الرقم");
        case RootShareStyle::forms: return QStringLiteral("التصريفات");
        case RootShareStyle::witness: return QStringLiteral("الشاهد");
    }
    return {};
}

bool isDark(AyahShareStyle style) {
    return style == AyahShareStyle::night || style == AyahShareStyle::aurora || style == AyahShareStyle::depthNight;
}

// Three looks depend on one optional piece of data; the others can be drawn from any record. The
// number look asks only whether a count is present, so a count of 0 still qualifies.
bool availableFor(RootShareStyle style, const RootShareData& data) {
    switch (style) {
        case RootShareStyle::number: return data.occurrences.has_value();
        case RootShareStyle::forms: return !data.topForms.isEmpty();
        case RootShareStyle::witness: return data.witness.has_value();
        default: return true;
    }
}

RootShareData RootShareData::from(const RootSearchResult& record, const std::optional<QuranAyah>& witness) {
    RootShareData d;
    const QString text = record.root.value_or(QString()).trimmed();
    const bool isRoot = record.category == WordCategory::root;
    // Only a root is split; a name or a letter keeps its trimmed text. letterParts later cuts this
    // string at spaces.
    d.letters = isRoot ? AppUtils::splitRootLetters(text) : text;
    d.title = isRoot ? QStringLiteral("الجذر ") + d.letters : d.letters;
    for (const RootHeaderStat& s : rootHeaderStats(record)) d.stats.append({s.label, s.value, s.dimmed});
    d.meaning = stripLightMarkdown(record.lisan);
    d.meanings = record.semanticMeanings;
    d.rootId = record.id;
    d.occurrences = record.occurrencesCount;
    d.witness = witness;

    // Each form carries its original index so that equal counts keep the record's order: counts 4,
    // 9, 4 come out as indexes 1, 0, 2.
    QList<std::pair<MorphologicalForm, int>> forms;
    for (int i = 0; i < record.formList.size(); ++i) forms.append({record.formList[i], i});
    std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
        if (a.first.count != b.first.count) return a.first.count > b.first.count;
        return a.second < b.second;
    });
    // At most five forms are kept, and fewer when the record has fewer.
    for (int i = 0; i < std::min<qsizetype>(5, forms.size()); ++i) d.topForms.append({forms[i].first.root, forms[i].first.count});

    // Only the first topic flagged withFavoriteWords supplies the line, hence the break. A blank
    // favourite word drops the " · " separator too, and with no flagged topic the line stays
    // unset.
    for (const RootTopicRoot& t : record.rootTopicRoots) {
        if (!t.withFavoriteWords) continue;
        const QString w = t.favoriteWord.value_or(QString()).trimmed();
        d.topicLine = w.isEmpty() ? QStringLiteral("من ") + t.topic : QStringLiteral("من ") + t.topic + QStringLiteral(" · ") + w;
        break;
    }
    d.shareUri = rootShareUri(record);
    return d;
}

RootShareData RootShareData::withWitnessSurah(const AyahShareSurahInfo& surah) const {
    RootShareData copy = *this;
    copy.witnessSurah = surah;
    return copy;
}

// The id wins when there is one. Otherwise the letters are joined without spaces or slashes, so "a
// b/c" becomes "abc" and a slash cannot act as a path separator.
QString RootShareData::fileKey() const {
    if (rootId) return QString::number(*rootId);
    QString key = letters;
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('/'));
    return key;
}

// Doubled spaces yield empty pieces, which are skipped: "a  b" gives two parts, not three.
QStringList RootShareData::letterParts() const {
    QStringList parts;
    for (const QString& p : letters.split(QLatin1Char(' ')))
        if (!p.trimmed().isEmpty()) parts.append(p);
    return parts;
}

// Shows host and path only, without scheme or query. The path is taken fully encoded, so it is
// plain ASCII and the Latin-1 round trip loses nothing.
std::optional<QString> RootShareData::linkLabel() const {
    if (!shareUri) return std::nullopt;
    return shareUri->host() + QString::fromLatin1(shareUri->path(QUrl::FullyEncoded).toLatin1());
}

// Scans every verse because the map is ordered by its string keys, where "10" sorts before "2".
// From 3:1, 2:30 and 2:7 it returns 2:7; no map or no verses gives nullopt.
std::optional<QuranAyah> earliestRootWitness(const std::optional<QMap<QString, QList<QuranAyah>>>& versesBySurah) {
    std::optional<QuranAyah> best;
    if (!versesBySurah) return best;
    for (const QList<QuranAyah>& list : *versesBySurah) {
        for (const QuranAyah& a : list) {
            if (!best || a.surah < best->surah || (a.surah == best->surah && a.ayah < best->ayah)) best = a;
        }
    }
    return best;
}

// Same rule for grouped lists, where a null pointer counts as no verses.
std::optional<QuranAyah> earliestRootWitness(const std::vector<std::pair<QString, QList<QuranAyah>>>* groups) {
    std::optional<QuranAyah> best;
    if (!groups) return best;
    for (const auto& [key, list] : *groups)
        for (const QuranAyah& a : list)
            if (!best || a.surah < best->surah || (a.surah == best->surah && a.ayah < best->ayah)) best = a;
    return best;
}

std::optional<RootShareData> mushafShareRoot(const QuranAyah& verse, const std::optional<RootSearchResult>& record,
                                             const std::optional<QString>& rootText, const QList<QuranWord>& words) {
    const QString t = rootText.value_or(QString()).trimmed();
    if (!record || t.isEmpty()) return std::nullopt;
    // The record must belong to the given root, or the poster would pair one root's figures with
    // another root's verse.
    if (!sameRoot(record->root, t)) return std::nullopt;
    const QString key = verse.verseKey;
    const QString normalT = normalizeArabicRoot(t);
    QList<int> marked;
    for (const QuranWord& w : words) {
        // The list may hold words of other verses; their positions would mark the wrong words
        // here.
        if (verseKeyOf(w.surah, w.ayah) != key) continue;
        const QString base = w.base.value_or(QString()).trimmed();
        if (base.isEmpty()) continue;
        // Either the literal or the normalized spelling is enough. If no word matches, the poster
        // data is still built, with an empty list of marks.
        if (base == t || normalizeArabicRoot(base) == normalT) marked.append(w.word);
    }
    return RootShareData::from(*record, verse.copyWith(marked));
}

std::optional<QUrl> rootShareUri(const RootSearchResult& record, const QString& siteHost) {
    const QString host = siteHost.trimmed();
    if (host.isEmpty()) return std::nullopt;
    QByteArray path = "/roots";
    // A root with an id of 12 gives /roots/12. Anything else goes by its text, percent-encoded so
    // that a slash inside it does not start a new segment, and a record with neither stays at
    // /roots.
    if (record.category == WordCategory::root && record.id) path += '/' + QByteArray::number(*record.id);
    else if (record.root) path += '/' + QUrl::toPercentEncoding(*record.root);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // The path is already percent-encoded. StrictMode keeps it so, whereas the default decoded
    // mode would turn each "%" into "%25".
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    url.setQuery(QStringLiteral("type=") + wordCategoryName(record.category));
    return url;
}

std::optional<QUrl> rootShareUri(const RootSearchResult& record) {
    return rootShareUri(record, QString::fromUtf8(tavrel::build::kMakerSite));
}

// Headings go first, while their hashes are matched at line starts; stars and underscores are then
// removed everywhere, even inside words. "## **x_y**" becomes "xy", and missing text becomes an
// empty string.
QString stripLightMarkdown(const std::optional<QString>& text) {
    static const QRegularExpression heading(QStringLiteral("^[ \\t]*#{1,6}[ \\t]*"), QRegularExpression::MultilineOption);
    static const QRegularExpression marks(QStringLiteral("[*_]"));
    QString s = text.value_or(QString());
    s.remove(QLatin1Char('\r'));
    s.remove(heading);
    s.remove(marks);
    return s.trimmed();
}

}  // namespace app
