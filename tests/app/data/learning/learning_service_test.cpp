/*
 * Runs the learning service against a fake HTTP service and checks both what each call returns and
 * what the service then holds. A test first registers answers by method and path, then starts a
 * call and drives it to its end with runTask. Where timing matters, the handler only collects the
 * exchanges, so the test decides when an answer, a sign-out or a clock jump happens. The cases
 * cover late answers, failures, paging, duplicates, and the state left after saves and sign-out.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace app;
using learning_testing::historyItem;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// A signed-in session with a learning service on top. The service is put into the platform
// registry before user 7 signs in. The fixture keeps only a plain pointer to it, as the shared
// pointer is handed over to the registry.
struct LearningFixture : learning_testing::LearningSession {
    LearningService* service = nullptr;
    LearningFixture() {
        service = platform::Registry::instance().put(
            std::make_shared<LearningService>(std::make_shared<LearningRepository>(rest())));
        signIn(7);
    }

    // History pages: page 1 says the total; every page holds up to 200 items with ids unique to it.
    void serveHistory(qint64 total, QList<int>* pagesAsked, int failingPage = 0) {
        // The handler runs long after this method has returned, so it captures by value. That
        // copies only the pointer to the page list, and the list must live as long as requests can
        // arrive.
        service_().on("GET", "/v2/progress/history", [=](const FakeRequest& r) {
            const int page = r.query().queryItemValue("page").toInt();
            EXPECT_EQ(r.query().queryItemValue("limit"), QStringLiteral("200"));
            if (pagesAsked) pagesAsked->append(page);
            // The page number is noted before the failure is sent, so a retry shows up as a second
            // entry. Pages start at 1, so the default failing page of 0 matches none.
            if (page == failingPage) return FakeResponse::json(QJsonObject{{"message", "boom"}}, 500);
            QJsonArray items;
            // Ids run on across pages and start at 1. With a total of 450, page 3 starts at offset
            // 400 and holds ids 401 to 450, and a page past the total is empty.
            const qint64 first = qint64(page - 1) * 200;
            for (qint64 i = first; i < std::min<qint64>(first + 200, total); ++i) items.append(historyItem(i + 1));
            return FakeResponse::json(QJsonObject{{"data", items}, {"meta", QJsonObject{{"total", double(total)}}}});
        });
    }
    // The fixture's own service member hides the session's fake service, so that one has to be
    // reached through its qualified name.
    FakeService& service_() { return Session::service; }
};

// A progress list with a single entry. The id is the same in every answer, so tests tell answers
// apart by the root.
QJsonObject progressAnswer(const char* root, double level) {
    return QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"level", level}, {"root", root}}}}};
}

}  // namespace

TEST(LearningService, ProgressAnsweredInReverseOrderKeepsTheNewer) {
    LearningFixture f;
    QList<FakeExchange*> held;
    f.service_().onDeferred("GET", "/v2/progress", [&](FakeExchange* e) { held.append(e); });
    auto older = f.service->fetchProgress();
    auto newer = f.service->fetchProgress();
    // Both requests must have arrived before either is answered, or the answers could not be given
    // in reverse.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    EXPECT_EQ(held[0]->request().query().queryItemValue("limit"), QStringLiteral("2000"));
    // The newer request is answered and finished first. The older answer then arrives last and
    // must not replace the newer list in the shared state.
    held[1]->respond(FakeResponse::json(progressAnswer("new", 2)));
    const auto newResult = runTask(std::move(newer));
    held[0]->respond(FakeResponse::json(progressAnswer("old", 1)));
    const auto oldResult = runTask(std::move(older));
    ASSERT_TRUE(newResult && oldResult);
    EXPECT_EQ(oldResult->first().root, QStringLiteral("old"));  // the caller still gets its own answer
    ASSERT_TRUE(f.service->progress.peek());
    EXPECT_EQ(f.service->progress.peek()->first().root, QStringLiteral("new"));
}

TEST(LearningService, AFailedProgressIsKeptApartFromAnEmptyOne) {
    LearningFixture f;
    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    EXPECT_FALSE(runTask(f.service->fetchProgress()));
    // After a failure there is no list at all, which is different from the empty list that a
    // successful answer without entries leaves below.
    EXPECT_FALSE(f.service->progress.peek());
    EXPECT_TRUE(f.service->progressFailure.peek());
    EXPECT_TRUE(f.service->progressFailed());

    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
    });
    // A success both stores the list and clears the earlier failure.
    ASSERT_TRUE(runTask(f.service->fetchProgress()));
    ASSERT_TRUE(f.service->progress.peek());
    EXPECT_TRUE(f.service->progress.peek()->isEmpty());  // truly nothing learned
    EXPECT_FALSE(f.service->progressFailure.peek());
    EXPECT_FALSE(f.service->progressFailed());

    // A later failure leaves the list held: its counts stay known.
    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    EXPECT_FALSE(runTask(f.service->fetchProgress()));
    EXPECT_TRUE(f.service->progress.peek());
    // progressFailed reports a failure only while no list is held. The empty list from the
    // previous step is enough to keep it false.
    EXPECT_FALSE(f.service->progressFailed());

    f.signOut();
    // Signing out also drops the recorded failure, so it does not carry over to the next user.
    EXPECT_FALSE(f.service->progressFailure.peek());
}

TEST(LearningService, HistorySweepAsksTheRightPages) {
    struct Case {
        qint64 total;
        int lastPage;
        int items;
    };
    // The last page is the total divided by 200, rounded up, with a limit of 100 pages. 450 items
    // need 3 pages and 200 need exactly 1. 50,000 would need 250, so the sweep stops after 100
    // pages with 20,000 items.
    for (const Case c : {Case{450, 3, 450}, Case{50'000, 100, 20'000}, Case{200, 1, 200}}) {
        // A new fixture for each case, so that no history or page list is carried over from the
        // case before.
        LearningFixture f;
        QList<int> pages;
        f.serveHistory(c.total, &pages);
        const auto result = runTask(f.service->fetchProgressHistory());
        ASSERT_TRUE(result) << c.total;
        QList<int> expected;
        for (int p = 1; p <= c.lastPage; ++p) expected.append(p);
        // Sorting leaves the order of arrival out of the check, while a missing page or one asked
        // twice would still show.
        std::sort(pages.begin(), pages.end());
        EXPECT_EQ(pages, expected) << c.total;
        EXPECT_EQ(result->size(), c.items);
        ASSERT_TRUE(f.service->history.peek());
        EXPECT_EQ(f.service->history.peek()->size(), c.items);
    }
}

TEST(LearningService, EmptyFirstPageAsksNothingMore) {
    LearningFixture f;
    QList<int> pages;
    f.service_().on("GET", "/v2/progress/history", [&](const FakeRequest& r) {
        pages.append(r.query().queryItemValue("page").toInt());
        // The total speaks of 500 items, which would mean three pages. The empty first page
        // outweighs it and ends the sweep.
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}, {"meta", QJsonObject{{"total", 500}}}});
    });
    ASSERT_TRUE(runTask(f.service->fetchProgressHistory()));
    EXPECT_EQ(pages, QList<int>{1});
}

TEST(LearningService, APageFailingTwiceAddsNothingAndDuplicatesGo) {
    LearningFixture f;
    QList<int> pages;
    // 600 items make three pages. Losing page 2 removes ids 201 to 400, so 400 items remain and
    // the last id is still 600. The sweep as a whole counts as a success.
    f.serveHistory(600, &pages, /*failingPage=*/2);
    const auto result = runTask(f.service->fetchProgressHistory());
    ASSERT_TRUE(result);
    EXPECT_EQ(pages.count(2), 2);  // one retry, then an empty page
    EXPECT_EQ(result->size(), 400);
    EXPECT_EQ(result->first().id, 1);
    EXPECT_EQ(result->last().id, 600);

    // The same id on two pages is kept once, the first time.
    LearningFixture g;
    g.service_().on("GET", "/v2/progress/history", [](const FakeRequest& r) {
        const int page = r.query().queryItemValue("page").toInt();
        QJsonArray items;
        // Page 1 holds ids 0 to 199 and page 2 holds 100 to 299, so a hundred ids appear twice.
        // Each page also ends with an item without an id; such items cannot be compared and are
        // all kept.
        for (int i = 0; i < 200; ++i) items.append(historyItem(page == 1 ? i : i + 100));
        QJsonObject none{{"level", 2}};
        items.append(none);
        return FakeResponse::json(QJsonObject{{"data", items}, {"meta", QJsonObject{{"total", 400}}}});
    });
    const auto deduped = runTask(g.service->fetchProgressHistory());
    ASSERT_TRUE(deduped);
    EXPECT_EQ(deduped->size(), 300 + 2);  // ids 0..299, and both items without an id
}

