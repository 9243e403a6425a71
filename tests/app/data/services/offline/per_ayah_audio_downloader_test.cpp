/*
 * Runs the downloader that fetches a surah one ayah file at a time against a fake HTTP service, a
 * temporary folder tree and an offline database. The fixture sets up the database first, then the
 * downloader; a test installs an answer, starts a job under an asset key, turns the event loop
 * until the job has left the running set, and then reads three places: the task row, the
 * installed-asset row and the files on disk. Time comes from a virtual clock, so the stall limit
 * is reached by advancing it. The closing pair of tests checks process exit with a downloader
 * still registered.
 */
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"
#include "tests/support/fake_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace app;
using offline_test::Env;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

// An MP3 file of the given size: an ID3 head and padding.
QByteArray mp3(qint64 size, char fill = 'a') {
    // The explicit length 10 is needed because the literal holds NUL bytes; without it the array
    // would end after the fourth byte. The header counts towards the size, so mp3(5000) is 10
    // header bytes and 4990 of fill.
    QByteArray body("ID3\x04\0\0\0\0\0\0", 10);
    body += QByteArray(size - body.size(), fill);
    return body;
}

// Audio without an ID3 head: the body opens with the MPEG frame sync bits instead. The size case
// below uses it so that the content looks right and the length alone is at fault.
QByteArray mpegFrames(qint64 size) {
    QByteArray body("\xff\xfb\x90\x64", 4);
    body += QByteArray(size - body.size(), '\0');
    return body;
}

// Members are destroyed in reverse order of declaration, so the downloader goes before the service
// and the database it works with, and the scoped clock goes before the clock it refers to. Keep
// that order when adding members.
class PerAyahTest : public ::testing::Test {
protected:
    // The reciter folder is built from the first listed reciter because start() refuses folder
    // names it does not know. The trailing /2 in the folder is the surah number and has to agree
    // with the default surah of urls() and start().
    void SetUp() override {
        testing_support::runTask(odb.init());
        downloader = std::make_unique<PerAyahAudioDownloader>(odb);
        reciterDir = QStringLiteral("everyayah_") + everyayahReciters().first().id;
        folder = env.support + QStringLiteral("/offline/audio/") + reciterDir + QStringLiteral("/2");
    }
    platform::sql::Database& db() { return odb.database().database(); }
    // A missing row becomes an empty map, so isEmpty() tells that no task was recorded, while a
    // single field read from it is just a null value. Check the state as well before relying on a
    // null field.
    QVariantMap task(const QString& key = kKey) { return DownloadTaskDao(db()).getByAssetKey(key).value_or(QVariantMap{}); }
    std::optional<QVariantMap> installed(const QString& key = kKey) { return InstalledAssetsDao(db()).get(key); }
    // Both numbers are padded to three digits, so surah 2 and ayah 1 give /data/002001.mp3. The
    // builder captures the fixture and must not be called after it is gone.
    PerAyahAudioDownloader::UrlBuilder urls(int surah = 2) {
        return [this, surah](int ayah) { return service.url(QStringLiteral("/data/%1%2.mp3").arg(surah, 3, 10, QLatin1Char('0')).arg(ayah, 3, 10, QLatin1Char('0'))); };
    }
    // The result tells whether the job was accepted, not whether it succeeded: the files arrive
    // later, while the event loop turns.
    bool start(int ayahs, const QString& key = kKey, int surah = 2) {
        return testing_support::runTask(downloader->start(key, ayahs, surah, reciterDir, urls(surah)));
    }
    // A fatal assertion in a helper leaves the helper and not the test, so after a timeout here
    // the test's own checks still run and fail too.
    void waitEnd(const QString& key = kKey) {
        ASSERT_TRUE(FakeService::waitUntil([&] { return !downloader->isRunning(key); }, 10000));
        // The job's last row write lands before it leaves the map; let its change signal go out.
        QCoreApplication::processEvents();
    }
    void serveAll(qint64 size = 5000) {
        service.on("GET", "/data/*", [size](const FakeRequest& r) { return FakeResponse::file(r, mp3(size), "audio/mpeg"); });
    }

