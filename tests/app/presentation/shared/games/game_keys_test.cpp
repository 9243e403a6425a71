// The games' key reading and the keyboard scope: the table of keys, digits by physical key under
// a layout that types other characters, dispatch order, and no key while text is edited.
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"
#include "tests/support/user_input.h"
#include "app/infrastructure/layout/physical_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace app;

namespace {

// The native virtual key and native modifiers stay 0, so a physical key can only be recognised
// from scanCode, and with the default 0 a test reads just the key, the modifiers and the text.
QKeyEvent press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, bool repeat = false,
                quint32 scanCode = 0) {
    return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, text, repeat);
}

QKeyEvent release(int key) { return QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier); }

// Shows window, active, with the keyboard on focused (as a hub's card has it before a game opens).
bool showWithFocusOn(QWidget& window, QWidget* focused) {
    // Returns false if the window is not exposed in time or the control did not get the focus, so
    // callers assert on it before they judge who holds the keyboard later.
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    focused->setFocus(Qt::TabFocusReason);
    // Lets the activation and focus events run before hasFocus is read.
    QCoreApplication::processEvents();
    return focused->hasFocus();
}

// A game's keys on content that count the presses of one kind of key (a digit, Enter).
void countKeys(QWidget* content, bool (*isKey)(const QKeyEvent&), int& count) {
    // count is captured by reference, so the caller's variable must outlive any key that can still
    // be dispatched to this listener.
    new GameKeyListener(content, [isKey, &count](const QKeyEvent& e) {
        // ignored lets the key go on to other listeners; handled ends its way.
        if (!isKey(e)) return GameKeyResult::ignored;
        ++count;
        return GameKeyResult::handled;
    });
}

#if defined(Q_OS_WIN)
// The native scan code of the top row's 1 key, which differs by platform. The tests pass it where
// Qt's key and text say something else.
constexpr quint32 kTopRowOne = 0x02;
#elif defined(Q_OS_MACOS)
constexpr quint32 kTopRowOne = 0x12;
#else
constexpr quint32 kTopRowOne = 10;
#endif

}  // namespace

TEST(GameKeysTable, Digits) {
    // Typed text against the digit it must give. Western, Arabic-Indic and Persian digits count
    // from 1 to 9; zero in each script, a letter and a text of two characters give no digit.
    const std::vector<std::pair<QString, std::optional<int>>> typed = {
        {"3", 3}, {"0", std::nullopt}, {"٣", 3}, {"٠", std::nullopt}, {"۷", 7}, {"۰", std::nullopt}, {"a", std::nullopt}, {"12", std::nullopt},
    };
    // The key and the scan code are both 0 here, so the text is the one thing a digit can come
    // from.
    for (const auto& [text, digit] : typed) {
        EXPECT_EQ(GameKeys::digitOf(press(0, Qt::NoModifier, text)), digit) << text.toStdString();
    }
    // The top-row key 1 under an Arabic layout types "ذ" or "١"; the physical key still gives 1.
    EXPECT_EQ(GameKeys::digitOf(press(0x630, Qt::NoModifier, QStringLiteral("ذ"), false, kTopRowOne)), 1);
    // Control refuses the press although both its key and its text say 3, which leaves such
    // combinations free for shortcuts.
    EXPECT_EQ(GameKeys::digitOf(press(Qt::Key_3, Qt::ControlModifier, "3")), std::nullopt);
    EXPECT_EQ(GameKeys::digitOf(press(Qt::Key_3, Qt::NoModifier, "3", true)), std::nullopt);  // repeats do not count
    // Where the 1 key is 10, as in the last branch above, this asks for code 18 and expects 9; the
    // next check asks for 19 and expects none.
    EXPECT_EQ(GameKeys::digitOfPhysicalKey(kTopRowOne + 8), 9);
    EXPECT_EQ(GameKeys::digitOfPhysicalKey(kTopRowOne + 9), std::nullopt);  // Digit 0 is not in the table
}

