// Whole quizzes against the fake service on a virtual clock: the question limit, the time
// limit, a service that runs out, a manual end, the events and their properties, revision
// events only for a signed-in user, the retry's numbering and the empty rule at the data's
// root count.
#include <map>

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/root_pool.service.h"
#include "tests/app/presentation/quizzes/quiz_fixture.h"
#include "test_dirs.h"

using namespace quiz_testing;

namespace {

// Each argument left out stays absent, which the quiz takes as "no such limit":
// limits(std::nullopt, 180) gives a timed quiz with any number of questions and no topic.
QuizSettings limits(std::optional<int> count, std::optional<qint64> seconds = std::nullopt,
                    std::optional<qint64> topic = std::nullopt, std::optional<QString> name = std::nullopt) {
    return QuizSettings{count, seconds, topic, name};
}

// Started without settings, the controller gets an invalid QVariant and has to fall back to a quiz
// with no limits and no topic instead of failing on it.
TEST_F(QuizTest, AnOpenRandomQuizSendsAStartWithoutPropertiesAndNoTopic) {
    auto q = startQuiz();
    EXPECT_EQ(q->phase.peek(), QuizPhase::questioning);
    EXPECT_EQ(q->questionNumber.peek(), 1);
    EXPECT_FALSE(q->settings.questionLimit);
    EXPECT_FALSE(q->settings.timeLimitSeconds);
    EXPECT_EQ(q->formattedTime(), "00:00");
    answer("b");
    q->advanceQuestion();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("quiz_started").isEmpty(); }));
    // An absent limit or topic must be left out of the event altogether, so the properties are an
    // empty object.
    EXPECT_TRUE(eventsNamed("quiz_started")[0].isEmpty());
    for (const FakeRequest& r : service.requests())
        if (r.rawPath.startsWith("/v2/root-questions")) { EXPECT_FALSE(r.query().hasQueryItem("topicId")) << r.rawPath.constData(); }
}

TEST_F(QuizTest, TheTenthAnswerEndsATenQuestionQuizAtItsAdvanceThoughANextQuestionCame) {
    auto q = startQuiz(limits(10, std::nullopt, 7, QStringLiteral("الصلاة")));
    ASSERT_EQ(q->phase.peek(), QuizPhase::questioning);
    // Questions 3, 6 and 9 get the wrong choice "c" and the other seven get "a", which gives the 7
    // right and 3 wrong expected below.
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(q->questionNumber.peek(), i);
        answer(i % 3 == 0 ? "c" : "a");
        EXPECT_EQ(q->phase.peek(), QuizPhase::revealingResult);
        // The tenth advance is held back so that the state between the last verdict and the end
        // can be checked first.
        if (i < 10) q->advanceQuestion();
    }
    // The bank holds 50, so the tenth reply still carried question 11. The end that follows can
    // therefore only come from the limit, not from a service that ran dry.
    EXPECT_TRUE(q->pendingNextQuestion().has_value());
    q->advanceQuestion();
    EXPECT_EQ(q->phase.peek(), QuizPhase::summary);
    EXPECT_EQ(q->endReason.peek(), QuizEndReason::reachedLimit);
    EXPECT_EQ(q->correctCount.peek(), 7);
    EXPECT_EQ(q->incorrectCount.peek(), 3);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("quiz_completed").isEmpty() && eventsNamed("quiz_answered").size() == 10; }));
    const QJsonObject started = eventsNamed("quiz_started")[0];
    EXPECT_EQ(started.value("question_type").toString(), "الصلاة");
    EXPECT_EQ(started.value("question_count").toVariant().toInt(), 10);
    // Each event is its own request, so the service may receive them in any order: each
    // question is answered once, with its own verdict.
    std::map<int, bool> verdicts;
    for (const QJsonObject& a : eventsNamed("quiz_answered"))
        EXPECT_TRUE(verdicts.emplace(a.value("question_index").toVariant().toInt(), a.value("is_correct").toVariant().toBool()).second);
    // The size has to be asserted before the loop: verdicts[i] inserts false for a missing key, so
    // a lost event for question 3, 6 or 9 would otherwise pass as a wrong answer.
    ASSERT_EQ(verdicts.size(), 10u);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(verdicts[i], i % 3 != 0) << i;
    const QJsonObject done = eventsNamed("quiz_completed")[0];
    EXPECT_EQ(done.value("correct_count").toVariant().toInt(), 7);
    EXPECT_EQ(done.value("incorrect_count").toVariant().toInt(), 3);
    EXPECT_EQ(done.value("end_reason").toString(), "reachedLimit");
    // Every request of a topic quiz names the topic.
    int asked = 0;
    for (const FakeRequest& r : service.requests())
        if (r.rawPath.startsWith("/v2/root-questions")) {
            ++asked;
            EXPECT_EQ(r.query().queryItemValue("topicId"), "7");
        }
    // One GET for the first question and ten POSTed answers. Questions 2 to 11 arrive inside the
    // answers' replies, so advancing makes no further request.
    EXPECT_EQ(asked, 11);
    // The progress is fetched afresh at the end.
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/progress") >= 1; }));
}

