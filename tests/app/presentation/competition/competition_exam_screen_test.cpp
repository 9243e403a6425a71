// The exam screen as a learner uses it: an exam sat by keyboard only and one by mouse only, the
// pauses after a verdict on the virtual clock, digits by position, the guarded way out (Escape,
// the back arrow, the system's back), the error view, both summaries and the certificate action.
#include "app/presentation/competition/competition_exam.screen.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/competition/widgets/exam_parts.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "tests/app/presentation/competition/competition_fixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace competition_testing;

namespace {

// Drives the real screen through the navigator, with widgets found by object name or type and keys
// and clicks sent as Qt events. open() comes first in a test, since ctrl(), tile() and
// waitVerdict() go through the screen it sets. The fixture's answer() and waitPhaseNot() are not
// for use here: they need exam, which only startExam() fills, while this screen has a controller
// of its own.
class ExamScreenTest : public CompetitionTest {
protected:
    CompetitionExamScreen* open(qint64 topic = 7, QSize size = {480, 800}) {
        root->resize(size);
        platform::Page page;
        page.name = QStringLiteral("/competition-exam");
        page.screen = [this, topic] {
            screen = new CompetitionExamScreen(topic, QStringLiteral("المستوى الأول"));
            return screen;
        };
        closed = navtest::resultOf(root->nav().pushPage(page));
        navtest::settle();
        // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void. The
        // wait also ends on an error, so a test can open a failing exam.
        EXPECT_TRUE(FakeService::waitUntil([&] { return screen->controller()->phase.peek() != CompetitionExamPhase::loading; }));
        navtest::settle();
        return screen;
    }
    CompetitionExamController* ctrl() { return screen->controller(); }
    QList<QuizChoiceTile*> tiles() { return screen->findChildren<QuizChoiceTile*>(); }
    // Looks the tile up anew at each call and gives null when there is none. The index counts from
    // 0, so tile(0) is choice "a", the one that digit 1 picks.
    QuizChoiceTile* tile(int i) {
        for (QuizChoiceTile* t : tiles())
            if (t->objectName() == QStringLiteral("exam.choice.%1").arg(i)) return t;
        return nullptr;
    }
    // A key as the keyboard sends it, to whatever holds the focus.
    void press(Qt::Key key, const QString& text = {}) {
        // With no focused widget the key goes to the screen's keyboard scope, so a press still
        // reaches the exam when nothing holds the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen->keyboardScope();
        QTest::keyClick(target, key, Qt::NoModifier);
        Q_UNUSED(text);
        navtest::settle();
    }
    // Waits for the reply only. The virtual clock stands still meanwhile, so the pause after the
    // verdict is untouched and pause() can measure it to the millisecond.
    void waitVerdict() {
        EXPECT_TRUE(FakeService::waitUntil([&] { return ctrl()->reveal.peek().has_value() || ctrl()->phase.peek() == CompetitionExamPhase::error; }));
        navtest::settle();
    }
    void pause(int ms) {
        clock.advance(ms);
        navtest::settle();
    }
    QStringList stack() {
        QStringList out;
        for (const platform::Route& r : root->nav().stack()) out << r.name;
        return out;
    }
    // Searches all widgets of the application, because a dialog need not be a child of the screen.
    // Hidden ones are passed over, so a closed dialog that is not yet deleted is not found.
    QPushButton* dialogButton(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<QPushButton*>(w);
        return nullptr;
    }
    CompetitionExamScreen* screen = nullptr;
    std::shared_ptr<navtest::Result> closed;
};

TEST_F(ExamScreenTest, AnExamSatByKeyboardOnlyReachesTheSummaryWithDigitsByPosition) {
    bank = 5;
    open();
    ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::questioning);
    screen->keyboardScope()->setFocus();
    // Digit 5 on four choices selects nothing but is taken.
    press(Qt::Key_5);
    EXPECT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::questioning);
    EXPECT_TRUE(answerRequests().isEmpty());
    // Digit 1 picks "a", the right choice, and 2 picks "b". Four right of 5 make 80, just enough
    // to pass.
    const char* keys = "11112";
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::questioning) << i;
        press(keys[i] == '1' ? Qt::Key_1 : Qt::Key_2);
        waitVerdict();
        // A digit during the reveal is swallowed.
        press(Qt::Key_3);
        EXPECT_EQ(answerRequests().size(), i + 1);
        const bool right = keys[i] == '1';
        // The reveal lasts 700 ms after a right answer and 2000 ms after a wrong one. Stopping 1
        // ms short and then adding it pins the limit from both sides.
        pause(right ? 699 : 1999);
        EXPECT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::revealingResult) << "the pause ends early";
        pause(1);
    }
    EXPECT_EQ(answerRequests()[4].jsonObject().value("selectedChoice").toString(), "b");
    ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::summary);
    auto* summary = screen->findChild<ExamSummaryView*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->figures().mark, 80);
    EXPECT_TRUE(summary->figures().passed);
    EXPECT_EQ(summary->mainAction()->text(), "احصل على الشهادة");
    pause(1000);
    EXPECT_EQ(summary->ring()->centreText(), "80%");
    // A digit on the summary is not taken; Escape leaves at once.
    EXPECT_EQ(screen->onKey(QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1")), GameKeyResult::ignored);
    press(Qt::Key_Escape);
    EXPECT_EQ(stack(), QStringList{"/main"});
}

TEST_F(ExamScreenTest, AnExamSatByMouseOnlyShowsTheVerdictOnTheTilesAndAFailedSummary) {
    bank = 4;
    open();
    // The ASSERT inside ends just this lambda, not the test, so after a missing tile the test goes
    // on with the next step.
    auto clickTile = [&](int i) {
        QuizChoiceTile* t = tile(i);
        ASSERT_TRUE(t);
        QTest::mouseClick(t, Qt::LeftButton);
        waitVerdict();
    };
    clickTile(0);
    EXPECT_EQ(tile(0)->state(), ChoiceTileState::correct);
    pause(700);
    // Choice "c" is wrong: its tile turns wrong, the right tile is shown as well, and a tile that
    // is neither stays idle.
    clickTile(2);
    EXPECT_EQ(tile(0)->state(), ChoiceTileState::correct);
    EXPECT_EQ(tile(2)->state(), ChoiceTileState::wrong);
    EXPECT_EQ(tile(1)->state(), ChoiceTileState::idle);
    pause(2000);
    clickTile(0);
    pause(700);
    clickTile(0);
    pause(700);
    ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::summary);
    auto* summary = screen->findChild<ExamSummaryView*>();
    EXPECT_EQ(summary->figures().mark, 75);
    EXPECT_FALSE(summary->figures().passed);
    EXPECT_EQ(summary->mainAction()->text(), "إعادة الاختبار");
    // The retake from the summary starts a new run.
    QTest::mouseClick(summary->mainAction(), Qt::LeftButton);
    EXPECT_TRUE(FakeService::waitUntil([&] { return ctrl()->phase.peek() == CompetitionExamPhase::questioning; }));
    EXPECT_EQ(service.count("POST", "/v2/competitions/start"), 2);
}

