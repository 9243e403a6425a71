/*
 * Builds the SQL for surahs, verses, words and verse search, awaits the rows and maps them to
 * models through JSON. Most queries go through TableQuery with "?" marks and a parallel argument
 * list, so the marks and arguments must keep the same count and order. Empty input lists return
 * early without touching the database.
 */
#include "app/data/repositories/quran.repository.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/word_search_index.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "platform/sql/sqlite.h"

#include <QJsonObject>
#include <QSet>

namespace app {

namespace {

QJsonObject toJson(const DbRow& row) { return QJsonObject::fromVariantMap(row); }

// T needs a static fromJson that takes a QJsonObject. Row order and count are preserved, and an
// exception from one row abandons the whole list.
template <typename T>
QList<T> mapRows(const QList<DbRow>& rows) {
    QList<T> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) out.append(T::fromJson(toJson(row)));
    return out;
}

// For n = 3 and "," this gives "?,?,?"; for n = 0 it gives an empty string.
QString placeholders(qsizetype n, const QString& separator) {
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i) marks.append(QString::fromUtf8("?"));
    return marks.join(separator);
}

}  // namespace

QuranRepository::QuranRepository(DatabaseProvider* database, StorageProvider* storage, HttpHelper* http)
    : database_(database), storage_(storage), http_(http) {}

QCoro::Task<QList<QuranSurah>> QuranRepository::getQuranSurahs() {
    const QString table = QString::fromUtf8("chapter");
    auto task = database_->getTableData(table);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranSurah>(rows);
}

QCoro::Task<QList<QuranAyah>> QuranRepository::getAyahsById(int id) {
    TableQuery query{.where = QString::fromUtf8("id = ?"), .whereArgs = QVariantList{id}};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

// Two keys produce "verse_key IN (?,?)" with two arguments. The result does not line up with the
// input: unknown keys are missing, a repeated key yields its row once, and the order is by id.
// Match results by their key, not by position.
QCoro::Task<QList<QuranAyah>> QuranRepository::getAyahsByVerseKey(QStringList verseKeys) {
    if (verseKeys.isEmpty()) co_return {};
    QVariantList args;
    for (const QString& key : verseKeys) args.append(key);
    TableQuery query{.where = QString::fromUtf8("verse_key IN (") +
                              placeholders(verseKeys.size(), QString::fromUtf8(",")) + QLatin1Char(')'),
                     .whereArgs = args,
                     // Verse order: without it SQLite walks the key index ("10:1" before "2:1").
                     .orderBy = QString::fromUtf8("id ASC")};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

// Both ends of the id range are included.
QCoro::Task<QList<QuranWord>> QuranRepository::getQuranWords(int firstId, int lastId) {
    TableQuery query{.where = QString::fromUtf8("id >= ? AND id <= ?"),
                     .whereArgs = QVariantList{firstId, lastId},
                     .orderBy = QString::fromUtf8("id ASC")};
    auto task = database_->getTableData(QString::fromUtf8("word"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranWord>(rows);
}

QCoro::Task<QMap<int, PageStartInfo>> QuranRepository::getPageStartInfo() {
    // The inner query finds the lowest verse id of each page, and the outer one reads the surah
    // and ayah of exactly those rows. If a page holds ids 8 to 12, only row 8 is returned for it.
    const QString sql = QString::fromUtf8(
        "SELECT page, surah, ayah FROM verse WHERE id IN (SELECT MIN(id) FROM verse GROUP BY page)");
    auto task = database_->rawQuery(sql);
    const auto rows = co_await std::move(task);
    QMap<int, PageStartInfo> out;
    for (const DbRow& row : rows) {
        out.insert(row.value("page").toInt(), {row.value("surah").toInt(), row.value("ayah").toInt()});
    }
    co_return out;
}

QCoro::Task<int> QuranRepository::getPageByAyah(int surah, int ayah) {
    TableQuery query{.where = QString::fromUtf8("surah = ? AND ayah = ?"), .whereArgs = QVariantList{surah, ayah}, .limit = 1};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    // Page 1 is also a real answer, so a caller cannot tell a missing verse from one on the first
    // page.
    if (rows.isEmpty()) co_return 1;
    co_return rows.first().value("page").toInt();
}

QCoro::Task<QList<QuranAyah>> QuranRepository::searchAyahs(QStringList words) {
    QStringList conditions;
    QVariantList args;
    // Each word adds one condition and one argument in the same step, which keeps them paired. Two
    // words give "... LIKE ? ... AND ... LIKE ? ...", so a verse must contain both, in any order.
    for (const QString& word : words) {
        // Alef forms are folded on the column in SQL, while the word is normalised before binding;
        // both sides must be folded compatibly or spelling variants stop matching. The ESCAPE
        // clause makes backslash the character that turns a following % or _ into a literal.
        conditions.append(word_search::foldedAlefsSql(QString::fromUtf8("text")) + QString::fromUtf8(" LIKE ? ESCAPE '\\'"));
        args.append(platform::sql::likeAnywhere(normalizeArabicRoot(word)));
    }
    // With no words there would be no condition left to narrow the query, so the search ends with
    // no results.
    if (conditions.isEmpty()) co_return {};
    TableQuery query{.where = conditions.join(QString::fromUtf8(" AND ")), .whereArgs = args,
                     .orderBy = QString::fromUtf8("id ASC")};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

}  // namespace app