TEST_F(QuizTest, AThreeMinuteLimitEndsAtTheFirstTickFromTheLimitWithTheClockCountingDown) {
    auto q = startQuiz(limits(std::nullopt, 180));
    EXPECT_EQ(q->formattedRemaining(), "03:00");
    // 75 of 180 seconds leaves 105, shown as 01:45, while the elapsed text counts up to 01:15.
    seconds(75);
    EXPECT_EQ(q->countdown.elapsedSeconds.peek(), 75);
    EXPECT_EQ(q->formattedTime(), "01:15");
    EXPECT_EQ(q->formattedRemaining(), "01:45");
    answer("a");
    // 75 + 104 = 179 seconds, one short of the limit. The verdict is still on show because nothing
    // here calls advanceQuestion.
    seconds(104);
    EXPECT_EQ(q->phase.peek(), QuizPhase::revealingResult);
    // The 180th second ends the quiz even in the middle of a reveal, without waiting for the
    // advance.
    seconds(1);
    EXPECT_EQ(q->phase.peek(), QuizPhase::summary);
    EXPECT_EQ(q->endReason.peek(), QuizEndReason::timeUp);
    EXPECT_EQ(q->formattedRemaining(), "00:00");
    EXPECT_FALSE(q->countdown.isRunning());
    seconds(5);
    EXPECT_EQ(q->countdown.elapsedSeconds.peek(), 180);  // the clock stopped with the quiz
    q->advanceQuestion();                       // the reveal's advance after the end does nothing
    EXPECT_EQ(q->phase.peek(), QuizPhase::summary);
    // A confirmed end in the same second: still one completion, with the first reason.
    q->requestEndSession();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("quiz_completed").isEmpty(); }));
    // The result is ignored on purpose: running into the timeout is the good outcome. The wait
    // only gives a wrongly sent second event time to arrive before the count is checked.
    FakeService::waitUntil([&] { return eventsNamed("quiz_completed").size() > 1; }, 300);
    ASSERT_EQ(eventsNamed("quiz_completed").size(), 1);
    EXPECT_EQ(eventsNamed("quiz_completed")[0].value("end_reason").toString(), "timeUp");
    EXPECT_EQ(eventsNamed("quiz_completed")[0].value("duration_seconds").toVariant().toInt(), 180);
}

// With a bank of three, the third answer's reply carries no next question. Limit 3 is then reached
// at the very moment the service runs out, and the limit must win; limit 5 is never reached, so
// the quiz is exhausted.
TEST_F(QuizTest, AServiceThatRunsOutEndsTheQuizAsExhaustedButTheLimitComesFirst) {
    const struct {
        std::optional<int> limit;
        QuizEndReason reason;
    } cases[] = {{std::nullopt, QuizEndReason::exhausted}, {3, QuizEndReason::reachedLimit}, {5, QuizEndReason::exhausted}};
    for (const auto& c : cases) {
        // The fake service's counter outlives a quiz. Without the reset the second pass would find
        // served equal to bank and get no question at all.
        served = 0;
        bank = 3;
        auto q = startQuiz(limits(c.limit));
        for (int i = 0; i < 3; ++i) {
            answer("a");
            q->advanceQuestion();
        }
        // Read straight after the last advance with no wait: with no question pending, the advance
        // itself must end the quiz.
        EXPECT_EQ(q->phase.peek(), QuizPhase::summary);
        EXPECT_EQ(q->endReason.peek(), c.reason);
        EXPECT_EQ(q->correctCount.peek(), 3);
        // TearDown closes only the quiz the fixture holds last, so each pass closes its own.
        q->closeNow();
    }
}

