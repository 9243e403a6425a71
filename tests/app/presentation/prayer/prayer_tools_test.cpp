// The timer, qibla and tasbih pages and the prayer screen's tool cards as a user meets them: the
// countdown on the virtual clock (pause, reset, finish, the cap on minutes), the eight direction
// names and both qibla layouts, tasbih counts surviving a restart on a real key-value file, the
// presets' done state and the keyboard, the cards' order and the signed-in card; with pictures.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/tasbih.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/presentation/prayer/prayer.screen.h"
#include "app/presentation/prayer/screens/adhkar.screen.h"
#include "app/presentation/prayer/screens/prayer_timer.screen.h"
#include "app/presentation/prayer/screens/qibla.screen.h"
#include "app/presentation/prayer/screens/tasbih.screen.h"
#include "app/presentation/prayer/widgets/prayer_quick_actions.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/shots.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace app;
using namespace prayer_testing;

namespace {

// The account service without a stored sign-in to restore.
class SignedOutAuth final : public AuthService {
public:
    SignedOutAuth() : AuthService(nullptr) {}
    // The base is built on a null pointer, so its start-up work is replaced by nothing. A test
    // signs in by setting isLoggedIn.
    void onInit() override {}
};

// Keeps the impacts in the order they come, so a test can check both their number and their
// sequence.
class HapticRecorder final : public HapticBackend {
public:
    void impact(HapticImpact i) override { impacts << i; }
    QList<HapticImpact> impacts;
};

class PrayerToolsTest : public PrayerScreensTest {
protected:
    void SetUp() override {
        PrayerScreensTest::SetUp();
        auto& r = platform::Registry::instance();
        if (!r.isRegistered<StorageProvider>()) r.put<StorageProvider>(storage);
        // The base SetUp has just reset the registry, so each test gets a new tasbih service on
        // its own storage.
        keepTasbihIn(r.findShared<StorageProvider>());
    }
    // The tasbih's counts in this container, as the start-up keeps them in the main one.
    void keepTasbihIn(std::shared_ptr<StorageProvider> container) {
        auto& r = platform::Registry::instance();
        // The old service goes first, so a second call really swaps the container. The service
        // keeps the one it was built with, and replacing the StorageProvider in the registry alone
        // would not reach it.
        r.remove<TasbihService>({}, true);
        r.put<TasbihService>(std::make_shared<TasbihService>(std::move(container)));
    }
    // Pushes a page whose screen is default-constructed and returns that screen, or null if it is
    // not in the tree. The search goes by type alone, so pop an open screen of the same type
    // before opening another.
    template <typename Screen>
    Screen* open(const char* name) {
        platform::Page page;
        page.name = QString::fromLatin1(name);
        page.screen = [] { return new Screen(); };
        root->nav().pushPage(page);
        navtest::settle();
        return root->findChild<Screen*>();
    }
    void shot(const QString& name) {
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name));
    }
    void dark(bool on) {
        AppTheme::instance().mode = on ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
    }
    // Sends a press and its release. With repeat set, both are marked as auto-repeat, which is how
    // one beat of a held key arrives.
    void key(QWidget* w, int k, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(w, &release);
    }
};

}  // namespace

// ---- The timer -----------------------------------------------------------------------------------

