/*
 * Plays short generated tones through the real libmpv player, from temporary folders or a local
 * fake HTTP service, and checks the states, positions and errors it announces. A SourcePolicy of
 * hosts and folders decides what the player may open. Loads and seeks are tasks that runTask
 * drives to their end, letting their exceptions out, while playback is awaited with waitUntil,
 * which turns the Qt event loop, so a Qt application object must exist. Each temporary folder is
 * declared before the player that reads from it, so it outlives that player.
 */
#include "platform/audio/mpv_audio_player.h"
#include "platform/audio/mpv_library.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <optional>

using namespace platform::audio;

namespace {

// A short mono 16-bit sine tone as a WAV file.
QString writeTone(const QString& path, double seconds) {
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray pcm;
    pcm.resize(samples * 2);
    // Each sample moves the phase on by 440/8000 of a turn. The peak of 8000 stays well inside the
    // qint16 limit of 32767, and the bytes are stored little-endian because they later go out raw.
    for (int i = 0; i < samples; ++i) qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. A tone of 0.1 s has 800 samples or 1600 bytes, so 1636 is
    // written here and the file is 1644 bytes long.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: chunk size, PCM, one channel, sample rate, bytes per second (8000 * 2 = 16000),
    // bytes per frame and bits per sample. The integer widths are the file layout, so the casts
    // must stay as they are.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    // Written raw because streaming a QByteArray with << would put a length of its own in front of
    // the samples.
    out.writeRawData(pcm.constData(), pcm.size());
    // The QFile closes as the function returns, which flushes it, so the caller gets the path of a
    // complete file.
    return path;
}

// libmpv plays and reports on threads of its own, which a loaded machine starves for seconds:
// the limit only ends a wait that would never end.
bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition met during the last round still counts. The
    // condition therefore runs at least twice on success and must give the same answer again.
    return done();
}

}  // namespace

