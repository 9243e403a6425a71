// The group record, its body and GroupService against the fake service: parsing, the progress
// group's estimate and place, and the roots replacement on the wire.
#include "app/data/models/group.model.h"
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reused_place.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Checks the group record, the body sent for it and GroupService over HTTP against a fake service.
// Tests register rows and progress figures as answers, run a call to completion, then compare the
// result or the recorded requests. fetchGroups joins two answers: the list, whose failure fails
// the call, and the statistics, which can add one estimated progress group. Root changes of one
// group queue up, so the later tests hold answers back to see what is sent meanwhile. A row built
// without the system argument has no is_system key at all.
QJsonObject groupJson(qint64 id, QStringList roots, std::optional<bool> system = std::nullopt) {
    QJsonObject o{{"id", id}, {"name", QStringLiteral("g%1").arg(id)}, {"roots", QJsonArray::fromStringList(roots)}};
    if (system) o.insert("is_system", *system);
    return o;
}

class GroupServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        repository = std::make_shared<GroupRepository>(http.get());
        learning = std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(http));
        groups = std::make_unique<GroupService>(repository, learning);
    }
    void serveGroups(const QJsonArray& list) {
        service.on("GET", "/v2/groups/with-stats", [list](const FakeRequest&) { return FakeResponse::json(list); });
    }
    void serveStats(double percentage, qint64 total) {
        service.on("GET", "/v2/progress/stats", [=](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"percentage_total", percentage}, {"occurrences_count_total", total}});
        });
    }

    // Members are destroyed in reverse order: groups first, then the repositories, then http, with
    // storage and service last. That keeps the raw pointers handed out in SetUp valid until their
    // users are gone, so a new member belongs after whatever it points to.
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<GroupRepository> repository;
    std::shared_ptr<LearningRepository> learning;
    std::unique_ptr<GroupService> groups;
};

}  // namespace

// Six hex digits give an opaque colour and eight put the alpha first, so 80F25D5A is F25D5A at
// alpha 0x80. QColor itself would accept red and #FFF, but here both fall back to the theme's
// primary colour, as null does.
TEST(GroupModelTest, ColoursFromHexTextWithTheThemeAccentAsFallback) {
    const QColor fallback = AppTheme::instance().target().appColors.primary;
    struct Case { QJsonValue text; QColor expected; };
    const Case cases[] = {
        {QStringLiteral("#F25D5A"), QColor(0xF2, 0x5D, 0x5A, 0xFF)},
        {QStringLiteral("80F25D5A"), QColor(0xF2, 0x5D, 0x5A, 0x80)},
        {QStringLiteral("red"), fallback},
        {QStringLiteral("#FFF"), fallback},
        {QJsonValue(QJsonValue::Null), fallback},
    };
    for (const Case& c : cases) {
        QJsonObject o = groupJson(1, {});
        o.insert("color", c.text);
        EXPECT_EQ(GroupModel::fromJson(o).color, c.expected) << c.text.toString().toStdString();
    }
}

// copyWith changes roots and rootsCount while rootList stays as fromJson filled it: here roots
// ends with two entries and rootList still has one. Code reading rootList sees the parsed list,
// not the edited one.
TEST(GroupModelTest, CopyWithReplacesRootsOnlyAndKeepsTheParsedList) {
    GroupModel g = GroupModel::fromJson(groupJson(4, {"كتب"}));
    const GroupModel c = g.copyWith({"كتب", "رحم"}, 2);
    EXPECT_EQ(c.roots, QStringList({"كتب", "رحم"}));
    EXPECT_EQ(c.rootsCount, 2);
    EXPECT_EQ(c.rootList, QStringList({"كتب"}));
    EXPECT_EQ(c.id, 4);
    EXPECT_EQ(c.name, g.name);
}

