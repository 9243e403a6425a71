// The heatmap's bands and data: membership and request items, the levels folded into the shown
// ones, the band records and rings, and the load over the shipped roots and the fake service
// (server totals by position, a short and a failed answer, signed out, the service down, a
// failed root load and its retry, an answer after close).
#include "tests/app/presentation/heatmap/heatmap_fixture.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QSignalSpy>

using namespace heatmap_testing;

namespace {

// Checks the band arithmetic with hand-built roots and levels, then a HeatmapController that loads
// seeded roots against the fake service. In the first part root() and level() make the input,
// buildHeatmapData sorts it into bands and sums the totals, and the small helpers read those
// bands. In the second part a test sets its replies first (totals, totalsStatus, setProgress) and
// then calls openLoaded, since registering the controller already starts its load. Each openLoaded
// closes the heatmap before it, so a value needed from an earlier controller has to be copied out
// first.
RootModel root(const char* text, qint64 count) {
    RootModel r;
    r.root = QString::fromUtf8(text);
    r.count = count;
    return r;
}

ProgressLevel level(const char* text, LearningLevel value) {
    ProgressLevel p;
    p.root = QString::fromUtf8(text);
    p.level = value;
    return p;
}

TEST(HeatmapBands, EachCountFallsInOneBandAndZeroInNone) {
    const struct {
        qint64 count;
        // Neighbouring counts stand on both sides of a band edge: 41 and 40 part bands 0 and 1, 11
        // and 10 part bands 1 and 2, 5 and 4 part bands 2 and 3. The -1 for count 0 is the value
        // found starts with, so it means that no band matched.
        int band;
    } cases[] = {{500, 0}, {41, 0}, {40, 1}, {11, 1}, {10, 2}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 6}, {0, -1}};
    for (const auto& c : cases) {
        // found keeps the last match, so two overlapping bands could still give the expected
        // number; hits is what exposes the overlap.
        int found = -1, hits = 0;
        for (int b = 0; b < heatmapSections().size(); ++b) {
            if (heatmapSections()[b].contains(c.count)) {
                found = b;
                ++hits;
            }
        }
        EXPECT_EQ(found, c.band) << c.count;
        EXPECT_LE(hits, 1) << c.count;
    }
    // A bound standing alone is strict: smallerThan 3 takes 2 but not 3. In a range both ends
    // belong to the band, as 11 and 40 above both fall in band 1.
    HeatmapSectionConfig lone;
    lone.smallerThan = 3;
    EXPECT_TRUE(lone.contains(2));
    EXPECT_FALSE(lone.contains(3));
    // A config with no condition set matches nothing here, rather than everything.
    EXPECT_FALSE(HeatmapSectionConfig{}.contains(1));
}

// The items are compared as text, so key order counts as well as values, and a bound that is not
// set must be left out instead of written as null. The order of the items matters because the
// totals are matched back to the bands by position.
TEST(HeatmapBands, RequestItemsCarryOnlyTheSetKeysInBandOrder) {
    QStringList items;
    for (const HeatmapSectionConfig& band : heatmapSections()) items << writeOrderedJsonObject(band.toRequestModel().toRequestJson());
    EXPECT_EQ(items, (QStringList{
                         R"({"greater_than":40,"is_range":false})",
                         R"({"greater_than":11,"smaller_than":40,"is_range":true})",
                         R"({"greater_than":5,"smaller_than":10,"is_range":true})",
                         R"({"equal":4,"is_range":false})",
                         R"({"equal":3,"is_range":false})",
                         R"({"equal":2,"is_range":false})",
                         R"({"equal":1,"is_range":false})",
                     }));
}

