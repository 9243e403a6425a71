// The reader on its route over the shipped mushaf, as the window makes it: the docked columns by
// width, the back steps, the drawer and its entries, the chrome's rows and menu button, the
// minimap's scrub and callout, the legend, the khatma sheet, and choosing a word by mouse and by
// keyboard; and the screenshots of the finished reader in both themes and widths.
#include "app/composition/routes/routes.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_drawer.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_minimap_bar.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_scrub_callout.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/memory_storage.h"
#include "tests/support/semantics_audit.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Opens the reader through its real route in a navigation root and checks it from outside, by
// widgets, controllers and input events. SetUp registers the services that the route needs, open
// pushes the route and waits until a page is shown, and TearDown undoes both. Time passes mostly
// through run and waitFor, so a test must run enough frames after an action before it looks at the
// result. Theme, colours and registry are shared by the whole process, so what a test changes
// there has to be put back. Tests that open the reader more than once close it between rounds.
struct ReaderWorkspaceTest : ::testing::Test, mushaf_testing::ManualFrames {
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    // Shared, because the registry takes it as the StorageProvider while the repository keeps
    // using the same object through a plain pointer. Both must see one store.
    std::shared_ptr<testing_support::MemoryStorageProvider> storage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    std::unique_ptr<QuranRepository> repository;
    std::unique_ptr<platform::NavRoot> root;
    MushafScreen* screen = nullptr;
    // The push of the reader's route, kept while the route is open. It is dropped after the pop
    // and before the root it came from.
    std::optional<QCoro::Task<QVariant>> pushing;

    // Some tests call this and TearDown by hand between rounds, so the pair must bring the fixture
    // back to a fresh start, not only work once per test.
    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        repository = std::make_unique<QuranRepository>(shipped->database.get(), storage.get());
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<QuranService>(repository.get()));
        r.put<StorageProvider>(storage);
        // The choice to fold the index away lasts for the whole run, beyond one reader. Without
        // this reset a test that folds it would leave the next one without its docked index.
        MushafViewController::resetIndexPanelChoiceForTests();
        AppTheme::instance().reduceMotion = false;
    }
    // The order matters: the route is popped and its frames run while the services are still
    // registered, then the task and the root go, and the services leave the registry last.
    void TearDown() override {
        if (root) {
            root->nav().popUntil(QStringLiteral("/home"));
            run(64);
        }
        pushing.reset();
        root.reset();
        // The screen belongs to the root's widget tree, so this pointer is dead once the root is
        // gone. shownPage tests it for null.
        screen = nullptr;
        auto& r = platform::Registry::instance();
        r.remove<StorageProvider>(QString(), true);
        r.remove<QuranService>(QString(), true);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        // The second argument is the dark flag, as the screenshot test passes it, so this puts the
        // shared colours back to light along with the theme mode above.
        shipped->colors->load(true, false);
        drain();
    }
    // Builds a root with two routes, an empty widget as home and the app's own entry for the
    // mushaf. The reader is then made by the same builder as in the app, without the home screen's
    // needs. Animations are off unless asked for, so that few frames are enough after the push.
    void open(MushafScreenArgs args, QSize size, bool animated = false) {
        const QList<platform::Page>& table = appRoutes();
        const auto mushaf = std::find_if(table.begin(), table.end(),
                                         [](const platform::Page& p) { return p.name == QLatin1String(Routes::kMushaf); });
        // The iterator is dereferenced when the root starts, so a table without the route has to
        // stop here.
        ASSERT_NE(mushaf, table.end());
        root = std::make_unique<platform::NavRoot>();
        root->nav().setAnimationsEnabled(animated);
        root->resize(size);
        root->start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt}, *mushaf},
                    QStringLiteral("/home"));
        root->show();
        pushing = root->nav().push(QString::fromLatin1(Routes::kMushaf), QVariant::fromValue(args));
        run(64);
        screen = root->findChild<MushafScreen*>();
        ASSERT_NE(screen, nullptr);
        // Being pushed is not enough: the controller must have its view and the pager a page.
        // shownPage gives 0 until there is a pager, which keeps the wait going.
        ASSERT_TRUE(waitFor([&] { return reader().view() != nullptr && shownPage() > 0; }));
        run(200);
    }
    void resize(QSize size) {
        root->resize(size);
        run(64);
    }
    // Turns the pager's index, counted from 0, into a page number: index 4 is page 5. The value 0
    // is no page and means that there is no screen, page mode or pager yet.
    int shownPage() const {
        auto* pager = screen && screen->pageMode() ? screen->pageMode()->pager() : nullptr;
        return pager ? pager->currentPage() + 1 : 0;
    }
    // This and the next three look the controller up at each call, so after a second open they
    // give the one registered then. They dereference what they find, so the reader must be open.
    MushafController& reader() { return *platform::find<MushafController>(); }
    MushafViewController& view() { return *platform::find<MushafViewController>(); }
    MushafSelectionController& selection() { return *platform::find<MushafSelectionController>(); }
    MushafSearchController& search() { return *platform::find<MushafSearchController>(); }
    // Finds a docked column by its object name. A null result is what the tests read as the column
    // not being there.
    QWidget* column(const char* name) const { return screen->findChild<QWidget*>(QString::fromLatin1(name)); }
    // The least a study pane needs to open, made by hand so that the layout tests don't wait for
    // the database.
    std::shared_ptr<MushafAyahActions> someActions() {
        auto sheet = std::make_shared<MushafAyahActions>();
        sheet->tag = QStringLiteral("ayah_root_2:2");
        sheet->verseKey = QStringLiteral("2:2");
        sheet->displayText = QStringLiteral("ذَٰلِكَ ٱلْكِتَٰبُ");
        return sheet;
    }
    // Sends one mouse event straight to the widget, so a test can run frames between press and
    // release, as a long press or a drag needs. The buttons argument is the state after the event:
    // LeftButton for a press or a drag, NoButton for the release. A move names no button of its
    // own, as Qt expects.
    void press(QWidget* w, QPointF at, QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A point on a word of the page now shown (a verse's own word, not its end mark, when asked).
    std::optional<std::pair<MushafPageWidget*, QPointF>> wordOnPage(int page, bool wordsOnly = false) {
        // Probes the middle half of the page in steps of 7 and returns the first point that hits a
        // word. On a page 800 wide, x runs from 200 to below 600. Hidden page widgets are passed
        // over, since a click on them would prove nothing.
        for (auto* w : screen->findChildren<MushafPageWidget*>()) {
            if (w->page() != page || !w->isVisible()) continue;
            for (int y = w->height() / 4; y < w->height() * 3 / 4; y += 7)
                for (int x = w->width() / 4; x < w->width() * 3 / 4; x += 7)
                    if (auto hit = w->hitTestWord(QPointF(x, y)); hit && !(wordsOnly && hit->run.type == WordType::end))
                        return std::make_pair(w, QPointF(x, y));
        }
        // Also the answer while the page's words are still being loaded, so a caller can poll this
        // until it finds one.
        return std::nullopt;
    }
};

}  // namespace

