// The badge sources over the shipped roots and the fake service: what each catalogue counter
// counts, one load for many callers, and the per-user counters following the sign-in.

#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/achievements.service.h"
#include "tests/app/data/roots/root_index_fixture.h"
#include "tests/support/learning_session.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace app;
using namespace root_index_testing;
using testing_support::FakeService;

namespace {

// The level is optional so that a case can describe a root with progress but no level at all.
ProgressLevel entry(const QString& root, std::optional<double> level) {
    ProgressLevel p;
    p.root = root;
    p.level = level;
    return p;
}

// Without a certificate the key is left out, not set to null. The certificate id is ten times the
// topic id (topic 3 gives 30), so the two can't be mistaken for each other.
QJsonObject topicWithCertificate(int id, bool certificate) {
    QJsonObject o{{"id", id}, {"topic", QStringLiteral("موضوع")}, {"roots", QJsonArray{}}};
    if (certificate) o.insert("certificate", QJsonObject{{"id", id * 10}, {"created_at", "2026-01-01T00:00:00Z"}});
    return o;
}

// Puts the badge sources on top of the root index fixture. The request handlers capture this and
// read rounds, certificates and competitionStatus at the moment of each request, so a test changes
// what the service says by assigning to a field before the next fetch.
class AchievementSourcesTest : public RootIndexTest {
protected:
    void SetUp() override {
        RootIndexTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before http and index are used.
        if (IsSkipped()) return;
        auth = std::make_shared<testing_support::TestAuth>();
        // The deleter does nothing because the fixture still owns the http helper; an ordinary
        // shared_ptr would delete it a second time.
        challenges = std::make_shared<ChallengesRepository>(std::shared_ptr<HttpHelper>(http.get(), [](HttpHelper*) {}));
        // Index 8: the rare roots hide under a typed group whose name only folds to the wanted one.
        serveIndex(8, typedIndex(8, "تكرار", {{"التكرار", QJsonArray{group(1, "التكرار: 2", {{"قول", 2}}),
                                                                     group(2, "التَّكرار : 1", {{"كتب", 1}, {"علم", 1}, {" كتب ", 1}})}}}));
        // The surah index: two surahs with roots, their distinctive roots under the other type.
        serveCatalogue({QJsonObject{{"id", 2}, {"name", "فهرس السور"}}, QJsonObject{{"id", 8}, {"name", "تكرار"}}});
        // Al-Baqarah needs two roots and Al-Kahf one. The group under the distinctive type must
        // not be taken for a third surah, which is why the total is expected to be 2.
        serveIndex(2, typedIndex(2, "سور", {{"الجذور", QJsonArray{group(1, "البقرة", {{"كتب", 3}, {"علم", 9}}), group(2, "الكهف", {{"كهف", 1}})}},
                                            {"الجذور المميزة", QJsonArray{group(9, "٢", {{"بقر", 1}})}}}));
        // The request is counted before the status is looked at, so failed attempts count too.
        // Four topics are always sent and the first ones carry a certificate: with certificates at
        // 2, topics 1 and 2 have one while 3 and 4 don't.
        service.on("GET", "/v2/competitions", [this](const FakeRequest&) {
            ++competitionRequests;
            if (competitionStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, competitionStatus);
            QJsonArray topics;
            for (int i = 0; i < 4; ++i) topics << topicWithCertificate(i + 1, i < certificates);
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", "مسابقة"}, {"topics", topics}}}});
        });
        service.on("GET", "/v2/challenges/me/stats", [this](const FakeRequest&) {
            ++statsRequests;
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"totals", QJsonObject{{"total_rounds", rounds}}}}}});
        });
        // The service gets raw pointers to the index and the auth object, so both must outlive it.
        // The routes are registered before onInit, so any request from then on finds its answer.
        sources = std::make_unique<AchievementSourcesService>(index.get(), auth.get(), challenges);
        sources->onInit();
    }
    void TearDown() override {
        // Destroyed before the base TearDown, because the service still points into the index that
        // the base fixture holds.
        sources.reset();
        RootIndexTest::TearDown();
    }
    void load() { runTask(sources->ensureLoaded()); }
    void waitForRevision(int atLeast) {
        FakeService::waitUntil([&] { return sources->revision.peek() >= atLeast; }, 5000);
    }

    std::shared_ptr<testing_support::TestAuth> auth;
    std::shared_ptr<ChallengesRepository> challenges;
    std::unique_ptr<AchievementSourcesService> sources;
    int competitionRequests = 0, statsRequests = 0, competitionStatus = 200;
    int certificates = 2, rounds = 17;
};

// Tests compare the whole set, so an unexpected extra id fails as surely as a missing one.
const QSet<QString> kAll{"most_frequent", "rare", "golden_letter", "surahs", "certificates", "games", "quad"};

}  // namespace

