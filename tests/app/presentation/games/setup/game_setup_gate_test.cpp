// The set-up page and its gate, offscreen as a new player meets them: the first visit's
// defaults, choices, Enter to start, a fresh round per start, the set-up button back, and the
// choice kept for the next visit.
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "platform/registry/registry.h"
#include "tests/support/memory_storage.h"
#include "tests/app/presentation/games/shared/on_dark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "tests/support/user_input.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Drives the set-up gate with clicks and keys and checks the choice that reaches the builder of
// the round. The gate shows either the set-up page or a round: a start calls the function the test
// gave it, and the set-up button inside the round brings the page back. The choice is stored
// through the registry, so the fixture puts an empty in-memory store there before a test makes its
// gate. roundFor appends to a list owned by the test, whose size therefore tells how many rounds
// were started.
class SetupGateTest : public ::testing::Test {
protected:
    // Resets before the put as well as after the test, so that nothing left in the shared registry
    // by another test is found here.
    void SetUp() override {
        platform::Registry::instance().reset();
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(storage);
    }
    void TearDown() override { platform::Registry::instance().reset(); }
    // The same object as in the registry, which lets a test read what the gate has stored.
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
};

// A stand-in round: shows what it was started with and carries the set-up button.
QWidget* roundFor(const GameSetupResult& r, QList<GameSetupResult>& started, const ArcadePalette& palette) {
    // Appended before the label is made, so the first round reads "round 1".
    started << r;
    auto* round = new QWidget;
    auto* v = new QVBoxLayout(round);
    v->addWidget(new QLabel(QStringLiteral("round %1").arg(started.size())));
    auto* button = new GameSetupButton(palette);
    // The test finds the button by this name among the children of the round the gate holds.
    button->setObjectName("setupButton");
    v->addWidget(button);
    return round;
}

}  // namespace

TEST_F(SetupGateTest, ANewPlayerSetsUpStartsAndComesBack) {
    const GameSetupSpec& spec = *GameSetupSpec::of("letter_matrix");
    QList<GameSetupResult> started;
    // The function refers to started and spec, so both must outlive the gate; being declared
    // before it, they are destroyed after it.
    GameSetupGate gate(spec, [&](const GameSetupResult& r) { return roundFor(r, started, spec.palette); });
    gate.resize(800, 1000);
    gate.show();
    // Qt gives the keyboard focus only to widgets of the active window, so the gate is made active
    // before a key is sent.
    QApplication::setActiveWindow(&gate);
    QTest::qWait(20);
    GameSetupScreen* screen = gate.setupScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->chip("difficulty", "easy")->isChecked());
    EXPECT_TRUE(screen->chip("players", "1")->isChecked());
    EXPECT_TRUE(screen->chip("matrix_mode", "rows")->isChecked());
    EXPECT_FALSE(screen->meaningSwitch()->isChecked());

    testing_support::userClick(screen->chip("difficulty", "medium"));
    testing_support::userClick(screen->chip("matrix_mode", "square"));
    testing_support::userClick(screen->chip("players", "3"));
    testing_support::userClick(screen->meaningSwitch());
    EXPECT_TRUE(screen->chip("players", "3")->isChecked());
    EXPECT_FALSE(screen->chip("players", "1")->isChecked());
    EXPECT_TRUE(storage->values.isEmpty());  // nothing is stored before the start

    // Enter starts.
    screen->scaffold()->keyboardScope()->setFocus();
    // Sent to the page's keyboard scope and not to a chip or button, so this is the page's own
    // Enter and not a press on a focused control.
    QTest::keyClick(screen->scaffold()->keyboardScope(), Qt::Key_Return);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(gate.isRunning());
    EXPECT_EQ(started[0].difficulty, GameDifficulty::medium);
    EXPECT_EQ(started[0].playerCount, 3);
    EXPECT_TRUE(started[0].askMeaning);
    // The second argument is what choice gives when the option is not set, so "rows" here would
    // mean that the pick was lost on the way.
    EXPECT_EQ(started[0].choice("matrix_mode", "rows"), QStringLiteral("square"));
    EXPECT_EQ(storage->values.value("games_setup_letter_matrix_opt_matrix_mode"), QStringLiteral("square"));

    // The set-up button goes back to the page with the started choice; starting again unchanged
    // still builds a new round.
    QTest::qWait(5);
    auto* setupButton = gate.round()->findChild<GameSetupButton*>("setupButton");
    ASSERT_TRUE(setupButton);
    testing_support::userClick(setupButton->button());
    EXPECT_FALSE(gate.isRunning());
    // Asked for again after going back: the pointer taken before the start need not be the page
    // shown now.
    ASSERT_TRUE(gate.setupScreen());
    EXPECT_TRUE(gate.setupScreen()->chip("players", "3")->isChecked());
    testing_support::userClick(gate.setupScreen()->startButton());
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(started[1], started[0]);
    EXPECT_EQ(gate.runCounter(), 2);

    // Changes left by going back are not stored; the next visit shows the last started choice.
    gate.openSetup();
    testing_support::userClick(gate.setupScreen()->chip("players", "1"));
    // A second gate over the same storage plays the next visit. The change to one player lives
    // only in the first gate's page, as no start followed it.
    GameSetupGate again(spec, [&](const GameSetupResult& r) { return roundFor(r, started, spec.palette); });
    EXPECT_TRUE(again.setupScreen()->chip("players", "3")->isChecked());
}

