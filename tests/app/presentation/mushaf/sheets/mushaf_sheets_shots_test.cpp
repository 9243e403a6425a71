// The reader's sheets on the reader itself, at a narrow and a wide window in both themes: the
// navigation sheet opened over the pages, the index panel docked beside them, and the search
// overlay with its results. Each is kept as a picture for a person to look at.
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_drawer.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/views/controls.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Drives the real reader inside a NavRoot over the shipped mushaf, saves a grab of each open
// sheet, and then uses that sheet to move the reader to a known page. SetUp puts the service and
// storage in the shared Registry, openReader builds the window on top of them, and TearDown takes
// everything down in the opposite order. Tests that loop over window sizes call TearDown and SetUp
// themselves after each round, so the pair must be repeatable. The last round ends with SetUp
// because gtest runs its own TearDown afterwards.
struct SheetsShotsTest : ::testing::Test, mushaf_testing::ManualFrames {
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    std::unique_ptr<QuranRepository> repository;
    std::unique_ptr<platform::NavRoot> root;
    // Neither this pointer nor panel owns its widget: both are filled in by the page builder in
    // openReader, and the widgets belong to the page under root. Read them only while that root is
    // alive.
    MushafScreen* screen = nullptr;
    MushafIndexPanel* panel = nullptr;

    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        // Replaced on each SetUp. The service registered below keeps working through this raw
        // pointer, so TearDown has to remove the service before the next SetUp swaps the
        // repository.
        repository = std::make_unique<QuranRepository>(shipped->database.get(), storage.get());
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<QuranService>(repository.get()));
        r.put<StorageProvider>(storage);
        // The choice is reset through a static call, outside any one controller, so removing the
        // controllers in TearDown is not relied on to clear it between rounds.
        MushafViewController::resetIndexPanelChoiceForTests();
        // Right to left puts the first widget of a horizontal layout at the right edge, which the
        // docked panel test measures.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // With no transition time a change of theme is not spread over frames, so a picture is not
        // taken halfway between two palettes. TearDown sets 200 again for the tests that follow.
        AppTheme::instance().transitionMs = 0;
    }
    void TearDown() override {
        // The window goes first, while the controllers and services its widgets use are still
        // registered. The frames run next give pending work a chance to finish before those are
        // removed too.
        root.reset();
        run(32);
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        r.remove<StorageProvider>(QString(), true);
        r.remove<QuranService>(QString(), true);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().transitionMs = 200;
        // The colours belong to the shared shipped instance, not to this fixture, so a dark round
        // has to be followed by a light load or the next test would start dark.
        shipped->colors->load(true, false);
        drain();
    }
    // The reader on its route at a page, with the index docked at its start when asked.
    void openReader(QSize size, ThemeMode mode, bool docked, int page = 3) {
        AppTheme::instance().mode = mode;
        // The theme mode and the page colours are separate states. Both are set before the window
        // is built, so the sheet and the page under it agree from the first frame.
        shipped->colors->load(true, mode == ThemeMode::dark);
        root = std::make_unique<platform::NavRoot>();
        root->nav().setAnimationsEnabled(false);
        root->resize(size);
        // The builder runs when the route is opened, not here, so docked is captured by value
        // while the widgets are handed back through this.
        platform::Page reader{QStringLiteral("/mushaf"),
                              [this, docked] {
                                  auto* page = new QWidget;
                                  auto* row = new QHBoxLayout(page);
                                  row->setContentsMargins(0, 0, 0, 0);
                                  row->setSpacing(0);
                                  if (docked) {
                                      panel = new MushafIndexPanel([] {});
                                      panel->setFixedWidth(MushafIndexPanel::kWidth);
                                      row->addWidget(panel);
                                  }
                                  screen = new MushafScreen;
                                  // The stretch of 1 gives the reader whatever width the fixed
                                  // panel leaves, or the whole window when there is no panel.
                                  row->addWidget(screen, 1);
                                  return page;
                              },
                              mushafBinding(), std::nullopt};
        root->start({reader}, QStringLiteral("/mushaf"),
                    QVariant::fromValue(MushafScreenArgs{.target = PageTarget{page}, .keepsPlace = true}));
        root->show();
        // The screen may not be built yet, may have no page mode, or may have no slot for the
        // page, so each step is checked before the next. A failed ASSERT returns from this helper
        // alone, which is also why openReader must return void.
        ASSERT_TRUE(waitFor([&] {
            auto* slot = screen && screen->pageMode() ? screen->pageMode()->slotFor(page) : nullptr;
            return slot && slot->isVisible();
        }));
        run(400);
    }
    // A spread reports its first page: the page itself or the one before it.
    static bool reachedNear(int page) {
        // For page 300 both 300 and 299 pass, the second being what a spread of 299 and 300
        // reports. Page 301 fails.
        const int at = platform::find<MushafController>()->currentPage().peek();
        return at == page || at == page - 1;
    }
    QString name(const char* what, QSize size, ThemeMode mode) const {
        // Gives names such as navigation-1600-dark.png. The height is left out, so two cases that
        // differ only in height would write over each other.
        return QStringLiteral("%1-%2-%3.png")
            .arg(QString::fromLatin1(what))
            .arg(size.width())
            .arg(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    QImage shoot(const char* what, QSize size, ThemeMode mode) {
        // Grabs the whole root, so the picture holds the reader and what lies over it. The image
        // is also returned for tests that check a pixel, and a failed save is reported without
        // ending the test.
        const QImage shot = root->grab().toImage();
        EXPECT_TRUE(testing_support::saveShot(shot, name(what, size, mode)));
        return shot;
    }
};

// The widths 800 and 1600 lie on either side of the 840 at which the sheets change their form,
// each in both themes. The order matters: the index sheet test picks entries 0 and 3 by position.
const struct SheetShotCase {
    ThemeMode mode;
    QSize size;
} kSheetShotCases[] = {{ThemeMode::light, {800, 1000}}, {ThemeMode::dark, {800, 1000}},
              {ThemeMode::light, {1600, 1000}}, {ThemeMode::dark, {1600, 1000}}};

}  // namespace

