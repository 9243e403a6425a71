/*
 * Sets up a journey whose traffic can be steered and read back. SetUp builds on the roots fixture,
 * registers services that talk to the fake service and installs its answers; start() then creates
 * a controller, loads it and notes it in made. The handlers look at saveStatus and bulkFails when
 * a request arrives, so a test can change them halfway, and postedLevels() and postedEvents() read
 * what was sent. TearDown goes the other way: it lets loads finish, closes the journeys, empties
 * the registry and leaves the rest to the roots fixture.
 */
#pragma once
// A learning journey over the shipped offline seed and Quran text, with the fake service behind
// the learning, revision and analytics requests, a real navigator offscreen, and a session whose
// signed-in flag and user the test sets.

#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/revision.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/learning_journey/controllers/journey_guest_progress.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"
#include "tests/support/learning_session.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace journey_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

using testing_support::RecordingHaptics;
using testing_support::TestAuth;

// One chunk per root.
inline QVariantList chunksOf(const QStringList& roots) {
    QVariantList out;
    // The inner list is wrapped in a QVariant because streaming one QVariantList into another
    // appends its elements. Without it, two roots would give [كتب, علم] and not [[كتب], [علم]],
    // and the chunks would be lost.
    for (const QString& r : roots) out << QVariant(QVariantList{r});
    return out;
}

