// The practice hub: its welcome dialog and when it shows, the layout by width, the reflection
// card, the entry card, and the practice deep links that open a mode over the hub.

#include "app/data/services/coach.service.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/practice/flashcards/flashcards_config.screen.h"
#include "app/presentation/practice/practice_hub.controller.h"
#include "app/presentation/practice/practice_hub.screen.h"
#include "app/presentation/shared/practice/practice_cards.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"
#include "tests/support/memory_storage.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace app;

// Tests run the hub on an offscreen navigator under a virtual clock, so the welcome delay passes
// when a test calls wait() rather than in real time. The usual path is openHub(), wait() and
// dialog(), with leave() between two visits in the same test.
class PracticeHubTest : public ::testing::Test {
protected:
    // The storage is new for each test, so a welcome flag written by one cannot hide the dialog in
    // the next. It is registered before the navigator and the hub's page are set up.
    void SetUp() override {
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(storage));
        nav = roots_testing::offscreenNav({"/other"});
        nav->nav().addRoute(practiceHubPage());
    }
    // The navigator goes first and the events settle, so its screens are gone while the storage is
    // still registered.
    void TearDown() override {
        nav.reset();
        navtest::settle();
        platform::Registry::instance().remove<StorageProvider>({}, true);
    }
    void openHub() {
        nav->nav().push(QString::fromLatin1(kPracticeHubRoute));
        navtest::settle();
    }
    // Moves the virtual time in one jump, then settles so that whatever fell due shows in the
    // widgets before the next check.
    void wait(qint64 ms) {
        clock.advance(ms);
        navtest::settle();
    }
    // Looks at the current route's surface, which may be the dialog itself or a widget that holds
    // it. The result is null when that route has no surface or no welcome dialog, so a dialog
    // lying under another route is not found.
    PracticeWelcomeDialog* dialog() const {
        QWidget* s = nav->nav().surfaceOf(nav->nav().current().id);
        if (!s) return nullptr;
        if (auto* d = qobject_cast<PracticeWelcomeDialog*>(s)) return d;
        return s->findChild<PracticeWelcomeDialog*>();
    }
    // Closes the hub and everything over it.
    void leave() {
        // Going back to the root route rather than popping once also removes a dialog or mode left
        // over the hub, so the next openHub() starts from the same stack.
        nav->nav().popUntil(QStringLiteral("/main"));
        navtest::settle();
    }

    // Declared before the guard that refers to it: members are built in this order and destroyed
    // in reverse, so the clock outlives the guard.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    std::unique_ptr<platform::NavRoot> nav;
};

TEST_F(PracticeHubTest, AScreenReaderNamesEveryControlOfTheHubAndItsWelcome) {
    // One width on each side of the 900 at which the cards go two by two, so both layouts are
    // read.
    for (const int width : {560, 1400}) {
        nav->resize(width, 900);
        openHub();
        // The clock has not moved yet, so this reads the bare hub. The second reading comes after
        // the delay, with the dialog over it.
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("practice hub %1").arg(width));
        wait(PracticeHubController::kWelcomeDelayMs);
        ASSERT_TRUE(dialog());
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("practice hub welcome %1").arg(width));
        leave();
    }
}

TEST_F(PracticeHubTest, ATickedDialogIsNotShownAgain) {
    openHub();
    // Tests the delay from both sides: 50 ms short of it nothing is open, and the remaining 50 ms
    // bring the dialog up.
    wait(PracticeHubController::kWelcomeDelayMs - 50);
    EXPECT_FALSE(nav->nav().isDialogOpen());
    wait(50);
    ASSERT_TRUE(dialog());
    QTest::mouseClick(dialog()->toggleRow(), Qt::LeftButton);
    EXPECT_TRUE(dialog()->dontShowAgain());
    dialog()->findChild<QPushButton*>(QStringLiteral("practiceWelcomeOk"))->click();
    navtest::settle();
    EXPECT_FALSE(nav->nav().isDialogOpen());
    EXPECT_EQ(storage->getBool(CoachSettings::practiceHubWelcomeSeen.storageKey()), std::optional<bool>(true));
    leave();
    openHub();
    // A check that nothing appears needs a wait longer than the delay, or it would pass merely
    // because the dialog was not due yet.
    wait(1000);
    EXPECT_FALSE(nav->nav().isDialogOpen());
}

