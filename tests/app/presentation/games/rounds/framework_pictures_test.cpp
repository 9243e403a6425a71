// Pictures of the shared round parts for a person to look at, under either app theme (the games
// keep their own dark look): a timed team round in its last ten seconds with an open meaning
// card, for two and three teams, at 800 × 1000 (stacked) and 1400 × 900 (beside); the result
// sheet at 500 (bottom sheet) and then 1200 wide (the same sheet laid out again as a dialog);
// the letter matrix and anagram set-up pages. Each picture also checks what it shows.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class FrameworkPicturesTest : public GameScreenFixture {
protected:
    QSize windowSize() const override { return {800, 1000}; }
    void theme(bool dark) {
        const ThemeData& look = dark ? AppTheme::dark() : AppTheme::light();
        root->setPalette(look.palette());
        root->setStyleSheet(look.styleSheet());
    }
    void resize(QSize size) {
        root->resize(size);
        navtest::settle();
        pump();
        advance(700);  // animations at rest
        pump();
    }
    void shot(const QString& name) { EXPECT_TRUE(testing_support::saveShot(root->grab().toImage(), name + ".png")); }
    // The builder's set-up page with the given teams, a timed round and the meaning question on.
    BuilderRoundView* startBuilder(int teams) {
        if (!openGameScreen(QStringLiteral("root_builder"))) return nullptr;
        navtest::settle();
        auto* gate = root->findChild<GameSetupGate*>();
        if (!gate) return nullptr;
        GameSetupScreen* setup = gate->setupScreen();
        testing_support::userClick(setup->chip(QStringLiteral("difficulty"), QStringLiteral("medium")));
        testing_support::userClick(setup->chip(QStringLiteral("players"), QString::number(teams)));
        if (!setup->meaningSwitch()->isChecked()) testing_support::userClick(setup->meaningSwitch());
        testing_support::userClick(setup->startButton());
        navtest::settle();
        auto* view = root->findChild<BuilderRoundView*>();
        if (!view) return nullptr;
        pumpUntil([&] { return view->controller()->phase.peek() != RoundPhase::loading; });
        pump();
        return view;
    }
    // Plays the deal's roots in turn until a meaning question opens (or the roots run out).
    bool playUntilAQuestion(BuilderRoundView* view) {
        BuilderGameController* c = view->controller();
        const QStringList solutions = c->round.peek()->solutions.ordered();
        for (const QString& root : solutions) {
            for (int i : BuilderEngine::pathFor(c->round.peek()->tray, root))
                testing_support::userClick(view->stage(), view->stage()->trayRect(i).center().toPoint());
            pump();
            if (c->isAskingMeaning()) return true;
            advance(400);
        }
        return false;
    }

    void teamRoundPictures(int teams, bool dark);

};

}  // namespace

// One round per test: each starts on a fresh pool.
void FrameworkPicturesTest::teamRoundPictures(int teams, bool dark) {
    SCOPED_TRACE(QString("%1 teams, %2").arg(teams).arg(dark ? "dark" : "light").toStdString());
    theme(dark);
    resize({800, 1000});
    BuilderRoundView* view = startBuilder(teams);
    ASSERT_TRUE(view);
    BuilderGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    ASSERT_EQ(c->players.peek(), teams);
    ASSERT_TRUE(playUntilAQuestion(view)) << c->foundRoots.peek().size() << " found";
    // The clock into its last ten seconds while the question waits: the ring turns red.
    advance(qint64(c->secondsLeft.peek() - 9) * 1000);
    pump();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    ASSERT_LE(c->secondsLeft.peek(), 10);
    ASSERT_TRUE(c->isAskingMeaning());
    for (const QSize size : {QSize(800, 1000), QSize(1400, 900)}) {
        resize(size);
        EXPECT_TRUE(view->roundTimer()->isRed());
        EXPECT_TRUE(view->stageFrame()->turnBar()->isVisible());
        EXPECT_TRUE(view->questionHost()->isOpen());
        EXPECT_TRUE(view->questionHost()->card()->isVisible());
        EXPECT_EQ(view->stageView()->isBeside(), size.width() == 1400);
        // Beside the board the message follows the found roots; stacked it sits at the pane's
        // foot, above the board.
        const QWidget* strip = view->foundStrip();
        const QWidget* message = view->messageLine();
        if (size.width() == 1400) EXPECT_LE(message->y() - (strip->y() + strip->height()), 1);
        else EXPECT_GE(message->y() - (strip->y() + strip->height()), 0);
        shot(QString("round_%1teams_%2_%3").arg(teams).arg(dark ? "dark" : "light").arg(size.width()));
    }
}

TEST_F(FrameworkPicturesTest, TwoTeamsInTheLastSecondsWithAnOpenMeaningCardLight) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    teamRoundPictures(2, false);
}

