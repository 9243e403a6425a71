/*
 * Checks how the recitation of one verse is found and how it is joined with a poster into a share
 * video. A path request prefers an installed offline file, then a non-empty cached file in the
 * share folder, then a download. The tests prepare these sources and look at the path returned,
 * the requests sent and the files left behind. The share folder base and the registry are
 * process-wide, so the fixture redirects the first to a temporary directory, and the tests that
 * register an offline database remove it again. Separate tests cover the choice of reciter and the
 * reading of composer replies.
 */
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/services/ayah_video_composer.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/ayah_share/ayah_share_audio.h"
#include "app/presentation/shared/ayah_share/ayah_share_card.h"
#include "app/presentation/shared/ayah_share/ayah_share_renderer.h"
#include "platform/registry/registry.h"
#include "share_verses.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/hostile_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace app;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

// The id is also the folder name in the host's URL, as in /data/Alafasy_128kbps/002255.mp3.
const ReciterRef kAlafasy{ReciterSource::everyayah, QStringLiteral("Alafasy_128kbps")};

class ShareAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // A poster drawn here before the shipped fonts are loaded would leave the process's
        // text resolved without their substitutions for the posters drawn after.
        AppTheme::loadFonts();
        ShareFolder::setBaseForTests(temp.path());
    }
    // Runs before the fixture's members are destroyed, so the base stops pointing at the temporary
    // directory before that directory is deleted.
    void TearDown() override { ShareFolder::setBaseForTests({}); }
    // Options that keep a test off the real host. The lambda in urlFor captures the fixture, so a
    // helper built from them must not be used after the test ends.
    AyahShareAudio::Options hostOptions(int timeoutMs = 2000) {
        AyahShareAudio::Options o;
        o.urlFor = [this](const QString& folder, int s, int v) {
            // The real URL builder runs and only its path is carried over to the fake service, so
            // request checks also cover how the path is built.
            QUrl url = everyayahAyahUrl(folder, s, v);
            return service.url(url.path(QUrl::FullyEncoded));
        };
        // An empty map means nothing is installed, which sends the helper on to the cache and the
        // host. Tests of the offline source clear this callback.
        o.lookup = [](ReciterRef, int) -> QCoro::Task<QMap<int, QString>> { co_return QMap<int, QString>{}; };
        o.timeoutMs = timeoutMs;
        return o;
    }
    QString cached(int s, int v) const { return QDir(ShareFolder::path()).filePath(AyahShareAudio::cacheFileName(kAlafasy, s, v)); }
    // Lists leftovers of unfinished downloads; a finished or failed request must leave none.
    QStringList partFiles() const { return QDir(ShareFolder::path()).entryList({"*.part"}, QDir::Files); }
    QTemporaryDir temp;
    FakeService service;
};

TEST(AyahVideoReciter, MapsEveryKindToAPerAyahReciter) {
    const ReciterRef first = everyayahReciters().first().ref();
    EXPECT_EQ(ayahVideoReciterFor(std::nullopt), first);
    // Key 7 maps to the same reciter as the fallback, so key 13 below is the one that proves a
    // real mapping takes place.
    EXPECT_EQ(ayahVideoReciterFor(ReciterRef::qf(7)), first);
    const ReciterRef mapped = ayahVideoReciterFor(ReciterRef::qf(13));
    EXPECT_EQ(mapped.source, ReciterSource::everyayah);
    EXPECT_TRUE(everyayahReciterFor(mapped.id));
    EXPECT_NE(mapped, first);
    EXPECT_EQ(ayahVideoReciterFor(ReciterRef::qf(1)), first);
    // An id that is not a number, a source other than the two handled ones and an unknown
    // everyayah id all fall back to the first reciter instead of failing.
    EXPECT_EQ(ayahVideoReciterFor(ReciterRef{ReciterSource::qf, QStringLiteral("x")}), first);
    EXPECT_EQ(ayahVideoReciterFor(ReciterRef{ReciterSource::mp3quran, QStringLiteral("5")}), first);
    EXPECT_EQ(ayahVideoReciterFor(ReciterRef{ReciterSource::everyayah, QStringLiteral("Nobody")}), first);
    const ReciterRef husary{ReciterSource::everyayah, QStringLiteral("Husary_128kbps")};
    EXPECT_EQ(ayahVideoReciterFor(husary), husary);
    // Each key must lead to an id that exists in the everyayah list; a misspelt id in the mapping
    // would fail here with its key printed.
    for (int key : {7, 2, 6, 12, 9, 168, 3, 10, 4, 5, 159, 174, 13, 158, 161})
        EXPECT_TRUE(everyayahReciterFor(ayahVideoReciterFor(ReciterRef::qf(key)).id)) << key;
}