TEST(GroupModelTest, BodyWritesOnlyWhatIsPresentInTheServiceOrder) {
    GroupSheetEntities body;
    body.id = 9;
    body.name = QStringLiteral("n");
    // A null QString counts as no colour and its key is left out, whereas description and icon,
    // which this test does not set, are still written as null.
    body.color = QString();
    QJsonObject json = body.toJson();
    EXPECT_FALSE(json.contains("color"));
    EXPECT_FALSE(json.contains("roots"));
    EXPECT_FALSE(json.contains("id"));
    // isNull is false for a missing key, which yields Undefined, so this proves that the key is
    // present with a null value.
    EXPECT_TRUE(json.value("description").isNull());
    EXPECT_TRUE(json.value("icon").isNull());
    body.roots = QStringList();
    body.type = QStringLiteral("surah");
    body.typeId = 2;
    body.isGoal = true;
    body.color = QStringLiteral("#112233");
    json = body.toJson();
    EXPECT_EQ(json.value("roots").toArray(), QJsonArray());
    QStringList keys;
    // QJsonObject keeps its keys sorted, so the field order has to be read from toOrderedJson. The
    // list also shows that the empty roots are really written, since toArray on a missing key
    // gives an empty array too.
    for (const auto& [k, v] : body.toOrderedJson()) keys << k;
    EXPECT_EQ(keys, QStringList({"name", "description", "type", "type_id", "icon", "roots", "color", "is_goal"}));
    EXPECT_EQ(groupTypeWire(GroupType::specificRoots), std::nullopt);
    EXPECT_EQ(groupTypeWire(GroupType::juz), QStringLiteral("juz"));
}

// The estimate is the total divided by the share covered: 1000 at 50 percent gives 2000, 7 at 30
// gives 23.33 and so 23, 5 at 40 gives 12.5 and so 13. Five at 0.00000001 percent would be
// 50000000000 and is cut to 999999999. A percentage of zero gives no group, and neither does a
// total of 1000000000, which is already above that limit.
TEST(GroupModelTest, EstimateRoundsHalvesAwayAndStaysWithinItsBounds) {
    struct Case { double percentage; qint64 total; std::optional<qint64> estimate; };
    const Case cases[] = {
        {50, 1000, 2000}, {30, 7, 23}, {40, 5, 13}, {0.0001, 5, 5000000}, {0.00000001, 5, 999999999},
        {0, 5, std::nullopt}, {0, 0, std::nullopt}, {100, 1000000000, std::nullopt},
    };
    for (const Case& c : cases) {
        ProgressStatsModel stats;
        stats.percentage = c.percentage;
        stats.occurrencesCount = c.total;
        const auto g = GroupService::dynamicProgressGroup(stats);
        ASSERT_EQ(g.has_value(), c.estimate.has_value()) << c.percentage;
        if (g) {
            EXPECT_EQ(g->rootsCount, *c.estimate) << c.percentage;
            EXPECT_EQ(g->userProgressCount, c.total);
            EXPECT_EQ(g->type, QStringLiteral("dynamic"));
            EXPECT_FALSE(g->id.has_value());
        }
    }
}

// The progress group goes directly behind the first system group, so rows 1, 2, 3 with 2 and 3
// marked become 1, 2, progress, 3. The second round's rows carry no is_system key, so the progress
// group takes index 0.
TEST_F(GroupServiceTest, ProgressGroupFollowsTheFirstSystemGroupOrLeads) {
    serveStats(50, 1000);
    serveGroups({groupJson(1, {}, false), groupJson(2, {}, true), groupJson(3, {}, true)});
    auto first = runTask(groups->fetchGroups());
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 4);
    EXPECT_EQ((*first)[0].id, 1);
    EXPECT_EQ((*first)[1].id, 2);
    EXPECT_EQ((*first)[2].type, QStringLiteral("dynamic"));
    EXPECT_EQ((*first)[2].rootsCount, 2000);
    EXPECT_EQ((*first)[3].id, 3);

    serveGroups({groupJson(1, {}), groupJson(2, {})});
    auto second = runTask(groups->fetchGroups());
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->size(), 3);
    EXPECT_EQ((*second)[0].type, QStringLiteral("dynamic"));
}

