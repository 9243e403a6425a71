// The journey screen over a real controller, the shipped data and the fake service: a whole
// session by keyboard as a guest, pairs through the pager, the ending's choices, and
// screenshots at two widths in both themes.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/learning_journey.binding.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"
#include "app/presentation/learning_journey/widgets/learning_journey_completion.view.h"
#include "app/presentation/learning_journey/widgets/reading_views.h"
#include "app/presentation/shared/journey/journey_tutorial.h"
#include "app/presentation/shared/journey/swipe_deck.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "platform/time/clock.h"
#include "platform/views/effects.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>

using namespace journey_testing;

namespace {

// Real key presses and button clicks drive a LearningJourneyScreen, and the results are read from
// its controller and from child widgets found by object name or type. Most tests go through open,
// which starts a controller from an argument map, shows the screen and gives it focus; the letter
// group test launches through the navigator instead. Tests that depend on exact times install a
// VirtualClock before the screen exists and advance it in 16 ms ticks, while the others wait in
// real time through settledDeck. The theme is shared by the whole suite, so a test that changes
// its mode has to put it back.
class JourneyScreenTest : public JourneyTest {
protected:
    // This static function hides the one in the base class, so the base setup has to be called by
    // hand. The fonts and the theme are in place before a test builds its first widget.
    static void SetUpTestSuite() {
        JourneyTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // The size is set before show, so the first layout already has the width under test. The
    // caller owns the screen, which is destroyed when the returned pointer goes out of scope.
    std::unique_ptr<LearningJourneyScreen> open(const QVariantMap& args, QSize size = {480, 820}) {
        auto c = start(args);
        auto screen = std::make_unique<LearningJourneyScreen>(c);
        screen->resize(size);
        screen->show();
        screen->activateWindow();
        screen->setFocus();
        navtest::settle();
        return screen;
    }
    // The deck is fetched again on each poll because it may be gone once the ending takes over,
    // and pair journeys have none. A missing deck counts as settled.
    static bool settledDeck(LearningJourneyScreen& s) {
        return FakeService::waitUntil([&] { return !s.deck() || !s.deck()->isAnimating(); });
    }
    // Waits for the swipe to finish so that an index read afterwards is final. It does not advance
    // a virtual clock, which is why the tests that install one bring their own key helper.
    static void key(LearningJourneyScreen& s, Qt::Key k) {
        QTest::keyClick(&s, k);
        settledDeck(s);
        navtest::settle();
    }
};

TEST_F(JourneyScreenTest, AScreenReaderNamesEveryControlOfTheTutorialTheDeckAndItsChrome) {
    for (const QSize size : {QSize(480, 820), QSize(1280, 820)}) {
        auto screen = open(QVariantMap{{"title", "جذور"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم", "قول"})}}, size);
        ASSERT_TRUE(screen->deck());
        const QString at = QString::number(size.width());
        // An if rather than an assertion: dismissing the tutorial stores that it was seen, so the
        // second width may open straight on the deck.
        if (screen->tutorial()) {
            testing_support::expectReadableScreen(screen.get(), QStringLiteral("journey tutorial ") + at);
            // With the tutorial up this key just closes it, leaving the deck on its first card for
            // the second audit.
            key(*screen, Qt::Key_Right);
        }
        ASSERT_FALSE(screen->tutorial());
        testing_support::expectReadableScreen(screen.get(), QStringLiteral("journey deck ") + at);
    }
}

TEST_F(JourneyScreenTest, AWholeSessionByKeyboardAsAGuest) {
    // The clock has to be scoped before the screen opens, because the ending's creation time is
    // later compared with this clock.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto screen = open(QVariantMap{{"title", "جذور"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم", "قول"})}});
    // Each key is followed by 30 ticks of 16 ms, 480 ms of virtual time, with events processed
    // after each tick so that animations driven by frames can move.
    auto step = [&](Qt::Key k) {
        QTest::keyClick(screen.get(), k);
        for (int i = 0; i < 30; ++i) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
        navtest::settle();
    };
    ASSERT_TRUE(screen->deck());
    EXPECT_EQ(screen->deck()->itemCount(), 3);
    // A new learner sees the tutorial first; any deck key only dismisses it.
    ASSERT_TRUE(screen->tutorial());
    step(Qt::Key_Right);
    EXPECT_FALSE(screen->tutorial());
    // Still 0: the first Right was spent on closing the tutorial and answered no card.
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 0);
    EXPECT_EQ(kv->getBool(CoachSettings::journeyTutorialSeen.storageKey()), std::optional<bool>(true));
    step(Qt::Key_Right);
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 1);
    step(Qt::Key_Left);  // back
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 0);
    // Enter reads the top card in the overlay (no pane at this width); Escape goes back to it.
    step(Qt::Key_Return);
    // Assert here, since Escape would otherwise act on the deck and the checks after it would mean
    // nothing.
    ASSERT_TRUE(screen->readingOverlay());
    // The journey's own close button hides while the overlay is open and returns with the deck, so
    // there is one way back at a time.
    EXPECT_FALSE(screen->findChild<QWidget*>("journeyClose")->isVisible());
    step(Qt::Key_Escape);
    EXPECT_FALSE(screen->readingOverlay());
    EXPECT_TRUE(screen->findChild<QWidget*>("journeyClose")->isVisible());
    // From the first card, Up marks it for revision, Down skips the second and Right marks the
    // third as learned, which ends the session.
    step(Qt::Key_Up);
    step(Qt::Key_Down);
    step(Qt::Key_Right);
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->findChild<QWidget*>("journeyCompletion") != nullptr; }));
    EXPECT_TRUE(screen->controller()->showConfetti.peek());
    EXPECT_TRUE(screen->confetti()->isRunning());
    EXPECT_EQ(int(screen->confetti()->particles().size()), LearningJourneyScreen::kConfettiParticles);
    // The first card was answered twice, with Right and then with Up after going back, yet three
    // roots leave three entries. As a guest's answers they stay local and nothing is posted.
    EXPECT_EQ(JourneyGuestProgress::instance().levels().size(), 3);
    EXPECT_TRUE(postedLevels().isEmpty());
    // The headline stands alone, then the options come: the same group again and, for a guest
    // without suggestions, the sign-in prompt.
    auto* ending = screen->findChild<LearningJourneyCompletionView*>();
    ASSERT_TRUE(ending);
    EXPECT_FALSE(screen->findChild<QWidget*>("journeyRestart"));
    // Moves the clock to an exact moment after the ending was created. The last step is shortened
    // to what remains, so going from 1599 to 1600 is a step of 1 ms; full 16 ms ticks would jump
    // over the boundary being tested.
    auto advanceTo = [&](qint64 sinceCreated) {
        while (clock.elapsedMs() < ending->createdAtMs() + sinceCreated) {
            clock.advance(std::min<qint64>(16, ending->createdAtMs() + sinceCreated - clock.elapsedMs()));
            QCoreApplication::processEvents();
        }
        navtest::settle();
    };
    // The ticks already spent on the last key count towards the ending's age. If they had passed
    // 1599 ms, the check just before the boundary could not be made.
    ASSERT_LT(clock.elapsedMs(), ending->createdAtMs() + 1599);
    advanceTo(1599);
    EXPECT_FALSE(ending->settled());
    advanceTo(1600);
    EXPECT_TRUE(ending->settled());
    // The options follow 700 ms after the headline settles: hidden at 2299 ms, shown at 2300.
    advanceTo(2299);
    EXPECT_FALSE(ending->optionsShown());
    advanceTo(2300);
    EXPECT_TRUE(ending->optionsShown());
    // The fade starts at 2300 ms and lasts 550, so it is due to end at 2850; two more ticks of 16
    // ms make sure a frame lands after that.
    advanceTo(2300 + 550 + 32);  // the fade runs on frame ticks
    EXPECT_DOUBLE_EQ(ending->optionsOpacity(), 1.0);
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("journeyRestart"));
    // The sign-in prompt may come later than the restart button, so it is polled for rather than
    // expected at once.
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->findChild<QPushButton*>("journeyGuestSignIn") != nullptr; }));
}