TEST_F(ExamScreenTest, EscapeAndTheBackArrowAskBeforeLeavingARunningExam) {
    bank = 5;
    open();
    screen->keyboardScope()->setFocus();
    press(Qt::Key_Escape);
    QPushButton* stay = dialogButton("exam.exit.stay");
    ASSERT_TRUE(stay);
    QTest::mouseClick(stay, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(stack(), (QStringList{"/main", "/competition-exam"}));
    EXPECT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::questioning);
    // The system's back goes the same way.
    EXPECT_FALSE(root->nav().maybePop());
    // maybePop() returns false because the page holds the pop back and asks first; the dialog is
    // there after the settle.
    navtest::settle();
    QPushButton* leave = dialogButton("exam.exit.confirm");
    ASSERT_TRUE(leave);
    QTest::mouseClick(leave, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(stack(), QStringList{"/main"});
    ASSERT_TRUE(closed->value.has_value());
}

TEST_F(ExamScreenTest, TheErrorViewShowsTheMessageRetriesAndLeavesWithoutAsking) {
    startFails = true;
    open();
    ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::error);
    auto* text = screen->findChild<QLabel*>("exam.error.text");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text().isEmpty());
    // What the service says is shown as it is, never as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(screen->findChild<QLabel*>("exam.title")->textFormat(), Qt::PlainText);
    // The handler looks at the flag when the retry's request arrives, so it must be cleared before
    // the click.
    startFails = false;
    QTest::mouseClick(screen->findChild<CompetitionButton*>("exam.error.retry"), Qt::LeftButton);
    EXPECT_TRUE(FakeService::waitUntil([&] { return ctrl()->phase.peek() == CompetitionExamPhase::questioning; }));
    navtest::settle();
    startFails = true;
    answerFails = true;
    // The refused answer brings no verdict; waitVerdict() returns here through its check for the
    // error phase.
    QTest::mouseClick(tile(0), Qt::LeftButton);
    waitVerdict();
    ASSERT_EQ(ctrl()->phase.peek(), CompetitionExamPhase::error);
    screen->keyboardScope()->setFocus();
    press(Qt::Key_Escape);
    // No dialog button is pressed between Escape and this check: with no exam running there is
    // nothing to confirm.
    EXPECT_EQ(stack(), QStringList{"/main"});
}

