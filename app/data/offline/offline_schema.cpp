/*
 * Creates the tables and indexes of the offline database and alters older files to match.
 * createOfflineSchema builds a new database in one go and calls the smaller create helpers, which
 * an upgrade can also run by themselves. Those helpers use IF NOT EXISTS, so repeating one changes
 * nothing, while the two large batches expect their tables to be absent. An index can be made only
 * after its table, which fixes the order of the calls.
 */
#include "app/data/offline/offline_schema.h"

#include "platform/sql/sqlite.h"

namespace app {

// Needs a database without these tables: where they exist, the first CREATE TABLE fails. The
// schema version is not set here, so the caller sets it in the same transaction, as
// OfflineSeedBuilder::build does.
void createOfflineSchema(platform::sql::Database& db) {
    // Hits carry no package key and are reached through lemma_occurrence_id. No foreign key links
    // them, so deleting a package's lemma rows leaves their hits to be deleted separately. A
    // definition source is keyed by id alone, so one row serves several packages. A JSON list
    // column left out of an INSERT reads '[]', while a count left out reads NULL.
    db.exec(QStringLiteral(R"(
CREATE TABLE download_tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  asset_key TEXT NOT NULL UNIQUE,
  url TEXT NOT NULL,
  kind TEXT NOT NULL,
  state TEXT NOT NULL,
  native_task_id TEXT,
  bytes_total INTEGER,
  bytes_received INTEGER,
  error_message TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE installed_assets (
  asset_key TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  storage TEXT NOT NULL,
  local_path TEXT,
  size_bytes INTEGER,
  version TEXT,
  updated_at INTEGER NOT NULL
);
CREATE TABLE offline_roots (
  package_asset_key TEXT NOT NULL,
  server_id INTEGER,
  root_key TEXT NOT NULL,
  root TEXT,
  category TEXT NOT NULL DEFAULT 'root',
  dictionary_definition TEXT,
  semantic_difference TEXT,
  special_insights TEXT,
  occurrences_count INTEGER,
  unique_ayahs_count INTEGER,
  unique_forms_count INTEGER,
  noun_lemmas_count INTEGER,
  verb_lemmas_count INTEGER,
  level INTEGER,
  scoring INTEGER,
  difficulty_index INTEGER,
  progress_json TEXT,
  morphological_forms_json TEXT NOT NULL DEFAULT '[]',
  noun_lemmas_json TEXT NOT NULL DEFAULT '[]',
  verb_lemmas_json TEXT NOT NULL DEFAULT '[]',
  synonyms_json TEXT NOT NULL DEFAULT '[]',
  antonyms_json TEXT NOT NULL DEFAULT '[]',
  semantic_meanings_json TEXT NOT NULL DEFAULT '[]',
  root_topic_roots_json TEXT NOT NULL DEFAULT '[]',
  PRIMARY KEY (package_asset_key, root_key)
);
CREATE INDEX idx_offline_roots_pkg ON offline_roots(package_asset_key);
CREATE TABLE offline_lemma_occurrences (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  package_asset_key TEXT NOT NULL,
  root_key TEXT NOT NULL,
  pos INTEGER NOT NULL,
  lemma_type TEXT NOT NULL,
  lemma TEXT NOT NULL
);
CREATE INDEX idx_offline_lemma_occ_pkg_root ON offline_lemma_occurrences(package_asset_key, root_key);
CREATE TABLE offline_lemma_occurrence_hits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lemma_occurrence_id INTEGER NOT NULL,
  pos INTEGER NOT NULL,
  surah_id INTEGER NOT NULL,
  ayah_number INTEGER NOT NULL,
  word_index INTEGER NOT NULL,
  surface_text TEXT
);
CREATE INDEX idx_offline_lemma_hits_parent ON offline_lemma_occurrence_hits(lemma_occurrence_id);
CREATE TABLE offline_definition_sources (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL,
  info TEXT
);
CREATE TABLE offline_root_definitions (
  package_asset_key TEXT NOT NULL,
  id INTEGER NOT NULL,
  root TEXT,
  root_key TEXT,
  definition TEXT,
  source_id INTEGER NOT NULL REFERENCES offline_definition_sources(id),
  PRIMARY KEY (package_asset_key, id)
);
CREATE INDEX idx_offline_defs_pkg ON offline_root_definitions(package_asset_key);
)"));
    // This index and the next are on tables of the batch above and cannot be made before it.
    createOfflineDefinitionsRootKeyIndex(db);
    createOfflineRootsTextIndex(db);
    db.exec(QStringLiteral(R"(
CREATE TABLE offline_tafsir_books (
  package_asset_key TEXT NOT NULL,
  id INTEGER NOT NULL,
  arabic_name TEXT,
  name TEXT,
  type TEXT,
  page_type TEXT,
  info TEXT,
  category_name TEXT,
  expected_size_bytes INTEGER,
  content_version TEXT,
  PRIMARY KEY (package_asset_key, id)
);
CREATE TABLE offline_tafsir_entries (
  package_asset_key TEXT NOT NULL,
  id INTEGER NOT NULL,
  verse_id INTEGER,
  book_id INTEGER,
  surah_id INTEGER,
  data TEXT,
  PRIMARY KEY (package_asset_key, id)
);
CREATE INDEX idx_tafsir_verse ON offline_tafsir_entries(verse_id);
CREATE INDEX idx_tafsir_book ON offline_tafsir_entries(book_id);
)"));
    createOfflineTafsirBookVerseIndex(db);
    createOfflineAsmaHorofTable(db);
    createOfflineTopicIndexPayloadsTable(db);
}

// IF NOT EXISTS looks at the name, not the columns: a table already present keeps its old
// definition, so a later column change needs an ALTER step of its own.
void createOfflineAsmaHorofTable(platform::sql::Database& db) {
    db.exec(QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS offline_asma_horof (
  package_asset_key TEXT NOT NULL,
  server_id INTEGER,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT 'name',
  dictionary_definition TEXT,
  occurrences_json TEXT NOT NULL DEFAULT '[]',
  occurrences_count INTEGER,
  unique_ayahs_count INTEGER,
  PRIMARY KEY (package_asset_key, name_key)
);
CREATE INDEX IF NOT EXISTS idx_offline_asma_horof_pkg ON offline_asma_horof(package_asset_key);
)"));
}

void createOfflineTopicIndexPayloadsTable(platform::sql::Database& db) {
    db.exec(QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS offline_topic_index_payloads (
  package_asset_key TEXT NOT NULL,
  index_id INTEGER NOT NULL,
  name TEXT,
  payload_json TEXT NOT NULL,
  PRIMARY KEY (package_asset_key, index_id)
);
)"));
}

// Finds one verse within one book directly. If ten books explain a verse, idx_tafsir_verse alone
// would give ten entries to filter by book.
void createOfflineTafsirBookVerseIndex(platform::sql::Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_tafsir_book_verse ON offline_tafsir_entries(book_id, verse_id);"));
}

// source_id leads, so this serves a lookup by source, with or without root_key, but is little help
// to one by root_key alone.
void createOfflineDefinitionsRootKeyIndex(platform::sql::Database& db) {
    db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_offline_defs_source_rootkey ON offline_root_definitions(source_id, root_key);"));
}

// A root looked up by its text, not its key (every card of the search field), reads one index
// entry instead of the package's every row. The text alone: an index led by the package would
// become the planner's choice for every package-wide read, and change the order of those read
// without an order.
void createOfflineRootsTextIndex(platform::sql::Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_offline_roots_root ON offline_roots(root);"));
}

// Runs once, on a table that lacks level and scoring, because SQLite rejects a column that already
// exists. ALTER appends columns at the end, while a fresh table has these before progress_json, so
// statements on offline_roots must name columns and not rely on position.
void addOfflineRootsV3Columns(platform::sql::Database& db) {
    db.exec(QStringLiteral("ALTER TABLE offline_roots ADD COLUMN level INTEGER;"));
    db.exec(QStringLiteral("ALTER TABLE offline_roots ADD COLUMN scoring INTEGER;"));
    addOfflineRootsDifficultyIndexColumn(db);
}

// SQLite's ADD COLUMN has no IF NOT EXISTS, so the existing columns are searched first: table_info
// gives one row per column. A repeated call therefore returns without change. Rows present before
// the ALTER read NULL in the new column.
void addOfflineRootsDifficultyIndexColumn(platform::sql::Database& db) {
    for (const auto& row : db.query(QStringLiteral("PRAGMA table_info(offline_roots)")))
        if (row.value(QStringLiteral("name")).toString() == QLatin1String("difficulty_index")) return;
    db.exec(QStringLiteral("ALTER TABLE offline_roots ADD COLUMN difficulty_index INTEGER;"));
}

}  // namespace app