TEST_F(SheetsShotsTest, TheNavigationSheetOverTheReader) {
    for (const SheetShotCase& c : kSheetShotCases) {
        openReader(c.size, c.mode, false, 121);
        auto showing = MushafNavigationSheet::present();
        ASSERT_TRUE(waitFor([&] { return root->findChild<MushafNavigationSheet*>() != nullptr; }));
        run(400);
        auto* sheet = root->findChild<MushafNavigationSheet*>();
        // The sheet has a grabber below a width of 840, so it is expected at 800 and not at 1600.
        EXPECT_EQ(sheet->hasGrabber(), c.size.width() < 840);
        // The wheel counts from zero: page 121 is index 120.
        EXPECT_EQ(sheet->pageWheel()->selectedIndex(), 120);
        const QImage shot = shoot("navigation", c.size, c.mode);
        // Looks at one pixel in the middle of the sheet, 30 below its top edge, mapped into the
        // root's picture. A lightness under 128 counts as dark, so a sheet drawn in the wrong
        // theme fails in either direction.
        EXPECT_EQ(shot.pixelColor(sheet->mapTo(root.get(), QPoint(sheet->width() / 2, 30))).lightness() < 128,
                  c.mode == ThemeMode::dark);
        // Go moves the reader to the wheels' page and closes the sheet.
        sheet->pageWheel()->picker()->setSelectedIndex(299);
        // Index 299 stands for page 300. The wait gives the picker time to take up the new value
        // before Go is clicked.
        run(200);
        QTest::mouseClick(sheet->goButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return reachedNear(300); }));
        EXPECT_TRUE(waitFor([&] { return root->findChild<MushafNavigationSheet*>() == nullptr; }));
        // Starts the next round from a fresh window and registry, since a second openReader would
        // otherwise meet the controllers of the first.
        TearDown();
        SetUp();
    }
}

TEST_F(SheetsShotsTest, TheIndexPanelDockedBesideThePages) {
    for (const SheetShotCase& c : kSheetShotCases) {
        openReader(c.size, c.mode, true, 293);
        ASSERT_NE(panel, nullptr);
        // Under the right to left layout the start is the right side, so the panel, added first,
        // has the larger x.
        EXPECT_GT(panel->mapTo(root.get(), QPoint()).x(), screen->mapTo(root.get(), QPoint()).x());  // at the start
        EXPECT_EQ(panel->body()->surahs()->currentSurah(), 17);
        shoot("index-panel", c.size, c.mode);
        // Rows count from zero, so row 35 is surah 36, which begins on page 440.
        panel->body()->surahs()->list()->rows()[35]->click();
        EXPECT_TRUE(waitFor([&] { return reachedNear(440); }));
        // A spread shows the page beside it: the marked surah is the one of the spread's first page.
        const int reached = platform::find<MushafController>()->currentPage().peek();
        EXPECT_EQ(panel->body()->surahs()->currentSurah(), reached >= 440 ? 35 : 34);
        TearDown();
        SetUp();
    }
}

