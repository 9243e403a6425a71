// Whole exams against the fake service on a virtual clock: the marks of 4 of 5, 159 of 200, 3 of
// 4 and a server mark of 79; the tap rule, the finish rule, the clock, one revision event per
// answer and the flush at the end, the errors, retry (a new attempt restarts the counts) and
// restart.
#include "tests/app/presentation/competition/competition_fixture.h"

using namespace competition_testing;

namespace {

// The mark is the rounded share of right answers, so 159 of 200 is 79.5 and passes as 80, while 3
// of 4 is 75 and fails. A mark sent by the service wins over the counts: the last case answers 4
// of 4 right, yet 79 is the mark and the exam is failed.
TEST_F(CompetitionTest, ExamMarksGoToTheSummaryWithThePassMarkAt80) {
    const struct {
        int bank;
        int right;
        std::optional<int> serverMark;
        qint64 mark;
        bool passed;
    } cases[] = {{5, 4, std::nullopt, 80, true},
                 {200, 159, std::nullopt, 80, true},
                 {4, 3, std::nullopt, 75, false},
                 {4, 4, 79, 79, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " of " << c.bank);
        bank = c.bank;
        finalMark = c.serverMark;
        auto e = startExam();
        ASSERT_EQ(e->phase.peek(), CompetitionExamPhase::questioning);
        for (int i = 0; i < c.bank; ++i) {
            ASSERT_EQ(e->questionNumber(), i + 1);
            answer(i < c.right ? "a" : "b");
            ASSERT_EQ(e->phase.peek(), CompetitionExamPhase::revealingResult);
            e->advanceQuestion();
        }
        EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::summary);
        EXPECT_EQ(e->correctCount.peek(), c.right);
        EXPECT_EQ(e->wrongCount.peek(), c.bank - c.right);
        EXPECT_EQ(e->finalMark(), c.mark);
        EXPECT_EQ(e->passed(), c.passed);
        EXPECT_FALSE(e->countdown.isRunning());
        // exam and e are the same controller. It is closed before the next case builds another,
        // and the request log is emptied so that the cases do not add up.
        exam->closeNow();
        exam.reset();
        service.clearRequests();
    }
}

TEST_F(CompetitionTest, TheStartAndEveryAnswerGoToTheirAddressesWithTheirParametersAndBody) {
    bank = 2;
    auto e = startExam(7);
    const QList<FakeRequest> starts = service.requests("POST", "/v2/competitions/start");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].query().queryItemValue("topicId"), "7");
    EXPECT_TRUE(starts[0].body.isEmpty());
    EXPECT_EQ(e->attemptId(), 41);
    answer("c");
    const QList<FakeRequest> answers = answerRequests();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].rawPath, "/v2/competitions/41/answers");
    EXPECT_EQ(answers[0].query().queryItemValue("attemptId"), "41");
    EXPECT_EQ(answers[0].query().queryItemValue("topicId"), "7");
    // The body is compared as text, so the order of the keys and the compact form count too:
    // questionId comes before selectedChoice because QJsonObject keeps its keys sorted.
    EXPECT_EQ(answers[0].body, R"({"questionId":1,"selectedChoice":"c"})");
}

TEST_F(CompetitionTest, TapsCountOnlyWhileAQuestionIsAskedAndTheRevealNamesTheRightChoice) {
    bank = 3;
    auto e = startExam();
    // tapChoice() is called directly because answer() waits for the verdict and would skip the
    // moment between tap and reply that is tested here.
    e->tapChoice("b");
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::revealingResult);
    EXPECT_EQ(e->selectedChoice.peek(), "b");
    // The reply is read by the event loop, which has not run since the tap, so no verdict can be
    // there yet.
    EXPECT_FALSE(e->reveal.peek());
    e->tapChoice("a");  // during the wait: ignored
    ASSERT_TRUE(FakeService::waitUntil([&] { return e->reveal.peek().has_value(); }));
    navtest::settle();
    EXPECT_EQ(answerRequests().size(), 1);
    EXPECT_EQ(*e->reveal.peek(), (ExamAnswerReveal{false, "a"}));
    EXPECT_EQ(e->wrongCount.peek(), 1);
    e->tapChoice("a");  // during the reveal: ignored
    navtest::settle();
    EXPECT_EQ(answerRequests().size(), 1);
    e->advanceQuestion();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::questioning);
    EXPECT_EQ(e->question.peek()->id, 2);
    EXPECT_TRUE(e->selectedChoice.peek().isEmpty());
    EXPECT_FALSE(e->reveal.peek());
    // Without a named right choice the reveal carries empty text.
    namesRightChoice = false;
    answer("b");
    EXPECT_EQ(*e->reveal.peek(), (ExamAnswerReveal{false, QString()}));
}

