// The pill over the real player: a local audio file played by libmpv (with no audio output) at
// the timings of the fake recitation service, in real time. The play circle starts the reader's
// page with its word marked, pauses, and the next verse moves the mark on.
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "platform/audio/mpv_audio_player.h"
#include "platform/audio/mpv_library.h"
#include "tests/app/presentation/mushaf/player/player_fixture.h"

#include <QAbstractButton>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace app;
using namespace player_testing;

namespace {

// A mono 16-bit sine tone as a WAV file.
QString writeTone(const QString& path, double seconds) {
    const int rate = 8000;
    const int samples = int(rate * seconds);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(6000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), pcm.size());
    return path;
}

bool waitReal(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class PillOverMpv : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        if (IsSkipped()) return;
        if (!platform::audio::MpvLibrary::load()) GTEST_SKIP() << "libmpv is not installed";
        ASSERT_TRUE(files.isValid());
        tone = writeTone(files.filePath("112.wav"), 4 * audio_testing::kVerseMs / 1000.0 + 1);
        fake.verseCounts.insert(112, 4);
        fake.audioUrlOf = [this](int) { return QUrl::fromLocalFile(tone).toString(); };
        // The audio service with the real player, only for files of this test.
        audio = std::make_unique<MushafAudioService>(
            &quranAudio, &mp3Quran, &quran, &pages, &storage,
            [this] {
                platform::audio::MpvAudioPlayer::Options options{platform::audio::SourcePolicy{{}, {files.path()}},
                                                                 QStringLiteral("null")};
                auto p = std::make_unique<platform::audio::MpvAudioPlayer>(options);
                return std::unique_ptr<platform::audio::AudioPlayer>(std::move(p));
            },
            MushafAudioService::Outlets{[this](const QString& m) { snackbars << m; }, [](const QString&, const QVariantMap&) {}});
        audio->onInit();
    }
    void TearDown() override {
        pill.reset();
        PlayerTest::TearDown();
    }

    // libmpv plays in real time, so does everything around it here.
    platform::ScopedClock realTime{platform::Clock::system()};
    QTemporaryDir files;
    QString tone;
    std::unique_ptr<MushafPlayerPill> pill;
};

}  // namespace

TEST_F(PillOverMpv, PlaysALocalFileWithTheWordMarkedPausesAndStepsOn) {
    select(QStringLiteral("qf:7"));
    registerReader(604);  // the last page starts with 112:1
    pill = std::make_unique<MushafPlayerPill>();
    pill->show();
    audio_testing::pump();

    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitReal([&] { return service().state.peek() == MushafAudioState::playing; }, 8000))
        << int(service().state.peek()) << " " << snackbars.join(u';').toStdString();
    ASSERT_TRUE(waitReal([&] { return selection->audioWord().peek().has_value(); }, 4000));
    EXPECT_TRUE(selection->audioWord().peek()->startsWith(QStringLiteral("112:1:")));
    EXPECT_EQ(service().playingVerse.peek(), QStringLiteral("112:1"));
    EXPECT_EQ(service().currentPlayer()->sources().first().url, QUrl::fromLocalFile(tone));
    EXPECT_TRUE(waitReal([&] { return pill->control("mushaf.player.next") != nullptr; }, 1000));

    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitReal([&] { return service().state.peek() == MushafAudioState::paused; }, 3000));
    EXPECT_FALSE(service().currentPlayer()->playing());
    // The last position reports of the playing stretch arrive just after the pause; read the
    // position once they are in.
    waitReal([] { return false; }, 150);
    const qint64 at = service().currentPlayer()->position();
    waitReal([] { return false; }, 300);
    EXPECT_NEAR(double(service().currentPlayer()->position()), double(at), 40.0) << "paused audio stands still";

    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitReal([&] { return service().state.peek() == MushafAudioState::playing; }, 3000));
    QTest::mouseClick(pill->control("mushaf.player.next"), Qt::LeftButton);
    ASSERT_TRUE(waitReal([&] { return service().playingVerse.peek() == QStringLiteral("112:2"); }, 4000));
    EXPECT_TRUE(waitReal([&] {
        const auto word = selection->audioWord().peek();
        return word && word->startsWith(QStringLiteral("112:2:"));
    }, 3000));
    EXPECT_GE(service().currentPlayer()->position(), audio_testing::verseStart(2) - 100);

    QTest::mouseClick(pill->control("mushaf.player.stop"), Qt::LeftButton);
    EXPECT_TRUE(waitReal([&] { return service().state.peek() == MushafAudioState::idle; }, 3000));
    EXPECT_EQ(selection->audioWord().peek(), std::nullopt);
    EXPECT_TRUE(snackbars.isEmpty()) << snackbars.join(u';').toStdString();
}
