// The competition screen and its topic cards: the certificates label, the stage rule, the chips,
// the progress and result texts, the buttons' states and pulse, the list and grid by width, the
// goal lookup, the handlers' reloads, the launcher's card, and screenshots at 700 and 1200.
#include "app/presentation/competition/competition.screen.h"
#include "app/presentation/competition/competition_exam.screen.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/tools/widgets/featured_learning_carousel.h"
#include "tests/app/presentation/competition/competition_fixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QTest>

using namespace competition_testing;

namespace {

// Builds a topic state directly, without the service's JSON. The id is fixed at 3, which the goal
// lookup test relies on when it gives goals the type id 3. A mark also sets an attempt id, so no
// state here has a mark without an attempt. The certificate is independent of the mark, which lets
// a test pair a certificate with a mark of 50.
CompetitionTopicState topicState(qint64 learned, qint64 total, std::optional<qint64> mark = std::nullopt, bool cert = false,
                                 QString title = QStringLiteral("المستوى الأول")) {
    CompetitionTopicState s;
    s.id = 3;
    s.title = title;
    s.learned = learned;
    s.total = total;
    s.mark = mark;
    if (mark) s.attemptId = 90;
    if (cert) s.certificate = CompetitionCertificate{QStringLiteral("c1"), QStringLiteral("سارة"), {}, false, false};
    return s;
}

// Every group made here starts as a goal of the topic type. A test that needs a different kind
// passes another type or clears isGoal on its own copy, so each variation stands out at the place
// where it is used.
GroupModel goal(qint64 id, QString name, std::optional<qint64> typeId, QString type = QStringLiteral("topic")) {
    GroupModel g;
    g.id = id;
    g.name = name;
    g.type = type;
    g.typeId = typeId;
    g.isGoal = true;
    g.color = QColor(0xE6, 0x51, 0x00);
    return g;
}

// Adds a way to show the competition screen inside the real navigator at a chosen width. Tests
// call open() and then read the result through the screen pointer, since the screen is built by
// the page's builder and not by the test itself.
class CompetitionScreenTest : public CompetitionTest {
protected:
    // The competition must be held first, because the page builder dereferences the controller's
    // current competition. The root is resized before the push, so the width that decides between
    // list and grid is already in place when the screen is built. The call to settle() lets the
    // push finish before the pointer is returned.
    CompetitionScreen* open(QJsonArray topicList, int width, QString name = QStringLiteral("مسابقة الجذور القرآنية")) {
        holdCompetition(topicList, name);
        root->resize(width, 1400);
        platform::Page page;
        page.name = "/competition";
        page.screen = [this] { return screen = new CompetitionScreen(*competitions->competition.peek()); };
        navtest::resultOf(root->nav().pushPage(page));
        navtest::settle();
        return screen;
    }
    // Points to the screen built by the latest push. The empty screen test and the launcher test
    // fill it from their own builders instead of open().
    CompetitionScreen* screen = nullptr;
};

TEST_F(CompetitionScreenTest, TheCertificatesLabelFollowsTheArabicCount) {
    // Zero, one and two have wordings of their own with no digit. From 3 to 10 the noun is plural,
    // and 11 goes back to the singular form, so 10 and 11 test both sides of that change.
    const std::pair<int, const char*> cases[] = {{0, "لا شهادات بعد"}, {1, "شهادة واحدة"}, {2, "شهادتان"},
                                                 {3, "3 شهادات"},     {10, "10 شهادات"},  {11, "11 شهادة"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(competitionCertificatesLabel(n), QString::fromUtf8(text)) << n;
}

TEST_F(CompetitionScreenTest, StagesFollowCertificateThenMarkThenProgress) {
    // The rows follow the order of precedence. A certificate wins even over a mark of 50, and a
    // mark of 80 makes the licence available with only 2 of 10 roots learned, while 79 fails. Only
    // without a mark does progress decide: 12 of 10 counts as complete, but 0 of 0 stays in
    // progress. A licence can be fetched only in the licenseAvailable row, so a topic that already
    // has its certificate answers false.
    const struct {
        CompetitionTopicState s;
        CompetitionTopicStage stage;
        bool canGet;
    } cases[] = {{topicState(10, 10, 50, true), CompetitionTopicStage::licensed, false},
                 {topicState(2, 10, 80), CompetitionTopicStage::licenseAvailable, true},
                 {topicState(10, 10, 79), CompetitionTopicStage::examFailed, false},
                 {topicState(10, 10), CompetitionTopicStage::readyForExam, false},
                 {topicState(12, 10), CompetitionTopicStage::readyForExam, false},
                 {topicState(0, 0), CompetitionTopicStage::inProgress, false},
                 {topicState(4, 10), CompetitionTopicStage::inProgress, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.s.stage(), c.stage) << toString(c.s.stage()).toStdString();
        EXPECT_EQ(c.s.canGetLicense(), c.canGet);
    }
    EXPECT_EQ(toString(CompetitionTopicStage::licenseAvailable), "_TopicStage.licenseAvailable");
    // Progress is capped at 1 when more roots are learned than the total, and an empty topic gives
    // 0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(topicState(12, 10).learnProgress(), 1);
    EXPECT_DOUBLE_EQ(topicState(0, 0).learnProgress(), 0);
}

TEST_F(CompetitionScreenTest, TheCardShowsItsChipsTextsAndButtonsByStage) {
    // The theme is one shared instance, so this setting reaches each card built below until it is
    // switched back before the pulsing card is made.
    AppTheme::instance().reduceMotion = true;
    // The actions are left empty on purpose: a button's enabled state comes from the topic's
    // state, not from whether a handler is set. The exam button of the card marked 79 is enabled
    // all the same.
    CompetitionTopicCard::Actions none;
    {
        // With a total of 0 the percentage reads 0 and the exam stays locked, in line with the
        // stage rule that 0 of 0 is not complete.
        CompetitionTopicCard card(topicState(0, 0), std::nullopt, none, true);
        card.show();
        EXPECT_EQ(card.progressText(), "0% · 0/0");
        EXPECT_EQ(card.affordanceText(), "ابدأ التعلّم");
        EXPECT_EQ(card.chipTexts(), QStringList{"قيد التعلّم"});
        EXPECT_FALSE(card.examButton()->spec().enabled);
        EXPECT_EQ(card.examButton()->spec().disabledHint, "أكمل تعلّم كل الجذور لفتح الاختبار");
        EXPECT_EQ(card.examButton()->text(), "الاختبار النهائي");
        EXPECT_FALSE(card.certificateButton()->spec().enabled);
    }
    {
        // Here 4 / 10 gives 40%. While the topic is still being learned, the goal chip stands
        // alone and takes the place of the learning chip seen on the card without a goal.
        CompetitionTopicCard card(topicState(4, 10), goal(1, "x", 3), none, true);
        card.show();
        EXPECT_EQ(card.progressText(), "40% · 4/10");
        EXPECT_EQ(card.chipTexts(), QStringList{"هدف"});
        EXPECT_EQ(card.goalButton()->text(), "تعديل الهدف");
    }
    {
        // Once all roots are learned the goal chip no longer stands alone: the ready chip follows
        // it, in that order.
        CompetitionTopicCard card(topicState(10, 10), goal(1, "x", 3), none, true);
        EXPECT_EQ(card.chipTexts(), (QStringList{"هدف", "جاهز للاختبار"}));
        EXPECT_EQ(card.affordanceText(), "مراجعة الجذور");
    }
    {
        // One point below the pass mark. The text gives the result and what is needed, and the
        // exam button stays enabled for another attempt because all the roots are learned.
        CompetitionTopicCard card(topicState(10, 10, 79), std::nullopt, none, true);
        EXPECT_EQ(card.resultText(), "نتيجتك 79% — تحتاج ٨٠٪ للنجاح");
        EXPECT_EQ(card.examButton()->text(), "إعادة الاختبار");
        EXPECT_TRUE(card.examButton()->spec().enabled);
        EXPECT_EQ(card.goalButton()->text(), "اجعله هدفاً");
    }
    {
        // The last argument switches the goal button off. It is then not created at all, so
        // goalButton() returns null and callers must check it before use.
        CompetitionTopicCard card(topicState(10, 10, 86), std::nullopt, none, false);
        EXPECT_EQ(card.resultText(), "نتيجة الاختبار: 86%");
        EXPECT_FALSE(card.goalButton());
        EXPECT_TRUE(card.certificateButton()->spec().enabled);
        EXPECT_TRUE(card.certificateButton()->spec().pulse);
        card.show();
        // Reduced motion: a steady glow.
        EXPECT_FALSE(card.certificateButton()->isPulsing());
        EXPECT_DOUBLE_EQ(card.certificateButton()->glowOpacity(), 0.3);
    }
    {
        // The certificate outranks the failing mark of 50: the button offers to show the
        // certificate, counts as done and stops asking for attention with a pulse.
        CompetitionTopicCard card(topicState(10, 10, 50, true, QStringLiteral("الجذور ذات الورود المنفرد")), std::nullopt, none, true);
        EXPECT_EQ(card.iconName(), "badge");
        EXPECT_EQ(card.accent(), QColor(0x8E, 0x2B, 0xD9));
        EXPECT_EQ(card.certificateButton()->text(), "عرض الشهادة");
        EXPECT_TRUE(card.certificateButton()->spec().done);
        EXPECT_FALSE(card.certificateButton()->spec().pulse);
    }
    // Motion has to be back on before the next card is built and shown, or its button would keep
    // the steady glow.
    AppTheme::instance().reduceMotion = false;
    CompetitionTopicCard pulsing(topicState(10, 10, 90), std::nullopt, none, true);
    pulsing.show();
    EXPECT_TRUE(pulsing.certificateButton()->isPulsing());
    // The pulse runs on the test clock, so the glow can be read at a known moment. The steady
    // value of 0.3 also lies between the two bounds below, which means that the isPulsing() check
    // above is what tells the two modes apart.
    clock.advance(750);
    const double g = pulsing.certificateButton()->glowOpacity();
    EXPECT_GT(g, 0.25);
    EXPECT_LT(g, 0.55);
}

TEST_F(CompetitionScreenTest, TheProgressAnimatesOverSevenHundredMilliseconds) {
    CompetitionTopicCard card(topicState(4, 10), std::nullopt, {}, true);
    card.resize(400, card.heightForWidth(400));
    card.show();
    navtest::settle();
    // Only settle() has run and the clock has not been moved, so the bar must still be short of
    // its target of 4 / 10.
    EXPECT_LT(card.shownProgress(), 0.4);
    // Moves 10 ms past the 700 ms duration, after which the bar must rest exactly on 0.4 and not
    // merely near it.
    clock.advance(710);
    navtest::settle();
    EXPECT_DOUBLE_EQ(card.shownProgress(), 0.4);
    EXPECT_EQ(card.progressText(), "40% · 4/10");
}

TEST_F(CompetitionScreenTest, ADisabledButtonAnswersWithItsHintAndAnEnabledOneRunsItsAction) {
    int exams = 0;
    CompetitionTopicCard::Actions a;
    a.exam = [&] { ++exams; };
    CompetitionTopicCard locked(topicState(1, 10), std::nullopt, a, true);
    // Calling activate() on a locked button must not reach the action, so the counter stays at 0.
    // The second card has the same action and differs only in its progress, which proves that the
    // state is what blocks the call.
    locked.examButton()->activate();
    EXPECT_EQ(exams, 0);
    CompetitionTopicCard open(topicState(10, 10), std::nullopt, a, true);
    open.examButton()->activate();
    EXPECT_EQ(exams, 1);
}

TEST_F(CompetitionScreenTest, TheLayoutIsAListBelow900WithGoalButtonsFrom600AndAGridFrom900) {
    QJsonArray five;
    // The topics have 1 to 5 of 5 roots learned, so the last one is complete. An odd number of
    // cards also leaves the grid's last row half filled.
    for (int i = 1; i <= 5; ++i) five.append(topicJson(i, QStringLiteral("المستوى %1").arg(i), i, 5));
    const struct {
        int width;
        bool grid, goals;
    } cases[] = {{599, false, false}, {899, false, true}, {900, true, true}, {1200, true, true}};
    // 899 and 900 sit on either side of the change from list to grid, and 599 is the last width
    // without goal buttons. Each width gets a newly pushed screen, so nothing carries over from
    // the layout before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(five, c.width);
        EXPECT_EQ(screen->isGrid(), c.grid);
        const QList<CompetitionTopicCard*> cards = screen->cards();
        // The checks below index the first card, so the test has to stop here if the list is
        // short.
        ASSERT_EQ(cards.size(), 5);
        EXPECT_EQ(cards[0]->goalButton() != nullptr, c.goals);
        if (c.grid) {
            // Two to a row: three rows, the last with one card.
            QSet<int> rows;
            // Cards in one row share a y position relative to the screen, so the number of
            // distinct values is the number of rows: 5 cards in pairs make 3.
            for (CompetitionTopicCard* card : cards) rows.insert(card->mapTo(screen, QPoint()).y());
            EXPECT_EQ(rows.size(), 3);
            // The bound works out at (1102 - 14) / 2 = 544 pixels for a card, so at a window width
            // of 1200 the grid must stop growing before it fills the window.
            EXPECT_LE(cards[0]->width() * 2 + 14, 1100 + 2);
        }
        root->nav().pop();
        navtest::settle();
    }
}

TEST_F(CompetitionScreenTest, NoTopicsShowTheHeaderTheZeroPillAndTheEmptyText) {
    // The controller holds a competition with one topic while the screen is given an empty one.
    // The screen must draw the model it was handed, so no card may appear.
    holdCompetition({topicJson(1, "أ", 0, 1)});
    CompetitionModel empty;
    empty.name = QStringLiteral("مسابقة");
    root->resize(700, 900);
    platform::Page page;
    page.name = "/competition";
    page.screen = [&] { return screen = new CompetitionScreen(empty); };
    navtest::resultOf(root->nav().pushPage(page));
    navtest::settle();
    EXPECT_TRUE(screen->findChild<QLabel*>("competition.empty"));
    EXPECT_EQ(screen->header()->certificatesText(), "لا شهادات بعد");
    EXPECT_TRUE(screen->cards().isEmpty());
}

TEST_F(CompetitionScreenTest, TheGoalOfATopicIsTheFirstTopicGoalByIdOrTrimmedName) {
    // The title carries spaces at both ends, so a match by name depends on trimming the topic's
    // side as well as the group's.
    const CompetitionTopicState t = topicState(0, 5, std::nullopt, false, QStringLiteral(" المستوى الأول "));
    GroupModel notGoal = goal(1, "المستوى الأول", 3);
    notGoal.isGoal = false;
    // Group 1 matches by id and name but is not a goal, and group 2 has the wrong type. Group 3
    // has another type id but matches by its trimmed name. Group 4 matches by id, yet comes later,
    // so the order of the list decides and 3 is returned.
    const QList<GroupModel> groups{notGoal, goal(2, "المستوى الأول", 3, "surah"), goal(3, "  المستوى الأول", 99), goal(4, "آخر", 3)};
    ASSERT_TRUE(competitionGoalFor(t, groups));
    EXPECT_EQ(competitionGoalFor(t, groups)->id, 3);
    // Alone in the list, the same group 4 is found by its type id although its name differs. With
    // neither the id nor the name matching, as in the next check, the lookup returns nothing.
    EXPECT_EQ(competitionGoalFor(t, {goal(4, "آخر", 3)})->id, 4);
    EXPECT_FALSE(competitionGoalFor(t, {goal(5, "آخر", 8)}));
    EXPECT_EQ(competitionGoalColorText(QColor(0xE6, 0x51, 0x00)), "ffe65100");
    // The text is the hexadecimal value with alpha first and no padding. An alpha of 0x0A loses
    // its leading zero, so the result has seven characters and not eight.
    EXPECT_EQ(competitionGoalColorText(QColor(0, 0, 0x10, 0x0A)), "a000010");
}

TEST_F(CompetitionScreenTest, AfterTheExamScreenClosesTheCompetitionIsReloadedAndTheCardFollows) {
    open({topicJson(1, "المستوى الأول", 5, 5)}, 700);
    EXPECT_EQ(screen->topics()[0].stage(), CompetitionTopicStage::readyForExam);
    // Both values are set before the exam opens. With the bank at 1, a single answer ends the exam
    // and leads to the summary.
    bank = 1;
    finalMark = 90;
    screen->examPressed(screen->topics()[0]);
    navtest::settle();
    ASSERT_EQ(root->nav().stack().last().name, "/competition-exam");
    // The handler builds the exam screen inside the navigator and gives the test no pointer, so it
    // is looked up among the application's widgets.
    CompetitionExamScreen* exam = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<CompetitionExamScreen*>(w)) exam = e;
    ASSERT_TRUE(exam);
    EXPECT_TRUE(FakeService::waitUntil([&] { return exam->controller()->phase.peek() == CompetitionExamPhase::questioning; }));
    // The service now knows the mark.
    competitionJson = QJsonObject{{"name", "مسابقة"}, {"topics", QJsonArray{topicJson(1, "المستوى الأول", 5, 5, 90)}}};
    exam->controller()->tapChoice("a");
    // The answer goes through the fake service, so the reveal arrives later. The clock may only be
    // advanced once the reveal is there, since the delay that leads on to the summary starts from
    // it.
    EXPECT_TRUE(FakeService::waitUntil([&] { return exam->controller()->reveal.peek().has_value(); }));
    navtest::settle();
    clock.advance(700);
    navtest::settle();
    ASSERT_EQ(exam->controller()->phase.peek(), CompetitionExamPhase::summary);
    exam->handleBack();
    // The new stage can only come from a reload, because the test changed the service's JSON and
    // never touched the screen's own topics. The wait is needed as the reload is asynchronous.
    EXPECT_TRUE(FakeService::waitUntil([&] { return screen->topics()[0].stage() == CompetitionTopicStage::licenseAvailable; }));
    EXPECT_EQ(screen->cards()[0]->certificateButton()->text(), "احصل على الشهادة");
    // A topic that is not complete opens nothing.
    screen->examPressed(topicState(1, 5));
    navtest::settle();
    EXPECT_EQ(root->nav().stack().last().name, "/competition");
}

TEST_F(CompetitionScreenTest, ATapOnACardLearnsItsRootsAndTheCompetitionIsReloadedOnReturn) {
    // Registers a plain page under the route that the tap opens, so the navigation succeeds and
    // its arguments can be read from the stack.
    root->nav().addRoute(navtest::page("/learning-journey"));
    open({topicJson(1, "المستوى الأول", 0, 3)}, 700);
    // Opening the screen may already have caused loads, so the later check compares with this
    // count and expects exactly one more.
    const int loads = service.count("GET", "/v2/competitions");
    QWidget* upper = screen->cards()[0]->upperPart();
    QTest::mouseClick(upper, Qt::LeftButton, Qt::NoModifier, QPoint(upper->width() / 2, 20));
    ASSERT_TRUE(FakeService::waitUntil([&] { return root->nav().stack().last().name == "/learning-journey"; }));
    const QVariantMap args = root->nav().stack().last().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), "المستوى الأول");
    // The topic has three roots, none of them learned, and the journey gets one chunk for each.
    EXPECT_EQ(args.value("chunks").toList().size(), 3);
    EXPECT_EQ(args.value("type").toString(), "single");
    root->nav().pop();
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/competitions") == loads + 1; }));
}