class JourneyTest : public roots_testing::RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked here.
        // TearDown runs even then and finds made empty.
        if (IsSkipped()) return;
        // The roots fixture brings its own controller, which plays no part in these tests.
        controller->closeNow();
        nav = roots_testing::offscreenNav({"/auth", "/learning-journey"});
        auto& r = platform::Registry::instance();
        learningHttp = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(learningHttp));
        r.put<LearningService>(learning);
        auth = std::make_shared<TestAuth>();
        // Registered under the base type, because that is the type the code under test looks up;
        // the test keeps the derived pointer for signIn().
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        auto revisionRepository = std::make_shared<RevisionRepository>(learningHttp);
        // The outbox gets storage of its own, so its entries don't mix with the settings in kv.
        outboxKv = std::make_shared<testing_support::MemoryStorageProvider>();
        outbox = std::make_shared<RevisionOutboxService>(revisionRepository, outboxKv);
        r.put<RevisionOutboxService>(outbox);
        revision = std::make_shared<RevisionService>(revisionRepository, kv);
        r.put<RevisionService>(revision);
        // Works through a plain pointer to the base fixture's http helper, so it must be gone
        // before that fixture tears down; TearDown removes it from the registry first.
        rootsShared = std::make_shared<RootsRepository>(http.get());
        r.put<RootsRepository>(rootsShared);
        // Passed by address, so the rows that setProgress() puts in later are the ones served.
        testing_support::serveProgress(service, &progressRows);
        service.on("POST", "/v2/progress", [this](const FakeRequest& req) {
            if (saveStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, saveStatus);
            // Sends the level back as saved, as a real save would report it.
            return FakeResponse::json(QJsonObject{{"id", 50}, {"level", req.jsonObject().value("level")}});
        });
        service.on("POST", "/v2/progress/bulk", [this](const FakeRequest&) {
            if (bulkFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        service.on("POST", "/v2/progress/group", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });
        service.on("POST", "/v2/progress/undo", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });
        service.on("GET", "/v2/suggestion", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        // Accepts each event by its own id, which is what allows the outbox to take it off the
        // queue.
        service.on("POST", "/v2/revision/events", [](const FakeRequest& req) {
            QJsonArray results;
            for (const QJsonValue& e : req.jsonObject().value("events").toArray())
                results.append(QJsonObject{{"id", e.toObject().value("id")}, {"applied", true}});
            return FakeResponse::json(QJsonObject{{"accepted", results.size()}, {"results", results}});
        });
        service.on("GET", "/v2/revision/stats", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"due_now", 0}, {"known_due_now", 0}});
        });
    }
    void TearDown() override {
        // A chunk still loading reads the Quran text on a worker and resumes afterwards: let it
        // end before the services it uses go with the fixture.
        for (auto& c : made) FakeService::waitUntil([&] { return !c->isLoading.peek(); }, 5000);
        // Closed after the waits, and while the services are still registered, since closing may
        // flush events and refresh the badge.
        for (auto& c : made) c->closeNow();
        made.clear();
        navtest::settle();
        auto& r = platform::Registry::instance();
        // The guest's answers sit in a registry object that many tests don't create, hence
        // tryFind. Cleared so that they can't reach the next test.
        if (auto* guest = r.tryFind<JourneyGuestProgress>()) guest->clear();
        r.remove<JourneyGuestProgress>({}, true);
        r.remove<LearningJourneyController>({}, true);
        r.remove<RootsRepository>({}, true);
        r.remove<RevisionService>({}, true);
        r.remove<RevisionOutboxService>({}, true);
        r.remove<StorageProvider>({}, true);
        r.remove<AuthService>({}, true);
        r.remove<LearningService>({}, true);
        nav.reset();
        navtest::settle();
        RootsControllerTest::TearDown();
    }

    // A journey opened with these arguments, loaded (or stopped with its message).
    std::shared_ptr<LearningJourneyController> start(const QVariant& arguments) {
        // The list shares ownership, so a journey lives until TearDown even when the test drops
        // the returned pointer at once.
        auto c = std::make_shared<LearningJourneyController>(searchService, learning, arguments);
        made << c;
        c->onInit();
        waitLoaded(*c);
        return c;
    }
    // The first chunk reads the shipped databases on workers: a busy machine can take longer than
    // the usual wait.
    static void waitLoaded(LearningJourneyController& c) {
        // Not loading is too little by itself, as it could also describe a journey that has not
        // begun. There must be cards, a message or an end as well.
        EXPECT_TRUE(FakeService::waitUntil([&] {
            return !c.isLoading.peek() && (!c.loadedChunks.peek().isEmpty() || c.errorMessage.peek() || c.isEnded.peek());
        }, 20000));
        navtest::settle();
    }
    // Replaces the earlier rows. Call it before start(), because the scope is worked out from the
    // progress while the journey loads.
    void setProgress(const QList<std::pair<QString, double>>& levels) {
        progressRows = {};
        for (const auto& [root, level] : levels) progressRows.append(testing_support::progressRow(root, level));
    }
    QList<double> postedLevels() const {
        QList<double> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/progress")) out << r.jsonObject().value("level").toDouble();
        return out;
    }
    // The revision events posted so far, oldest first.
    QList<QJsonObject> postedEvents() const {
        QList<QJsonObject> out;
        // One request can carry several events, so the batches are flattened into a single list in
        // the order of sending.
        for (const FakeRequest& r : service.requests("POST", "/v2/revision/events"))
            for (const QJsonValue& e : r.jsonObject().value("events").toArray()) out << e.toObject();
        return out;
    }
    QStringList snackMessages() { return roots_testing::snackMessages(*nav); }

    std::unique_ptr<platform::NavRoot> nav;
    std::shared_ptr<HttpHelperImpl> learningHttp;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<TestAuth> auth;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<testing_support::MemoryStorageProvider> outboxKv;
    std::shared_ptr<RevisionOutboxService> outbox;
    std::shared_ptr<RevisionService> revision;
    std::shared_ptr<RootsRepository> rootsShared;
    // The journeys made so far. One created without start() has to be added by hand, or TearDown
    // will not wait for it.
    QList<std::shared_ptr<LearningJourneyController>> made;
    QJsonArray progressRows;
    // The status for single saves; any value but 200 is sent with a refusal.
    int saveStatus = 200;
    // Makes bulk saves answer 500 while group saves still succeed, which is how a half-failed save
    // is produced.
    bool bulkFails = false;
};

}  // namespace journey_testing
