// The map location picker on fake tiles: the panel width by window, the pin lifting while the
// map is dragged, the 550 ms resolve (the latest centre's answer wins), a city searched and
// chosen, confirming right after a drag (it waits for the new point's name), a point in the sea,
// the GPS button; pictures at 420 and 1280.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/presentation/prayer/screens/location_picker.screen.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace prayer_testing;
using testing_support::FakeExchange;

namespace {

// Each test opens the picker as a page on the navigation stack, works it through synthetic mouse
// and key events, and reads the outcome from the picker's getters, the requests counted by the
// fake service and, after confirming, the stored location. Two kinds of time are mixed: the
// resolve delay and drag pauses run on the virtual clock, while service answers need the event
// loop and are awaited with waitUntil. Advancing the clock alone therefore brings no answer.
class LocationPickerTest : public PrayerScreensTest {
protected:
    // Returns the picker only after its opening lookup has finished, so a request count taken
    // afterwards is a steady baseline. Callers must check for null, because a page that did not
    // appear is reported here but the function still returns.
    LocationPickerScreen* open() {
        controller();
        platform::Page page;
        page.name = "/prayer/location-picker";
        page.screen = [this] { return new LocationPickerScreen(settings); };
        root->nav().pushPage(page);
        navtest::settle();
        // The page may come up a few turns later on a busy machine; without it the test fails, not
        // the process.
        LocationPickerScreen* picker = nullptr;
        // The predicate assigns picker as a side effect, so the pointer is set by the poll that
        // succeeds. EXPECT is used because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a pointer.
        EXPECT_TRUE(FakeService::waitUntil([&] { return (picker = root->findChild<LocationPickerScreen*>()) != nullptr; }))
            << "the location picker never opened";
        if (picker) { EXPECT_TRUE(FakeService::waitUntil([picker] { return !picker->resolving(); })); }
        return picker;
    }
    // Presses, moves in four steps 16 ms apart and rests before letting go, so the last move is
    // already 200 ms old when this returns. Tests that count the resolve delay must include those
    // 200 ms.
    void drag(LocationPickerScreen* picker, QPoint from, QPoint to) {
        QWidget* map = picker->map();
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            clock->advance(16);
            // Multiplying before dividing makes the fourth step land exactly on the end point, so
            // the release at that same point adds no further movement.
            QTest::mouseMove(map, from + (to - from) * i / 4);
        }
        clock->advance(200);  // a pause: no fling
        QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    }
};

}  // namespace

// The expected widths fit half the window less 56, capped at 400: 840 / 2 - 56 = 364, 900 / 2 - 56
// = 394, and 912 is where the cap is reached. 839 and 840 pin both sides of the threshold below
// which there is no panel.
TEST(LocationPickerLayoutTest, PanelWidthByWindow) {
    struct Case {
        double width;
        std::optional<double> panel;
    };
    for (const Case c : {Case{420, std::nullopt}, Case{839, std::nullopt}, Case{840, 364.0}, Case{900, 394.0}, Case{912, 400.0},
                         Case{1280, 400.0}})
        EXPECT_EQ(LocationPickerScreen::panelWidthFor(c.width), c.panel) << c.width;
}

TEST_F(LocationPickerTest, OpensOnTheStoredPlaceAndNamesItFromTheService) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker);
    EXPECT_DOUBLE_EQ(picker->center().latitude, kPrayerCities[14].latitude);
    EXPECT_EQ(picker->placeLabel(), QString("حي الشفا، السعودية"));
    const FakeRequest r = service.requests("GET", "/reverse").last();
    EXPECT_EQ(r.header("User-Agent"), "TavrelApp/1.0 (prayer-times)");
    // The name being resolved says nothing about the tiles, so their first request is awaited
    // separately. Their User-Agent comes from the settings and is checked apart from the one sent
    // with the name lookup.
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/1*") > 0; }));
    EXPECT_EQ(service.requests("GET", "/1*").first().header("User-Agent"), settings.tileUserAgent.toUtf8());
}