TEST_F(SheetsShotsTest, TheSearchOverlayWithResults) {
    for (const SheetShotCase& c : kSheetShotCases) {
        openReader(c.size, c.mode, false, 3);
        // The overlay is part of the screen before any search is opened, so it can be found first
        // and then opened through its controller.
        auto* overlay = screen->findChild<MushafSearchOverlay*>();
        ASSERT_NE(overlay, nullptr);
        auto* search = platform::find<MushafSearchController>();
        search->open();
        run(300);
        mushaf_testing::typeInto(overlay->panel()->queryField()->lineEdit(), QString::fromUtf8("الرحمن"));
        // The query is held back until typing has paused for kDebounceMs. The extra 40 carries the
        // clock past that point before the results are waited for.
        run(MushafSearchController::kDebounceMs + 40);
        ASSERT_TRUE(waitFor([&] { return !overlay->panel()->groups().isEmpty(); }));
        run(300);
        shoot("search", c.size, c.mode);
        auto rows = overlay->panel()->surahRows();
        ASSERT_FALSE(rows.isEmpty());
        // The typed word is the name of surah 55, so that surah must come first among the surah
        // rows.
        EXPECT_EQ(rows[0]->surah().id, 55);
        rows[0]->click();
        // Read straight after the click with no frames run: the search has to close within the
        // click itself. The move to page 531, where surah 55 begins, may take longer and is waited
        // for.
        EXPECT_FALSE(search->isOpen.peek());
        EXPECT_TRUE(waitFor([&] { return reachedNear(531); }));
        TearDown();
        SetUp();
    }
}

TEST_F(SheetsShotsTest, TheIndexSheetFromTheReader) {
    // Entry 0 is narrow and light, entry 3 wide and dark, so two rounds cover both widths and both
    // themes.
    for (const SheetShotCase& c : {kSheetShotCases[0], kSheetShotCases[3]}) {
        openReader(c.size, c.mode, false, 50);
        auto showing = MushafIndexSheet::present();
        ASSERT_TRUE(waitFor([&] { return root->findChild<MushafIndexSheet*>() != nullptr; }));
        run(400);
        auto* sheet = root->findChild<MushafIndexSheet*>();
        EXPECT_EQ(sheet->body()->hasGrabber(), c.size.width() < 840);
        shoot("index-sheet", c.size, c.mode);
        sheet->body()->showTab(1);
        // Tab 1 holds the juz list. Row 29 is juz 30, which begins on page 582.
        sheet->body()->juz()->list()->rows()[29]->click();
        EXPECT_TRUE(waitFor([&] { return reachedNear(582); }));
        EXPECT_TRUE(waitFor([&] { return root->findChild<MushafIndexSheet*>() == nullptr; }));
        TearDown();
        SetUp();
    }
}

namespace {

// The glass row of an open sheet or drawer with this title.
MushafNavRow* rowTitled(QWidget* root, const QString& title) {
    // Rows of a sheet that is hidden or on its way out can still be in the tree, so a matching
    // title alone is not enough. With no visible match the result is null, which lets callers use
    // this as a wait condition.
    for (auto* row : root->findChildren<MushafNavRow*>())
        if (row->title() == title && row->isVisible()) return row;
    return nullptr;
}

}  // namespace

