// The tools tab tried as a new user tries it, on the real screens offscreen: signed out on a wide
// window (the gateway, a medallion by mouse and by keyboard, the prayer card), then signed in (the
// board appears at once; its tabs by mouse, the chords by keyboard, the arrows on the strip),
// narrowed and widened again, signed out again; and beside the rail, the next-prayer chip. Every
// step leaves a picture for a person to look at (written to $TAVREL_SHOT_DIR when set).

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "app/presentation/tools/tools_gateway.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/widgets/tools_board.widget.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "app/presentation/tools/widgets/tools_section_tabs.widget.h"
#include "app/data/services/game_scores.service.h"
#include "app/presentation/tools/tools.open.h"
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace progress_testing {
namespace {

class ToolsWalkTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        if (IsSkipped()) return;
        // The prayer card and chip lead on through the opener the tools tab sets at start-up.
        registerToolsPorts();
        AppTheme::instance().transitionMs = 0;
        for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference"})
            service.on("GET", path, [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        scores = std::make_shared<GameScoresService>(std::static_pointer_cast<StorageProvider>(kv));
        games = std::make_shared<GamesController>(nullptr, scores);
        platform::Registry::instance().put(games);
        startPrayerTimes();
    }
    void TearDown() override {
        delete screen.data();
        settle();
        games.reset();
        ProgressTest::TearDown();
    }

    // The prayer tools as the shell's binding registers them, over the fake prayer service.
    void startPrayerTimes() {
        auto& r = platform::Registry::instance();
        const BuildSettingsObject settings = BuildSettingsObject::local(service.port());
        service.on("GET", "/v1/timings/*", [](const FakeRequest&) {
            return FakeResponse::json(prayer_testing::dayAnswer(prayer_testing::meccaDay()));
        });
        auto repository = std::make_shared<PrayerRepository>(http.get(), std::static_pointer_cast<StorageProvider>(kv), settings.prayerHost);
        repository->saveLocation(kPrayerCities[14]);
        r.put(repository);
        auto prayers = std::make_shared<PrayerService>(repository);
        r.put(prayers);
        auto notifications = std::make_shared<PrayerNotificationService>(repository);
        r.put(notifications);
        auto location = std::make_shared<LocationService>(std::make_shared<prayer_testing::GeolocationScript>(), settings);
        auto made = std::make_shared<PrayerController>(prayers, location, [] {
            return std::unique_ptr<platform::audio::AudioPlayer>(std::make_unique<testing_support::FakeAudioPlayer>());
        }, notifications);
        r.put<PrayerController>(made);
        PrayerController* c = r.find<PrayerController>();
        EXPECT_TRUE(FakeService::waitUntil([c] { return !c->loading.peek(); }));
    }

    // The tab's page on the navigator's "/main" page, as the shell holds it.
    ToolsScreen& open(int width, int height = 860) {
        delete screen.data();
        settle();
        root->resize(width, height);
        settle();
        QWidget* page = root->nav().surfaceOf(root->nav().current().id);
        // The stand-in page's own name would show through the see-through tab in the pictures.
        if (auto* label = qobject_cast<QLabel*>(page)) label->clear();
        screen = new ToolsScreen(page);
        screen->setGeometry(0, 0, width, height);
        screen->show();
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        settle();
        return *screen;
    }
    void resize(int width, int height = 860) {
        root->resize(width, height);
        screen->resize(width, height);
        settle();
    }
    // Lets tweens end, then keeps a picture of the whole window.
    void shoot(const QString& name) {
        settle();
        QTest::qWait(250);
        settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("walk_%1_%2.png").arg(++step_, 2, 10, QChar('0')).arg(name)))
            << name.toStdString();
    }
    // A click where the pointer is: to the innermost widget under it, as the window sends it.
    void clickAt(QWidget* w, QPoint at) {
        if (QWidget* inner = w->childAt(at)) {
            at = inner->mapFrom(w, at);
            w = inner;
        }
        QTest::mouseMove(w, at);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settle();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
        QTest::keyClick(target, Qt::Key(k), mods);
        settle();
    }
    // Back from a pushed section page, by its own back button.
    void back() {
        QWidget* page = root->nav().surfaceOf(root->nav().current().id);
        auto* button = page ? page->findChild<QAbstractButton*>(QStringLiteral("toolsSection.back")) : nullptr;
        ASSERT_NE(button, nullptr);
        clickAt(button, button->rect().center());
        QTest::qWait(50);
        settle();
    }
    ToolsSection section() const { return tools->currentSection.peek(); }

    std::shared_ptr<GameScoresService> scores;
    std::shared_ptr<GamesController> games;
    QPointer<ToolsScreen> screen;
    int step_ = 0;
};