TEST(HeatmapBands, LevelsFoldIntoTheShownOnesByExactTextTheLastEntryWinning) {
    // All eight counts are above 40, so the roots land in band 0 in this order and its levels list
    // can be read against them one by one.
    const QList<RootModel> roots{root("كتب", 300), root("علم", 200), root("قول", 100), root("سمع", 90),
                                 root("رأي", 80),  root("نظر", 70),  root("خلق", 60),  root("أمن", 50)};
    const QList<ProgressLevel> progress{level("علم", 1),   level("قول", 2),  level("سمع", 3),  level("رأي", 4),
                                        level("نظر", 0.5), level("خلق", 4),  level("خلق", 2),  level("امن", 4),
                                        ProgressLevel{}};
    const HeatmapData data = buildHeatmapData(roots, std::nullopt, progress);
    // No entry, 1, 2, 3, 4, 0.5 (mastery), the later 2 over 4, and "امن" is not "أمن".
    EXPECT_EQ(data.bands[0].levels, (QList<int>{0, 0, 1, 2, 3, 3, 1, 0}));
    EXPECT_EQ(data.bands[0].learned, 5);
    // Counts of shown levels 1, 2 and 3: two roots at 1, one at 2, two at 3. Their sum is the 5
    // learned.
    EXPECT_EQ(data.totals.levelCounts, (std::array<int, 3>{2, 1, 2}));
    EXPECT_EQ(data.totals.learned, 5);
    EXPECT_EQ(data.totals.total, 8);
    // The rings are cumulative: the first counts levels 1 and up (2+1+2), the second levels 2 and
    // up (1+2), the third level 3 alone (2), each over all 8 roots.
    EXPECT_DOUBLE_EQ(data.totals.rings[0], 5.0 / 8);
    EXPECT_DOUBLE_EQ(data.totals.rings[1], 3.0 / 8);
    EXPECT_DOUBLE_EQ(data.totals.rings[2], 2.0 / 8);
}

TEST(HeatmapBands, ServerTotalsGoByPositionAndThePercentDividesByTheLocalRoots) {
    QList<RootModel> roots;
    // The 118 roots share one text and count 20, so they all sit in band 1, and the single
    // progress entry below marks every one of them as learned.
    for (int i = 0; i < 118; ++i) roots << root("ع", 20);
    roots << root("ب", 0);
    RootsHeatmapSectionModel first;  // the bounds are never read back
    // A bound of "equal 1" would describe the last band. The entry still feeds band 0, because it
    // is the first in the list.
    first.equal = 1;
    first.rootsCount = 7;
    RootsHeatmapSectionModel second;
    second.rootsCount = 120;
    second.occurrencesSum = 2400;
    QList<ProgressLevel> progress{level("ع", 2)};
    const HeatmapData data = buildHeatmapData(roots, QList<RootsHeatmapSectionModel>{first, second}, progress);
    // Band 0 has no local roots here, so the 7 can have come from the server entry alone.
    EXPECT_EQ(data.bands[0].rootsCount, 7);
    EXPECT_EQ(data.bands[0].occurrences, 0);  // absent in the entry: the local sum
    EXPECT_EQ(data.bands[1].rootsCount, 120);
    EXPECT_EQ(data.bands[1].occurrences, 2400);
    // 118 learned of 118 local roots is 100; divided by the server's 120 it would round to 98.
    EXPECT_EQ(data.bands[1].learnedPercent(), 100);
    EXPECT_EQ(data.bands[2].rootsCount, 0);  // past the short answer: local
    // The root of count 0 is in no band but in the rings' total.
    EXPECT_EQ(data.totals.total, 119);
}

TEST(HeatmapBands, LearnedPercentRoundsHalfAwayFromZero) {
    const struct {
        // 1 of 200 is 0.5 and gives 1, and 1 of 8 is 12.5 and gives 13; rounding half to even
        // would give 0 and 12. A band without roots gives 0 instead of dividing by zero.
        int learned, roots, percent;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {1, 200, 1}, {1, 8, 13}, {0, 0, 0}};
    for (const auto& c : cases) {
        HeatmapBand band;
        // The divisor is the size of the root list, not rootsCount, so blank roots are enough to
        // set it.
        for (int i = 0; i < c.roots; ++i) band.roots << RootModel{};
        band.learned = c.learned;
        EXPECT_EQ(band.learnedPercent(), c.percent) << c.learned << "/" << c.roots;
    }
}