TEST(AyahShareAudioNames, CacheNames) {
    const ReciterRef f{ReciterSource::everyayah, QStringLiteral("F")};
    // Surah and ayah are each padded to three digits, so 2 and 255 give 002255. Without padding,
    // 1:11 and 11:1 would both become 111 and share one cache file.
    EXPECT_EQ(AyahShareAudio::cacheFileName(f, 2, 255), "ayah-audio-F-002255.mp3");
    EXPECT_EQ(AyahShareAudio::cacheFileName(f, 114, 6), "ayah-audio-F-114006.mp3");
}

TEST_F(ShareAudio, InstalledFilesOfARealOfflineDatabaseWinWithoutNetwork) {
    offline_test::Env env;
    OfflineDatabase odb;
    runTask(odb.init());
    const QString dir = QStringLiteral("offline/audio/") + OfflineAudioReader::reciterDirName(kAlafasy) + QStringLiteral("/112");
    QDir().mkpath(env.support + "/" + dir);
    // The directory stands for surah 112 and the padded file name for ayah 1.
    QFile f(env.support + "/" + dir + "/001.mp3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID3");
    f.close();
    // The row stores the directory relative to the support directory, under the key for this
    // reciter and surah. It is what makes the file count as installed.
    odb.database().database().execute(QStringLiteral("INSERT INTO installed_assets VALUES (?, 'quranAudio', 'dir', ?, 3, NULL, 1)"),
                                      {OfflineAudioReader::assetKeyFor(kAlafasy, 112), dir});
    auto& registry = platform::Registry::instance();
    // The database lives on the stack, so the shared pointer gets a deleter that does nothing.
    registry.put<OfflineDatabase>(std::shared_ptr<OfflineDatabase>(&odb, [](OfflineDatabase*) {}));
    // A cached copy exists too; the installed file still wins.
    QFile c(cached(112, 1));
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("cached");
    c.close();
    AyahShareAudio::Options o = hostOptions();
    // With no lookup given, the helper falls back to its own, which consults the registered
    // database.
    o.lookup = {};
    AyahShareAudio audio(o);
    const QString path = runTask(audio.pathFor(kAlafasy, 112, 1));
    // Removed before the checks and before the database goes out of scope, so the registry does
    // not keep a dangling pointer.
    registry.remove<OfflineDatabase>({}, true);
    EXPECT_TRUE(path.endsWith(dir + "/001.mp3")) << path.toStdString();
    EXPECT_EQ(service.requests().size(), 0);
}

TEST_F(ShareAudio, AnUnopenedOfflineDatabaseCountsAsNoInstalledFile) {
    offline_test::Env env;
    OfflineDatabase odb;  // never opened
    auto& registry = platform::Registry::instance();
    registry.put<OfflineDatabase>(std::shared_ptr<OfflineDatabase>(&odb, [](OfflineDatabase*) {}));
    service.on("GET", "/data/*", [](const auto&) { return FakeResponse::text("MP3DATA", 200, "audio/mpeg"); });
    AyahShareAudio::Options o = hostOptions();
    o.lookup = {};
    AyahShareAudio audio(o);
    const QString path = runTask(audio.pathFor(kAlafasy, 1, 1));
    registry.remove<OfflineDatabase>({}, true);
    // The cache path shows that the request went on to the host and stored the download, rather
    // than failing on the unopened database.
    EXPECT_EQ(path, cached(1, 1));
}

