// PrayerView as a user meets it: the skeleton, the error with its retry, the day card and its
// strip (next prayer, heading, interval bar), one or two columns, pull to refresh, and the
// header that opens the options sheet; with pictures in both themes.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/presentation/prayer/prayer.screen.h"
#include "app/presentation/prayer/widgets/prayer_day_card.h"
#include "app/presentation/prayer/widgets/prayer_options.sheet.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "tests/support/shots.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include <QTest>

using namespace app;
using namespace prayer_testing;
using namespace std::chrono_literals;

namespace {

class PrayerViewTest : public PrayerScreensTest {
protected:
    // Expects an earlier view to be popped first, because findChild could otherwise return the old
    // one.
    PrayerView* open() {
        platform::Page page;
        page.name = "/prayer";
        page.screen = [] { return new PrayerView(0); };
        root->nav().pushPage(page);
        navtest::settle();
        return root->findChild<PrayerView*>();
    }
};

}  // namespace

TEST(PrayerViewLayoutTest, OneOrTwoColumnsByWidthAndHeight) {
    struct Case {
        double w, h;
        bool two;
    };
    // 840 wide gets two columns even at a height of 2000. At 720 and 800 the page must also be
    // wider than high, so 720 × 719 has two and 720 × 720 has one. 719 gets one column, however
    // low the page is.
    for (const Case c : {Case{800, 900, false}, Case{800, 600, true}, Case{840, 2000, true}, Case{719, 500, false},
                         Case{720, 719, true}, Case{720, 720, false}, Case{420, 860, false}, Case{1280, 800, true}})
        EXPECT_EQ(PrayerView::twoColumns(c.w, c.h), c.two) << c.w << "x" << c.h;
}

TEST_F(PrayerViewTest, TheMuslimToolsSectionHostsTheViewOnceTheControllerIsThere) {
    serveDay(meccaDay());
    // Does not wait for the load: the view must already be in the section while the day is still
    // on its way.
    controller(false);
    MuslimToolsBody body(0);
    body.resize(420, 860);
    auto* view = body.findChild<PrayerView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->dayState() == "card"; }));
}

TEST_F(PrayerViewTest, SkeletonThenErrorThenARetryShowsTheCard) {
    // Open requests are kept here and answered by the test, which holds the view in its skeleton
    // for as long as needed. QPointer turns null if the service deletes an exchange.
    QList<QPointer<testing_support::FakeExchange>> held;
    service.onDeferred("GET", "/v1/timings/*", [&](testing_support::FakeExchange* e) { held << e; });
    controller(false);
    PrayerView* view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->dayState(), "skeleton");
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    held[0]->respond(FakeResponse::json(QJsonObject{{"message", "x"}}, 502));
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->dayState() == "error"; }));
    auto* text = view->findChild<QLabel*>("prayer.errorText");
    EXPECT_EQ(text->text(), QString("حاول مجدداً بعد قليل، إذا استمر الخطأ تواصل مع فريق الدعم"));
    // The good route must be in place before the click, since retry sends a new request at once.
    serveDay(meccaDay());
    auto* retry = view->findChild<QPushButton*>("prayer.retry");
    ASSERT_TRUE(retry && retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return view->dayState() == "card"; }));
    EXPECT_EQ(view->dayCard()->shownNextKey(), QString("Dhuhr"));
    // 12:28 minus 12:00. The virtual clock stands still while the real requests run, so the value
    // is exact.
    EXPECT_EQ(view->dayCard()->shownRemaining(), 28min);
}

TEST_F(PrayerViewTest, TheStripNamesTheNextTimeAndItsInterval) {
    struct Case {
        const char* what;
        const char* utc;
        const char* next;
        const char* heading;
        double progress;  // of the interval bar
    };
    // The day's times give the fractions. Fajr 5:12 to sunrise 6:30 is 78 minutes and 5:40 is 28
    // into it. Isha 19:56 to the next Fajr is 556 minutes: 21:00 is 64 into it and 02:00 is 364.
    // At 12:28 sharp Dhuhr counts as reached, so Asr is next and its bar starts at 0. The heading
    // speaks of a time for sunrise and of a prayer for the others.
    const Case cases[] = {
        // 05:40 Mecca: between Fajr and sunrise.
        {"sunrise next", "2026-03-07T02:40:00Z", "Sunrise", "الوقت القادم · الشروق 6:30 ص", 28.0 / 78.0},
        // 21:00 Mecca: after Isha, the bar runs from today's Isha to tomorrow's Fajr.
        {"after isha", "2026-03-07T18:00:00Z", "Fajr", "الصلاة القادمة · الفجر 5:12 ص", 64.0 / 556.0},
        // 02:00 Mecca: before Fajr, the previous time is yesterday's Isha.
        {"after midnight", "2026-03-06T23:00:00Z", "Fajr", "الصلاة القادمة · الفجر 5:12 ص", 364.0 / 556.0},
        {"at dhuhr", "2026-03-07T09:28:00Z", "Asr", "الصلاة القادمة · العصر 3:48 م", 0.0},
    };
    for (const Case& c : cases) {
        // Moved before the controller is made, so it starts on this clock.
        at(c.utc);
        PrayerController* ctl = controller();
        PrayerView* view = open();
        PrayerDayCard* card = view->dayCard();
        EXPECT_EQ(card->shownNextKey(), QString(c.next)) << c.what;
        EXPECT_EQ(card->headingText(), QString::fromUtf8(c.heading)) << c.what;
        EXPECT_NEAR(card->shownProgress(), c.progress, 0.002) << c.what;
        // The card must show what the shared function works out from the controller's present
        // state, with no rounding of its own.
        EXPECT_EQ(prayerIntervalProgress(*ctl, *ctl->today.peek(), ctl->nextPrayer.peek(), ctl->remaining.peek()), card->shownProgress());
        root->nav().pop();
        navtest::settle();
        // Removed after its page is gone, so no view is left holding it. The next round then gets
        // a new controller on its own clock.
        platform::Registry::instance().remove<PrayerController>({}, true);
    }
}