TEST_F(ExamScreenTest, SevenChoicesAreLabelledWithSixLettersThenSevenAndTheCounterShowsTheQuestion) {
    choiceCount = 7;
    bank = 10;
    answeredAtStart = 3;
    open();
    QStringList labels;
    for (int i = 0; i < 7; ++i) labels << tile(i)->badgeLabel();
    // The seventh tile has index 6 and takes its position counted from 1 as its label.
    EXPECT_EQ(labels, (QStringList{"أ", "ب", "ج", "د", "هـ", "و", "7"}));
    auto* row = screen->findChild<ExamCounterTimerRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->questionText(), "السؤال 4 من 10");
    // A total of 0 means that it is not known, and the text then drops the second number.
    EXPECT_EQ(examQuestionPillText(4, 0), "السؤال 4");
    seconds(65);
    EXPECT_EQ(row->timeText(), "01:05");
}

TEST_F(ExamScreenTest, ScreenshotsOfTheQuestionTheRevealAndBothSummaries) {
    // Each of the four pairs of theme and width sits two exams and saves four pictures. The theme
    // is left changed at the end; TearDown() sets it back to light.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        const QString tag = mode == ThemeMode::dark ? "dark" : "light";
        for (const int width : {420, 1000}) {
            bank = 5;
            starts = 0;
            attemptIds = {41};
            open(7, QSize(width, 760));
            const QString name = QStringLiteral("exam_%1_%2_").arg(width).arg(tag);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + "question.png"));
            QTest::mouseClick(tile(1), Qt::LeftButton);
            waitVerdict();
            // 300 ms is well inside the 2000 ms of the reveal, so the picture still shows the
            // verdict.
            clock.advance(300);
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + "reveal.png"));
            pause(2000);
            for (int i = 0; i < 4; ++i) {
                QTest::mouseClick(tile(0), Qt::LeftButton);
                waitVerdict();
                pause(700);
            }
            pause(1000);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + "summary_passed.png"));
            QTest::mouseClick(screen->findChild<CompetitionButton*>("exam.summary.back"), Qt::LeftButton);
            navtest::settle();
            bank = 4;
            open(7, QSize(width, 760));
            // Two right and two wrong make 50, the failed summary. One pause of 2000 ms covers
            // both lengths, as a right answer needs only 700.
            for (int i = 0; i < 4; ++i) {
                QTest::mouseClick(tile(i < 2 ? 0 : 3), Qt::LeftButton);
                waitVerdict();
                pause(2000);
            }
            pause(1000);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + "summary_failed.png"));
            QTest::mouseClick(screen->findChild<CompetitionButton*>("exam.summary.back"), Qt::LeftButton);
            navtest::settle();
        }
    }
}

}  // namespace
