// The player's requests around playback: reciters and their selection, the speed, pause and
// resume, overlapping requests, and the chapter-audio caches.
#include "tests/app/data/audio/audio_service_fixture.h"

#include "app/data/models/audio/everyayah_reciters.model.h"

using namespace app;
using namespace audio_testing;
using testing_support::runTask;

using AudioRequestsTest = AudioServiceTest;

// With no stored choice the service asks for the reciter list itself, sorts it by name and takes
// the first entry, here id 901. The automatic choice lives only in memory, so a later run is free
// to choose again. The second half repeats the request with the list failing, where there is
// nothing to choose from and playback cannot begin.
TEST_F(AudioRequestsTest, WithoutAReciterTheFirstByNameIsChosenAndAListThatFailsEndsInError) {
    start(service().playAyah("114:1"));
    ASSERT_TRUE(runUntilState(MushafAudioState::playing, 2000));
    ASSERT_EQ(service().recitations.peek().size(), 3);
    EXPECT_EQ(service().recitations.peek().first().name, "Ali Reciter (ar)") << "sorted by name";
    EXPECT_EQ(service().selectedReciter.peek(), ReciterRef::qf(901));
    EXPECT_FALSE(storage.contains("selected_recitation")) << "a choice the user did not make is not stored";
    // Names come from two places: the fetched list for a service reciter, and the built-in table
    // for an everyayah one. No reference gives no name rather than an empty string.
    EXPECT_EQ(*service().displayNameOf(ReciterRef::qf(901)), "Ali Reciter (ar)");
    EXPECT_EQ(*service().displayNameOf(everyayahReciters().first().ref()), everyayahReciters().first().name);
    EXPECT_EQ(service().displayNameOf(std::nullopt), std::nullopt);

    // A fresh service is needed here: the old one already holds three reciters and would not show
    // what a failing list does.
    audio.reset();
    fake.service.on("GET", "/content/api/v4/resources/chapter_reciters",
                    [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 503); });
    start(service().playAyah("114:1"));
    EXPECT_EQ(service().state.peek(), MushafAudioState::error);
    EXPECT_EQ(snackbars.size(), 1);
    EXPECT_TRUE(service().recitations.peek().isEmpty());
}

// The default reciter depends on the credentials. Without them it is the mp3quran one, known
// before anything is played, and the service's reciter list is not requested at all. A stored
// "qf:" choice is still honoured and not silently replaced, so it ends in an error.
TEST_F(AudioRequestsTest, WithoutTheServicesCredentialsTheFirstReciterOfAnOpenSourcePlaysAndAStoredOneFailsPlainly) {
    withoutCredentials();
    EXPECT_EQ(service().selectedReciter.peek(), ReciterRef::mp3quran());
    start(service().playAyah("114:1"));
    ASSERT_TRUE(runUntilState(MushafAudioState::playing, 5000));
    EXPECT_TRUE(snackbars.isEmpty());
    EXPECT_FALSE(storage.contains("selected_recitation")) << "a choice the user did not make is not stored";
    EXPECT_TRUE(fake.service.requests("GET", "/content/api/v4/resources/chapter_reciters").isEmpty());
    testing_support::runTask(service().stop());
    audio.reset();

    // A word-timed reciter chosen in another build: the failure names the source, not the network.
    select("qf:7");
    start(service().playAyah("114:1"));
    ASSERT_TRUE(runUntilState(MushafAudioState::error, 5000));
    ASSERT_EQ(snackbars.size(), 1);
    // The first word is Arabic for "the connection" and belongs to the general loading message,
    // which sends the user to check the network. The second phrase means "not available" and is
    // the one expected when credentials are the cause.
    EXPECT_FALSE(snackbars.first().contains(QStringLiteral("الاتصال"))) << snackbars.first().toStdString();
    EXPECT_TRUE(snackbars.first().contains(QStringLiteral("غير متاحين"))) << snackbars.first().toStdString();
    audio.reset();
}