TEST_F(CompetitionScreenTest, AKeyboardOnlyWalkOpensTheExamAndEscapeAsksBeforeLeavingIt) {
    open({topicJson(1, "المستوى الأول", 3, 3)}, 700);
    // Two questions are needed: the first is answered to show that the exam moves on, and the
    // second is still open when Escape is pressed.
    bank = 2;
    CompetitionTopicCard* card = screen->cards()[0];
    // Tab order reaches the card's parts; Enter on the exam button opens the exam.
    card->examButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card->examButton(), Qt::Key_Return);
    navtest::settle();
    ASSERT_EQ(root->nav().stack().last().name, "/competition-exam");
    CompetitionExamScreen* exam = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* e = qobject_cast<CompetitionExamScreen*>(w)) exam = e;
    ASSERT_TRUE(exam);
    ASSERT_TRUE(FakeService::waitUntil([&] { return exam->controller()->phase.peek() == CompetitionExamPhase::questioning; }));
    navtest::settle();
    // The number keys are handled by the exam's keyboard scope, so it must hold the focus. From
    // here on, keys are sent to whatever widget has the focus, as a real keyboard would.
    exam->keyboardScope()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return exam->controller()->reveal.peek().has_value(); }));
    clock.advance(700);
    navtest::settle();
    EXPECT_EQ(exam->controller()->questionNumber(), 2);
    // Escape opens the question; Enter on its default "متابعة الاختبار" keeps the exam.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    navtest::settle();
    ASSERT_TRUE(root->nav().isDialogOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    navtest::settle();
    EXPECT_FALSE(root->nav().isDialogOpen());
    EXPECT_EQ(root->nav().stack().last().name, "/competition-exam");
    // Escape on the question's own dialog is not a way out: it stays until answered.
    exam->keyboardScope()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    ASSERT_TRUE(FakeService::waitUntil([&] { return exam->controller()->reveal.peek().has_value(); }));
    // The second answer uses up the bank of 2, so the end of its reveal leads to the summary and
    // not to another question.
    clock.advance(2000);
    navtest::settle();
    ASSERT_EQ(exam->controller()->phase.peek(), CompetitionExamPhase::summary);
    // The focused widget may have gone with the last question, leaving no focus, and then the exam
    // screen itself receives the key. In the summary one Escape is enough to leave, with no dialog
    // to answer.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : exam, Qt::Key_Escape);
    navtest::settle();
    EXPECT_TRUE(FakeService::waitUntil([&] { return root->nav().stack().last().name == "/competition"; }));
}

