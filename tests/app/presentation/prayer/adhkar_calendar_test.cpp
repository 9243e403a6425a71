// The adhkar as a user meets them (the reader's keyboard completion and reveal, pointer counting,
// the highlight, the narrow pages and the browser, "adhkar" links) and the Hijri calendar page
// against known dates, its keys, swipes and both ends of the range; with pictures.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/data/models/azkar.model.h"
#include "app/infrastructure/deep_links/deep_link_router.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/prayer/screens/adhkar.screen.h"
#include "app/presentation/prayer/screens/hijri_calendar.screen.h"
#include "app/presentation/prayer/widgets/adhkar_browser.widget.h"
#include "app/presentation/prayer/widgets/azkar_reader.widget.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/views/scrolling.h"
#include "tests/support/async.h"
#include "tests/support/shots.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include "test_dirs.h"

using namespace app;
using namespace prayer_testing;
using testing_support::runTask;

// The theme page's rows write their count with its word, in one form for every count; the browser's without.
TEST(AzkarCategoryRowTest, TheThemePageWritesTheCountWithItsWord) {
    // The counts fall under different Arabic agreement rules (singular, dual, the plural from
    // three, the singular again from eleven), so a row that inflected the word would fail on some
    // of them.
    const std::pair<int, const char*> cases[] = {{1, "1 ذكر"}, {2, "2 ذكر"}, {3, "3 ذكر"}, {11, "11 ذكر"}, {100, "100 ذكر"}};
    for (const auto& [n, text] : cases) {
        auto category = std::make_shared<AzkarCategory>();
        // The list holds n default-made entries, since countText() depends here only on how many
        // there are.
        category->items = QList<Dhikr>(n);
        AzkarCategoryRow::Look look;
        look.countWord = true;
        EXPECT_EQ(AzkarCategoryRow(1, category, Qt::green, look, [] {}).countText(), QString::fromUtf8(text)) << n;
        // With a default Look the same category gives the bare number, so 11 reads "11".
        EXPECT_EQ(AzkarCategoryRow(1, category, Qt::green, {}, [] {}).countText(), QString::number(n)) << n;
    }
}

namespace {

// Loads the adhkar from the test assets before each test and offers helpers to find a theme, take
// pictures, switch the theme mode and send keys. The tests open screens under root and then look
// the widgets up in its tree.
class AdhkarTest : public PrayerScreensTest {
protected:
    // The asset path must be set before load(), which fills sections. The tests need that result,
    // since theme() dereferences it without a check.
    void SetUp() override {
        PrayerScreensTest::SetUp();
        AzkarData::resetForTesting();
        AzkarData::setAssetPathForTesting((testdirs::data() + QStringLiteral("/assets/data/azkar.json")));
        sections = runTask(AzkarData::load());
    }
    // The path and the loaded data are reached through static calls, not through this object, so
    // they are put back here or they would carry over into the next test.
    void TearDown() override {
        PrayerScreensTest::TearDown();
        AzkarData::resetForTesting();
        AzkarData::setAssetPathForTesting({});
    }
    // Searches each section in order and returns the first theme with this id, or null when there
    // is none. The ids used here, "daily" and "prayer", must exist in the asset file because the
    // tests use the result at once.
    AzkarThemePtr theme(const QString& id) const {
        for (const AzkarSection& s : *sections)
            for (const AzkarThemePtr& t : s.themes)
                if (t->id == id) return t;
        return nullptr;
    }
    // Settles first so that pending layout is in the picture. A picture that can't be saved fails
    // the test but lets the remaining steps run.
    void shot(const QString& name) {
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name));
    }
    // The mode belongs to the application-wide AppTheme, so a test that turns dark on turns it off
    // again when its pictures are done.
    void dark(bool on) {
        AppTheme::instance().mode = on ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
    }
    // Sends a press and a release straight to the widget, so the caller chooses the target and the
    // effect is there on return. The repeat flag stands for a key held down, for which
    // QTest::keyClick has no argument.
    static void press(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        QKeyEvent e(QEvent::KeyPress, k, mods, QString(), repeat);
        QApplication::sendEvent(w, &e);
        QKeyEvent r(QEvent::KeyRelease, k, mods, QString(), repeat);
        QApplication::sendEvent(w, &r);
    }
    // Searches the whole tree under root, so pages covered by a later one are counted too. The
    // link test relies on this to see three stacked pages at once.
    template <typename Screen>
    QList<Screen*> pages() const {
        return root->findChildren<Screen*>();
    }
    AzkarSections sections;
};

}  // namespace