TEST(HeatmapBands, CompactNumbers) {
    const struct {
        qint64 n;
        // Below 1000 the number is written whole, from 1000 with one decimal, from 10000 with
        // none. The form is chosen before rounding: 9999 is still in the one-decimal range, so it
        // reads "10.0k" while 10000 reads "10k".
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1.0k"}, {1500, "1.5k"}, {9999, "10.0k"}, {10000, "10k"}, {12345, "12k"}};
    for (const auto& c : cases) EXPECT_EQ(compactNumber(c.n), QString::fromLatin1(c.text)) << c.n;
}

TEST(HeatmapBands, TheNextBandIsTheFirstWithARootLeftAndLearningANewBandHandsOnlyNewRoots) {
    const QList<RootModel> roots{root("كتب", 50), root("علم", 20), root("قول", 20), root("سمع", 1)};
    HeatmapData data = buildHeatmapData(roots, std::nullopt, QList<ProgressLevel>{level("كتب", 3), level("علم", 2)});
    // Band 0 has its one root learned; band 1 still has one new root of its two, so it comes next.
    EXPECT_EQ(nextBandToLearn(data.bands), 1);
    // With true the learned root is left out; with false the whole band is handed over, learned or
    // not.
    EXPECT_EQ(rootsToLearn(data.bands[1], true).size(), 1);
    EXPECT_EQ(rootsToLearn(data.bands[1], true).first().root, QStringLiteral("قول"));
    EXPECT_EQ(rootsToLearn(data.bands[1], false).size(), 2);
    data = buildHeatmapData(roots, std::nullopt,
                            QList<ProgressLevel>{level("كتب", 3), level("علم", 2), level("قول", 2), level("سمع", 0.5)});
    // Bands 2 to 5 are empty here, and an empty band does not count as one with something left to
    // learn.
    EXPECT_EQ(nextBandToLearn(data.bands), std::nullopt);
    const HeatmapData empty = buildHeatmapData({}, std::nullopt, std::nullopt);
    // The seven bands exist even without roots, so code that indexes them by position holds on
    // empty input.
    EXPECT_EQ(empty.bands.size(), 7);
    EXPECT_EQ(nextBandToLearn(empty.bands), std::nullopt);
    EXPECT_EQ(empty.totals, HeatmapTotals{});
}

TEST(HeatmapBands, InitialCountsShowOnTheDataRootCount) {
    const HeatmapTotals t = HeatmapTotals::fromLevelCounts({30, 12, 5}, kQuranicRootCount);
    EXPECT_EQ(t.learned, 47);
    EXPECT_EQ(t.percent(), 3);
    // The second ring takes levels 2 and 3: 12 + 5 = 17.
    EXPECT_DOUBLE_EQ(t.rings[1], 17.0 / kQuranicRootCount);
    // This controller is not registered, so no load starts and the totals seen are the ones built
    // from the counts passed in.
    HeatmapController c(std::array<int, 3>{30, 12, 5});
    EXPECT_EQ(c.totals().total, kQuranicRootCount);
    EXPECT_EQ(c.totals().learned, 47);
    HeatmapController none;
    EXPECT_EQ(none.totals(), HeatmapTotals{});
}

// ---- the load over the shipped roots

TEST_F(HeatmapTest, EveryBandHoldsTheSeedsRootsOfItsCountsWithLocalTotalsWhenTheServiceFails) {
    // Set before openLoaded, since the load it starts posts for the totals. A failed totals reply
    // does not fail the load; only the server's numbers are missing.
    totalsStatus = 500;
    HeatmapController& c = openLoaded();
    ASSERT_FALSE(c.failed.peek());
    // The same bands written as SQL, so the expected numbers come from the seed by another way
    // than heatmapSections().
    const QStringList where{"occurrences_count > 40",
                            "occurrences_count BETWEEN 11 AND 40",
                            "occurrences_count BETWEEN 5 AND 10",
                            "occurrences_count = 4",
                            "occurrences_count = 3",
                            "occurrences_count = 2",
                            "occurrences_count = 1"};
    ASSERT_EQ(c.bands().size(), 7);
    int inBands = 0;
    for (int b = 0; b < 7; ++b) {
        const auto [n, sum] = seedTotals(where[b]);
        EXPECT_EQ(c.bands()[b].roots.size(), n) << b;
        EXPECT_EQ(c.bands()[b].rootsCount, n) << b;
        EXPECT_EQ(c.bands()[b].occurrences, sum) << b;
        inBands += n;
        // Most frequent first inside a band.
        for (qsizetype i = 1; i < c.bands()[b].roots.size(); ++i)
            EXPECT_GE(c.bands()[b].roots[i - 1].count, c.bands()[b].roots[i].count);
    }
    // Over an empty seed each comparison above would hold as 0 equals 0; this rules that out.
    EXPECT_GT(inBands, 0);
    EXPECT_EQ(c.totals().total, kQuranicRootCount);
    EXPECT_EQ(c.serverSections(), std::nullopt);
    // Signed out: no levels asked for, every root new.
    EXPECT_TRUE(service.requests("GET", "/v2/progress").isEmpty());
    EXPECT_EQ(c.totals().learned, 0);
}

TEST_F(HeatmapTest, ThePostCarriesTheSevenItemsAndTheTotalsAreReadByPosition) {
    // Each entry has its own numbers, so a shifted or swapped position shows up in the loop below.
    for (int i = 0; i < 7; ++i) totals.append(totalsEntry(100 + i, 1000 + i));
    HeatmapController& c = openLoaded();
    const QList<FakeRequest> posts = service.requests("POST", "/v2/root/occurrences-aggregation");
    // One load sends one request for all bands, not one per band.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body,
              QByteArray(R"({"items":[{"greater_than":40,"is_range":false},)"
                         R"({"greater_than":11,"smaller_than":40,"is_range":true},)"
                         R"({"greater_than":5,"smaller_than":10,"is_range":true},)"
                         R"({"equal":4,"is_range":false},{"equal":3,"is_range":false},)"
                         R"({"equal":2,"is_range":false},{"equal":1,"is_range":false}]})"));
    for (int b = 0; b < 7; ++b) {
        EXPECT_EQ(c.bands()[b].rootsCount, 100 + b);
        EXPECT_EQ(c.bands()[b].occurrences, 1000 + b);
    }
}

