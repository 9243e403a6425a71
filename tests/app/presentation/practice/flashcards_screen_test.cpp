// The flashcards screens offscreen: the configuration and its start, the deck's keys in both
// reading directions, the card's reveal order and covers, the summary and a new session.

#include "tests/app/presentation/practice/flashcards_fixture.h"

#include "app/composition/theme_mode.binding.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/layout/app_escape.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/practice/flashcards/flashcards.screen.h"
#include "app/presentation/practice/flashcards/flashcards_config.screen.h"
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"
#include "app/presentation/practice/flashcards/widgets/flashcard.view.h"
#include "app/presentation/practice/flashcards/widgets/letter_reveal_section.h"
#include "app/presentation/practice/flashcards/widgets/reveal_section.h"
#include "app/presentation/practice/practice.open.h"
#include "platform/time/clock.h"
#include "platform/views/controls.h"
#include "platform/views/effects.h"
#include "platform/views/page_view.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace flashcards_testing {
namespace {

// Adds what a screen needs to the session fixture: a navigator, settings bound to the theme, and a
// virtual clock that moves only when a test advances it. Tests open a screen, send it input,
// advance the clock and then read the state of the controller and of the views.
class FlashcardsScreenTest : public FlashcardsTest {
protected:
    void SetUp() override {
        FlashcardsTest::SetUp();
        if (IsSkipped()) return;
        nav = roots_testing::offscreenNav();
        settingsStorage = std::make_shared<testing_support::MemoryStorageProvider>();
        settings = std::make_shared<SettingsService>(std::make_shared<SettingsRepository>(settingsStorage));
        platform::Registry::instance().put<SettingsService>(settings);
        // The binding is what lets a setting saved in a test, such as the removal of transparency,
        // reach views that are already open.
        bindThemeMode(*settings);
    }
    void TearDown() override {
        // The picker hook is static and a test's picker refers to that test's local variables, so
        // it must not stay set. The screen then goes before the settings, the navigator and the
        // controllers.
        FlashcardsConfigScreen::setPickerForTesting({});
        screen.reset();
        navtest::settle();
        platform::Registry::instance().remove<SettingsService>({}, true);
        nav.reset();
        navtest::settle();
        FlashcardsTest::TearDown();
    }

    // A session screen over a started controller, laid out at this size.
    FlashcardsScreen* open(FlashcardConfig config, QSize size = {500, 800}) {
        // The controller of an earlier open() stays alive in made, so the old screen still has it
        // until the new one replaces it on the next statement.
        controller = start(std::move(config));
        screen = std::make_unique<FlashcardsScreen>(controller);
        screen->resize(size);
        screen->show();
        navtest::settle();
        return screen.get();
    }
    FlashcardsDeck* deck() const { return screen->deck(); }
    // Follows the controller's index, so after a turn this is the new card and a pointer taken
    // earlier still means the old one.
    FlashcardView* current() const { return deck()->cardView(controller->index.peek()); }
    // A failed wait returns from this helper only; the calling test goes on and reports its own
    // failures after it.
    void waitCard(int i) {
        ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*controller, i); }));
        navtest::settle();
    }
    // Sends the key straight to the deck, so these tests do not depend on which widget has the
    // focus.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(deck(), &e);
        // The clock stands still by itself, so the turn has to be played to its end here, with 40
        // ms to spare, before the next key or check.
        clock.advance(FlashcardsDeck::kTurnMs + 40);
        navtest::settle();
    }

    // Clock and scope are members, so the virtual clock is in place before SetUp runs and is taken
    // away only after the screen and the navigator declared below are destroyed.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    std::unique_ptr<platform::NavRoot> nav;
    std::shared_ptr<testing_support::MemoryStorageProvider> settingsStorage;
    std::shared_ptr<SettingsService> settings;
    // Hides the member of the same name in the roots fixture; in this class the name means the
    // flashcards session.
    std::shared_ptr<FlashcardsController> controller;
    std::unique_ptr<FlashcardsScreen> screen;
};

// Three shipped roots of three letters each.
QStringList seedRoots() { return {QStringLiteral("كتب"), QStringLiteral("علم"), QStringLiteral("رحم")}; }

