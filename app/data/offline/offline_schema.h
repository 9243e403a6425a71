#pragma once
// The offline.db schema at version 7 and the steps that bring older files up to it. Each step
// runs its statements in order on the given connection, inside the caller's transaction.

namespace platform::sql {
class Database;
}

namespace app {

inline constexpr int kOfflineSchemaVersion = 7;

void createOfflineSchema(platform::sql::Database& db);
void createOfflineAsmaHorofTable(platform::sql::Database& db);
void createOfflineTopicIndexPayloadsTable(platform::sql::Database& db);
void createOfflineTafsirBookVerseIndex(platform::sql::Database& db);
void createOfflineDefinitionsRootKeyIndex(platform::sql::Database& db);
void createOfflineRootsTextIndex(platform::sql::Database& db);
void addOfflineRootsV3Columns(platform::sql::Database& db);
void addOfflineRootsDifficultyIndexColumn(platform::sql::Database& db);

}  // namespace app
