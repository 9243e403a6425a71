/*
 * Runs the real HTTP helper, repository, service and controller against a local fake server, so a
 * test steers a run from the server's side. SetUp installs the clock, registers the services and
 * adds two deferred handlers that keep the arriving exchanges in `stream` and `execute`. A test
 * sends a question, writes chunks to the first and answers the second. Network traffic needs real
 * waiting while timers need the virtual clock, so drainUntil alternates the two. TearDown takes
 * things apart in a fixed order, because the registry holds pointers into the fixture.
 */
#pragma once
// The assistant chat against a fake assistant service on 127.0.0.1: the agent list, an event
// stream the test writes to as the run goes on, and an execute answer the test gives when it
// likes; on a virtual clock, with the analytics events recorded.

#include "app/data/repositories/agents.repository.h"
#include "app/data/services/agents.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <gtest/gtest.h>

namespace chat_testing {

using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

struct Event {
    QString name;
    QVariantMap properties;
};

// Needs no backend, hence the null passed to the base. A QCoro task starts at once, so the event
// is in the list by the time track returns.
class RecordingEvents final : public app::EventsService {
public:
    RecordingEvents() : app::EventsService(nullptr) {}
    QCoro::Task<> track(QString eventName, QVariantMap properties) override {
        events.append({eventName, properties});
        co_return;
    }
    QList<Event> named(const QString& name) const {
        QList<Event> out;
        for (const auto& e : events)
            if (e.name == name) out << e;
        return out;
    }
    QList<Event> events;
};

// With no inputs the key is still sent, as an empty array.
inline QJsonObject agent(const char* id, const char* title, QStringList inputs = {}) {
    return {{"agentId", id}, {"titleAr", title}, {"description", "وصف الوكيل"}, {"acceptedInputs", QJsonArray::fromStringList(inputs)}};
}

// A null or empty event name leaves out the event line. Compact JSON keeps the data on one line,
// and the blank line ends the event: sse("ready", {}) gives "event: ready", "data: {}" and an
// empty line.
inline QByteArray sse(const char* event, const QJsonObject& data) {
    QByteArray out;
    if (event && *event) out += QByteArray("event: ") + event + "\n";
    return out + "data: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

// A null status leaves the key out altogether instead of sending it as null or empty.
inline QByteArray phase(const char* name, QJsonObject payload = {}, const char* status = nullptr) {
    QJsonObject d{{"phase", name}, {"payload", payload}};
    if (status) d.insert("status", status);
    return sse("phase", d);
}

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = platform::Registry::instance();
        // Comes first, so that nothing registered by an earlier test is found by this one.
        r.reset();
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
        app::AppTheme::instance().transitionMs = 0;
        app::AppTheme::instance().mode = app::ThemeMode::light;
        clock = std::make_unique<platform::VirtualClock>(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC));
        // Installed before the services are built, so they start out under virtual time.
        scoped = std::make_unique<platform::ScopedClock>(*clock);
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        settings = app::BuildSettingsObject::local(service.port());
        http = std::make_shared<app::HttpHelperImpl>(settings, storage.get());
        // The helper and the storage go in as raw pointers here and above; the fixture's shared
        // pointers keep them alive.
        repository = std::make_shared<app::AgentsRepository>(http.get(), storage, settings, http->network());
        agents = std::make_shared<app::AgentsService>(repository);
        r.put(agents);
        r.put(std::make_shared<app::AnalyticsService>(&events));
        serveAgents({agent("tafsir", "وكيل التفسير", {"text", "ayah"}), agent("orchestrator", "المنسّق"),
                     agent("statistics", "وكيل الإحصاءات")});
        // The exchange stays open after the opening chunks. `opening` is read when the request
        // arrives, so a test must fill it before it sends.
        service.onDeferred("GET", "/api/v1/lab/stream/*", [this](FakeExchange* ex) {
            ex->writeHead(200, {{"Content-Type", "text/event-stream"}});
            stream = ex;
            for (const QByteArray& chunk : opening) ex->write(chunk);
        });
        // Without answerAtOnce the POST hangs until the test responds. When set, it answers each
        // later POST too, until it is reset.
        service.onDeferred("POST", "/api/v1/agents/*", [this](FakeExchange* ex) {
            execute = ex;
            if (answerAtOnce) ex->respond(*answerAtOnce);
        });
        signedIn.set(true);
        app::AuthState::bind(&signedIn);
    }
    // The controller closes while the clock, registry and sign-in state still exist. The page goes
    // next, then the registry, which holds a pointer to `events`; the scoped clock goes last.
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
        navtest::settle();
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        app::AuthState::bind(nullptr);
        scoped.reset();
    }

    void serveAgents(QList<QJsonObject> list) {
        QJsonArray a;
        for (const auto& o : list) a.append(o);
        service.on("GET", "/api/v1/agents", [a](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", a}}); });
    }
    static FakeResponse answer(const QString& text = QStringLiteral("**الرحمة** صفة")) {
        return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"answer", text}, {"traceId", "trace-7"}}}});
    }

    // The controller as the route's binding makes it, initialised with its agents loaded.
    app::ChatController* makeController(bool waitForAgents = true) {
        controller = std::make_shared<app::ChatController>(agents);
        controller->onInit();
        // Pass false to look at the controller while the agents are still loading.
        if (waitForAgents) { EXPECT_TRUE(FakeService::waitUntil([this] { return !controller->isLoadingAgents.peek(); })); }
        return controller.get();
    }
    // Sends a question; waits until the stream is open and the run has passed its "ready" wait.
    void startRun(const QString& text = QStringLiteral("ما معنى الرحمة؟")) {
        opening = {sse("ready", {})};
        // Dropping the task does not cancel it: a QCoro coroutine runs on without its handle.
        QCoro::Task<> sending = controller->sendMessage(text);
        Q_UNUSED(sending);
        ASSERT_TRUE(FakeService::waitUntil([this] { return execute != nullptr; }));
    }
    // Without a condition this only gives the chunk 60 ms to arrive. With one it waits up to 5
    // seconds but ignores the outcome, so the caller must check the effect itself.
    void write(const QByteArray& chunk, std::function<bool()> until = {}) {
        ASSERT_TRUE(stream);
        stream->write(chunk);
        FakeService::waitUntil(until ? until : [] { return false; }, until ? 5000 : 60);
    }
    // Answers the POST and moves the clock past the drain.
    void finish(const FakeResponse& response) {
        ASSERT_TRUE(execute);
        execute->respond(response);
        drainUntil([this] { return !active()->isRunning.peek(); });
    }
    // Each round gives the network up to 5 ms of real time, then moves the timers by `step`. The
    // defaults allow 400 rounds of 100 ms, 40 virtual seconds, before the check fails.
    void drainUntil(const std::function<bool()>& done, qint64 step = 100, int rounds = 400) {
        for (int i = 0; i < rounds && !done(); ++i) {
            FakeService::waitUntil(done, 5);
            if (!done()) clock->advance(step);
        }
        EXPECT_TRUE(done());
    }
    // The test's own controller, or the one the route made.
    app::ChatController* active() {
        return controller ? controller.get() : platform::Registry::instance().tryFind<app::ChatController>();
    }
    // Call between runs; otherwise a wait for `execute` would be satisfied by the previous run's
    // exchange.
    void resetExchanges() {
        execute = nullptr;
        stream = nullptr;
    }

    FakeService service;
    RecordingEvents events;
    platform::Rx<bool> signedIn = true;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::ScopedClock> scoped;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    app::BuildSettingsObject settings;
    std::shared_ptr<app::HttpHelperImpl> http;
    std::shared_ptr<app::AgentsRepository> repository;
    std::shared_ptr<app::AgentsService> agents;
    std::shared_ptr<app::ChatController> controller;
    std::unique_ptr<platform::NavRoot> root;
    // QPointer turns null when the exchange is destroyed, so the checks in write and finish catch
    // a connection that has gone.
    QPointer<FakeExchange> stream;
    QPointer<FakeExchange> execute;
    std::vector<QByteArray> opening;
    std::optional<FakeResponse> answerAtOnce;
};

}  // namespace chat_testing