TEST(GameKeysTable, StepsTabsAndNamedKeys) {
    using Step = std::optional<std::pair<int, int>>;
    // A step is a column change, then a row change. Columns count along the reading direction, so
    // the right arrow is -1 in a right-to-left layout and +1 in a left-to-right one.
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Right), Qt::RightToLeft), Step({-1, 0}));
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Right), Qt::LeftToRight), Step({1, 0}));
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Left), Qt::RightToLeft), Step({1, 0}));
    // A held arrow goes on stepping, unlike a held digit. Rows are not mirrored: up is -1 and down
    // is +1 under a right-to-left layout too.
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Up, Qt::NoModifier, {}, true), Qt::RightToLeft), Step({0, -1}));
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Down), Qt::RightToLeft), Step({0, 1}));
    EXPECT_EQ(GameKeys::stepOf(press(Qt::Key_Down, Qt::ControlModifier), Qt::RightToLeft), std::nullopt);
    EXPECT_EQ(GameKeys::stepOf(release(Qt::Key_Down), Qt::RightToLeft), std::nullopt);
    EXPECT_EQ(GameKeys::tabStepOf(press(Qt::Key_Tab)), 1);
    // Qt reports Shift+Tab as Key_Backtab with Shift still set, so Shift must not refuse the key
    // here as Control does below.
    EXPECT_EQ(GameKeys::tabStepOf(press(Qt::Key_Backtab, Qt::ShiftModifier)), -1);
    EXPECT_EQ(GameKeys::tabStepOf(press(Qt::Key_Tab, Qt::ControlModifier)), std::nullopt);

    // The check is stored as a function so that its event is built and read inside the loop, and
    // the name tells which row failed.
    struct Case {
        const char* name;
        std::function<bool()> check;
        bool expected;
    };
    // The held rows differ on purpose: Enter and Space must not fire again on auto-repeat, while
    // Backspace must. Undo takes Control or Meta, but not with Shift or Alt added.
    const std::vector<Case> cases = {
        {"enter", [] { return GameKeys::isEnter(press(Qt::Key_Return)); }, true},
        {"numpad enter", [] { return GameKeys::isEnter(press(Qt::Key_Enter, Qt::KeypadModifier)); }, true},
        {"held enter", [] { return GameKeys::isActivate(press(Qt::Key_Return, Qt::NoModifier, {}, true)); }, false},
        {"space", [] { return GameKeys::isActivate(press(Qt::Key_Space, Qt::NoModifier, " ")); }, true},
        {"held space", [] { return GameKeys::isSpace(press(Qt::Key_Space, Qt::NoModifier, " ", true)); }, false},
        {"backspace", [] { return GameKeys::isBackspace(press(Qt::Key_Backspace)); }, true},
        {"held backspace", [] { return GameKeys::isBackspace(press(Qt::Key_Backspace, Qt::NoModifier, {}, true)); }, true},
        {"alt backspace", [] { return GameKeys::isBackspace(press(Qt::Key_Backspace, Qt::AltModifier)); }, false},
        {"escape", [] { return GameKeys::isEscape(press(Qt::Key_Escape)); }, true},
        {"ctrl z", [] { return GameKeys::isUndo(press(Qt::Key_Z, Qt::ControlModifier)); }, true},
        {"meta z", [] { return GameKeys::isUndo(press(Qt::Key_Z, Qt::MetaModifier)); }, true},
        {"ctrl shift z", [] { return GameKeys::isUndo(press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)); }, false},
        {"ctrl alt z", [] { return GameKeys::isUndo(press(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier)); }, false},
        {"z", [] { return GameKeys::isUndo(press(Qt::Key_Z)); }, false},
        // An Arabic layout types "ئ" on Z's place.
        {"ctrl z, arabic layout", [] {
             // The key code is the Arabic letter and not Key_Z, so the scan code is what can
             // identify this press as undo.
             QKeyEvent e(QEvent::KeyPress, 0x0626, Qt::ControlModifier, nativeCodeOf(PhysicalKey::z), 0, 0, QStringLiteral("ئ"));
             return GameKeys::isUndo(e);
         }, true},
        {"ctrl on another place, arabic layout", [] {
             // The same key code and text as above on the place of S. If the typed letter decided,
             // this would be an undo as well.
             QKeyEvent e(QEvent::KeyPress, 0x0626, Qt::ControlModifier, nativeCodeOf(PhysicalKey::s), 0, 0, QStringLiteral("ئ"));
             return GameKeys::isUndo(e);
         }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(), c.expected) << c.name;
}