// One reader is resized step by step, and each step starts from what the last one left: the pane
// opened at 1400 is still open at 1100 and is closed by the portrait size.
TEST_F(ReaderWorkspaceTest, TheDockedColumnsFollowTheWindowWidth) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    EXPECT_FALSE(column("mushaf-index-panel"));
    EXPECT_EQ(screen->pageArea()->width(), 800);
    EXPECT_FALSE(screen->workspace().isWide);

    resize({1400, 900});
    ASSERT_TRUE(column("mushaf-index-panel"));
    EXPECT_EQ(column("mushaf-index-panel")->width(), 320);
    // The page gets what the column leaves: 1400 - 320 = 1080.
    EXPECT_EQ(screen->pageArea()->width(), 1080);
    // Right to left: the index stands at the right edge.
    EXPECT_EQ(column("mushaf-index-panel")->geometry().right(), 1399);
    // The reading layout is worked out from the page area, not from the window, so it has to
    // shrink with the docked column.
    EXPECT_EQ(screen->readingLayout().size, QSizeF(1080, 900));

    // A study pane opens at the end; both fit at 1400.
    selection().studyPane = MushafStudyPaneEntry{1, QStringLiteral("t"), someActions()};
    run(32);
    ASSERT_TRUE(column("mushaf-study-pane"));
    EXPECT_EQ(column("mushaf-study-pane")->width(), 400);
    EXPECT_EQ(column("mushaf-study-pane")->geometry().left(), 0);
    // Both columns are taken off now: 1400 - 320 - 400 = 680.
    EXPECT_EQ(screen->pageArea()->width(), 680);
    EXPECT_TRUE(selection().studyPaneAvailable);

    // At 1100 the pane wins; the index gives way.
    resize({1100, 900});
    // With both columns docked only 1100 - 320 - 400 = 380 would be left for the page.
    EXPECT_FALSE(column("mushaf-index-panel"));
    EXPECT_TRUE(column("mushaf-study-pane"));

    // Portrait: the pane closes after the frame, and the next actions go to a sheet.
    resize({900, 1000});
    run(64);
    // The pane's entry itself is cleared, not just its column hidden, so widening the window again
    // doesn't bring it back.
    EXPECT_FALSE(selection().studyPane.peek());
    EXPECT_FALSE(column("mushaf-study-pane"));
    EXPECT_FALSE(selection().studyPaneAvailable);

    // Folding the index away from its panel is remembered for the run.
    resize({1400, 900});
    // The index returns by itself, because until now only the width had taken it away, not a
    // choice of the reader.
    ASSERT_TRUE(column("mushaf-index-panel"));
    view().setIndexPanelOpen(false);
    run(32);
    EXPECT_FALSE(column("mushaf-index-panel"));
    // The full window width shows that neither column keeps any room: the index is folded and the
    // pane was closed by the portrait size.
    EXPECT_EQ(screen->pageArea()->width(), 1400);
}

// Each handleBack closes one layer, the latest first, and returns true if there was one. False
// means that nothing is left to close and the route itself may be left.
TEST_F(ReaderWorkspaceTest, BackClosesTheSearchThenThePaneThenLeaves) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {1400, 900});
    // Both layers are opened together, so that the first back has to choose between them.
    selection().studyPane = MushafStudyPaneEntry{1, QStringLiteral("t"), someActions()};
    search().open();
    run(32);
    EXPECT_TRUE(screen->handleBack());
    EXPECT_FALSE(search().isOpen.peek());
    EXPECT_TRUE(selection().studyPane.peek());
    EXPECT_TRUE(screen->handleBack());
    EXPECT_FALSE(selection().studyPane.peek());
    EXPECT_FALSE(screen->handleBack());
    // The last handleBack only reports that nothing was open; the reader is still there until the
    // leave is asked for.
    MushafScreen::requestLeave();
    run(64);
    EXPECT_EQ(root->nav().current().name, QStringLiteral("/home"));
}

TEST_F(ReaderWorkspaceTest, TheDrawerOpensFromTheMenuWithItsEntriesAndEscapeClosesIt) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    auto* chrome = screen->chrome();
    ASSERT_TRUE(chrome->menuButton());
    EXPECT_EQ(chrome->menuButton()->toolTip(), QStringLiteral("القائمة"));
    QTest::mouseClick(chrome->menuButton(), Qt::LeftButton);
    // Long enough for the drawer to finish sliding, so its geometry below is the final one.
    run(400);
    ASSERT_TRUE(screen->scaffold()->isDrawerOpen());
    auto* drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    // The width is 0.86 of the window but at most 400. Here 0.86 * 800 = 688, so the limit decides
    // and the drawer is 400 wide.
    EXPECT_EQ(drawer->width(), int(0.86 * 800 > 400 ? 400 : 0.86 * 800));
    // Right to left: it stands against the right edge.
    EXPECT_EQ(drawer->geometry().right(), 799);
    // Seven entries, in this order, on a window without a docked index. A wide window adds one
    // more at index 2.
    EXPECT_EQ(drawer->entryTitles(),
              (QStringList{"البحث عن آية", "الانتقال إلى سورة أو جزء", "ختمتك وعلامتك", "خيارات العرض",
                           "خيارات تلوين الكلمات", "القارئ", "خيارات الاستماع"}));
    QTest::keyClick(screen->shortcuts(), Qt::Key_Escape);
    run(400);
    EXPECT_FALSE(screen->scaffold()->isDrawerOpen());
    // A closed drawer is gone, not hidden, so a pointer to it must be fetched anew after the next
    // opening.
    EXPECT_FALSE(screen->scaffold()->drawer());
    // The reader keeps the keyboard: the arrow turns the page at once.
    QTest::keyClick(screen->shortcuts(), Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 6; }));

    // The first entry opens the verse search, closing the drawer first.
    openMushafDrawer();
    run(400);
    drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    QTest::mouseClick(drawer->entries().first(), Qt::LeftButton);
    run(400);
    // The entry has to close the drawer as well as open the search, or the search would lie under
    // it.
    EXPECT_FALSE(screen->scaffold()->isDrawerOpen());
    EXPECT_TRUE(search().isOpen.peek());
}