    // Static, because a default argument cannot use a non-static member. The key identifies the
    // job, its task row and its installed row alike.
    static inline const QString kKey = QStringLiteral("quran_audio:everyayah:X:2");
    Env env;
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    OfflineDatabase odb;
    FakeService service;
    std::unique_ptr<PerAyahAudioDownloader> downloader;
    QString reciterDir;
    QString folder;
};

}  // namespace

TEST_F(PerAyahTest, ThreeAyahSurahLandsAsFilesAndIsRegisteredAsAFolder) {
    serveAll(5000);
    int changes = 0;
    QObject::connect(downloader.get(), &PerAyahAudioDownloader::changes, [&] { ++changes; });
    ASSERT_TRUE(start(3));
    // The job is still in the running set here because accepting it does not wait for the
    // downloads.
    EXPECT_TRUE(downloader->isRunning(kKey));
    waitEnd();
    for (const char* name : {"001.mp3", "002.mp3", "003.mp3"}) {
        EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).size(), 5000) << name;
        // The body is collected under a .part name, which must be gone once the file has its final
        // name.
        EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".part")));
    }
    EXPECT_EQ(service.count("GET", "/data/*"), 3);
    const auto row = installed();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("kind").toString(), "quranAudio");
    EXPECT_EQ(row->value("storage").toString(), "dir");
    EXPECT_EQ(row->value("local_path").toString(), "offline/audio/" + reciterDir + "/2");
    // The size is the sum over the folder: 3 files of 5000 bytes.
    EXPECT_EQ(row->value("size_bytes").toLongLong(), 15000);
    EXPECT_TRUE(row->value("version").isNull());
    EXPECT_EQ(task().value("state").toString(), "completed");
    EXPECT_EQ(task().value("bytes_received").toLongLong(), 15000);
    EXPECT_EQ(task().value("bytes_total").toLongLong(), 15000);
    EXPECT_TRUE(task().value("error_message").isNull());
    EXPECT_GE(changes, 3);  // queued, running, progress, end
}