TEST(LearningService, TwoSweepsAtOnceSendPageOneOnce) {
    LearningFixture f;
    QList<FakeExchange*> held;
    f.service_().onDeferred("GET", "/v2/progress/history", [&](FakeExchange* e) { held.append(e); });
    auto first = f.service->fetchProgressHistory();
    auto second = f.service->fetchProgressHistory();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // The answer carries no total, and no second page is asked for. This one answer completes both
    // tasks, because the second sweep shares the first one's request instead of sending its own.
    held[0]->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{historyItem(1)}}}));
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(*a, *b);
}

TEST(LearningService, SignOutMidSweepLeavesNothingOfTheUser) {
    LearningFixture f;
    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(progressAnswer("p", 2)); });
    f.service_().on("GET", "/v2/suggestion", [](const FakeRequest&) {
        return FakeResponse::json(QJsonArray{QJsonObject{{"name", "g"}, {"unlearned_roots", QJsonArray{"a"}}}});
    });
    f.service_().on("GET", "/v2/duo", [](const FakeRequest&) {
        return FakeResponse::json(QJsonArray{QJsonObject{{"id", 1}, {"first_root", QJsonObject{{"id", 1}}}, {"second_root", QJsonObject{{"id", 2}}}}});
    });
    f.service_().on("GET", "/v2/root-photo", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 3}, {"root", "كتب"}}}}});
    });
    f.service_().on("GET", "/v2/difference", [](const FakeRequest&) {
        return FakeResponse::json(QJsonArray{QJsonObject{{"Common_semantic_domain", "d"}}});
    });
    // Every list is filled first, since checking that they are empty after sign-out would
    // otherwise prove nothing.
    ASSERT_TRUE(runTask(f.service->fetchProgress()));
    ASSERT_TRUE(runTask(f.service->fetchSuggestions()));
    ASSERT_TRUE(runTask(f.service->fetchDuos()));
    ASSERT_TRUE(runTask(f.service->fetchRootPhotos()));
    runTask(f.service->ensureDifferenceGroupsLoaded());
    ASSERT_EQ(f.service->differenceGroupsOf(DifferenceType::diff).peek().size(), 1);
    ASSERT_FALSE(f.service->suggestions.peek().isEmpty());

    QList<FakeExchange*> held;
    f.service_().onDeferred("GET", "/v2/progress/history", [&](FakeExchange* e) { held.append(e); });
    auto sweep = f.service->fetchProgressHistory();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // The sign-out falls between the request and its answer. The answer that follows belongs to a
    // user who has left.
    f.signOut();
    held[0]->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{historyItem(1)}}}));
    // The caller still gets its result, but the service does not store it, so the history stays
    // unset.
    EXPECT_TRUE(runTask(std::move(sweep)));
    EXPECT_FALSE(f.service->history.peek());
    EXPECT_FALSE(f.service->progress.peek());
    EXPECT_TRUE(f.service->suggestions.peek().isEmpty());
    EXPECT_TRUE(f.service->duos.peek().isEmpty());
    EXPECT_TRUE(f.service->rootPhotos.peek().isEmpty());
    EXPECT_TRUE(f.service->differenceGroupsOf(DifferenceType::diff).peek().isEmpty());
    EXPECT_TRUE(f.service->readyGroupBadgeIds().isEmpty());
}