TEST_F(HeatmapTest, AShortAnswerSuppliesOnlyTheFirstBands) {
    totals = QJsonArray{totalsEntry(5, 50), totalsEntry(6, 60)};
    HeatmapController& c = openLoaded();
    EXPECT_EQ(c.bands()[0].rootsCount, 5);
    EXPECT_EQ(c.bands()[1].occurrences, 60);
    // The third band lies past the two entries, so its numbers must equal those counted in the
    // seed.
    const auto [n, sum] = seedTotals("occurrences_count BETWEEN 5 AND 10");
    EXPECT_EQ(c.bands()[2].rootsCount, n);
    EXPECT_EQ(c.bands()[2].occurrences, sum);
}

TEST_F(HeatmapTest, AReplyThatIsNotAListLeavesLocalTotals) {
    // Takes the place of the handler from SetUp: the reply is valid JSON but an object where a
    // list is expected. It counts as no totals, not as a failed load.
    service.on("POST", "/v2/root/occurrences-aggregation",
               [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"items", "no"}}); });
    HeatmapController& c = openLoaded();
    EXPECT_FALSE(c.failed.peek());
    EXPECT_EQ(c.serverSections(), std::nullopt);
    EXPECT_EQ(c.bands()[6].rootsCount, c.bands()[6].roots.size());
}

TEST_F(HeatmapTest, SignedInTheLevelsAreFetchedAndFoldedIntoBandsAndRings) {
    auth->signIn();
    // A first load, made to find out which roots the seed puts in bands 0 and 6.
    HeatmapController& probe = openLoaded();
    ASSERT_GE(probe.bands()[0].roots.size(), 3);
    // Copied as strings, because the next openLoaded closes this controller and the probe
    // reference ends with it.
    const QString a = *probe.bands()[0].roots[0].root, b = *probe.bands()[0].roots[1].root, d = *probe.bands()[0].roots[2].root;
    const QString single = *probe.bands()[6].roots[0].root;
    setProgress({{a, 2}, {b, 3}, {d, 0.5}, {single, 1}});
    HeatmapController& c = openLoaded();
    EXPECT_GE(service.requests("GET", "/v2/progress").size(), 2);
    // Levels 2, 3 and 0.5 show as 1, 2 and 3. The root at level 1 in band 6 shows as 0 and counts
    // as not learned.
    EXPECT_EQ(c.bands()[0].levels.mid(0, 3), (QList<int>{1, 2, 3}));
    EXPECT_EQ(c.bands()[0].learned, 3);
    EXPECT_EQ(c.bands()[6].levels.first(), 0);
    EXPECT_EQ(c.totals().levelCounts, (std::array<int, 3>{1, 1, 1}));
    // One root at each shown level: the rings hold 1+1+1, 1+1 and 1 of all the roots.
    EXPECT_DOUBLE_EQ(c.totals().rings[0], 3.0 / kQuranicRootCount);
    EXPECT_DOUBLE_EQ(c.totals().rings[1], 2.0 / kQuranicRootCount);
    EXPECT_DOUBLE_EQ(c.totals().rings[2], 1.0 / kQuranicRootCount);
    EXPECT_EQ(c.nextBandToLearn(), 0);
    // A later change of the levels is applied while the screen shows its data.
    const quint64 before = c.revision.peek();
    // The assignment replaces the whole list with a root the seed does not have, so learned drops
    // to 0. No event loop runs before the checks: the controller has to react within the
    // assignment.
    learning->progress = QList<ProgressLevel>{level("x", 4)};
    EXPECT_GT(c.revision.peek(), before);
    EXPECT_EQ(c.totals().learned, 0);
}

