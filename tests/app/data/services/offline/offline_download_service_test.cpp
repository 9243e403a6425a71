/*
 * Tests what happens to a download once its transfer has ended, along with the task table that
 * records it. A typical test inserts a queued row, writes a file into the incoming folder and
 * passes both to the service, then checks the row, the installed asset, the reported event and the
 * files on disk. The metadata JSON ties these together, since its rowId names the row to update.
 * No queue or network takes part, and the last test runs the task DAO alone on an in-memory table.
 */
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace app;
using offline_test::Env;

namespace {

// The head of an MPEG audio file: enough for the finaliser's container check.
const QByteArray kMp3 = QByteArray("ID3\x04\0\0\0\0\0\0", 10) + QByteArray("\xff\xfb\x90\x64", 4);

// Records both ways the service reports a result: named events through the callback and plain
// change signals as a count. The service is declared after the database and so is destroyed before
// it.
class FinaliserTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::runTask(odb.init());
        service = std::make_unique<OfflineDownloadService>(odb, [this](const QString& e, const QVariantMap& p) {
            events << std::pair{e, p};
        });
        QObject::connect(service.get(), &OfflineDownloadService::changed, [this] { ++notices; });
        incoming = env.support + QStringLiteral("/offline/incoming");
        // The tests write the downloaded files themselves, so the folder has to exist before
        // queue() opens a file in it.
        QDir().mkpath(incoming);
    }
    platform::sql::Database& db() { return odb.database().database(); }

    // Queues a task and writes its downloaded file.
    FinishedDownload queue(const QString& key, const QString& kind, const QByteArray& body, QJsonObject extra = {},
                           const QString& url = QStringLiteral("https://x.example/a")) {
        // The row comes first because its id goes into both the metadata and the file name.
        const qint64 id = DownloadTaskDao(db()).insertQueued(key, kind, url);
        QJsonObject meta{{"rowId", id}, {"assetKey", key}, {"kind", kind}};
        // An empty extra is left out altogether, so such tests also cover metadata that lacks the
        // key.
        if (!extra.isEmpty()) meta.insert(QStringLiteral("extra"), extra);
        const QString path = incoming + QStringLiteral("/incoming_%1.bin").arg(id);
        QFile f(path);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return {QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact)), url, path};
    }
    QVariantMap task(const QString& key) { return DownloadTaskDao(db()).getByAssetKey(key).value_or(QVariantMap{}); }
    // Delivers pending events, so change signals that arrive through the event loop are counted
    // before notices is read.
    void settle() { QCoreApplication::processEvents(); }

    Env env;
    OfflineDatabase odb;
    std::unique_ptr<OfflineDownloadService> service;
    QList<std::pair<QString, QVariantMap>> events;
    int notices = 0;
    QString incoming;
};

}  // namespace

TEST_F(FinaliserTest, JsonPackageIsImportedRecordedAndItsFileRemoved) {
    // The extra values end up in different places: sourceId becomes the source_id of the imported
    // rows and contentVersion becomes the installed version.
    auto t = queue(QStringLiteral("definition_source_12"), QStringLiteral("definitions"),
                   R"([{"root": "قول", "def": "الكلام"}])", {{"sourceId", "12"}, {"contentVersion", "3"}});
    testing_support::runTask(service->onDownloadSucceeded(t));
    settle();
    EXPECT_EQ(task("definition_source_12").value("state").toString(), "completed");
    // A successful import leaves no error text in the row.
    EXPECT_TRUE(task("definition_source_12").value("error_message").isNull());
    auto installed = InstalledAssetsDao(db()).get(QStringLiteral("definition_source_12"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->value("storage").toString(), "db");
    EXPECT_EQ(installed->value("version").toString(), "3");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT source_id FROM offline_root_definitions")).toInt(), 12);
    EXPECT_FALSE(QFile::exists(t.filePath));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].first, "download_completed");
    EXPECT_EQ(notices, 1);
}