TEST(PrayerTimerFormatTest, HoursMinutesSecondsWithTwoDigitsAtLeast) {
    // 359940 seconds is 99 × 3600 + 59 × 60, the longest time the minutes field accepts. 360000
    // shows that the hours grow to three digits instead of being cut or wrapped.
    const std::pair<qint64, const char*> cases[] = {{0, "00:00:00"},     {90, "00:01:30"},    {1800, "00:30:00"},
                                                    {36000, "10:00:00"}, {359940, "99:59:00"}, {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(PrayerTimerScreen::_fmt(seconds), text) << seconds;
    // The row is 40 narrower than a 420 page, which gives 380, and stops at 440 on a wide one.
    EXPECT_EQ(PrayerTimerScreen::customRowWidth(420), 380);
    EXPECT_EQ(PrayerTimerScreen::customRowWidth(1000), 440);
}

TEST_F(PrayerToolsTest, TimerCountsTicksPausesDropsTheFractionAndFinishes) {
    auto* timer = open<PrayerTimerScreen>("/prayer/timer");
    ASSERT_TRUE(timer);
    // Nothing chosen: start does nothing.
    timer->_toggle();
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->statusText(), "اختر مدة");
    EXPECT_EQ(timer->presetButtons().size(), 5);
    timer->presetButtons()[0]->click();  // "دقيقة"
    EXPECT_EQ(timer->remaining(), 60);
    EXPECT_DOUBLE_EQ(timer->progress(), 1.0);
    EXPECT_EQ(timer->statusText(), "متوقف");
    EXPECT_EQ(timer->startButton()->icon(), "play");
    timer->_toggle();
    EXPECT_EQ(timer->statusText(), "جارٍ العد التنازلي...");
    EXPECT_EQ(timer->startButton()->icon(), "pause");
    // 18.5 seconds hold 18 whole ticks, so 60 − 18 = 42 and half a second of the next tick has
    // passed.
    clock->advance(18500);
    EXPECT_EQ(timer->remaining(), 42);
    timer->_toggle();  // pause at 00:00:42, half a second into a tick
    EXPECT_EQ(PrayerTimerScreen::_fmt(timer->remaining()), "00:00:42");
    EXPECT_EQ(timer->statusText(), "متوقف");
    // Paused time does not count: five seconds go by and the value stays.
    clock->advance(5000);
    EXPECT_EQ(timer->remaining(), 42);
    timer->_toggle();
    // A fresh one-second period: the half second before the pause is gone.
    clock->advance(999);
    EXPECT_EQ(timer->remaining(), 42);
    clock->advance(1);
    EXPECT_EQ(timer->remaining(), 41);
    shot("timer-running-light.png");
    dark(true);
    shot("timer-running-dark.png");
    dark(false);
    // Exactly the 41 ticks that are left. The last one reaches zero, stops the timer and brings
    // back the status text from before a duration was chosen.
    clock->advance(41000);
    EXPECT_EQ(timer->remaining(), 0);
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->statusText(), "اختر مدة");
    // The tolerance is there because a colour stores its alpha in whole steps, so 0.4 does not
    // come back exactly.
    EXPECT_NEAR(timer->startButton()->fill().alphaF(), 0.4, 0.01);  // dimmed
    shot("timer-finished-light.png");
    dark(true);
    shot("timer-finished-dark.png");
    dark(false);
    // Read after the pictures, because collecting the messages closes the bars.
    EXPECT_TRUE(snackMessages().contains("انتهى الوقت"));
    // Finished: start does nothing.
    timer->_toggle();
    EXPECT_FALSE(timer->running());
}

TEST_F(PrayerToolsTest, TimerPresetWhileRunningStopsAtTheNewDurationAndResetClears) {
    auto* timer = open<PrayerTimerScreen>("/prayer/timer");
    timer->_setPreset(300);
    timer->_toggle();
    clock->advance(3000);
    // The last preset is 30 minutes. It replaces both the 297 seconds left and the total of 300,
    // and it waits for a new start.
    timer->presetButtons()[4]->click();
    EXPECT_FALSE(timer->running());
    EXPECT_EQ(timer->remaining(), 1800);
    EXPECT_EQ(timer->total(), 1800);
    // Five seconds with no change show that the old countdown is gone and not just hidden by the
    // new value.
    clock->advance(5000);
    EXPECT_EQ(timer->remaining(), 1800);
    timer->_toggle();
    clock->advance(2000);
    // Reset while running also clears the total. Progress must then read 0, though remaining over
    // total would be 0 / 0.
    timer->_reset();
    EXPECT_EQ(timer->remaining(), 0);
    EXPECT_EQ(timer->total(), 0);
    EXPECT_DOUBLE_EQ(timer->progress(), 0);
    EXPECT_EQ(timer->statusText(), "اختر مدة");
    clock->advance(5000);
    EXPECT_EQ(timer->remaining(), 0);
}