TEST(GameKeysTable, LettersAndTiles) {
    // One Arabic letter counts, including the hamza, ta marbuta, alef maksura and alef wasla. The
    // stretching stroke, a pair of letters, the Persian peh, a bare vowel mark and a Latin letter
    // do not.
    const std::vector<std::pair<QString, bool>> letters = {
        {"ب", true}, {"ء", true}, {"ة", true}, {"ى", true}, {"ٱ", true}, {"ـ", false}, {"لا", false}, {"پ", false}, {"َ", false}, {"a", false},
    };
    for (const auto& [text, isLetter] : letters) {
        EXPECT_EQ(CrosswordKeys::isLetter(text), isLetter) << text.toStdString();
    }
    // Folding brings alef with hamza down to a bare alef, but leaves waw with hamza as it is.
    EXPECT_EQ(CrosswordKeys::fold("إ"), QStringLiteral("ا"));
    EXPECT_EQ(CrosswordKeys::fold("ؤ"), QStringLiteral("ؤ"));
    // The result is an index into the tiles, and the last argument lists tiles that may not be
    // picked. Tile 0 matches but is excluded, so the alef with hamza at 2 is taken, as it folds to
    // the same letter.
    EXPECT_EQ(GameKeys::pickLetter({"ا", "ب", "أ"}, "ا", {0}), 2);
    // With nothing excluded the first tile that matches after folding wins: 0, although tile 2 has
    // the very form that was typed.
    EXPECT_EQ(GameKeys::pickLetter({"ا", "ب", "أ"}, "أ"), 0);
    EXPECT_EQ(GameKeys::pickLetter({"ا", "ب"}, "ت"), std::nullopt);
    // The typed form comes back unfolded; folding is left to the comparison.
    EXPECT_EQ(GameKeys::arabicLetterOf(press(0, Qt::NoModifier, "أ")), QStringLiteral("أ"));
    EXPECT_EQ(GameKeys::arabicLetterOf(press(0, Qt::ControlModifier, "ب")), std::nullopt);
}