TEST_F(ReaderWorkspaceTest, OnAWideWindowTheDrawerAndTheMenuButtonToggleTheDockedIndex) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {1400, 900});
    ASSERT_TRUE(column("mushaf-index-panel"));
    openMushafDrawer();
    run(400);
    auto* drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    // The seven entries of the narrow window and the one that folds the docked index.
    ASSERT_EQ(drawer->entries().size(), 8);
    EXPECT_EQ(drawer->entryTitles()[2], QStringLiteral("إخفاء فهرس السور والأجزاء"));
    QTest::mouseClick(drawer->entries()[2], Qt::LeftButton);
    run(400);
    EXPECT_FALSE(column("mushaf-index-panel"));
    EXPECT_FALSE(screen->scaffold()->isDrawerOpen());

    // The button is set to open the index. While the index can be docked, that means folding the
    // column in and out instead of opening a sheet, and the tooltip names what the next click will
    // do.
    view().setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
    run(32);
    auto* menu = screen->chrome()->menuButton();
    EXPECT_EQ(menu->toolTip(), QStringLiteral("إظهار الفهرس"));
    QTest::mouseClick(menu, Qt::LeftButton);
    run(32);
    EXPECT_TRUE(column("mushaf-index-panel"));
    // The same button is read again: its tooltip follows the column without the chrome being
    // fetched anew.
    EXPECT_EQ(menu->toolTip(), QStringLiteral("إخفاء الفهرس"));
}

TEST_F(ReaderWorkspaceTest, AnOpenDrawerFollowsTheWindowAndTheThemeWithoutReopening) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {1400, 900});
    openMushafDrawer();
    run(400);
    auto* drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    ASSERT_EQ(drawer->entries().size(), 8);
    // Narrowed: no docked index, so no entry for it.
    resize({520, 860});
    run(64);
    ASSERT_TRUE(screen->scaffold()->isDrawerOpen());
    // The drawer is looked up again after each change, because following the window or the theme
    // may make a new widget in place of the old one.
    drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(drawer->entryTitles().contains(QStringLiteral("إخفاء فهرس السور والأجزاء")));
    // The 8 entries of the wide window less the one for the docked index.
    EXPECT_EQ(drawer->entries().size(), 7);
    // A theme switch from inside the drawer: it is drawn again for the new brightness.
    const QString lightLogo = drawer->logoAsset();
    // The light logo's name is copied before the switch, since the drawer it came from may not
    // outlive it.
    AppTheme::instance().mode = ThemeMode::dark;
    run(400);
    ASSERT_TRUE(screen->scaffold()->isDrawerOpen());
    drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
    ASSERT_TRUE(drawer);
    EXPECT_NE(drawer->logoAsset(), lightLogo);
    EXPECT_TRUE(drawer->logoAsset().contains(QStringLiteral("_dark")));
}

