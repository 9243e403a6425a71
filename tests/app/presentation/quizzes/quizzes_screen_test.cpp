// The quiz screens played offscreen against the fake service on a virtual clock: the
// configuration's choices and start, answers by mouse and by the keys 1 to 6 (keypad too), the
// reveals and their delays, seven choices, a reply without a right choice, the back
// confirmation, the summary, the empty and error states, with screenshots at both layouts.
#include "app/infrastructure/layout/app_escape.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/shell.open.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/practice/practice.open.h"
#include "app/presentation/quizzes/quiz_config.screen.h"
#include "app/presentation/quizzes/quizzes.screen.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "app/presentation/quizzes/widgets/quiz_question.view.h"
#include "app/presentation/shared/questions/quiz.style.h"
#include "app/presentation/quizzes/widgets/quiz_summary.view.h"
#include "app/presentation/roots/roots.tab.h"
#include "tests/app/presentation/quizzes/quiz_fixture.h"
#include "tests/support/async.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <cmath>
#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QTest>

using namespace quiz_testing;

namespace {

// The strongest WCAG contrast between a picture's commonest colour (its background) and any
// other colour in it (the strokes of what is drawn on it).
double inkContrast(const QImage& shot) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    QMap<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground)) ground = it.key();
    const double lg = luminance(QColor(ground));
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(QColor(it.key()));
        best = std::max(best, (std::max(l, lg) + 0.05) / (std::min(l, lg) + 0.05));
    }
    return best;
}

// Links come as the shell's deep link service gets them, from a source that has none of its own.
class LinkSource final : public DeepLinkSource {
public:
    QCoro::Task<std::optional<QString>> initialLink() override { co_return std::nullopt; }
    void start() override {}
    void stop() override {}
};

class QuizScreenTest : public QuizTest {
protected:
    void SetUp() override {
        QuizTest::SetUp();
        if (IsSkipped()) return;
        nav->nav().addRoute(QuizzesScreen::page());
    }
    void TearDown() override {
        if (nav) {
            nav->nav().clearSnackBars();
            navtest::resultOf(nav->nav().offAll("/main"));
            navtest::settle();
        }
        platform::Registry::instance().remove<QuizzesController>({}, true);
        QuizTest::TearDown();
    }
    // "/quizzes" opened over "/main" at this width with these settings.
    QuizzesScreen* open(int width, std::optional<QuizSettings> settings = std::nullopt) {
        nav->resize(width, 900);
        navtest::settle();
        nav->nav().push(QString::fromLatin1(kQuizzesRoute), settings ? QVariant::fromValue(*settings) : QVariant());
        navtest::settle();
        auto* screen = nav->findChild<QuizzesScreen*>();
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        EXPECT_TRUE(FakeService::waitUntil([&] { return screen->controller()->phase.peek() != QuizPhase::loading; }));
        navtest::settle();
        return screen;
    }
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
        navtest::settle();
    }
    // The set-up screen, opened at this width.
    QuizConfigScreen* openConfig(int width) {
        nav->resize(width, 900);
        openQuizConfig();
        navtest::settle();
        return nav->findChild<QuizConfigScreen*>();
    }
    void theme(bool dark) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        for (int i = 0; i < 4; ++i) navtest::settle();
    }
    void shots(const QString& name) {
        theme(false);
        testing_support::saveShot(nav->grab(), name + "_light.png");
        theme(true);
        testing_support::saveShot(nav->grab(), name + "_dark.png");
        theme(false);
    }
    static QList<QuizChoiceTile*> tiles(QuizzesScreen* s) { return s->findChild<QuizChoicesGrid*>()->tiles(); }
    void waitVerdict(QuizzesScreen* s) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return s->controller()->answerResult.peek().has_value(); }));
        navtest::settle();
    }
    QWidget* dialog(const char* name) {
        navtest::settle();
        return nav->findChild<QWidget*>(QString::fromLatin1(name));
    }
};