TEST_F(FinaliserTest, FailedFinalisingIsReportedAsDownloadFailed) {
    // The stored message may carry a detail after the colon, so just its start is compared. The
    // failure type in the event is the bare code and is compared in full.
    struct Case {
        QByteArray body;
        const char* kind;
        const char* key;
        const char* errorStart;
        const char* failureType;
    };
    // The cases fail at different stages. The first is broken JSON, the second parses but holds no
    // entries, and the third contains bytes that cannot occur in UTF-8, so it fails before
    // parsing. The fourth has an empty list under a key with no index number, and the last is
    // valid JSON that fails during the import.
    const Case cases[] = {
        {"[{", "roots", "bundled_roots", "invalid_json: ", "invalid_json"},
        {"[]", "roots", "bundled_roots", "empty_payload", "empty_payload"},
        {"\xff\xfe\x00", "asmaHorof", "bundled_asma_horof", "unreadable_download: ", "unreadable_download"},
        {R"({"types": []})", "indexes", "not_an_index_key", "empty_payload", "empty_payload"},
        {R"([{"analysis": 5}])", "roots", "bundled_roots", "ingest_failed: ", "ingest_failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorStart);
        // Cleared for each case so that the count of one below belongs to this case alone.
        events.clear();
        const int rootsBefore = db().scalar(QStringLiteral("SELECT count(*) FROM offline_roots")).toInt();
        // Several cases share a key. Queuing it again replaces the failed row, so each case starts
        // from a fresh queued one.
        auto t = queue(QString::fromLatin1(c.key), QString::fromLatin1(c.kind), c.body);
        testing_support::runTask(service->onDownloadSucceeded(t));
        const QVariantMap row = task(QString::fromLatin1(c.key));
        EXPECT_EQ(row.value("state").toString(), "failed");
        EXPECT_TRUE(row.value("error_message").toString().startsWith(QLatin1String(c.errorStart))) << row.value("error_message").toString().toStdString();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].first, "download_failed");
        EXPECT_EQ(events[0].second.value("failure_type").toString(), c.failureType);
        // A download that cannot be used is deleted as well, so failed packs do not pile up in the
        // incoming folder.
        EXPECT_FALSE(QFile::exists(t.filePath));
        // The earlier rows of the package survive.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM offline_roots")).toInt(), rootsBefore);
    }
}

TEST_F(FinaliserTest, UnparsableMetadataChangesNothing) {
    const qint64 id = DownloadTaskDao(db()).insertQueued(QStringLiteral("k"), QStringLiteral("roots"), QStringLiteral("u"));
    // In order: empty text, text that is not JSON, no rowId, a rowId written as a string, and a
    // kind in the wrong case. The last one names row 1, the first id in an empty table, so the
    // kind alone makes it invalid.
    for (const QString& meta : {QString(), QStringLiteral("nope"), QStringLiteral(R"({"assetKey": "k", "kind": "roots"})"),
                                QStringLiteral(R"({"rowId": "1", "assetKey": "k", "kind": "roots"})"),
                                QStringLiteral(R"({"rowId": 1, "assetKey": "k", "kind": "Roots"})")}) {
        // Both entry points get the same metadata, because success and failure each have to find
        // their row through it.
        testing_support::runTask(service->onDownloadSucceeded({meta, QString(), incoming + "/incoming_1.bin"}));
        testing_support::runTask(service->onDownloadFailed({meta, QString(), QString()}, QStringLiteral("x")));
    }
    settle();
    // Without a usable row id the service cannot tell which task is meant, so the row stays queued
    // and nothing is reported.
    EXPECT_EQ(task("k").value("state").toString(), "queued");
    EXPECT_EQ(task("k").value("id").toLongLong(), id);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(notices, 0);
}