// A 500 for the statistics and a percentage of 0 end alike: the call succeeds with the one fetched
// group and nothing added.
TEST_F(GroupServiceTest, StatisticsNeverFailTheList) {
    serveGroups({groupJson(1, {"كتب"})});
    service.on("GET", "/v2/progress/stats", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    auto failed = runTask(groups->fetchGroups());
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->size(), 1);
    serveStats(0, 12);
    auto zero = runTask(groups->fetchGroups());
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->size(), 1);
}

TEST_F(GroupServiceTest, ABadGroupFailsTheWholeListAsAParsingFailure) {
    serveStats(50, 10);
    QJsonObject noRoots{{"id", 1}};
    QJsonObject textId = groupJson(2, {});
    textId.insert("id", "2");
    // The first body pairs a good row with one lacking roots, and the good row is not salvaged.
    // The second has a text id, and the third is an object where an array is expected.
    for (const QJsonValue& body : {QJsonValue(QJsonArray{groupJson(1, {}), noRoots}), QJsonValue(QJsonArray{textId}),
                                   QJsonValue(QJsonObject{{"data", QJsonArray{}}})}) {
        service.on("GET", "/v2/groups/with-stats", [body](const FakeRequest&) { return FakeResponse::json(body); });
        auto result = runTask(groups->fetchGroups());
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().isParsing());
    }
}

TEST_F(GroupServiceTest, RootsGoAsTheWholeListUnderTheGroupsId) {
    service.on("PATCH", "/v2/groups/7/roots", [](const FakeRequest&) { return FakeResponse::empty(204); });
    auto put = runTask(groups->toggleRootGroup(7, {"كتب", "رحم"}));
    EXPECT_TRUE(put.has_value());
    auto emptied = runTask(groups->toggleRootGroup(7, {}));
    EXPECT_TRUE(emptied.has_value());
    const auto sent = service.requests("PATCH", "/v2/groups/7/roots");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].jsonObject().value("roots").toArray(), QJsonArray({"كتب", "رحم"}));
    EXPECT_EQ(sent[1].jsonObject().value("roots").toArray(), QJsonArray());

    service.on("PATCH", "/v2/groups/8/roots", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "no"}}, 422);
    });
    auto refused = runTask(groups->toggleRootGroup(8, {"كتب"}));
    EXPECT_FALSE(refused.has_value());
}

