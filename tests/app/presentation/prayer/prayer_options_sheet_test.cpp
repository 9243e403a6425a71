// The prayer options sheet tried as a new user would: a city searched and picked by keyboard and
// by mouse, the method and the school changed, auto-locate with location off, the notifications
// tab with the adhan preview (stopped when the sheet closes); pictures of each tab.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/presentation/prayer/prayer.screen.h"
#include "app/presentation/prayer/widgets/prayer_options.sheet.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/views/controls.h"
#include "platform/views/page_view.h"
#include "tests/support/shots.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace prayer_testing;

namespace {

class PrayerSheetTest : public PrayerScreensTest {
protected:
    // Pushes the prayer page and clicks the view's header, which opens the sheet. The result is
    // null if no sheet appeared, so callers assert on it or rely on it being there. The tests call
    // controller() first.
    PrayerOptionsSheet* openSheet() {
        platform::Page page;
        page.name = "/prayer";
        page.screen = [] { return new PrayerView(0); };
        root->nav().pushPage(page);
        navtest::settle();
        view = root->findChild<PrayerView*>();
        QTest::mouseClick(view->header(), Qt::LeftButton);
        navtest::settle();
        return root->findChild<PrayerOptionsSheet*>();
    }
    // Finds rows by object name and leaves out those marked "deleted", since a replaced row can
    // still be a child for a while and would spoil the counts. A row without the property reads as
    // false and is kept.
    QList<PrayerTapTarget*> rowsNamed(QWidget* in, const QString& name) {
        QList<PrayerTapTarget*> out;
        for (auto* w : in->findChildren<PrayerTapTarget*>(name))
            if (!w->property("deleted").toBool()) out << w;
        return out;
    }
    PrayerView* view = nullptr;
};

}  // namespace

TEST(PrayerCitiesTest, SearchGroupsByCountry) {
    // Flattens each group to "country:count", so a whole search result can be compared as a list
    // of strings.
    auto names = [](const QList<std::pair<QString, QList<int>>>& groups) {
        QStringList out;
        for (const auto& g : groups) out << g.first + ":" + QString::number(g.second.size());
        return out;
    };
    // A country's name matches too and brings all its cities, while a city name shared by two
    // countries gives one group for each. Spaces around the text make no difference.
    EXPECT_EQ(names(groupedCities("سوريا")), QStringList{"سوريا:14"});
    EXPECT_EQ(names(groupedCities("طرابلس")), (QStringList{"لبنان:1", "ليبيا:1"}));
    EXPECT_EQ(groupedCities("  طرابلس "), groupedCities("طرابلس"));
    EXPECT_TRUE(groupedCities("xyz").isEmpty());
    EXPECT_EQ(groupedCities("").size(), 42);  // every country of the table, once
}

TEST_F(PrayerSheetTest, ACitySearchedAndPickedWithTheKeyboard) {
    controller();
    PrayerOptionsSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->currentTab(), 0);
    QLineEdit* search = sheet->citySearch();
    search->setFocus();
    typeText(search, QStringLiteral("القاهرة"));
    navtest::settle();
    // With a single row left, Return in the search field has just one city it can pick.
    EXPECT_EQ(rowsNamed(sheet->pages()->page(0), "prayer.selectRow").size(), 1);
    QTest::keyClick(search, Qt::Key_Return);
    navtest::settle();
    EXPECT_EQ(controller()->location.peek().name, QString("القاهرة"));
    EXPECT_EQ(repository->location().timezone, QString("Africa/Cairo"));
    // Picking a city closes the sheet, unlike picking a method or a school.
    EXPECT_FALSE(root->findChild<PrayerOptionsSheet*>());
    // The load runs on after the sheet has closed, so its request is waited for. The zone sent is
    // the city's own.
    EXPECT_TRUE(FakeService::waitUntil([&] {
        return service.requests("GET", "/v1/timings/*").last().rawQuery.contains("timezonestring=Africa%2FCairo");
    }));
}