TEST(GameKeyboard, DispatchOrderAndEscape) {
    QWidget window;
    auto* scope = new GameKeyboardScope(&window);
    auto* content = new QWidget;
    scope->setContent(content);
    QStringList calls;
    // Each listener notes its name before it decides, so calls holds the order in which they were
    // asked, including those that ignored the key.
    auto* game = new GameKeyListener(content, [&](const QKeyEvent& e) {
        calls << "game";
        return GameKeys::digitOf(e) ? GameKeyResult::handled : GameKeyResult::ignored;
    });
    auto* overlayHost = new QWidget(content);
    // Takes the digit 1 alone, at priority 100, so that one key stops here and another falls
    // through to the game.
    auto* overlay = new GameKeyListener(overlayHost, [&](const QKeyEvent& e) {
        calls << "overlay";
        return GameKeys::digitOf(e) == 1 ? GameKeyResult::handled : GameKeyResult::ignored;
    }, 100);
    // The overlay's listener sits on a child of the content and still registers with the scope
    // above it.
    EXPECT_EQ(scope->listenerCount(), 2);
    int escapes = 0;
    scope->onEscape = [&] { ++escapes; };
    window.show();
    scope->setFocus();

    // The overlay handles 1, so the game is not asked at all.
    EXPECT_EQ(scope->dispatch(press(Qt::Key_1, Qt::NoModifier, "1")), GameKeyResult::handled);
    EXPECT_EQ(calls, (QStringList{"overlay"}));
    calls.clear();
    // The overlay is asked first, ignores 2, and the game then handles it.
    EXPECT_EQ(scope->dispatch(press(Qt::Key_2, Qt::NoModifier, "2")), GameKeyResult::handled);
    EXPECT_EQ(calls, (QStringList{"overlay", "game"}));
    // A disabled listener is passed over but stays registered, as the last count in this test
    // shows.
    overlay->enabled = false;
    calls.clear();
    scope->dispatch(press(Qt::Key_1, Qt::NoModifier, "1"));
    EXPECT_EQ(calls, (QStringList{"game"}));
    // Equal priorities: the newest first.
    auto* late = new GameKeyListener(overlayHost, [&](const QKeyEvent&) {
        calls << "late";
        return GameKeyResult::ignored;
    });
    calls.clear();
    scope->dispatch(press(Qt::Key_1, Qt::NoModifier, "1"));
    EXPECT_EQ(calls, (QStringList{"late", "game"}));
    EXPECT_GT(late->registrationNumber(), game->registrationNumber());

    // Neither listener takes Escape, as it is no digit, so it ends in onEscape, and the scope
    // reports it as handled.
    EXPECT_EQ(scope->dispatch(press(Qt::Key_Escape)), GameKeyResult::handled);
    EXPECT_EQ(scope->dispatch(press(Qt::Key_Escape, Qt::NoModifier, {}, true)), GameKeyResult::ignored);  // a held Escape
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(scope->dispatch(release(Qt::Key_1)), GameKeyResult::ignored);
    delete late;
    // Three were registered before the delete: the game, the disabled overlay and the late one.
    // Deleting a listener must take it off the scope, or a later key would reach a dead object.
    EXPECT_EQ(scope->listenerCount(), 2);
}