TEST_F(PrayerToolsTest, TimerCustomMinutesDigitsOnlyAndTheCap) {
    auto* timer = open<PrayerTimerScreen>("/prayer/timer");
    QLineEdit* field = timer->minutesField();
    field->setFocus();
    // The letter is dropped on its way in and the digits around it join up. Return then submits 45
    // minutes, which is 2700 seconds.
    typeText(field, "4a5");
    EXPECT_EQ(field->text(), "45");  // only digits get in
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(PrayerTimerScreen::_fmt(timer->remaining()), "00:45:00");
    // An accepted entry empties the field and gives up the focus.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->hasFocus());
    // The text is in minutes, the expected result in seconds.
    struct Case {
        const char* text;
        qint64 remaining;  // -1: unchanged, and the field keeps its text
    };
    // 150 minutes are 9000 seconds and 5999 are 359940. 6000 is one past the cap, and the
    // twenty-digit number is too big for a 64-bit integer, so it must be refused and not wrap to
    // some small value.
    const Case cases[] = {{"0", -1}, {"150", 9000}, {"5999", 359940}, {"6000", -1}, {"99999999999999999999", -1}, {"", -1}};
    for (const Case& c : cases) {
        // Refused entries leave what the case before them set: "0" keeps the 2700 from the typed
        // 45, and the last three keep 359940.
        const qint64 before = timer->remaining();
        field->setText(QString::fromLatin1(c.text));
        timer->setButton()->click();
        if (c.remaining < 0) {
            EXPECT_EQ(timer->remaining(), before) << c.text;
            EXPECT_EQ(field->text(), QString::fromLatin1(c.text));
        } else {
            EXPECT_EQ(timer->remaining(), c.remaining) << c.text;
            EXPECT_TRUE(field->text().isEmpty());
        }
    }
}

TEST_F(PrayerToolsTest, TimerStopsWhenThePageCloses) {
    auto* timer = open<PrayerTimerScreen>("/prayer/timer");
    timer->_setPreset(60);
    timer->_toggle();
    const int pending = clock->pendingCount();
    // Shows that the countdown really waits on the virtual clock. Without this the checks after
    // the page closes could pass for a timer that had not started.
    EXPECT_GE(pending, 1);
    root->nav().pop();
    navtest::settle();
    EXPECT_FALSE(root->findChild<PrayerTimerScreen*>());
    // Twice the preset of 60 seconds, so a countdown that outlived its page would have finished
    // and shown its message.
    clock->advance(120000);  // nothing left to tick
    EXPECT_TRUE(snackMessages().isEmpty());
}

// ---- Qibla ---------------------------------------------------------------------------------------

TEST(QiblaNamesTest, EightNamesByRoundedEighths) {
    // Each name covers 45 degrees around its direction, and a border belongs to the next name:
    // 22.4 / 45 rounds to 0, 22.5 / 45 is 0.5 and rounds to 1. 337.5 gives 8, which wraps to
    // north. Angles outside the circle are brought in first, so −45 reads as 315 and 810 as 90.
    const std::pair<double, const char*> cases[] = {
        {0, "الشمال"},       {22.4, "الشمال"},         {22.5, "الشمال الشرقي"}, {90, "الشرق"},   {136.5, "الجنوب الشرقي"},
        {180, "الجنوب"},     {247.5, "الغرب"},         {337.4, "الشمال الغربي"}, {337.5, "الشمال"}, {359.6, "الشمال"},
        {359.9, "الشمال"},   {-45, "الشمال الغربي"},   {810, "الشرق"},
    };
    for (const auto& [deg, name] : cases) EXPECT_EQ(qiblaBearingName(deg), QString::fromUtf8(name)) << deg;
    // The number shown is rounded but not wrapped, so 359.6 gives 360 and not 0. Halves go up.
    EXPECT_EQ(qiblaRounded(359.6), 360);
    EXPECT_EQ(qiblaRounded(136.5), 137);
}