TEST_F(SheetsShotsTest, EveryEntryOpensTheRealNavigationAndIndexSheets) {
    // The index, with its two tabs and its search, or the navigation sheet, with its wheels.
    const auto indexOpen = [&] {
        auto* sheet = root->findChild<MushafIndexSheet*>();
        // Asks for the parts inside as well as the sheet, so a hidden or empty one does not count
        // as open.
        return sheet && sheet->isVisible() && sheet->body()->tabs() && sheet->body()->surahs()->searchField();
    };
    const auto navigationOpen = [&] {
        auto* sheet = root->findChild<MushafNavigationSheet*>();
        return sheet && sheet->isVisible() && sheet->juzWheel() && sheet->surahWheel() && sheet->pageWheel();
    };
    const auto closeSheets = [&] {
        // Closes both kinds, whichever entry was tried. findChildren returns a list of its own, so
        // closing a sheet does not disturb the loop, and the frames run afterwards keep an old
        // sheet from satisfying the next wait.
        for (auto* w : root->findChildren<MushafIndexSheet*>()) closeAppSheet(w);
        for (auto* w : root->findChildren<MushafNavigationSheet*>()) closeAppSheet(w);
        run(300);
    };
    openReader({560, 900}, ThemeMode::light, false, 50);
    auto& view = *platform::find<MushafViewController>();
    auto* chrome = screen->chrome();

    // The chrome's index entry below 840.
    view.setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
    // The target is set on the controller. These frames let the chrome take it up before its
    // button is clicked.
    run(64);
    testing_support::userClick(chrome->menuButton());
    ASSERT_TRUE(waitFor(indexOpen));
    closeSheets();

    // The drawer's "الانتقال إلى سورة أو جزء".
    view.setMenuButtonTarget(MushafMenuButtonTarget::drawer);
    run(64);
    testing_support::userClick(chrome->menuButton());
    ASSERT_TRUE(waitFor([&] { return rowTitled(root.get(), QStringLiteral("الانتقال إلى سورة أو جزء")) != nullptr; }));
    run(400);
    // The row is looked up again after the wait instead of being kept from the check above, so the
    // click goes to the row visible now.
    testing_support::userClick(rowTitled(root.get(), QStringLiteral("الانتقال إلى سورة أو جزء")));
    ASSERT_TRUE(waitFor(navigationOpen));
    closeSheets();

    // The page number on the page.
    auto* slot = screen->pageMode()->slotFor(50);
    ASSERT_TRUE(slot && slot->pageView());
    // The number is clicked by position: its box is worked out from the footer rectangle for page
    // 50, and its centre is given in the page view's own coordinates.
    const QRectF number = mushafPageNumberBox(slot->pageView()->frameRects().footer, 50);
    testing_support::userClick(slot->pageView(), number.center().toPoint());
    ASSERT_TRUE(waitFor(navigationOpen));
    closeSheets();

    // The khatma sheet's "افتح سورة أو جزءًا" picks a page from the index.
    if (!view.chromeVisible.peek()) view.toggleChrome();
    // The chrome is toggled only if hidden, because toggling a visible one would hide the menu
    // button needed next.
    run(400);
    // The button's target is still the drawer chosen earlier, so this opens the drawer and not the
    // index.
    testing_support::userClick(chrome->menuButton());
    ASSERT_TRUE(waitFor([&] { return rowTitled(root.get(), QStringLiteral("ختمتك وعلامتك")) != nullptr; }));
    run(400);
    testing_support::userClick(rowTitled(root.get(), QStringLiteral("ختمتك وعلامتك")));
    ASSERT_TRUE(waitFor([&] { return rowTitled(root.get(), QStringLiteral("افتح سورة أو جزءًا")) != nullptr; }));
    run(400);
    testing_support::userClick(rowTitled(root.get(), QStringLiteral("افتح سورة أو جزءًا")));
    ASSERT_TRUE(waitFor(indexOpen));
    run(400);
    auto* sheet = root->findChild<MushafIndexSheet*>();
    sheet->body()->showTab(1);
    run(100);
    // Row 1 is juz 2, which begins on page 22.
    testing_support::userClick(sheet->body()->juz()->list()->rows()[1]);
    EXPECT_TRUE(waitFor([&] { return reachedNear(22); }));
}

namespace {

// The regions the rows of the chrome are painted in.
struct RowPaints : QObject {
    QList<QWidget*> rows;
    QList<QRegion> regions;
    explicit RowPaints(QList<QWidget*> r) : rows(std::move(r)) {
        for (QWidget* w : rows) w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // An object that is not a widget casts to null and is not in the list. What is recorded is
        // the region of the paint event, one entry for each event, without noting which row it
        // came from.
        if (e->type() == QEvent::Paint && rows.contains(qobject_cast<QWidget*>(o)))
            regions << static_cast<QPaintEvent*>(e)->region();
        // False passes the event on. Returning true would swallow it and the row would not be
        // painted at all.
        return false;
    }
};

}  // namespace

TEST_F(SheetsShotsTest, ASnackBarOverTheBottomRowLeavesNoTraceOnItsGlass) {
    // Wide enough that the bar covers only the middle of the row.
    openReader({1000, 900}, ThemeMode::light, false, 3);
    QWidget* row = screen->chrome()->bottomRow();
    ASSERT_TRUE(row && row->isVisible());
    GetSnackbars::shortSnackbar(QStringLiteral("تعذر تحميل التلاوة — تحقق من الاتصال"));
    run(600);
    // Recording starts after the bar has been up for 600, so the paints caused by its arrival are
    // not in the list.
    RowPaints paints({row});
    // Shown, then slid away and gone.
    run(2000 + 1200);
    ASSERT_FALSE(paints.regions.isEmpty());
    EXPECT_TRUE(paints.regions.last().contains(row->rect())) << "the row is painted whole once the bar has gone";
}