TEST_F(QuizTest, AManualEndFromAnyPhaseLeadsToTheSummaryOnce) {
    auto q = startQuiz();
    seconds(12);
    q->requestEndSession();
    EXPECT_EQ(q->phase.peek(), QuizPhase::summary);
    EXPECT_EQ(q->endReason.peek(), QuizEndReason::manual);
    // A repeated request in the summary must change nothing; the count of completions below would
    // show a second one.
    q->requestEndSession();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("quiz_completed").isEmpty(); }));
    FakeService::waitUntil([&] { return eventsNamed("quiz_completed").size() > 1; }, 300);
    EXPECT_EQ(eventsNamed("quiz_completed").size(), 1);
    EXPECT_EQ(eventsNamed("quiz_completed")[0].value("duration_seconds").toVariant().toInt(), 12);
    EXPECT_EQ(eventsNamed("quiz_completed")[0].value("end_reason").toString(), "manual");

    // The same quiz again from zero: same settings, no second start.
    q->restartSession();
    // The wait ends on any phase other than loading, error included, so it is the next check that
    // proves a question came.
    waitPhaseNot(QuizPhase::loading);
    EXPECT_EQ(q->phase.peek(), QuizPhase::questioning);
    EXPECT_EQ(q->correctCount.peek() + q->incorrectCount.peek(), 0);
    EXPECT_EQ(q->countdown.elapsedSeconds.peek(), 0);
    EXPECT_EQ(q->questionNumber.peek(), 1);
    // The reason reads manual while a quiz is running, so it does not tell whether the quiz has
    // ended. Only the phase does.
    EXPECT_EQ(q->endReason.peek(), QuizEndReason::manual);
    // The manual end stopped the clock, so this shows that the restart set it going again and not
    // just back to zero.
    seconds(2);
    EXPECT_EQ(q->countdown.elapsedSeconds.peek(), 2);
    EXPECT_EQ(eventsNamed("quiz_started").size(), 1);
}

TEST_F(QuizTest, RevisionEventsAreQueuedOnlyForASignedInUserAndSentWhenTheQuizEnds) {
    // Signed out: the answers count, "quiz_answered" goes, the outbox stays empty.
    auto q = startQuiz();
    answer("a");
    EXPECT_EQ(q->correctCount.peek(), 1);
    EXPECT_TRUE(outbox->queue().isEmpty());
    ASSERT_TRUE(FakeService::waitUntil([&] { return eventsNamed("quiz_answered").size() == 1; }));
    EXPECT_TRUE(eventsNamed("quiz_answered")[0].value("is_correct").toVariant().toBool());
    EXPECT_EQ(eventsNamed("quiz_answered")[0].value("question_index").toVariant().toInt(), 1);
    q->closeNow();

    auth->signIn(77);
    // Dealing starts over at question 1, whose root id is 10 + 1 = 11; the ids checked below
    // depend on it.
    served = 0;
    q = startQuiz();
    answer("b");  // wrong, on question 1 of root id 11
    q->advanceQuestion();
    answer("a");  // right, on question 2 of root id 12
    ASSERT_EQ(outbox->queue().size(), 2);
    // The outbox keeps the order of the answers, so the wrong one comes first. A wrong answer is
    // graded 1 and a right one 3.
    const RevisionEvent wrong = outbox->queue()[0], right = outbox->queue()[1];
    EXPECT_EQ(wrong.kind, RevisionEventKind::quiz);
    EXPECT_EQ(wrong.modality, RevisionModality::mcq);
    EXPECT_EQ(wrong.rootId, 11);
    EXPECT_EQ(wrong.grade, 1);
    EXPECT_EQ(wrong.userId, 77);
    EXPECT_EQ(right.rootId, 12);
    EXPECT_EQ(right.grade, 3);
    EXPECT_EQ(service.count("POST", "/v2/revision/events"), 0);  // left in the outbox until the end
    // This moves on to a third question that is left unanswered. Ending there must add no event
    // for it, so exactly two are posted.
    q->advanceQuestion();
    q->requestEndSession();
    ASSERT_TRUE(FakeService::waitUntil([&] { return postedEvents().size() == 2; }));
    EXPECT_EQ(postedEvents()[0].value("kind").toString(), "quiz");
    EXPECT_EQ(postedEvents()[0].value("modality").toString(), "mcq");
}

TEST_F(QuizTest, AQuestionWithoutARootIdCountsWithoutARevisionEvent) {
    auth->signIn();
    // Takes over from the fixture's handler for this path, which gives every question a root id.
    service.on("GET", "/v2/root-questions/next", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"question", questionJson(1, 4, /*withRoot=*/false)}});
    });
    auto q = startQuiz();
    answer("a");
    EXPECT_EQ(q->correctCount.peek(), 1);
    // The user is signed in here, so the missing root id is the only thing that keeps the outbox
    // empty.
    EXPECT_TRUE(outbox->queue().isEmpty());
}