// Zero is a final answer for a signed-out user: certificates and games are ready although neither
// route was asked.
TEST_F(AchievementSourcesTest, SignedOutEveryCatalogueBadgeIsReadyAndThePerUserCountersAreZero) {
    load();
    EXPECT_EQ(sources->readyBadgeIds(), kAll);
    EXPECT_EQ(competitionRequests, 0);
    EXPECT_EQ(statsRequests, 0);
    const CatalogBadgeCounts none = sources->countsFor({});
    EXPECT_EQ(none.certificates, 0);
    EXPECT_EQ(none.gameRounds, 0);
    // Counted from the shipped roots: some quadrilateral roots; and the two surahs served.
    EXPECT_GT(none.quadTotal, 0);
    EXPECT_EQ(none.surahsTotal, 2);
    EXPECT_EQ(none.mostFrequent, 0);
}

TEST_F(AchievementSourcesTest, TheCountersFollowTheLearnedRoots) {
    auth->signIn(42);
    load();
    EXPECT_EQ(sources->readyBadgeIds(), kAll);
    struct Case {
        QList<ProgressLevel> progress;
        int rare;
    };
    // The wanted group lists three entries but only two different roots, since one is the same
    // word with spaces around it. Levels aren't ordered by number: 0.5 counts as learned while 1
    // doesn't, so a plain comparison with a minimum would give wrong counts.
    const Case cases[] = {
        {{}, 0},
        {{entry("كتب", 2)}, 1},
        {{entry(" كتب ", 0.5), entry("علم", 4)}, 2},  // trimmed; the familiar level is learned
        {{entry("كتب", 1), entry("علم", std::nullopt)}, 0},  // below learned, or no level
        {{entry("قول", 4)}, 0},                              // another group of the index
    };
    for (const Case& c : cases) EXPECT_EQ(sources->countsFor(c.progress).rare, c.rare);
    // A surah counts once every root of it is learned.
    EXPECT_EQ(sources->countsFor({entry("كتب", 2)}).surahs, 0);
    // Both roots of Al-Baqarah are now at a learned level, while Al-Kahf still lacks its only one,
    // so exactly one surah counts.
    EXPECT_EQ(sources->countsFor({entry("كتب", 2), entry("علم", 3)}).surahs, 1);
    const CatalogBadgeCounts counts = sources->countsFor({});
    EXPECT_EQ(counts.certificates, 2);
    EXPECT_EQ(counts.gameRounds, 17);
}

TEST_F(AchievementSourcesTest, AWholeLetterOrSurahCountsOnlyWhenEveryRootOfItIsLearned) {
    load();
    // The roots of one letter from the shipped data, learned one short and then whole.
    QList<RootModel> all = runTask(index->fetchRoots()).value();
    const auto letters = RootIndexService::buildGroupsFromRoots(all);
    ASSERT_FALSE(letters.empty());
    QStringList firstLetter;
    // Takes the first letter that has a usable root and stops there. Texts are trimmed and kept
    // once each; a repeated root would otherwise survive the removal of the first entry below, and
    // the letter would be whole too early.
    for (const auto& [letter, roots] : letters) {
        for (const RootModel& r : roots)
            if (r.root && !r.root->trimmed().isEmpty() && !firstLetter.contains(r.root->trimmed())) firstLetter << r.root->trimmed();
        if (!firstLetter.isEmpty()) break;
    }
    // With a single root the list that is one short would be empty, and the check for 0 would
    // prove nothing about a partly learned letter.
    ASSERT_GT(firstLetter.size(), 1);
    QList<ProgressLevel> progress;
    for (const QString& r : firstLetter.mid(1)) progress << entry(r, 2);
    EXPECT_EQ(sources->countsFor(progress).goldenLetter, 0);
    progress << entry(firstLetter.first(), 3);
    EXPECT_EQ(sources->countsFor(progress).goldenLetter, 1);
    // The most frequent pool holds 238 roots: learning all of them reaches the badge's last star.
    QList<ProgressLevel> frequent;
    // The expected roots come from the same pool function over the same shipped list, so this also
    // requires the shipped data to fill all 238 places.
    for (const QString& r : mostFrequentRootPool(all, 238)) frequent << entry(r, 2);
    EXPECT_EQ(sources->countsFor(frequent).mostFrequent, 238);
}

TEST_F(AchievementSourcesTest, TwoCallersShareOneLoad) {
    auth->signIn(42);
    // Both calls are made before either task is awaited, so the second one has to join a load that
    // is still under way.
    auto first = sources->ensureLoaded();
    auto second = sources->ensureLoaded();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(sources->loadsStarted(), 1);
    EXPECT_EQ(competitionRequests, 1);
    EXPECT_EQ(statsRequests, 1);
    load();  // finished: nothing is fetched again
    EXPECT_EQ(sources->loadsStarted(), 1);
    EXPECT_EQ(competitionRequests, 1);
}