TEST_F(JourneyScreenTest, ALetterGroupFromTheIndexOfflineAsAGuestByKeyboard) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto& registry = platform::Registry::instance();
    registry.put<SearchService>(searchService);
    // The destructor takes the service out of the global registry even when a failed ASSERT leaves
    // the test early, so later tests do not find it there.
    struct Unregister {
        ~Unregister() { platform::Registry::instance().remove<SearchService>({}, true); }
    } unregister;
    nav->nav().setRoutes({navtest::page("/main"), navtest::page("/auth"), learningJourneyPage()});
    // With the tutorial marked as seen, the first Right below answers a card instead of closing
    // the tutorial.
    kv->setBool(CoachSettings::journeyTutorialSeen.storageKey(), true);
    service.close();  // no connection: the roots come from the offline data, the answers stay here
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
        navtest::settle();
    };
    // The index's letter column hands the letter's roots over as it lists them.
    const QList<RootModel> letter{RootModel{QStringLiteral("كتب")}, RootModel{QStringLiteral(" كفر ")},
                                  RootModel{QStringLiteral("كرم")}};
    // The task is kept in a variable and not waited on, because the launch can only move forward
    // while the test itself advances the clock and processes events.
    QCoro::Task<> launching = openLearningJourneyWithRootModelsAsync(QStringLiteral("حرف الكاف"), letter);
    LearningJourneyScreen* screen = nullptr;
    // Each poll runs one frame, since the virtual clock stands still otherwise. The lambda also
    // fills in screen, so it is not null once the assertion has passed; three chunks mean one for
    // each root.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        frames(1);
        screen = nav->findChild<LearningJourneyScreen*>();
        return screen && screen->deck() && screen->controller()->loadedChunks.peek().size() == 3;
    }));
    EXPECT_EQ(screen->controller()->title.peek(), QStringLiteral("حرف الكاف"));
    screen->setFocus();
    auto press = [&](Qt::Key k) {
        QTest::keyClick(screen, k);
        frames(20);
    };
    press(Qt::Key_Right);  // learned
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 1);
    // Backspace goes back just as Left does in the session above, and Enter opens the reading
    // overlay just as Return does.
    press(Qt::Key_Backspace);  // back
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 0);
    press(Qt::Key_Up);  // needs review
    press(Qt::Key_Enter);
    ASSERT_TRUE(screen->readingOverlay());
    press(Qt::Key_Escape);
    EXPECT_FALSE(screen->readingOverlay());
    // Reading did not answer anything, so this still applies to the second card.
    press(Qt::Key_Down);  // skipped
    press(Qt::Key_Right);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        frames(1);
        return screen->findChild<LearningJourneyCompletionView*>() != nullptr;
    }));
    EXPECT_TRUE(screen->confetti()->isRunning());
    // Kept for after sign-in: revision for the first, skip for the second, learned for the third.
    const auto levels = JourneyGuestProgress::instance().levels();
    // The first root was answered twice here as well and still has a single entry.
    EXPECT_EQ(levels.size(), 3);
    EXPECT_TRUE(service.requests("POST", "/v2/progress").isEmpty());
}