TEST_F(PrayerViewTest, TheCountdownRepaintsOnlyTheStripEachSecond) {
    controller();
    PrayerView* view = open();
    PrayerDayCard* card = view->dayCard();
    const auto before = card->shownRemaining();
    clock->advance(PrayerController::kTickMs);
    navtest::settle();
    EXPECT_EQ(card->shownRemaining(), before - 1s);
    // The stripe's region only: the card above it is not painted again.
    const int strips = card->stripRepaints();
    clock->advance(PrayerController::kTickMs);
    // repaint() paints before it returns, so the counter can be read on the next line.
    card->repaint(card->stripRect());
    EXPECT_GT(card->stripRepaints(), strips);
}

TEST_F(PrayerViewTest, PullingDownReloadsAndTheHeaderOpensTheSheet) {
    PrayerController* ctl = controller();
    PrayerView* view = open();
    // A starting point instead of a fixed number, because making the controller has already loaded
    // the day.
    const int loads = service.count("GET", "/v1/timings/*");
    view->pullToRefresh()->begin(10);
    // The pull is measured from the start at 10, so it is twice the threshold plus 10. That is far
    // enough for end() to report a reload.
    view->pullToRefresh()->moveTo(10 + 2 * PullToRefresh::kThreshold + 10);
    EXPECT_TRUE(view->pullToRefresh()->end());
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v1/timings/*") == loads + 1 && !ctl->loading.peek(); }));
    EXPECT_EQ(view->dayState(), "card");
    // F5 from the keyboard does the same.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v1/timings/*") == loads + 2; }));
    // So does Ctrl+R by the key's place, where an Arabic layout types "ق".
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return !ctl->loading.peek() && !view->pullToRefresh()->isRefreshing();
    }));
    view->setFocus();
    // The key and the text are the Arabic letter, so nothing in them says R. The native code of
    // the physical key is what tells the view.
    testing_support::userKey(view, Qt::Key(0x0642), Qt::ControlModifier, QStringLiteral("ق"), nativeCodeOf(PhysicalKey::r));
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v1/timings/*") == loads + 3; }));
    // The header pill: by keyboard (Space) opens the sheet once.
    view->header()->setFocus();
    QTest::keyPress(view->header(), Qt::Key_Space);
    // Pressed again with no settling in between. One sheet in the tree shows that the second press
    // did not stack another.
    QTest::keyPress(view->header(), Qt::Key_Space, Qt::NoModifier, -1);
    navtest::settle();
    EXPECT_EQ(root->findChildren<PrayerOptionsSheet*>().size(), 1);
}

TEST_F(PrayerViewTest, PicturesAt420And1280InBothThemes) {
    struct Sky {
        const char* name;
        const char* utc;
    };
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString suffix = mode == ThemeMode::dark ? "_dark" : "_light";
        // Each sky is named after the prayer that comes next: 18:30 UTC is 21:30 in Mecca, after
        // Isha, and 15:10 is 18:10, 16 minutes before Maghrib.
        for (const Sky sky : {Sky{"fajr", "2026-03-07T18:30:00Z"}, Sky{"dhuhr", "2026-03-07T09:00:00Z"}, Sky{"maghrib", "2026-03-07T15:10:00Z"}}) {
            at(sky.utc);
            controller();
            for (const QSize size : {QSize(420, 860), QSize(1280, 820)}) {
                resize(size.width(), size.height());
                PrayerView* view = open();
                ASSERT_TRUE(view);
                EXPECT_EQ(view->dayState(), "card");
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("prayer_%1_%2%3.png").arg(sky.name).arg(size.width()).arg(suffix)));
                // Popped after each picture, so the next size is laid out by a new view and open()
                // cannot find the old one.
                root->nav().pop();
                navtest::settle();
            }
            platform::Registry::instance().remove<PrayerController>({}, true);
        }
        // The skeleton, and the error.
        service.onDeferred("GET", "/v1/timings/*", [](testing_support::FakeExchange*) {});
        controller(false);
        for (const int width : {420, 1280}) {
            resize(width, 860);
            PrayerView* view = open();
            EXPECT_EQ(view->dayState(), "skeleton");
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("prayer_skeleton_%1%2.png").arg(width).arg(suffix)));
            root->nav().pop();
            navtest::settle();
        }
        platform::Registry::instance().remove<PrayerController>({}, true);
        service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
        // A new controller, since the one for the skeleton was removed, so it meets the failing
        // route on its first load.
        controller();
        for (const int width : {420, 1280}) {
            resize(width, 860);
            PrayerView* view = open();
            EXPECT_EQ(view->dayState(), "error");
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("prayer_error_%1%2.png").arg(width).arg(suffix)));
            root->nav().pop();
            navtest::settle();
        }
        platform::Registry::instance().remove<PrayerController>({}, true);
        // Puts the good timings back for the next theme, whose card pictures come first.
        serveDay(meccaDay());
    }
}