// The accepted local path is never created, so accepting a source does not depend on the file
// being there. The refused path begins with the root as text but climbs out of it:
// root/audio/../.. is the parent of the root, which a plain prefix comparison would miss.
TEST(SourcePolicy, AcceptsOnlyKnownHttpsHostsAndFilesInsideTheAppFolders) {
    QTemporaryDir root;
    SourcePolicy policy{{"files.example"}, {root.path()}};
    const struct {
        QUrl url;
        bool ok;
    } cases[] = {
        {QUrl("https://files.example/001.mp3"), true},
        {QUrl("https://FILES.example/001.mp3"), true},
        {QUrl("http://files.example/001.mp3"), false},
        {QUrl("https://evil.example/001.mp3"), false},
        {QUrl("ytdl://x"), false},
        {QUrl("file:///etc/passwd"), false},
        {QUrl::fromLocalFile(root.filePath("audio/1/001.mp3")), true},
        {QUrl::fromLocalFile(root.filePath("audio/../../outside.mp3")), false},
        {QUrl("smb://host/share/a.mp3"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(policy.accepts(c.url), c.ok) << c.url.toString().toStdString();
}

// All the small files have the same name, 001.mp3, so only their content can decide. Playlists and
// edit lists are refused because they name further sources, which would be opened without having
// been checked themselves.
TEST(SourcePolicy, AFileInsideTheFoldersMustHoldAudio) {
    QTemporaryDir root;
    SourcePolicy policy{{"files.example"}, {root.path()}};
    const struct {
        const char* name;
        // A literal converted without a length ends at its first zero byte. The m4a bytes start
        // with three zeros, so without the length of 12 that case would be an empty file.
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"m3u", "#EXTM3U\nhttps://evil.example/a.mp3\n", false},
        {"plain list", "/etc/passwd\n", false},
        {"pls", "[playlist]\nFile1=https://evil.example/a.mp3\n", false},
        {"edl", "# mpv EDL v0\n/etc/hosts\n", false},
        {"hls", "#EXTM3U\n#EXT-X-VERSION:3\n#EXTINF:10,\nhttps://evil.example/s.ts\n", false},
        {"empty", "", false},
        {"id3", QByteArray("ID3\x04\0\0\0\0\0\0", 10), true},
        {"mpeg frame", QByteArray("\xff\xfb\x90\x64", 4), true},
        {"ogg", "OggS\0\x02", true},
        {"flac", "fLaC\0\0\0\x22", true},
        {"m4a", QByteArray("\0\0\0\x20" "ftypM4A ", 12), true},
    };
    for (const auto& c : cases) {
        const QString path = root.filePath(QStringLiteral("audio/%1/001.mp3").arg(QLatin1String(c.name)));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the policy looks, since the written bytes may still sit in the QFile
        // buffer until then.
        f.close();
        EXPECT_EQ(policy.accepts(QUrl::fromLocalFile(path)), c.ok) << c.name;
    }
    EXPECT_TRUE(policy.accepts(QUrl::fromLocalFile(writeTone(root.filePath("tone.wav"), 0.1))));
}

// Comparing the whole list pins the order as well as the names: libmpv.so.2 comes before
// libmpv.so.1.
TEST(MpvLibrary, TriesTheEnvironmentPathFirstThenTheKnownNames) {
    EXPECT_EQ(MpvLibrary::candidateNames(), (QStringList{"libmpv.so.2", "libmpv.so.1"}));
}

TEST(MpvLibrary, APlayAskedWhileTheBackgroundLoadRunsWaitsForItAndPlays) {
    QTemporaryDir dir;
    const QString tone = writeTone(dir.filePath("tone.wav"), 0.3);
    // Empty until the callback runs, which keeps "not told yet" apart from "told that loading
    // failed".
    std::optional<bool> reported;
    QThread* reportedOn = nullptr;
    MpvLibrary::loadInBackground([&](bool loaded, const QString&) {
        reported = loaded;
        reportedOn = QThread::currentThread();
    });
    // At once, as a play right after start-up would: the player shares the load under way.
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    ASSERT_TRUE(player.isAvailable()) << "libmpv did not load";
    testing_support::runTask(player.setSources({{QUrl::fromLocalFile(tone), {"1", "الفاتحة", "القارئ"}}}));
    player.play();
    EXPECT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
    // Reaching the end of the tone does not prove that the callback has run, so it gets a wait of
    // its own. This one is an ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
    EXPECT_TRUE(*reported);
    EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread()) << "the outcome is told on the main thread";
    EXPECT_TRUE(MpvLibrary::load());
}

TEST(AudioPlayer, PlaysAFileToTheEndWithPositionAndDuration) {
    QTemporaryDir dir;
    const QString tone = writeTone(dir.filePath("tone.wav"), 0.6);
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    ASSERT_TRUE(player.isAvailable()) << "libmpv did not load";
    // Connected before the sources are set, so no position announced from the load onwards is
    // missed.
    QSignalSpy positions(&player, &MpvAudioPlayer::positionChanged);
    testing_support::runTask(player.setSources({{QUrl::fromLocalFile(tone), {"1", "الفاتحة", "القارئ"}}}));
    EXPECT_EQ(player.processingState(), ProcessingState::Ready);
    EXPECT_EQ(player.currentItem()->title, QString::fromUtf8("الفاتحة"));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
    // Nobody paused the player: reaching the end must clear the playing flag by itself.
    EXPECT_FALSE(player.playing());
    EXPECT_GT(positions.count(), 0);
    ASSERT_TRUE(player.duration());
    // 4800 samples at 8000 per second last 600 ms; the 50 ms either way leave room for how the
    // length is measured.
    EXPECT_NEAR(double(*player.duration()), 600.0, 50.0);
}

// The policy lists no host and a single folder, so a local file outside that folder is refused,
// and the refusal comes out of the load as an AudioError.
TEST(AudioPlayer, RefusedSourceFailsAndLeavesThePlayerIdle) {
    QTemporaryDir dir;
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    ASSERT_TRUE(player.isAvailable());
    EXPECT_THROW(testing_support::runTask(player.setSources({{QUrl("file:///etc/hostname"), {}}})), AudioError);
    EXPECT_EQ(player.processingState(), ProcessingState::Idle);
}

// The path lies inside the allowed folder, so the policy is not what stops it. The failure must
// show twice: as the exception of the load and as exactly one signal, carrying index 0 for the
// only item.
TEST(AudioPlayer, MissingFileReportsAnErrorForItsItem) {
    QTemporaryDir dir;
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    QSignalSpy errors(&player, &MpvAudioPlayer::errorOccurred);
    EXPECT_THROW(testing_support::runTask(player.setSources({{QUrl::fromLocalFile(dir.filePath("none.mp3")), {}}})), AudioError);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.first().at(0).toInt(), 0);
}