// Each case breaks one thing and leaves the rest plausible: a sound MP3 body under an HTML type,
// an error status under an audio type, audio of 3000 bytes, and 5000 bytes that are not MP3. The
// expected text stops at the scheme, since the rest of the address depends on the running service.
TEST_F(PerAyahTest, BadFilesFailTheSurahWithTheirTexts) {
    struct Case {
        const char* name;
        std::function<FakeResponse(const FakeRequest&)> answer;
        QString expected;  // the start of the row's error text
    };
    const std::vector<Case> cases = {
        {"html", [](const FakeRequest&) { return FakeResponse::text(mp3(5000), 200, "text/html; charset=utf-8"); },
         "ayah_download_failed: not_audio: text/html; charset=utf-8 http://"},
        {"redirect", [this](const FakeRequest&) {
             // The redirect is not followed: its own status, 302, becomes the error.
             return FakeResponse::text("", 302, "text/plain").withHeader("Location", service.url("/elsewhere").toString().toUtf8());
         }, "ayah_download_failed: HTTP 302 http://"},
        {"missing", [](const FakeRequest&) { return FakeResponse::text("no", 404, "audio/mpeg"); }, "ayah_download_failed: HTTP 404 http://"},
        {"small", [](const FakeRequest&) { return FakeResponse::text(mpegFrames(3000), 200, "audio/mpeg"); },
         "ayah_download_failed: too_small: 3000 http://"},
        {"not mp3", [](const FakeRequest&) { return FakeResponse::text(QByteArray(5000, 'x'), 200, "audio/mpeg"); },
         "ayah_download_failed: not_mp3 http://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left from an earlier case could count as already downloaded, and then the new
        // answer would not be requested.
        QDir(folder).removeRecursively();
        service.on("GET", "/data/*", c.answer);
        // The same key is started again for the next case, so a failed job must not block a later
        // one.
        ASSERT_TRUE(start(1));
        waitEnd();
        EXPECT_EQ(task().value("state").toString(), "failed");
        EXPECT_TRUE(task().value("error_message").toString().startsWith(c.expected)) << task().value("error_message").toString().toStdString();
        EXPECT_FALSE(QFile::exists(folder + "/001.mp3"));
        EXPECT_FALSE(QFile::exists(folder + "/001.mp3.part"));
        EXPECT_FALSE(installed());
    }
}

TEST_F(PerAyahTest, ABodyShortOfItsLengthFailsUnlessItIsCompressed) {
    // Uncompressed: the connection closes after 5,000 of 6,000 announced bytes.
    service.onDeferred("GET", "/data/*", [](FakeExchange* e) {
        // The announced length is deliberately 1000 bytes more than what is written before the
        // exchange is finished.
        e->writeHead(200, {{"Content-Type", "audio/mpeg"}, {"Content-Length", "6000"}});
        e->write(mp3(5000));
        e->finish();
    });
    ASSERT_TRUE(start(1));
    waitEnd();
    EXPECT_TRUE(task().value("error_message").toString().startsWith("ayah_download_failed: truncated: 5000/6000"))
        << task().value("error_message").toString().toStdString();

    // Compressed: its announced length is the compressed one, and the file is accepted.
    service.on("GET", "/data/*", [](const FakeRequest&) { return FakeResponse::gzipped(mp3(9000), "audio/mpeg"); });
    ASSERT_TRUE(start(1));
    waitEnd();
    EXPECT_EQ(task().value("state").toString(), "completed") << task().value("error_message").toString().toStdString();
    // 9000 is the size after decompression. The repeated fill byte compresses to far less, so
    // comparing this size with the announced length would wrongly reject the file.
    EXPECT_EQ(QFileInfo(folder + "/001.mp3").size(), 9000);
}

TEST_F(PerAyahTest, AStalledBodyTimesOutAfterThirtySeconds) {
    // The exchange is left open after half of the body, so neither an end nor an error reaches the
    // client and the time limit has to end the job.
    service.onDeferred("GET", "/data/*", [](FakeExchange* e) {
        e->writeHead(200, {{"Content-Type", "audio/mpeg"}, {"Content-Length", "8000"}});
        e->write(mp3(4000));
    });
    ASSERT_TRUE(start(1));
    // Time is moved only after the 4000 bytes have reached the disk; otherwise their arrival could
    // restart the wait after the advance and shift the limit.
    ASSERT_TRUE(FakeService::waitUntil([&] { return QFileInfo(folder + "/001.mp3.part").size() == 4000; }));
    clock.advance(29000);
    // A timer that was already due would fire here, which gives the next check its meaning: 29 s
    // is not enough, and the further 1 s reaches the limit of 30 s.
    QCoreApplication::processEvents();
    EXPECT_TRUE(downloader->isRunning(kKey));
    clock.advance(1000);
    waitEnd();
    EXPECT_TRUE(task().value("error_message").toString().startsWith("ayah_download_failed: timeout: no data within 30 s"))
        << task().value("error_message").toString().toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/001.mp3.part"));
}

TEST_F(PerAyahTest, FilesOnDiskCountFromFourKilobytes) {
    QDir().mkpath(folder);
    auto write = [&](const char* name, qint64 size) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mp3(size, 'k'));
    };
    // One byte below the limit of 4096 and one exactly on it: the first file is fetched again, the
    // second is kept as it is.
    write("001.mp3", 4095);
    write("002.mp3", 4096);
    serveAll(5000);
    ASSERT_TRUE(start(3));
    waitEnd();
    QStringList fetched;
    for (const FakeRequest& r : service.requests()) fetched << r.path();
    // Ayahs are fetched in parallel, so the order of arrival is not fixed.
    fetched.sort();
    EXPECT_EQ(fetched, (QStringList{"/data/002001.mp3", "/data/002003.mp3"}));
    EXPECT_EQ(QFileInfo(folder + "/001.mp3").size(), 5000);
    EXPECT_EQ(QFileInfo(folder + "/002.mp3").size(), 4096);
    // The kept file counts with its own size: 5000 + 4096 + 5000 = 14096.
    EXPECT_EQ(installed()->value("size_bytes").toLongLong(), 5000 + 4096 + 5000);
}