// Goes through both ways of closing without the tick on one storage, then opens the hub a third
// time. The dialog must come back after each of them.
TEST_F(PracticeHubTest, WithoutTheTickOrDismissedTheDialogReturns) {
    for (bool dismiss : {false, true}) {
        SCOPED_TRACE(dismiss ? "dismissed" : "button without the tick");
        openHub();
        wait(PracticeHubController::kWelcomeDelayMs);
        ASSERT_TRUE(dialog());
        if (dismiss) nav->nav().maybePop();
        else dialog()->accept();
        navtest::settle();
        EXPECT_FALSE(nav->nav().isDialogOpen());
        // No value at all is expected here, not a stored false: closing without the tick writes
        // nothing under the key.
        EXPECT_FALSE(storage->getBool(CoachSettings::practiceHubWelcomeSeen.storageKey()).has_value());
        leave();
    }
    openHub();
    wait(PracticeHubController::kWelcomeDelayMs);
    EXPECT_TRUE(dialog());
}

TEST_F(PracticeHubTest, LeavingWithinTheDelayShowsNoDialogElsewhere) {
    openHub();
    wait(200);
    leave();
    // With the 200 ms before leaving this makes 600 ms since the hub opened, so a timer that
    // outlived the hub would have shown its dialog over the root route.
    wait(400);
    EXPECT_FALSE(nav->nav().isDialogOpen());
    // Nor when another screen was pushed over the hub meanwhile.
    openHub();
    wait(100);
    // The hub stays on the stack this time, so its being closed cannot be what holds the dialog
    // back. It has to matter that another route is now the current one.
    nav->nav().push(QStringLiteral("/other"));
    wait(400);
    EXPECT_FALSE(nav->nav().isDialogOpen());
    EXPECT_EQ(nav->nav().current().name, QStringLiteral("/other"));
}

TEST_F(PracticeHubTest, APracticeLinkOpensTheModeOverTheHub) {
    ShellDeepLinkNavigator links;
    auto link = std::make_shared<PracticeLink>();
    link->section = PracticeSection::flashcards;
    links.open(link);
    navtest::settle();
    const QList<platform::Route> stack = nav->nav().stack();
    // Root, hub and mode: the link puts the hub under the mode, so that going back from the mode
    // lands on the hub and not on the root.
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack[1].name, QString::fromLatin1(kPracticeHubRoute));
    EXPECT_EQ(stack[2].name, QStringLiteral("/flashcards-config"));
    wait(1000);
    EXPECT_FALSE(nav->nav().isDialogOpen());  // the hub is not the current route
    nav->nav().maybePop();
    navtest::settle();
    EXPECT_EQ(nav->nav().current().name, QString::fromLatin1(kPracticeHubRoute));

    // Without a section the hub alone opens.
    leave();
    links.open(std::make_shared<PracticeLink>());
    navtest::settle();
    EXPECT_EQ(nav->nav().current().name, QString::fromLatin1(kPracticeHubRoute));
    EXPECT_EQ(nav->nav().depth(), 2);
}