TEST_F(ToolsWalkTest, ANewUserSignedOutThenInByMouseAndKeyboard) {
    // Signed out on a wide window: the gateway, with today's prayer card above the medallions.
    ToolsScreen& s = open(1280);
    ASSERT_FALSE(s.isBoardMode());
    ASSERT_NE(s.gateway(), nullptr);
    EXPECT_EQ(s.tabs(), nullptr);
    shoot("gateway_signed_out");

    // A medallion by mouse pushes its section as a page of its own.
    MedallionCard* learning = s.gateway()->medallion(ToolsSection::learning);
    ASSERT_NE(learning, nullptr);
    clickAt(learning, QPoint(learning->width() / 2, learning->height() - 20));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/tools/learning"}));
    shoot("learning_page");
    back();
    EXPECT_EQ(routeNames(), QStringList{"/main"});

    // The keyboard: Tab reaches a medallion, Space opens it; the board's chords do nothing here.
    MedallionCard* challenges = s.gateway()->medallion(ToolsSection::challenges);
    challenges->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(challenges->hasFocus());
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    key(Qt::Key_Space);
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/tools/challenges"}));
    shoot("challenges_page");
    back();

    // The prayer card opens the Muslim tools, here as a page.
    PrayerHeroCard* card = s.gateway()->prayerCard();
    ASSERT_NE(card, nullptr);
    clickAt(card, QPoint(card->width() / 2, 40));
    EXPECT_EQ(section(), ToolsSection::muslimTools);
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/tools/muslim-tools"}));
    shoot("muslim_tools_page");
    back();

    // Signing in turns the tab into the board at once, on the section last opened.
    auth->signIn();
    settle();
    ASSERT_TRUE(s.isBoardMode());
    ASSERT_NE(s.tabs(), nullptr);
    EXPECT_EQ(s.gateway(), nullptr);
    EXPECT_TRUE(s.tabs()->segments()[3]->isSelected());
    shoot("board_signed_in_muslim_tools");

    // The tabs by mouse: progress, then challenges.
    for (ToolsSection target : {ToolsSection::progress, ToolsSection::challenges}) {
        ToolsSectionSegment* seg = s.tabs()->segments()[boardIndexOf(target)];
        clickAt(seg, seg->rect().center());
        EXPECT_EQ(section(), target);
        EXPECT_EQ(routeNames(), QStringList{"/main"});  // the board switches; nothing is pushed
        shoot(QStringLiteral("board_tab_") + toolsSectionSlug(target));
    }

    // The chords by keyboard, the focus still on the tab just clicked: Ctrl+Tab wraps past the
    // last section, Ctrl+Page Down steps on, Ctrl+Shift+Tab steps back, nothing with Alt.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(section(), ToolsSection::muslimTools);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(section(), ToolsSection::progress);
    key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(section(), ToolsSection::learning);
    shoot("board_chords_learning");
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(section(), ToolsSection::progress);
    key(Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(section(), ToolsSection::progress);

    // The strip's arrows move the focus (right to left) without selecting; Enter selects.
    s.tabs()->focusSegment(0);
    key(Qt::Key_Left);
    EXPECT_EQ(s.tabs()->focusedIndex(), 1);
    key(Qt::Key_Left);
    EXPECT_EQ(s.tabs()->focusedIndex(), 2);
    EXPECT_EQ(section(), ToolsSection::progress);
    shoot("strip_focus_on_challenges");
    key(Qt::Key_Return);
    EXPECT_EQ(section(), ToolsSection::challenges);
    shoot("strip_enter_challenges");

    // Narrow, the gateway comes back; wide again, the board, still on its section.
    resize(560);
    EXPECT_FALSE(s.isBoardMode());
    EXPECT_NE(s.gateway(), nullptr);
    shoot("narrow_gateway_signed_in");
    resize(1280);
    EXPECT_TRUE(s.isBoardMode());
    EXPECT_EQ(section(), ToolsSection::challenges);

    // Signing out: the gateway, no strip, no chords.
    auth->signOut();
    settle();
    EXPECT_FALSE(s.isBoardMode());
    EXPECT_EQ(s.tabs(), nullptr);
    EXPECT_EQ(s.shortcuts(), nullptr);
    shoot("gateway_signed_out_again");
}

TEST_F(ToolsWalkTest, AScreenReaderNamesEveryControlAndPicksTheBoardsTabsByTheirPress) {
    ToolsScreen& s = open(1280);
    ASSERT_NE(s.gateway(), nullptr);
    testing_support::expectReadableScreen(root.get(), QStringLiteral("tools gateway 1280"));
    const QString press = QAccessibleActionInterface::pressAction();
    // Signed in, the board: its tabs pressed as a screen reader presses them.
    auth->signIn();
    settle();
    ASSERT_TRUE(s.isBoardMode());
    for (const ToolsSection target : kBoardOrder) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(s.tabs()->segments()[boardIndexOf(target)]);
        ASSERT_TRUE(tab && tab->actionInterface());
        tab->actionInterface()->doAction(press);
        settle();
        EXPECT_EQ(section(), target);
        // The board may make its strip anew on a change of section: asked again.
        QAccessibleInterface* picked = QAccessible::queryAccessibleInterface(s.tabs()->segments()[boardIndexOf(target)]);
        ASSERT_TRUE(picked);
        EXPECT_TRUE(picked->state().selected);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("tools board ") + toolsSectionSlug(target));
    }
}

TEST_F(ToolsWalkTest, BesideTheRailTheNextPrayerChipOpensTheMuslimToolsOnTheBoard) {
    auth->signIn();
    // The shell with its rail: the pane header's room at the top, as the main screen sets it.
    auto* insets = new ShellInsets(root->nav().surfaceOf(root->nav().current().id));
    insets->top = paneHeaderHeightFor(nullptr);
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        tools->currentSection = ToolsSection::progress;
        ToolsScreen& s = open(1280);
        ASSERT_TRUE(s.isBoardMode() && s.hasRail());
        PrayerNextChip* chip = s.prayerChip();
        ASSERT_NE(chip, nullptr);
        ASSERT_TRUE(chip->isVisible());
        EXPECT_TRUE(chip->accessibleName().contains(QStringLiteral(" بعد ")));
        const QString theme = mode == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
        shoot(QStringLiteral("rail_board_") + theme);
        clickAt(chip, chip->rect().center());
        EXPECT_EQ(section(), ToolsSection::muslimTools);
        EXPECT_EQ(routeNames(), QStringList{"/main"});
        shoot(QStringLiteral("rail_chip_muslim_tools_") + theme);
    }
}

}  // namespace
}  // namespace progress_testing