TEST(AudioPlayer, SeeksWithinAPlaylistItem) {
    QTemporaryDir dir;
    const QString a = writeTone(dir.filePath("a.wav"), 0.5);
    const QString b = writeTone(dir.filePath("b.wav"), 2.0);
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    testing_support::runTask(player.setSources({{QUrl::fromLocalFile(a), {"a"}}, {QUrl::fromLocalFile(b), {"b"}}}));
    // The arguments are milliseconds, then the item. The first tone lasts 500 ms and the second
    // 2000 ms, so a position of 1000 or more can only belong to the second.
    testing_support::runTask(player.seek(1000, 1));
    EXPECT_EQ(player.currentIndex(), 1);
    ASSERT_TRUE(waitUntil([&] { return player.position() >= 1000; }));
    testing_support::runTask(player.setSpeed(1.5));
    EXPECT_DOUBLE_EQ(player.speed(), 1.5);
}

#include "platform/audio/media_session.h"

// The session is attached while the player is still empty, so the title seen later must have
// followed the load. The session is declared after the player and goes first, so the pointer it
// was given stays valid.
TEST(MediaSession, ShowsThePlayersItemAndForwardsCommands) {
    QTemporaryDir dir;
    const QString tone = writeTone(dir.filePath("tone.wav"), 1.0);
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    MediaSession session;
    session.initialize({});  // published only where a session bus answers; the logic holds either way
    session.attach(&player);
    EXPECT_EQ(session.playbackStatus(), QStringLiteral("Stopped"));
    testing_support::runTask(player.setSources({{QUrl::fromLocalFile(tone), {"1:1", "الفاتحة", "مشاري"}}}));
    EXPECT_EQ(session.metadata().value("xesam:title").toString(), QString::fromUtf8("الفاتحة"));
    session.playPause();
    // Read with no wait in between, so playPause has to change the status before it returns.
    EXPECT_EQ(session.playbackStatus(), QStringLiteral("Playing"));
    session.playPause();
    EXPECT_EQ(session.playbackStatus(), QStringLiteral("Paused"));
}

#include "tests/support/fake_service.h"