TEST(LearningService, ASweepHeldPastItsBoundFails) {
    LearningFixture f;
    platform::VirtualClock clock;
    // The virtual clock has to be in place before the sweep starts, so that the sweep's time limit
    // is measured on it. The scope is declared after the clock it refers to and is therefore
    // destroyed first.
    platform::ScopedClock scoped(clock);
    QList<FakeExchange*> held;
    f.service_().onDeferred("GET", "/v2/progress/history", [&](FakeExchange* e) { held.append(e); });
    auto sweep = f.service->fetchProgressHistory();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // One millisecond past the limit. The exchange is never answered, so only the time limit can
    // end the sweep.
    clock.advance(LearningService::kHistorySweepTimeoutMs + 1);
    const auto result = runTask(std::move(sweep));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isUnknown());
    EXPECT_FALSE(f.service->history.peek());
}

TEST(LearningService, SavesSendQueryValuesAndRefresh) {
    LearningFixture f;
    // Progress and history need answers here because a successful save fetches both again.
    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(progressAnswer("p", 2)); });
    f.serveHistory(1, nullptr);
    f.service_().on("POST", "/v2/progress", [](const FakeRequest& r) {
        // The level is echoed from the request, so the value checked in the result has made the
        // whole trip out and back.
        return FakeResponse::json(QJsonObject{{"progress", QJsonObject{{"id", 9}, {"level", r.jsonObject().value("level")}}},
                                              {"suggestions", QJsonObject{{"nextRoots", QJsonArray{"علم"}}}}});
    });
    f.service_().on("POST", "/v2/progress/undo", [](const FakeRequest&) { return FakeResponse::empty(); });
    f.service_().on("POST", "/v2/progress/bulk", [](const FakeRequest&) { return FakeResponse::empty(); });

    RootSearchResult noId;
    // A root without an id is refused before anything is sent, which the request count of zero
    // confirms.
    const auto refused = runTask(f.service->saveLearningLevel(noId, 2));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message().contains(QStringLiteral("Root ID is required")));
    EXPECT_EQ(f.service_().count("POST", "/v2/progress"), 0);

    RootSearchResult root;
    root.id = 42;
    const auto saved = runTask(f.service->saveLearningLevel(root, 0.5));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 0.5);
    EXPECT_EQ(saved->progressNextRoots, QStringList{QStringLiteral("علم")});
    const QJsonObject body = f.service_().requests("POST", "/v2/progress").first().jsonObject();
    EXPECT_EQ(body.value("root_id").toInt(), 42);
    EXPECT_EQ(body.value("level").toDouble(), 0.5);
    // The refresh may still be running when the save has returned, so the test waits for both
    // lists instead of reading them at once.
    ASSERT_TRUE(FakeService::waitUntil([&] { return f.service->progress.peek() && f.service->history.peek(); }));

    // With only blank names there is nothing to save: the call succeeds without a request. In the
    // mixed list below, the blank is dropped and the remaining name is sent trimmed, as an array
    // under "root".
    EXPECT_TRUE(runTask(f.service->saveLearningLevelsBulk({QStringLiteral(" "), QString()}, 2)));
    EXPECT_EQ(f.service_().count("POST", "/v2/progress/bulk"), 0);
    EXPECT_TRUE(runTask(f.service->saveLearningLevelsBulk({QStringLiteral(" كتب "), QString()}, 2)));
    EXPECT_EQ(f.service_().requests("POST", "/v2/progress/bulk").first().jsonObject().value("root").toArray(),
              QJsonArray{QStringLiteral("كتب")});

    EXPECT_TRUE(runTask(f.service->undoLearningLevel(42)));
    const FakeRequest undo = f.service_().requests("POST", "/v2/progress/undo").first();
    // Undo passes the root id in the query and sends no body, unlike a save, which puts it in the
    // body.
    EXPECT_EQ(undo.query().queryItemValue("root_id"), QStringLiteral("42"));
    EXPECT_TRUE(undo.body.isEmpty());
}

