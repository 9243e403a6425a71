#pragma once
// Turns the JSON of one content package into rows of offline.db. Runs inside the caller's
// transaction (on the database worker), replaces the package's earlier rows and returns how many
// items it wrote; it never commits and catches nothing.

#include <QString>

#include <optional>

namespace platform::sql {
class Database;
}

namespace app {

class OfflineContentImporter {
public:
    explicit OfflineContentImporter(platform::sql::Database& txn) : db_(txn) {}

    int ingestRootsBundle(const QString& json, const QString& assetKey);
    int ingestAsmaHorofBundle(const QString& json, const QString& assetKey);
    int ingestDefinitionsBundle(const QString& json, const QString& assetKey);
    int ingestDefinitionSourceDownload(const QString& json, const QString& assetKey, qint64 sourceId,
                                       const std::optional<QString>& sourceInfo = std::nullopt,
                                       const std::optional<QString>& sourceName = std::nullopt,
                                       const std::optional<QString>& sourceSlug = std::nullopt);
    int ingestTafsirBundle(const QString& json, const QString& assetKey);
    struct BookInfo {
        std::optional<QString> arabicName, name, type, pageType, info, categoryName;
        std::optional<qint64> expectedSizeBytes;
        std::optional<QString> contentVersion;
    };
    int ingestTafsirBookDownload(const QString& json, const QString& assetKey, qint64 bookId, const BookInfo& info = {});
    int ingestTopicIndexDownload(qint64 indexId, const std::optional<QString>& indexName, const QString& json,
                                 const QString& assetKey);

private:
    platform::sql::Database& db_;
};

}  // namespace app