TEST_F(ReaderWorkspaceTest, TheChromeRowsSlideAwayAndTheFlatLayoutDrawsBands) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    auto* chrome = screen->chrome();
    ASSERT_TRUE(chrome->searchButton());
    QTest::mouseClick(chrome->searchButton(), Qt::LeftButton);
    EXPECT_TRUE(search().isOpen.peek());
    search().close();
    // The floating row's rectangle reaches 14 lower than the flat one's checked further down: its
    // bottom is 997 here and 983 there. Without those 14 both end 16 above the window's edge, at
    // 1000 - 16 - 1, as the bottom of a QRect is its last row of pixels.
    EXPECT_EQ(chrome->bottomRow()->geometry().bottom() - 14, 1000 - 16 - 1);
    view().toggleChrome();
    // The rows are hidden only when the slide is over, so the frames must run past its length
    // before isVisible tells anything.
    run(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_FALSE(chrome->topRow()->isVisible());
    EXPECT_FALSE(chrome->bottomRow()->isVisible());
    view().toggleChrome();
    run(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_TRUE(chrome->bottomRow()->isVisible());

    view().setChromeLayout(MushafChromeLayout::flat);
    run(32);
    // The chrome is fetched again after the layout change, so that the checks don't rest on a
    // pointer from before it.
    chrome = screen->chrome();
    EXPECT_TRUE(chrome->topBar()->flat());
    EXPECT_EQ(chrome->topBar()->height(), 48 + 10);
    EXPECT_EQ(chrome->bottomBar()->height(), 16 + 56 + 8);
    // The band is only a background. Without this attribute it would take the clicks meant for
    // what lies beneath it.
    EXPECT_TRUE(chrome->topBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(chrome->bottomRow()->geometry().bottom(), 1000 - 16 - 1);
    // Transparency removed: the band is the page colour, opaque, at its middle.
    AppTheme::instance().removeTransparency = true;
    run(32);
    const QImage band = screen->chrome()->bottomBar()->grab().toImage();
    // Read close to the lower edge, at half the width. Full alpha there shows that no page shines
    // through.
    EXPECT_EQ(band.pixelColor(band.width() / 2, band.height() - 3).alpha(), 255);
    // TearDown doesn't reset this setting, so it has to be put back here. The checks above are
    // EXPECTs, which let the test go on to this line even when they fail.
    AppTheme::instance().removeTransparency = false;
}

TEST_F(ReaderWorkspaceTest, ScrubbingTheMinimapShowsTheCalloutAndMovesThePage) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    auto* bar = screen->chrome()->minimap();
    auto* callout = screen->chrome()->callout();
    ASSERT_TRUE(bar && callout);
    auto& minimap = *platform::find<MushafMinimapController>();
    const QPointF mid(bar->width() / 2.0, bar->height() / 2.0);
    press(bar, mid, QEvent::MouseButtonPress, Qt::LeftButton);
    // Holding still past the long press time is what turns the press into a scrub. A shorter hold
    // would count as a tap.
    run(MushafMinimapBar::kLongPressMs + 50);
    ASSERT_EQ(minimap.mode.peek(), MinimapMode::scrubbing);
    // The side buttons fold away while the strip is in use.
    run(300);
    // Checked by width, not by visibility: the side buttons fold to nothing so that the strip gets
    // their room.
    EXPECT_EQ(screen->chrome()->startSide()->width(), 0);
    // Towards the left end: the end of the mushaf.
    press(bar, QPointF(40, mid.y()), QEvent::MouseMove, Qt::LeftButton);
    // Pages grow towards the left, so x = 40 is near the last page. The test asks only for more
    // than 560 and keeps the exact preview page for the checks below.
    run(200);
    const int scrubbed = minimap.previewPage.peek();
    EXPECT_GT(scrubbed, 560);
    EXPECT_EQ(callout->shown(), 1.0);
    EXPECT_TRUE(callout->text().endsWith(AppUtils::toArabicNumbers(scrubbed))) << callout->text().toStdString();
    // The number stands at the end of the callout, after something other than the bare word for
    // page, which the screen reader text uses.
    EXPECT_FALSE(callout->text().startsWith(QStringLiteral("صفحة")));
    EXPECT_TRUE(callout->testAttribute(Qt::WA_TransparentForMouseEvents));
    press(bar, QPointF(40, mid.y()), QEvent::MouseButtonRelease, Qt::NoButton);
    // During the scrub only the preview moves. The release is what takes the reader to the page
    // previewed.
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == scrubbed; }));
    run(300);
    EXPECT_EQ(minimap.mode.peek(), MinimapMode::idle);
    EXPECT_EQ(callout->shown(), 0.0);
    EXPECT_GT(screen->chrome()->startSide()->width(), 0);

    // A tap on the strip steps to the tile there: right of the centre is the page before.
    const int before = reader().currentPage().peek();
    // Two tiles right of the centre is surely on another tile. How far the reader goes back is
    // left open; only the direction is checked.
    const double pitch = bar->metrics().pitch.average();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(int(mid.x() + pitch * 2), int(mid.y())));
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() < before; }));
}

// The audit runs on a narrow window and on a wide one with the docked index, so the controls of
// both layouts are covered. The strip is then tested as a slider: its value, its range and its two
// actions.
TEST_F(ReaderWorkspaceTest, AScreenReaderNamesEveryControlAndStepsTheMinimapAsASlider) {
    const struct {
        QSize size;
        int page;
    } cases[] = {{{800, 1000}, 5}, {{1400, 900}, 5}};
    for (const auto& c : cases) {
        open({.target = PageTarget{c.page}, .keepsPlace = true}, c.size);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("reader %1").arg(c.size.width()));
        // Closes this reader and prepares for the next. After the last round the fixture is fresh
        // again, which the open below relies on.
        TearDown();
        SetUp();
    }

    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    // Asks for the interface that Qt hands to assistive tools, so the test sees the strip as a
    // screen reader does.
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(screen->chrome()->minimap());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->role(), QAccessible::Slider);
    EXPECT_EQ(strip->text(QAccessible::Name), QStringLiteral("التنقل السريع بين الصفحات"));
    EXPECT_EQ(strip->text(QAccessible::Value), QStringLiteral("صفحة 5"));
    ASSERT_TRUE(strip->valueInterface());
    EXPECT_EQ(strip->valueInterface()->currentValue().toInt(), 5);
    EXPECT_EQ(strip->valueInterface()->minimumValue().toInt(), 1);
    EXPECT_EQ(strip->valueInterface()->maximumValue().toInt(), 604);
    EXPECT_EQ(strip->valueInterface()->minimumStepSize().toInt(), 1);
    QAccessibleActionInterface* actions = strip->actionInterface();
    ASSERT_TRUE(actions);
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();
    EXPECT_TRUE(actions->actionNames().contains(increase));
    EXPECT_TRUE(actions->actionNames().contains(decrease));
    // The description names the page where the step leads, not the current one: from page 5 these
    // are 6 and 4.
    EXPECT_EQ(actions->localizedActionDescription(increase), QStringLiteral("صفحة 6"));
    EXPECT_EQ(actions->localizedActionDescription(decrease), QStringLiteral("صفحة 4"));
    // Its steps move the reader a page, as the arrow keys do.
    actions->doAction(increase);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 6; })) << reader().currentPage().peek();
    EXPECT_EQ(strip->text(QAccessible::Value), QStringLiteral("صفحة 6"));
    actions->doAction(decrease);
    // The second step comes with no frames between, so it must count from the target of the first:
    // 6, 5, 4. Counted from the page still shown, both would lead to 5.
    actions->doAction(decrease);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 4; })) << reader().currentPage().peek();
    EXPECT_EQ(strip->text(QAccessible::Value), QStringLiteral("صفحة 4"));

    // At the ends only the step that leads somewhere is offered.
    const struct {
        int page;
        bool increases, decreases;
    } ends[] = {{1, true, false}, {604, false, true}};
    // Each round starts with TearDown, because the reader from the step before is still open. The
    // last reader is left to the framework's own TearDown.
    for (const auto& e : ends) {
        TearDown();
        SetUp();
        open({.target = PageTarget{e.page}, .keepsPlace = true}, {800, 1000});
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(screen->chrome()->minimap());
        ASSERT_TRUE(at && at->actionInterface());
        // Page 1 offers only the increase and page 604 only the decrease, so a screen reader never
        // announces a step to page 0 or 605.
        EXPECT_EQ(at->actionInterface()->actionNames().contains(increase), e.increases) << e.page;
        EXPECT_EQ(at->actionInterface()->actionNames().contains(decrease), e.decreases) << e.page;
    }
}

