// Reciter references, the reciter tables and URL forms, the service's records, the bundled
// timings, ranges, speeds and the verse-end decision.
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/data/models/audio/recitation_range.model.h"
#include "app/data/models/audio/recitation.model.h"
#include "app/data/models/audio/verse_audio.model.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_audio_boundary.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include "test_dirs.h"

using namespace app;

// The text is trimmed and split at its first colon, so "everyayah:a:b" keeps "a:b" as its id.
// Source names must match in case, and an empty id is refused. Without a colon only a number is
// accepted, and it means a reciter of the qf source.
TEST(ReciterRef, DecodesWireAndBareFormsAndNothingElse) {
    const struct {
        std::optional<QString> text;
        std::optional<ReciterRef> ref;
    } cases[] = {
        {"  qf:7  ", ReciterRef{ReciterSource::qf, "7"}},
        {"7", ReciterRef::qf(7)},
        {"everyayah:a:b", ReciterRef{ReciterSource::everyayah, "a:b"}},
        {"mp3quran:123", ReciterRef{ReciterSource::mp3quran, "123"}},
        {"qf:", std::nullopt},
        {"QF:7", std::nullopt},
        {"other:7", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
        {"alafasy", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReciterRef::decode(c.text), c.ref) << c.text.value_or("<none>").toStdString();
    EXPECT_EQ(ReciterRef::decode(QStringLiteral("everyayah:Husary_128kbps"))->encode(), "everyayah:Husary_128kbps");
    // A bare id is written back with its source, so old stored values take the full form once they
    // are encoded again.
    EXPECT_EQ(ReciterRef::decode(QStringLiteral("7"))->encode(), "qf:7");
    EXPECT_NE(ReciterRef::qf(7), (ReciterRef{ReciterSource::mp3quran, "7"}));
    // A numeric service id exists only for a qf reference whose id is a number; other references
    // give none instead of failing.
    EXPECT_EQ((ReciterRef{ReciterSource::qf, "x"}).qfId(), std::nullopt);
    EXPECT_EQ(everyayahReciters().first().ref().qfId(), std::nullopt);
    EXPECT_EQ(ReciterRef::qf(7).qfId(), 7);
    EXPECT_EQ(ReciterRef::mp3quran().encode(), "mp3quran:123");
    // References that compare equal must hash alike, or a QHash or QSet would not find them.
    EXPECT_EQ(qHash(ReciterRef::qf(7)), qHash(*ReciterRef::decode(QStringLiteral("qf:7"))));
}

// The ids double as folder names in the file addresses, so a duplicate or misspelt row would send
// requests to the wrong recordings. The second part checks the forms of the addresses for both
// sources.
TEST(ReciterTables, HaveTheirShapeAndBuildTheFileAddresses) {
    const auto& rows = everyayahReciters();
    ASSERT_EQ(rows.size(), 41);
    QSet<QString> ids;
    // Anchored at the end, since the bitrate is the suffix of the folder name. Not every folder
    // has one, hence the lower bound below instead of an exact count.
    const QRegularExpression bitrate(QStringLiteral("_(32|40|48|64|128|192)kbps$"));
    int withBitrate = 0;
    for (const auto& r : rows) {
        ids.insert(r.id);
        EXPECT_FALSE(r.name.isEmpty());
        withBitrate += bitrate.match(r.id).hasMatch() ? 1 : 0;
    }
    EXPECT_EQ(ids.size(), 41) << "folder names are unique";
    EXPECT_GT(withBitrate, 35);
    EXPECT_EQ(everyayahReciterFor(rows[5].id)->name, rows[5].name);
    EXPECT_FALSE(everyayahReciterFor(QStringLiteral("nobody")));
    // File names are the surah and the verse, each padded to three digits: 2:255 becomes 002255.
    EXPECT_TRUE(everyayahAyahUrl("Husary_128kbps", 1, 1).toString().endsWith("/data/Husary_128kbps/001001.mp3"));
    EXPECT_TRUE(everyayahAyahUrl("Husary_128kbps", 114, 6).toString().endsWith("114006.mp3"));
    EXPECT_TRUE(everyayahAyahUrl("Husary_128kbps", 2, 255).toString().endsWith("002255.mp3"));
    // Slashes inside an id are percent-encoded, so the id stays one path segment and cannot move
    // the address to another folder.
    EXPECT_EQ(everyayahAyahUrl("a/../b", 1, 1).path(QUrl::FullyEncoded), "/data/a%2F..%2Fb/001001.mp3");
    EXPECT_EQ(everyayahAyahUrl("x", 1, 1).scheme(), "https");

    ASSERT_EQ(mp3QuranReciters().size(), 1);
    const Mp3QuranReciter& one = mp3QuranReciters().first();
    EXPECT_TRUE(one.baseUrl.startsWith("https://") && one.baseUrl.endsWith("/"));
    EXPECT_TRUE(one.surahUrl(1).toString().endsWith("/001.mp3"));
    EXPECT_EQ(mp3QuranReciterFor(QString::number(one.id))->name, one.name);
    // The id is matched as written: "0123" finds nothing, though as a number it would equal 123.
    EXPECT_FALSE(mp3QuranReciterFor(QStringLiteral("0123")));
}

// A translated name is preferred to the plain one, and a built-in name for the id replaces what
// the service sent. Known styles get an Arabic label, an unknown one such as "Hadr" is kept as it
// came, and null counts as no style.
TEST(Recitation, ReadsTheServiceReciterWithBuiltInNamesAndStyleLabels) {
    const auto read = [](const char* json) { return Recitation::fromJson(QJsonDocument::fromJson(json).object()); };
    const Recitation plain = read(R"({"id": 900, "name": "Zed"})");
    EXPECT_EQ(plain.name, "Zed");
    EXPECT_EQ(plain.style, std::nullopt);
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "translated_name": {"name": "Zed ar"}})").name, "Zed ar");
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "translated_name": {"name": null}})").name, "Zed");
    EXPECT_EQ(read(R"({"id": 7, "name": "Mishari"})").name, *builtInRecitationName(7));
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "style": {"name": "Mujawwad"}})").style, QString::fromUtf8("مجود"));
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "style": {"name": "Kids repeat"}})").style, QString::fromUtf8("ترديد أطفال"));
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "style": {"name": "Hadr"}})").style, "Hadr");
    EXPECT_EQ(read(R"({"id": 900, "name": "Zed", "style": {"name": null}})").style, std::nullopt);
    // The id and the name are required. An id sent as text is refused and not converted.
    EXPECT_THROW(read(R"({"id": "900", "name": "Zed"})"), ParsingException);
    EXPECT_THROW(read(R"({"id": 900})"), ParsingException);
    int experimental = 0;
    // Goes through the ids 0 to 999 to count the built-in names marked with the Arabic word for
    // "experimental", so adding or losing such a mark has to be a deliberate change here too.
    for (qint64 id = 0; id < 1000; ++id)
        if (const auto n = builtInRecitationName(id); n && n->contains(QString::fromUtf8("(تجريبي)"))) ++experimental;
    EXPECT_EQ(experimental, 7);
}