TEST_F(GroupServiceTest, CreateUpdateAndDeleteReachTheirEndpoints) {
    // One wildcard route answers all three calls, so the counts below tell them apart. The update
    // takes its target from the second argument, not from body.
    service.on("*", "/v2/groups*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
    GroupSheetEntities body;
    body.name = QStringLiteral("مجموعتي");
    body.roots = QStringList{"كتب"};
    EXPECT_TRUE(runTask(groups->createGroup(body)).has_value());
    EXPECT_TRUE(runTask(groups->updateGroup(body, 5)).has_value());
    EXPECT_TRUE(runTask(groups->deleteGroup(5)).has_value());
    EXPECT_EQ(service.count("POST", "/v2/groups"), 1);
    EXPECT_EQ(service.requests("POST", "/v2/groups")[0].jsonObject().value("name").toString(), QStringLiteral("مجموعتي"));
    EXPECT_EQ(service.count("PATCH", "/v2/groups/5"), 1);
    EXPECT_EQ(service.count("DELETE", "/v2/groups/5"), 1);
}

TEST_F(GroupServiceTest, TwoQuickRootChangesOfOneGroupArriveInTheOrderTheyWereMade) {
    QList<testing_support::FakeExchange*> held;
    service.onDeferred("PATCH", "/v2/groups/3/roots", [&held](testing_support::FakeExchange* e) { held << e; });
    service.on("PATCH", "/v2/groups/4/roots", [](const FakeRequest&) { return FakeResponse::empty(204); });
    std::optional<Result<void>> first, second, other;
    // QCoro tasks start at once and run on when the returned Task is dropped, so calling run
    // without awaiting it leaves the change going in the background. The task moves into the
    // coroutine's frame, but out is a reference and must outlive it.
    auto run = [](QCoro::Task<Result<void>> t, std::optional<Result<void>>& out) -> QCoro::Task<> {
        out = co_await std::move(t);
    };
    run(groups->toggleRootGroup(3, {"كتب"}), first);
    run(groups->toggleRootGroup(3, {"كتب", "رحم"}), second);
    run(groups->toggleRootGroup(4, {"علم"}), other);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.size() == 1 && other.has_value(); }));
    // Counts the change in flight and the one queued behind it.
    EXPECT_EQ(groups->pendingRootChanges(3), 2);
    // The second list waits for the first answer; another group's change does not.
    EXPECT_FALSE(testing_support::FakeService::waitUntil([&] { return held.size() > 1; }, 150));
    // The first change fails on purpose: a failure must release the queue as a success does, or
    // the second list would never go out.
    held[0]->respond(FakeResponse::json(QJsonObject{{"message", "busy"}}, 500));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.size() == 2; }));
    held[1]->respond(FakeResponse::empty(204));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return second.has_value(); }));
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->has_value());
    EXPECT_TRUE(second->has_value());
    const auto sent = service.requests("PATCH", "/v2/groups/3/roots");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].jsonObject().value("roots").toArray(), QJsonArray({"كتب"}));
    EXPECT_EQ(sent[1].jsonObject().value("roots").toArray(), QJsonArray({"كتب", "رحم"}));
    EXPECT_EQ(groups->pendingRootChanges(3), 0);
}

// A call whose service is destroyed while it waits sends nothing more: the list does not go on
// to ask for the statistics, and a root change queued behind another is not sent.
TEST_F(GroupServiceTest, ACallWhoseServiceIsDestroyedSendsNothingMore) {
    serveGroups(QJsonArray{groupJson(1, {"كتب"})});
    serveStats(50, 10);
    {
        SCOPED_TRACE("the list");
        testing_support::ReusedPlace<GroupService> place(repository, learning);
        auto fetching = place->fetchGroups();
        // The call must still be suspended here; had it finished, replacing the service would
        // prove nothing.
        ASSERT_FALSE(fetching.isReady());
        place.replace(repository, learning);
        EXPECT_FALSE(runTask(std::move(fetching)));
        EXPECT_EQ(service.count("GET", "/v2/progress/stats"), 0);
    }
    {
        SCOPED_TRACE("the queued root change");
        QList<testing_support::FakeExchange*> held;
        service.onDeferred("PATCH", "/v2/groups/3/roots", [&held](testing_support::FakeExchange* e) { held << e; });
        std::optional<Result<void>> first, second;
        auto run = [](QCoro::Task<Result<void>> t, std::optional<Result<void>>& out) -> QCoro::Task<> {
            out = co_await std::move(t);
        };
        testing_support::ReusedPlace<GroupService> place(repository, learning);
        run(place->toggleRootGroup(3, {"كتب"}), first);
        run(place->toggleRootGroup(3, {"كتب", "رحم"}), second);
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.size() == 1; }));
        GroupService& next = place.replace(repository, learning);
        held[0]->respond(FakeResponse::empty(204));
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return first && second; }));
        // The first request had already been sent, and its 204 is reported as success. The second
        // ends as failed without a request, which is why held still has one entry.
        EXPECT_TRUE(first->has_value());
        EXPECT_FALSE(second->has_value());
        EXPECT_EQ(held.size(), 1);
        // The new service starts with an empty queue, and the old calls finishing must not change
        // its count.
        EXPECT_EQ(next.pendingRootChanges(3), 0);
    }
}