TEST(LearningService, SuggestionsAndTopicGroupsUseQueryValues) {
    LearningFixture f;
    // Neither number is an object, so both are skipped. The preview is then a successful empty
    // list, not an error.
    f.service_().on("GET", "/v2/suggestion/preview", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{1, 2}); });
    f.service_().on("GET", "/v2/suggestion/topic-groups", [](const FakeRequest&) {
        // The roots of all groups are joined into one list in the order of the groups. Names are
        // trimmed, nulls are dropped, and the group without roots adds nothing.
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"roots", QJsonArray{" a ", QJsonValue::Null, ""}}},
                                                                   QJsonObject{}, QJsonObject{{"roots", QJsonArray{"b"}}}}}});
    });
    const auto preview = runTask(f.service->fetchSuggestionPreview(5));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isEmpty());
    EXPECT_EQ(f.service_().requests("GET", "/v2/suggestion/preview").first().query().queryItemValue("rootId"), QStringLiteral("5"));
    const auto roots = runTask(f.service->fetchTopicGroupSuggestion({QStringLiteral("ك/ت"), QStringLiteral("ب")}));
    ASSERT_TRUE(roots);
    EXPECT_EQ(*roots, (QStringList{"a", "b"}));
    const FakeRequest topic = f.service_().requests("GET", "/v2/suggestion/topic-groups").first();
    EXPECT_EQ(topic.rawPath, QByteArray("/v2/suggestion/topic-groups"));
    // The tokens travel as one comma-separated query value. A slash inside a token therefore
    // cannot change the path, which was checked just above.
    EXPECT_EQ(topic.query().queryItemValue("tokens", QUrl::FullyDecoded), QStringLiteral("ك/ت,ب"));
}