TEST_F(LocationPickerTest, DraggingLiftsThePinAndTheLabelResolves550msAfterTheLastMove) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    const int asked = service.count("GET", "/reverse");
    drag(picker, {200, 400}, {260, 430});
    EXPECT_TRUE(picker->moving());
    // 200 ms of pause plus these 300 make 500 since the last move, just short of the 550 ms delay.
    // The second drag must therefore restart the wait, or the first one would send a lookup of its
    // own.
    clock->advance(300);
    drag(picker, {260, 430}, {300, 460});
    // The drag already spent 200 ms after its last move, so this reaches 200 + 340 = 540 ms and
    // the pin must still be up. The next 20 ms make 560 and pass the limit. Counted from the
    // release instead, only 360 ms would have gone by, so this also proves where the wait starts.
    clock->advance(LocationPickerScreen::kResolveDelayMs - 210);
    EXPECT_TRUE(picker->moving());
    EXPECT_EQ(service.count("GET", "/reverse"), asked);
    clock->advance(20);
    EXPECT_FALSE(picker->moving());
    EXPECT_TRUE(picker->resolving());
    EXPECT_EQ(picker->placeLabel(), QString("جارٍ تحديد المكان…"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !picker->resolving(); }));
    // Two drags cost a single lookup, since the first one's wait was cut short by the second.
    EXPECT_EQ(service.count("GET", "/reverse"), asked + 1);
    // A move by code neither lifts the pin nor resolves.
    picker->map()->moveTo({24.5, 39.6}, 12);
    EXPECT_FALSE(picker->moving());
    clock->advance(1000);
    EXPECT_EQ(service.count("GET", "/reverse"), asked + 1);
}

TEST_F(LocationPickerTest, ACitySearchedAndChosenFillsTheLabelAtOnce) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    const int asked = service.count("GET", "/reverse");
    picker->search()->setFocus();
    typeText(picker->search(), QStringLiteral("دمشق"));
    navtest::settle();
    // The matches are indexes, not names. Return takes the first of them, index 0, which is why
    // the stored location is later compared with kPrayerCities[0].
    EXPECT_EQ(picker->matches(), (QList<int>{0, 1}));
    EXPECT_TRUE(picker->results()->isVisible());
    QTest::keyClick(picker->search(), Qt::Key_Return);
    clock->advance(400);
    navtest::settle();
    EXPECT_EQ(picker->placeLabel(), QString("دمشق، سوريا"));
    EXPECT_TRUE(picker->search()->text().isEmpty());
    EXPECT_FALSE(picker->results()->isVisible());
    // A listed city brings its own name and country, so choosing it must not ask the service for a
    // name.
    EXPECT_EQ(service.count("GET", "/reverse"), asked);
    QTest::mouseClick(picker->findChild<QWidget*>("locationPicker.confirm"), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !root->findChild<LocationPickerScreen*>(); }));
    EXPECT_EQ(controller()->location.peek(), kPrayerCities[0]);
    EXPECT_EQ(snackMessages(), QStringList{"تم تحديد الموقع: دمشق"});
}

TEST_F(LocationPickerTest, ConfirmingRightAfterADragStoresTheNewPointsOwnName) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    // Served only after open() has finished its own lookup, so this name can reach the picker only
    // through the point dragged to.
    serveReverse(QJsonObject{{"address", QJsonObject{{"town", "الجموم"}, {"country", "السعودية"}}}});
    drag(picker, {200, 400}, {330, 300});
    // The centre is copied before confirming, because the picker is destroyed when its page
    // closes.
    const platform::GeoPoint point = picker->center();
    QTest::mouseClick(picker->findChild<QWidget*>("locationPicker.confirm"), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !root->findChild<LocationPickerScreen*>(); }));
    const PrayerLocation stored = repository->location();
    EXPECT_EQ(stored.name, QString("الجموم"));
    EXPECT_EQ(stored.country, QString("السعودية"));
    EXPECT_DOUBLE_EQ(stored.latitude, point.latitude);
    // The served address holds no time zone, so the stored one has to be worked out by the app.
    EXPECT_EQ(stored.timezone, QString("Asia/Riyadh"));
}