TEST(FlashcardsViewportFraction, FollowsTheWidthClass) {
    struct Case {
        double width, fraction;
    };
    // The values fit one rule: the share is 0.92 unless that is wider than a cap of 612 below a
    // width of 840, or 972 from there on. At 700, 0.92 would be 644, so 612 / 700 is used; at 840
    // it is 772.8 and stays; at 1200 it would be 1104, so 972 / 1200 = 0.81. Zero and negative
    // widths give 0.92 with no division.
    for (const Case& k : {Case{700, 612.0 / 700}, Case{839, 612.0 / 839}, Case{840, 0.92}, Case{1200, 0.81},
                          Case{1920, 972.0 / 1920}, Case{0, 0.92}, Case{-5, 0.92}, Case{400, 0.92}}) {
        SCOPED_TRACE(k.width);
        EXPECT_NEAR(flashcardsViewportFraction(k.width), k.fraction, 1e-9);
    }
}

TEST_F(FlashcardsScreenTest, ConfigurationStartsFromTheDefaultsAndFollowsThePicks) {
    std::optional<FlashcardPoolPick> next;
    int opened = 0;
    // The picker refers to next and opened, so each step of the test sets its answer by assigning
    // to next, and the coroutine ends without having to wait.
    FlashcardsConfigScreen::setPickerForTesting([&]() -> QCoro::Task<std::optional<FlashcardPoolPick>> {
        ++opened;
        std::optional<FlashcardPoolPick> out = next;
        co_return out;
    });
    FlashcardsConfigScreen config;
    config.resize(500, 900);
    config.show();
    navtest::settle();
    EXPECT_EQ(config.sourceControl()->selectedIndex(), 0);
    EXPECT_EQ(config.limitControl()->options().at(config.limitControl()->selectedIndex()).second, QStringLiteral("٢٠"));
    EXPECT_EQ(config.frontControl()->options().at(config.frontControl()->selectedIndex()).second, QStringLiteral("الجذر ← الباقي"));
    EXPECT_TRUE(config.shuffleSwitch()->isChecked());
    EXPECT_TRUE(config.startButton()->isActive());
    EXPECT_FALSE(config.poolRow()->isVisible());

    // "مخصّصة" dismissed: nothing changes.
    QTest::mouseClick(config.sourceControl(), Qt::LeftButton, {}, config.sourceControl()->segmentRect(2).center());
    navtest::settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(config.source(), FlashcardSource::suggested);
    EXPECT_FALSE(config.poolRow()->isVisible());

    // A topic without roots cannot start; with roots it can, and shows its count.
    next = FlashcardPoolPick{FlashcardSource::topic, std::nullopt, QStringLiteral("الرحمة"), {}};
    testing_support::runTask(config.pickPool());
    EXPECT_TRUE(config.poolRow()->isVisible());
    EXPECT_EQ(config.sourceControl()->selectedIndex(), 2);
    // The pick itself is accepted and shown in the row; only starting is held back, since the deck
    // would have no roots.
    EXPECT_FALSE(config.startButton()->isActive());
    next = FlashcardPoolPick{FlashcardSource::topic, std::nullopt, QStringLiteral("الرحمة"), {QStringLiteral("رحم"), QStringLiteral("غفر")}};
    testing_support::runTask(config.pickPool());
    EXPECT_TRUE(config.startButton()->isActive());
    EXPECT_EQ(config.poolRowIcon(), QStringLiteral("bookmark"));
    // The count is written as an Arabic noun in the dual, the form for exactly two.
    EXPECT_EQ(config.poolRowText(), QStringLiteral("الرحمة · جذران"));

    // A group replaces the topic; a dismissal leaves the group.
    next = FlashcardPoolPick{FlashcardSource::group, 7, QStringLiteral("مجموعتي"), {}};
    config.chooseSource(FlashcardSource::group);
    navtest::settle();
    // A group is known by its id alone: the pick carries no roots, and yet the start button stays
    // active below.
    EXPECT_EQ(config.groupId(), std::optional<qint64>(7));
    EXPECT_EQ(config.poolRowIcon(), QStringLiteral("folder"));
    EXPECT_EQ(config.poolRowText(), QStringLiteral("مجموعتي"));
    // This dismissal comes while a group is chosen, so the source to keep is the group and not the
    // default.
    next = std::nullopt;
    config.chooseSource(FlashcardSource::group);
    navtest::settle();
    EXPECT_EQ(config.source(), FlashcardSource::group);
    EXPECT_TRUE(config.startButton()->isActive());

    // Then "متعلّمة" and "الكل": the session gets no group and no topic roots.
    QTest::mouseClick(config.sourceControl(), Qt::LeftButton, {}, config.sourceControl()->segmentRect(1).center());
    // The fourth segment is the one without a limit and becomes -1 in the configuration, the value
    // the controller takes as no limit.
    QTest::mouseClick(config.limitControl(), Qt::LeftButton, {}, config.limitControl()->segmentRect(3).center());
    // The switch was on from the start, so one click turns the shuffle off.
    config.shuffleSwitch()->click();
    const FlashcardConfig built = config.buildConfig();
    EXPECT_EQ(built.source, FlashcardSource::learned);
    EXPECT_FALSE(built.groupId);
    EXPECT_TRUE(built.topicRoots.isEmpty());
    EXPECT_EQ(built.limit, -1);
    EXPECT_FALSE(built.shuffle);
    EXPECT_FALSE(config.poolRow()->isVisible());
}