TEST(LearningService, DifferenceGroupsDuosAndBadges) {
    LearningFixture f;
    QStringList types;
    f.service_().on("GET", "/v2/difference", [&](const FakeRequest& r) {
        const QString type = r.query().queryItemValue("type");
        types.append(type);
        // One of the five lists fails. The other four each get two groups, one of them learned,
        // and the counts below rest on that.
        if (type == "TAKLEB") return FakeResponse::json(QJsonObject{{"message", "no"}}, 500);
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"Common_semantic_domain", " d "}},
                                                                   QJsonObject{{"Common_semantic_domain", "e"}, {"learned", true}}}},
                                              {"meta", QJsonObject{{"total", 2}}}});
    });
    f.service_().on("GET", "/v2/duo", [](const FakeRequest&) {
        return FakeResponse::json(QJsonArray{QJsonObject{{"id", 4}, {"first_root", QJsonObject{{"id", 1}}}, {"second_root", QJsonObject{{"id", 2}}}}});
    });
    f.service_().on("POST", "/v2/progress/group", [](const FakeRequest&) { return FakeResponse::empty(); });
    f.service_().on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
    f.serveHistory(0, nullptr);

    runTask(f.service->ensureDifferenceGroupsLoaded());
    // The five lists load at once, so they may reach the service in any order.
    types.sort();
    EXPECT_EQ(types, (QStringList{"DIFF", "FASEL", "TAKLEB", "TANAWU_AIN", "TANAWU_FA"}));
    // Badges become ready separately: two are ready here, while groupBadgesReady stays false
    // because not everything has loaded.
    EXPECT_EQ(f.service->readyGroupBadgeIds(), (QStringList{"meanings", "swaps"}));
    EXPECT_FALSE(f.service->groupBadgesReady());
    EXPECT_EQ(f.service->differenceMetaOf(DifferenceType::diff)->total, 2);
    // The learned counts come first, then the totals. DIFF alone gives 1 of 2 meanings, and the
    // three other lists that loaded add up to 3 of 6. The failed list adds nothing to either side.
    EXPECT_EQ(f.service->learnedGroupCounts(), (LearnedGroupCounts{1, 0, 3, 2, 0, 6}));

    // The loaded domain was trimmed to "d", while this reference has trailing spaces. The group is
    // still found and marked learned, so the learned meanings rise from 1 to 2, but the request
    // body below keeps the spaces as given.
    ASSERT_TRUE(runTask(f.service->saveGroupLearningLevel(LearningGroupRef::difference(QStringLiteral("d  "), DifferenceType::diff), 2)));
    EXPECT_EQ(f.service->learnedGroupCounts().learnedMeanings, 2);
    EXPECT_EQ(f.service_().requests("POST", "/v2/progress/group").first().body,
              QByteArray(R"({"group_type":"DIFFERENCE","Common_semantic_domain":"d  ","difference_type":"DIFF","level":2})"));

    ASSERT_TRUE(runTask(f.service->fetchDuos()));
    // Saving at level 1.0 succeeds without marking the pair, because 1.0 is not a learned level.
    // The save at 0.5 that follows is one, so the flag is set.
    ASSERT_TRUE(runTask(f.service->saveGroupLearningLevel(LearningGroupRef::duo(4), 1.0)));
    EXPECT_FALSE(f.service->duos.peek().first().learned);
    ASSERT_TRUE(runTask(f.service->saveGroupLearningLevel(LearningGroupRef::duo(4), 0.5)));
    EXPECT_TRUE(f.service->duos.peek().first().learned);

    // A failed duo fetch empties the list; the difference lists keep theirs.
    f.service_().on("GET", "/v2/duo", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "no"}}, 500); });
    EXPECT_FALSE(runTask(f.service->fetchDuos()));
    // Progress behaves differently: it keeps the list it holds when a later fetch fails.
    EXPECT_TRUE(f.service->duos.peek().isEmpty());
}