TEST_F(QuizTest, ARetryAfterAFailedAnswerKeepsTheCountsAndNumbersOnFromThem) {
    auto q = startQuiz();
    // Four right and one wrong, which brings up question 6.
    for (const char* choice : {"a", "a", "b", "a", "a"}) {
        answer(choice);
        q->advanceQuestion();
    }
    ASSERT_EQ(q->questionNumber.peek(), 6);
    answerFails = true;
    // No verdict will come from a refused answer; answer() returns because it also accepts the
    // error phase. The choice is the right one, yet neither count may move.
    answer("a");
    EXPECT_EQ(q->phase.peek(), QuizPhase::error);
    EXPECT_EQ(q->errorMessage.peek(), "answer refused");
    EXPECT_EQ(q->correctCount.peek(), 4);
    EXPECT_EQ(q->incorrectCount.peek(), 1);
    seconds(3);  // the clock runs on in the error state, no time limit can end it there
    answerFails = false;
    // The retry asks for a fresh question. The service has dealt six and the refused answer dealt
    // none, so question id 7 comes back under number 6, that is five answers given plus one.
    q->retryFetch();
    waitPhaseNot(QuizPhase::loading);
    EXPECT_EQ(q->phase.peek(), QuizPhase::questioning);
    EXPECT_EQ(q->correctCount.peek(), 4);
    EXPECT_EQ(q->incorrectCount.peek(), 1);
    // Not "1" again: the counter goes on from the answers given.
    EXPECT_EQ(q->questionNumber.peek(), 6);
    // Unlike restartSession, a retry leaves the elapsed time as it is.
    EXPECT_EQ(q->countdown.elapsedSeconds.peek(), 3);
}

TEST_F(QuizTest, AFailedFirstFetchShowsTheFailuresMessageAndARetryRecovers) {
    nextFails = true;
    auto q = startQuiz(limits(std::nullopt, 180));
    EXPECT_EQ(q->phase.peek(), QuizPhase::error);
    EXPECT_EQ(q->errorMessage.peek(), "down");
    seconds(200);  // a time limit never ends a quiz in the error state
    EXPECT_EQ(q->phase.peek(), QuizPhase::error);
    nextFails = false;
    q->retryFetch();
    waitPhaseNot(QuizPhase::loading);
    // 200 seconds are already past the limit of 180, yet the new question is shown: the limit is
    // applied on a tick, not when a question arrives.
    EXPECT_EQ(q->phase.peek(), QuizPhase::questioning);
    seconds(1);  // the limit passed meanwhile: the first tick with a question ends it
    EXPECT_EQ(q->endReason.peek(), QuizEndReason::timeUp);
}

TEST_F(QuizTest, NoQuestionAtTheDatasRootCountMeansNothingIsLeftElseLearnMore) {
    // The shipped seed's roots as the learner's progress: all of them, then one fewer.
    RootPoolService pool((testdirs::data() + QStringLiteral("/")) + QLatin1String(RootPoolService::kNonQuranicAsset));
    ASSERT_TRUE(runTask(pool.ensureLoaded()));
    QStringList keys(pool.keys()->cbegin(), pool.keys()->cend());
    // The rule compares the learner's progress with this constant. If the shipped data had another
    // number of roots, the cases below would not sit on the boundary they are meant to test.
    ASSERT_EQ(keys.size(), kQuranicRootCount);
    // An empty bank makes the first fetch succeed without a question, which leads to the empty
    // phase and not to the error phase.
    bank = 0;
    // The last case has every row in place but the progress request fails. With the count unknown,
    // the quiz must not claim that nothing is left.
    const struct {
        qsizetype entries;
        int status;
        QuizEmptyKind kind;
    } cases[] = {{keys.size(), 200, QuizEmptyKind::noMoreQuestions},
                 {keys.size() - 1, 200, QuizEmptyKind::learnMoreRoots},
                 {keys.size(), 500, QuizEmptyKind::learnMoreRoots}};
    for (const auto& c : cases) {
        progressRows = {};
        for (qsizetype i = 0; i < c.entries; ++i) progressRows.append(QJsonObject{{"root", keys[i]}, {"level", 3}});
        // The case is captured by value because the handler stays registered after this pass of
        // the loop, while progressRows is read through the fixture at request time.
        service.on("GET", "/v2/progress", [this, c](const FakeRequest&) {
            if (c.status != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, c.status);
            return FakeResponse::json(QJsonObject{{"data", progressRows}});
        });
        // The learning service is shared by the passes, so progress kept from the one before is
        // dropped to make this quiz judge by its own rows.
        learning->progress = std::nullopt;
        auto q = startQuiz();
        EXPECT_EQ(q->phase.peek(), QuizPhase::empty);
        EXPECT_EQ(q->emptyKind.peek(), c.kind) << c.entries << " entries, status " << c.status;
        q->closeNow();
    }
}

// 3725 seconds are 62 minutes and 5 seconds, shown as 62:05 with no hours part, and a negative
// time is held at 00:00.
TEST(QuizTime, MinutesAreNeverCappedAndSecondsHaveTwoDigits) {
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{0, "00:00"}, {9, "00:09"}, {75, "01:15"}, {600, "10:00"}, {3725, "62:05"}, {-4, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(formatQuizTime(c.seconds), c.text) << c.seconds;
    // These names are what the completion event sends as end_reason, so renaming one changes the
    // analytics data.
    EXPECT_EQ(quizEndReasonName(QuizEndReason::reachedLimit), "reachedLimit");
    EXPECT_EQ(quizEndReasonName(QuizEndReason::timeUp), "timeUp");
}

}  // namespace