TEST_F(CompetitionScreenTest, TheLaunchersCardOpensTheCompetitionScreenOnceAndTakesThePaperColours) {
    holdCompetition({topicJson(1, "أ", 1, 2)});
    // The builder is stored statically and captures this fixture, so it is cleared again below.
    // Left in place, it would outlive the test and point to a destroyed object.
    ToolsController::setCompetitionPageBuilder([this](const CompetitionModel& m) { return screen = new CompetitionScreen(m); });
    int taps = 0;
    LearningCompetitionCard card(*competitions->competition.peek(), [&] {
        ++taps;
        tools->openCompetitionTopicsSheet();
    });
    card.resize(440, 150);
    card.show();
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(40, 75));
    navtest::settle();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(root->nav().stack().last().name, "/competition");
    EXPECT_TRUE(screen);
    ToolsController::setCompetitionPageBuilder({});
    EXPECT_EQ(CertPaper(false).ink(), QColor(0x1B, 0x33, 0x50));
    EXPECT_EQ(CertPaper(true).foil(), QColor(0xFF, 0xD5, 0x4F));
    EXPECT_EQ(CertPaper(true).groundFrom(), QColor(0x27, 0x25, 0x21));
    EXPECT_EQ(CertPaper(false).groundTo(), QColor(0xF7, 0xF3, 0xEA));
    // The radii scale with the seal's size. For 78 they are 0.35 (ring), 0.39 (glow), 0.43 (inner
    // rosette) and 0.5 (outer rosette) of it, so the rosette's outer edge is exactly half the
    // size.
    const CertArt::SealRadii r = CertArt::sealRadii(78);
    EXPECT_NEAR(r.glow, 30.42, 1e-9);
    EXPECT_NEAR(r.rosetteMin, 33.54, 1e-9);
    EXPECT_NEAR(r.rosetteMax, 39, 1e-9);
    EXPECT_NEAR(r.ring, 27.3, 1e-9);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        for (const int width : {360, 560}) {
            // Works on a copy, so the longer and shorter names do not change the competition the
            // controller holds.
            CompetitionModel m = *competitions->competition.peek();
            // The narrow card gets the long name and the wide one the short name, so the pictures
            // show the tightest and the loosest fit of the text.
            m.name = width == 360 ? QStringLiteral("مسابقة الجذور القرآنية الكبرى لشهر رمضان المبارك") : QStringLiteral("مسابقة الجذور");
            LearningCompetitionCard shot(m, [] {});
            shot.resize(width, 150);
            EXPECT_TRUE(testing_support::saveShot(shot.grab(), QStringLiteral("launcher_card_%1_%2.png").arg(width).arg(mode == ThemeMode::dark ? "dark" : "light")));
        }
    }
}