TEST_F(CompetitionTest, TheExamEndsWhenTheServerCountsAllAnsweredThoughANextQuestionCame) {
    bank = 4;
    auto e = startExam();
    // The service says 3 questions while it still deals a fourth.
    service.on("POST", "/v2/competitions/*", [this](const FakeRequest&) {
        // Question 1 is already dealt, so served goes 2, 3, 4 over the three answers and the
        // reported count 1, 2, 3. The third reply thus says 3 of 3 and also brings question 4.
        ++served;
        return FakeResponse::json(QJsonObject{{"answer", QJsonObject{{"isCorrect", true}, {"correctChoice", "a"}}},
                                              {"answeredCount", served - 1}, {"totalQuestions", 3}, {"nextQuestion", examQuestion(served)}});
    });
    answer("a");
    e->advanceQuestion();
    answer("a");
    e->advanceQuestion();
    answer("a");
    EXPECT_TRUE(e->finished());
    // The fourth question is held but must not be asked: the counts decide the end, and a rule
    // that looked only for a next question would go on.
    EXPECT_TRUE(e->pendingQuestion().has_value());
    e->advanceQuestion();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::summary);
    // Three right of the 3 the service reports make 100; measured against the bank of 4 it would
    // be 75.
    EXPECT_EQ(e->finalMark(), 100);
}

TEST_F(CompetitionTest, AReplyWithoutATotalKeepsTheEarlierOneAndTheQuestionNumberFollowsTheServer) {
    bank = 10;
    answeredAtStart = 3;
    auto e = startExam();
    EXPECT_EQ(e->totalQuestions.peek(), 10);
    EXPECT_EQ(e->questionNumber(), 4);
    // With this off the replies carry totalQuestions 0, and a 0 must not overwrite the 10 already
    // known.
    reportTotal = false;
    answer("a");
    EXPECT_EQ(e->totalQuestions.peek(), 10);
    EXPECT_EQ(e->answeredCount.peek(), 4);
    e->closeNow();
    exam.reset();
    // Without a known total the number is answered + 1, never capped.
    answeredAtStart = 0;
    auto f = startExam();
    EXPECT_EQ(f->totalQuestions.peek(), 0);
    EXPECT_EQ(f->questionNumber(), 1);
}

TEST_F(CompetitionTest, TheClockCountsWholeSecondsFromTheStopwatchAndStopsAtTheSummary) {
    bank = 1;
    auto e = startExam();
    EXPECT_EQ(e->formattedTime(), "00:00");
    seconds(59);
    EXPECT_EQ(e->formattedTime(), "00:59");
    seconds(1);
    EXPECT_EQ(e->formattedTime(), "01:00");
    // A late tick reads the stopwatch, so it does not drift.
    clock.advance(2500);
    QCoreApplication::processEvents();
    // 60 s and a jump of 2.5 s make 62.5 s, cut to 62. Counting ticks instead would depend on how
    // many of them the single pass of the event loop delivered.
    EXPECT_EQ(e->countdown.elapsedSeconds.peek(), 62);
    answer("a");
    e->advanceQuestion();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::summary);
    seconds(10);
    EXPECT_EQ(e->countdown.elapsedSeconds.peek(), 62);
    // Minutes are not carried into hours and may take three digits: 3725 s is 62 minutes and 5 s,
    // 6000 s is 100 minutes.
    for (const auto& [secs, text] : std::initializer_list<std::pair<qint64, const char*>>{
             {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {3725, "62:05"}, {6000, "100:00"}})
        EXPECT_EQ(formatExamTime(secs), QString::fromLatin1(text));
}

TEST_F(CompetitionTest, ASignedInLearnerGetsOneRevisionEventPerAnswerAndTheOutboxIsFlushedAtTheEnd) {
    auth->signIn(77);
    bank = 3;
    auto e = startExam();
    answer("a");
    e->advanceQuestion();
    answer("b");
    e->advanceQuestion();
    EXPECT_EQ(outbox->pendingCount.peek(), 2);
    EXPECT_TRUE(postedRevisionEvents().isEmpty());  // no flush before the end
    // The last answer of the bank starts the flush by itself: advanceQuestion() is not called
    // again, so the events leave during the reveal and do not wait for the summary.
    answer("a");
    ASSERT_TRUE(FakeService::waitUntil([&] { return postedRevisionEvents().size() == 3; }));
    const QList<QJsonObject> sent = postedRevisionEvents();
    // A right answer is graded 3 and a wrong one 1. The roots checked below are 101 to 103 because
    // question n has root 100 + n.
    const int grades[] = {3, 1, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].value("kind").toString(), "quiz");
        EXPECT_EQ(sent[i].value("modality").toString(), "mcq");
        EXPECT_EQ(sent[i].value("grade").toInt(), grades[i]);
        EXPECT_EQ(sent[i].value("root_id").toInt(), 101 + i) << QJsonDocument(sent[i]).toJson().constData();
    }
}

TEST_F(CompetitionTest, AGuestOrAQuestionWithoutARootMakesNoRevisionEventButTheAnswerCounts) {
    bank = 2;
    auto e = startExam();
    answer("a");
    e->advanceQuestion();
    // Signing in between the answers tests the two conditions apart: the first answer has a root
    // but no learner, the second a learner but no root.
    auth->signIn(77);
    service.on("POST", "/v2/competitions/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"answer", QJsonObject{{"isCorrect", true}}}, {"answeredCount", 2}, {"totalQuestions", 2}});
    });
    e->question = RootQuestion{2, std::nullopt, QStringLiteral("سؤال بلا جذر"), {{"a", "x"}}};
    answer("a");
    EXPECT_EQ(e->correctCount.peek(), 2);
    EXPECT_EQ(outbox->pendingCount.peek(), 0);
}