TEST_F(JourneyScreenTest, TheActionBarCarriesTheFourMovesAndTheRoundsLabels) {
    auto screen = open(QVariantMap{{"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}});
    auto* title = screen->findChild<QWidget*>("journeyTitle");
    ASSERT_TRUE(title);
    // The arguments carry no title, so the bar shows its default one.
    EXPECT_EQ(title->findChild<InkText*>()->text(), "رحلة التعلم");
    const struct {
        const char* name;
        const char* label;
    } moves[] = {{"journeyMove_next", "تعلمت"}, {"journeyMove_revision", "مراجعة"}, {"journeyMove_skip", "تخطي"},
                 {"journeyMove_back", "تراجع"}};
    for (const auto& m : moves) {
        auto* b = screen->findChild<QAbstractButton*>(m.name);
        ASSERT_TRUE(b) << m.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(m.label));
    }
    EXPECT_FALSE(screen->findChild<QAbstractButton*>("journeyMove_back")->isEnabled());  // the first card
    // A click has to have the same effect as the key: the deck moves on one card, which in turn
    // enables the back button.
    screen->findChild<QAbstractButton*>("journeyMove_next")->click();
    settledDeck(*screen);
    navtest::settle();
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 1);
    EXPECT_TRUE(screen->findChild<QAbstractButton*>("journeyMove_back")->isEnabled());
    // The deck keeps the measured controls' height plus 12 free under the cards.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        // The inset is set after the controls have been laid out, hence the wait. The sum is cut
        // to a whole number, so a height of 100.5 would give 112.
        return screen->deck()->insets().bottom() == int(screen->controller()->bottomControlsHeight.peek() + 12);
    }));
    EXPECT_NE(screen->controller()->bottomControlsHeight.peek(), 128.0);
}