TEST_F(QuizScreenTest, TheConfigurationCarriesItsChoicesToTheQuizAndLeavesTheStack) {
    for (int width : {500, 1000}) {
        nav->resize(width, 900);
        openQuizConfig();
        navtest::settle();
        auto* config = nav->findChild<QuizConfigScreen*>();
        ASSERT_TRUE(config);
        EXPECT_EQ(config->settings(), QuizSettings{});
        EXPECT_EQ(config->topicControl()->labels(), (QStringList{"عشوائي", "اختر موضوعاً"}));
        QTest::mouseClick(config->countControl(), Qt::LeftButton, {}, config->countControl()->segmentRect(1).center().toPoint());
        QTest::mouseClick(config->durationControl(), Qt::LeftButton, {},
                          config->durationControl()->segmentRect(2).center().toPoint());
        EXPECT_EQ(config->settings().questionLimit, 20);
        EXPECT_EQ(config->settings().timeLimitSeconds, 300);
        EXPECT_EQ(config->countControl()->selected(), 1);
        frames(300);
        shots(QStringLiteral("quiz_config_%1").arg(width));
        // "مفتوح" and "بدون" are the absent values again.
        QTest::mouseClick(config->countControl(), Qt::LeftButton, {}, config->countControl()->segmentRect(3).center().toPoint());
        EXPECT_FALSE(config->settings().questionLimit);
        QTest::mouseClick(config->countControl(), Qt::LeftButton, {}, config->countControl()->segmentRect(0).center().toPoint());
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
    }
    openQuizConfig();
    navtest::settle();
    auto* config = nav->findChild<QuizConfigScreen*>();
    ASSERT_TRUE(config);
    QTest::mouseClick(config->countControl(), Qt::LeftButton, {}, config->countControl()->segmentRect(0).center().toPoint());
    const int depth = nav->nav().depth();
    QTest::mouseClick(config->findChild<QWidget*>("quiz.start"), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(nav->nav().depth(), depth);  // replaced, not pushed
    EXPECT_EQ(nav->nav().current().name, kQuizzesRoute);
    auto* screen = nav->findChild<QuizzesScreen*>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->controller()->settings.questionLimit, 10);
    EXPECT_FALSE(screen->controller()->settings.topicId);
    EXPECT_FALSE(nav->findChild<QuizConfigScreen*>());
}

TEST_F(QuizScreenTest, AnswersByMouseAndKeysRevealThenAdvanceAfterTheirDelays) {
    QuizzesScreen* s = open(599, QuizSettings{3, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QuizzesController* c = s->controller();
    EXPECT_EQ(c->phase.peek(), QuizPhase::questioning);
    // Below 600 the phone layout lifts the card over the band.
    auto* band = s->findChild<QWidget*>("quiz.hero");
    auto* card = s->findChild<QuizQuestionHeader*>();
    ASSERT_TRUE(band && card);
    EXPECT_LT(card->mapTo(s, QPoint(0, 0)).y(), band->mapTo(s, QPoint(0, band->height())).y());
    EXPECT_EQ(card->shownText(), "ما معنى الجذر رقم 1؟");
    const auto letters = tiles(s);
    ASSERT_EQ(letters.size(), 4);
    EXPECT_EQ(letters[0]->badgeLabel(), "أ");
    EXPECT_EQ(letters[3]->badgeLabel(), "د");
    shots("quiz_question_599");

    // A right answer by mouse: the ring while pending, then green and the pop; 700 ms later the next.
    QTest::mouseClick(letters[0], Qt::LeftButton);
    EXPECT_EQ(letters[0]->state(), ChoiceTileState::loading);
    waitVerdict(s);
    EXPECT_EQ(letters[0]->state(), ChoiceTileState::correct);
    EXPECT_LT(letters[0]->scale(), 1.0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(letters[i]->state(), ChoiceTileState::idle);
    QTest::mouseClick(letters[2], Qt::LeftButton);  // open-looking, but nothing counts during the reveal
    EXPECT_EQ(c->totalAnswered(), 1);
    frames(160);
    shots("quiz_reveal_right");
    frames(520);
    EXPECT_EQ(c->questionNumber.peek(), 1);
    frames(40);
    EXPECT_EQ(c->questionNumber.peek(), 2);
    EXPECT_TRUE(card->isChanging());
    frames(440);
    EXPECT_FALSE(card->isChanging());
    EXPECT_EQ(card->shownText(), "ما معنى الجذر رقم 2؟");

    // A wrong answer by key 2: red on the pick, green on the right one; 2 s later the next.
    auto* keys = s->findChild<QuizAnswerKeys*>();
    ASSERT_TRUE(keys);
    QTest::keyClick(keys, Qt::Key_2);
    waitVerdict(s);
    auto now = tiles(s);
    EXPECT_EQ(now[1]->state(), ChoiceTileState::wrong);
    EXPECT_EQ(now[0]->state(), ChoiceTileState::correct);
    frames(200);
    shots("quiz_reveal_wrong");
    frames(1700);
    EXPECT_EQ(c->questionNumber.peek(), 2);
    frames(120);
    EXPECT_EQ(c->questionNumber.peek(), 3);
    frames(440);

    // The keypad's 1 answers too; the limit of 3 then leads to the summary.
    QTest::keyClick(keys, Qt::Key_1, Qt::KeypadModifier);
    waitVerdict(s);
    frames(720);
    EXPECT_EQ(c->phase.peek(), QuizPhase::summary);
    auto* summary = s->findChild<QuizSummaryView*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->figures(), (QStringList{"2", "1", "3", c->formattedTime()}));
    EXPECT_EQ(summary->verdict(), "استمر في المراجعة");  // 2 of 3 is 67 %
    EXPECT_EQ(s->findChild<QLabel*>("quiz.subtitle")->text(), "أكملت عدد الأسئلة المحدد");
    frames(1100);
    EXPECT_NEAR(summary->ring()->value(), 2.0 / 3, 1e-9);
    EXPECT_EQ(quizScorePercent(summary->ring()->value()), 67);
    shots("quiz_summary");
    // Restart: the same quiz from zero.
    QTest::mouseClick(s->findChild<QPushButton*>("quiz.restart"), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->phase.peek() == QuizPhase::questioning; }));
    EXPECT_EQ(c->totalAnswered(), 0);
}