TEST_F(AchievementSourcesTest, AFailedCompetitionFetchIsTriedAloneByTheNextLoad) {
    auth->signIn(42);
    competitionStatus = 500;
    load();
    // The count of a failed source reads 0 just like a true zero; only the missing id in
    // readyBadgeIds tells the two apart.
    EXPECT_FALSE(sources->readyBadgeIds().contains("certificates"));
    EXPECT_TRUE(sources->readyBadgeIds().contains("games"));
    EXPECT_EQ(sources->countsFor({}).certificates, 0);
    // The counters are noted between the loads, so that the later comparison measures the second
    // load alone.
    const int statsBefore = statsRequests;
    const int indexRequests = service.count("GET", "/v2/root-topics/by-index/8");
    competitionStatus = 200;
    load();
    // The retry counts as a new load even though the competition route is the only one of the
    // three that is asked again.
    EXPECT_EQ(sources->loadsStarted(), 2);
    EXPECT_EQ(sources->readyBadgeIds(), kAll);
    EXPECT_EQ(sources->countsFor({}).certificates, 2);
    EXPECT_EQ(statsRequests, statsBefore);                                        // rounds were held
    EXPECT_EQ(service.count("GET", "/v2/root-topics/by-index/8"), indexRequests);  // and the roots sources
}

TEST_F(AchievementSourcesTest, ASignInChangeDropsThePerUserCountersAndFetchesThemAgain) {
    load();
    EXPECT_EQ(sources->countsFor({}).gameRounds, 0);
    const int before = sources->revision.peek();
    // The new values are set before signIn because the sign-in itself starts the fetch; the test
    // doesn't call load again.
    rounds = 9;
    certificates = 3;
    auth->signIn(42);
    // At once: not ready until the new state's counters arrive.
    EXPECT_FALSE(sources->readyBadgeIds().contains("certificates"));
    EXPECT_FALSE(sources->readyBadgeIds().contains("games"));
    EXPECT_TRUE(sources->readyBadgeIds().contains("rare"));
    // A rising revision is how a reader of the counters learns that what it showed no longer
    // holds.
    EXPECT_GT(sources->revision.peek(), before);
    FakeService::waitUntil([&] { return sources->readyBadgeIds() == kAll; }, 5000);
    EXPECT_EQ(sources->countsFor({}).certificates, 3);
    EXPECT_EQ(sources->countsFor({}).gameRounds, 9);
    // Signing out: zero without asking the service.
    const int asked = statsRequests;
    // Between the sign-out and readiness the old 9 must give way to 0, with the number of stats
    // requests unchanged.
    auth->signOut();
    FakeService::waitUntil([&] { return sources->readyBadgeIds() == kAll; }, 5000);
    EXPECT_EQ(sources->countsFor({}).gameRounds, 0);
    EXPECT_EQ(statsRequests, asked);
}

TEST_F(AchievementSourcesTest, AnAnswerThatComesBackAfterASignInChangeIsDropped) {
    auth->signIn(42);
    load();
    rounds = 30;
    // The task is started but not awaited, so the sign-out falls between question and answer.
    // Neither the 30 on its way nor the 17 from the first load may show up for the signed-out
    // state.
    auto refreshing = sources->refreshGameRounds();  // asked under user 42
    auth->signOut();                                 // answered after the change
    runTask(std::move(refreshing));
    FakeService::waitUntil([&] { return sources->readyBadgeIds() == kAll; }, 5000);
    EXPECT_EQ(sources->countsFor({}).gameRounds, 0);
}

TEST_F(AchievementSourcesTest, RefreshingTheRoundsReadsTheNewTotal) {
    auth->signIn(42);
    load();
    rounds = 40;
    // Unlike ensureLoaded, which fetches nothing once it has finished, a refresh asks the service
    // again: 17 becomes 40 here, and the certificates go from 2 to 4 below.
    runTask(sources->refreshGameRounds());
    EXPECT_EQ(sources->countsFor({}).gameRounds, 40);
    certificates = 4;
    runTask(sources->refreshCertificates());
    EXPECT_EQ(sources->countsFor({}).certificates, 4);
}

TEST_F(AchievementSourcesTest, NoGroupOfTheIndexNamedForTheRareRootsMeansReadyWithNone) {
    // Replaces the answer registered in SetUp with a flat index whose only group isn't the rare
    // one. A missing group is a result, not a failure, so the badge is ready and a learned root
    // from the other group adds nothing.
    serveIndex(8, flatIndex(8, "تكرار", QJsonArray{group(1, "التكرار: 3", {{"قول", 3}})}));
    load();
    EXPECT_TRUE(sources->readyBadgeIds().contains("rare"));
    EXPECT_EQ(sources->countsFor({entry("قول", 4)}).rare, 0);
}