TEST_F(AdhkarTest, ReaderKeyboardCompletionMovesToTheNextUnfinishedItemAndRevealsIt) {
    const AzkarThemePtr daily = theme("daily");
    const AzkarCategoryPtr morning = daily->categories[0];
    // The test goes as far as index 9. Item 8 also needs enough content after it, or the list
    // could not scroll far enough to bring it to the reveal position.
    ASSERT_GE(morning->items.size(), 12);
    openAdhkar(daily, morning);
    navtest::settle();
    auto* screen = root->findChild<AzkarCategoryScreen*>();
    ASSERT_TRUE(screen);
    AzkarReader* reader = screen->reader();
    navtest::settle();
    // The keyboard starts on the first item.
    ASSERT_TRUE(reader->card(0)->hasFocus());
    // Items 1 to 7 already counted: completing item 0 moves to item 8, which lies below the view.
    for (int i = 1; i <= 7; ++i) screen->tally().of(morning)[i] = morning->items[i].count;
    const int need = morning->items[0].count;
    // The focus widget is looked up for each press. The focus moves only when the item is
    // complete, so with a count of 3 the first two presses leave it on card 0 and the third sends
    // it to card 8.
    for (int n = 0; n < need; ++n) press(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(reader->isComplete(0));
    EXPECT_TRUE(reader->card(8)->hasFocus());
    // The scroll runs on the test clock, so it is moved past the end of the animation instead of
    // waiting in real time.
    clock->advance(AzkarReader::kRevealMs + 16);
    navtest::settle();
    QWidget* row = reader->list()->item(8);
    // Taking the scroll value from the row's position in the content gives its distance from the
    // top of the view: a row at 1500 with the list scrolled by 1300 sits at 200. The check allows
    // 2 pixels for rounding.
    const int offset = row->y() - reader->list()->verticalScrollBar()->value();
    EXPECT_NEAR(offset, AzkarReader::kRevealFraction * reader->list()->viewport()->height(), 2);
    // A held key counts once.
    const int before = reader->progressOf(8);
    press(reader->card(8), Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_EQ(reader->progressOf(8), before);
    // Completing an item whose next one is in full view does not scroll.
    const int scroll = reader->list()->verticalScrollBar()->value();
    // Makes sure item 9 is unfinished, so that it is the next one to take the focus when item 8 is
    // complete. The loop below uses Return, which counts just as Space does.
    screen->tally().of(morning)[9] = 0;
    while (!reader->isComplete(8)) press(reader->card(8), Qt::Key_Return);
    EXPECT_TRUE(reader->card(9)->hasFocus());
    clock->advance(AzkarReader::kRevealMs + 16);
    navtest::settle();
    if (reader->list()->positions().size() > 1) {
        bool nineFullyShown = false;
        for (const auto& p : reader->list()->positions()) {
            // Leading and trailing are fractions of the view's height. An item from 0.5 to 0.9 is
            // fully shown, while one that ends at 1.1 is cut off at the bottom.
            if (p.index == 9) nineFullyShown = p.leading >= 0 && p.trailing <= 1;
        }
        if (nineFullyShown) {
            EXPECT_EQ(reader->list()->verticalScrollBar()->value(), scroll);
        }
    }
    shot("reader-light.png");
    dark(true);
    shot("reader-dark.png");
    dark(false);
}

TEST_F(AdhkarTest, ReaderLastItemAndEarlierGapsDoNotMoveFocusAndPointerNeverDoes) {
    const AzkarThemePtr daily = theme("daily");
    const AzkarCategoryPtr morning = daily->categories[0];
    const int last = int(morning->items.size()) - 1;
    // The third argument is an index from 0. The reader opens at that item, with both the
    // highlight and the keyboard focus on it.
    openAdhkar(daily, morning, last);
    navtest::settle();
    auto* screen = root->findChild<AzkarCategoryScreen*>();
    AzkarReader* reader = screen->reader();
    navtest::settle();
    EXPECT_EQ(reader->highlight(), last);
    EXPECT_TRUE(reader->card(last)->hasFocus());
    // Items before it are not done; completing the last one goes nowhere (no wrap).
    while (!reader->isComplete(last)) press(reader->card(last), Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), reader->card(last));
    // The search only looks at later items, so the unfinished ones before the last are not
    // offered.
    EXPECT_EQ(reader->nextToCount(last), std::nullopt);
    clock->advance(AzkarReader::kHighlightMs);
    // The highlight is temporary: it was there after opening and is gone once the clock has moved
    // on by kHighlightMs. The focus stays on the card, as the checks below show.
    EXPECT_EQ(reader->highlight(), std::nullopt);
    // A pointer tap counts without moving the focus or the list.
    const int scroll = reader->list()->verticalScrollBar()->value();
    QWidget* other = reader->card(last - 1);
    const int count = reader->progressOf(last - 1);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(20, 20));
    // The tap counts for the card under the pointer, not for the focused one. That is the
    // difference from the keyboard path, where completing an item may also move the focus and
    // scroll.
    EXPECT_EQ(reader->progressOf(last - 1), count + 1);
    EXPECT_EQ(QApplication::focusWidget(), reader->card(last));
    EXPECT_EQ(reader->list()->verticalScrollBar()->value(), scroll);
    // A complete card counts no more.
    const int done = reader->progressOf(last);
    QTest::mouseClick(reader->card(last), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(reader->progressOf(last), done);
}

// The theme handed to the reader decides whether it counts. For this one, both a direct count()
// and a click leave the progress at 0, and the card takes no focus, so the keyboard can't reach it
// for counting either.
TEST_F(AdhkarTest, PrayerThemeItemsAreReadNotCounted) {
    const AzkarThemePtr prayer = theme("prayer");
    ASSERT_FALSE(prayer->categories.isEmpty());
    AzkarTally tally;
    // The reader is given the tally's address, so the tally is declared first and is destroyed
    // after the reader.
    AzkarReader reader(prayer->categories[0], prayer, &tally);
    reader.resize(420, 700);
    reader.show();
    navtest::settle();
    reader.count(0, true);
    QTest::mouseClick(reader.card(0), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(reader.progressOf(0), 0);
    EXPECT_EQ(reader.card(0)->focusPolicy(), Qt::NoFocus);
}

TEST_F(AdhkarTest, AdhkarLinksPickTheItemOnlyWithinTheCategory) {
    const AzkarThemePtr daily = theme("daily");
    const AzkarCategoryPtr morning = daily->categories[0];
    const int n = int(morning->items.size());
    // A link numbers items from 1 and the reader from 0. With n items, 1 gives index 0 and n gives
    // n - 1, while 0, n + 1 and a missing number give no index.
    struct Case {
        std::optional<int> item;
        std::optional<int> index;
    };
    for (const Case& c : {Case{0, std::nullopt}, Case{1, 0}, Case{n, n - 1}, Case{n + 1, std::nullopt}, Case{std::nullopt, std::nullopt}}) {
        const AdhkarTarget t = resolveAdhkarLink(sections, QString("daily"), morning->title, c.item);
        // A number outside the range drops only the item; the theme and the category are still
        // found.
        EXPECT_EQ(t.theme, daily);
        EXPECT_EQ(t.category, morning);
        EXPECT_EQ(t.item, c.index) << c.item.value_or(-1);
    }
    // Item 1 would be valid in a real category, but without a category there is nothing for it to
    // point into, so it is dropped too. An unknown theme likewise leaves the category empty, even
    // though the title exists elsewhere.
    const AdhkarTarget unknownCategory = resolveAdhkarLink(sections, QString("daily"), QString("لا يوجد"), 1);
    EXPECT_EQ(unknownCategory.theme, daily);
    EXPECT_FALSE(unknownCategory.category);
    EXPECT_FALSE(unknownCategory.item);
    const AdhkarTarget unknownTheme = resolveAdhkarLink(sections, QString("nothing"), morning->title, 1);
    EXPECT_FALSE(unknownTheme.theme);
    EXPECT_FALSE(unknownTheme.category);
    // The router reads "item" from 1; the link opens three pages on a narrow window.
    auto target = DeepLinkRouter::parse(QStringLiteral("tavrel://adhkar/daily/") + QString::fromLatin1(QUrl::toPercentEncoding(morning->title)) +
                                        QStringLiteral("?item=1"));
    // The cast checks which kind of link the router made. The pointer is borrowed from target,
    // which still owns the object and is passed to the navigator next.
    auto* link = dynamic_cast<const AdhkarLink*>(target.get());
    ASSERT_TRUE(link);
    ShellDeepLinkNavigator navigator;
    runTask(navigator.open(target));
    navtest::settle();
    EXPECT_EQ(pages<AdhkarScreen>().size(), 1);
    EXPECT_EQ(pages<AzkarThemeScreen>().size(), 1);
    ASSERT_EQ(pages<AzkarCategoryScreen>().size(), 1);
    // "item=1" became index 0, so the highlight is on the first card. This must be told apart from
    // no highlight at all, which is nullopt and not 0.
    EXPECT_EQ(pages<AzkarCategoryScreen>()[0]->reader()->highlight(), 0);
    // "item=0" is no item.
    root->nav().popUntil("/main");
    // The popped pages have to be gone before the next link opens, or pages() would count them
    // along with the new ones and the check for exactly one would fail.
    navtest::settle();
    // Percent-encoding turns the Arabic title into plain ASCII, so fromLatin1 loses nothing when
    // it builds the link.
    runTask(navigator.open(DeepLinkRouter::parse(QStringLiteral("tavrel://adhkar/daily/") +
                                                 QString::fromLatin1(QUrl::toPercentEncoding(morning->title)) + QStringLiteral("?item=0"))));
    navtest::settle();
    ASSERT_EQ(pages<AzkarCategoryScreen>().size(), 1);
    EXPECT_EQ(pages<AzkarCategoryScreen>()[0]->reader()->highlight(), std::nullopt);
    // Past the end: the category without an item.
    root->nav().popUntil("/main");
    navtest::settle();
    // Calls the opener directly, without the router, so the range check is seen to work on the
    // number itself.
    runTask(openAdhkarLink(QString("daily"), morning->title, n + 1));
    navtest::settle();
    ASSERT_EQ(pages<AzkarCategoryScreen>().size(), 1);
    EXPECT_EQ(pages<AzkarCategoryScreen>()[0]->reader()->highlight(), std::nullopt);
    // Wide: one screen, the browser at that category.
    root->nav().popUntil("/main");
    resize(1280, 800);
    runTask(openAdhkarLink(QString("daily"), morning->title, 2));
    navtest::settle();
    ASSERT_EQ(pages<AdhkarScreen>().size(), 1);
    // In the wide layout the reader lives inside the browser, so no separate category page is
    // pushed. Item 2 of the link becomes highlight 1 in that reader.
    EXPECT_EQ(pages<AzkarCategoryScreen>().size(), 0);
    AdhkarScreen* screen = pages<AdhkarScreen>()[0];
    ASSERT_TRUE(screen->isBrowser());
    EXPECT_EQ(screen->browser()->category(), morning);
    ASSERT_TRUE(screen->browser()->reader());
    EXPECT_EQ(screen->browser()->reader()->highlight(), 1);
}

TEST_F(AdhkarTest, NarrowTabsAndCardsThenTheBrowserKeepsCountsAcrossCategories) {
    resize(700, 900);
    openAdhkar();
    navtest::settle();
    AdhkarScreen* screen = root->findChild<AdhkarScreen*>();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isBrowser());
    ASSERT_EQ(screen->tabs().size(), 5);
    EXPECT_TRUE(screen->tabs()[0]->isSelected());
    EXPECT_EQ(screen->themeCards().size(), 3);
    shot("adhkar-700-light.png");
    dark(true);
    shot("adhkar-700-dark.png");
    dark(false);
    screen->tabs()[3]->target()->activate();
    navtest::settle();
    EXPECT_EQ(screen->section(), 3);
    EXPECT_EQ(screen->themeCards().size(), 3);
    // The open screen changes its layout in place when the window grows, so the same screen
    // pointer stays in use and the chosen section carries over.
    resize(1280, 800);
    ASSERT_TRUE(screen->isBrowser());
    AdhkarBrowser* browser = screen->browser();
    // Opened on the screen's current section (its first theme with categories).
    EXPECT_EQ(browser->section(), 3);
    ASSERT_TRUE(browser->category());
    const AzkarCategoryPtr first = browser->category();
    // Adds one to the first item, to be looked for after the category has changed and come back.
    // The reader is fetched from the browser again later rather than kept in a variable.
    browser->reader()->count(0, false);
    ASSERT_GE(browser->rows().size(), 2);
    auto* second = static_cast<AzkarCategoryRow*>(browser->rows()[1]);
    const AzkarCategoryPtr secondCategory = second->category();
    QTest::mouseClick(second, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(browser->category(), secondCategory);
    // The screen must follow a choice made inside the browser, so both have to name the same
    // category.
    EXPECT_EQ(screen->currentCategory(), secondCategory);
    // Back to the first category: its count is still there.
    QTest::mouseClick(browser->rows()[0], Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(browser->reader()->progressOf(0), 1);
    // Another section keeps the reader on the chosen category.
    browser->chips()[0]->target()->activate();
    navtest::settle();
    // Choosing a section changes only which section the browser lists. The reader changes its
    // category when a row is clicked.
    EXPECT_EQ(browser->section(), 0);
    EXPECT_EQ(browser->category(), first);
    shot("adhkar-1280-light.png");
    dark(true);
    shot("adhkar-1280-dark.png");
    dark(false);
}

// ---- The Hijri calendar --------------------------------------------------------------------------

namespace {

// Opens the calendar page at a chosen moment, so that "today" is a known Hijri date in each test.
class HijriCalendarTest : public PrayerScreensTest {
protected:
    // The time is set before the page is made, so the calendar starts from it. Noon UTC falls on
    // the same calendar date in zones from twelve hours behind to just under twelve ahead. The
    // search returns the first calendar found, so a test that opens a second one pops the first
    // beforehand.
    HijriCalendarScreen* open(const char* utcNoon) {
        at(utcNoon);
        platform::Page page;
        page.name = "/prayer/hijri-calendar";
        page.screen = [] { return new HijriCalendarScreen(); };
        root->nav().pushPage(page);
        navtest::settle();
        return root->findChild<HijriCalendarScreen*>();
    }
    static void press(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
        QKeyEvent e(QEvent::KeyPress, k, mods, QString(), repeat);
        QApplication::sendEvent(w, &e);
    }
    void shot(const QString& name) {
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name));
    }
};

}  // namespace

TEST(HijriGridMetricsTest, FitsTheCellToWidthAndHeightWithinItsRange) {
    // Here the 560 decides, by turning width() around: 560 - 24 = 536, over 7 columns is about
    // 76.6, and over 0.78 gives a cell height of about 98.2.
    EXPECT_NEAR(HijriGridMetrics::fit(800, 560).cellHeight, (560 - 24) / 7.0 / 0.78, 1e-9);
    EXPECT_NEAR(HijriGridMetrics::fit(380, 560).cellHeight, 60, 1e-9);
    // The same sum for 100 gives about 13.9, which is raised to the lower limit of 44. For 2000 it
    // gives about 362, which is cut to 100.
    EXPECT_EQ(HijriGridMetrics::fit(100, 100).cellHeight, 44);
    EXPECT_EQ(HijriGridMetrics::fit(2000, 2000).cellHeight, 100);
    // A cell 60 high is 46.8 wide; seven of them make 327.6, and the fixed 24 brings the width to
    // 351.6.
    EXPECT_NEAR(HijriGridMetrics{60}.width(), 60 * 0.78 * 7 + 24, 1e-9);
}

TEST_F(HijriCalendarTest, RamadanOf1446StartsOnSaturdayTheFirstOfMarch) {
    HijriCalendarScreen* cal = open("2025-03-01T12:00:00Z");
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->today(), (platform::HijriDate{1446, 9, 1}));
    EXPECT_EQ(cal->month(), 9);
    // Weeks start on Sunday, so a month that begins on a Saturday leaves six empty places before
    // day 1. They are not in dayCells(), which holds exactly one entry for each of the 29 days.
    EXPECT_EQ(cal->leadingBlanks(), 6);
    EXPECT_EQ(cal->days(), 29);
    EXPECT_EQ(cal->dayCells().size(), 29);
    // From 1 March, 29 days end on 29 March, so the range names a single month.
    EXPECT_EQ(cal->gregorianRange(), "آذار 2025");
    ASSERT_EQ(cal->monthOccasions().size(), 2);
    EXPECT_EQ(cal->monthOccasions()[0].day, 1);
    EXPECT_EQ(cal->monthOccasions()[1].day, 27);
    // Fridays fall in column 5: days 7, 14, 21 and 28 (7 March 2025 was a Friday).
    EXPECT_EQ(platform::HijriCalendar::toGregorian(1446, 9, 7).dayOfWeek(), 5);
    // Day d stands in column (blanks + d - 1) % 7, counted from Sunday as 0: for day 7 that is 12
    // % 7 = 5. Qt counts weekdays from Monday as 1, and Friday is 5 on both scales.
    EXPECT_EQ((cal->leadingBlanks() + 7 - 1) % 7, 5);
    for (bool d : {false, true}) {
        AppTheme::instance().mode = d ? ThemeMode::dark : ThemeMode::light;
        // The same calendar is resized back and forth, so each pass also checks that it can leave
        // the side-by-side layout again.
        resize(420, 860);
        EXPECT_FALSE(cal->isSideBySide());
        shot(QString("calendar-ramadan-420-%1.png").arg(d ? "dark" : "light"));
        resize(1280, 800);
        EXPECT_TRUE(cal->isSideBySide());
        shot(QString("calendar-ramadan-1280-%1.png").arg(d ? "dark" : "light"));
        // The navigator up close, to read its texts.
        EXPECT_TRUE(testing_support::saveShot(cal->monthTitle()->parentWidget()->grab().toImage().scaled(
                                                  cal->monthTitle()->parentWidget()->size() * 2),
                                              QString("calendar-navigator-%1.png").arg(d ? "dark" : "light")));
    }
    // The mode is shared by the whole application, so it is set back to light for the tests that
    // follow.
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(HijriCalendarTest, MuharramOf1452StartsOnTheThirdOfMay2030) {
    HijriCalendarScreen* cal = open("2030-05-03T12:00:00Z");
    EXPECT_EQ(cal->today(), (platform::HijriDate{1452, 1, 1}));
    EXPECT_EQ(cal->leadingBlanks(), 5);  // a Friday
    // The arguments are the month and then the day, so (1, 10) is the tenth of Muharram and (10,
    // 1) the first of Shawwal. A day without an occasion gives an empty result, which must not be
    // dereferenced.
    EXPECT_EQ(HijriCalendarScreen::occasionOn(1, 1)->kind, 2);
    EXPECT_EQ(HijriCalendarScreen::occasionOn(1, 10)->kind, 1);
    EXPECT_EQ(HijriCalendarScreen::occasionOn(10, 1)->kind, 0);
    EXPECT_FALSE(HijriCalendarScreen::occasionOn(2, 1));
}

TEST_F(HijriCalendarTest, ArrowsByReadingDirectionSwipesAndTheWayBackToToday) {
    HijriCalendarScreen* cal = open("2025-03-01T12:00:00Z");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == cal || cal->isAncestorOf(focus)));
    press(focus, Qt::Key_Left);  // right to left: the next month
    EXPECT_EQ(cal->month(), 10);
    // The focus is looked up again for each key, because changing the month may replace the widget
    // that had it.
    press(QApplication::focusWidget(), Qt::Key_Left, Qt::NoModifier, true);  // a held key repeats
    EXPECT_EQ(cal->month(), 11);
    // With Shift held, the arrow is not taken as a month change.
    press(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(cal->month(), 11);
    press(QApplication::focusWidget(), Qt::Key_Right);
    press(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(cal->month(), 9);
    // Dhu al-Hijjah to Muharram of the next year and back.
    for (int i = 0; i < 3; ++i) cal->changeMonth(1);
    EXPECT_EQ(cal->month(), 12);
    cal->changeMonth(1);
    EXPECT_EQ(cal->year(), 1447);
    EXPECT_EQ(cal->month(), 1);
    cal->changeMonth(-1);
    EXPECT_EQ(cal->year(), 1446);
    EXPECT_EQ(cal->month(), 12);
    // A selection survives moving away and back; the card keeps it meanwhile.
    cal->dayCells()[9]->activate();
    // dayCells() has no blanks in it, so index 9 is day 10 whatever weekday the month starts on.
    EXPECT_EQ(cal->selected(), (platform::HijriDate{1446, 12, 10}));
    cal->changeMonth(1);
    EXPECT_EQ(cal->selected(), (platform::HijriDate{1446, 12, 10}));
    cal->changeMonth(-1);
    // Swipes: 100 px/s does nothing, 150 to the right shows the previous month.
    cal->endSwipe(100);
    // The speed needed for a swipe lies above 100 and no higher than 150. The sign gives the
    // direction: positive goes back a month and negative goes on, matching the right and left
    // arrow keys.
    EXPECT_EQ(cal->month(), 12);
    cal->endSwipe(150);
    EXPECT_EQ(cal->month(), 11);
    cal->endSwipe(-150);
    EXPECT_EQ(cal->month(), 12);
    // A real drag to the left at 300 px/s over the calendar.
    QWidget* grid = cal->calendar();
    const QPoint a(grid->width() / 2, 60);
    QMouseEvent down(QEvent::MouseButtonPress, a, grid->mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &down);
    clock->advance(100);
    // 30 pixels to the left in the 100 ms just added to the clock is -300 px/s, well past the
    // limit, so month 12 of 1446 gives way to month 1 of 1447.
    const QPoint b = a - QPoint(30, 0);
    // A move has no button that caused it, but the left one is still listed as held. The release
    // below is the reverse: it names the left button and lists none as held.
    QMouseEvent move(QEvent::MouseMove, b, grid->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, b, grid->mapToGlobal(b), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &up);
    navtest::settle();
    EXPECT_EQ(cal->year(), 1447);
    EXPECT_EQ(cal->month(), 1);
    // This month runs from June into July, and since both are in 2025 the year is written once, at
    // the end.
    EXPECT_EQ(cal->gregorianRange(), "حزيران – تمّوز 2025");
    // Back to today; once there, another tap does nothing.
    cal->monthTitle()->activate();
    EXPECT_EQ(cal->month(), 9);
    EXPECT_EQ(cal->selected(), cal->today());
    // The rebuild count shows what the month and the selection can't: that a call with nothing to
    // change did not build the calendar again.
    const int builds = cal->rebuildCount();
    cal->goToToday();
    EXPECT_EQ(cal->rebuildCount(), builds);
    // Another day of today's month selected: going to today selects today.
    cal->dayCells()[4]->activate();
    // The month already matches but day 5 is selected, so comparing the month alone would not be
    // enough to decide that there is nothing to do.
    cal->goToToday();
    EXPECT_EQ(cal->selected(), cal->today());
}

TEST_F(HijriCalendarTest, TheArrowsWorkAtOnceWhenItWasLaidOutBeforeItShowed) {
    // The calendar is laid out (and so built) out of sight, while the keyboard sits elsewhere in
    // the window; when it comes into sight it takes the keyboard.
    at("2025-03-01T12:00:00Z");
    QWidget window;
    window.resize(1280, 800);
    auto* elsewhere = new QLineEdit(&window);
    auto* holder = new QWidget(&window);
    holder->resize(window.size());
    // A child hidden explicitly stays hidden when its window is shown, so the calendar remains out
    // of sight until holder->show().
    holder->hide();
    auto* cal = new HijriCalendarScreen(holder);
    cal->resize(holder->size());
    (void)cal->grab();
    window.show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before the line edit asks for it.
    QApplication::setActiveWindow(&window);
    elsewhere->setFocus(Qt::MouseFocusReason);
    // If the line edit did not have the focus here, the calendar taking it below would prove
    // nothing.
    ASSERT_TRUE(elsewhere->hasFocus());
    holder->show();
    navtest::settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == cal || cal->isAncestorOf(focus)));
    QTest::keyClick(focus, Qt::Key_Left);
    EXPECT_EQ(cal->month(), 10);
}