TEST_F(FlashcardsScreenTest, StartReplacesTheConfigurationWithTheSession) {
    openFlashcardsConfig();
    navtest::settle();
    // Depth 2 is the first screen plus the configuration. It is still 2 after the start, which
    // shows that the session took the place of the configuration and was not put on top of it.
    ASSERT_EQ(nav->nav().depth(), 2);
    QWidget* surface = nav->nav().surfaceOf(nav->nav().current().id);
    auto* config = qobject_cast<FlashcardsConfigScreen*>(surface);
    // The surface can be the screen itself or a widget around it, and findChild() does not look at
    // the object it is called on, so both are tried.
    if (!config && surface) config = surface->findChild<FlashcardsConfigScreen*>();
    ASSERT_TRUE(config);
    config->startButton()->click();
    navtest::settle();
    EXPECT_EQ(nav->nav().depth(), 2);
    EXPECT_EQ(nav->nav().current().name, QStringLiteral("/flashcards-session"));
    // This controller is made by the route and not by start(), so it is not in made and TearDown
    // does not wait for it. The test therefore waits below until its look-ups have ended.
    auto* made = platform::tryFind<FlashcardsController>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->config.source, FlashcardSource::suggested);
    EXPECT_EQ(made->config.limit, 20);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !made->loading.peek() && !made->isLookingUp(); }));
    // Back returns to the screen that opened the configuration; the controller goes with it.
    nav->nav().maybePop();
    navtest::settle();
    EXPECT_EQ(nav->nav().depth(), 1);
    EXPECT_FALSE(platform::Registry::instance().isRegistered<FlashcardsController>());
}