TEST_F(SetupGateTest, TheAnagramPageHasNoDifficultyCard) {
    const GameSetupSpec& spec = *GameSetupSpec::of("anagram");
    GameSetupGate gate(spec, [](const GameSetupResult&) { return new QWidget; });
    // chip gives null for a control the page does not have, which is how the absent card shows.
    EXPECT_FALSE(gate.setupScreen()->chip("difficulty", "easy"));
    EXPECT_TRUE(gate.setupScreen()->chip("players", "2"));
}

TEST_F(SetupGateTest, SetUpPagesAsShown) {
    // Pictures of the pages to look at, written to a temporary folder.
    QTemporaryDir dir;
    // The folder goes with the test unless the variable holds some text; unset and empty both
    // count as empty.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("TAVREL_KEEP_SHOTS"));
    for (const char* id : {"letter_matrix", "anagram"}) {
        GameSetupGate gate(*GameSetupSpec::of(id), [](const GameSetupResult&) { return new QWidget; });
        gate.setLayoutDirection(Qt::RightToLeft);
        gate.resize(800, 1000);
        gate.show();
        QTest::qWait(30);
        // One page is taken with its defaults, the other with three players picked.
        if (QString(id) == "anagram") {
            testing_support::userClick(gate.setupScreen()->chip("players", "3"));
            QTest::qWait(30);
        }
        const QImage shot = gate.grab().toImage();
        // Nothing is compared with a stored picture; the test fails only when no picture could be
        // taken.
        EXPECT_FALSE(shot.isNull());
        shot.save(dir.filePath(QStringLiteral("setup_%1.png").arg(id)));
    }
    if (!dir.autoRemove()) std::printf("shots in %s\n", qPrintable(dir.path()));
}

TEST_F(SetupGateTest, ByTabTheKeyboardReachesEachControlShowsWhereItIsAndEnterRunsIt) {
    const GameSetupSpec& spec = *GameSetupSpec::of("word_wheel");
    QList<GameSetupResult> started;
    GameSetupGate gate(spec, [&](const GameSetupResult& r) { return roundFor(r, started, spec.palette); });
    gate.resize(800, 1000);
    gate.show();
    QApplication::setActiveWindow(&gate);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gate));
    QTest::qWait(20);
    GameSetupScreen* screen = gate.setupScreen();
    ASSERT_TRUE(screen);
    // Each control in turn, as Tab brings the keyboard to it: the focus shows on it, and Enter
    // runs it as Space does.
    const struct {
        const char* name;
        QAbstractButton* control;
        // A function and not a value, since the state has to be read after Enter and not when the
        // table is made.
        std::function<bool()> ran;
    } controls[] = {
        {"a chip not chosen", screen->chip("players", "2"), [&] { return screen->chip("players", "2")->isChecked(); }},
        {"the chosen chip", screen->chip("difficulty", "easy"), [&] { return screen->chip("difficulty", "easy")->isChecked(); }},
        {"the meaning switch", screen->meaningSwitch(), [&] { return screen->meaningSwitch()->isChecked(); }},
        {"the start button", screen->startButton(), [&] { return started.size() == 1; }},
    };
    // The order counts: the start button comes last, because starting leaves the page, and the two
    // players and the switch set before it must show up in the started choice.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.control);
        // Moves the focus away first, so that the resting picture is drawn without it and the two
        // pictures can differ by the focus alone.
        screen->scaffold()->keyboardScope()->setFocus(Qt::OtherFocusReason);
        QTest::qWait(20);
        ASSERT_FALSE(c.control->hasFocus());
        const QImage resting = games_testing::onDark(c.control);
        // The reason Qt gives when Tab moves the focus; a control may draw its focus mark for the
        // keyboard only.
        c.control->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        ASSERT_TRUE(c.control->hasFocus());
        EXPECT_NE(games_testing::onDark(c.control), resting) << "the keyboard is on it and nothing shows it";
        testing_support::userKey(c.control, Qt::Key_Return);
        EXPECT_TRUE(c.ran()) << "Enter on it did nothing";
    }
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].playerCount, 2);
    EXPECT_TRUE(started[0].askMeaning);
}