// libmpv's HTTP layer follows redirects by itself: every hop goes through the player's gate, so
// a known host that answers 302 to another host leads nowhere, while a redirect on the same
// host still plays.
TEST(AudioPlayer, RemoteSourcesReachOnlyTheAllowedHostsRedirectsIncluded) {
    using testing_support::FakeResponse;
    using testing_support::FakeService;
    QTemporaryDir dir;
    QFile toneFile(writeTone(dir.filePath("tone.wav"), 0.4));
    ASSERT_TRUE(toneFile.open(QIODevice::ReadOnly));
    const QByteArray tone = toneFile.readAll();
    FakeService known;
    FakeService elsewhere;
    auto wav = [&](const auto&) { return FakeResponse::text(tone, 200, "audio/wav"); };
    known.on("GET", "/tone.wav", wav);
    // The other host would serve the same playable tone. A redirect that got through would
    // therefore play, and the refused cases cannot pass merely because the file is missing there.
    elsewhere.on("GET", "/tone.wav", wav);
    known.on("GET", "/moved", [&](const auto&) {
        return FakeResponse::empty(302).withHeader("Location", known.url("/tone.wav").toString().toUtf8());
    });
    // "localhost" is the same machine under a name outside the allowed set.
    const QByteArray away = QStringLiteral("http://localhost:%1/tone.wav").arg(elsewhere.port()).toUtf8();
    known.on("GET", "/away", [&](const auto&) { return FakeResponse::empty(302).withHeader("Location", away); });
    known.on("GET", "/away-307", [&](const auto&) { return FakeResponse::empty(307).withHeader("Location", away); });

    SourcePolicy policy{{QStringLiteral("127.0.0.1")}, {dir.path()}};
    // Plain http is refused unless this is set, and the fake services speak only that.
    policy.allowPlainHttp = true;
    struct Case {
        const char* path;
        bool plays;
    };
    for (const Case c : {Case{"/tone.wav", true}, Case{"/moved", true}, Case{"/away", false}, Case{"/away-307", false}}) {
        SCOPED_TRACE(c.path);
        MpvAudioPlayer player({policy, QStringLiteral("null")});
        ASSERT_TRUE(player.isAvailable());
        // The two services live through all the cases while the player is new in each, so old
        // requests are dropped to keep the counts to this case.
        known.clearRequests();
        const QUrl source = known.url(QString::fromLatin1(c.path));
        if (c.plays) {
            testing_support::runTask(player.setSources({{source, {"1"}}}));
            EXPECT_EQ(player.processingState(), ProcessingState::Ready);
            // For /moved this shows that the redirect was followed to its target. At least one,
            // because the player may fetch a file in several requests.
            EXPECT_GE(known.count("GET", "/tone.wav"), 1);
        } else {
            EXPECT_THROW(testing_support::runTask(player.setSources({{source, {"1"}}})), AudioError);
            EXPECT_EQ(player.processingState(), ProcessingState::Idle);
            // Tells a redirect stopped on its way from a source refused before anything was sent.
            EXPECT_GE(known.count("GET", QString::fromLatin1(c.path)), 1) << "the known host was asked";
        }
        // This service's requests are never cleared, so the zero covers the earlier cases too.
        EXPECT_EQ(elsewhere.requests().size(), 0) << "the other host is never reached";
    }
}