TEST_F(LocationPickerTest, ConfirmingTwiceWhileTheNameResolvesStoresItOnceAndPopsOnePage) {
    // The depth is taken before the picker is pushed. One pop brings the stack back to this
    // number, while a pop for each press would leave it one lower.
    const int under = root->nav().depth();
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    // The names wait for the test: both presses come while the new point's name is asked.
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/reverse", [&](FakeExchange* e) { held << e; });
    drag(picker, {200, 400}, {330, 300});
    QWidget* confirm = picker->findChild<QWidget*>("locationPicker.confirm");
    testing_support::userClick(confirm);
    testing_support::userClick(confirm);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // Whatever is held gets an answer, so if both presses had asked for a name, both would go on
    // to store and pop, and the depth and the single message below would show it.
    for (FakeExchange* e : held)
        e->respond(FakeResponse::json(QJsonObject{{"address", QJsonObject{{"town", "الجموم"}, {"country", "السعودية"}}}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !root->findChild<LocationPickerScreen*>(); }));
    navtest::settle();
    const PrayerLocation stored = repository->location();
    EXPECT_EQ(stored.name, QString("الجموم"));
    EXPECT_EQ(stored.country, QString("السعودية"));
    EXPECT_EQ(root->nav().depth(), under);
    EXPECT_EQ(snackMessages(), QStringList{"تم تحديد الموقع: الجموم"});
}

TEST_F(LocationPickerTest, APointInTheSeaTakesTheNearestCitysNameWithoutACountry) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    serveReverse(QJsonObject{{"error", "Unable to geocode"}}, 404);
    picker->map()->moveTo({20.0, 38.5}, 8);
    // A move by code does not start a lookup, so a ten pixel drag follows it to make the picker
    // ask for a name near the new place.
    drag(picker, {200, 400}, {210, 400});
    clock->advance(LocationPickerScreen::kResolveDelayMs);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !picker->resolving(); }));
    // Computed from the centre after the drag, not from the point given to moveTo, and while the
    // picker is still open to be asked.
    const PrayerLocation& nearest = nearestKnownLocation(picker->center().latitude, picker->center().longitude);
    EXPECT_EQ(picker->placeLabel(), nearest.name);
    QTest::mouseClick(picker->findChild<QWidget*>("locationPicker.confirm"), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !root->findChild<LocationPickerScreen*>(); }));
    EXPECT_EQ(repository->location().name, nearest.name);
    // The country stays empty instead of being borrowed from the nearest city, although the name
    // and the time zone are both taken from it.
    EXPECT_EQ(repository->location().country, QString());
    EXPECT_EQ(repository->location().timezone, nearest.timezone);
}

TEST_F(LocationPickerTest, TheGpsButtonGoesToTheDeviceOrSaysWhy) {
    LocationPickerScreen* picker = open();
    ASSERT_TRUE(picker);
    geolocation->enabled = false;
    auto* gps = picker->findChild<QWidget*>("locationPicker.gps");
    QTest::mouseClick(gps, Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !picker->locating(); }));
    EXPECT_EQ(snackMessages(), QStringList{"خدمة الموقع غير مُفعّلة على جهازك، فعّلها ثم أعد المحاولة"});
    // The same button is pressed again after the refusal, so a failed attempt must leave it
    // usable.
    geolocation->enabled = true;
    geolocation->position = DevicePosition{21.5, 39.2};
    QTest::mouseClick(gps, Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !picker->locating() && !picker->resolving(); }));
    clock->advance(400);
    EXPECT_NEAR(picker->map()->camera().center.latitude, 21.5, 1e-6);
    EXPECT_DOUBLE_EQ(picker->map()->camera().zoom, LocationPickerScreen::kDeviceZoom);
}

TEST_F(LocationPickerTest, PicturesAt420And1280) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString suffix = mode == ThemeMode::dark ? "_dark" : "_light";
        for (const QSize size : {QSize(420, 860), QSize(1280, 820)}) {
            resize(size.width(), size.height());
            LocationPickerScreen* picker = open();
            ASSERT_TRUE(picker);
            ASSERT_TRUE(picker);
            // Repainting on each poll keeps the map asking for the tiles it needs. Zero pending
            // tiles is also true before the first is requested, so at least one cached tile is
            // required too. The result is not asserted: late tiles affect the picture, not the
            // test.
            FakeService::waitUntil([&] {
                picker->map()->repaint();
                return picker->map()->pendingTiles() == 0 && picker->map()->cachedTiles() > 0;
            });
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("picker_%1%2.png").arg(size.width()).arg(suffix)));
            typeText(picker->search(), QStringLiteral("ال"));
            navtest::settle();
            // The two letters typed match many cities, so the list is expected to be filled
            // exactly to its limit.
            EXPECT_EQ(picker->matches().size(), LocationPickerScreen::kMaxResults);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("picker_search_%1%2.png").arg(size.width()).arg(suffix)));
            // The page is popped before the next round, because open() finds the picker by
            // searching the whole root and must not meet an earlier one.
            root->nav().pop();
            navtest::settle();
        }
    }
}