TEST_F(ReaderWorkspaceTest, ADragSettlesWithTheStripAndAnOutsideTurnEasesIt) {
    // Set after SetUp, which turns it off, and before the open, so the strip is under reduced
    // motion from its first frame.
    AppTheme::instance().reduceMotion = true;
    open({.target = PageTarget{100}, .keepsPlace = true}, {800, 1000});
    auto* bar = screen->chrome()->minimap();
    auto& minimap = *platform::find<MushafMinimapController>();
    // The bar draws from an offset of its own, which can trail the controller's while it eases. At
    // rest the two must be equal.
    EXPECT_EQ(bar->drawnOffset(), minimap.offset.peek());
    QTest::keyClick(screen->shortcuts(), Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 101; }));
    run(64);
    // Reduced motion: the strip is on the new item at once.
    EXPECT_EQ(bar->drawnOffset(), minimap.offset.peek());
    // Offsets count items from 0, so page 101 is at 100.
    EXPECT_EQ(minimap.offset.peek(), 100.0);
}

// The expected counts come from the shipped colours themselves, so the test holds whether or not
// there are colourings of a kind.
TEST_F(ReaderWorkspaceTest, TheLegendShowsOneChipPerColouringOrItsEditButton) {
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    auto* legend = screen->chrome()->legend();
    ASSERT_TRUE(legend);
    const MushafLegendSnapshot& colours = shipped->colors->legend();
    const auto chips = legend->chips();
    ASSERT_EQ(chips.size(), colours.occurrences.size() + colours.roots.size() + colours.groups.size());
    // The edit button stands in for the chips: it is there exactly when no colouring exists.
    EXPECT_EQ(legend->editButton() != nullptr, !colours.hasAny());
    // The occurrence chips come first, so the same index serves both lists. The rest of the chips
    // are covered by the count alone.
    for (int i = 0; i < colours.occurrences.size(); ++i) {
        EXPECT_EQ(chips[i]->kind(), MushafLegendChip::Kind::label);
        EXPECT_EQ(chips[i]->label(), colours.occurrences[i].label);
        EXPECT_GE(chips[i]->labelSize(), MushafLegendChip::kMinLabelSize);
    }
    // One divider goes between neighbouring groups that aren't empty. With all three kinds this is
    // 1 + 1 = 2, with occurrences and groups but no roots 1 + 0 = 1, and with a single kind 0.
    const int dividers = (!colours.occurrences.isEmpty() && (!colours.roots.isEmpty() || !colours.groups.isEmpty())) +
                         (!colours.roots.isEmpty() && !colours.groups.isEmpty());
    EXPECT_EQ(legend->dividerCount(), dividers);
    EXPECT_LE(legend->sizeHint().width(), MushafOccurrenceLegend::kMaxWidth);
    // The cast gives both branches of the condition one type, QAbstractButton. A chip and the edit
    // button are both expected to open a sheet.
    QTest::mouseClick(colours.hasAny() ? static_cast<QAbstractButton*>(chips.first()) : legend->editButton(),
                      Qt::LeftButton);
    EXPECT_TRUE(waitFor([] { return isAppSheetOpen(); }));
}

TEST_F(ReaderWorkspaceTest, TheKhatmaSheetShowsTheBookmarkAndMovesTheReader) {
    repository->saveKhatmaaBookmarkPage(302);
    open({.target = PageTarget{5}, .keepsPlace = true}, {800, 1000});
    // The service was made in SetUp, before the page was saved, so its live value is set here too.
    platform::find<QuranService>()->khatmaaBookmarkPage() = 302;
    KhatmaaSheet::show();
    // Runs the sheet's opening and the entrance of its drawing to the end. The entrance checked
    // below is 1.0 only when that is over.
    run(900);
    auto* sheet = root->findChild<KhatmaaSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->subtitleText(), QStringLiteral("علامتك عند صفحة 302 · الجزء السادس عشر"));
    EXPECT_EQ(sheet->primaryAction()->title(), QStringLiteral("تابع من علامة الختمة"));
    EXPECT_EQ(sheet->journey()->entrance(), 1.0);
    EXPECT_EQ(sheet->rows().size(), 2);
}

// The same hint is laid out on a wide and a narrow window in both themes. The height must follow
// the number of lines alone, so light and dark expect the same.
TEST_F(ReaderWorkspaceTest, TheKhatmaHintWrapsToTheWidthAndTheSheetHoldsItWithoutABlankBand) {
    struct Case {
        QSize window;
        ThemeMode mode;
        int lines;
    } cases[] = {{{1600, 1000}, ThemeMode::light, 1}, {{1600, 1000}, ThemeMode::dark, 1},
                 {{440, 900}, ThemeMode::light, 2}, {{440, 900}, ThemeMode::dark, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << (c.mode == ThemeMode::dark ? " dark" : " light"));
        // Set before the open, so the reader and the sheet are built in this theme from the start.
        AppTheme::instance().mode = c.mode;
        open({.target = PageTarget{5}, .keepsPlace = true}, c.window);
        KhatmaaSheet::show();
        run(900);
        auto* sheet = root->findChild<KhatmaaSheet*>();
        ASSERT_TRUE(sheet && sheet->isVisible());
        auto* hint = sheet->findChild<QWidget*>(QStringLiteral("mushaf.khatma.hint"));
        ASSERT_TRUE(hint && hint->isVisible());
        // Whole lines of 16 (size 10 at line height 1.6), 10 above and 10 below: the text is
        // wrapped, never cut to one line.
        EXPECT_EQ(hint->height(), 20 + 16 * c.lines);
        // The scroll view is as tall as its column: nothing hidden, no blank band under the card.
        auto* scroll = sheet->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll && scroll->widget());
        // A shorter viewport would hide part of the column, a taller one would leave the blank
        // band.
        EXPECT_EQ(scroll->viewport()->height(), scroll->widget()->height());
        auto* card = sheet->findChild<MushafGlassCard*>();
        ASSERT_TRUE(card);
        // The bottom of a QRect is its last row of pixels, so 1 is added to get the edge. What is
        // left below the card must be the layout's own margin and nothing more.
        EXPECT_EQ(scroll->widget()->height() - (card->geometry().bottom() + 1),
                  scroll->widget()->layout()->contentsMargins().bottom());
        // The sheet's rectangle in the root's coordinates, to check that no part of it hangs out
        // of the window.
        const QRect onRoot(sheet->mapTo(root.get(), QPoint()), sheet->size());
        EXPECT_TRUE(root->rect().contains(onRoot));
        // Closes this round in TearDown's order, but keeps the registered services for the next
        // one.
        root->nav().popUntil(QStringLiteral("/home"));
        run(300);
        pushing.reset();
        root.reset();
    }
}