TEST_F(ShareAudio, CacheThenDownloadAndAnEmptyCacheFileIsIgnored) {
    service.on("GET", "/data/*", [](const auto&) { return FakeResponse::text("MP3DATA", 200, "audio/mpeg"); });
    AyahShareAudio audio(hostOptions());
    // A zero-length file sits at the exact cache path. Taking its mere existence as a hit would
    // return a silent recitation.
    QFile empty(cached(2, 255));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString path = runTask(audio.pathFor(kAlafasy, 2, 255));
    EXPECT_EQ(path, cached(2, 255));
    QFile got(path);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), "MP3DATA");
    // Asserted rather than expected, because first() on an empty list is invalid.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests().first().rawPath, "/data/Alafasy_128kbps/002255.mp3");
    // The second time the cache answers.
    EXPECT_EQ(runTask(audio.pathFor(kAlafasy, 2, 255)), path);
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(partFiles().isEmpty());
}

TEST_F(ShareAudio, ALookupThatEndsAfterTheSheetClosedTouchesNothingOfIt) {
    // The sheet deletes its helper while the offline lookup is still out.
    auto folderCalls = std::make_shared<int>(0);
    AyahShareAudio::Options o = hostOptions();
    o.lookup = [](ReciterRef, int) -> QCoro::Task<QMap<int, QString>> {
        // The wait guarantees that the lookup is still suspended when the helper is deleted below.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return QMap<int, QString>{};
    };
    o.folder = [folderCalls] {
        ++*folderCalls;
        return ShareFolder::path();
    };
    auto audio = std::make_unique<AyahShareAudio>(o);
    // A QCoro task starts running when it is called, so by the next statement it is already
    // waiting inside the lookup.
    QCoro::Task<QString> looking = audio->pathFor(kAlafasy, 2, 255);
    audio.reset();
    // The resumed request must notice that its helper is gone and end with an exception. The zero
    // folder calls and requests show that it went no further.
    EXPECT_THROW(runTask(std::move(looking)), AyahShareAudioException);
    EXPECT_EQ(*folderCalls, 0);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ShareAudio, HostFailures) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        QString message;
        // Empty means that the exception must carry no cause at all.
        QString cause;
    } cases[] = {
        {"404", 404, "gone", AyahShareAudio::kNotAvailable, {}},
        {"empty body", 200, "", AyahShareAudio::kDownloadFailed, "HTTP 200, 0 bytes"},
        {"server error", 500, "oops", AyahShareAudio::kDownloadFailed, "HTTP 500, 4 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The service keeps the handler beyond this pass of the loop, so the handler holds its own
        // copy of the case.
        service.on("GET", "/data/*", [c](const auto&) { return FakeResponse::text(c.body, c.status); });
        AyahShareAudio audio(hostOptions());
        try {
            runTask(audio.pathFor(kAlafasy, 3, 7));
            ADD_FAILURE() << "no failure";
        } catch (const AyahShareAudioException& e) {
            EXPECT_EQ(e.message(), c.message);
            if (!c.cause.isEmpty()) EXPECT_EQ(e.cause(), c.cause);
            else EXPECT_FALSE(e.cause());
        }
        // A failed download must not leave a file that the next request would take for a cached
        // recitation.
        EXPECT_FALSE(QFile::exists(cached(3, 7)));
        EXPECT_TRUE(partFiles().isEmpty());
    }
}