TEST(QiblaLayoutTest, RowOrColumnBySize) {
    auto row = QiblaScreen::layoutFor(1000, 500);
    EXPECT_TRUE(row.row);
    EXPECT_EQ(row.compass, 360);
    EXPECT_EQ(row.infoWidth, 340);
    row = QiblaScreen::layoutFor(700, 650);
    EXPECT_TRUE(row.row);
    EXPECT_EQ(row.compass, 352);
    EXPECT_EQ(row.infoWidth, 260);
    // 599 × 400 is wider than high but too narrow for a row, and 800 × 900 is wide enough but too
    // high. Both give the column with the same compass.
    for (auto [w, h] : {std::pair{599.0, 400.0}, std::pair{800.0, 900.0}}) {
        const auto col = QiblaScreen::layoutFor(w, h);
        EXPECT_FALSE(col.row);
        EXPECT_EQ(col.compass, 280);
    }
}

TEST_F(PrayerToolsTest, QiblaShowsTheMessageUntilThereIsABearing) {
    // Replaces the working route before the controller is made, so its own load brings no bearing.
    service.on("GET", "/v1/qibla/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    auto* c = controller();
    // Clears the bearing as well, so the message does not depend on what the load left behind.
    c->qibla = std::optional<double>();
    auto* qibla = open<QiblaScreen>("/prayer/qibla");
    ASSERT_TRUE(qibla);
    EXPECT_EQ(qibla->state(), "message");
    bool said = false;
    for (QLabel* l : qibla->findChildren<QLabel*>()) said |= l->text() == "تعذّر تحديد اتجاه القبلة";
    EXPECT_TRUE(said);
    // Set while the page is open: it has to swap the message for the compass by itself, without
    // being opened again.
    c->qibla = std::optional<double>(136.5);
    navtest::settle();
    EXPECT_EQ(qibla->state(), "compass");
    auto* degrees = qibla->findChild<QLabel*>("qiblaDegrees");
    ASSERT_TRUE(degrees);
    // The bearing of 136.5 rounds up, and the guidance sentence below must give the same number.
    EXPECT_EQ(degrees->text(), "137°");
    bool guided = false;
    for (QLabel* l : qibla->findChildren<QLabel*>()) guided |= l->text().contains("فالقبلة على 137° مع عقارب الساعة، نحو الجنوب الشرقي");
    EXPECT_TRUE(guided);
    for (bool d : {false, true}) {
        dark(d);
        // The open page is resized back and forth, so each theme goes through both layouts, and
        // the second pass also returns from row to column.
        resize(420, 860);
        EXPECT_FALSE(qibla->currentLayout().row);
        shot(QString("qibla-420-%1.png").arg(d ? "dark" : "light"));
        resize(1280, 800);
        EXPECT_TRUE(qibla->currentLayout().row);
        EXPECT_EQ(qibla->compass()->width(), 360);
        shot(QString("qibla-1280-%1.png").arg(d ? "dark" : "light"));
    }
    dark(false);
}

// ---- Tasbih --------------------------------------------------------------------------------------

TEST(TasbihLayoutTest, SideBySideSizes) {
    auto l = TasbihScreen::layoutFor(900, 700);
    EXPECT_TRUE(l.row);
    EXPECT_EQ(l.ring, 320);
    EXPECT_EQ(l.presetWidth, 360);
    // At 700 the ring keeps its 320 and the preset list gives way, from 360 to 292. A width of 599
    // no longer gets a row, even at a height of 400.
    l = TasbihScreen::layoutFor(700, 500);
    EXPECT_EQ(l.ring, 320);
    EXPECT_EQ(l.presetWidth, 292);
    EXPECT_FALSE(TasbihScreen::layoutFor(599, 400).row);
    EXPECT_EQ(TasbihScreen::layoutFor(420, 800).ring, 234);
}

TEST_F(PrayerToolsTest, TasbihFreeCountsAndRoundsSurviveARestartOnAKeyValueFile) {
    QTemporaryDir dir;
    auto& r = platform::Registry::instance();
    // Swaps the memory storage for a container on disk. The tasbih service has to be made again
    // after this, since it still holds the old one.
    r.remove<StorageProvider>({}, true);
    r.put<StorageProvider>(StorageProviderImpl::open(QStringLiteral("tasbih_test"), dir.path()));
    keepTasbihIn(r.findShared<StorageProvider>());
    {
        auto* tasbih = open<TasbihScreen>("/prayer/tasbih");
        ASSERT_TRUE(tasbih);
        EXPECT_EQ(tasbih->count(), 0);
        EXPECT_EQ(tasbih->goal(), 33);
        EXPECT_EQ(tasbih->ringLabel(), "اضغط للتسبيح");
        // 32 taps stay one short of the goal of 33. The next tap completes the round, so the count
        // goes back to 0 and the rounds go to 1.
        for (int i = 0; i < 32; ++i) tasbih->_tap();
        EXPECT_EQ(tasbih->count(), 32);
        tasbih->_tap();
        EXPECT_EQ(tasbih->count(), 0);
        EXPECT_EQ(tasbih->freeRounds(), 1);
        // Hides the fixture's member of the same name, which is the memory storage and is not in
        // use here.
        auto* storage = r.find<StorageProvider>();
        // The values are kept as text and are already up to date right after the tap, without
        // closing the page.
        EXPECT_EQ(storage->getString("tasbih_count"), "0");
        EXPECT_EQ(storage->getString("tasbih_rounds"), "1");
        // Space on the focused ring counts once; a held key does not repeat.
        ASSERT_TRUE(tasbih->ring()->hasFocus());
        key(tasbih->ring(), Qt::Key_Space);
        // Of the three keys the repeated Space is ignored. The first Space and the Return give the
        // count of 2.
        key(tasbih->ring(), Qt::Key_Space, true);
        key(tasbih->ring(), Qt::Key_Return);
        EXPECT_EQ(tasbih->count(), 2);
        shot("tasbih-free-light.png");
        dark(true);
        shot("tasbih-free-dark.png");
        dark(false);
        root->nav().pop();
        navtest::settle();
    }
    // Written out and then closed, so the container opened next has to read the file and cannot
    // hand back live values. The page was popped before this, so nothing on screen uses the old
    // service.
    platform::storage::KeyValueContainer::flushAll();
    platform::storage::KeyValueContainer::closeAllForTests();
    r.remove<StorageProvider>({}, true);
    r.put<StorageProvider>(StorageProviderImpl::open(QStringLiteral("tasbih_test"), dir.path()));
    keepTasbihIn(r.findShared<StorageProvider>());
    auto* again = open<TasbihScreen>("/prayer/tasbih");
    EXPECT_EQ(again->count(), 2);
    EXPECT_EQ(again->freeRounds(), 1);
    // Resetting in free counting clears the rounds along with the count, in storage too.
    again->_reset();
    EXPECT_EQ(r.find<StorageProvider>()->getString("tasbih_count"), "0");
    EXPECT_EQ(r.find<StorageProvider>()->getString("tasbih_rounds"), "0");
    // Written out before the folder goes.
    platform::storage::KeyValueContainer::flushAll();
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST_F(PrayerToolsTest, TasbihPresetCountsDownToADoneStateThatIgnoresTaps) {
    auto haptics = std::make_shared<HapticRecorder>();
    platform::Registry::instance().put<HapticBackend>(haptics);
    // Written after SetUp made the tasbih service and before the page opens. The page must still
    // start from 7.
    storage->setString("tasbih_count", "7");
    storage->setString("tasbih_rounds", "x");  // not a number: 0
    auto* tasbih = open<TasbihScreen>("/prayer/tasbih");
    EXPECT_EQ(tasbih->freeCount(), 7);
    EXPECT_EQ(tasbih->freeRounds(), 0);
    tasbih->presetTiles()[3]->activate();  // "لا إله إلا الله"
    // In a preset, count() shows what is left, so it starts at the goal and falls with each tap.
    EXPECT_EQ(tasbih->count(), 100);
    EXPECT_EQ(tasbih->goal(), 100);
    EXPECT_TRUE(tasbih->ring()->hasFocus());
    // Drops anything recorded while the preset was chosen, so the positions below count from the
    // first tap.
    haptics->impacts.clear();
    for (int i = 0; i < 99; ++i) tasbih->_tap();
    EXPECT_EQ(tasbih->remaining(), 1);
    EXPECT_FALSE(tasbih->isDone());
    tasbih->_tap();
    EXPECT_TRUE(tasbih->isDone());
    EXPECT_EQ(tasbih->ringLabel(), "أتممت الذكر ✓");
    // The celebration: medium, 90 ms, heavy, 90 ms, heavy.
    clock->advance(89);
    // The 100 taps recorded one impact each at positions 0 to 99, so the celebration starts at
    // position 100. At 89 ms its second beat is still 1 ms away.
    EXPECT_EQ(haptics->impacts.mid(100), (QList<HapticImpact>{HapticImpact::medium}));
    clock->advance(1);
    // 89 + 1 + 90 = 180 ms, which is when the third and last beat falls.
    clock->advance(90);
    EXPECT_EQ(haptics->impacts.mid(100), (QList<HapticImpact>{HapticImpact::medium, HapticImpact::heavy, HapticImpact::heavy}));
    const qsizetype before = haptics->impacts.size();
    tasbih->_tap();
    EXPECT_EQ(tasbih->remaining(), 0);
    EXPECT_EQ(haptics->impacts.size(), before);  // no click, no pulse
    EXPECT_DOUBLE_EQ(tasbih->pulseScale(), 1.0);
    clock->advance(500);
    shot("tasbih-done-light.png");
    dark(true);
    shot("tasbih-done-dark.png");
    dark(false);
    // Reset refills the preset and stores nothing.
    tasbih->_reset();
    EXPECT_EQ(tasbih->remaining(), 100);
    EXPECT_EQ(storage->getString("tasbih_count"), "7");
    // Its tile again: back to free counting, counts untouched.
    tasbih->presetTiles()[3]->activate();
    EXPECT_TRUE(tasbih->isFree());
    EXPECT_EQ(tasbih->count(), 7);
    // Switching between presets starts afresh.
    tasbih->_selectDhikr(0);
    tasbih->_tap();
    // The tap on the first preset is not carried over: the second one starts at its full 33, not
    // 32.
    tasbih->_selectDhikr(1);
    EXPECT_EQ(tasbih->remaining(), 33);
}

TEST_F(PrayerToolsTest, TasbihPulseShrinksTo088HalfwayAndReturns) {
    auto* tasbih = open<TasbihScreen>("/prayer/tasbih");
    tasbih->_tap();
    clock->advance(96);  // frames fall on 16 ms steps: 96 is the nearest to 90
    // The tolerance covers the 6 ms between this frame and the true halfway point.
    EXPECT_NEAR(tasbih->pulseScale(), 0.88, 0.005);
    // 296 ms after the tap the pulse is over, and the scale must be exactly 1, not just close to
    // it.
    clock->advance(200);
    EXPECT_DOUBLE_EQ(tasbih->pulseScale(), 1.0);
}

// ---- The tool cards ------------------------------------------------------------------------------

TEST_F(PrayerToolsTest, QuickActionsInOrderAndTheNotificationsCardOnlyWhileSignedIn) {
    auto auth = std::make_shared<SignedOutAuth>();
    // Cast to the base so that lookups of AuthService find it. The test keeps its own pointer to
    // switch the sign-in on and off.
    platform::Registry::instance().put<AuthService>(std::static_pointer_cast<AuthService>(auth));
    controller();
    platform::Page page;
    page.name = "/prayer";
    page.screen = [] { return new PrayerView(0); };
    root->nav().pushPage(page);
    navtest::settle();
    auto* actions = root->findChild<PrayerQuickActions*>();
    ASSERT_TRUE(actions);
    QStringList labels;
    // cards() also lists the hidden notifications card, so seven labels come back while signed out
    // and sharing stays at position 6.
    for (QuickToolCard* c : actions->cards()) labels << c->tool().label;
    EXPECT_EQ(labels, (QStringList{"الأذكار", "المسبحة", "القبلة", "المؤقت", "التقويم", "الإشعارات", "مشاركة"}));
    EXPECT_TRUE(actions->cards()[0]->isFeatured());
    EXPECT_TRUE(actions->cards()[6]->isFeatured());
    EXPECT_FALSE(actions->cards()[1]->isFeatured());
    QuickToolCard* bell = actions->notificationsCard();
    // Kept for two comparisons: the signed-in height must be greater, and signing out must return
    // to exactly this value.
    const int signedOutHeight = actions->sizeHint().height();
    EXPECT_FALSE(bell->isVisible());
    for (bool d : {false, true}) {
        dark(d);
        shot(QString("quick-actions-signed-out-%1.png").arg(d ? "dark" : "light"));
    }
    // Setting the value is enough. The cards follow it without the page being opened again.
    auth->isLoggedIn = true;
    navtest::settle();
    EXPECT_TRUE(bell->isVisible());
    EXPECT_GT(actions->sizeHint().height(), signedOutHeight);
    for (bool d : {false, true}) {
        dark(d);
        shot(QString("quick-actions-signed-in-%1.png").arg(d ? "dark" : "light"));
    }
    dark(false);
    auth->isLoggedIn = false;
    navtest::settle();
    EXPECT_FALSE(bell->isVisible());
    EXPECT_EQ(actions->sizeHint().height(), signedOutHeight);  // no gap left
}

TEST_F(PrayerToolsTest, MiniCardShrinksWhileHeldAndOpensItsToolOnRelease) {
    controller();
    // A widget of its own, outside the navigator's tree. Its cards still push their pages onto the
    // root's navigator, which is why the screens are looked for there.
    PrayerQuickActions actions;
    actions.resize(400, 600);
    actions.show();
    navtest::settle();
    QuickToolCard* timerCard = actions.cards()[3];
    QTest::mousePress(timerCard, Qt::LeftButton, {}, timerCard->rect().center());
    // Moves the clock past the shrinking, so the card has reached its pressed size before the
    // release.
    clock->advance(160);
    navtest::settle();
    EXPECT_DOUBLE_EQ(timerCard->scale(), QuickToolCard::kPressedScale);
    QTest::mouseRelease(timerCard, Qt::LeftButton, {}, timerCard->rect().center());
    clock->advance(160);
    navtest::settle();
    EXPECT_DOUBLE_EQ(timerCard->scale(), 1.0);
    EXPECT_TRUE(root->findChild<PrayerTimerScreen*>());
    // Every tool opens its page; the share picker comes with sharing and is said to be missing.
    for (int i : {1, 2, 4}) {
        actions.cards()[i]->tool().open();
        // The pages pile up on the navigator, and the ones underneath stay alive, so both screens
        // can still be found after the loop.
        navtest::settle();
    }
    EXPECT_TRUE(root->findChild<TasbihScreen*>());
    EXPECT_TRUE(root->findChild<QiblaScreen*>());
    // From the keyboard: Enter on a focused card opens its tool.
    actions.cards()[0]->setFocus();
    QTest::keyClick(actions.cards()[0], Qt::Key_Return);
    navtest::settle();
    EXPECT_TRUE(root->findChild<AdhkarScreen*>());
    actions.cards()[6]->tool().open();
    EXPECT_TRUE(snackMessages().contains(QString::fromUtf8("هذه الصفحة لم تُضَف إلى التطبيق بعد")));
}