// The speeds are 0.75, 1.0, 1.25 and 1.5. The stored 1.3 snaps to 1.25, one cycle step gives 1.5,
// and the next wraps round to 0.75. Setting 1.1 snaps to 1.0, and it is the snapped value that is
// stored, as the text "1.0", and handed to the player.
TEST_F(AudioRequestsTest, TheSpeedSnapsIsStoredAndReachesThePlayer) {
    storage.setString("playback_speed", "1.3");
    select("7");
    EXPECT_EQ(service().speed.peek(), 1.25);
    EXPECT_EQ(service().selectedReciter.peek(), ReciterRef::qf(7)) << "a bare id is a service reciter";
    start(service().playAyah("114:1"));
    ASSERT_FALSE(player->speeds.isEmpty());
    EXPECT_EQ(player->speeds.last(), 1.25) << "a newly loaded surah plays at the current speed";
    start(service().cycleSpeed());
    EXPECT_EQ(service().speed.peek(), 1.5);
    start(service().cycleSpeed());
    EXPECT_EQ(service().speed.peek(), 0.75);
    start(service().setSpeed(1.1));
    EXPECT_EQ(*storage.getString("playback_speed"), "1.0");
    EXPECT_EQ(player->speeds.last(), 1.0);
    EXPECT_EQ(events.last().first, "mushaf_playback_speed_changed");

    audio.reset();
    // Text that is not a number gives normal speed. It must be caught before snapping, since a
    // failed parse read as 0 would snap to 0.75.
    storage.setString("playback_speed", "fast");
    EXPECT_EQ(service().speed.peek(), 1.0);
}

// Each request is tried in a state where it applies and in one where it does not: pause while idle
// and resume while playing leave the state alone. Changing to another reciter stops playback and
// stores the choice, but does not start again by itself.
TEST_F(AudioRequestsTest, PauseResumeAndChangingTheReciterWhilePlaying) {
    select("qf:7");
    start(service().pause());
    EXPECT_EQ(service().state.peek(), MushafAudioState::idle) << "pause does nothing unless playing";
    start(service().playAyah("114:1"));
    ASSERT_TRUE(runUntilHeard("114:1", 2000));
    start(service().resume());
    EXPECT_EQ(service().state.peek(), MushafAudioState::playing);
    start(service().pause());
    EXPECT_EQ(service().state.peek(), MushafAudioState::paused);
    EXPECT_FALSE(player->playing());
    start(service().resume());
    EXPECT_EQ(service().state.peek(), MushafAudioState::playing);

    // The count is taken just before the call, so that only a stop caused by choosing the same
    // reciter again would show.
    const int stops = player->stopCalls;
    start(service().changeReciter(ReciterRef::qf(7)));
    EXPECT_EQ(player->stopCalls, stops) << "the same reciter changes nothing";
    start(service().changeReciter(ReciterRef::qf(901)));
    EXPECT_EQ(service().state.peek(), MushafAudioState::idle);
    EXPECT_EQ(*storage.getString("selected_recitation"), "qf:901");
    // Retry repeats the last request, verse 114:1, with the reciter selected now. The path ends in
    // reciter and then surah, so "/901/114" proves that the new reciter was asked for.
    start(service().retry());
    ASSERT_TRUE(runUntilState(MushafAudioState::playing, 2000));
    EXPECT_TRUE(fake.service.requests("GET", "/content/api/v4/chapter_recitations/*").last().path().endsWith("/901/114"));
}

TEST_F(AudioRequestsTest, OnlyTheNewerOfTwoQuickRequestsPlays) {
    select("qf:7");
    // Both tasks are created before either is run to its end, which makes the requests overlap.
    // Running the first to completion before creating the second would test two plain requests in
    // a row.
    auto first = service().playAyah("1:3");
    auto second = service().playAyah("114:2");
    runTask(std::move(first));
    runTask(std::move(second));
    // Playback is followed into a second verse so that a late start of the older request would
    // have time to show up in what was heard.
    ASSERT_TRUE(runUntilHeard("114:3", 20000));
    EXPECT_EQ(heard.first(), "114:2");
    EXPECT_FALSE(heard.contains("1:3"));
    EXPECT_EQ(player->loads.last().sources.first().item.id, "114");
}