// Word segments are an extra, so faults in them do not cost the chapter. A segment is word, start
// and end: [2] gets start 0 and no end, [3, 6000] has no end, while an empty list and a plain
// string are dropped. A verse without any segments reads as an empty list.
TEST(ChapterAudio, ReadsSegmentsLeniently) {
    const ChapterAudio audio = ChapterAudio::fromJson(QJsonDocument::fromJson(R"({"audio_file": {
        "audio_url": "https://a.example/1.mp3",
        "timestamps": [
          {"verse_key": "1:1", "timestamp_from": 0, "timestamp_to": 5000},
          {"verse_key": "1:2", "timestamp_from": 5000, "timestamp_to": 9000.5,
           "segments": [[1, 5000, 5400], [2], [], "x", [3, 6000]]}
        ]}})").object());
    ASSERT_EQ(audio.timestamps.size(), 2);
    EXPECT_TRUE(audio.timestamps[0].segments.isEmpty());
    EXPECT_EQ(audio.timestamps[1].timestampTo, 9000.5);
    const QList<AudioSegment> expected{{1, 5000, 5400.0}, {2, 0, std::nullopt}, {3, 6000, std::nullopt}};
    EXPECT_EQ(audio.timestamps[1].segments, expected);
    // The stored form reads back the same.
    EXPECT_EQ(ChapterAudio::fromJson(audio.toJson()), audio);
    // The audio address is the one thing playback cannot do without, so its absence is an error
    // even when the timestamps are well formed.
    EXPECT_THROW(ChapterAudio::fromJson(QJsonDocument::fromJson(R"({"audio_file": {"timestamps": []}})").object()),
                 ParsingException);
}