TEST_F(ShareAudio, ASilentHostTimesOutWithTheDownloadMessage) {
    service.onDeferred("GET", "/data/*", [](testing_support::FakeExchange*) {});  // never answers
    // A limit of 300 ms keeps the test short.
    AyahShareAudio audio(hostOptions(300));  // the sheet's own limit is 25 s
    EXPECT_EQ(AyahShareAudio::kTimeoutMs, 25000);
    try {
        runTask(audio.pathFor(kAlafasy, 4, 1));
        ADD_FAILURE() << "no failure";
    } catch (const AyahShareAudioException& e) {
        EXPECT_EQ(e.message(), AyahShareAudio::kDownloadFailed);
    }
    EXPECT_FALSE(QFile::exists(cached(4, 1)));
    EXPECT_TRUE(partFiles().isEmpty());
}

TEST_F(ShareAudio, AnEndlessRecitationFailsAtItsBoundWithBoundedMemory) {
    // As fast as the helper takes it, with no announced length, then the end.
    testing_support::HostilePlan plan = testing_support::HostilePlan::endless(
        "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\n\r\n", QByteArray(64 << 10, 'm'), 96ll << 20);
    // The server sends 64 KiB blocks up to 96 MiB and then closes. As no length is announced, the
    // helper can only enforce its bound by counting the bytes as they arrive.
    plan.closeAtEnd = true;
    testing_support::HostileServer server(plan);
    // The generous 20 s limit is there so that the size bound, not the timeout, ends the download.
    AyahShareAudio::Options o = hostOptions(20000);
    o.urlFor = [&server](const QString&, int, int) { return QUrl(server.url("/ayah.mp3")); };
    // 1 << 20 is 1048576, the number expected in the cause below.
    o.maxBytes = 1 << 20;
    AyahShareAudio audio(o);
    // Measured after the server and the helper exist, so that their own memory is not counted as
    // growth.
    const qint64 before = testing_support::residentMemoryKiB();
    testing_support::resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> cause;
    try {
        runTask(audio.pathFor(kAlafasy, 6, 2));
        ADD_FAILURE() << "accepted " << server.bytesSent() << " bytes";
    } catch (const AyahShareAudioException& e) {
        EXPECT_EQ(e.message(), AyahShareAudio::kDownloadFailed);
        cause = e.cause();
    }
    const qint64 growth = testing_support::peakMemoryKiB() - before;
    std::printf("[hostile] %-44s ended after %6lld ms, peak memory +%lld KiB\n", "share audio: endless body",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(growth));
    // The cause tells the size bound apart from a timeout, which carries the same message.
    EXPECT_EQ(cause, QStringLiteral("larger than 1048576 bytes"));
    // The figures are in KiB, so 32 << 10 is 32 MiB. Holding the whole 96 MiB body in memory would
    // exceed it.
    EXPECT_LT(growth, 32 << 10);
    EXPECT_FALSE(QFile::exists(cached(6, 2)));
    EXPECT_TRUE(partFiles().isEmpty());
}

TEST_F(ShareAudio, AStalePartFileOrPlantedLinkIsNeverWrittenThrough) {
    const QString outside = temp.filePath("victim.txt");
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    // The link occupies the name the download writes to first. Opening that name for writing would
    // follow the link and overwrite the file outside the share folder, so the helper has to get
    // rid of the link first.
    ASSERT_TRUE(QFile::link(outside, cached(5, 5) + ".part"));
    service.on("GET", "/data/*", [](const auto&) { return FakeResponse::text("MP3", 200); });
    AyahShareAudio audio(hostOptions());
    EXPECT_EQ(runTask(audio.pathFor(kAlafasy, 5, 5)), cached(5, 5));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep");
    // A link to a file is listed as a file, so an empty list also shows that the link itself is
    // gone.
    EXPECT_TRUE(partFiles().isEmpty());
}