// Escape leaves the deck as its exit control does, wherever the keyboard is: on the deck, on the
// next button after a click, or nowhere at all.
TEST_F(FlashcardsScreenTest, EscapeLeavesTheDeckAsItsExitControlDoes) {
    AppEscape::install(nav.get());
    // The focus widget is null unless a window of the application is active, so the cases that
    // rely on focus need this first.
    QApplication::setActiveWindow(nav.get());
    enum class Focus { deck, nextButton, nothing };
    const struct {
        Focus focus;
        const char* name;
    } cases[] = {{Focus::deck, "the deck"}, {Focus::nextButton, "the next button"}, {Focus::nothing, "nothing"}};
    for (const auto& c : cases) {
        // Each round opens everything anew, because the Escape of the round before went back to
        // the first screen and dropped its controller.
        openFlashcardsConfig();
        navtest::settle();
        QWidget* surface = nav->nav().surfaceOf(nav->nav().current().id);
        auto* config = surface ? surface->findChild<FlashcardsConfigScreen*>() : nullptr;
        if (!config) config = qobject_cast<FlashcardsConfigScreen*>(surface);
        ASSERT_TRUE(config) << c.name;
        config->startButton()->click();
        navtest::settle();
        ASSERT_EQ(nav->nav().current().name, QStringLiteral("/flashcards-session")) << c.name;
        auto* made = platform::tryFind<FlashcardsController>();
        ASSERT_TRUE(made);
        ASSERT_TRUE(FakeService::waitUntil([&] { return !made->loading.peek(); }));
        navtest::settle();
        auto* session = nav->nav().surfaceOf(nav->nav().current().id)->findChild<FlashcardsScreen*>();
        if (!session) session = qobject_cast<FlashcardsScreen*>(nav->nav().surfaceOf(nav->nav().current().id));
        ASSERT_TRUE(session && session->deck()) << c.name;
        if (c.focus == Focus::deck) session->deck()->setFocus();
        if (c.focus == Focus::nextButton) session->deck()->nextButton()->setFocus(Qt::MouseFocusReason);
        // With the focus cleared there is no focus widget, and the key below is sent to the
        // navigator instead.
        if (c.focus == Focus::nothing && QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
        navtest::settle();
        testing_support::userKey(QApplication::focusWidget() ? QApplication::focusWidget() : nav.get(), Qt::Key_Escape);
        navtest::settle();
        EXPECT_EQ(nav->nav().depth(), 1) << c.name;
        EXPECT_FALSE(platform::Registry::instance().isRegistered<FlashcardsController>()) << c.name;
    }
}

TEST_F(FlashcardsScreenTest, ArrowKeysFollowTheReadingDirection) {
    for (Qt::LayoutDirection dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(dir == Qt::RightToLeft ? "rtl" : "ltr");
        // Each direction gets a new session, so the index and the seen cards start over.
        open(topic(seedRoots()));
        screen->setLayoutDirection(dir);
        navtest::settle();
        // Forward is the way the text runs: the left arrow when reading from right to left, the
        // right arrow otherwise. The page keys mean the same in both directions.
        const int forward = dir == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const int back = dir == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
        key(back);
        EXPECT_EQ(controller->index.peek(), 0);  // the first card has nothing before it
        key(forward);
        EXPECT_EQ(controller->index.peek(), 1);
        EXPECT_EQ(deck()->counterText(), QStringLiteral("٢ / ٣"));
        key(Qt::Key_PageDown);
        EXPECT_EQ(controller->index.peek(), 2);
        // On the last card the next button ends the session, and its label says so.
        EXPECT_EQ(deck()->nextLabel(), QStringLiteral("إنهاء الجلسة"));
        key(Qt::Key_PageUp);
        key(back);
        EXPECT_EQ(controller->index.peek(), 0);
        // Going back does not lower the count: all three cards have been on screen.
        EXPECT_EQ(controller->seenCount(), 3);
        // The screen goes before the next round replaces its controller.
        screen.reset();
    }
}

TEST_F(FlashcardsScreenTest, AfterAClickOnTheCardThePagingKeysStillTurnIt) {
    open(topic(seedRoots(), -1, false));
    screen->setLayoutDirection(Qt::RightToLeft);
    // The click can leave the focus in the card only if the window is active.
    screen->activateWindow();
    waitCard(0);
    FlashcardView* card = current();
    ASSERT_TRUE(card);
    RevealSection* section = card->section(FlashcardPart::conjugations);
    ASSERT_TRUE(section);
    // A click on the card's answer uncovers it and leaves the focus inside the card.
    testing_support::userClick(section);
    navtest::settle();
    EXPECT_TRUE(card->isRevealed(FlashcardPart::conjugations));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(deck()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == deck());
    // These keys go to the screen through the input helper and not straight to the deck as key()
    // sends them, so they also show that the focus left in the card does not swallow them.
    testing_support::userKey(screen.get(), Qt::Key_Left);
    clock.advance(FlashcardsDeck::kTurnMs + 40);
    navtest::settle();
    EXPECT_EQ(controller->index.peek(), 1);
    // The page key and then the opposite arrow are tried from the same focus, with the clock moved
    // past each turn so that one ends before the next key.
    testing_support::userKey(screen.get(), Qt::Key_PageDown);
    clock.advance(FlashcardsDeck::kTurnMs + 40);
    navtest::settle();
    EXPECT_EQ(controller->index.peek(), 2);
    testing_support::userKey(screen.get(), Qt::Key_Right);
    clock.advance(FlashcardsDeck::kTurnMs + 40);
    navtest::settle();
    EXPECT_EQ(controller->index.peek(), 1);
}

TEST_F(FlashcardsScreenTest, EnterWalksTheCardPartByPartThenRatingKeysWork) {
    open(topic(seedRoots(), -1, false));
    waitCard(0);
    FlashcardView* card = current();
    ASSERT_TRUE(card);
    // Enter and the rating keys act on parts only when the card is ready; loading and failed cards
    // have their own tests further down.
    ASSERT_EQ(card->body(), FlashcardView::Body::ready);
    // The rating keys do nothing while parts are covered.
    key(Qt::Key_1);
    EXPECT_TRUE(controller->knownRoots.peek().isEmpty());
    EXPECT_EQ(controller->index.peek(), 0);
    // With the root on the front this is the order in which Enter uncovers the parts. The index is
    // checked at each press, because uncovering the last part must not turn the card as well.
    for (FlashcardPart part : {FlashcardPart::conjugations, FlashcardPart::ayah, FlashcardPart::meaning}) {
        key(Qt::Key_Return);
        EXPECT_TRUE(card->isRevealed(part)) << int(part);
        EXPECT_EQ(controller->index.peek(), 0);
    }
    EXPECT_TRUE(card->allRevealed());
    // Keypad 1 rates as remembered and moves on.
    key(Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(controller->knownRoots.peek(), (QSet<QString>{QStringLiteral("كتب")}));
    EXPECT_EQ(controller->index.peek(), 1);
    // Enter past the last part moves on without a rating.
    waitCard(1);
    // Space does what Enter does: three presses uncover the three parts and the fourth turns to
    // card 2.
    for (int i = 0; i < 4; ++i) key(Qt::Key_Space);
    EXPECT_EQ(controller->index.peek(), 2);
    EXPECT_TRUE(controller->reviewRoots.peek().isEmpty());
    // The last card: reveal all, then 2 rates it for review and finishes the session.
    waitCard(2);
    // Rating needs all parts uncovered, and revealAll() gets there without three more key presses.
    current()->revealAll();
    key(Qt::Key_2);
    EXPECT_TRUE(controller->finished.peek());
    navtest::settle();
    ASSERT_EQ(screen->view(), FlashcardsScreen::View::summary);
    // Three cards seen, one known and one to review. The second card was passed without a rating,
    // so it counts as seen only.
    EXPECT_EQ(screen->summary()->tileNumbers(), (QStringList{QStringLiteral("٣"), QStringLiteral("١"), QStringLiteral("١")}));
    EXPECT_TRUE(screen->summary()->confetti()->isRunning());

    // "جلسة جديدة": back to the first card with every count cleared.
    screen->summary()->findChild<QPushButton*>(QStringLiteral("flashcardsRestart"))->click();
    navtest::settle();
    // Checked with ASSERT because the lines below read the deck, which belongs to this view.
    ASSERT_EQ(screen->view(), FlashcardsScreen::View::deck);
    EXPECT_EQ(deck()->counterText(), QStringLiteral("١ / ٣"));
    EXPECT_TRUE(controller->knownRoots.peek().isEmpty());
    EXPECT_EQ(controller->seenCount(), 1);
}

TEST_F(FlashcardsScreenTest, TheMeaningFrontSpellsTheRootLetterByLetter) {
    FlashcardConfig config = topic({QStringLiteral("كتب"), QStringLiteral("علم")});
    // The front must be set before the session opens; with the meaning shown, the root becomes a
    // part to uncover.
    config.front = FlashcardFront::meaning;
    open(config);
    waitCard(0);
    FlashcardView* card = current();
    LetterRevealSection* letters = card->letterSection();
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->hintText(), QStringLiteral("اضغط لكشف الحرف الأول"));
    const QStringList counts = {QStringLiteral("١ / ٣"), QStringLiteral("٢ / ٣"), QStringLiteral("٣ / ٣")};
    // The root has three letters, so three presses uncover it and only the last of them makes the
    // root part count as revealed.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Return);
        EXPECT_EQ(letters->counterText(), counts[i]);
    }
    EXPECT_TRUE(letters->done());
    EXPECT_EQ(letters->hintText(), QStringLiteral("اكتمل الجذر"));
    EXPECT_TRUE(card->isRevealed(FlashcardPart::root));
    // Once the root is complete Enter goes on to the other covered parts. It takes five presses to
    // uncover everything, and the sixth turns the card without rating it.
    key(Qt::Key_Return);
    EXPECT_TRUE(card->isRevealed(FlashcardPart::conjugations));
    key(Qt::Key_Return);
    EXPECT_TRUE(card->isRevealed(FlashcardPart::ayah));
    key(Qt::Key_Return);
    EXPECT_EQ(controller->index.peek(), 1);
    EXPECT_TRUE(controller->knownRoots.peek().isEmpty());
}