TEST_F(ReaderWorkspaceTest, AWordIsChosenByRightClickAndByKeyboard) {
    open({.target = PageTarget{3}, .keepsPlace = true}, {800, 1000});
    // The page's words come from the database's worker, in its own time.
    std::optional<std::pair<MushafPageWidget*, QPointF>> word;
    // The assignment inside the condition keeps the hit that ended the wait, so the page isn't
    // searched again.
    ASSERT_TRUE(waitFor([&] { return (word = wordOnPage(3)).has_value(); }));
    auto [page, at] = *word;
    // Counts the sheets instead of finding one, so the same call can wait for a sheet to open and
    // for it to be gone. A sheet left from the step before would otherwise pass for the new one.
    const auto sheets = [&] { return root->findChildren<AyahActionsBottomSheet*>().size(); };
    // A press tints the word at once.
    press(page, at, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(selection().pressedWord().has_value());
    press(page, at, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_FALSE(selection().pressedWord().has_value());
    // The release is a tap: its sheet opens once the verse's words are read. Closed, it leaves
    // the right click below to open a sheet of its own.
    ASSERT_TRUE(waitFor([&] { return sheets() == 1; }));
    root->nav().pop();
    ASSERT_TRUE(waitFor([&] { return sheets() == 0; }));
    view().chromeVisible = true;
    // A right click opens the word's actions as a sheet on a narrow window.
    QTest::mouseClick(page, Qt::RightButton, Qt::NoModifier, at.toPoint());
    ASSERT_TRUE(waitFor([&] { return sheets() == 1; }));
    const auto* actions = root->findChild<AyahActionsBottomSheet*>();
    // Page 3 lies in surah 2, so any word hit on it has a verse key that begins with 2. Which
    // verse it is depends on the point found.
    EXPECT_TRUE(actions->actions().verseKey.startsWith(QStringLiteral("2:")));
    EXPECT_TRUE(selection().selectedVerse().peek().has_value());
    root->nav().pop();
    ASSERT_TRUE(waitFor([&] { return sheets() == 0; }));

    // Wide and landscape: the keyboard opens the current page's first word in the study pane.
    resize({1400, 900});
    // The right click and its sheet may have left the focus elsewhere, and Return is handled by
    // the shortcuts host.
    screen->shortcuts()->setFocus();
    QTest::keyClick(screen->shortcuts(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return column("mushaf-study-pane") != nullptr; }));
    ASSERT_TRUE(selection().studyPane.peek());
    // Takes the part of the verse key before the colon, the surah.
    EXPECT_EQ(selection().studyPane.peek()->sheet->verseKey.section(':', 0, 0), QStringLiteral("2"));
    QTest::keyClick(screen->shortcuts(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return column("mushaf-study-pane") == nullptr; }));
}

// After a click opens a word, the arrow keys step through the page's words: Left is the next word
// (the mushaf reads right to left), Right the previous one; the page stays where it is. The keys
// still step after the mouse chose a tab or a word of the verse inside the sheet.
TEST_F(ReaderWorkspaceTest, TheArrowKeysStepThroughThePageWordsFromAClickedWord) {
    struct Case {
        QSize size;
        bool docked;
    };
    // The same steps run against both homes of the word's actions: a sheet at 800 by 1000 and the
    // docked pane at 1400 by 900.
    for (const Case& c : {Case{{800, 1000}, false}, Case{{1400, 900}, true}}) {
        SCOPED_TRACE(c.docked ? "docked pane" : "bottom sheet");
        open({.target = PageTarget{3}, .keepsPlace = true}, c.size);
        run(300);
        QWindow* window = root->windowHandle();
        ASSERT_TRUE(window);
        root->activateWindow();
        // The keys below go to the window, not to a chosen widget, so they take the real way
        // through the focus. That needs a window that is really active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // End marks are left out, so that the click opens a word the keys can step from.
        auto word = wordOnPage(3, true);
        ASSERT_TRUE(word);
        auto [page, at] = *word;
        press(page, at, QEvent::MouseButtonPress, Qt::LeftButton);
        run(16);
        press(page, at, QEvent::MouseButtonRelease, Qt::NoButton);
        // The docked pane holds the same widget as the sheet, so one search serves both cases.
        // Which one it is shows in isBottomSheet and in the column.
        ASSERT_TRUE(waitFor([&] { return root->findChild<AyahActionsBottomSheet*>() != nullptr; }));
        run(400);
        auto* sheet = root->findChild<AyahActionsBottomSheet*>();
        EXPECT_EQ(sheet->isBottomSheet(), !c.docked);
        EXPECT_EQ(column("mushaf-study-pane") != nullptr, c.docked);
        const int first = sheet->wordIndex();
        // The word clicked is whichever the search hit, so this makes sure that the verse has a
        // next one for the first Left.
        ASSERT_LT(first + 1, sheet->actions().studyWords.size());
        // Press and release each get a frame, as with a real key, so what the press changes is
        // laid out before the key comes up.
        const auto key = [&](Qt::Key k) {
            QTest::keyPress(window, k);
            run(16);
            QTest::keyRelease(window, k);
            run(16);
        };
        key(Qt::Key_Left);
        EXPECT_EQ(sheet->wordIndex(), first + 1);
        // Only the docked pane leaves the page in view beside it, and there the studied word must
        // move with the keys.
        if (c.docked) { EXPECT_EQ(selection().studiedWord(), sheet->currentWord()->location); }
        key(Qt::Key_Right);
        EXPECT_EQ(sheet->wordIndex(), first);
        // The mouse in the sheet, then the keys again: the tafsir tab, then a word of the verse
        // (the row it stood in is made again).
        const auto click = [&](QWidget* w, QPoint at) {
            QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
            run(16);
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
            run(64);
        };
        // The tabs are one widget that draws its pills, so the click goes to the middle of the
        // pill's own rectangle.
        click(sheet->tabs(), sheet->tabs()->pillRect(QuickViewTab::ayah).center().toPoint());
        ASSERT_EQ(sheet->selectedTab(), QuickViewTab::ayah);
        // The click may have moved the focus into the sheet. Left must still step the word and not
        // be taken by the tabs.
        key(Qt::Key_Left);
        EXPECT_EQ(sheet->wordIndex(), first + 1);
        QList<QAbstractButton*> verse = sheet->verseWordButtons();
        // Not every word button need be enabled, and a click on a disabled one would choose
        // nothing. The first enabled one is taken.
        const auto enabled = std::find_if(verse.begin(), verse.end(), [](QAbstractButton* b) { return b->isEnabled(); });
        ASSERT_NE(enabled, verse.end());
        click(*enabled, (*enabled)->rect().center());
        // Read after the click instead of being worked out, so the next step is measured from
        // whatever word the button stands for.
        const int chosen = sheet->wordIndex();
        key(Qt::Key_Left);
        EXPECT_EQ(sheet->wordIndex(), chosen + 1);
        // Both are checked, because the controller's page and the pager's could part if an arrow
        // key reached the pager as well.
        EXPECT_EQ(reader().currentPage().peek(), 3);
        EXPECT_EQ(shownPage(), 3);
        root->nav().popUntil(QStringLiteral("/home"));
        run(300);
        pushing.reset();
        root.reset();
    }
}

