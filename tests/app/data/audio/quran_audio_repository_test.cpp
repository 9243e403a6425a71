// The recitation service client against the fake service: the client-credentials token and its
// lifetime on the virtual clock, the headers of each request, the reciters and a chapter.
#include "tests/app/data/audio/audio_fixture.h"

#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

using namespace app;
using namespace audio_testing;
using testing_support::runTask;

namespace {

// The order of the members matters. The virtual clock is in place before the others are built, and
// the repository, which holds a plain pointer to the HTTP helper, is declared last and so
// destroyed first.
struct Client {
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    FakeRecitationService fake;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<HttpHelperImpl> http = outsideClient(storage);
    QuranAudioRepository repo{http.get(), fake.settings()};
};

}  // namespace

// The token is fetched with the list of reciters, time passes, and the chapter request shows
// whether it was reused. With a lifetime of 3600 s it serves until 3540 s: at 3539 s one token is
// enough, at 3541 s a second is issued. A lifetime of 60 s leaves nothing after the minute is
// taken off, so even a request at the same moment needs a new one.
TEST(QuranAudioRepository, ReusesTheTokenUntilAMinuteBeforeItsLifetimeEnds) {
    const struct {
        int expiresIn;
        qint64 laterSeconds;
        int tokens;
    } cases[] = {
        {3600, 3539, 1},  // still inside the lifetime less a minute
        {3600, 3541, 2},  // past it: a new token before the request goes out
        {60, 0, 2},       // a lifetime of a minute or less is never reused
        {30, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        Client client;
        client.fake.expiresIn = c.expiresIn;
        runTask(client.repo.getRecitations());
        // The table is in seconds, the clock in milliseconds.
        client.clock.advance(c.laterSeconds * 1000);
        runTask(client.repo.getChapterAudio(1, 7));
        EXPECT_EQ(client.fake.tokensIssued, c.tokens);
        const auto api = client.fake.service.requests("GET", "/content/api/v4/chapter_recitations/*");
        ASSERT_EQ(api.size(), 1);
        // The fake numbers its tokens as it issues them, so the header tells which one the request
        // carried.
        EXPECT_EQ(api.first().header("x-auth-token"), QByteArray("token-") + QByteArray::number(c.tokens));
    }
}

// Two kinds of request are compared. The one for the token carries the id and secret as HTTP Basic
// authorization; those for content carry the id and the token in headers of their own.
TEST(QuranAudioRepository, SendsTheClientCredentialsOnlyToTheTokenHostAndNeverTheSessionToken) {
    Client client;
    const QList<Recitation> reciters = runTask(client.repo.getRecitations());
    ASSERT_EQ(client.fake.service.count("POST", "/oauth2/token"), 1);
    const FakeRequest token = client.fake.service.requests("POST", "/oauth2/token").first();
    EXPECT_EQ(token.header("Authorization"),
              "Basic " + (QByteArray(kClientId) + ':' + QByteArray(kClientSecret)).toBase64());
    EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token.body, "grant_type=client_credentials&scope=content");
    EXPECT_FALSE(token.hasHeader("x-client-id"));

    const FakeRequest list = client.fake.service.requests("GET", "/content/api/v4/resources/chapter_reciters").first();
    EXPECT_EQ(list.query().queryItemValue("language"), "ar");
    EXPECT_EQ(list.header("x-client-id"), kClientId);
    EXPECT_EQ(list.header("x-auth-token"), "token-1");
    EXPECT_FALSE(list.hasHeader("Authorization")) << "the user's session token stays with the app's own service";
    ASSERT_EQ(reciters.size(), 3);
    EXPECT_EQ(reciters[0].style, QString::fromUtf8("مرتل"));
    EXPECT_EQ(reciters[1].name, "Ali Reciter (ar)");
    // For an id in the built-in table, the name there is used instead of the service's.
    EXPECT_EQ(reciters[2].name, *builtInRecitationName(7));

    // The call takes the surah first and the reciter second, but the path has them the other way
    // round: reciter 7, then surah 114.
    const ChapterAudio chapter = runTask(client.repo.getChapterAudio(114, 7));
    const FakeRequest sent = client.fake.service.requests("GET", "/content/api/v4/chapter_recitations/*").first();
    EXPECT_EQ(sent.path(), "/content/api/v4/chapter_recitations/7/114");
    EXPECT_EQ(sent.query().queryItemValue("segments"), "true");
    EXPECT_EQ(chapter.timestamps.size(), 6);
    EXPECT_EQ(chapter.timestamps[0].segments.size(), kWordsPerVerse);
}

// An error from the content service says nothing about the token, so the next request goes out
// with the same one. A repository without credentials throws before it reaches the network.
TEST(QuranAudioRepository, AnErrorAnswerKeepsTheTokenAndABuildWithoutCredentialsAsksNothing) {
    Client client;
    // Without a verse count for surah 1 the fake answers that chapter with an error.
    client.fake.verseCounts.remove(1);
    EXPECT_THROW(runTask(client.repo.getChapterAudio(1, 7)), ServerException);
    runTask(client.repo.getChapterAudio(114, 7));
    EXPECT_EQ(client.fake.tokensIssued, 1);

    QuranAudioRepository unconfigured{client.http.get(), client.fake.settings(false)};
    // The list still holds the requests of the configured client, which would hide whether the
    // other one sent any.
    client.fake.service.clearRequests();
    EXPECT_THROW(runTask(unconfigured.getRecitations()), StateError);
    EXPECT_TRUE(client.fake.service.requests().isEmpty());
}

// The names of sensitive headers may appear in the log, but not their values. An ordinary header
// such as Accept must stay readable, or masking everything would pass as well.
TEST(QuranAudioRepository, ItsCredentialHeadersAreMaskedInTheLog) {
    const QString logged = http_log::maskedHeaders({{"x-client-id", kClientId}, {"x-auth-token", "token-1"},
                                                    {"Authorization", "Basic abc"}, {"Accept", "application/json"}});
    EXPECT_FALSE(logged.contains(QString::fromLatin1(kClientId)));
    EXPECT_FALSE(logged.contains("token-1"));
    EXPECT_FALSE(logged.contains("abc"));
    EXPECT_TRUE(logged.contains("application/json"));
    EXPECT_TRUE(http_log::isSensitivePath("/oauth2/token")) << "the token answer never reaches the log";
}