// Each case waits only on the state it needs, and the two never share a deck, a handler or a
// look-up in flight.
TEST_F(FlashcardsScreenTest, EnterOnALoadingCardDoesNothing) {
    // Guarded pointers, because an exchange may be deleted while it is held; the loop below skips
    // those that have gone.
    QList<QPointer<testing_support::FakeExchange>> held;
    service.onDeferred("GET", "/v2/root/*", [&](testing_support::FakeExchange* x) { held << x; });  // held unanswered
    open(topic(unknownRoots(3)));
    // With both requests held open the card is sure to be loading when the keys arrive, however
    // fast the service is.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));  // the card on screen and the next
    ASSERT_TRUE(controller->isLookingUp());
    key(Qt::Key_Return);
    EXPECT_EQ(controller->index.peek(), 0);
    EXPECT_EQ(current()->body(), FlashcardView::Body::loading);
    // The rating key is tried on the same loading card and must neither rate nor turn it.
    key(Qt::Key_1);
    EXPECT_EQ(controller->index.peek(), 0);
    // Answered, so that nothing is left in flight when the test ends: the look-ups asked meanwhile
    // for the cards further on too.
    qsizetype answered = 0;
    // Answering one look-up can let another come in, so each pass takes up the list where the last
    // one stopped. The position is kept outside the lambda so that no exchange is answered twice.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        for (; answered < held.size(); ++answered)
            if (held[answered]) held[answered]->respond(FakeResponse::json(QJsonObject{{"message", "x"}}, 404));
        return !controller->isLookingUp();
    }));
}

