#pragma once
// How often each root, name and particle occurs in the Quran, read once from the installed
// offline content and kept in memory for the page data reader. A background read whose service
// is destroyed meanwhile changes nothing.

#include "app/data/models/quran/quran_word.model.h"
#include "platform/registry/rx.h"
#include "platform/sql/sqlite.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

namespace app {

class WordOccurrencesService {
public:
    WordOccurrencesService() = default;
    ~WordOccurrencesService() { *alive_ = false; }

    platform::Rx<int> countsVersion = 0;

    static WordOccurrencesService* instanceOrNull();

    // Never fail: errors are logged and the counts stay as they were.
    void load(platform::sql::Database& offline);
    QCoro::Task<> load(platform::sql::DatabaseWorker& offline);
    // The counts of the bundled roots and names; throws on a database error.
    static QHash<QString, int> readCounts(platform::sql::Database& offline);
    // Replaces the counts; the version moves only when they differ.
    void replaceCounts(QHash<QString, int> counts);
    std::optional<int> countFor(WordType type, const std::optional<QString>& text) const;
    const QHash<QString, int>& counts() const { return counts_; }

private:
    QHash<QString, int> counts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