TEST_F(HeatmapTest, WithTheServiceDownTheRootsStillComeFromTheDevice) {
    auth->signIn();
    service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 503); });
    // Progress gets its own failing handler, as a fallback answers requests that have none. The
    // totals route keeps the handler from SetUp, so it fails through totalsStatus.
    service.on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 503); });
    totalsStatus = 503;
    HeatmapController& c = openLoaded();
    EXPECT_FALSE(c.failed.peek());
    EXPECT_EQ(c.roots().size(), kQuranicRootCount);
    EXPECT_EQ(c.totals().learned, 0);
}

TEST_F(HeatmapTest, AHeatmapOpenedAgainReadsEveryRootAgain) {
    // The second and third read the root index's cached roots: each gets all of them.
    for (int opened = 1; opened <= 3; ++opened) {
        HeatmapController& c = openLoaded();
        EXPECT_FALSE(c.failed.peek()) << "opened " << opened;
        EXPECT_EQ(c.roots().size(), kQuranicRootCount) << "opened " << opened;
        EXPECT_EQ(c.totals().total, kQuranicRootCount) << "opened " << opened;
    }
    // The heatmaps share this list, so a load must read it without taking anything out of it.
    EXPECT_EQ(indexController->allRoots.size(), kQuranicRootCount);
}

TEST_F(HeatmapTest, NoRootsIsAFailedLoadAndTheRetryLoads) {
    indexWithoutRoots();
    HeatmapController& c = openLoaded();
    EXPECT_TRUE(c.failed.peek());
    EXPECT_TRUE(c.bands().isEmpty());
    // Puts the offline database back, so the same controller and the same root index can load on
    // the second try.
    platform::Registry::instance().put<OfflineDatabase>(data->offline);
    QSignalSpy started(&c, &HeatmapController::loadStarted);
    // The coroutine runs up to its first suspension inside this call. That is why loading, failed
    // and the signal can be checked before any waiting.
    QCoro::Task<> retry = c.loadData();
    EXPECT_TRUE(c.loading.peek());
    EXPECT_FALSE(c.failed.peek());
    EXPECT_EQ(started.size(), 1);
    waitSettled(c);
    EXPECT_FALSE(c.failed.peek());
    EXPECT_EQ(c.roots().size(), kQuranicRootCount);
}

TEST_F(HeatmapTest, AnAnswerAfterCloseChangesNothing) {
    QPointer<FakeExchange> held;
    service.onDeferred("POST", "/v2/root/occurrences-aggregation", [&](FakeExchange* e) { held = e; });
    // Registered by hand instead of through open(), so the test's own pointer keeps the controller
    // alive after its removal and its state can still be read.
    auto c = std::make_shared<HeatmapController>();
    platform::Registry::instance().put<HeatmapController>(c, kTag, true);
    // The load must have reached the totals request before the controller is closed, or there
    // would be no late answer to test.
    ASSERT_TRUE(FakeService::waitUntil([&] { return bool(held); }, 20000));
    platform::Registry::instance().remove<HeatmapController>(kTag, true);
    QSignalSpy loaded(c.get(), &HeatmapController::loaded);
    held->respond(FakeResponse::json(QJsonArray{totalsEntry(1, 1)}));
    // The condition is never met: this runs the event loop for 300 ms so that the late answer has
    // time to arrive.
    FakeService::waitUntil([] { return false; }, 300);
    EXPECT_EQ(loaded.size(), 0);
    // loading stays true because the closed load stops without writing any state, not even its own
    // end.
    EXPECT_TRUE(c->loading.peek());
    EXPECT_TRUE(c->bands().isEmpty());
}