// A key is reciter and surah, a span is verse, start and end in milliseconds. One bad span drops
// its whole surah but leaves the others. Refused here are a span of no length, a surah that is not
// a number, an empty list, verse 0, a missing end and a value that is not an object. The number
// 2.0 passes as verse 2.
TEST(Mp3QuranTimings, DropsMalformedMembersOnly) {
    const QByteArray text = R"({"tables": {
        "123:1": {"spans": [[1, 0, 5000], [2.0, 5000, 9000]]},
        "123:2": {"spans": [[1, 100, 100]]},
        "123:x": {"spans": [[1, 0, 10]]},
        "123:3": {"spans": []},
        "123:4": {"spans": [[0, 0, 10]]},
        "123:5": {"spans": [[1, 0]]},
        "123:6": "spans"
    }})";
    const auto tables = mp3QuranTimingTables(text);
    EXPECT_EQ(tables.keys(), QStringList{"123:1"});
    EXPECT_EQ(tables.value("123:1").at(1).verseKey, "1:2");
    // A document of the wrong shape gives no tables and does not throw.
    EXPECT_TRUE(mp3QuranTimingTables("[]").isEmpty());
    EXPECT_TRUE(mp3QuranTimingTables(R"({"tables": []})").isEmpty());
}

// The loader is passed in, so the test can count its calls. One load serves all surahs, and a
// failure is kept just as a result is.
TEST(Mp3QuranTimings, TheRepositoryLoadsOnceAndNamesAMissingSurah) {
    int loads = 0;
    Mp3QuranAudioRepository repo([&](QString) -> QCoro::Task<QByteArray> {
        ++loads;
        co_return QByteArray(R"({"tables": {"123:1": {"spans": [[1, 0, 5000]]}}})");
    });
    const Mp3QuranReciter row = mp3QuranReciters().first();
    const ChapterAudio one = testing_support::runTask(repo.getChapterAudio(row, 1));
    EXPECT_EQ(one.audioUrl, row.surahUrl(1).toString());
    // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has to name
    // both the reciter and the surah.
    try {
        testing_support::runTask(repo.getChapterAudio(row, 2));
        ADD_FAILURE() << "a surah without timings must fail";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "no bundled timings for mp3quran read 123, surah 2");
    }
    // The second call failed for want of the surah, yet it did not load the asset again.
    EXPECT_EQ(loads, 1);

    Mp3QuranAudioRepository broken([&](QString) -> QCoro::Task<QByteArray> {
        ++loads;
        throw StateError(QStringLiteral("asset missing"));
        // Never reached, but needed: without a co_return the lambda would be no coroutine and
        // would throw at the call itself, not through the task.
        co_return QByteArray();
    });
    EXPECT_THROW(testing_support::runTask(broken.getChapterAudio(row, 1)), StateError);
    EXPECT_THROW(testing_support::runTask(broken.getChapterAudio(row, 1)), StateError);
    // The counter is shared with the first repository: one load there and one here, although the
    // broken one was asked twice.
    EXPECT_EQ(loads, 2) << "a failed load is remembered";
}

// Runs against the real asset and is skipped where that has not been built. Each surah must have
// its table, since playback of this reciter has no other source of timings.
TEST(Mp3QuranTimings, TheShippedAssetHasEverySurahOfTheBuiltInReciter) {
    QFile file((testdirs::data() + QStringLiteral("/assets/data/mp3quran_timings.json")));
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "not built";
    const auto tables = mp3QuranTimingTables(file.readAll());
    int verses = 0;
    for (int s = 1; s <= 114; ++s) {
        const QString key = QStringLiteral("%1:%2").arg(mp3QuranReciters().first().id).arg(s);
        ASSERT_TRUE(tables.contains(key)) << key.toStdString();
        verses += int(tables.value(key).size());
    }
    // The number of verses in the Quran by the common Kufan count, so a verse missing from any
    // table shows in the sum.
    EXPECT_EQ(verses, 6236);
}

