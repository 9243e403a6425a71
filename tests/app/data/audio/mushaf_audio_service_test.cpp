// The recitation player against the fake recitation service and the scripted player, with time
// passing on the virtual clock: verses, ranges and pages with their repeats, surah hops, the
// playing word, unplayable verses, and the requests around them.
#include "tests/app/data/audio/audio_service_fixture.h"

using namespace app;
using namespace audio_testing;
using testing_support::runTask;

using RangeTest = AudioServiceTest;

// The last two fields of a range are the plays of the whole range and the plays of each verse. In
// the first case both are 2, so each verse is heard twice in a row and the three verses are then
// gone through again: 3 x 2 x 2 = 12 entries. The second repeats by the range alone, the third by
// the verse alone.
TEST_F(RangeTest, ARangePlaysEachVerseAndTheWholeRangeAsOftenAsAsked) {
    const struct {
        RangeSpec range;
        QStringList heard;
    } cases[] = {
        {{"1:1", "1:3", 2, 2}, {"1:1", "1:1", "1:2", "1:2", "1:3", "1:3", "1:1", "1:1", "1:2", "1:2", "1:3", "1:3"}},
        {{"1:5", "1:5", 2, 1}, {"1:5", "1:5"}},
        {{"114:2", "114:3", 1, 3}, {"114:2", "114:2", "114:2", "114:3", "114:3", "114:3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range.toString().toStdString());
        // The lists are compared whole, so verses heard in the case before must be gone.
        heard.clear();
        select("qf:7");
        start(service().playRange(c.range));
        ASSERT_TRUE(runUntilState(MushafAudioState::idle));
        EXPECT_EQ(heard, c.heard);
        EXPECT_TRUE(snackbars.isEmpty());
    }
    EXPECT_EQ(events.first().first, "mushaf_audio_play");
    EXPECT_EQ(events.first().second.value("mode"), "range");
}

// An absent range count means no end. Since 1:7 closes surah 1 and 2:1 opens surah 2, each round
// crosses into the next surah and each loop goes back to the one before.
TEST_F(RangeTest, ARangeWithoutEndLoopsUntilStoppedAndARangeAcrossSurahsPlaysOn) {
    select("qf:7");
    start(service().playRange({"1:7", "2:1", std::nullopt, 1}));
    // Hearing 2:1 for the third time proves two full loops back. The state cannot be waited for
    // here, as such a range does not reach idle by itself.
    ASSERT_TRUE(runUntil(clock, [&] { return heard.count("2:1") == 3; }, 60000));
    EXPECT_EQ(heard.mid(0, 4), (QStringList{"1:7", "2:1", "1:7", "2:1"}));
    EXPECT_EQ(service().state.peek(), MushafAudioState::playing);
    start(service().stop());
    EXPECT_EQ(service().state.peek(), MushafAudioState::idle);
    // Stopping also clears the playing verse, so no verse stays lit on the page.
    EXPECT_EQ(service().playingVerse.peek(), std::nullopt);
    EXPECT_GE(player->stopCalls, 1);
}

using FreePlayTest = AudioServiceTest;

// In free play there is no range end, so playback goes on from surah to surah. The service's
// reciters have one file for each surah, hence two loads for the hop from 1 to 2. Surah 114 has no
// successor, and after its sixth verse the service goes idle.
TEST_F(FreePlayTest, AVersePlaysOnIntoTheNextSurahAndTheLastSurahStopsAtItsEnd) {
    select("qf:7");
    start(service().playAyah("1:7"));
    ASSERT_TRUE(runUntilHeard("2:2"));
    EXPECT_EQ(heard.mid(0, 3), (QStringList{"1:7", "2:1", "2:2"}));
    // An ASSERT, because the next lines index the second load.
    ASSERT_EQ(player->loads.size(), 2);
    EXPECT_EQ(player->loads[1].sources.first().url, QUrl(fake.audioUrlOf(2)));
    // The media item carries the surah number as its id and the surah's Arabic name as its title.
    EXPECT_EQ(player->loads[1].sources.first().item, (platform::audio::MediaItem{"2", QString::fromUtf8("سورة البقرة"), "Quran"}));
    EXPECT_EQ(service().state.peek(), MushafAudioState::playing);

    heard.clear();
    start(service().playAyah("114:6"));
    ASSERT_TRUE(runUntilState(MushafAudioState::idle));
    EXPECT_EQ(heard, QStringList{"114:6"});
}

// Page 2 begins with 2:1, while 605 has no first verse to start from. Such a request must leave
// both the state and the player untouched, which is why the loads are counted before and after.
TEST_F(FreePlayTest, APagePlaysFromItsFirstVerseAndAPageWithoutOneChangesNothing) {
    select("qf:7");
    start(service().playFromPage(2));
    ASSERT_TRUE(runUntilHeard("2:2"));
    EXPECT_EQ(heard.first(), "2:1");
    start(service().stop());
    const int loads = int(player->loads.size());
    start(service().playFromPage(605));
    EXPECT_EQ(service().state.peek(), MushafAudioState::idle);
    EXPECT_EQ(player->loads.size(), loads);
    EXPECT_EQ(events.last().second.value("mode"), "page") << "the event is sent all the same";
}

// Going back depends on how far into the verse playback is: at 1.5 s it goes to the verse before,
// at 2.5 s it starts the same verse again. Each start adds an entry to the heard list, even for
// the same verse, so the restart shows as a second 1:4.
TEST_F(FreePlayTest, NextAndPreviousMoveByVerse) {
    select("qf:7");
    start(service().playAyah("1:5"));
    ASSERT_TRUE(runUntil(clock, [&] { return player->position() >= verseStart(5) + 1500; }, 10000));
    start(service().previousAyah());  // 1.5 s in: to the verse before
    ASSERT_TRUE(runUntil(clock, [&] { return player->position() >= verseStart(4) + 2500; }, 10000));
    start(service().previousAyah());  // 2.5 s in: the verse again
    // The third entry is the restarted 1:4. Waiting for it makes sure that the step forward is
    // counted from 1:4 and leads to 1:5.
    ASSERT_TRUE(runUntil(clock, [&] { return heard.size() == 3; }, 2000));
    start(service().nextAyah());
    ASSERT_TRUE(runUntilHeard("1:6"));
    EXPECT_EQ(heard.mid(0, 4), (QStringList{"1:5", "1:4", "1:4", "1:5"}));
}

// Each change of the playing word is recorded, with an empty value for the moment when no word is
// lit. In 2:181 the segment numbers run ahead of the word numbers from the fourth on, so the
// service corrects them before it names a word.
TEST_F(FreePlayTest, ThePlayingWordFollowsTheSegmentsWithTheWordNumberCorrection) {
    select("qf:7");
    QList<std::optional<QString>> words;
    start(service().playAyah("2:181"));
    QObject::connect(&service().playingWord, &platform::RxBase::changed, &service().playingWord, [&] {
        const auto& w = service().playingWord.peek();
        words << (w ? std::optional<QString>(w->wordKey) : std::nullopt);
    });
    ASSERT_TRUE(runUntil(clock, [&] { return words.contains(std::optional<QString>("2:182:2")); }, 20000));
    // Segment 4 of 2:181 is its stored word 3 again: no change is told for it.
    const QList<std::optional<QString>> expected{"2:181:1", "2:181:2", "2:181:3", "2:181:4", "2:181:5",
                                                 std::nullopt,      "2:182:1", "2:182:2"};
    // The whole sequence is compared, so a repeated word 3 or a missing gap between the verses
    // would fail. The empty entry is the word going out at the end of 2:181.
    EXPECT_EQ(words, expected);
    EXPECT_TRUE(service().hasWordHighlighting());
    // In 2:182 no correction applies: position 2 and word 2 are the same.
    EXPECT_EQ(service().playingWord.peek()->wordPosition, 2);
}

// Both sources give the times of verses but not of words. The verse still has to move on, from
// 114:2 to 114:3, while the playing word stays empty.
TEST_F(FreePlayTest, SourcesWithoutWordTimingLightTheVerseOnly) {
    for (const QString& reciter : {QStringLiteral("mp3quran:123"), QStringLiteral("everyayah:Husary_128kbps")}) {
        SCOPED_TRACE(reciter.toStdString());
        start(service().changeReciter(*ReciterRef::decode(reciter)));
        start(service().playAyah("114:2"));
        ASSERT_TRUE(runUntil(clock, [&] { return service().playingVerse.peek() == QStringLiteral("114:3"); }, 20000));
        EXPECT_FALSE(service().hasWordHighlighting());
        EXPECT_EQ(service().playingWord.peek(), std::nullopt);
        start(service().stop());
        // The answer concerns what is playing: once stopped, the service no longer reports the
        // limit of the source.
        EXPECT_TRUE(service().hasWordHighlighting());
    }
    // Two forms of the load are accepted: a list beginning with the file of 114:2, or one
    // beginning with 114:1 and started at its second entry, index 1.
    EXPECT_TRUE(player->loads.last().sources.first().url.toString().endsWith("/data/Husary_128kbps/114002.mp3") ||
                player->loads.last().startIndex == 1);
}

using UnplayableTest = AudioServiceTest;

// Verses that cannot be played are skipped without a message as long as no more than three follow
// each other. With 114:2 to 114:4 broken, playback goes from 114:1 straight to 114:5; with 114:5
// broken as well, it ends in error after 114:1. The third case has its broken files apart, with
// 114:4 heard between them.
TEST_F(UnplayableTest, UpToThreeUnplayableVersesInARowAreSkippedAndTheFourthStopsPlayback) {
    const struct {
        QSet<QString> files;
        MushafAudioState ends;
        QStringList heard;
    } cases[] = {
        {{"114002.mp3", "114003.mp3", "114004.mp3"}, MushafAudioState::idle, {"114:1", "114:5", "114:6"}},
        {{"114002.mp3", "114003.mp3", "114004.mp3", "114005.mp3"}, MushafAudioState::error, {"114:1"}},
        {{"114003.mp3", "114005.mp3"}, MushafAudioState::idle, {"114:1", "114:2", "114:4", "114:6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.size());
        // A fresh service for each case, so that neither its state nor its skips reach the next
        // one.
        audio.reset();
        heard.clear();
        snackbars.clear();
        unplayableFiles = c.files;
        select("everyayah:Husary_128kbps");
        start(service().playAyah("114:1"));
        ASSERT_TRUE(runUntilState(c.ends, 60000));
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(snackbars.size(), c.ends == MushafAudioState::error ? 1 : 0);
        if (c.ends == MushafAudioState::error) {
            // The message says that the recitation could not be loaded and asks the user to check
            // the connection.
            EXPECT_EQ(snackbars.first(), QString::fromUtf8("تعذر تحميل التلاوة — تحقق من الاتصال"));
            EXPECT_EQ(service().playingVerse.peek(), std::nullopt);
            EXPECT_FALSE(player->playing());
        }
    }
}

// The range is played once with its verse twice, so the second play needs a seek back to the start
// of 114:1. The player is told to fail one seek, which makes that repeat end in error.
TEST_F(UnplayableTest, ARepeatWhoseSeekFailsEndsInErrorAndRetryPlaysAgain) {
    select("qf:7");
    start(service().playRange({"114:1", "114:1", 1, 2}));
    ASSERT_TRUE(runUntilState(MushafAudioState::playing));
    player->failSeeks = 1;
    ASSERT_TRUE(runUntilState(MushafAudioState::error, 10000));
    EXPECT_EQ(snackbars.size(), 1);
    heard.clear();
    // Retry starts the whole range anew and does not go on from the failed repeat, so both plays
    // of the verse are heard again.
    start(service().retry());
    ASSERT_TRUE(runUntilState(MushafAudioState::idle));
    EXPECT_EQ(heard, (QStringList{"114:1", "114:1"})) << "position updates are acted on again";
    EXPECT_EQ(events.size(), 1) << "retry sends no event";
}

// The store holds a surah whose address the player cannot open. The service first trusts the
// stored entry, and when the load fails it drops it, asks the recitation service once and loads
// again. The user hears the verse and sees no message.
TEST_F(UnplayableTest, AStaleCachedSurahIsDroppedAndAskedForOnceMore) {
    select("qf:7");
    QJsonObject stale = chapterJson(114, 6, "https://audio.quran.example/stale/114.mp3");
    // The key is made of the reciter reference and the surah, and the value has the same JSON form
    // as the service's answer.
    storage.setString("audio_ts_qf:7_114", QString::fromUtf8(QJsonDocument(stale).toJson(QJsonDocument::Compact)));
    start(service().playAyah("114:1"));
    ASSERT_TRUE(runUntilHeard("114:2"));
    // A single request: the stale entry was used without asking, and the repeat asked just once.
    EXPECT_EQ(fake.chapterRequests(), 1);
    ASSERT_EQ(player->loads.size(), 2);
    EXPECT_EQ(player->loads[1].sources.first().url, QUrl(fake.audioUrlOf(114)));
    EXPECT_TRUE(storage.getString("audio_ts_qf:7_114")->contains(fake.audioUrlOf(114)));
    EXPECT_TRUE(snackbars.isEmpty());
}