TEST(GameKeyboard, NoKeyWhileTextIsEditedAndOnlyEscapeWhenAnotherControlHasFocus) {
    QWidget window;
    auto* scope = new GameKeyboardScope(&window);
    // The scope fills the window, so that a click at the button's place reaches it.
    (new QVBoxLayout(&window))->addWidget(scope);
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    auto* button = new QPushButton(QStringLiteral("زر"), content);
    // No layout places the two controls, so without the move both would sit at the content's
    // origin.
    button->move(0, 40);
    scope->setContent(content);
    int digits = 0, escapes = 0;
    countKeys(content, [](const QKeyEvent& e) { return GameKeys::digitOf(e).has_value(); }, digits);
    scope->onEscape = [&] { ++escapes; };
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QCoreApplication::processEvents();
    // While a line edit has the focus even Escape is left alone, unlike with the button below.
    EXPECT_EQ(scope->dispatch(press(Qt::Key_1, Qt::NoModifier, "1")), GameKeyResult::ignored);
    EXPECT_EQ(scope->dispatch(press(Qt::Key_Escape)), GameKeyResult::ignored);
    // The digit goes into the field as text and the game's count stays at 0.
    QTest::keyClick(field, Qt::Key_1, Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(digits, 0);

    button->setFocus();
    QCoreApplication::processEvents();
    // A focused button keeps digits from the game, but Escape still leaves the page.
    EXPECT_EQ(scope->dispatch(press(Qt::Key_1, Qt::NoModifier, "1")), GameKeyResult::ignored);
    EXPECT_EQ(scope->dispatch(press(Qt::Key_Escape)), GameKeyResult::handled);
    EXPECT_EQ(escapes, 1);
    // A click inside the page gives the keyboard back to the game.
    testing_support::userClick(button);
    // The focus is checked only after the event loop has run for a while, so the scope need not
    // take it within the click itself.
    QTest::qWait(10);
    EXPECT_TRUE(scope->hasFocus());
    QTest::keyClick(scope, Qt::Key_2, Qt::NoModifier, 0);
    // Exactly 1: the digits sent while the field and the button had the focus were not counted
    // late.
    EXPECT_EQ(digits, 1);
}

TEST(GameKeyboard, AButtonHeldWhileTheEventLoopRunsStillClicksAndTheScopeTakesTheKeysBackAfter) {
    QWidget window;
    auto* scope = new GameKeyboardScope(&window);
    auto* content = new QWidget;
    auto* button = new QPushButton(QStringLiteral("ابدأ"), content);
    button->move(20, 20);
    scope->setContent(content);
    int clicks = 0, digits = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    countKeys(content, [](const QKeyEvent& e) { return GameKeys::digitOf(e).has_value(); }, digits);
    window.resize(300, 200);
    // No layout fills the window here, so the scope gets its size by hand; the click must find the
    // button inside it.
    scope->setGeometry(window.rect());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    testing_support::userClick(button);
    // Taking the focus back must not break the press: the button still has to click, and just
    // once.
    EXPECT_EQ(clicks, 1);
    QTest::qWait(10);
    EXPECT_TRUE(scope->hasFocus());
    // Sent to the window and not to the scope, so it counts only if the focus really leads it
    // there.
    testing_support::userKey(&window, Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    EXPECT_EQ(digits, 1);
}

TEST(GameKeyboard, APageOpenedByTheKeyboardTakesTheKeysFromTheControlTheFocusChainHandsIt) {
    // The hub's card has the focus; Enter opens the game's page over it. As the hub goes, the
    // window's focus chain hands the focus to the new page's first control (a set-up chip):
    // Enter there must still start the game.
    QWidget window;
    auto* pages = new QStackedWidget(&window);
    (new QVBoxLayout(&window))->addWidget(pages);
    auto* hub = new QWidget;
    auto* card = new QPushButton(QStringLiteral("بطاقة"), hub);
    pages->addWidget(hub);
    ASSERT_TRUE(showWithFocusOn(window, card));

    // Built without a parent and filled before it joins the stack, so the scope first meets the
    // window when the page is added.
    auto* scope = new GameKeyboardScope;
    auto* content = new QWidget;
    auto* chip = new QPushButton(QStringLiteral("سهل"), content);
    scope->setContent(content);
    int starts = 0;
    countKeys(content, [](const QKeyEvent& e) { return GameKeys::isEnter(e); }, starts);
    pages->addWidget(scope);
    // Switching pages hides the hub with its focused card, which is what makes the focus move on.
    pages->setCurrentWidget(scope);
    QTest::qWait(20);
    ASSERT_TRUE(scope->isVisible());
    EXPECT_FALSE(chip->hasFocus()) << "the chip kept the focus the chain handed it";
    testing_support::userKey(&window, Qt::Key_Return);
    EXPECT_EQ(starts, 1);
    // A control the player chooses afterwards keeps the focus, and the game's keys wait for it.
    chip->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    testing_support::userKey(&window, Qt::Key_Return);
    // Still 1: this Enter belongs to the chip, so the scope may reclaim the focus on opening but
    // not after a deliberate choice.
    EXPECT_EQ(starts, 1);
}

TEST(GameKeyboard, APageOpenedOverTheHubTakesTheKeysFromTheCardThatOpenedIt) {
    // The game's page is laid over the hub, which stays shown beneath it with its card focused.
    QWidget window;
    auto* card = new QPushButton(QStringLiteral("بطاقة"), &window);
    ASSERT_TRUE(showWithFocusOn(window, card));
    // Added to a window already on screen, so it stays hidden until show is called below.
    auto* scope = new GameKeyboardScope(&window);
    auto* content = new QWidget;
    scope->setContent(content);
    int starts = 0;
    countKeys(content, [](const QKeyEvent& e) { return GameKeys::isEnter(e); }, starts);
    scope->setGeometry(window.rect());
    scope->show();
    scope->raise();
    QTest::qWait(20);
    // The card was never hidden, so nothing pushed the focus off it; the scope has to take it by
    // itself.
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(scope->hasFocus()) << "the hub's card kept the keyboard";
    testing_support::userKey(&window, Qt::Key_Return);
    EXPECT_EQ(starts, 1);
}