TEST_F(JourneyScreenTest, PairsMoveThroughThePager) {
    auto screen = open(QVariantMap{{"type", "binary"},
                                   {"chunks", QVariantList{QVariantList{"كتب", "علم"}, QVariantList{"قول"}}}});
    // Pairs have no deck, so key returns without waiting for a swipe and the page change has to be
    // awaited through currentChunkIndex.
    EXPECT_FALSE(screen->deck());
    EXPECT_EQ(screen->findChild<QLabel*>("journeyProgress")->text(), "1 / 2");
    key(*screen, Qt::Key_Right);  // right-to-left: the forward action
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->controller()->currentChunkIndex.peek() == 1; }));
    navtest::settle();
    // A condition that is never true turns waitUntil into a plain pause that runs to its limit of
    // 50.
    FakeService::waitUntil([] { return false; }, 50);
    bool missing = false;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->text() == "لا يوجد جذور للتعلم") missing = true;
    EXPECT_TRUE(missing);  // a pair with one root cannot be shown
}

// Cards scroll under the pager pill: at the end of the list the last card stands clear of the
// controls, in one column and in several, for pairs and groups alike.
TEST_F(JourneyScreenTest, TheLastCardEndsAboveTheFloatingControls) {
    struct Case {
        const char* type;
        QVariantList chunks;
        int width;
    };
    const Case cases[] = {
        {"groups", {QVariantList{"كتب", "علم", "قول"}, QVariantList{"نور"}}, 480},
        {"groups", {QVariantList{"كتب", "علم", "قول"}, QVariantList{"نور"}}, 1400},
        {"binary", {QVariantList{"كتب", "علم"}}, 480},
        {"binary", {QVariantList{"كتب", "علم"}}, 1280},
    };
    for (const Case& k : cases) {
        // Names the type and width in any failure, as all four cases share the same assertions.
        SCOPED_TRACE(std::string(k.type) + " " + std::to_string(k.width));
        auto screen = open(QVariantMap{{"type", k.type}, {"chunks", k.chunks}}, {k.width, 820});
        // The pause lets the layout come to rest first; the scroll range read below would
        // otherwise belong to an earlier layout.
        FakeService::waitUntil([] { return false; }, 50);
        navtest::settle();
        auto* scroll = screen->findChild<QScrollArea*>("journeyCardsScroll");
        auto* controls = screen->findChild<QWidget*>("journeyBottomControls");
        auto* pill = screen->findChild<QWidget*>("journeyPager");
        ASSERT_TRUE(scroll && controls && pill);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        navtest::settle();
        // The lowest edge is taken over all cards in screen coordinates, because with several
        // columns the last card in the list need not be the one that reaches furthest down.
        int lowest = 0;
        for (JourneyStackCard* card : scroll->findChildren<JourneyStackCard*>())
            lowest = std::max(lowest, card->mapTo(screen.get(), QPoint(0, card->height())).y());
        // Without any card lowest would stay 0 and the comparison below would pass without testing
        // anything.
        ASSERT_GT(lowest, 0);
        EXPECT_LE(lowest, pill->mapTo(screen.get(), QPoint(0, 0)).y());
    }
}

TEST_F(JourneyScreenTest, Screenshots) {
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // The new mode reaches the current theme with a delay, so no screen is opened until the
        // change has arrived.
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark; }));
        navtest::settle();
        for (const int width : {800, 1280}) {
            auto screen = open(QVariantMap{{"title", "جذور السورة"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}},
                               {width, 900});
            // Gives opening animations time to finish before the picture is taken.
            FakeService::waitUntil([] { return false; }, 150);
            EXPECT_TRUE(testing_support::saveShot(screen->grab(), QStringLiteral("journey_single_%1_%2.png")
                                                                      .arg(width)
                                                                      .arg(dark ? "dark" : "light")));
            // Jumps straight to the ending without answering the cards, so both pictures come from
            // the same screen at the same size.
            runTask(screen->controller()->markEnded());
            navtest::settle();
            FakeService::waitUntil([] { return false; }, 100);
            EXPECT_TRUE(testing_support::saveShot(screen->grab(), QStringLiteral("journey_end_%1_%2.png")
                                                                      .arg(width)
                                                                      .arg(dark ? "dark" : "light")));
        }
    }
    // The theme object outlives this test, so light is restored for whatever runs next in the
    // process.
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