TEST_F(CompetitionScreenTest, ScreenshotsOfEveryStageAt700And1200) {
    // One topic for each stage, in order: 3 of 12 is in progress, 20 of 20 is ready, 64 has
    // failed, 86 can fetch its licence, and the last holds a certificate.
    const QJsonArray topicsList{
        topicJson(1, "المستوى الأول: الجذور الأكثر تكراراً", 3, 12),
        topicJson(2, "المستوى الثاني", 20, 20),
        topicJson(3, "المستوى الثالث", 15, 15, 64),
        topicJson(4, "الجذور ذات الورود المنفرد", 9, 9, 86),
        topicJson(5, "المستوى الخامس", 30, 30, 92, certificate("c5")),
    };
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        for (const int width : {700, 1200}) {
            open(topicsList, width);
            // 800 ms is longer than the 700 ms progress animation, so the bars are at their final
            // length when the picture is taken.
            clock.advance(800);
            navtest::settle();
            QWidget* content = screen->findChild<QWidget*>("competition.content");
            ASSERT_TRUE(content);
            // The window is made as tall as the content plus a margin, and at least 900, so that
            // the picture holds all the cards without scrolling. The resize starts a new layout,
            // hence the second round of settling and advancing.
            const int h = std::max(900, content->sizeHint().height() + 80);
            root->resize(width, h);
            navtest::settle();
            clock.advance(800);
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("competition_%1_%2.png").arg(width).arg(mode == ThemeMode::dark ? "dark" : "light")));
            root->nav().pop();
            navtest::settle();
        }
    }
}

}  // namespace