TEST_F(QuizScreenTest, AnAnswerRevealedWhileHiddenMovesOnOnceTheScreenShowsAgain) {
    QuizzesScreen* s = open(599, QuizSettings{3, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QuizzesController* c = s->controller();
    auto* keys = s->findChild<QuizAnswerKeys*>();
    ASSERT_TRUE(keys);
    // Hidden during the pause after a right answer.
    QTest::keyClick(keys, Qt::Key_1);
    waitVerdict(s);
    s->hide();
    frames(900);
    EXPECT_EQ(c->questionNumber.peek(), 1);
    s->show();
    frames(900);
    EXPECT_EQ(c->questionNumber.peek(), 2);
    frames(440);
    // Hidden before the verdict comes.
    QTest::keyClick(keys, Qt::Key_1);
    s->hide();
    waitVerdict(s);
    frames(900);
    EXPECT_EQ(c->questionNumber.peek(), 2);
    s->show();
    frames(900);
    EXPECT_EQ(c->questionNumber.peek(), 3);
}

TEST_F(QuizScreenTest, SixHundredIsGroupedSevenChoicesTakeFourRowsAndKeySevenDoesNothing) {
    choiceCount = 7;
    namesRightChoice = false;
    QuizzesScreen* s = open(600);
    ASSERT_TRUE(s);
    auto* band = s->findChild<QWidget*>("quiz.hero");
    auto* card = s->findChild<QuizQuestionHeader*>();
    EXPECT_GE(card->mapTo(s, QPoint(0, 0)).y(), band->mapTo(s, QPoint(0, band->height())).y());
    const auto t = tiles(s);
    ASSERT_EQ(t.size(), 7);
    EXPECT_EQ(t[4]->badgeLabel(), "هـ");
    EXPECT_EQ(t[5]->badgeLabel(), "و");
    EXPECT_EQ(t[6]->badgeLabel(), "7");
    // Pairs share a row, the first at the start (right) side; the seventh fills its row.
    EXPECT_EQ(t[0]->y(), t[1]->y());
    EXPECT_GT(t[0]->x(), t[1]->x());
    EXPECT_GT(t[6]->y(), t[4]->y());
    EXPECT_GE(t[6]->width(), t[0]->width() * 2);
    shots("quiz_question_600");
    auto* keys = s->findChild<QuizAnswerKeys*>();
    QTest::keyClick(keys, Qt::Key_7);
    navtest::settle();
    EXPECT_EQ(s->controller()->phase.peek(), QuizPhase::questioning);
    // A right answer whose reply names no right choice: no tile green, none red.
    QTest::keyClick(keys, Qt::Key_1);
    waitVerdict(s);
    EXPECT_TRUE(s->controller()->answerResult.peek()->isCorrect);
    for (auto* tile : tiles(s)) EXPECT_EQ(tile->state(), ChoiceTileState::idle);
}

// A timed quiz left mid-count: its clock ends with its route, and the limit passing later ends
// nothing and touches nothing that is gone.
TEST_F(QuizScreenTest, AQuizClosedMidCountStopsItsClock) {
    QuizzesScreen* s = open(800, QuizSettings{std::nullopt, 5, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QPointer<QuizzesScreen> screen(s);
    QPointer<QuizzesController> c(s->controller());
    for (int i = 0; i < 2; ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(c);
    EXPECT_EQ(c->countdown.elapsedSeconds.peek(), 2);
    EXPECT_TRUE(c->countdown.isRunning());
    navtest::resultOf(nav->nav().offAll("/main"));
    navtest::settle();
    EXPECT_FALSE(screen);
    EXPECT_TRUE(!c || !c->countdown.isRunning());
    for (int i = 0; i < 10; ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    navtest::settle();
    EXPECT_TRUE(!c || (c->phase.peek() != QuizPhase::summary && c->countdown.elapsedSeconds.peek() == 2));
}

TEST_F(QuizScreenTest, BackAsksBeforeEndingAndTheClockRunsOnMeanwhile) {
    QuizzesScreen* s = open(800, QuizSettings{std::nullopt, 300, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QuizzesController* c = s->controller();
    auto* bar = s->findChild<QuizProgressBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->clockText(), "05:00");
    EXPECT_EQ(bar->counterText(), "السؤال 1");
    EXPECT_EQ(bar->fill(), 0.0);
    EXPECT_EQ(bar->clockColor(), withAlpha(Qt::white, 0.75));
    // The system's back: the confirmation; "متابعة الاختبار" keeps the quiz.
    EXPECT_FALSE(nav->nav().maybePop());
    ASSERT_TRUE(dialog("quiz.endDialog"));
    frames(3000);
    EXPECT_EQ(c->countdown.elapsedSeconds.peek(), 3);
    ASSERT_TRUE(dialog("quiz.end.stay"));
    QTest::mouseClick(dialog("quiz.end.stay"), Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(dialog("quiz.endDialog"));
    EXPECT_EQ(c->phase.peek(), QuizPhase::questioning);
    // The clock turns red at 00:30 and pulses from 00:10.
    for (int i = 0; i < 267; ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bar->clockText(), "00:30");
    EXPECT_EQ(bar->clockColor(), argb(0xFFFF8080));
    EXPECT_FALSE(bar->isPulsing());
    for (int i = 0; i < 20; ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(bar->clockText(), "00:10");
    EXPECT_TRUE(bar->isPulsing());
    frames(640);
    EXPECT_GT(bar->pulseScale(), 1.1);
    // The back link: "إنهاء" ends the quiz with the summary.
    QTest::mouseClick(s->findChild<QAbstractButton*>("quiz.back"), Qt::LeftButton);
    ASSERT_TRUE(dialog("quiz.endDialog"));
    ASSERT_TRUE(dialog("quiz.end.confirm"));
    QTest::mouseClick(dialog("quiz.end.confirm"), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(c->phase.peek(), QuizPhase::summary);
    EXPECT_EQ(c->endReason.peek(), QuizEndReason::manual);
    EXPECT_FALSE(s->findChild<QLabel*>("quiz.subtitle")->isVisible());
    // From the summary, back leaves at once.
    const int depth = nav->nav().depth();
    EXPECT_TRUE(nav->nav().maybePop());
    navtest::settle();
    EXPECT_EQ(nav->nav().depth(), depth - 1);
}

// A link to a tab (the roots home, the tools, the prayer tools, the games) arriving during a quiz
// goes through its question: staying keeps the quiz with its answers, and the tab stays as it was.
TEST_F(QuizScreenTest, ATabLinkAsksBeforeClosingTheQuizAndStayingKeepsTheAnswers) {
    auto main = std::make_shared<MainController>(std::make_shared<PendingRootsTab>(), std::make_shared<PendingToolsTab>());
    platform::Registry::instance().put(main);
    QuizzesScreen* s = open(800, QuizSettings{5, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QuizzesController* c = s->controller();
    QTest::mouseClick(tiles(s)[0], Qt::LeftButton);
    waitVerdict(s);
    frames(800);  // on to the second question
    ASSERT_EQ(c->totalAnswered(), 1);
    ASSERT_EQ(c->questionNumber.peek(), 2);
    const std::vector<std::pair<const char*, DeepLinkTargetPtr>> links = {
        {"roots home", std::make_shared<RootsHomeLink>()},
        {"tools", std::make_shared<ToolsSectionLink>()},
        {"prayer", std::make_shared<PrayerLink>()},
        {"games", std::make_shared<GamesLink>()},
    };
    for (const auto& [name, link] : links) {
        testing_support::runTask(ShellDeepLinkNavigator().open(link));
        ASSERT_TRUE(dialog("quiz.endDialog")) << name;
        QTest::mouseClick(dialog("quiz.end.stay"), Qt::LeftButton);
        navtest::settle();
        EXPECT_FALSE(dialog("quiz.endDialog")) << name;
        EXPECT_EQ(nav->nav().current().name, QString::fromLatin1(kQuizzesRoute)) << name;
        EXPECT_EQ(c->phase.peek(), QuizPhase::questioning) << name;
        EXPECT_EQ(c->totalAnswered(), 1) << name;
        EXPECT_EQ(c->correctCount.peek(), 1) << name;
        EXPECT_EQ(c->questionNumber.peek(), 2) << name;
        EXPECT_EQ(main->currentTab.peek(), ShellTab::roots) << name;
    }
    platform::Registry::instance().remove<MainController>({}, true);
}

// A request that failed before any question came leaves nothing to end: Escape, the system's back
// and the back link leave at once, with no question asked and no summary made.
TEST_F(QuizScreenTest, WithNoQuestionShownBackLeavesWithoutAskingAndMakesNoSummary) {
    bank = 5;
    nextFails = true;
    const struct {
        const char* name;
        std::function<void(QuizzesScreen*)> back;
    } ways[] = {
        {"Escape",
         [](QuizzesScreen* s) {
             QWidget* focus = QApplication::focusWidget();
             QWidget* window = s->window();
             QTest::keyPress(focus && s->isAncestorOf(focus) ? focus : s, Qt::Key_Escape);
             QTest::qWait(testing_support::kClickPauseMs);
             // The release goes where the keyboard is now: the screen has gone.
             QWidget* now = QApplication::focusWidget();
             QTest::keyRelease(now ? now : window, Qt::Key_Escape);
         }},
        {"system back", [this](QuizzesScreen*) { nav->nav().maybePop(); }},
        {"back link", [](QuizzesScreen* s) { testing_support::userClick(s->findChild<QAbstractButton*>("quiz.back")); }},
    };
    // Escape goes where the app sends it: to a back step of the page on top.
    AppEscape::install(nav.get());
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QuizzesScreen* s = open(800);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->controller()->phase.peek(), QuizPhase::error);
        seconds(4);  // time spent looking at the failure
        way.back(s);
        navtest::settle();
        EXPECT_FALSE(dialog("quiz.endDialog"));
        EXPECT_FALSE(nav->findChild<QuizzesScreen*>());
        EXPECT_EQ(nav->nav().current().name, "/main");
        FakeService::waitUntil([&] { return !eventsNamed("quiz_completed").isEmpty(); }, 300);
        EXPECT_TRUE(eventsNamed("quiz_completed").isEmpty());
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
        platform::Registry::instance().remove<QuizzesController>({}, true);
    }
}

// A game's link arriving during a quiz asks first; "إنهاء" ends the quiz and the link goes on to
// the challenges tab instead of stopping at the summary.
TEST_F(QuizScreenTest, EndingTheQuizForALinkGoesOnToWhereTheLinkLeads) {
    auto main = std::make_shared<MainController>(std::make_shared<PendingRootsTab>(), std::make_shared<PendingToolsTab>());
    platform::Registry::instance().put(main);
    auto source = std::make_shared<LinkSource>();
    DeepLinkService links(source, std::make_shared<ShellDeepLinkNavigator>());
    links.markShellReady();
    QuizzesScreen* s = open(800, QuizSettings{5, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    QuizzesController* c = s->controller();
    testing_support::userClick(tiles(s)[0]);
    waitVerdict(s);
    frames(800);
    ASSERT_EQ(c->totalAnswered(), 1);
    links.handleTarget(std::make_shared<GamesLink>());
    ASSERT_TRUE(dialog("quiz.endDialog"));
    EXPECT_EQ(main->currentTab.peek(), ShellTab::roots);
    testing_support::userClick(dialog("quiz.end.confirm"));
    navtest::settle();
    EXPECT_FALSE(dialog("quiz.endDialog"));
    EXPECT_FALSE(nav->findChild<QuizzesScreen*>());
    ASSERT_EQ(nav->nav().current().name, "/main");
    EXPECT_EQ(main->currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(main->tools().currentSection(), ToolsSection::challenges);
    // The quiz still ended as one: its answers counted once.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("quiz_completed").isEmpty(); }));
    EXPECT_EQ(eventsNamed("quiz_completed").size(), 1);
    EXPECT_EQ(eventsNamed("quiz_completed")[0].value("correct_count").toVariant().toInt() +
                  eventsNamed("quiz_completed")[0].value("incorrect_count").toVariant().toInt(),
              1);
    // A plain back step during a later quiz still only asks: nothing goes on after it.
    s = open(800, QuizSettings{5, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(s);
    main->changeTab(ShellTab::roots);
    EXPECT_FALSE(nav->nav().maybePop());
    ASSERT_TRUE(dialog("quiz.end.confirm"));
    testing_support::userClick(dialog("quiz.end.confirm"));
    navtest::settle();
    EXPECT_EQ(s->controller()->phase.peek(), QuizPhase::summary);
    EXPECT_EQ(nav->nav().current().name, QString::fromLatin1(kQuizzesRoute));
    EXPECT_EQ(main->currentTab.peek(), ShellTab::roots);
    platform::Registry::instance().remove<MainController>({}, true);
}

// The clock's figures keep their cells as it counts: its far edge stays where it is whatever
// digits follow the first one.
TEST_F(QuizScreenTest, TheClockKeepsItsWidthAsItCounts) {
    QuizzesScreen* s = open(800);
    ASSERT_TRUE(s);
    auto* bar = s->findChild<QuizProgressBar*>();
    ASSERT_TRUE(bar);
    // The first inked column of the clock's half of the row (the start side: the right).
    const auto clockEdge = [&] {
        // As drawn over its band (a grab of the bar alone has no band under the white ink).
        const QImage img = s->grab(QRect(bar->mapTo(s, QPoint(0, 0)), bar->size())).toImage();
        const int top = img.height() / 2;
        const QColor back = img.pixelColor(img.width() / 2, img.height() - 2);
        for (int x = img.width() / 2; x < img.width(); ++x)
            for (int y = top; y < img.height(); ++y)
                if (std::abs(img.pixelColor(x, y).lightness() - back.lightness()) > 60) return x;
        return -1;
    };
    const QStringList wanted{"00:11", "00:18", "00:40", "00:48"};
    QMap<QString, int> edges;
    for (int i = 0; i < 60 && edges.size() < wanted.size(); ++i) {
        clock.advance(1000);
        QCoreApplication::processEvents();
        navtest::settle();
        if (wanted.contains(bar->clockText())) edges.insert(bar->clockText(), clockEdge());
    }
    ASSERT_EQ(edges.size(), wanted.size());
    EXPECT_GT(edges.first(), 0);
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) EXPECT_EQ(it.value(), edges.first()) << it.key().toStdString();
}

TEST_F(QuizScreenTest, EmptyAndErrorStatesWithTheirBackLinksAndRetry) {
    bank = 0;
    progressRows = {};
    QuizzesScreen* s = open(500);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->controller()->phase.peek(), QuizPhase::empty);
    EXPECT_EQ(s->findChild<QLabel*>("quiz.empty.title")->text(), "أجبت على أسئلة جذورك المتعلَّمة");
    shots("quiz_empty");
    QTest::mouseClick(s->findChild<QWidget*>("quiz.empty.back"), Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(nav->findChild<QuizzesScreen*>());

    // A topic quiz names its topic.
    learning->progress = std::nullopt;
    s = open(500, QuizSettings{std::nullopt, std::nullopt, 4, QStringLiteral("الصبر")});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->findChild<QLabel*>("quiz.empty.title")->text(), "لا مزيد من الأسئلة في هذا الموضوع");
    EXPECT_TRUE(s->findChild<QLabel*>("quiz.empty.text")->text().contains("«الصبر»"));
    navtest::resultOf(nav->nav().offAll("/main"));
    navtest::settle();

    bank = 5;
    nextFails = true;
    s = open(500);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->controller()->phase.peek(), QuizPhase::error);
    EXPECT_EQ(s->findChild<QLabel*>("quiz.error.text")->text(), "down");
    shots("quiz_error");
    nextFails = false;
    QTest::mouseClick(s->findChild<QPushButton*>("quiz.error.retry"), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return s->controller()->phase.peek() == QuizPhase::questioning; }));
    // The error's back link leaves without asking.
    nextFails = true;
    s->controller()->retryFetch();
    ASSERT_TRUE(FakeService::waitUntil([&] { return s->controller()->phase.peek() == QuizPhase::error; }));
    navtest::settle();
    QTest::mouseClick(s->findChild<QAbstractButton*>("quiz.back"), Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(dialog("quiz.endDialog"));
    EXPECT_FALSE(nav->findChild<QuizzesScreen*>());
}

TEST_F(QuizScreenTest, AScreenReaderNamesEveryControlOfTheSetUpTheQuestionAndTheSummary) {
    for (const int width : {560, 1400}) {
        nav->resize(width, 900);
        openQuizConfig();
        navtest::settle();
        ASSERT_TRUE(nav->findChild<QuizConfigScreen*>());
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("quiz set-up %1").arg(width));
        testing_support::expectReadingTabOrder(nav.get(), QStringLiteral("quiz set-up %1").arg(width));
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
        served = 0;
        QuizzesScreen* s = open(width, QuizSettings{1, std::nullopt, std::nullopt, std::nullopt});
        ASSERT_TRUE(s);
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("quiz question %1").arg(width));
        testing_support::expectReadingTabOrder(nav.get(), QStringLiteral("quiz question %1").arg(width));
        s->controller()->tapChoice(QStringLiteral("a"));
        waitVerdict(s);
        frames(3000);
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("quiz %1 %2").arg(int(s->controller()->phase.peek())).arg(width));
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
    }
}

TEST_F(QuizScreenTest, TheSelectedSegmentReadsClearlyInBothThemes) {
    QuizConfigScreen* config = openConfig(560);
    ASSERT_TRUE(config);
    QuizSegmentedTrack* topic = config->topicControl();
    ASSERT_TRUE(topic);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme(dark);
        frames(400);  // the thumb at rest under the selected segment
        const QRect segment = topic->segmentRect(topic->selected()).toAlignedRect().adjusted(12, 8, -12, -8);
        EXPECT_GE(inkContrast(nav->grab(QRect(topic->mapTo(nav.get(), segment.topLeft()), segment.size())).toImage()), 4.5);
    }
    theme(false);
}

TEST_F(QuizScreenTest, TheErrorStatesWaysBackReadClearlyInTheDarkTheme) {
    theme(true);
    bank = 5;
    nextFails = true;
    QuizzesScreen* s = open(500);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->controller()->phase.peek(), QuizPhase::error);
    for (const char* name : {"quiz.back", "quiz.error.back"}) {
        auto* w = s->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(w) << name;
        EXPECT_GE(inkContrast(nav->grab(QRect(w->mapTo(nav.get(), QPoint(0, 0)), w->size())).toImage()), 4.5) << name;
    }
    theme(false);
}

TEST_F(QuizScreenTest, TheSegmentedChoicesTakeTabInReadingOrderTheArrowsAsTheTextRunsAndEnterOrSpace) {
    QuizConfigScreen* config = openConfig(560);
    ASSERT_TRUE(config);
    QuizSegmentedTrack* topic = config->topicControl();
    QuizSegmentedTrack* count = config->countControl();
    QuizSegmentedTrack* duration = config->durationControl();
    ASSERT_EQ(count->layoutDirection(), Qt::RightToLeft);
    // Each is one stop of the reading order, top to bottom.
    const QList<QWidget*> order = testing_support::expectReadingTabOrder(nav.get(), QStringLiteral("quiz set-up keys"));
    const qsizetype atTopic = order.indexOf(topic), atCount = order.indexOf(count), atDuration = order.indexOf(duration);
    ASSERT_GE(atTopic, 0);
    EXPECT_GT(atCount, atTopic);
    EXPECT_GT(atDuration, atCount);
    // Tabbed to from the start of the screen, a control starts on its selected segment; the
    // arrows walk the segments as the text runs (Right goes back toward the start, index 0) and
    // Enter, the keypad's Enter or Space picks the one reached.
    const auto tabTo = [&](QWidget* target) {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        for (int i = 0; i <= order.size() && QApplication::focusWidget() != target; ++i) testing_support::userKey(nav.get(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(count));
    EXPECT_EQ(count->keyboardIndex(), 3);  // "مفتوح"
    const struct {
        QList<Qt::Key> keys;
        int reached;
        std::optional<int> limit;
        QString spoken;
    } steps[] = {
        {{Qt::Key_Right, Qt::Key_Return}, 2, 30, arabicCount(30, nouns::question())},
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, 0, 10, QStringLiteral("10 أسئلة")},
        {{Qt::Key_Right, Qt::Key_Space}, 0, 10, QStringLiteral("10 أسئلة")},  // no segment past the start
        {{Qt::Key_Left, Qt::Key_Enter}, 1, 20, arabicCount(20, nouns::question())},
        {{Qt::Key_Left, Qt::Key_Left}, 3, 20, QStringLiteral("مفتوح")},  // moved, nothing picked
    };
    for (const auto& step : steps) {
        for (const Qt::Key k : step.keys) testing_support::userKey(nav.get(), k);
        navtest::settle();
        EXPECT_EQ(count->keyboardIndex(), step.reached) << qPrintable(step.spoken);
        EXPECT_EQ(config->settings().questionLimit, step.limit) << qPrintable(step.spoken);
        // A screen reader is on the segment the keyboard is on.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(count);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("عدد الأسئلة"));
        QAccessibleInterface* focused = iface->focusChild();
        ASSERT_TRUE(focused) << qPrintable(step.spoken);
        EXPECT_EQ(focused->text(QAccessible::Name), step.spoken);
        EXPECT_TRUE(focused->state().focused);
        EXPECT_EQ(focused->state().selected, count->selected() == step.reached) << qPrintable(step.spoken);
    }
    frames(300);
    shots(QStringLiteral("quiz_config_keys"));  // the segment reached is outlined
    // Tab leaves the control for the next one in the reading order.
    testing_support::userKey(nav.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order.value(atCount + 1));
    ASSERT_TRUE(tabTo(duration));
    EXPECT_EQ(duration->keyboardIndex(), 0);  // "بدون"
    for (const Qt::Key k : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Space}) testing_support::userKey(nav.get(), k);
    EXPECT_EQ(config->settings().timeLimitSeconds, 300);
    EXPECT_EQ(duration->selected(), 2);
    // Shift+Tab from the duration comes back to the count, on its selected segment.
    testing_support::userKey(nav.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    if (atDuration == atCount + 1) {
        EXPECT_EQ(QApplication::focusWidget(), count);
        EXPECT_EQ(count->keyboardIndex(), 1);
    }
    navtest::resultOf(nav->nav().offAll("/main"));
    navtest::settle();
}

TEST(QuizRules, LettersStatesAndVerdicts) {
    EXPECT_EQ(quizChoiceLetter(0), "أ");
    EXPECT_EQ(quizChoiceLetter(4), "هـ");
    EXPECT_EQ(quizChoiceLetter(6), "7");
    EXPECT_EQ(quizChoiceLetter(9), "10");
    const struct {
        bool questioning, hasResult, correct;
        const char *right, *selected, *id;
        ChoiceTileState state;
    } cases[] = {
        {true, false, false, "", "", "a", ChoiceTileState::idle},
        {false, false, false, "", "a", "a", ChoiceTileState::loading},
        {false, false, false, "", "a", "b", ChoiceTileState::idle},
        {false, true, true, "a", "a", "a", ChoiceTileState::correct},
        {false, true, false, "a", "b", "a", ChoiceTileState::correct},
        {false, true, false, "a", "b", "b", ChoiceTileState::wrong},
        {false, true, false, "a", "b", "c", ChoiceTileState::idle},
        {false, true, true, "", "a", "a", ChoiceTileState::idle},  // the reply named no right choice
    };
    for (const auto& c : cases)
        EXPECT_EQ(quizChoiceState(c.questioning, c.hasResult, c.correct, c.right, c.selected, c.id), c.state) << c.id;
    const struct {
        int right, wrong;
        const char* verdict;
        int percent;
        QRgb color;
    } scores[] = {{0, 0, "لم تُجب على أي سؤال", 0, 0xFFEF5350},
                  {7, 3, "أحسنت!", 70, 0xFF1DB88A},
                  {2, 1, "استمر في المراجعة", 67, 0xFFEF5350},
                  {696, 304, "استمر في المراجعة", 70, 0xFF1DB88A},  // 69.6 %: the ring at 70% green
                  {139, 61, "استمر في المراجعة", 70, 0xFF1DB88A}};  // 69.5 % rounds to 70, green under "keep going"
    for (const auto& sc : scores) {
        const int total = sc.right + sc.wrong;
        const double share = total ? double(sc.right) / total : 0;
        EXPECT_EQ(quizVerdict(sc.right, sc.wrong), sc.verdict) << sc.right << "/" << total;
        EXPECT_EQ(quizScorePercent(share), sc.percent) << sc.right << "/" << total;
        EXPECT_EQ(quizScoreColor(share), argb(sc.color)) << sc.right << "/" << total;
    }
}

}  // namespace