TEST_F(CompetitionTest, FailuresShowTheirMessageAndAnExamWithoutQuestionsSaysSo) {
    startFails = true;
    auto e = startExam();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::error);
    EXPECT_FALSE(e->errorMessage.peek().isEmpty());
    e->tapChoice("a");
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::error);
    e->closeNow();
    exam.reset();
    startFails = false;
    // An empty bank makes the start succeed with neither question nor message, and the controller
    // falls back on its own text.
    bank = 0;
    auto f = startExam();
    EXPECT_EQ(f->phase.peek(), CompetitionExamPhase::error);
    EXPECT_EQ(f->errorMessage.peek(), "لا توجد أسئلة متاحة لهذا الاختبار حالياً");
    f->closeNow();
    exam.reset();
    // The bank is still 0. The service sends this message only when it deals no question, and then
    // it replaces the fixed text.
    startMessage = QStringLiteral("انتهت المحاولات المتاحة");
    auto g = startExam();
    EXPECT_EQ(g->errorMessage.peek(), startMessage);
}

TEST_F(CompetitionTest, RetryUnderTheSameAttemptKeepsTheCountsAndUnderANewAttemptStartsThemAgain) {
    bank = 5;
    // One id is used up by each start that succeeds: the first start and the first retry get 41,
    // the second retry gets 42.
    attemptIds = {41, 41, 42};
    auto e = startExam();
    answer("a");
    e->advanceQuestion();
    answer("b");
    e->advanceQuestion();
    answerFails = true;
    answer("a");
    ASSERT_EQ(e->phase.peek(), CompetitionExamPhase::error);
    EXPECT_EQ(e->correctCount.peek(), 1);
    EXPECT_EQ(e->wrongCount.peek(), 1);
    answerFails = false;
    // The service has to remember the two answers it accepted, so that the retry resumes at
    // question 3.
    answeredAtStart = 2;
    runTask(e->retry());
    navtest::settle();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::questioning);
    EXPECT_EQ(e->attemptId(), 41);
    EXPECT_EQ(e->correctCount.peek(), 1);
    EXPECT_EQ(e->wrongCount.peek(), 1);
    EXPECT_EQ(e->questionNumber(), 3);
    // The next failure's retry opens attempt 42: its mark must not count attempt 41's answers.
    answerFails = true;
    answer("a");
    answerFails = false;
    answeredAtStart = 0;
    runTask(e->retry());
    navtest::settle();
    EXPECT_EQ(e->attemptId(), 42);
    EXPECT_EQ(e->correctCount.peek(), 0);
    EXPECT_EQ(e->wrongCount.peek(), 0);
    // Four of 5 right make 80. Counts left over from attempt 41 would add one right and one wrong
    // answer and change the mark.
    for (int i = 0; i < 5; ++i) {
        answer(i < 4 ? "a" : "b");
        e->advanceQuestion();
    }
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::summary);
    EXPECT_EQ(e->finalMark(), 80);
    EXPECT_EQ(answerRequests().last().rawPath, "/v2/competitions/42/answers");
}

TEST_F(CompetitionTest, RestartAfterTheSummaryZeroesTheRunAndTheClock) {
    bank = 1;
    finalMark = 100;
    auto e = startExam();
    seconds(5);
    answer("a");
    e->advanceQuestion();
    ASSERT_EQ(e->phase.peek(), CompetitionExamPhase::summary);
    EXPECT_EQ(e->serverMark.peek(), 100);
    // restart() resets the run before the new start is answered, so the checks up to
    // waitPhaseNot() see the zeroed state while the request is on its way.
    e->restart();
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::loading);
    EXPECT_EQ(e->correctCount.peek(), 0);
    EXPECT_EQ(e->countdown.elapsedSeconds.peek(), 0);
    EXPECT_FALSE(e->serverMark.peek());
    EXPECT_EQ(e->attemptId(), 0);
    waitPhaseNot(CompetitionExamPhase::loading);
    EXPECT_EQ(e->phase.peek(), CompetitionExamPhase::questioning);
    EXPECT_TRUE(e->countdown.isRunning());
    // Two seconds show as 00:02 and not 00:07: the 5 s of the first run are gone.
    seconds(2);
    EXPECT_EQ(e->formattedTime(), "00:02");
    EXPECT_EQ(service.count("POST", "/v2/competitions/start"), 2);
}

TEST_F(CompetitionTest, PhasesHaveTheirTextForm) {
    EXPECT_EQ(toString(CompetitionExamPhase::loading), "CompetitionExamPhase.loading");
    EXPECT_EQ(toString(CompetitionExamPhase::revealingResult), "CompetitionExamPhase.revealingResult");
    EXPECT_EQ(toString(CompetitionExamPhase::error), "CompetitionExamPhase.error");
}

}  // namespace