TEST_F(FlashcardsScreenTest, EnterOnAFailedCardMovesOnAndTheRatingKeysDoNothing) {
    // The service answers 404, so the card ends in its error body with no parts to uncover.
    lookupFails = true;
    open(topic(unknownRoots(3)));
    waitCard(0);
    EXPECT_EQ(current()->body(), FlashcardView::Body::error);
    key(Qt::Key_1);
    EXPECT_EQ(controller->index.peek(), 0);
    // With nothing to uncover, Enter turns to the next card at once, while the rating key before
    // it left the index alone.
    key(Qt::Key_Return);
    EXPECT_EQ(controller->index.peek(), 1);
}

TEST_F(FlashcardsScreenTest, ALookupTheServiceCouldNotAnswerShowsItsFailureWithARetry) {
    const QString noDetails = QStringLiteral("تعذّر تحميل تفاصيل هذا الجذر");
    // Collects the texts a reader would see in the card. Visibility is asked relative to the card,
    // so labels hidden inside it are left out.
    auto labels = [this] {
        QStringList out;
        for (QLabel* l : current()->findChildren<QLabel*>())
            if (l->isVisibleTo(current())) out << l->text();
        return out;
    };
    // The service answers 503 here, which means it could not answer, unlike the 404 further down,
    // which means it has no such root. Both cards show the error body, but only this one holds the
    // error view with its cause and a retry.
    lookupDown = true;
    open(topic(unknownRoots(2)));
    waitCard(0);
    EXPECT_EQ(current()->body(), FlashcardView::Body::error);
    auto* error = current()->findChild<LoadErrorState*>(QStringLiteral("flashcardLoadError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause(), FailureCause::service);
    EXPECT_FALSE(labels().contains(noDetails));
    ASSERT_TRUE(error->retryButton());
    // The service answers again: the retry looks the card up and shows it.
    lookupDown = false;
    // Waiting for card 0 does not wait for the card after it, whose look-up may arrive later, so
    // the check below asks for more requests than before and not for exactly one more.
    const int before = lookups();
    testing_support::userClick(error->retryButton());
    // Events are processed inside the wait because the check reads the view, which changes only
    // after the controller has its result.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return current()->body() == FlashcardView::Body::ready;
    }));
    EXPECT_GT(lookups(), before);
    EXPECT_FALSE(current()->findChild<LoadErrorState*>());
    // A root the service does not know is no failure: the card says it has no details.
    screen.reset();
    // Set after the first screen is gone, so it applies to the session opened next. lookupDown is
    // already off; the 404 would win in any case.
    lookupFails = true;
    open(topic(unknownRoots(1)));
    waitCard(0);
    EXPECT_EQ(current()->body(), FlashcardView::Body::error);
    EXPECT_FALSE(current()->findChild<LoadErrorState*>());
    EXPECT_TRUE(labels().contains(noDetails));
}

TEST_F(FlashcardsScreenTest, AResizeAcross840KeepsTheCardInView) {
    // A width of 800 falls below the 840 limit and 1000 above it, so the resize changes the share
    // of the deck that one card takes.
    open(topic(seedRoots()), {800, 700});
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    ASSERT_EQ(controller->index.peek(), 2);
    const double narrow = deck()->pagerFraction();
    // The pages change their width here, so the scroll position for page 2 changes too. The checks
    // cover the pager's page, the controller's index and the actual place of the page in the
    // viewport, which could each go wrong alone.
    screen->resize(1000, 700);
    navtest::settle();
    EXPECT_NE(deck()->pagerFraction(), narrow);
    EXPECT_NEAR(deck()->pagerFraction(), 0.92, 1e-9);
    EXPECT_EQ(deck()->pager()->currentPage(), 2);
    EXPECT_EQ(controller->index.peek(), 2);
    EXPECT_TRUE(deck()->pager()->pageRect(2).intersects(deck()->pager()->rect()));
}

