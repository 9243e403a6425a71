/*
 * Sets up a working slice of the app for the tools tests: real repositories and services send HTTP
 * requests to a fake service on a local port, and a real navigator keeps the page stack. SetUp
 * registers the services in the global registry before it makes the navigator, and TearDown
 * removes the navigator first. Tests change the session through the auth object, then read back
 * the pages, the events sent and the snack bar texts. A derived fixture calls the base SetUp first
 * and the base TearDown last.
 */
#pragma once
// The tools controllers over the fake service: the groups and competition services, and analytics requests
// answered by per-test handlers, a session whose flag and user the test sets, and a real
// navigator offscreen on "/main".

#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace tools_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

// A session without a backend: the start-up step does nothing, and a test sets the user and the
// flag by hand.
class TestAuth final : public AuthService {
public:
    TestAuth() : AuthService(nullptr) {}
    void onInit() override {}
    // The user is set before the flag, so code that reacts to the flag already finds the user;
    // signOut goes the other way round, so the flag is not left true without a user.
    void signIn(qint64 id = 77) {
        User u;
        u.id = id;
        user = u;
        isLoggedIn = true;
    }
    void signOut() {
        isLoggedIn = false;
        user = std::nullopt;
    }
};

// Without a userId the user_id key is left out altogether, not sent as null.
inline QJsonObject group(qint64 id, std::optional<qint64> userId, bool goal = false) {
    QJsonObject g{{"id", id}, {"name", QStringLiteral("مجموعة %1").arg(id)}, {"roots", QJsonArray{}}, {"is_goal", goal}};
    if (userId) g.insert("user_id", *userId);
    return g;
}

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = platform::Registry::instance();
        // The registry is global to the process, so whatever an earlier test left there is dropped
        // first.
        r.reset();
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        eventsRepository = std::make_unique<EventsRepository>(http.get());
        events = std::make_unique<EventsService>(eventsRepository.get());
        r.put(std::make_shared<AnalyticsService>(events.get()));
        groupRepository = std::make_unique<GroupRepository>(http.get());
        // GroupService wants shared ownership, but the unique_ptr member already owns the
        // repository. The empty deleter lets the shared_ptr point to it without freeing it a
        // second time.
        groups = std::make_shared<GroupService>(std::shared_ptr<GroupRepository>(groupRepository.get(), [](GroupRepository*) {}),
                                                nullptr);
        topics = std::make_unique<TopicRepository>(http.get());
        auth = std::make_shared<TestAuth>();
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        r.put<GroupService>(groups);
        competitions = std::make_shared<CompetitionService>(nullptr);
        r.put<CompetitionService>(competitions);
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 800);
        // Without animations a push or pop is complete once the events are settled, so tests can
        // read the stack at once.
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main"), navtest::page("/other")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    // The pages go first, as they use the registered services, and settling runs the deletions
    // they put off. Only then are the registry and this fixture's own references released.
    void TearDown() override {
        navtest::settle();
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        competitions.reset();
        groups.reset();
    }

    // The group service follows the session as the start-up makes it follow: a sign-in fetches.
    void followSession() { groups->followSession(std::static_pointer_cast<AuthService>(auth)); }
    // The competition over the root index service, loaded at once and at each sign-in.
    void withCompetitions() {
        auto& r = platform::Registry::instance();
        auto index = std::make_shared<RootIndexService>(nullptr, topics.get());
        r.put(index);
        competitions = std::make_shared<CompetitionService>(index);
        competitions->followSession(std::static_pointer_cast<AuthService>(auth));
        // The service registered by SetUp is taken out before the new one goes in under the same
        // type.
        r.remove<CompetitionService>({}, true);
        r.put<CompetitionService>(competitions);
    }

    // The properties of every event of that name sent so far.
    QList<QJsonObject> eventsNamed(const QString& name) const {
        QList<QJsonObject> out;
        // Goes through the requests the fake service has recorded, so an event still on its way is
        // not counted; tests wait for it first.
        for (const FakeRequest& r : service.requests("POST", "/v2/events")) {
            const QJsonObject e = r.jsonObject();
            if (e.value("eventName").toString() == name) out << e.value("properties").toObject();
        }
        return out;
    }
    QStringList pageNames() const {
        QStringList out;
        for (const platform::Route& r : root->nav().stack()) out << r.name;
        return out;
    }
    // Reads the texts by closing one bar after another until none is left, so it also empties the
    // queue: a second call returns only newer messages.
    QStringList snackMessages() {
        QStringList out;
        navtest::settle();
        while (QWidget* bar = root->nav().currentSnackBar()) {
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            root->nav().closeSnackBar();
            navtest::settle();
        }
        return out;
    }

    // Members are destroyed from the last to the first, so the service, storage and HTTP helper at
    // the top outlive the repositories built on them.
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<HttpHelperImpl> http;
    std::unique_ptr<EventsRepository> eventsRepository;
    std::unique_ptr<EventsService> events;
    std::unique_ptr<GroupRepository> groupRepository;
    std::shared_ptr<GroupService> groups;
    std::shared_ptr<CompetitionService> competitions;
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<TestAuth> auth;
    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace tools_testing