TEST_F(FrameworkPicturesTest, TwoTeamsInTheLastSecondsWithAnOpenMeaningCardDark) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    teamRoundPictures(2, true);
}

TEST_F(FrameworkPicturesTest, ThreeTeamsInTheLastSecondsWithAnOpenMeaningCardLight) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    teamRoundPictures(3, false);
}

TEST_F(FrameworkPicturesTest, ThreeTeamsInTheLastSecondsWithAnOpenMeaningCardDark) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    teamRoundPictures(3, true);
}

TEST_F(FrameworkPicturesTest, TheResultSheetAtFiveHundredThenLaidOutAgainAtTwelveHundred) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme(dark);
        resize({500, 900});
        BuilderRoundView* view = startBuilder(2);
        ASSERT_TRUE(view);
        BuilderGameController* c = view->controller();
        for (const QString& r : c->round.peek()->solutions.ordered().mid(0, 2)) {
            for (int i : BuilderEngine::pathFor(c->round.peek()->tray, r))
                testing_support::userClick(view->stage(), view->stage()->trayRect(i).center().toPoint());
            pump();
            if (c->isAskingMeaning()) {
                c->answerMeaningQuestion(c->meaningQuestion.peek()->answerIndex);
                advance(MeaningQuestionRound::kCloseDelayMs + 100);
            }
            advance(1000);
        }
        // The clock runs out; the teams even out and the sheet opens.
        for (int i = 0; i < 200 && c->phase.peek() != RoundPhase::ended; ++i) {
            advance(1000);
            pump();
            if (c->phase.peek() == RoundPhase::playing && c->secondsLeft.peek() == 0 && !c->isAskingMeaning()) c->passTurn();
        }
        ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == RoundPhase::ended && view->openEndSheet(); }));
        navtest::settle();
        resize({500, 900});
        QPointer<QWidget> narrow = view->openEndSheet();
        ASSERT_TRUE(narrow);
        auto* frame = narrow->findChild<ResultSheetFrame*>();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->grabberShown());
        EXPECT_LE(frame->height(), int(900 * 0.85) + 1);
        shot(QString("sheet_%1_500").arg(dark ? "dark" : "light"));

        // Wider than a bottom sheet may be: a fresh sheet, laid out as a dialog.
        resize({1200, 900});
        ASSERT_TRUE(pumpUntil([&] { return view->openEndSheet() && view->openEndSheet() != narrow.data(); }));
        navtest::settle();
        resize({1200, 900});
        auto* wide = view->openEndSheet()->findChild<ResultSheetFrame*>();
        ASSERT_TRUE(wide);
        EXPECT_FALSE(wide->grabberShown());
        EXPECT_EQ(view->endSheetsShown(), 1);
        shot(QString("sheet_%1_1200").arg(dark ? "dark" : "light"));

        // Back to narrow: a bottom sheet again whose height follows the window.
        resize({500, 700});
        ASSERT_TRUE(pumpUntil([&] {
            auto* f = view->openEndSheet() ? view->openEndSheet()->findChild<ResultSheetFrame*>() : nullptr;
            return f && f->grabberShown();
        }));
        resize({500, 700});
        auto* again = view->openEndSheet()->findChild<ResultSheetFrame*>();
        EXPECT_LE(again->height(), int(700 * 0.85) + 1);
        closeAppSheet(view->openEndSheet());
        navtest::settle();
        root->nav().pop();
        navtest::settle();
    }
}

TEST_F(FrameworkPicturesTest, TheLetterMatrixAndAnagramSetUpPages) {
    for (const bool dark : {false, true}) {
        theme(dark);
        for (const QString& id : {QStringLiteral("letter_matrix"), QStringLiteral("anagram")}) {
            SCOPED_TRACE(id.toStdString());
            ASSERT_TRUE(openGameScreen(id));
            navtest::settle();
            auto* gate = root->findChild<GameSetupGate*>();
            ASSERT_TRUE(gate);
            const bool difficulty = gate->setupScreen()->chip(QStringLiteral("difficulty"), QStringLiteral("easy")) != nullptr;
            EXPECT_EQ(difficulty, id != QStringLiteral("anagram"));
            if (id == QStringLiteral("letter_matrix")) {
                EXPECT_TRUE(gate->setupScreen()->chip(QStringLiteral("matrix_mode"), QStringLiteral("rows")));
            }
            for (const QSize size : {QSize(800, 1000), QSize(1400, 900)}) {
                resize(size);
                shot(QString("setup_%1_%2_%3").arg(id, dark ? "dark" : "light").arg(size.width()));
            }
            root->nav().pop();
            navtest::settle();
        }
    }
}