// The card beyond the next one is made while the deck rests, so that a turn, which brings it
// into view, builds no card; the card the turn brings to the middle is live once it is there.
TEST_F(FlashcardsScreenTest, TheDeckMakesTheCardsAheadWhileItRests) {
    // Wide enough that the middle card takes 0.81 of the width or more and the one after it shows
    // at the side.
    open(topic(seedRoots()), {1200, 800});
    waitCard(0);
    EXPECT_FALSE(deck()->cardView(2));  // at once, only what shows
    // The deck gets 400 ms of rest, after which the card two places ahead must exist.
    clock.advance(400);
    navtest::settle();
    FlashcardView* ahead = deck()->cardView(2);
    ASSERT_TRUE(ahead);
    // A guarded pointer turns null if the turn deletes the card, so the comparison below fails if
    // the card is replaced and not kept.
    const QPointer<FlashcardView> next = deck()->cardView(1);
    key(Qt::Key_PageDown);
    ASSERT_EQ(controller->index.peek(), 1);
    // The same object as before the turn, so the turn itself built no card.
    EXPECT_EQ(deck()->cardView(2), ahead);
    EXPECT_EQ(deck()->cardView(1), next.data());
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(deck()->cardView(0)->isVisible());  // the card left behind shows as its picture
}

// The card beyond the next one is made over several frames while the deck rests (made hidden,
// built a part a frame, shown, then pictured a band a frame), and the neighbour drawn from that
// picture looks as one pictured whole.
TEST_F(FlashcardsScreenTest, TheCardAheadIsMadeAndPicturedOverFramesAndLooksTheSame) {
    open(topic(seedRoots()), {1200, 800});
    waitCard(0);
    // Reads the page widget from the pager, where a page that has not been made yet is null.
    const auto pageOf = [&](int i) { return deck()->pager()->page(i); };
    ASSERT_FALSE(pageOf(2));
    bool seenHidden = false;
    int framesMade = 0;
    // Moves on by 16 ms a frame until the page exists and is shown, for at most a second, so that
    // a page that is not made ends the test instead of looping for good.
    for (int t = 0; t < 1000 && !(pageOf(2) && pageOf(2)->isVisible()); t += 16) {
        clock.advance(16);
        navtest::settle();
        // Frames before the page exists are not counted, so framesMade covers the stretch from its
        // making to its showing.
        if (!pageOf(2)) continue;
        ++framesMade;
        if (!pageOf(2)->isVisible()) seenHidden = true;
    }
    ASSERT_TRUE(pageOf(2) && pageOf(2)->isVisible());
    EXPECT_TRUE(seenHidden);
    // Made, built in parts and shown: no single frame did it all.
    EXPECT_GE(framesMade, 3);
    // More rest after the page is shown, so that its picture is finished before the turn.
    clock.advance(400);
    navtest::settle();
    key(Qt::Key_PageDown);
    ASSERT_EQ(controller->index.peek(), 1);
    clock.advance(400);
    navtest::settle();
    // After the turn card 2 is the neighbour and is drawn from the picture made in bands. The
    // images are compared pixel for pixel, so the deck has to be at rest in both.
    const QImage banded = screen->grab().toImage();
    // Every card away from the middle pictured again whole.
    deck()->refreshPictures();
    clock.advance(400);
    navtest::settle();
    EXPECT_EQ(screen->grab().toImage(), banded);
}

TEST_F(FlashcardsScreenTest, TheCoverHidesTheAnswerAndUncoveringMovesNothing) {
    open(topic(seedRoots()), {1200, 800});
    waitCard(0);
    FlashcardView* card = current();
    // The wide layout is needed for this check, and a width of 1200 is expected to give it.
    ASSERT_TRUE(card->isWide());
    RevealSection* meaning = card->section(FlashcardPart::meaning);
    ASSERT_TRUE(meaning);
    RevealCover* cover = meaning->cover();
    navtest::settle();
    EXPECT_TRUE(cover->isVisible());
    // The cover is placed in the coordinates of the answer area and has to fill it completely, or
    // part of the answer would show at an edge.
    EXPECT_EQ(cover->geometry(), meaning->answerArea()->rect());
    EXPECT_TRUE(cover->isBlurReady());
    EXPECT_FALSE(cover->blurred().isNull());
    // The places are noted while the part is covered, so that they can be compared once it is
    // open.
    const QRect contentBefore = meaning->content()->geometry();
    const QRect sectionBefore = meaning->geometry();
    const QRect nextBefore = card->footer()->geometry();
    card->reveal(FlashcardPart::meaning);
    // Lets the uncovering finish on the virtual clock; the cover counts as gone only after that.
    clock.advance(400);
    navtest::settle();
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(meaning->content()->geometry(), contentBefore);
    EXPECT_EQ(meaning->geometry(), sectionBefore);
    // Only the top of the footer is compared: it must not be pushed down, but its size may change.
    EXPECT_EQ(card->footer()->geometry().top(), nextBefore.top());
}