TEST_F(PerAyahTest, CancelWaitingMarksAtOnceAndCancelRunningClearsTheFolder) {
    service.onDeferred("GET", "/data/*", [](FakeExchange*) {});  // never answers
    const QString second = QStringLiteral("quran_audio:everyayah:X:3");
    ASSERT_TRUE(start(7));
    ASSERT_TRUE(start(4, second, 3));
    EXPECT_FALSE(start(7));  // the key has a job already
    // A job that is still waiting for its turn counts as running too, so both keys are listed.
    EXPECT_EQ(downloader->runningAssetKeys(), (QSet<QString>{kKey, second}));

    testing_support::runTask(downloader->cancel(second));
    EXPECT_FALSE(downloader->isRunning(second));
    EXPECT_EQ(task(second).value("state").toString(), "cancelled");

    // Cancelling is tested with requests really open: the folder exists by then, and its removal
    // below proves that the unfinished work was cleared.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.openExchanges().size() == 6; }));  // six in flight for seven ayahs
    ASSERT_TRUE(QFileInfo(folder).isDir());
    testing_support::runTask(downloader->cancel(kKey));
    EXPECT_FALSE(downloader->isRunning(kKey));
    EXPECT_EQ(task().value("state").toString(), "cancelled");
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(installed());
}

// The folder name becomes part of a path that is created and removed, so it must match a known
// form in full. A familiar prefix is not enough: qf_7 passes, while qf_abc and qf_1/../../x do
// not.
TEST_F(PerAyahTest, FoldersOutsideTheKnownFormsAreRefusedAndTouchNothing) {
    const QString outside = env.support + QStringLiteral("/offline/audio/x");
    QDir().mkpath(outside + "/2");
    for (const QString& dir : {QStringLiteral("everyayah_../x"), QStringLiteral("everyayah_unknown_folder"),
                               QStringLiteral("qf_abc"), QStringLiteral("../x"), QStringLiteral("qf_1/../../x")}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_FALSE(testing_support::runTask(downloader->start(kKey, 3, 2, dir, urls())));
        downloader->discardPartial(2, dir);
    }
    // Surah 0 and a count of 0 ayahs are refused as well, and the empty task below shows that a
    // refusal leaves no row behind.
    EXPECT_FALSE(testing_support::runTask(downloader->start(kKey, 3, 0, reciterDir, urls())));
    EXPECT_FALSE(testing_support::runTask(downloader->start(kKey, 0, 2, reciterDir, urls())));
    EXPECT_TRUE(task().isEmpty());
    EXPECT_TRUE(QFileInfo(outside + "/2").isDir());
    EXPECT_TRUE(isKnownReciterDir("qf_7"));
    EXPECT_TRUE(isKnownReciterDir(reciterDir));
}

// Padding fills up to three digits: 7 becomes 007, and 286, the ayah count of the longest surah,
// already has them.
TEST_F(PerAyahTest, AyahFileNamesHaveThreeDigits) {
    EXPECT_EQ(PerAyahAudioDownloader::ayahFileName(7), "007.mp3");
    EXPECT_EQ(PerAyahAudioDownloader::ayahFileName(286), "286.mp3");
}

// The child: started by the test below. A downloader made without a network manager stays
// registered to the end after a surah, as the services the start-up registers do.
TEST_F(PerAyahTest, ChildEndsRegisteredAfterASurah) {
    // The variable name must equal the one the parent test passes; in an ordinary run of the suite
    // this test skips itself.
    if (!qEnvironmentVariableIsSet("TAVREL_PER_AYAH_CHILD")) GTEST_SKIP() << "child process only";
    platform::Registry::instance();
    testing_support::exitThreeIfANetworkThreadOutlivesTheApplication();
    serveAll(5000);
    ASSERT_TRUE(start(1));
    waitEnd();
    ASSERT_EQ(task().value("state").toString(), "completed");
    // Ownership moves to the registry, so the fixture's teardown no longer destroys the
    // downloader. The job has ended by then, so nothing is in flight when the database and the
    // service go.
    platform::Registry::instance().put<PerAyahAudioDownloader>(std::move(downloader));
}

// The child is chosen by the full name of the test above, so renaming that test or its fixture
// means changing this string too.
TEST(PerAyahAudioDownloader, ADownloaderKeptToTheEndLeavesNoNetworkThreadRunning) {
    testing_support::expectChildEndsCleanly("TAVREL_PER_AYAH_CHILD", QStringLiteral("PerAyahTest.ChildEndsRegisteredAfterASurah"));
}