TEST_F(PracticeHubTest, TwoByTwoFromNineHundred) {
    struct Case {
        int available;
        bool two;
    };
    // The widths are those left for the cards. 899 and 900 pin the exact switch, 500 and 1200 lie
    // well to either side.
    for (const Case& k : {Case{899, false}, Case{900, true}, Case{1200, true}, Case{500, false}}) {
        SCOPED_TRACE(k.available);
        // The screen is shown on its own, without the navigator, so the size given here is exactly
        // the one it lays out in. For 900 available the widget is 932 wide.
        PracticeHubScreen hub;
        hub.resize(k.available + 32, 800);  // the 16 margins at the sides
        hub.show();
        navtest::settle();
        EXPECT_EQ(hub.isTwoByTwo(), k.two);
        const auto cards = hub.cards();
        ASSERT_EQ(cards.size(), 4);
        // Cards 0 and 1 share a row with equal sizes, and card 2 starts the row below. The column
        // stops growing at 960, which matters for the 1200 case.
        if (k.two) {
            EXPECT_EQ(cards[0]->geometry().top(), cards[1]->geometry().top());
            EXPECT_EQ(cards[0]->height(), cards[1]->height());
            EXPECT_EQ(cards[0]->width(), cards[1]->width());
            EXPECT_GT(cards[2]->geometry().top(), cards[0]->geometry().bottom());
            EXPECT_LE(hub.columnWidth(), 960);
        } else {
            // In one column each card starts below the end of the one before. The cap is 600 here,
            // so at 899 the cards do not fill the room they have.
            for (int i = 1; i < 4; ++i) EXPECT_GT(cards[i]->geometry().top(), cards[i - 1]->geometry().bottom());
            EXPECT_LE(hub.columnWidth(), 600);
        }
    }
}

TEST_F(PracticeHubTest, TheReflectionCardOnlySaysItIsComing) {
    openHub();
    auto* hub = nav->nav().surfaceOf(nav->nav().current().id)->findChild<PracticeHubScreen*>();
    // findChild searches descendants and not the widget itself, so the case where the surface is
    // the hub needs its own cast.
    if (!hub) hub = qobject_cast<PracticeHubScreen*>(nav->nav().surfaceOf(nav->nav().current().id));
    ASSERT_TRUE(hub);
    const int depth = nav->nav().depth();
    hub->cards()[3]->click();
    navtest::settle();
    // An unchanged depth shows that the click opened no route; the snack bar's title and text are
    // its whole answer.
    EXPECT_EQ(nav->nav().depth(), depth);
    EXPECT_EQ(roots_testing::snackMessages(*nav), (QStringList{QStringLiteral("قريباً"), QStringLiteral("بطاقات التفكر قيد التجهيز")}));
    // The flashcards card opens the configuration.
    hub->cards()[2]->click();
    navtest::settle();
    EXPECT_EQ(nav->nav().current().name, QStringLiteral("/flashcards-config"));
}

TEST_F(PracticeHubTest, TheEntryCardPressesFocusesAndActivates) {
    int taps = 0;
    QWidget host;
    host.resize(400, 200);
    auto* card = new PracticeEntryCard([&] { ++taps; }, &host);
    card->setGeometry(10, 10, 360, PracticeEntryCard::kHeight);
    host.show();
    navtest::settle();
    // Showing the window may have given the card focus already. Clearing it lets the later check
    // judge what the click alone does.
    card->clearFocus();
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(card->pressed());
    // The press animation runs on the virtual clock. Going 20 ms past its length makes the
    // progress exactly 1.0.
    clock.advance(PracticeEntryCard::kPressMs + 20);
    EXPECT_DOUBLE_EQ(card->pressProgress(), 1.0);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(card->pressed());
    EXPECT_FALSE(card->focusHighlighted());  // a click gives no focus ring
    host.activateWindow();
    card->clearFocus();
    // The reason matters: focus that comes by Tab shows the highlight, while the click above must
    // not.
    card->setFocus(Qt::TabFocusReason);
    navtest::settle();
    EXPECT_TRUE(card->focusHighlighted());
    QTest::keyClick(card, Qt::Key_Return);
    QTest::keyClick(card, Qt::Key_Space);
    // One tap from the mouse and one each from Return and Space.
    EXPECT_EQ(taps, 3);
}

}  // namespace

