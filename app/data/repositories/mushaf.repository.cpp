/*
 * Runs the four reads behind the page layout, each as one query whose rows are awaited and
 * returned whole. Chapters and the verse map are converted to typed values here, while word and
 * line rows leave as raw columns. A page is assembled in two steps: getPageLines gives the first
 * and last word id of its lines, and those ids are the bounds getWordRange takes.
 */
#include "app/data/repositories/mushaf.repository.h"

#include <QJsonObject>

namespace app {

MushafRepository::MushafRepository(DatabaseProvider* database) : database_(database) {}

QCoro::Task<QList<QuranSurah>> MushafRepository::getChapters() {
    TableQuery query{.orderBy = QString::fromUtf8("id")};
    auto task = database_->getTableData(QString::fromUtf8("chapter"), query);
    const auto rows = co_await std::move(task);
    QList<QuranSurah> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) out.append(QuranSurah::fromJson(QJsonObject::fromVariantMap(row)));
    co_return out;
}

// Both bounds are included, so 5 and 7 can return ids 5, 6 and 7; a first id above the last
// matches nothing.
QCoro::Task<QList<DbRow>> MushafRepository::getWordRange(int firstId, int lastId) {
    const QVariantList args{firstId, lastId};
    auto task = database_->rawQuery(
        QString::fromUtf8("SELECT id, location, surah, ayah, word, code_v4, type, occurrences_count, base "
                       "FROM word WHERE id BETWEEN ? AND ? ORDER BY id"),
        args);
    co_return co_await std::move(task);
}

QCoro::Task<QList<DbRow>> MushafRepository::getPageLines(int page) {
    const QVariantList args{page};
    auto task = database_->rawQuery(
        QString::fromUtf8("SELECT line_number, line_type, is_centered, first_word_id, last_word_id, surah_number "
                       "FROM page_v4 WHERE page_number = ? ORDER BY line_number"),
        args);
    co_return co_await std::move(task);
}

QCoro::Task<QHash<QString, int>> MushafRepository::getVerseToPageMap() {
    auto task = database_->rawQuery(QString::fromUtf8("SELECT verse_key, page FROM verse"));
    const auto rows = co_await std::move(task);
    QHash<QString, int> out;
    out.reserve(rows.size());
    // A repeated verse key would keep the page of its last row.
    for (const DbRow& row : rows) out.insert(row.value("verse_key").toString(), row.value("page").toInt());
    co_return out;
}

}  // namespace app
