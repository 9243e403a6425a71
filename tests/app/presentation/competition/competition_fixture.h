/*
 * Wires the app's controllers, services and repositories to a fake HTTP service, so a test drives
 * an exam through requests while the server's side is scripted. SetUp() builds the chain and
 * registers its services; the handlers read the script fields when a request arrives, so a changed
 * field acts from the next request on. The start and the answers share served, the number of the
 * last question dealt. startExam() has to run before answer() and waitPhaseNot(), which use the
 * controller it stores. The registry and the theme are shared by the whole process, so TearDown()
 * puts them back.
 */
#pragma once
// The competition against the fake service on a virtual clock: a scripted exam (an attempt, a
// bank of questions dealt one per answer, "a" the right choice, an optional final mark), the
// competition list, the certificate request and image, a session whose flag the test sets, the
// revision outbox, the tools controller that holds the competition, and a navigator offscreen.

#include "app/data/repositories/revision.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/competition/controllers/competition_exam.controller.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace competition_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;
using testing_support::TestAuth;

// Question `id` with root 100 + id (or none) and `choices` choices "a", "b", ...
inline QJsonObject examQuestion(int id, int choices = 4, bool withRoot = true) {
    QJsonArray list;
    for (int i = 0; i < choices; ++i)
        list.append(QJsonObject{{"id", QString(QChar('a' + i))}, {"text", QStringLiteral("الخيار %1").arg(i + 1)}});
    QJsonObject q{{"id", id}, {"questionText", QStringLiteral("ما معنى الجذر في السؤال %1؟").arg(id)}, {"choices", list}};
    // Without a root the key is left out, not sent as null. Question 2 has root 102.
    if (withRoot) q.insert("rootId", 100 + id);
    return q;
}

// The roots list gets total entries, so it agrees with the total under progress. The last exam and
// the certificate are left out when not given; topic 7 with a mark gets attempt 507.
inline QJsonObject topicJson(qint64 id, const QString& title, int learned, int total, std::optional<int> mark = std::nullopt,
                             std::optional<QJsonObject> certificate = std::nullopt) {
    QJsonArray roots;
    for (int i = 0; i < total; ++i) roots.append(QStringLiteral("جذر%1").arg(i));
    QJsonObject t{{"id", id}, {"topic", title}, {"roots", roots}, {"progress", QJsonObject{{"learned", learned}, {"total", total}}}};
    if (mark) t.insert("last_exam", QJsonObject{{"attemptId", 500 + id}, {"mark", *mark}});
    if (certificate) t.insert("certificate", *certificate);
    return t;
}

inline QJsonObject certificate(const QString& id, const QString& name = QStringLiteral("سارة أحمد"),
                               std::optional<QString> date = std::nullopt, bool news = false, bool publish = false) {
    QJsonObject c{{"id", id}, {"name", name}, {"receive_news", news}, {"publish_achievements", publish}};
    if (date) c.insert("date", *date);
    return c;
}

class CompetitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = platform::Registry::instance();
        r.reset();
        // The clock is swapped before the rest is built, so that nothing created below starts on
        // real time.
        clockGuard = std::make_unique<platform::ScopedClock>(clock);
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().install();
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        eventsRepository = std::make_unique<EventsRepository>(http.get());
        events = std::make_unique<EventsService>(eventsRepository.get());
        r.put(std::make_shared<AnalyticsService>(events.get()));
        topics = std::make_unique<TopicRepository>(http.get());
        auto rootIndex = std::make_shared<RootIndexService>(nullptr, topics.get());
        r.put(rootIndex);
        competitions = std::make_shared<CompetitionService>(rootIndex);
        r.put<CompetitionService>(competitions);
        auth = std::make_shared<TestAuth>();
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        outboxKv = std::make_shared<testing_support::MemoryStorageProvider>();
        outbox = std::make_shared<RevisionOutboxService>(std::make_shared<RevisionRepository>(http), outboxKv);
        r.put<RevisionOutboxService>(outbox);
        tools = std::make_shared<ToolsController>(competitions, std::static_pointer_cast<AuthService>(auth));
        r.put<ToolsController>(tools);
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 800);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        serveExam();
        service.on("POST", "/v2/revision/events", [](const FakeRequest& req) {
            QJsonArray results;
            for (const QJsonValue& e : req.jsonObject().value("events").toArray())
                results.append(QJsonObject{{"id", e.toObject().value("id")}, {"applied", true}});
            return FakeResponse::json(QJsonObject{{"accepted", results.size()}, {"results", results}});
        });
        service.on("GET", "/v2/competitions", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", competitionJson}}); });
    }
    void TearDown() override {
        // Order matters: the exam is closed first, then the pages go while their services are
        // still registered, and the virtual clock goes last, so that nothing torn down before it
        // meets real time.
        if (exam) exam->closeNow();
        exam.reset();
        navtest::settle();
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        AppTheme::instance().transitionMs = 200;
        clockGuard.reset();
    }

    // The scripted exam: every answer gets the next question while the bank lasts; "a" is right.
    void serveExam() {
        service.on("POST", "/v2/competitions/start", [this](const FakeRequest&) {
            // A refused start returns before starts is raised, so it uses up no attempt id.
            if (startFails) return FakeResponse::json(QJsonObject{{"message", "الخدمة غير متاحة"}}, 500);
            ++starts;
            served = answeredAtStart;
            // Start n takes entry n - 1 of attemptIds, and past the end the last entry is
            // repeated: with {41, 41, 42} a fourth start gets 42 again.
            QJsonObject reply{{"attemptId", attemptIds.value(starts - 1, attemptIds.last())},
                              {"answeredCount", answeredAtStart},
                              {"totalQuestions", reportTotal ? bank : 0}};
            // Resuming after 3 answers sets served to 3 and deals question 4. With no question
            // left the reply has none, and the message goes in only then.
            if (bank > served) reply.insert("question", examQuestion(++served, choiceCount));
            else if (!startMessage.isEmpty()) reply.insert("message", startMessage);
            return FakeResponse::json(reply);
        });
        service.on("POST", "/v2/competitions/*", [this](const FakeRequest& req) {
            if (!req.rawPath.endsWith("/answers")) return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
            if (answerFails) return FakeResponse::json(QJsonObject{{"message", "رفض الخادم الإجابة"}}, 500);
            const bool right = req.jsonObject().value("selectedChoice").toString() == "a";
            QJsonObject answer{{"questionId", req.jsonObject().value("questionId")}, {"isCorrect", right}};
            if (namesRightChoice) answer.insert("correctChoice", "a");
            // The number of the question being answered is also the count of answers so far, so it
            // is taken before served moves on. The first answer to a bank of 5 reports 1 and deals
            // question 2; read after that step, the count would be 2.
            const int answered = served;
            QJsonObject reply{{"answer", answer}, {"answeredCount", answered}, {"totalQuestions", reportTotal ? bank : 0}};
            if (served < bank) reply.insert("nextQuestion", examQuestion(++served, choiceCount));
            else if (finalMark) reply.insert("mark", *finalMark);
            return FakeResponse::json(reply);
        });
    }

    // Calls onInit() by hand, as no page does it here. The wait ends at an error as well, so the
    // caller has to check the phase. The returned pointer and exam share one controller, and a
    // second call replaces exam without calling closeNow() on the old one, so close that first.
    std::shared_ptr<CompetitionExamController> startExam(qint64 topic = 7) {
        exam = std::make_shared<CompetitionExamController>(topic, &clock);
        exam->onInit();
        waitPhaseNot(CompetitionExamPhase::loading);
        return exam;
    }
    void waitPhaseNot(CompetitionExamPhase p) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return exam->phase.peek() != p; }));
        navtest::settle();
    }
    // Needs the questioning phase with the last reveal cleared: during a reveal the tap is ignored
    // and the wait ends at once on the old verdict. Call advanceQuestion() between two answers.
    void answer(const QString& choice) {
        exam->tapChoice(choice);
        EXPECT_TRUE(FakeService::waitUntil(
            [&] { return exam->reveal.peek().has_value() || exam->phase.peek() == CompetitionExamPhase::error; }));
        navtest::settle();
    }
    void seconds(int n) {
        // Steps of one second with the events run in between let the exam's clock tick along; a
        // single jump of n seconds would test a late tick instead.
        for (int i = 0; i < n; ++i) {
            clock.advance(1000);
            QCoreApplication::processEvents();
        }
    }
    QList<FakeRequest> answerRequests() const {
        QList<FakeRequest> out;
        for (const FakeRequest& r : service.requests())
            if (r.method == "POST" && r.rawPath.endsWith("/answers")) out << r;
        return out;
    }
    // Joins the events of several requests into one list, so a test need not know how the outbox
    // batched them.
    QList<QJsonObject> postedRevisionEvents() const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/revision/events"))
            for (const QJsonValue& e : r.jsonObject().value("events").toArray()) out << e.toObject();
        return out;
    }
    // Reading uses the messages up: each bar is closed to bring up the next, and a second call
    // finds none of them again.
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
    void holdCompetition(QJsonArray topicList, const QString& name = QStringLiteral("مسابقة رمضان")) {
        competitionJson = QJsonObject{{"name", name}, {"topics", topicList}};
        runTask(competitions->loadCompetition());
    }

    // The order of the fields matters, as they are destroyed from last to first. The http helper
    // is given a plain pointer to storage, and the events and topic repositories plain pointers to
    // the helper, so each of them has to stand below what it points to.
    platform::VirtualClock clock;
    std::unique_ptr<platform::ScopedClock> clockGuard;
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<HttpHelperImpl> http;
    std::unique_ptr<EventsRepository> eventsRepository;
    std::unique_ptr<EventsService> events;
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<TestAuth> auth;
    std::shared_ptr<testing_support::MemoryStorageProvider> outboxKv;
    std::shared_ptr<RevisionOutboxService> outbox;
    std::shared_ptr<CompetitionService> competitions;
    std::shared_ptr<ToolsController> tools;
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<CompetitionExamController> exam;
    QJsonObject competitionJson;
    // The script.
    int bank = 5;
    int served = 0;
    int answeredAtStart = 0;
    int choiceCount = 4;
    int starts = 0;
    // Must not be empty, since last() is taken at each start that succeeds.
    QList<int> attemptIds{41};
    bool reportTotal = true;
    bool namesRightChoice = true;
    bool startFails = false;
    bool answerFails = false;
    QString startMessage;
    // Empty means that the reply has no mark and the controller works it out from its counts.
    std::optional<int> finalMark;
};

}  // namespace competition_testing