TEST_F(FlashcardsScreenTest, WithTransparencyRemovedTheCoverIsOpaque) {
    open(topic(seedRoots()));
    waitCard(0);
    RevealCover* cover = current()->section(FlashcardPart::conjugations)->cover();
    // Checked first, so that the opaque state below is known to come from the setting and not from
    // the start.
    EXPECT_FALSE(cover->isOpaque());
    // Saved through the settings service while the cover is on screen, so the change has to reach
    // a view that already exists.
    settings->saveRemoveTransparency(true);
    navtest::settle();
    EXPECT_TRUE(cover->isOpaque());
    const QImage shot = cover->grab().toImage();
    // The middle of the cover's edge band is the plain surface colour, with nothing of the answer.
    const QColor surface = AppTheme::of(cover).colorScheme.surface;
    const QColor px = shot.pixelColor(shot.width() / 6, shot.height() / 2);
    // The differences of the three channels are added up, and a total of 12 is allowed for small
    // deviations in drawing.
    EXPECT_LE(std::abs(px.red() - surface.red()) + std::abs(px.green() - surface.green()) + std::abs(px.blue() - surface.blue()), 12);
}

}  // namespace
}  // namespace flashcards_testing

namespace flashcards_testing {
namespace {

// Pictures for a person to look at, in both themes.
TEST_F(FlashcardsScreenTest, Shots) {
    // The app's fonts and style sheet, as the running app has them.
    AppTheme::loadFonts();
    AppTheme::instance().install();
    // Each theme gives 15 pictures: two of the configuration, twelve of cards (two fronts, two
    // widths, three stages) and one summary. Apart from waiting for the cards, the test checks
    // nothing about them.
    for (const auto& [mode, suffix] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
        AppTheme::instance().mode = mode;
        // Time for the change of theme to play out before anything is drawn.
        clock.advance(400);
        navtest::settle();
        const QString s = QString::fromLatin1(suffix);
        for (int w : {500, 1000}) {
            FlashcardsConfigScreen config;
            config.setLayoutDirection(Qt::RightToLeft);
            config.resize(w, 900);
            config.show();
            navtest::settle();
            testing_support::saveShot(config.grab(), QStringLiteral("config_%1_%2.png").arg(w).arg(s));
        }
        for (FlashcardFront front : {FlashcardFront::root, FlashcardFront::meaning}) {
            for (int w : {500, 1200}) {
                FlashcardConfig c = topic(seedRoots());
                c.front = front;
                open(c, {w, 900});
                screen->setLayoutDirection(Qt::RightToLeft);
                waitCard(0);
                // The card is loaded by now, but what it animates moves only with the clock, so it
                // gets 400 ms to come to rest before the picture.
                clock.advance(400);
                navtest::settle();
                const QString f = front == FlashcardFront::root ? QStringLiteral("root") : QStringLiteral("meaning");
                // The name holds front, width, stage and theme, for example
                // "card_root_500_covered_light.png", so no picture overwrites another.
                testing_support::saveShot(screen->grab(), QStringLiteral("card_%1_%2_covered_%3.png").arg(f).arg(w).arg(s));
                // Two steps of uncovering give the stage between fully covered and fully open.
                current()->revealNext();
                current()->revealNext();
                clock.advance(400);
                navtest::settle();
                testing_support::saveShot(screen->grab(), QStringLiteral("card_%1_%2_half_%3.png").arg(f).arg(w).arg(s));
                current()->revealAll();
                clock.advance(400);
                navtest::settle();
                testing_support::saveShot(screen->grab(), QStringLiteral("card_%1_%2_full_%3.png").arg(f).arg(w).arg(s));
                // One summary for each theme is enough. It comes after the card pictures because
                // finishing the session replaces the deck with the summary.
                if (w == 500 && front == FlashcardFront::root) {
                    controller->rate(QStringLiteral("كتب"), true);
                    // Makes the summary count two cards seen, with one of them known.
                    controller->markSeen(1);
                    controller->finish();
                    navtest::settle();
                    clock.advance(300);
                    navtest::settle();
                    testing_support::saveShot(screen->grab(), QStringLiteral("summary_%1.png").arg(s));
                }
                // The screen goes before the next open() starts another session.
                screen.reset();
            }
        }
    }
    // The theme is shared by the whole process, so it goes back to light for the tests that run
    // after this one.
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
}  // namespace flashcards_testing
