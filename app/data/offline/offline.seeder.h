#pragma once
// The two packages that ship with the app as JSON ("bundled_roots", "bundled_asma_horof"), and
// the builder of the shipped seed database from them and the bundled definition sources.

#include <QString>

namespace platform::sql {
class Database;
}

namespace app {

inline constexpr const char* kRootsSeedAsset = "assets/data/roots-data.json";
inline constexpr const char* kAsmaHorofSeedAsset = "assets/data/asma-horof-data.json";
inline constexpr const char* kSeedDatabaseAsset = "assets/data/offline-seed-v3.db";

// Each imports its JSON into the open transaction and records the package as a bundle.
void seedBundledRoots(platform::sql::Database& txn, const QString& json);
void seedBundledAsmaHorof(platform::sql::Database& txn, const QString& json);

// Installs each source of {"sources": [{id, name, slug, info, definitions: [...]}]} as the
// definition source package of its id, recorded as a bundle.
void seedBundledDefinitionSources(platform::sql::Database& txn, const QString& json);

class OfflineSeedBuilder {
public:
    // Writes a fresh version-6 offline database at outPath holding both seed packages with their
    // installed-asset rows. Replaces any file there; throws on any failure (bad JSON included)
    // and then leaves no file behind. Needs no UI and no event loop.
    // Definition sources, when given, are installed beside them.
    static void build(const QString& rootsJson, const QString& asmaHorofJson, const QString& outPath,
                      const QString& definitionSourcesJson = {});
    // Same, reading the JSON files (an empty definitions path installs none).
    static void buildFromFiles(const QString& rootsJsonPath, const QString& asmaHorofJsonPath, const QString& outPath,
                               const QString& definitionSourcesJsonPath = {});
};

}  // namespace app
