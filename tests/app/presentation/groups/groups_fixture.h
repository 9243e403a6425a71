/*
 * Gives group screen tests an environment with no session, which they then change through
 * serveGroups, signIn and signInWithGroups. SetUp works bottom up: fake answers first, then
 * repositories, services and the navigator, and last the index controller, whose loadRoots must
 * finish before someRoots has anything to return. The services and the controller are held both by
 * the fixture and by the Registry, so TearDown has to let go of both sides. It drops the widgets
 * first, then the registrations, then waits for the index service to be released before the base
 * fixture goes down.
 */
#pragma once
// The group screens over the shipped offline seed and Quran text and the fake service: the
// groups REST family, the statistics and topic indexes answered per test, a session the test
// signs in or out, the group and competition services following it and the root index's controller
// registered as the start-up registers them, and a real navigator offscreen.

#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QJsonArray>
#include <QLabel>

namespace groups_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

class TestAuth final : public AuthService {
public:
    TestAuth() : AuthService(nullptr) {}
    // Left empty so that the base class's own start-up does not run on the null passed to its
    // constructor.
    void onInit() override {}
    void signIn(qint64 id = 77) {
        User u;
        u.id = id;
        // The user is set before the flag here, and signOut clears the flag before the user, so
        // isLoggedIn is not true at any step while the user is empty.
        user = u;
        isLoggedIn = true;
    }
    void signOut() {
        isLoggedIn = false;
        user = std::nullopt;
    }
};

// roots_count is taken from the list, so the two cannot disagree: two roots give 2, the default
// gives 0.
inline QJsonObject groupJson(qint64 id, std::optional<qint64> userId, QStringList roots = {}, bool goal = false) {
    QJsonObject g{{"id", id},
                  {"name", QStringLiteral("مجموعة %1").arg(id)},
                  {"roots", QJsonArray::fromStringList(roots)},
                  {"is_goal", goal},
                  {"color", "#3CB44B"},
                  {"icon", "book"},
                  {"roots_count", roots.size()},
                  {"user_progress_count", 0}};
    // Without a user id the key is absent altogether, not present with a null value.
    if (userId) g.insert("user_id", *userId);
    return g;
}

class GroupsTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the code
        // below would build on members the base may not have set; TearDown makes the same check.
        if (IsSkipped()) return;
        AppTheme::loadFonts();
        AppTheme::instance().install();
        auto& r = platform::Registry::instance();
        // Answers are registered before any service exists, so that a request made during
        // construction already has one. Statistics and competitions fail by default (500 and 404);
        // a test that needs their data registers its own answer.
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        service.on("GET", "/v2/progress/stats", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
        service.on("GET", "/v2/competitions", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 404); });
        serveGroups({});
        quranService = std::make_shared<QuranService>(quran.get());
        r.put<QuranService>(quranService);
        topics = std::make_unique<TopicRepository>(http.get());
        // The index service takes raw pointers to the Quran service and the topic repository, so
        // both must outlive it. That is why TearDown waits for its release.
        indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
        r.put<RootIndexService>(indexService);
        groupRepository = std::make_shared<GroupRepository>(http.get());
        learningRepository = std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(httpShared()));
        groups = std::make_shared<GroupService>(groupRepository, learningRepository);
        r.put<GroupService>(groups);
        learning = std::make_shared<LearningService>(nullptr);
        r.put<LearningService>(learning);
        auth = std::make_shared<TestAuth>();
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        nav = std::make_unique<platform::NavRoot>();
        nav->resize(480, 800);
        // With animations off, a page change has no transition that a test would have to wait out.
        nav->nav().setAnimationsEnabled(false);
        nav->nav().setRoutes({navtest::page("/main"), groupInfoPage(), userGroupsPage()});
        navtest::resultOf(nav->nav().offAll("/main"));
        nav->show();
        navtest::settle();
        // The services start following the session before any signIn, so a test's sign-in reaches
        // them as a change.
        groups->followSession(std::static_pointer_cast<AuthService>(auth));
        competitions = std::make_shared<CompetitionService>(indexService);
        competitions->followSession(std::static_pointer_cast<AuthService>(auth));
        r.put<CompetitionService>(competitions);
        index = std::make_shared<RootIndexController>(indexService, quranService, learning, groups,
                                                      std::static_pointer_cast<AuthService>(auth));
        r.put<RootIndexController>(index);
        runTask(index->loadRoots());
    }
    void TearDown() override {
        if (!IsSkipped()) {
            navtest::settle();
            // The pages go while the services they use are still registered.
            nav.reset();
            navtest::settle();
            auto& r = platform::Registry::instance();
            // Removal runs in the exact reverse of the registrations in SetUp, so a service goes
            // before those it was built on. The unary plus turns each lambda into a plain function
            // pointer, which gives the list one element type.
            for (auto remove : {+[](platform::Registry& x) { x.remove<RootIndexController>({}, true); },
                                +[](platform::Registry& x) { x.remove<CompetitionService>({}, true); },
                                +[](platform::Registry& x) { x.remove<AuthService>({}, true); },
                                +[](platform::Registry& x) { x.remove<LearningService>({}, true); },
                                +[](platform::Registry& x) { x.remove<GroupService>({}, true); },
                                +[](platform::Registry& x) { x.remove<RootIndexService>({}, true); },
                                +[](platform::Registry& x) { x.remove<QuranService>({}, true); }})
                remove(r);
            // The controller and the competition service were both built with the index service;
            // while either lives, the weak pointer below cannot expire.
            index.reset();
            competitions.reset();
            navtest::settle();
            // A load still on its way keeps the index service (and the repository and database it
            // reads) in use: it ends here, not in the next test after they are gone.
            const std::weak_ptr<RootIndexService> inUse = indexService;
            indexService.reset();
            // An EXPECT and not an ASSERT: after a timeout of 10 seconds the base TearDown must
            // still run.
            EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return inUse.expired(); }, 10000))
                << "the root index service is still held after the test";
            navtest::settle();
        }
        RootsTest::TearDown();
    }

    std::shared_ptr<HttpHelperImpl> httpShared() {
        // The deleter does nothing because http stays owned by the base fixture. The pointer is
        // kept in sharedHttp so that all callers share one reference count, but it does not keep
        // http alive.
        if (!sharedHttp) sharedHttp = std::shared_ptr<HttpHelperImpl>(http.get(), [](HttpHelperImpl*) {});
        return sharedHttp;
    }
    void serveGroups(const QJsonArray& list) {
        // The list is captured by value, since the handler is called long after the caller's
        // argument is gone.
        service.on("GET", "/v2/groups/with-stats", [list](const FakeRequest&) { return FakeResponse::json(list); });
    }
    // Signs in and loads the group service's list.
    void signInWithGroups(const QJsonArray& list, qint64 user = 77) {
        // The list is served before the sign-in, so that a load started by the session change
        // already gets it.
        serveGroups(list);
        auth->signIn(user);
        runTask(groups->loadGroups());
    }
    // Searches what the service has loaded, not what the fake server holds. The result is a copy:
    // fetch it again after a change.
    std::optional<GroupModel> toolsGroup(qint64 id) const {
        for (const GroupModel& g : groups->groups.peek())
            if (g.id == id) return g;
        return std::nullopt;
    }
    QStringList pageNames() const {
        QStringList out;
        for (const platform::Route& r : nav->nav().stack()) out << r.name;
        return out;
    }
    // Reading uses the messages up: each bar is closed so that the next can show, until none is
    // left. A second call therefore returns only what was shown since the first.
    QStringList snackMessages() {
        QStringList out;
        navtest::settle();
        while (QWidget* bar = nav->nav().currentSnackBar()) {
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            nav->nav().closeSnackBar();
            navtest::settle();
        }
        return out;
    }
    // The first n roots of the shipped dictionary, in the root index's order.
    QStringList someRoots(int n) const {
        // Entries without a root are skipped, and a dictionary with fewer than n roots gives a
        // shorter list, so callers that index into the result rely on the shipped data being large
        // enough.
        QStringList out;
        for (const RootModel& r : index->allRoots) {
            if (out.size() >= n) break;
            if (r.root) out << *r.root;
        }
        return out;
    }

    std::shared_ptr<HttpHelperImpl> sharedHttp;
    std::shared_ptr<QuranService> quranService;
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<RootIndexService> indexService;
    std::shared_ptr<GroupRepository> groupRepository;
    std::shared_ptr<LearningRepository> learningRepository;
    std::shared_ptr<GroupService> groups;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<TestAuth> auth;
    std::unique_ptr<platform::NavRoot> nav;
    std::shared_ptr<CompetitionService> competitions;
    std::shared_ptr<RootIndexController> index;
};

}  // namespace groups_testing
