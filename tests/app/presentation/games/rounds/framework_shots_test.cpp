// A game tried as a new player would, in a navigator on the offscreen platform, under either app
// theme (the games keep their own dark look): the set-up page, a round with its HUD and a
// running streak, ending it early through the timer, the result sheet, and Enter for the next
// round; each state pictured at 700 × 1000 (stacked) and 1400 × 900 (beside).
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/builder/builder_game.controller.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/builder/widgets/builder_stage.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_hud.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/meaning_question_round.h"
#include "app/presentation/games/shared/round_hud.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class FrameworkShotsTest : public GameScreenFixture {
protected:
    QSize windowSize() const override { return {700, 1000}; }
    void shot(const QString& name, const QString& theme) {
        for (const QSize size : {QSize(700, 1000), QSize(1400, 900)}) {
            root->resize(size);
            navtest::settle();
            pump();
            advance(600);  // animations at rest
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + "_" + theme + "_" + QString::number(size.width()) + ".png"));
        }
        root->resize(700, 1000);
        navtest::settle();
    }
    // The colour near the page's bottom corner: the games' backdrop, whatever the app theme.
    QColor corner() { return root->grab().toImage().pixelColor(2, root->height() - 3); }

};

}  // namespace

TEST_F(FrameworkShotsTest, SetUpPlayEndEarlyReadTheSheetAndStartAgainWithEnter) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString theme = dark ? "dark" : "light";
        const ThemeData& look = dark ? AppTheme::dark() : AppTheme::light();
        root->setPalette(look.palette());
        root->setStyleSheet(look.styleSheet());

        ASSERT_TRUE(openGameScreen(QStringLiteral("root_builder")));
        navtest::settle();
        auto* gate = root->findChild<GameSetupGate*>();
        ASSERT_TRUE(gate);
        shot("setup", theme);
        EXPECT_LT(corner().lightness(), 40) << "the set-up page keeps the games' dark backdrop";
        // A timed round, so that the timer can end it early.
        QAbstractButton* medium = gate->setupScreen()->chip(QStringLiteral("difficulty"), QStringLiteral("medium"));
        ASSERT_TRUE(medium);
        testing_support::userClick(medium);
        testing_support::userClick(gate->setupScreen()->startButton());
        navtest::settle();
        auto* view = root->findChild<BuilderRoundView*>();
        ASSERT_TRUE(view);
        BuilderGameController* c = view->controller();
        pumpUntil([&] { return c->phase.peek() != RoundPhase::loading; });
        ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
        pump();

        // Two roots in a row: the streak badge hangs on the score pill.
        const QStringList solutions = c->round.peek()->solutions.ordered();
        const int goal = std::min<int>(c->goalCount(), int(solutions.size()));
        for (int n = 0; n < goal; ++n) {
            for (int i : BuilderEngine::pathFor(c->round.peek()->tray, solutions.at(n)))
                testing_support::userClick(view->stage(), view->stage()->trayRect(i).center().toPoint());
            pump();
            ASSERT_EQ(c->foundRoots.peek().size(), n + 1) << qPrintable(solutions.at(n)) << " of " << goal;
            // A meaning question may follow a root: answered rightly, it closes after its pause.
            if (c->isAskingMeaning()) {
                c->answerMeaningQuestion(c->meaningQuestion.peek()->answerIndex);
                advance(MeaningQuestionRound::kCloseDelayMs + 100);
                pump();
            }
            if (n == 1) {
                ASSERT_GE(c->streak.peek(), 2);
                shot("hud", theme);
                EXPECT_TRUE(view->scorePill()->streakBadge()->isVisible());
            }
        }
        ASSERT_TRUE(c->canEndRoundEarly()) << c->foundRoots.peek().size() << " of " << goal << ", " << c->secondsLeft.peek() << " s left";

        // The timer asks before it ends the round; the sheet follows.
        testing_support::userClick(view->roundTimer());
        navtest::settle();
        QPushButton* end = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (QPushButton* b : root->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("إنهاء") && b->isVisible()) end = b;
            return end != nullptr;
        }));
        testing_support::userClick(end);
        navtest::settle();
        ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == RoundPhase::ended && view->openEndSheet(); }));
        navtest::settle();
        EXPECT_EQ(view->endSheetsShown(), 1);
        shot("sheet", theme);

        // Enter on the sheet: a new round, the sheet gone.
        auto* sheet = view->openEndSheet()->findChild<ResultSheetFrame*>();
        if (!sheet) sheet = qobject_cast<ResultSheetFrame*>(view->openEndSheet());
        ASSERT_TRUE(sheet);
        const int before = c->dealSerial.peek();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet->keyboardScope(), &enter);
        navtest::settle();
        pumpUntil([&] { return c->phase.peek() == RoundPhase::playing; });
        EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
        EXPECT_GT(c->dealSerial.peek(), before);
        EXPECT_FALSE(view->openEndSheet());
        root->nav().pop();
        navtest::settle();
    }
}