namespace {

using namespace app;

TEST_F(PracticeHubTest, TheHubAndItsDialogFollowTheDarkTheme) {
    AppTheme::loadFonts();
    AppTheme::instance().install();
    AppTheme::instance().mode = ThemeMode::dark;
    // Time is moved on after the change of mode, so that a transition between the themes is over
    // before colours are compared.
    clock.advance(400);
    navtest::settle();
    nav->resize(1200, 1000);
    openHub();
    wait(PracticeHubController::kWelcomeDelayMs);
    ASSERT_TRUE(dialog());
    const ThemeData& t = AppTheme::of(nullptr);
    ASSERT_TRUE(t.isDark());
    // The dialog's title and lines take the theme's text colours.
    int titles = 0;
    for (QLabel* l : dialog()->findChildren<QLabel*>()) {
        // The title is found by its text. The count checked after the loop keeps the test from
        // passing when no label matched and no colour was compared.
        if (l->text() != QStringLiteral("مرحباً بك في التدرّب")) continue;
        ++titles;
        // The style sheet reaches a label's palette when it is polished, so this must come before
        // the palette is read.
        l->ensurePolished();
        EXPECT_EQ(l->palette().color(l->foregroundRole()), t.colorScheme.onSurface);
    }
    EXPECT_EQ(titles, 1);
    nav->nav().maybePop();
    wait(300);
    // Below the cards the page shows the theme's background, not the light default.
    auto* hub = nav->findChild<PracticeHubScreen*>();
    ASSERT_TRUE(hub);
    const QImage shot = hub->grab().toImage();
    // Samples the middle of the page, 40 pixels above its bottom edge. The window is 1000 high to
    // leave free page there under the cards.
    const QColor below = shot.pixelColor(shot.width() / 2, shot.height() - 40);
    const QColor want = t.scaffoldBackground.isValid() ? t.scaffoldBackground : t.colorScheme.surface;
    EXPECT_EQ(below.rgb(), want.rgb());
    // Matching the theme's colour would also hold if both were light, so the sampled pixel must be
    // dark in itself, below 80 of 255.
    EXPECT_LT(below.lightness(), 80);
    leave();
    // The theme is one instance for the whole process, so the mode is put back for the tests that
    // run after this one.
    AppTheme::instance().mode = ThemeMode::light;
}

// Saves pictures for the eye and checks nothing itself: the hub with and without its dialog, and
// the focused entry card, in both themes.
TEST_F(PracticeHubTest, Shots) {
    // The app's fonts and style sheet, as the running app has them.
    AppTheme::loadFonts();
    AppTheme::instance().install();
    for (const auto& [mode, suffix] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
        AppTheme::instance().mode = mode;
        clock.advance(400);
        navtest::settle();
        const QString s = QString::fromLatin1(suffix);
        // 931 leaves 899 between the margins, the widest one-column layout. 1200 leaves 1168 and
        // shows two by two.
        for (int w : {899 + 32, 1200}) {
            nav->setLayoutDirection(Qt::RightToLeft);
            nav->resize(w, 1000);
            openHub();
            // The first wait brings the dialog up and the second lets it finish appearing, so the
            // picture does not catch it halfway.
            wait(400);
            wait(300);
            testing_support::saveShot(nav->grab(), QStringLiteral("hub_%1_dialog_%2.png").arg(w).arg(s));
            nav->nav().maybePop();
            wait(300);
            testing_support::saveShot(nav->grab(), QStringLiteral("hub_%1_%2.png").arg(w).arg(s));
            leave();
        }
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        host.resize(420, 190);
        auto* card = new PracticeEntryCard([] {}, &host);
        card->setGeometry(20, 16, 380, PracticeEntryCard::kHeight);
        host.show();
        card->clearFocus();
        // Tab focus is what draws the ring this picture is meant to show.
        card->setFocus(Qt::TabFocusReason);
        navtest::settle();
        testing_support::saveShot(host.grab(), QStringLiteral("entry_focused_%1.png").arg(s));
    }
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