TEST_F(HijriCalendarTest, ADragThatStartsOnADaySwipesTheMonth) {
    // The moves go to the day under the pointer and pass up through the calendar unused; each is
    // measured once, not again at zero distance on the way up.
    HijriCalendarScreen* cal = open("2025-03-01T12:00:00Z");
    ASSERT_TRUE(cal);
    PrayerTapTarget* day = cal->dayCells()[10];
    const QPoint a = day->rect().center();
    QTest::mousePress(day, Qt::LeftButton, {}, a);
    clock->advance(100);
    // 40 pixels to the right in 100 ms is 400 px/s, enough for a swipe. The press, the move and
    // the release are aimed at the day cell, not at the calendar around it.
    const QPoint b = a + QPoint(40, 0);
    QMouseEvent move(QEvent::MouseMove, b, day->mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(day, &move);
    QTest::mouseRelease(day, Qt::LeftButton, {}, b);
    navtest::settle();
    EXPECT_EQ(cal->month(), 8);  // to the right: the previous month
    EXPECT_EQ(cal->selected(), cal->today());  // a drag is not a tap
}

TEST_F(HijriCalendarTest, RangeTextAcrossTheNewYear) {
    HijriCalendarScreen* cal = open("2025-12-25T12:00:00Z");
    EXPECT_EQ(cal->today().month, 7);
    // The range crosses into another year, so each month carries its own, unlike a range within
    // one year.
    EXPECT_EQ(cal->gregorianRange(), "كانون الأوّل 2025 – كانون الثاني 2026");
}

TEST_F(HijriCalendarTest, TheMonthsPastEitherEndOfTheTableAreNotOffered) {
    HijriCalendarScreen* last = open("2077-11-10T12:00:00Z");
    EXPECT_EQ(last->year(), 1500);
    EXPECT_EQ(last->month(), 12);
    EXPECT_FALSE(last->canChange(1));
    EXPECT_FALSE(last->nextButton()->isEnabled());
    EXPECT_TRUE(last->previousButton()->isEnabled());
    // The key, the swipe and the direct call each try to go on, and each must leave the year and
    // month as they were. changeMonth() also reports the refusal by returning false.
    press(QApplication::focusWidget(), Qt::Key_Left);
    last->endSwipe(-500);
    EXPECT_FALSE(last->changeMonth(1));
    EXPECT_EQ(last->year(), 1500);
    EXPECT_EQ(last->month(), 12);
    // The first calendar has to be out of the tree, or open() could return it instead of the new
    // one.
    root->nav().pop();
    navtest::settle();
    HijriCalendarScreen* first = open("1937-03-20T12:00:00Z");
    EXPECT_EQ(first->year(), 1356);
    EXPECT_EQ(first->month(), 1);
    EXPECT_FALSE(first->previousButton()->isEnabled());
    press(QApplication::focusWidget(), Qt::Key_Right);
    first->endSwipe(500);
    EXPECT_EQ(first->year(), 1356);
    EXPECT_EQ(first->month(), 1);
    // Only the way back is closed at the first month; going on works and returns true.
    EXPECT_TRUE(first->changeMonth(1));
    EXPECT_EQ(first->month(), 2);
}

// A keyboard user: Tab to a theme card, Enter; Tab to a category, Enter; the first item has the
// focus and Space counts it; Escape goes back.
TEST_F(AdhkarTest, AKeyboardUserReachesAndCountsAnItem) {
    openAdhkar();
    navtest::settle();
    AdhkarScreen* home = root->findChild<AdhkarScreen*>();
    ASSERT_TRUE(home);
    // value(0) gives null for an empty list, so a page without cards fails at the check below
    // instead of reading past the end.
    QWidget* card = home->themeCards().value(0);
    ASSERT_TRUE(card);
    // Tab until the first theme card has the focus.
    home->activateWindow();
    home->setFocus();
    // Each Tab goes to whatever has the focus now, or to the screen if nothing has. The limit of
    // 20 makes a card that can't be reached fail the next check instead of looping forever.
    for (int i = 0; i < 20 && QApplication::focusWidget() != card; ++i) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : home, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    QTest::keyClick(card, Qt::Key_Return);
    navtest::settle();
    AzkarThemeScreen* themePage = root->findChild<AzkarThemeScreen*>();
    ASSERT_TRUE(themePage);
    QWidget* row = themePage->rows().value(0);
    for (int i = 0; i < 20 && QApplication::focusWidget() != row; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : themePage, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    // The card was opened with Return and the row with Space, so both keys are seen to activate an
    // entry.
    QTest::keyClick(row, Qt::Key_Space);
    navtest::settle();
    AzkarCategoryScreen* category = root->findChild<AzkarCategoryScreen*>();
    ASSERT_TRUE(category);
    // Opening a category must put the focus on its first item by itself; no Tab is sent here
    // before Space counts it.
    ASSERT_EQ(QApplication::focusWidget(), category->reader()->card(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(category->reader()->progressOf(0), 1);
}
