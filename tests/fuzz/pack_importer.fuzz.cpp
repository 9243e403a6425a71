// The pack importer over a scratch offline database: any bytes as any kind of pack.

#include "tests/fuzz/fuzz_target.h"

#include "app/data/offline/offline_content_importer.h"
#include "app/data/offline/offline_schema.h"
#include "platform/sql/sqlite.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// One database serves the whole process. The directory is declared first and so destroyed last:
// the database closes before its folder is removed.
platform::sql::Database& scratch() {
    static QTemporaryDir dir;
    static std::unique_ptr<platform::sql::Database> db = [] {
        auto d = platform::sql::Database::open(dir.filePath(QStringLiteral("fuzz.db")),
                                               platform::sql::Database::Mode::ReadWriteCreate);
        app::createOfflineSchema(*d);
        return d;
    }();
    return *db;
}

}  // namespace

TAVREL_FUZZ_TARGET(pack_importer) {
    // The first byte picks the kind of pack and the rest is its JSON, so an empty input has
    // nothing to pick with.
    if (input.isEmpty()) return;
    auto& db = scratch();
    const QString json = QString::fromUtf8(input.mid(1));
    const QString key = QStringLiteral("fuzz_pack");
    // Each input's writes are undone, so the next one meets the same empty schema.
    db.exec(QStringLiteral("SAVEPOINT fuzz"));
    try {
        app::OfflineContentImporter importer(db);
        // The cast keeps the remainder from going negative where char is signed: byte 0xff gives
        // 255 % 7 = 3.
        switch (static_cast<unsigned char>(input[0]) % 7) {
        case 0: importer.ingestRootsBundle(json, key); break;
        case 1: importer.ingestAsmaHorofBundle(json, key); break;
        case 2: importer.ingestDefinitionsBundle(json, key); break;
        case 3: importer.ingestDefinitionSourceDownload(json, key, 4, std::nullopt, std::nullopt, std::nullopt); break;
        case 4: importer.ingestTafsirBundle(json, key); break;
        case 5: importer.ingestTafsirBookDownload(json, key, 9); break;
        default: importer.ingestTopicIndexDownload(3, std::nullopt, json, key); break;
        }
    } catch (const std::exception&) {
    }
    db.exec(QStringLiteral("ROLLBACK TO fuzz"));
    // Rolling back to a savepoint leaves it open; the release removes it, or they would pile up
    // run after run.
    db.exec(QStringLiteral("RELEASE fuzz"));
}