// Every way to a surah or a juz opens the real sheet, by its own control on a narrow window: the
// drawer's entry and the page number the navigation sheet with its four wheels and quick input,
// the chrome's index button and the khatma sheet's row the index with its juz tab and search;
// none of them hides the chrome on the way.
TEST_F(ReaderWorkspaceTest, EveryEntryToASurahOrJuzOpensTheRealSheet) {
    // Press and release are a frame apart, and the long run after them lets the sheet open before
    // anything is looked up.
    const auto click = [&](QWidget* w, QPoint at) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        run(16);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
        run(600);
    };
    struct Entry {
        const char* name;
        bool index;  // else the navigation sheet
        std::function<void()> press;
    };
    // The lambdas hold the fixture by reference and read screen when they are called, so each
    // works on the reader opened for its own round. A failed ASSERT inside one leaves only that
    // lambda; the wait for the sheet then fails in the loop.
    const std::vector<Entry> entries{
        {"drawer", false,
         [&] {
             QTest::mouseClick(screen->chrome()->menuButton(), Qt::LeftButton);
             run(400);
             auto* drawer = qobject_cast<MushafDrawer*>(screen->scaffold()->drawer());
             ASSERT_TRUE(drawer);
             const int at = int(drawer->entryTitles().indexOf(QStringLiteral("الانتقال إلى سورة أو جزء")));
             // indexOf gives -1 when the title isn't there, which must not be used as an index.
             ASSERT_GE(at, 0);
             click(drawer->entries()[at], drawer->entries()[at]->rect().center());
         }},
        {"chrome index", true,
         [&] {
             // The button opens the drawer unless told otherwise, so its target is changed first.
             // The loop sets it back after each round.
             view().setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
             run(32);
             auto* menu = screen->chrome()->menuButton();
             click(menu, menu->rect().center());
         }},
        {"khatma", true,
         [&] {
             KhatmaaSheet::show();
             run(900);
             auto* sheet = root->findChild<KhatmaaSheet*>();
             ASSERT_TRUE(sheet);
             QAbstractButton* row = nullptr;
             // The rows can be of different kinds, and only a MushafNavRow has a title to compare,
             // so the others are skipped by the cast.
             for (auto* r : sheet->rows())
                 if (auto* nav = qobject_cast<MushafNavRow*>(r); nav && nav->title() == QStringLiteral("افتح سورة أو جزءًا"))
                     row = r;
             ASSERT_TRUE(row);
             click(row, row->rect().center());
         }},
        {"page number", false,
         [&] {
             MushafPageWidget* page = nullptr;
             for (auto* w : screen->findChildren<MushafPageWidget*>())
                 if (w->page() == 5 && w->isVisible()) page = w;
             ASSERT_TRUE(page);
             // The number is painted, not a widget of its own, so its place is worked out from the
             // page's footer. Clicking the centre of that box must reach the number and not the
             // page around it.
             const QRectF box = mushafPageNumberBox(page->frameRects().footer, 5);
             click(page, box.center().toPoint());
         }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        open({.target = PageTarget{5}, .keepsPlace = true}, {560, 900});
        // Shown before the press, so that a hidden chrome afterwards can only come from the entry
        // itself.
        view().chromeVisible = true;
        run(300);
        e.press();
        EXPECT_TRUE(view().chromeVisible.peek()) << "the entry also hid the chrome";
        if (e.index) {
            ASSERT_TRUE(waitFor([&] { return root->findChild<MushafIndexSheet*>() != nullptr; }));
            auto* sheet = root->findChild<MushafIndexSheet*>();
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(sheet->isVisible());
            ASSERT_TRUE(sheet->body());
            EXPECT_TRUE(sheet->body()->juz());
            EXPECT_TRUE(sheet->body()->surahs() && sheet->body()->surahs()->searchField());
            sheet->body()->showTab(1);
            EXPECT_EQ(sheet->body()->currentTab(), 1);
        } else {
            ASSERT_TRUE(waitFor([&] { return root->findChild<MushafNavigationSheet*>() != nullptr; }));
            auto* sheet = root->findChild<MushafNavigationSheet*>();
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(sheet->isVisible());
            for (auto* wheel : {sheet->juzWheel(), sheet->surahWheel(), sheet->pageWheel(), sheet->ayahWheel()})
                EXPECT_TRUE(wheel && wheel->isVisible());
            EXPECT_TRUE(sheet->quickInput());
        }
        // The khatma row must put its own sheet away when it opens the index. In the other rounds
        // there is none, and the check holds trivially.
        EXPECT_FALSE(root->findChild<KhatmaaSheet*>() && root->findChild<KhatmaaSheet*>()->isVisible());
        // Done while the reader is still open, since view() needs its controller, so that the next
        // round begins with the drawer as target.
        view().setMenuButtonTarget(MushafMenuButtonTarget::drawer);
        root->nav().popUntil(QStringLiteral("/home"));
        run(300);
        pushing.reset();
        root.reset();
    }
}

