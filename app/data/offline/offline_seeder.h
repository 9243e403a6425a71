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
// The version recorded for each bundled package. The names-and-letters seed moved to 1.1.0 when
// particles whose spellings fold alike (إن and أن) became rows of their own: a database installed
// from an older bundled seed holds them merged and takes the shipped package again.
inline constexpr const char* kRootsSeedVersion = "1.0.0";
inline constexpr const char* kDefinitionSourcesSeedVersion = "1.0.0";
inline constexpr const char* kAsmaHorofSeedVersion = "1.1.0";

// Each imports its JSON into the open transaction and records the package as a bundle.
void seedBundledRoots(platform::sql::Database& txn, const QString& json);
void seedBundledAsmaHorof(platform::sql::Database& txn, const QString& json);
// Whether the names-and-letters package was installed from a bundled seed older than the shipped
// one (a downloaded package, or none, is never older).
bool bundledAsmaHorofIsOutdated(platform::sql::Database& db);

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