TEST_F(FinaliserTest, MissingFileAndQueueFailure) {
    auto t = queue(QStringLiteral("topic_index_4"), QStringLiteral("indexes"), "{}");
    // The row and metadata are valid; the file alone is gone, as when something removes it between
    // the transfer and the install.
    QFile::remove(t.filePath);
    testing_support::runTask(service->onDownloadSucceeded(t));
    EXPECT_EQ(task("topic_index_4").value("error_message").toString(), "file_missing_after_download");
    // The event's type is shorter than the message stored in the row, so code that matches on one
    // cannot use the other.
    EXPECT_EQ(events.last().second.value("failure_type").toString(), "file_missing");
    // The row has already failed. A later failure report still replaces its message, here with
    // timeout.
    testing_support::runTask(service->onDownloadFailed(t, QStringLiteral("timeout")));
    EXPECT_EQ(task("topic_index_4").value("error_message").toString(), "timeout");
    EXPECT_EQ(events.last().first, "download_failed");
}

TEST_F(FinaliserTest, AudioIsMovedIntoTheReciterFolderReplacingOtherExtensions) {
    const QString folder = env.support + QStringLiteral("/offline/audio/everyayah_Husary_64kbps");
    QDir().mkpath(folder + QStringLiteral("/2"));
    // Empty files stand for earlier content: two whole-surah files for surah 2, one for surah 3,
    // and a verse file in the folder of surah 2.
    for (const char* name : {"2.mp3", "2.ogg", "3.mp3", "2/001.mp3"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The extension arrives as .MP3 and the file ends up as 2.mp3, so the dot and the capitals are
    // dropped on the way.
    auto t = queue(QStringLiteral("quran_audio:everyayah:Husary_64kbps:2"), QStringLiteral("quranAudio"), kMp3,
                   {{"reciterId", "everyayah_Husary_64kbps"}, {"surahId", "2"}, {"ext", ".MP3"}});
    testing_support::runTask(service->onDownloadSucceeded(t));
    EXPECT_EQ(task("quran_audio:everyayah:Husary_64kbps:2").value("state").toString(), "completed");
    QFile moved(folder + QStringLiteral("/2.mp3"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // The old 2.mp3 was empty, so finding these bytes proves that it was replaced.
    EXPECT_EQ(moved.readAll(), kMp3);
    // A surah keeps one whole file whatever its extension, so the old 2.ogg goes. Surah 3 and the
    // verse folder named 2 are not touched.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/2.ogg")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/3.mp3")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/2/001.mp3")));
    auto installed = InstalledAssetsDao(db()).get(QStringLiteral("quran_audio:everyayah:Husary_64kbps:2"));
    ASSERT_TRUE(installed);
    // The path is stored relative to the support folder, so the row does not depend on where that
    // folder lies.
    EXPECT_EQ(installed->value("local_path").toString(), "offline/audio/everyayah_Husary_64kbps/2.mp3");
    EXPECT_EQ(installed->value("storage").toString(), "file");
}

TEST_F(FinaliserTest, AudioBytesThatAreNotAudioAreRefused) {
    const QString folder = env.support + QStringLiteral("/offline/audio/qf_7");
    // Three playlist formats and an HTML error page. A player would follow a playlist to another
    // address or file, so the content decides, not the name the file would get.
    const QByteArray bodies[] = {"#EXTM3U\nhttps://evil.example/a.mp3\n", "# mpv EDL v0\n/etc/hosts\n",
                                 "[playlist]\nFile1=/etc/hosts\n", "<html>error</html>"};
    // Each body gets its own surah, 2 to 5, so that no case sees the row or target file of
    // another.
    int surah = 2;
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.constData());
        const QString key = QStringLiteral("quran_audio:qf:7:%1").arg(surah);
        auto t = queue(key, QStringLiteral("quranAudio"), body, {{"reciterId", "qf_7"}, {"surahId", QString::number(surah)}});
        testing_support::runTask(service->onDownloadSucceeded(t));
        EXPECT_EQ(task(key).value("state").toString(), "failed");
        EXPECT_TRUE(task(key).value("error_message").toString().contains("not audio"));
        // Neither the metadata nor the address gives an extension here, so mp3 is the name the
        // file would have received.
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/%1.mp3").arg(surah)));
        EXPECT_FALSE(QFile::exists(t.filePath));
        EXPECT_FALSE(InstalledAssetsDao(db()).get(key));
        ++surah;
    }
}

TEST_F(FinaliserTest, ExtensionRules) {
    // A leading dot, surrounding spaces and capitals are tidied away. Text that does not look like
    // a short extension gives no value instead of a corrected one.
    EXPECT_EQ(offlineExtensionFrom(QStringLiteral(".MP3")), QStringLiteral("mp3"));
    EXPECT_EQ(offlineExtensionFrom(QStringLiteral(" m4a ")), QStringLiteral("m4a"));
    EXPECT_FALSE(offlineExtensionFrom(QStringLiteral("abcdef")));
    EXPECT_FALSE(offlineExtensionFrom(QStringLiteral("../x")));
    EXPECT_FALSE(offlineExtensionFrom(std::nullopt));
    // The extension in the metadata is refused, so the one in the address is taken and the file
    // becomes 1.opus. The bytes are those of an MP3, which shows that the content does not choose
    // the name.
    auto t = queue(QStringLiteral("quran_audio:qf:7:1"), QStringLiteral("quranAudio"), kMp3,
                   {{"reciterId", "qf_7"}, {"surahId", "1"}, {"ext", "abcdef"}}, QStringLiteral("https://h.example/p/1.opus"));
    testing_support::runTask(service->onDownloadSucceeded(t));
    EXPECT_TRUE(QFile::exists(env.support + QStringLiteral("/offline/audio/qf_7/1.opus")));
    // With no extension in the metadata and none in the address, the name falls back to mp3.
    auto u = queue(QStringLiteral("quran_audio:qf:7:3"), QStringLiteral("quranAudio"), kMp3, {{"reciterId", "qf_7"}, {"surahId", "3"}},
                   QStringLiteral("https://h.example/p/three"));
    testing_support::runTask(service->onDownloadSucceeded(u));
    EXPECT_TRUE(QFile::exists(env.support + QStringLiteral("/offline/audio/qf_7/3.mp3")));
}

TEST_F(FinaliserTest, BadReciterOrSurahFailsAndTouchesNothing) {
    // A file outside the offline folder that a traversal would reach.
    const QString victim = env.support + QStringLiteral("/x/2.mp3");
    QDir().mkpath(env.support + QStringLiteral("/x"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Covers reciter ids that climb out of the audio folder or are absolute, a missing reciter, a
    // missing surah, 115, which is one past the last surah, and a surah that is a path.
    const QJsonObject extras[] = {
        {{"reciterId", "../x"}, {"surahId", "2"}},
        {{"reciterId", "../../x"}, {"surahId", "2"}},
        {{"reciterId", "qf_7/../../../x"}, {"surahId", "2"}},
        {{"surahId", "2"}},
        {{"reciterId", "qf_7"}},
        {{"reciterId", "qf_7"}, {"surahId", "115"}},
        {{"reciterId", "qf_7"}, {"surahId", "../2"}},
        {{"reciterId", "/tmp"}, {"surahId", "2"}},
    };
    for (const auto& extra : extras) {
        SCOPED_TRACE(QJsonDocument(extra).toJson().toStdString());
        events.clear();
        // The same key is queued each time, which replaces the row, so a failed state seen below
        // comes from the current case.
        auto t = queue(QStringLiteral("quran_audio:qf:7:2"), QStringLiteral("quranAudio"), kMp3, extra);
        testing_support::runTask(service->onDownloadSucceeded(t));
        EXPECT_EQ(task("quran_audio:qf:7:2").value("state").toString(), "failed");
        EXPECT_TRUE(task("quran_audio:qf:7:2").value("error_message").toString().startsWith("ingest_failed: "));
        EXPECT_EQ(events.last().first, "download_failed");
        // Unlike content that fails its check, the download stays on disk here, so the test
        // removes it itself at the end of the case.
        EXPECT_TRUE(QFile::exists(t.filePath));  // nothing moved or deleted
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_FALSE(InstalledAssetsDao(db()).get(QStringLiteral("quran_audio:qf:7:2")));
        QFile::remove(t.filePath);
    }
    // A missing reciter id is an error and does not send the file to a folder with a made-up name.
    EXPECT_FALSE(QDir(env.support + QStringLiteral("/offline/audio/unknown")).exists());
}

TEST_F(FinaliserTest, DownloadPathOutsideIncomingIsRefused) {
    auto t = queue(QStringLiteral("bundled_roots"), QStringLiteral("roots"), R"([{"root": "قول"}])");
    const QString outside = env.support + QStringLiteral("/elsewhere.json");
    // The copy holds a valid pack, so the place it lies in is the sole reason for the refusal.
    QFile::copy(t.filePath, outside);
    t.filePath = outside;
    testing_support::runTask(service->onDownloadSucceeded(t));
    EXPECT_EQ(task("bundled_roots").value("state").toString(), "failed");
    // The refused file is also left in place: cleaning up after a failure must not delete outside
    // the incoming folder.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(FinaliserTest, UninstallRemovesRowsAndOnlyFilesInsideTheOfflineFolder) {
    auto& d = db();
    // A definition source, an audio file, a verse folder, and two rows pointing outside.
    d.execute(QStringLiteral("INSERT INTO offline_definition_sources VALUES (12, 'n', 's', NULL)"));
    d.execute(QStringLiteral("INSERT INTO offline_root_definitions VALUES ('definition_source_12', 1, 'قول', 'قول', 'x', 12)"));
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('definition_source_12', 'definitions', 'db', NULL, 1, NULL, 1)"));
    const QString audio = env.support + QStringLiteral("/offline/audio/qf_7");
    QDir().mkpath(audio + QStringLiteral("/3"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(audio + QStringLiteral("/2.mp3")).open(QIODevice::WriteOnly);
    QFile(audio + QStringLiteral("/3/001.mp3")).open(QIODevice::WriteOnly);
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('quran_audio:qf:7:2', 'quranAudio', 'file', 'offline/audio/qf_7/2.mp3', 1, NULL, 1)"));
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('quran_audio:qf:7:3', 'quranAudio', 'dir', 'offline/audio/qf_7/3', 1, NULL, 1)"));
    const QString victim = env.support + QStringLiteral("/keep.txt");
    QFile(victim).open(QIODevice::WriteOnly);
    // This row holds an absolute path outside the offline folder. It is bound as a parameter
    // because the path is known only at run time.
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('quran_audio:qf:7:4', 'quranAudio', 'file', ?, 1, NULL, 1)"), {victim});
    // This path resolves to the support folder itself.
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('quran_audio:qf:7:5', 'quranAudio', 'dir', 'offline/../', 1, NULL, 1)"));
    // This one names the offline folder, which lies within the bounds but would take every asset
    // with it, so it has to be refused too.
    d.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('quran_audio:qf:7:6', 'quranAudio', 'dir', 'offline', 1, NULL, 1)"));

    testing_support::runTask(service->uninstall(QStringLiteral("definition_source_12"), OfflineAssetKind::definitions));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM offline_root_definitions")).toInt(), 0);
    // The definitions go but the row describing their source stays.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM offline_definition_sources")).toInt(), 1);
    testing_support::runTask(service->uninstall(QStringLiteral("quran_audio:qf:7:2"), OfflineAssetKind::quranAudio));
    EXPECT_FALSE(QFile::exists(audio + QStringLiteral("/2.mp3")));
    testing_support::runTask(service->uninstall(QStringLiteral("quran_audio:qf:7:3"), OfflineAssetKind::quranAudio));
    EXPECT_FALSE(QDir(audio + QStringLiteral("/3")).exists());
    for (const char* key : {"quran_audio:qf:7:4", "quran_audio:qf:7:5", "quran_audio:qf:7:6"}) {
        SCOPED_TRACE(key);
        // The uninstall throws instead of skipping the file, and the asset's row is still there
        // afterwards, so the asset is not forgotten while its path remains unhandled.
        EXPECT_THROW(testing_support::runTask(service->uninstall(QString::fromLatin1(key), OfflineAssetKind::quranAudio)),
                     OfflinePathError);
        EXPECT_TRUE(InstalledAssetsDao(d).get(QString::fromLatin1(key)));
    }
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(QDir(env.support + QStringLiteral("/offline")).exists());
    // Bundles keep their content rows.
    const int roots = d.scalar(QStringLiteral("SELECT count(*) FROM offline_roots")).toInt();
    testing_support::runTask(service->uninstall(QStringLiteral("bundled_roots"), OfflineAssetKind::roots));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM offline_roots")).toInt(), roots);
    // The bundle's installed_assets row is gone, so it no longer counts as installed even though
    // its content can still be read.
    EXPECT_FALSE(InstalledAssetsDao(d).get(QStringLiteral("bundled_roots")));
}

TEST(DownloadTaskDao, QueueingAndUpdates) {
    auto db = platform::sql::Database::open(QStringLiteral(":memory:"));
    // UNIQUE on asset_key allows one row per asset. AUTOINCREMENT matters as well: without it
    // SQLite could hand the id of a deleted last row to its replacement, and a late update for the
    // old task would hit the new row.
    db->exec(QStringLiteral("CREATE TABLE download_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, asset_key TEXT NOT NULL UNIQUE, url TEXT NOT NULL, kind TEXT NOT NULL, state TEXT NOT NULL, native_task_id TEXT, bytes_total INTEGER, bytes_received INTEGER, error_message TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)"));
    DownloadTaskDao dao(*db);
    const qint64 first = dao.insertQueued("k", "roots", "u", 0);
    // Queuing k again replaces the first row. A total of -5 is no size and is stored as null, as
    // checked below.
    const qint64 second = dao.insertQueued("k", "roots", "u", -5);
    EXPECT_GT(second, first);
    // The first id no longer exists, so this update changes nothing and the new row stays queued.
    dao.updateState(first, DownloadTaskState::running);
    EXPECT_EQ(dao.getByAssetKey("k")->value("state").toString(), "queued");
    EXPECT_TRUE(dao.getByAssetKey("k")->value("bytes_total").isNull());
    dao.updateState(second, DownloadTaskState::failed, {.errorMessage = QStringLiteral("boom")});
    // Fields left out of an update keep their stored value, so boom is still there although the
    // row is running again.
    dao.updateState(second, DownloadTaskState::running, {.bytesReceived = 5});
    EXPECT_EQ(dao.getByAssetKey("k")->value("error_message").toString(), "boom");
    // A running row counts as active; once cancelled it drops out of the list.
    EXPECT_EQ(dao.activeOrRunning().size(), 1);
    dao.updateState(second, DownloadTaskState::cancelled);
    EXPECT_TRUE(dao.activeOrRunning().isEmpty());
    dao.insertQueued("j", "roots", "u", 10);
    EXPECT_EQ(dao.getByAssetKey("j")->value("bytes_total").toInt(), 10);

    // Stored state names must match exactly, including case. Unknown, empty or absent text gives
    // no value instead of a default state, so the caller has to deal with it.
    EXPECT_FALSE(downloadTaskStateFromWire(QString()));
    EXPECT_FALSE(downloadTaskStateFromWire(std::nullopt));
    EXPECT_FALSE(downloadTaskStateFromWire(QStringLiteral("Queued")));
    EXPECT_FALSE(downloadTaskStateFromWire(QStringLiteral("pending_ingest")));
    EXPECT_EQ(downloadTaskStateFromWire(QStringLiteral("pendingIngest")), DownloadTaskState::pendingIngest);
}