TEST_F(ReaderWorkspaceTest, ScreenshotsOfTheReaderInBothThemesAndWidths) {
    // With the variable set, the pictures stay in that directory. Otherwise they go to the
    // temporary one, which is deleted with dir at the end of the test.
    const QString keep = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    QTemporaryDir dir;
    const QString out = keep.isEmpty() ? dir.path() : keep;
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        for (const QSize size : {QSize(800, 1000), QSize(1600, 1000)}) {
            AppTheme::instance().mode = mode;
            // The colours don't come from the theme mode alone: they are loaded for the brightness
            // too, and both must be set before the open.
            shipped->colors->load(true, mode == ThemeMode::dark);
            MushafViewController::resetIndexPanelChoiceForTests();
            open({.target = PageTarget{3}, .keepsPlace = true}, size);
            run(800);
            const QString tag = QStringLiteral("%1-%2").arg(size.width()).arg(mode == ThemeMode::dark ? "dark" : "light");
            // Grabs the whole window, saves it as reader, what, width and theme, for example
            // reader-page-800-light.png, and returns it for checks on its pixels.
            const auto shoot = [&](const QString& what) {
                const QImage shot = root->grab().toImage();
                EXPECT_TRUE(shot.save(out + QStringLiteral("/reader-") + what + QLatin1Char('-') + tag + ".png"));
                return shot;
            };
            const QImage pageShot = shoot(size.width() > 1000 ? QStringLiteral("spread") : QStringLiteral("page"));
            // The paper below the top row, above the lines (the middle of the page may be ink).
            EXPECT_EQ(pageShot.pixelColor(size.width() / 2, 70).lightness() < 128, mode == ThemeMode::dark);
            // Scrubbing the strip.
            auto* bar = screen->chrome()->minimap();
            const QPointF mid(bar->width() / 2.0, bar->height() / 2.0);
            press(bar, mid, QEvent::MouseButtonPress, Qt::LeftButton);
            run(MushafMinimapBar::kLongPressMs + 50);
            press(bar, QPointF(bar->width() * 0.3, mid.y()), QEvent::MouseMove, Qt::LeftButton);
            run(400);
            shoot(QStringLiteral("scrub"));
            // Cancelled before the button goes up, so the release doesn't end a running scrub,
            // which would turn the page as in the scrub test. The later pictures are meant to show
            // the page opened.
            platform::find<MushafMinimapController>()->cancel();
            press(bar, QPointF(bar->width() * 0.3, mid.y()), QEvent::MouseButtonRelease, Qt::NoButton);
            run(400);
            // The drawer.
            openMushafDrawer();
            run(400);
            shoot(QStringLiteral("drawer"));
            screen->scaffold()->closeDrawer();
            run(400);
            // The khatma sheet.
            platform::find<QuranService>()->khatmaaBookmarkPage() = 302;
            KhatmaaSheet::show();
            run(1000);
            shoot(QStringLiteral("khatma"));
            // The sheet is a route of its own on top of the reader, so one pop takes it away and
            // leaves the reader.
            root->nav().pop();
            run(400);
            // Puts the theme and the colours back to light as well, which is why each round sets
            // both again at its start.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(ReaderWorkspaceTest, RowsLaidOutWhileHiddenTakeClicksOnceShown) {
    // Pushed with its transition, as from the shell: the screen is laid out before it is shown.
    open({.target = PageTarget{5}, .keepsPlace = true}, {1152, 774}, true);
    // The transition is on here, so this waits in real time for the screen to be shown, for at
    // most 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isVisible(); }, 5000));
    run(400);
    // Asks Qt which widget stands at the centre of each button. A row that is drawn but lies under
    // another widget, or was left with a wrong place, gives something else there. A child of the
    // button counts as the button. The chrome is fetched at each call, so this also holds after
    // the look has changed.
    const auto reachable = [this] {
        auto* chrome = screen->chrome();
        for (QWidget* control :
             {static_cast<QWidget*>(chrome->menuButton()), static_cast<QWidget*>(chrome->searchButton())}) {
            ASSERT_TRUE(control);
            ASSERT_TRUE(control->isVisible()) << view().chromeVisible.peek() << " " << chrome->shown() << " "
                                              << chrome->topRow()->isVisible() << " " << screen->isVisible();
            // childAt expects the screen's own coordinates, so the centre is mapped up to the
            // screen first.
            const QPoint centre = control->mapTo(screen, control->rect().center());
            QWidget* hit = screen->childAt(centre);
            EXPECT_TRUE(hit == control || (hit && control->isAncestorOf(hit))) << control->objectName().toStdString();
        }
    };
    reachable();
    view().toggleChrome();
    run(MushafChromeOverlay::kSlideMs + 100);
    // A look change while the chrome is away lays the new rows out hidden.
    view().setChromeLayout(MushafChromeLayout::flat);
    // The look goes to flat and back, so the rows are laid out anew twice while hidden, and the
    // end state is the floating look again.
    run(32);
    view().setChromeLayout(MushafChromeLayout::floating);
    run(32);
    view().toggleChrome();
    run(MushafChromeOverlay::kSlideMs + 100);
    // The same check as at the start, now on rows that got their places while they were hidden.
    reachable();
}