// Counting requests to the fake service shows where each answer came from: a lookup served from
// memory or from the store adds none. The first part tests the four surahs in memory, the second
// the limit on stored ones, the last the sources that store nothing.
TEST_F(AudioRequestsTest, ChapterAudioIsCachedInMemoryForFourSurahsAndStoredForABoundedSet) {
    select("qf:7");
    const auto lookup = [&](int surah) {
        auto r = runTask(service().chapterAudioFor(ReciterRef::qf(7), surah));
        EXPECT_TRUE(r.has_value()) << surah;
    };
    // Every surah used below gets three verses, since the fake answers with an error for a surah
    // it has no count for.
    fake.verseCounts = {};
    for (int s = 1; s <= 40; ++s) fake.verseCounts.insert(s, 3);
    for (int s : {1, 2, 3, 4}) lookup(s);
    EXPECT_EQ(fake.chapterRequests(), 4);
    // With the stored copies gone, a surah that has left memory can only come from the service, so
    // it shows up as a request.
    for (int s : {1, 2, 3, 4}) storage.remove(QStringLiteral("audio_ts_qf:7_%1").arg(s));
    lookup(1);  // held in memory, now the newest
    lookup(5);  // the fifth: 2 is the oldest and goes
    lookup(2);
    lookup(1);
    // Four requests fill the memory. Surah 1 is a hit, 5 is the fifth request and pushes out 2,
    // and 2 is then the sixth and pushes out 3. The last lookup of 1 is a hit again, because its
    // earlier use made it newer than 2, 3 and 4.
    EXPECT_EQ(fake.chapterRequests(), 6);
    EXPECT_TRUE(storage.contains("audio_ts_qf:7_5"));

    for (int s = 6; s <= 40; ++s) lookup(s);
    int stored = 0;
    for (int s = 1; s <= 40; ++s) stored += storage.contains(QStringLiteral("audio_ts_qf:7_%1").arg(s)) ? 1 : 0;
    EXPECT_EQ(stored, MushafAudioService::kPersistedChapterLimit);
    EXPECT_TRUE(storage.contains("audio_ts_qf:7_40"));

    // An entry left in storage under a bundled reciter's key is removed by the lookup, not just
    // ignored.
    storage.setString("audio_ts_mp3quran:123_114", "{}");
    EXPECT_TRUE(runTask(service().chapterAudioFor(ReciterRef::mp3quran(), 114)).has_value());
    EXPECT_FALSE(storage.contains("audio_ts_mp3quran:123_114")) << "bundled timings are never stored";
    // An everyayah reciter has one file for each verse, so there is no chapter audio to return.
    const auto every = runTask(service().chapterAudioFor(everyayahReciters().first().ref(), 1));
    EXPECT_FALSE(every.has_value());
}

// The store drops the surah whose last use is oldest, and a use may be a request, a read from the
// store or a hit in memory. The three stages below check these in turn. Surah numbers run up to
// twice the limit plus two, so that sum has to stay within 114.
TEST_F(AudioRequestsTest, TheStoredSurahTimingsGiveUpTheSurahUsedLongestAgoAndOlderEntriesToo) {
    select("qf:7");
    const auto lookup = [&](int surah) {
        auto r = runTask(service().chapterAudioFor(ReciterRef::qf(7), surah));
        EXPECT_TRUE(r.has_value()) << surah;
    };
    const auto stored = [&](int surah) { return storage.contains(QStringLiteral("audio_ts_qf:7_%1").arg(surah)); };
    fake.verseCounts = {};
    for (int s = 1; s <= 114; ++s) fake.verseCounts.insert(s, 3);
    const int limit = MushafAudioService::kPersistedChapterLimit;
    // Two surahs stored by an older build, outside the order.
    lookup(100);
    lookup(101);
    // The service goes first, which empties its memory; removing the order then leaves 100 and 101
    // stored but with no recorded place.
    audio.reset();
    storage.remove("audio_ts_order");

    int requests = fake.chapterRequests();
    lookup(100);  // an old entry, used now
    EXPECT_EQ(fake.chapterRequests(), requests) << "from the store";
    // These limit - 1 surahs and surah 100 fill the store exactly, so the unlisted 101 is the one
    // entry too many.
    for (int s = 1; s < limit; ++s) lookup(s);
    EXPECT_TRUE(stored(100)) << "used lately";
    EXPECT_FALSE(stored(101)) << "never read again, the old entry goes in its turn";

    // Surah 1 read back from the store (not from memory, which holds the last four): a use.
    audio.reset();
    requests = fake.chapterRequests();
    lookup(1);
    EXPECT_EQ(fake.chapterRequests(), requests) << "from the store";
    // The order is now 100, 2, 3 and so on, with 1 as the newest. Storing surah "limit" pushes out
    // 100, and the one after it pushes out 2, which leaves 3 as the oldest.
    lookup(limit);
    lookup(limit + 1);
    EXPECT_TRUE(stored(1)) << "used lately";
    EXPECT_FALSE(stored(100)) << "left unused since";
    EXPECT_FALSE(stored(2));
    EXPECT_TRUE(stored(3));

    // Surah 1 played again and again from memory is in use all along: the store keeps it.
    requests = fake.chapterRequests();
    // The loop stores limit + 1 new surahs, enough to push out everything stored before it. Surah
    // 1 survives only because a hit in memory also renews its place in the stored order.
    for (int s = limit + 2; s <= 2 * limit + 2; ++s) {
        lookup(s);
        lookup(1);
    }
    EXPECT_EQ(fake.chapterRequests(), requests + limit + 1) << "surah 1 came from memory";
    EXPECT_TRUE(stored(1));
    EXPECT_FALSE(stored(limit));
}