// An absent range count stands for endless repeats. It is written as an explicit null and shown as
// ∞, so it must not turn into a number on the way through JSON.
TEST(RangeSpec, RoundTripsItsJsonAndNamesItself) {
    const RangeSpec r{"2:1", "2:5", std::nullopt, 3};
    EXPECT_EQ(RangeSpec::fromJson(r.toJson()), r);
    EXPECT_TRUE(r.toJson().value("range_repeat").isNull());
    EXPECT_EQ(r.toString(), QString::fromUtf8("RangeSpec(2:1 → 2:5, range×∞, ayah×3)"));
    // For the verse count null has the other meaning: it falls back to 1, not to endless repeats.
    EXPECT_EQ(RangeSpec::fromJson(QJsonDocument::fromJson(R"({"from_verse_key": "1:1", "to_verse_key": "1:2",
        "range_repeat": 2, "per_ayah_repeat": null})").object()).perAyahRepeat, 1);
    EXPECT_THROW(RangeSpec::fromJson(QJsonDocument::fromJson(R"({"from_verse_key": 1, "to_verse_key": "1:2"})").object()),
                 ParsingException);
    // The text shows the corrected word key, here word 4, and not the segment's position 5.
    EXPECT_EQ((PlayingWord{"2:181", 5, "2:181:4"}).toString(), "PlayingWord(2:181:4)");
}

// A value half way between two speeds goes to the lower one: 1.125 to 1.0 and 0.875 to 0.75.
// Values outside the range go to the nearest end, and NaN, which is near nothing, gives the lowest
// speed.
TEST(MushafPlaybackSpeed, SnapsToTheAllowedSpeedsAndLabelsThem) {
    const std::pair<double, double> cases[] = {{1.1, 1.0}, {2.0, 1.5}, {0.5, 0.75}, {1.125, 1.0}, {0.875, 0.75},
                                               {1.3, 1.25}, {std::nan(""), 0.75}};
    for (const auto& [in, out] : cases) EXPECT_EQ(nearestMushafPlaybackSpeed(in), out) << in;
    EXPECT_EQ(mushafSpeedLabel(1.0), "1x");
    EXPECT_EQ(mushafSpeedLabel(0.75), "0.75x");
    EXPECT_EQ(mushafSpeedLabel(1.25), "1.25x");
    EXPECT_EQ(mushafSpeedLabel(1.5), "1.5x");
}

// The decision is taken slightly before the verse ends, by a lead of 120 ms times the speed. For
// an end at 10000 that is 9880 at normal speed, 9820 at 1.5 and 9910 at 0.75; one millisecond
// earlier nothing happens yet.
TEST(MushafAudioBoundary, DecidesAtTheEndOfAVerse) {
    using A = MushafBoundaryAction;
    using In = MushafAudioBoundary::Input;
    // Starts from the defaults, which describe free play in the middle of a surah with one play of
    // the verse left. Each case then changes only what it is about.
    const auto in = [](qint64 pos, double speed = 1.0) {
        In i;
        i.positionMs = pos;
        i.endMs = 10000;
        i.speed = speed;
        return i;
    };
    // The result holds the action, the verse plays left and the range plays left. The counts
    // include the play now ending: with 3 verse plays the verse repeats and 2 remain, and a range
    // with 1 left stops. No range count loops for ever. The speed cases set the last verse,
    // because in plain free play the result is "none" on both sides of the lead.
    const struct {
        const char* name;
        In input;
        MushafAudioAdvance out;
    } cases[] = {
        {"before the lead", in(9879), {A::none, 1, std::nullopt}},
        {"at the lead", in(9880), {A::none, 1, std::nullopt}},
        {"speed 1.5 lead", [&] { In i = in(9820, 1.5); i.lastVerse = true; i.nextSurahExists = true; return i; }(),
         {A::nextChapter, 1, std::nullopt}},
        {"speed 1.5 early", [&] { In i = in(9819, 1.5); i.lastVerse = true; return i; }(), {A::none, 1, std::nullopt}},
        {"speed 0.75 lead", [&] { In i = in(9910, 0.75); i.lastVerse = true; return i; }(), {A::stop, 1, std::nullopt}},
        {"speed 0.75 early", [&] { In i = in(9909, 0.75); i.lastVerse = true; return i; }(), {A::none, 1, std::nullopt}},
        {"verse repeats", [&] { In i = in(9900); i.versePlaysLeft = 3; return i; }(), {A::repeatAyah, 2, std::nullopt}},
        {"range loops for ever", [&] { In i = in(9900); i.freePlay = false; i.rangeEnd = true; return i; }(),
         {A::loopRange, 1, std::nullopt}},
        {"range loops", [&] { In i = in(9900); i.freePlay = false; i.rangeEnd = true; i.rangePlaysLeft = 3; return i; }(),
         {A::loopRange, 1, 2}},
        {"range ends", [&] { In i = in(9900); i.freePlay = false; i.rangeEnd = true; i.rangePlaysLeft = 1; return i; }(),
         {A::stop, 1, 1}},
        {"last of 114", [&] { In i = in(9900); i.lastVerse = true; return i; }(), {A::stop, 1, std::nullopt}},
        {"free play goes on", in(9999), {A::none, 1, std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MushafAudioBoundary::decideBoundary(c.input), c.out)
            << c.name << ": " << MushafAudioBoundary::decideBoundary(c.input).toString().toStdString();
    }
    EXPECT_EQ((MushafAudioAdvance{A::repeatAyah, 2, std::nullopt}).toString(),
              QString::fromUtf8("MushafAudioAdvance(repeatAyah, ayah:2, range:∞)"));
}