TEST(AyahVideoComposerReply, ChecksAndRounds) {
    // The duration may arrive as a fraction and is rounded to whole milliseconds: 95600.4 becomes
    // 95600.
    const AyahVideoResult r = AyahVideoComposer::resultFrom(QVariantMap{{"path", "/x.mp4"}, {"durationMs", 95600.4}, {"bytes", 10}});
    EXPECT_EQ(r.path, "/x.mp4");
    EXPECT_EQ(r.duration, 95600);
    try {
        // No reply at all is reported as an encoding failure, while a map with missing or mistyped
        // fields raises the type error checked below.
        AyahVideoComposer::resultFrom(QVariant());
        ADD_FAILURE();
    } catch (const AyahVideoException& e) {
        EXPECT_EQ(e.code(), "encode_failed");
        EXPECT_EQ(e.message(), "The platform returned nothing.");
    }
    EXPECT_THROW(AyahVideoComposer::resultFrom(QVariantMap{}), AyahVideoReplyTypeError);
    // A duration sent as the text "1" is refused, even though QVariant could convert it to a
    // number.
    EXPECT_THROW(AyahVideoComposer::resultFrom(QVariantMap{{"path", "/x"}, {"durationMs", "1"}, {"bytes", 1}}), AyahVideoReplyTypeError);
    EXPECT_THROW(AyahVideoComposer::resultFrom(QVariantMap{{"path", "/x"}, {"durationMs", 1}}), AyahVideoReplyTypeError);
    EXPECT_EQ(AyahVideoComposer::channelName(), QStringLiteral("com.tavrel.quran/ayah_video_composer"));
    EXPECT_EQ(AyahVideoComposer::arguments({"a", "b", "c"}).value("tailMs").toInt(), 400);
    // Part seconds are dropped, not rounded: 95600 ms is 95 whole seconds, shown as 1:35. Likewise
    // 90500 ms gives 1:30, where rounding up would give 1:31.
    EXPECT_EQ(formatVideoDuration(95600), "1:35");
    EXPECT_EQ(formatVideoDuration(90500), "1:30");
}

TEST_F(ShareAudio, WithoutANativeComposerTheVideoFailsAfterPosterAndRecitation) {
    service.on("GET", "/data/*", [](const auto&) { return FakeResponse::text("MP3", 200); });
    AyahShareAudio audio(hostOptions());
    QWidget window;
    auto* poster = new AyahShareCard(app::test::shortVerse(), AyahShareStyle::night, {}, QStringLiteral("قارئ"), &window);
    // The poster is only 90 by 160 on screen, yet the request below asks for 1080 by 1920, twelve
    // times that size. The video size therefore does not follow the widget.
    poster->resize(90, 160);
    window.show();
    // No composer is registered: the channel has no native side.
    EXPECT_FALSE(platform::tryFind<AyahVideoComposer>());
    // The poster image and the recitation are produced before the composer is called, so both
    // files exist even though the call itself fails.
    EXPECT_THROW(runTask(composeAyahShareVideo(audio, app::test::shortVerse(), poster, kAlafasy, AyahShareStyle::night)),
                 AyahVideoChannelError);
    EXPECT_TRUE(QFile::exists(QDir(ShareFolder::path()).filePath("ayah-112-1-night-video.png")));
    EXPECT_TRUE(QFile::exists(cached(112, 1)));
    // What the composer is asked for.
    AyahVideoRequest seen;
    // The second run passes its own composer, which records the request and returns at once. That
    // lets the paths and sizes be checked without encoding a video.
    const AyahVideoResult result = runTask(composeAyahShareVideo(audio, app::test::shortVerse(), poster, kAlafasy, AyahShareStyle::night,
                                                                 [&seen](AyahVideoRequest r) -> QCoro::Task<AyahVideoResult> {
                                                                     seen = r;
                                                                     co_return AyahVideoResult{r.outputPath, 3000};
                                                                 }));
    EXPECT_TRUE(seen.imagePath.endsWith("ayah-112-1-night-video.png"));
    EXPECT_EQ(seen.audioPath, cached(112, 1));
    // The reciter's id is part of the video's name, so videos of one verse by different reciters
    // do not overwrite each other.
    EXPECT_TRUE(seen.outputPath.endsWith("ayah-112-1-night-Alafasy_128kbps.mp4"));
    EXPECT_EQ(seen.width, 1080);
    EXPECT_EQ(seen.height, 1920);
    EXPECT_EQ(result.duration, 3000);
}

}  // namespace
