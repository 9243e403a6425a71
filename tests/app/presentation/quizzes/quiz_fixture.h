#pragma once
// A quiz against the fake service: a bank of questions the service deals one at a time (each
// answer's reply carries the next one while the bank lasts), the learner's session and progress,
// the revision outbox and the analytics events, all on a virtual clock.

#include "app/data/repositories/root_questions.repository.h"
#include "app/data/services/root_questions.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/quizzes/controllers/quizzes.controller.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include <QJsonArray>

namespace quiz_testing {

using namespace app;
using namespace journey_testing;

// A question with root id 10 + id and choices "a" (right) to the count's letter.
inline QJsonObject questionJson(int id, int choices = 4, bool withRoot = true) {
    QJsonArray list;
    for (int i = 0; i < choices; ++i)
        list.append(QJsonObject{{"id", QString(QChar('a' + i))}, {"text", QStringLiteral("خيار %1").arg(i + 1)}});
    QJsonObject q{{"id", id}, {"questionText", QStringLiteral("ما معنى الجذر رقم %1؟").arg(id)}, {"choices", list}};
    if (withRoot) q.insert("rootId", 10 + id);
    return q;
}

class QuizTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped()) return;
        clockGuard = std::make_unique<platform::ScopedClock>(clock);
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().install();
        questionsRepository = std::make_shared<RootQuestionsRepository>(learningHttp.get());
        questions = std::make_shared<RootQuestionsService>(questionsRepository);
        platform::Registry::instance().put<RootQuestionsService>(questions);
        service.on("GET", "/v2/root-questions/next", [this](const FakeRequest&) {
            if (nextFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            if (served >= bank) return FakeResponse::json(QJsonObject{{"message", "no questions"}});
            return FakeResponse::json(QJsonObject{{"question", questionJson(++served, choiceCount)}});
        });
        service.on("POST", "/v2/root-questions/*", [this](const FakeRequest& req) {
            if (answerFails) return FakeResponse::json(QJsonObject{{"message", "answer refused"}}, 500);
            const bool right = req.jsonObject().value("selectedChoice").toString() == "a";
            QJsonObject reply{{"isCorrect", right}};
            if (namesRightChoice) reply.insert("correctChoice", "a");
            if (served < bank) reply.insert("nextQuestion", questionJson(++served, choiceCount));
            return FakeResponse::json(reply);
        });
    }
    void TearDown() override {
        if (quiz) quiz->closeNow();
        quiz.reset();
        platform::Registry::instance().remove<RootQuestionsService>({}, true);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().transitionMs = 200;
        clockGuard.reset();
        JourneyTest::TearDown();
    }

    // A quiz started with these settings (none: the route carried nothing), its first fetch done.
    std::shared_ptr<QuizzesController> startQuiz(std::optional<QuizSettings> settings = std::nullopt) {
        quiz = std::make_shared<QuizzesController>(questions, learning,
                                                   settings ? QVariant::fromValue(*settings) : QVariant(), &clock);
        quiz->onInit();
        waitPhaseNot(QuizPhase::loading);
        return quiz;
    }
    void waitPhaseNot(QuizPhase p) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return quiz->phase.peek() != p; }));
        navtest::settle();
    }
    // Picks a choice and waits for the verdict.
    void answer(const QString& choice) {
        quiz->tapChoice(choice);
        EXPECT_TRUE(FakeService::waitUntil([&] { return quiz->answerResult.peek().has_value() || quiz->phase.peek() == QuizPhase::error; }));
        navtest::settle();
    }
    // Moves the quiz clock on, a second at a time.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000);
            QCoreApplication::processEvents();
        }
    }
    platform::VirtualClock clock;
    std::unique_ptr<platform::ScopedClock> clockGuard;
    std::shared_ptr<RootQuestionsRepository> questionsRepository;
    std::shared_ptr<RootQuestionsService> questions;
    std::shared_ptr<QuizzesController> quiz;
    int bank = 50;
    int served = 0;
    int choiceCount = 4;
    bool nextFails = false;
    bool answerFails = false;
    bool namesRightChoice = true;
};

}  // namespace quiz_testing