TEST_F(PrayerSheetTest, ACityPickedWithTheMouseAndNothingFound) {
    controller();
    PrayerOptionsSheet* sheet = openSheet();
    typeText(sheet->citySearch(), QStringLiteral("zzz"));
    navtest::settle();
    EXPECT_TRUE(sheet->findChild<QLabel*>("prayer.noCities"));
    // Cleared first, so that the search is for the new word alone.
    sheet->citySearch()->clear();
    typeText(sheet->citySearch(), QStringLiteral("دمشق"));
    navtest::settle();
    QList<PrayerTapTarget*> rows = rowsNamed(sheet->pages()->page(0), "prayer.selectRow");
    // The search also matches inside a name, hence two rows. The assertion protects rows[1] below.
    ASSERT_EQ(rows.size(), 2);  // دمشق and ريف دمشق
    QTest::mouseClick(rows[1], Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(controller()->location.peek().name, QString("ريف دمشق"));
    EXPECT_FALSE(controller()->autoLocate.peek());
}

TEST_F(PrayerSheetTest, MethodAndSchoolChangeAndTheSheetStaysOpen) {
    PrayerController* ctl = controller();
    PrayerOptionsSheet* sheet = openSheet();
    QTest::mouseClick(sheet->findChild<QWidget*>("prayer.tab1"), Qt::LeftButton);
    // Virtual time does not move by itself, so the change of tab is given 400 ms before the page
    // is looked at.
    clock->advance(400);
    navtest::settle();
    EXPECT_EQ(sheet->currentTab(), 1);
    QWidget* methods = sheet->pages()->page(1);
    QList<PrayerTapTarget*> rows = rowsNamed(methods, "prayer.selectRow");
    ASSERT_EQ(rows.size(), 22);
    QTest::mouseClick(rows[1], Qt::LeftButton);  // أم القرى
    navtest::settle();
    // The second row sets method 4: a row's position is not the method's number.
    EXPECT_EQ(ctl->method.peek(), 4);
    EXPECT_EQ(repository->method(), 4);
    ASSERT_TRUE(root->findChild<PrayerOptionsSheet*>());
    // The school by keyboard: Ctrl+Tab to the next tab, then Space on the second row.
    QTest::keyClick(sheet, Qt::Key_Tab, Qt::ControlModifier);
    clock->advance(400);
    navtest::settle();
    EXPECT_EQ(sheet->currentTab(), 2);
    QList<PrayerTapTarget*> schools = rowsNamed(sheet->pages()->page(2), "prayer.selectRow");
    ASSERT_EQ(schools.size(), 2);
    schools[1]->setFocus();
    QTest::keyClick(schools[1], Qt::Key_Space);
    navtest::settle();
    EXPECT_EQ(ctl->school.peek(), 1);
    // Both choices must be in the newest request, so the change of school has not lost the method
    // picked before it.
    EXPECT_TRUE(FakeService::waitUntil([&] { return service.requests("GET", "/v1/timings/*").last().rawQuery.contains("method=4&school=1"); }));
}

TEST_F(PrayerSheetTest, AutoLocateWithLocationOffSaysSoAndStaysOff) {
    geolocation->enabled = false;
    PrayerController* ctl = controller();
    PrayerOptionsSheet* sheet = openSheet();
    auto* toggle = sheet->findChild<platform::ToggleSwitch*>("prayer.autoLocateSwitch");
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Both conditions are needed: locating is also false before the attempt begins, and only the
    // switch falling back shows that the refusal has arrived.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !ctl->locating.peek() && !toggle->isChecked(); }));
    EXPECT_EQ(snackMessages(), QStringList{"خدمة الموقع غير مُفعّلة على جهازك، فعّلها ثم أعد المحاولة"});
    EXPECT_FALSE(ctl->autoLocate.peek());
    // The place is still the one from before the attempt.
    EXPECT_EQ(ctl->location.peek(), kPrayerCities[14]);
}

TEST_F(PrayerSheetTest, NotificationsRevealTheSoundsAndClosingStopsThePreview) {
    PrayerController* ctl = controller();
    PrayerOptionsSheet* sheet = openSheet();
    sheet->setCurrentTab(3);
    clock->advance(400);
    navtest::settle();
    QWidget* tab = sheet->pages()->page(3);
    // With notifications off, the main switch is the only one. Turning it on adds one for each of
    // the five prayers, which makes six.
    EXPECT_EQ(tab->findChildren<platform::ToggleSwitch*>().size(), 1);
    QTest::mouseClick(tab->findChild<platform::ToggleSwitch*>(), Qt::LeftButton);
    navtest::settle();
    EXPECT_TRUE(ctl->notifications.peek().enabled);
    EXPECT_EQ(tab->findChildren<platform::ToggleSwitch*>().size(), 6);
    auto* first = tab->findChild<PrayerTapTarget*>(QStringLiteral("prayer.reciter.") + kAdhans[0].idText());
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    // The player is made by the controller, so the wait also covers the time when the pointer is
    // still null.
    ASSERT_TRUE(FakeService::waitUntil([&] { return ctl->previewingId.peek() == kAdhans[0].idText() && player && player->playCalls == 1; }));
    // The Isha switch off.
    auto* isha = tab->findChild<QWidget*>("prayer.prayerSwitch.Isha");
    ASSERT_TRUE(isha);
    QTest::mouseClick(isha->findChild<platform::ToggleSwitch*>(), Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(ctl->notifications.peek().prayers.contains("Isha"));
    // Closing the sheet stops the sound.
    sheet->closeWith();
    navtest::settle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !root->findChild<PrayerOptionsSheet*>(); }));
    // The sheet can be gone before the preview has ended, so each is waited for on its own. More
    // than one stop call is accepted.
    EXPECT_TRUE(FakeService::waitUntil([&] { return !ctl->previewingId.peek(); }));
    EXPECT_GE(player->stopCalls, 1);
}

TEST_F(PrayerSheetTest, PicturesOfEachTabAt420And1000) {
    PrayerController* ctl = controller();
    ctl->setLocation(kPrayerCities[0]);
    // Waits for the times, so that no picture catches the loading state.
    testing_support::FakeService::waitUntil([&] { return !ctl->loading.peek(); });
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString suffix = mode == ThemeMode::dark ? "_dark" : "_light";
        for (const QSize size : {QSize(420, 860), QSize(1000, 760)}) {
            resize(size.width(), size.height());
            PrayerOptionsSheet* sheet = openSheet();
            ASSERT_TRUE(sheet);
            for (int tab = 0; tab < 4; ++tab) {
                // The setting lives in the controller and outlasts each sheet. Without the check,
                // the second round would click the switch off again and the sounds would be
                // missing from the picture.
                if (tab == 3 && !ctl->notifications.peek().enabled) QTest::mouseClick(sheet->pages()->page(3)->findChild<platform::ToggleSwitch*>(), Qt::LeftButton);
                sheet->setCurrentTab(tab);
                clock->advance(400);
                navtest::settle();
                // Names come out like sheet_tab0_420_light.png. Two themes, two sizes and four
                // tabs give 16 distinct files.
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("sheet_tab%1_%2%3.png").arg(tab).arg(size.width()).arg(suffix)));
            }
            sheet->closeWith();
            navtest::settle();
            // The page is popped as well, so the next openSheet() finds its own new view and not
            // the one from this round.
            root->nav().pop();
            navtest::settle();
        }
    }
}