TEST_F(HeatmapTest, ALoadClearsTheHoveredAndPinnedDots) {
    HeatmapController& c = openLoaded();
    c.pin(HeatmapCell{2, 3});
    c.onHover(1, 0);
    c.recordGeometry(0, MosaicGeometry::fit(30, 600));
    // A search fills the store of normalised root texts, which belongs to the old roots and has to
    // go with them.
    c.searchRoots(QStringLiteral("ك"));
    EXPECT_GT(c.normalisedCount(), 0);
    QCoro::Task<> again = c.loadData();
    // Checked before waiting: the clearing belongs to the start of the load, so no old cell points
    // into bands that are being replaced.
    EXPECT_EQ(c.pinned.peek(), std::nullopt);
    EXPECT_EQ(c.hovered.peek(), std::nullopt);
    EXPECT_EQ(c.geometryOf(0), std::nullopt);
    EXPECT_EQ(c.normalisedCount(), 0);
    // Lets the load end inside the test.
    waitSettled(c);
}

TEST_F(HeatmapTest, BandAndRootActionsOpenAJourneyOrTheRootPage) {
    auth->signIn();
    HeatmapController& probe = openLoaded();
    const QString learned = *probe.bands()[0].roots[0].root;
    setProgress({{learned, 3}});
    HeatmapController& c = openLoaded();
    ASSERT_EQ(c.bands()[0].levels.first(), 2);

    // The learn-new-roots control: the first band, only its new roots; they need no scope sheet.
    c.learnNewRoots();
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == "/learning-journey"; }));
    QVariantMap args = nav->nav().current().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), heatmapSections()[0].title);
    // One chunk for each new root, so the single learned root makes it one less than the band.
    EXPECT_EQ(args.value("chunks").toList().size(), c.bands()[0].roots.size() - 1);
    // The next step waits for the same route name; with this journey still on top that wait would
    // end at once on the old page.
    nav->nav().pop();
    navtest::settle();

    // A new root: a journey titled with it.
    const RootModel fresh = c.bands()[6].roots.first();
    // The second argument is the shown level, and it decides the way: 0 starts a journey, 2 below
    // opens the root's page.
    c.actOnRoot(fresh, 0);
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == "/learning-journey"; }));
    args = nav->nav().current().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), *fresh.root);
    EXPECT_EQ(args.value("chunks").toList(), QVariantList{QVariant(QVariantList{*fresh.root})});
    nav->nav().pop();
    navtest::settle();

    // A root the learner reads: its page.
    c.actOnRoot(c.bands()[0].roots.first(), 2);
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == QLatin1String(kRootDetailsRoute); }, 20000));
    nav->nav().pop();
    navtest::settle();
}

TEST_F(HeatmapTest, ABandOutOfRangeOpensNothing) {
    HeatmapController& c = openLoaded();
    // One index past the end and one below zero: both must be turned away before the band list is
    // indexed.
    c.learnBand(99);
    c.learnBand(-1);
    navtest::settle();
    EXPECT_EQ(nav->nav().current().name, "/main");
}

}  // namespace

TEST_F(HeatmapTest, AnExactRootBeatsEarlierOnesThatStartWithOrContainTheText) {
    // The root index keeps these when its own load fails: band 0 holds "سعلم" then "علمي",
    // band 1 "علم".
    indexWithoutRoots();
    // The index order differs from the band order: counts 60 and 45 go to band 0 and 20 to band 1,
    // so the exact root comes last in the walk.
    indexController->allRoots = {root("علم", 20), root("سعلم", 60), root("علمي", 45)};
    HeatmapController& c = openLoaded();
    ASSERT_FALSE(c.failed.peek());
    // The rows run on one controller and build on each other: the last two expect the pin left by
    // the row before them.
    const struct {
        const char* text;
        HeatmapCell pinned;
    } cases[] = {
        {"علم", {1, 0}},  // exact, though both earlier roots start with or contain it
        {"عل", {0, 1}},   // the first that starts with it, not the earlier one that contains it
        {"لم", {0, 0}},   // none starts with it: the first that contains it
        {"لمي", {0, 1}},
        {"زز", {0, 1}},   // no result: the pin stays
        {"", {0, 1}},     // an empty text changes nothing
    };
    for (const auto& k : cases) {
        c.searchRoots(QString::fromUtf8(k.text));
        EXPECT_EQ(c.pinned.peek(), k.pinned) << k.text;
    }
}