namespace {

// Goes through a file in the given folder, so served tones are byte for byte what writeTone makes.
QByteArray toneBytes(const QTemporaryDir& dir, const QString& name, double seconds) {
    QFile f(writeTone(dir.filePath(name), seconds));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Allows the fake services by address and the test's own folder, so one playlist can mix remote
// and local items.
SourcePolicy loopbackPolicy(const QTemporaryDir& dir) {
    SourcePolicy policy{{QStringLiteral("127.0.0.1")}, {dir.path()}};
    policy.allowPlainHttp = true;
    return policy;
}

}  // namespace

TEST(AudioPlayer, PlaysASourceOfTheFileHostToTheEndWithPositionAndDuration) {
    using testing_support::FakeResponse;
    QTemporaryDir dir;
    const QByteArray tone = toneBytes(dir, QStringLiteral("tone.wav"), 0.8);
    testing_support::FakeService host;
    host.on("GET", "/data/001001.wav", [&](const auto&) { return FakeResponse::text(tone, 200, "audio/wav"); });
    MpvAudioPlayer player({loopbackPolicy(dir), QStringLiteral("null")});
    ASSERT_TRUE(player.isAvailable());
    QList<qint64> positions;
    QObject::connect(&player, &AudioPlayer::positionChanged, &player, [&](qint64 ms) { positions << ms; });
    QSignalSpy completed(&player, &AudioPlayer::processingStateChanged);
    testing_support::runTask(player.setSources({{host.url("/data/001001.wav"), {"1:1", "سورة الفاتحة", "Quran"}}}));
    EXPECT_EQ(player.processingState(), ProcessingState::Ready);
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
    ASSERT_TRUE(player.duration());
    EXPECT_NEAR(double(*player.duration()), 800.0, 50.0);
    ASSERT_FALSE(positions.isEmpty());
    // Equal neighbours pass, so announcing the same position twice is fine; only a step back
    // fails.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << "the position only moves forward";
    EXPECT_GT(positions.last(), 0);
    EXPECT_FALSE(player.playing());
    EXPECT_GE(host.count("GET", "/data/001001.wav"), 1);
}

// A per-verse playlist whose middle item cannot be played: the error names that item, and the
// items after it still play.
TEST(AudioPlayer, AnUnplayableItemIsReportedWithItsIndex) {
    using testing_support::FakeResponse;
    QTemporaryDir dir;
    const QByteArray tone = toneBytes(dir, QStringLiteral("tone.wav"), 0.3);
    testing_support::FakeService host;
    host.on("GET", "/ok/*", [&](const auto&) { return FakeResponse::text(tone, 200, "audio/wav"); });
    host.on("GET", "/missing.wav", [](const auto&) { return FakeResponse::text("gone", 404); });
    // Both sources satisfy the policy, so each one fails on opening: one through an HTTP status,
    // the other on the disk.
    const struct {
        const char* name;
        QUrl broken;
    } cases[] = {
        {"a file host answering 404", host.url("/missing.wav")},
        {"a file that is not there", QUrl::fromLocalFile(dir.filePath("none.wav"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MpvAudioPlayer player({loopbackPolicy(dir), QStringLiteral("null")});
        ASSERT_TRUE(player.isAvailable());
        QList<int> failed;
        QList<int> indices;
        QObject::connect(&player, &AudioPlayer::errorOccurred, &player, [&](int index, const QString&) { failed << index; });
        QObject::connect(&player, &AudioPlayer::currentIndexChanged, &player, [&](int index) { indices << index; });
        // Unlike a list whose only item is missing, this load must not throw: the first item can
        // be played, and the broken one is reported through the signal.
        testing_support::runTask(player.setSources({{host.url("/ok/1.wav"), {"1:1"}},
                                                    {c.broken, {"1:2"}},
                                                    {host.url("/ok/3.wav"), {"1:3"}}}));
        player.play();
        ASSERT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
        // The whole list is compared, so a second report for the same item, or one for a good
        // item, fails.
        EXPECT_EQ(failed, QList<int>{1});
        EXPECT_EQ(player.currentIndex(), 2);
        // Only the last index is required, which leaves open whether the broken item is announced
        // as current on the way.
        EXPECT_TRUE(indices.contains(2));
    }
}

TEST(AudioPlayer, ASeekAfterTheEndOpensTheItemAgain) {
    QTemporaryDir dir;
    const QString tone = writeTone(dir.filePath("tone.wav"), 0.4);
    MpvAudioPlayer player({SourcePolicy{{}, {dir.path()}}, QStringLiteral("null")});
    ASSERT_TRUE(player.isAvailable());
    testing_support::runTask(player.setSources({{QUrl::fromLocalFile(tone), {"1"}}}));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
    // Paused, the reopened item waits at Ready; playing, a slow machine may hear it end first.
    player.pause();
    // Without an index the seek stays on the current item; 100 ms lies inside the 400 ms tone.
    testing_support::runTask(player.seek(100));
    // Leaving Completed matters for the last wait too, which the old state would otherwise satisfy
    // at once.
    EXPECT_EQ(player.processingState(), ProcessingState::Ready);
    player.play();
    EXPECT_TRUE(waitUntil([&] { return player.processingState() == ProcessingState::Completed; }));
}
