#pragma once
// The raw page-layout reads of the mushaf renderer. Rows are handed over as they come; the page
// data service turns them into its own records.

#include "app/data/models/quran/quran_surah.model.h"
#include "app/infrastructure/helpers/database_provider.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace app {

class MushafRepository {
public:
    explicit MushafRepository(DatabaseProvider* database);
    virtual ~MushafRepository() = default;

    // Every surah, by id.
    QCoro::Task<QList<QuranSurah>> getChapters();
    // Rows with id, location, surah, ayah, word (stored), code_v4, type, occurrences_count, base.
    QCoro::Task<QList<DbRow>> getWordRange(int firstId, int lastId);
    // Rows with line_number, line_type, is_centered, first_word_id, last_word_id, surah_number.
    QCoro::Task<QList<DbRow>> getPageLines(int page);
    // Verse key -> page, for every verse.
    QCoro::Task<QHash<QString, int>> getVerseToPageMap();

private:
    DatabaseProvider* database_;
};

}  // namespace app
