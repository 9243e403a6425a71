// The download manager's pages with real widgets offscreen: the manager's cards and rail, the
// panes that own their controllers, the recitations' two panes, rows in every state with their
// confirmations, the download-all bar, the empty and loading states, keys, and the pictures.

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/download_manager/download_manager.binding.h"
#include "app/presentation/download_manager/download_manager_panes.h"
#include "app/presentation/download_manager/download_manager.screen.h"
#include "app/presentation/download_manager/widgets/download_all_bar.widget.h"
#include "app/presentation/download_manager/widgets/download_book_tabs.widget.h"
#include "app/presentation/download_manager/widgets/download_page_scaffold.widget.h"
#include "app/presentation/download_manager/widgets/download_reciter_surahs_body.widget.h"
#include "app/presentation/download_manager/widgets/download_rows.widget.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"
#include "platform/navigation/nav_parts.h"
#include "tests/app/presentation/download_manager/download_test_env.h"
#include "tests/app/presentation/shared/load_error_rows.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTest>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

// Drives the download manager's pages as a user would, against a fake service: a test sets the
// window width, pushes a route, settles the event loop, and then reads the visible widgets, the
// list's keys and the registered controllers. The fixture stubs the three catalogue requests and
// supplies finders for visible pages, dialog parts and the barrier, plus a builder for list rows.
// Because loading is asynchronous, tests wait on a condition such as a key count or a request
// count before they look at rows. Service answers and theme settings are shared state: answers are
// registered before the page that asks for them opens, and the theme is put back after each test.
// Tests of single rows and bars build the widget directly, without its page.
class DownloadScreensTest : public download_test::DownloadEnvTest {
protected:
    // "/main" is the page the others are stacked on. The picture test returns to it between
    // themes, and the failed-catalogue test pops until only one page is left.
    QList<platform::Page> routes() const override {
        return {navtest::page("/main"), downloadManagerPage(), downloadManagerSectionPage(), downloadManagerAudioReciterPage()};
    }
    // Only the definitions catalogue has content by default, three sources. Topic indexes and
    // books answer with empty arrays, so those sections show their empty state unless a test
    // registers its own answer; a later registration for the same path replaces the one made here.
    void SetUp() override {
        DownloadEnvTest::SetUp();
        service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(download_test::sources(3)); });
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
        service.on("GET", "/v2/tafsir/books/category", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
    }
    // AppTheme is a single instance that outlives the test. Without this reset the dark mode and
    // the zero transition time set by the picture test would carry over into whichever test runs
    // next in the process.
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().transitionMs = transitionMs;
        DownloadEnvTest::TearDown();
    }
    // Read when the fixture object is constructed, before any test body runs, so it holds the
    // value from before the test changed it.
    int transitionMs = AppTheme::instance().transitionMs;
    // Pushes the route, lets the event loop settle and returns the first visible W. The result is
    // null when the route produced no such page, which is why callers assert on it before going
    // further.
    template <typename W>
    W* open(const QString& route, QVariant argument = {}) {
        navtest::resultOf(root->nav().push(route, std::move(argument)));
        navtest::settle();
        return visible<W>();
    }
    template <typename W>
    W* visible() const {
        // findChildren returns hidden widgets too, so a page covered by another one would be found
        // as well; the visibility test picks the one that is showing.
        for (W* w : root->findChildren<W*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Sizes the window itself, so the widths in the tests are window widths and not those of a
    // pane. Settling afterwards lets a change of layout finish before the next line reads it.
    void resize(int w, int h = 800) {
        root->resize(w, h);
        navtest::settle();
    }
    // Settles before each check, since a page changes only as its events are processed. On a
    // timeout the assertion ends this helper and not the calling test, whose next lines still run.
    void settleUntil(const std::function<bool()>& done) {
        ASSERT_TRUE(FakeService::waitUntil([&] {
            navtest::settle();
            return done();
        }));
    }
    // Finds a button by its object name, "confirm.yes" or "confirm.no", among the visible ones
    // only. Null means that no dialog with such a button is showing.
    QPushButton* dialogButton(const char* name) const {
        for (auto* b : root->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (b->isVisible()) return b;
        return nullptr;
    }
    // Collects only labels that are direct children of the "confirmDialog" widget, so text nested
    // deeper or belonging to the page behind is left out. The title and the message come back
    // joined by a line break, and the result is empty when no dialog is open.
    QString dialogText() const {
        QStringList out;
        for (auto* l : root->findChildren<QLabel*>())
            if (l->isVisible() && l->window() == root.get() && l->parentWidget() && l->parentWidget()->objectName() == "confirmDialog")
                out << l->text();
        return out.join('\n');
    }
    // Returns the visible barrier, so that a test can click outside the dialog; null when none is
    // showing.
    platform::Barrier* barrier() const {
        for (auto* b : root->findChildren<platform::Barrier*>())
            if (b->isVisible()) return b;
        return nullptr;
    }
    // Builds a row in the state its arguments choose; with the key alone it is idle, neither busy,
    // installed nor failed. The list puts "row:" before the asset key, so item("s3") is later
    // found as "row:s3".
    static DownloadListItem item(QString key, std::optional<double> progress = {}, bool indeterminate = false, bool installed = false,
                                 bool failed = false, std::optional<qint64> size = {}) {
        DownloadListItem r;
        r.assetKey = key;
        r.title = QStringLiteral("تفسير الطبري");
        // The download size is shown only while there is still something to start: idle and failed
        // rows have it, busy and installed ones do not. A failed row therefore carries both this
        // subtitle and its error label.
        if (!installed && !progress && !indeterminate) r.subtitle = QStringLiteral("حجم التنزيل: 2.0 م.ب");
        r.progress = progress;
        r.indeterminate = indeterminate;
        r.installed = installed;
        r.failed = failed;
        if (failed) r.errorLabel = QStringLiteral("تعذر التنزيل — تأكد من الاتصال ثم اضغط لإعادة المحاولة");
        r.sizeBytes = size;
        return r;
    }
};

// Checks one pixel on each side of the breakpoint, on the same open screen. The request count
// shows when the pane's controller comes into being: nothing is asked for at 839, and one
// catalogue request follows at 840.
TEST_F(DownloadScreensTest, TheManagerShowsCardsBelow840AndTheRailWithTheDefinitionsPaneFrom840) {
    // The width is set before the page opens. Had the first layout been 840 or wider, a pane would
    // already have asked for its catalogue and the count of 0 below would not hold.
    resize(839);
    auto* screen = open<DownloadManagerScreen>("/download-manager");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->scaffold()->title(), "إدارة التنزيلات");
    EXPECT_FALSE(screen->view()->isWide());
    QList<DownloadSectionTile*> cards = screen->view()->tiles();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->objectName(), "downloadSectionCard");
    EXPECT_EQ(cards[3]->section(), DownloadSection::quranAudio);
    EXPECT_EQ(service.count("GET", "/v2/source"), 0);  // no pane, no catalogue

    resize(840);
    ASSERT_TRUE(screen->view()->isWide());
    ASSERT_TRUE(screen->view()->pane());
    EXPECT_EQ(screen->view()->pane()->section(), DownloadSection::definitions);
    // The pane's controller is registered under a tag of the pane's own, so its lifetime can be
    // followed through the registry without holding a pointer to it.
    EXPECT_TRUE(platform::Registry::instance().isMade<DownloadManagerSectionController>(screen->view()->pane()->controllerTag()));
    settleUntil([&] { return service.count("GET", "/v2/source") == 1; });
    const QList<DownloadSectionTile*> tiles = screen->view()->tiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->objectName(), "downloadSectionRailTile");
    EXPECT_TRUE(tiles[0]->isSelected());
    settleUntil([&] { return screen->view()->pane()->body()->list()->keys().size() == 4; });  // the bar and three sources
}

// Audits both layouts, since cards and rail tiles are different widgets: each must read properly
// to a screen reader and keep a sensible tab order.
TEST_F(DownloadScreensTest, AScreenReaderNamesEveryControlOfTheCardsAndTheRailWithItsPane) {
    resize(560);
    auto* screen = open<DownloadManagerScreen>("/download-manager");
    ASSERT_TRUE(screen);
    testing_support::expectReadableScreen(root.get(), QStringLiteral("downloads 560"));
    testing_support::expectReadingTabOrder(root.get(), QStringLiteral("downloads 560"));
    resize(1400);
    ASSERT_TRUE(screen->view()->pane());
    // Waits for the bar and the three sources, so that the audit covers the finished rows and not
    // the placeholders shown while loading.
    settleUntil([&] { return screen->view()->pane()->body()->list()->keys().size() == 4; });
    testing_support::expectReadableScreen(root.get(), QStringLiteral("downloads 1400"));
    testing_support::expectReadingTabOrder(root.get(), QStringLiteral("downloads 1400"));
}

// Each change of section replaces the pane and its controller. The test follows this by tag: the
// old tag must leave the registry, and coming back to a section must cause a new catalogue
// request.
TEST_F(DownloadScreensTest, RailSelectionsAndWidthChangesMakeFreshPaneControllers) {
    resize(1100);
    auto* screen = open<DownloadManagerScreen>("/download-manager");
    DownloadManagerView* view = screen->view();
    // The tag is copied as a string because the pane is replaced by the next selection; after that
    // only the tag can still be asked about.
    const QString firstTag = view->pane()->controllerTag();
    // The first request has to be counted before the pane is replaced, so that the count of 2
    // further down can only come from the second definitions pane.
    settleUntil([&] { return service.count("GET", "/v2/source") == 1; });

    QTest::mouseClick(view->tiles()[1], Qt::LeftButton, {}, view->tiles()[1]->rect().center());
    navtest::settle();
    EXPECT_EQ(view->pane()->section(), DownloadSection::books);
    // Checks disposal and not just replacement: a controller left behind under the old tag would
    // go on living without a pane.
    EXPECT_FALSE(platform::Registry::instance().isRegistered<DownloadManagerSectionController>(firstTag));
    const QString booksTag = view->pane()->controllerTag();

    // Back to the dictionaries by keyboard: a new controller loads its catalogue anew.
    view->tiles()[0]->setFocus();
    QTest::keyClick(view->tiles()[0], Qt::Key_Return);
    navtest::settle();
    EXPECT_EQ(view->pane()->section(), DownloadSection::definitions);
    EXPECT_FALSE(platform::Registry::instance().isRegistered<DownloadManagerSectionController>(booksTag));
    settleUntil([&] { return service.count("GET", "/v2/source") == 2; });

    // The selection belongs to the view and not to the pane. It survives the narrow layout, where
    // no pane exists, and decides which section is shown once the window is wide again.
    view->select(DownloadSection::indexes);
    resize(700);
    EXPECT_FALSE(view->isWide());
    EXPECT_EQ(view->pane(), nullptr);
    EXPECT_EQ(view->tiles()[0]->objectName(), "downloadSectionCard");
    resize(1100);
    ASSERT_TRUE(view->pane());
    EXPECT_EQ(view->pane()->section(), DownloadSection::indexes);

    // A card opens the section's page when narrow.
    resize(600);
    // The same tile index is now a card, so the click pushes a route instead of changing a pane.
    // The page's title shows that the section travelled along as the route's argument.
    QTest::mouseClick(view->tiles()[1], Qt::LeftButton, {}, view->tiles()[1]->rect().center());
    navtest::settle();
    EXPECT_EQ(root->nav().current().name, "/download-manager/section");
    auto* page = visible<DownloadManagerSectionScreen>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->scaffold()->title(), "الكتب والتفاسير");
    QTest::mouseClick(page->scaffold()->backButton(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(root->nav().current().name, "/download-manager");
}

// Follows one chosen reciter through the breakpoint and back: a pane beside the list at 720, a
// page of its own at 719, and a pane again at 900. The choice is kept throughout, while the pane's
// controller lives only as long as the pane.
TEST_F(DownloadScreensTest, RecitationsTakeTwoPanesFrom720AndTheChosenReciterOwnsItsPane) {
    resize(720);
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::quranAudio));
    ASSERT_TRUE(page);
    DownloadSectionBody* body = page->body();
    EXPECT_TRUE(body->isTwoPane());
    auto* pick = body->findChild<QLabel*>("downloadEmptyLine.text");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->text(), "اختر قارئًا لعرض سوره");
    // Offline: no service reciters, the notice, then the per-ayah reciters under their heading.
    settleUntil([&] { return !body->list()->keys().isEmpty() && !body->list()->keys().first().startsWith("skeleton"); });
    EXPECT_TRUE(body->list()->keys().first().startsWith("notice:"));
    auto* header = qobject_cast<DownloadCategoryHeader*>(body->list()->widgetFor("group:0"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), "تحديد بالآية");
    // A row's key is "reciter:" followed by the encoded reference, so it stays the same when the
    // list is rebuilt and can be used to find the row at any width.
    const QString first = "reciter:" + everyayahReciters().first().ref().encode();
    auto* row = qobject_cast<DownloadReciterRow*>(body->list()->widgetFor(first));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    navtest::settle();
    ASSERT_TRUE(body->reciterPane());
    EXPECT_EQ(root->nav().current().name, "/download-manager/section");  // no route change
    DownloadReciterPane* pane = body->reciterPane();
    EXPECT_EQ(pane->findChild<QLabel*>("downloadReciterPane.heading")->text(), everyayahReciters().first().name);
    EXPECT_TRUE(qobject_cast<DownloadReciterRow*>(body->list()->widgetFor(first))->isHighlighted());
    const QString tag = pane->controllerTag();
    EXPECT_TRUE(platform::Registry::instance().isMade<DownloadManagerAudioReciterController>(tag));
    testing_support::expectReadableScreen(root.get(), QStringLiteral("download recitations 720"));
    // The same reciter again changes nothing.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    navtest::settle();
    // Comparing pointers shows that the second click left the pane alone; a rebuilt pane would
    // have lost its scroll position and loaded again.
    EXPECT_EQ(body->reciterPane(), pane);

    // Narrower: one list, its rows open the reciter's page; the pane and its controller are gone.
    resize(719);
    EXPECT_FALSE(body->isTwoPane());
    EXPECT_FALSE(platform::Registry::instance().isRegistered<DownloadManagerAudioReciterController>(tag));
    row = qobject_cast<DownloadReciterRow*>(body->list()->widgetFor(first));
    // The row may not be in the list right after the layout changes. The lambda looks it up on
    // each pass and leaves what it found in row, so the lines below work with the current widget
    // and not with the one from the wide layout.
    settleUntil([&] { return (row = qobject_cast<DownloadReciterRow*>(body->list()->widgetFor(first))) != nullptr; });
    EXPECT_FALSE(row->isHighlighted());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    navtest::settle();
    EXPECT_EQ(root->nav().current().name, "/download-manager/audio-reciter");
    auto* reciterPage = visible<DownloadManagerAudioReciterScreen>();
    ASSERT_TRUE(reciterPage);
    EXPECT_EQ(reciterPage->scaffold()->title(), everyayahReciters().first().name);
    testing_support::expectReadableScreen(root.get(), QStringLiteral("download reciter page 719"));
    root->nav().pop();
    navtest::settle();
    // Wide again: the chosen reciter shows again, in a new pane.
    resize(900);
    ASSERT_TRUE(body->isTwoPane());
    ASSERT_TRUE(body->reciterPane());
    // A different tag proves that the pane was made anew and did not come back with its old
    // controller.
    EXPECT_NE(body->reciterPane()->controllerTag(), tag);
}

// On its own page the recitations section splits at a window of 720. Here the rail takes part of
// the width, so the split comes only at 1001, which is 281 pixels later.
TEST_F(DownloadScreensTest, OnTheManagerTheRecitationsSplitFromAWindowOf1001) {
    resize(1000);
    auto* screen = open<DownloadManagerScreen>("/download-manager");
    screen->view()->select(DownloadSection::quranAudio);
    navtest::settle();
    EXPECT_FALSE(screen->view()->pane()->body()->isTwoPane());
    resize(1001);
    EXPECT_TRUE(screen->view()->pane()->body()->isTwoPane());
}

// A route can be opened with no argument or with one of the wrong type. Both pages must then fall
// back to a usable default instead of failing.
TEST_F(DownloadScreensTest, PagesOpenedWithoutTheirArgumentShowBooksAndThePlaceholderReciter) {
    auto* section = open<DownloadManagerSectionScreen>("/download-manager/section");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->scaffold()->title(), "الكتب والتفاسير");
    // An empty catalogue counts as unreachable: the notice stands above the empty line.
    settleUntil([&] { return section->body()->list()->keys().size() == 2; });
    EXPECT_TRUE(section->body()->list()->keys()[0].startsWith("notice:"));
    EXPECT_EQ(section->body()->list()->keys()[1], "empty:لا توجد كتب");
    // A plain string is not a DownloadAudioReciter, so the page takes its placeholder reciter,
    // whose name becomes the title.
    auto* reciter = open<DownloadManagerAudioReciterScreen>("/download-manager/audio-reciter", QStringLiteral("x"));
    ASSERT_TRUE(reciter);
    EXPECT_EQ(reciter->scaffold()->title(), "قارئ");
    // Compares the whole key list, so this also checks that neither a download-all bar nor a
    // notice stands beside the empty line.
    settleUntil([&] { return reciter->body()->list()->keys() == QStringList{"empty:لا توجد سور"}; });
}

TEST_F(DownloadScreensTest, EmptyStatesTheNoticeAndTheInstalledHeader) {
    // Replaces the fixture's three sources with an empty catalogue. It has to come before the page
    // opens, because opening is what starts the load.
    service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); });
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
    DownloadSectionBody* body = page->body();
    settleUntil([&] { return body->list()->keys().size() == 2; });
    // The notice box above the empty line; nothing on the device: no summary row, no filter.
    EXPECT_TRUE(body->list()->keys()[0].startsWith("notice:"));
    EXPECT_EQ(body->list()->keys()[1], "empty:لا توجد مصادر");
    EXPECT_FALSE(body->installedHeader()->isVisible());
    body->controller()->toggleShowOnlyDownloaded();
    // value(1) gives an empty string when the list is shorter than two, which it may be while it
    // is being rebuilt; indexing would be out of range at that moment.
    settleUntil([&] { return body->list()->keys().value(1) == "empty:لا توجد معاجم محمّلة على هذا الجهاز بعد."; });
    // Filter on, empty summary: only the pill, so that it can be turned off.
    EXPECT_TRUE(body->installedHeader()->isVisible());
    EXPECT_TRUE(body->installedHeader()->summary().isEmpty());
    // The filter was turned on through the controller, but it is turned off through the pill by
    // keyboard, since the pill is the user's only way out of this empty list.
    QWidget* pill = body->installedHeader()->filterPill();
    pill->setFocus();
    QTest::keyClick(pill, Qt::Key_Space);
    settleUntil([&] { return body->list()->keys().value(1) == "empty:لا توجد مصادر"; });
    EXPECT_FALSE(body->controller()->showOnlyDownloaded.peek());
}

// Looks at the painted pixels, because the widget's text alone cannot show whether a line was
// drawn. The subtitle is far too long for the row, so it must fill one whole line and then a
// shortened second one.
TEST_F(DownloadScreensTest, ALongSubtitleKeepsItsFirstLineAboveTheCutOne) {
    DownloadListItem r = item("long");
    QString text;
    // Eight repetitions make a text that cannot fit on two lines at a width of 420, so the
    // shortening is sure to happen.
    for (int i = 0; i < 8; ++i) text += QStringLiteral("المكتبة العصرية، بيروت، الطبعة الخامسة، النص من مدونة كبيرة ");
    r.subtitle = text.trimmed();
    r.title = QStringLiteral("الحمد لله");  // no dots, so its ink is one band
    // The row has no parent and so inherits no direction from a page. It needs its own
    // right-to-left setting, or the text would start on the side the pixel scan does not read.
    DownloadListRow row(r, {}, {});
    row.setLayoutDirection(Qt::RightToLeft);
    row.resize(420, row.heightForWidth(420));
    row.show();
    navtest::settle();
    const QImage shot = row.grab().toImage();
    // Pixel rows holding text at the start side, clear of the trailing control and the border.
    auto inked = [&](int y) {
        // Scans from the middle to 24 pixels short of the right edge, where right-to-left text
        // begins; in an image 420 wide that is x from 210 to 395. A pixel counts as ink when its
        // grey value is below 170.
        for (int x = shot.width() / 2; x < shot.width() - 24; ++x)
            if (qGray(shot.pixel(x, y)) < 170) return true;
        return false;
    };
    const int bottom = shot.height() - 8;
    // Starts 4 pixels down, past the top border. The scan then goes through the title's ink to the
    // gap under it, and the first ink after that gap is the top of the subtitle.
    int y = 4;
    while (y < bottom && !inked(y)) ++y;  // the title's first ink
    while (y < bottom && inked(y)) ++y;   // past the title
    int first = y;
    while (first < bottom && !inked(first)) ++first;
    // Searches upwards from the bottom for the last ink. A single line cannot spread over more
    // than the font's height, so a larger distance between first and last means that two lines
    // were drawn.
    int last = bottom - 1;
    while (last > first && !inked(last)) --last;
    ASSERT_LT(first, bottom) << "the subtitle shows no text";
    // Both lines of the subtitle carry text: its ink spans more than one line.
    EXPECT_GT(last - first, QFontMetrics(appTextTheme().bodyMedium.font()).height());
}

// Runs each row state through the same steps: its percentage, the tooltip of its trailing button,
// and what a tap does. A tap on a busy row must do nothing, while idle, installed and failed rows
// report one tap each.
TEST_F(DownloadScreensTest, RowsShowProgressAndTheirTrailingControl) {
    struct Case {
        DownloadListItem row;
        QString percent;
        QString tip;  // of the action button, none without one
    };
    // Progress 0.375 is 37.5 percent and shows as 38%. Progress 1.0 still offers to cancel and not
    // to delete, because a row counts as installed only through its own flag.
    const QList<Case> cases = {
        {item("a", 0.375), "38%", "إلغاء التنزيل"},
        {item("b", 1.0), "100%", "إلغاء التنزيل"},
        {item("c", std::nullopt, true), "", "إلغاء التنزيل"},
        {item("d", std::nullopt, false, true), "", "حذف من الجهاز"},
        {item("e", std::nullopt, false, false, true), "", "حذف ما تم تنزيله"},
        {item("f"), "", ""},
    };
    for (const Case& c : cases) {
        int taps = 0, removes = 0;
        DownloadListRow row(c.row, [&](const DownloadListItem&) { ++taps; }, [&](const DownloadListItem&) { ++removes; });
        row.setLayoutDirection(Qt::RightToLeft);
        row.resize(420, row.heightForWidth(420));
        row.show();
        EXPECT_EQ(row.percentText(), c.percent) << c.row.assetKey.toStdString();
        EXPECT_EQ(row.actionButton() ? row.actionButton()->toolTip() : QString(), c.tip) << c.row.assetKey.toStdString();
        // Clicks at half the width and near the top, away from the trailing button, so that the
        // tap reaches the row itself.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, 10));
        EXPECT_EQ(taps, c.row.isBusy() ? 0 : 1) << c.row.assetKey.toStdString();
        if (c.row.isBusy()) {
            // The cross cancels at once, without asking.
            QTest::mouseClick(row.actionButton(), Qt::LeftButton);
            EXPECT_EQ(removes, 1);
            EXPECT_FALSE(root->nav().isDialogOpen());
        }
    }
    // This case settles the rounding rule: 0.5 percent becomes 1%, where rounding halves to the
    // even number would give 0%. The 37.5 above becomes 38 under either rule.
    EXPECT_EQ(DownloadListRow(item("g", 0.005), {}, {}).percentText(), "1%");  // halves away from zero
    EXPECT_EQ(DownloadListRow(item("h", 0.004), {}, {}).percentText(), "0%");
}

// Goes through the ways out of the confirmation in turn. Declining with the button and clicking
// outside must leave the remove callback uncalled, and only the confirming button may run it.
TEST_F(DownloadScreensTest, DeletingAsksFirstAndOnlyDeleteRemoves) {
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
    Q_UNUSED(page);
    struct Case {
        DownloadListItem row;
        QString title, text;
    };
    // The size stands in brackets only when it is known: 2048 bytes read as 2.0 and 5000 as 4.9,
    // since 5000 / 1024 is about 4.88, while the second case has no size and no brackets.
    // Installed and partly downloaded items have different titles and messages.
    const QList<Case> cases = {
        {item("i", std::nullopt, false, true, false, 2048), "حذف من الجهاز",
         "سيُحذف \"تفسير الطبري\" (2.0 ك.ب) من هذا الجهاز ولن يعمل دون اتصال. يمكنك تنزيله مرة أخرى في أي وقت."},
        {item("j", std::nullopt, false, false, true), "حذف الملفات الجزئية",
         "سيُحذف ما تم تنزيله من \"تفسير الطبري\" لتحرير المساحة. يمكنك بدء التنزيل من جديد في أي وقت."},
        {item("k", std::nullopt, false, false, true, 5000), "حذف الملفات الجزئية",
         "سيُحذف ما تم تنزيله من \"تفسير الطبري\" (4.9 ك.ب) لتحرير المساحة. يمكنك بدء التنزيل من جديد في أي وقت."},
    };
    for (const Case& c : cases) {
        int removes = 0;
        // The row is a child of root here, as the confirmation is expected in root's navigator.
        auto* row = new DownloadListRow(c.row, {}, [&](const DownloadListItem&) { ++removes; }, root.get());
        row->setGeometry(10, 100, 400, row->heightForWidth(400));
        row->show();
        // Cancel, then a tap outside, then the barrier's Escape: nothing is removed.
        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        navtest::settle();
        ASSERT_TRUE(root->nav().isDialogOpen());
        EXPECT_EQ(dialogText(), c.title + "\n" + c.text);
        QTest::mouseClick(dialogButton("confirm.no"), Qt::LeftButton);
        navtest::settle();
        QTest::mouseClick(row->actionButton(), Qt::LeftButton);
        navtest::settle();
        // A point near the barrier's corner, clear of the dialog, so that the click counts as one
        // outside it.
        QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(5, 5));
        navtest::settle();
        EXPECT_FALSE(root->nav().isDialogOpen());
        EXPECT_EQ(removes, 0);
        // By keyboard: Delete asks, and "حذف" removes.
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Delete);
        navtest::settle();
        QTest::mouseClick(dialogButton("confirm.yes"), Qt::LeftButton);
        // The callback runs only after the dialog has closed and handed back its answer, so the
        // count is waited for and not read at once.
        settleUntil([&] { return removes == 1; });
        // Each case places its row at the same spot in root, so the finished one is removed first.
        // It also holds a callback that refers to this pass's counter, which ends with the loop
        // body.
        delete row;
    }
}

// First checks the bar's description as plain values, then the widget built from it. The pair
// passed in is the missing bytes followed by the missing count.
TEST_F(DownloadScreensTest, TheDownloadAllBarCountsWhatIsMissingAndIgnoresTapsWhileBusy) {
    const auto label = &DownloadManagerSectionController::bookCountLabelAr;
    // With nothing missing and no batch running there is no bar at all: the result is empty.
    EXPECT_FALSE(sectionDownloadAllBar({0, 0}, label, "t", {}, false, 0, 0));
    const auto three = sectionDownloadAllBar({0, 3}, label, "تنزيل كل الكتب", {}, false, 0, 0);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->subtitle, "3 كتب");
    EXPECT_EQ(three->confirmText, "سيبدأ تنزيل 3 كتب للاستخدام دون اتصال. يمكنك إلغاء أي عنصر على حدة من قائمته.");
    // With known bytes the subtitle gains a size after the count, 2048 becoming 2.0. In the case
    // above, with 0 bytes, only the count is shown.
    EXPECT_EQ(sectionDownloadAllBar({2048, 11}, label, "t", {}, false, 0, 0)->subtitle, "11 كتاباً · 2.0 ك.ب");
    const auto busy = sectionDownloadAllBar({0, 0}, label, "t", {}, true, 2, 5);
    ASSERT_TRUE(busy);  // the bar stays while its batch runs, even with nothing left
    EXPECT_EQ(busy->busyText, "جارٍ الإضافة إلى قائمة التنزيل… 2 من 5");

    open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
    int runs = 0;
    // Takes over the texts of the three-book case and puts a counting callback in place of the
    // empty one, so the dialog can be compared with the confirmation text checked above.
    DownloadAllBarSpec spec = *three;
    spec.onConfirm = [&] { ++runs; };
    auto* bar = new DownloadAllBar(spec, root.get());
    bar->setGeometry(10, 100, 400, bar->sizeHint().height());
    bar->show();
    QTest::mouseClick(bar, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(dialogText(), "تنزيل كل الكتب\n" + three->confirmText);
    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    navtest::settle();
    EXPECT_EQ(runs, 0);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    navtest::settle();
    QTest::mouseClick(dialogButton("confirm.yes"), Qt::LeftButton);
    settleUntil([&] { return runs == 1; });
    // The same widget is given a busy description, as happens while a batch is running. Its
    // headline changes to the busy text, and a click must no longer open the dialog.
    spec.busy = true;
    bar->setSpec(spec);
    EXPECT_EQ(bar->headline(), spec.busyText);
    QTest::mouseClick(bar, Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(root->nav().isDialogOpen());
    // The bar belongs to root, which outlives this function, while its callback refers to the
    // local counter; deleting it here ends that reference in time.
    delete bar;
}

// Takes one source from idle through downloading to cancelled on its real page, checking that the
// row, the bar and the messages agree, and then reloads the catalogue in two ways by keyboard.
TEST_F(DownloadScreensTest, ASectionListDownloadsRemovesAndRefreshesFromItsRows) {
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
    DownloadSectionBody* body = page->body();
    settleUntil([&] { return body->list()->keys().size() == 4; });
    auto* bar = qobject_cast<DownloadAllBar*>(body->list()->widgetFor("bar"));
    ASSERT_TRUE(bar);
    // Three sources come to 30.0 together. Once one of them is downloading it no longer counts as
    // missing, and the same bar shows two sources and 20.0, so each source accounts for 10.0.
    EXPECT_EQ(bar->spec().subtitle, "3 مصادر · 30.0 ك.ب");
    // Tab reaches the rows; Enter on the first starts its download; the row turns busy in place.
    auto* row = qobject_cast<DownloadListRow*>(body->list()->widgetFor("row:definition_source_1"));
    ASSERT_TRUE(row);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    settleUntil([&] { return row->isBusy(); });
    // The list must update the row it already has. A new widget would lose the keyboard focus that
    // was just set on it.
    EXPECT_EQ(body->list()->widgetFor("row:definition_source_1"), row);
    EXPECT_EQ(snacks(), QStringList{"بدأ تنزيل المصدر"});
    EXPECT_EQ(bar->spec().subtitle, "مصدران · 20.0 ك.ب");
    QTest::mouseClick(row->actionButton(), Qt::LeftButton);
    // Cancelling puts the row in the failed state and not back to idle, which is the state that
    // offers to delete a partial download.
    settleUntil([&] { return row->item().failed; });
    EXPECT_EQ(snacks(), QStringList{"تم إلغاء التنزيل"});
    // F5 on the page reloads the catalogue, as a pull does.
    const int before = service.count("GET", "/v2/source");
    // Counted from the number before the key press, since opening the page has already made a
    // request of its own.
    QTest::keyClick(page->scaffold(), Qt::Key_F5);
    settleUntil([&] { return service.count("GET", "/v2/source") == before + 1; });
    // And Ctrl+R by the key's place, where an Arabic layout types "ق", once that refresh is over.
    settleUntil([&] { return !body->list()->pull()->isRefreshing(); });
    page->scaffold()->setFocus();
    // The event carries the Arabic letter as its key, and only the native code says that it was
    // the physical R key. A shortcut matched by letter alone would miss it.
    testing_support::userKey(page->scaffold(), Qt::Key(0x0642), Qt::ControlModifier, QStringLiteral("ق"),
                             nativeCodeOf(PhysicalKey::r));
    settleUntil([&] { return service.count("GET", "/v2/source") == before + 2; });
    EXPECT_EQ(service.count("GET", "/v2/source"), before + 2);
}

// Follows a catalogue of three books in two types through each way of changing tabs. After each
// change the list and the bar must describe the chosen tab alone.
TEST_F(DownloadScreensTest, BooksFallIntoTabsByTypeThatSwitchByClickKeysAndSwipes) {
    service.on("GET", "/v2/tafsir/books/category", [](const FakeRequest&) {
        // Book 2 is sent before book 1, while the list below expects 1 before 2, so the shown
        // order is not that of the answer. Only book 1 has a size, which gives the bar a total to
        // show in the first tab and none in the second.
        const QJsonArray books{QJsonObject{{"id", 2}, {"name", "Qurtubi"}, {"arabicName", "القرطبي"}, {"type", "tafsir"}},
                               QJsonObject{{"id", 1}, {"name", "Tabari"}, {"arabicName", "الطبري"}, {"type", "tafsir"}, {"size", 2048}},
                               QJsonObject{{"id", 3}, {"name", "Nahw"}, {"arabicName", "إعراب"}, {"type", "3olom"}}};
        return FakeResponse::json(QJsonArray{QJsonObject{{"id", 1}, {"name", "كتب"}, {"books", books}}});
    });
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::books));
    DownloadSectionBody* body = page->body();
    settleUntil([&] { return body->tabLabels().size() == 2; });
    EXPECT_EQ(body->tabLabels(), (QStringList{"تفسير", "علوم"}));
    EXPECT_EQ(body->currentTab(), 0);
    EXPECT_EQ(body->list()->keys(), (QStringList{"bar", "group:0", "row:tafsir_book_1", "row:tafsir_book_2"}));
    // The size 2048 is shown as 2.0 megabytes, so the service's figure is in kilobytes. The book
    // without a size is counted but adds nothing to the total.
    EXPECT_EQ(qobject_cast<DownloadAllBar*>(body->list()->widgetFor("bar"))->spec().subtitle, "كتابان · 2.0 م.ب");
    // In a right-to-left page the left arrow goes forward.
    auto* tabs = body->findChild<DownloadBookTabBar*>();
    ASSERT_TRUE(tabs);
    QTest::keyClick(tabs, Qt::Key_Left);
    EXPECT_EQ(body->currentTab(), 1);
    EXPECT_EQ(body->list()->keys(), (QStringList{"bar", "group:0", "row:tafsir_book_3"}));
    EXPECT_EQ(qobject_cast<DownloadAllBar*>(body->list()->widgetFor("bar"))->spec().subtitle, "كتاب واحد");
    // End goes to the last tab, which is already chosen, so the index must stay at 1.
    QTest::keyClick(tabs, Qt::Key_End);
    EXPECT_EQ(body->currentTab(), 1);
    // A drag to the left goes back a tab; one to the right over a row goes forward and is no tap.
    QWidget* view = body->list()->area()->viewport();
    // The press and the release lie 100 pixels apart, with no move events between them, so the
    // swipe has to be recognised from these two points.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(body->currentTab(), 0);
    QWidget* row = body->list()->widgetFor("row:tafsir_book_1");
    ASSERT_TRUE(row);
    // These points are in the row's own coordinates: 100 pixels to the right and 2 down. The row
    // receives the press first, so the swipe has to win over the row's tap.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(200, 22));
    EXPECT_EQ(body->currentTab(), 1);
    // A tap on the row would have started its download and shown a message, so an empty message
    // list shows that the swipe was not also taken as a tap.
    EXPECT_TRUE(snacks().isEmpty());
    // A new set of tabs starts again at the first.
    body->controller()->bookTabs = QList<DownloadBookTypeTab>{body->controller()->bookTabs.peek().last()};
    navtest::settle();
    EXPECT_EQ(body->tabLabels(), QStringList{"علوم"});
    EXPECT_EQ(body->currentTab(), 0);
}

// Checks that the long list makes its widgets only as they are needed, first few and in the end
// all of them, while the bar knows the full count from the start.
TEST_F(DownloadScreensTest, TheSurahListIsMadeAsItScrolls) {
    const auto ref = everyayahReciters().first().ref();
    auto* page = open<DownloadManagerAudioReciterScreen>("/download-manager/audio-reciter",
                                                         QVariant::fromValue(DownloadAudioReciter{ref, "قارئ", std::nullopt}));
    ASSERT_TRUE(page);
    DownloadScrollList* list = page->body()->list();
    // Without the mushaf's chapters there are no surahs: the list says so.
    settleUntil([&] { return list->keys() == QStringList{"empty:لا توجد سور"}; });

    // A separate controller is made by hand because the page's own one has no chapters. They are
    // handed over before onInit, so that the first load already finds them.
    auto c = std::make_shared<DownloadManagerAudioReciterController>(DownloadAudioReciter{ref, "قارئ", std::nullopt});
    QList<QuranSurah> surahs;
    for (int i = 1; i <= 114; ++i) surahs << QuranSurah{i, QStringLiteral("س%1").arg(i), 5, 1, {}};
    c->useSurahs(surahs);
    c->onInit();
    // The body holds a plain pointer to the controller. The shared pointer is declared first and
    // so destroyed last, which keeps the controller alive as long as the body.
    DownloadReciterSurahsBody body(c.get(), 56);
    body.setLayoutDirection(Qt::RightToLeft);
    body.resize(480, 700);
    body.show();
    settleUntil([&] { return body.list()->madeCount() > 1; });
    // Of 115 entries fewer than 40 may exist at first, a wide margin over what a height of 700
    // shows, so the check does not depend on exact row heights.
    EXPECT_LT(body.list()->madeCount(), 40);
    EXPECT_EQ(qobject_cast<DownloadAllBar*>(body.list()->widgetFor("bar"))->spec().subtitle, "114 سورة");
    QScrollBar* bar = body.list()->area()->verticalScrollBar();
    // Jumps to the end again and again, because making more rows can move the end further down.
    // The limit of 20 passes ends the loop when the list stops growing, and the check below then
    // fails.
    for (int i = 0; i < 20 && body.list()->madeCount() < 115; ++i) {
        bar->setValue(bar->maximum());
        navtest::settle();
    }
    // The 114 surahs and the download-all bar.
    EXPECT_EQ(body.list()->madeCount(), 115);
    c->closeNow();
}

// Saves pictures of the main layouts and dialogs in both themes. Only a few facts are asserted, so
// apart from those the pictures are there to be looked at.
TEST_F(DownloadScreensTest, PicturesOfThePagesInBothThemes) {
    // One of the three catalogue sources is put on the device before any page opens, so the
    // definitions lists show an installed item beside the missing ones.
    installSource(2, "مصدر 2");
    AppTheme::loadFonts();
    AppTheme::instance().install();
    // With no transition time the colours change at once; otherwise a picture taken just after the
    // switch could show a mixture of the two themes. TearDown restores the value.
    AppTheme::instance().transitionMs = 0;
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        const QString suffix = mode == ThemeMode::dark ? "_dark" : "_light";
        resize(800, 700);
        auto* manager = open<DownloadManagerScreen>("/download-manager");
        ASSERT_TRUE(manager);
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "manager_800" + suffix + ".png"));
        resize(1100, 760);
        settleUntil([&] { return manager->view()->pane() && manager->view()->pane()->body()->list()->keys().size() == 4; });
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "manager_1100" + suffix + ".png"));
        // The page's background follows the theme.
        const QColor corner = root->grab().toImage().pixelColor(root->width() / 2, root->height() - 4);
        // The pixel is taken in the middle of the bottom edge, 4 pixels up. A lightness below 128
        // must go with the dark theme and with it alone, so this one comparison checks both passes
        // of the loop.
        EXPECT_EQ(corner.lightness() < 128, mode == ThemeMode::dark);

        resize(1400, 900);
        manager->view()->select(DownloadSection::quranAudio);
        DownloadSectionBody* body = manager->view()->pane()->body();
        const QString first = "reciter:" + everyayahReciters().first().ref().encode();
        settleUntil([&] { return body->list()->widgetFor(first) != nullptr; });
        auto* reciter = body->list()->widgetFor(first);
        QTest::mouseClick(reciter, Qt::LeftButton, {}, reciter->rect().center());
        settleUntil([&] { return body->reciterPane() != nullptr; });
        QList<QuranSurah> surahs;
        for (int i = 1; i <= 114; ++i) surahs << QuranSurah{i, QStringLiteral("الفاتحة %1").arg(i), i + 3, 1, {}};
        // The pane's controller began without chapters, so it is given them and told to load
        // again; handing them over does not by itself run a load in this test.
        body->reciterPane()->controller()->useSurahs(surahs);
        testing_support::runTask(body->reciterPane()->controller()->load());
        // The condition never holds, so this is simply a pause of fixed length that lets the work
        // still running finish before the picture. Its result is ignored on purpose.
        FakeService::waitUntil([] { return false; }, 100);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "recitations_1400" + suffix + ".png"));

        // Rows in every state, on a page of their own.
        resize(560, 900);
        auto* section = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
        settleUntil([&] { return section->body()->list()->keys().size() >= 4; });
        QList<DownloadListItem> rows = {item("s1", 0.375), item("s2", std::nullopt, true), item("s3", std::nullopt, false, true, false, 4096),
                                        item("s4", std::nullopt, false, false, true), item("s5")};
        // The rows are replaced only after the real catalogue has arrived, because a load
        // finishing later could overwrite them.
        section->body()->controller()->items.assignAll(rows);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "rows" + suffix + ".png"));
        auto* installed = qobject_cast<DownloadListRow*>(section->body()->list()->widgetFor("row:s3"));
        ASSERT_TRUE(installed);
        QTest::mouseClick(installed->actionButton(), Qt::LeftButton);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "confirm_remove" + suffix + ".png"));
        QTest::mouseClick(dialogButton("confirm.no"), Qt::LeftButton);
        navtest::settle();
        auto* all = qobject_cast<DownloadAllBar*>(section->body()->list()->widgetFor("bar"));
        ASSERT_TRUE(all);
        QTest::mouseClick(all, Qt::LeftButton);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), "confirm_all" + suffix + ".png"));
        QTest::mouseClick(dialogButton("confirm.no"), Qt::LeftButton);
        navtest::settle();
        // Clears the stack down to "/main", so that the pass for the second theme opens new pages
        // and does not find those of the first.
        navtest::resultOf(root->nav().offAll("/main"));
        navtest::settle();
    }
}

}  // namespace

// A catalogue that cannot be fetched is not "none": the error state with its retry heads the
// section, over what the device holds (an installed source stays listed), and no empty text.
TEST_F(DownloadScreensTest, AFailedCatalogueShowsTheErrorStateAboveWhatIsInstalled) {
    using load_error_testing::ScreenRow;
    // The cast is unchecked and relies on each row of the table opening its page through the
    // section helper below, which gives back that type of screen.
    const auto keysOf = [](QWidget* w) { return static_cast<DownloadManagerSectionScreen*>(w)->body()->list()->keys(); };
    // The list counts as loaded only when it has entries and none of them is an error, a
    // placeholder or the empty line. A list with no keys at all has not loaded yet.
    const auto loaded = [keysOf](QWidget* w) {
        const QStringList keys = keysOf(w);
        for (const QString& k : keys)
            if (k.startsWith("error:") || k.startsWith("skeleton") || k.startsWith("empty:")) return false;
        return !keys.isEmpty();
    };
    // Returns a function that opens the given section when it is called. The section is captured
    // by value because the call comes after this helper has returned.
    const auto section = [this](DownloadSection s) {
        return [this, s]() -> QWidget* {
            navtest::resultOf(root->nav().push("/download-manager/section", QVariant::fromValue(s)));
            navtest::settle();
            return visible<DownloadManagerSectionScreen>();
        };
    };
    // Each row of the table names the request to break, how to open its page, how to make the
    // request answer again, how to tell that content has arrived, and the empty text that goes
    // with that section.
    const auto rows = [&] {
        return std::vector<ScreenRow>{
            ScreenRow{"the definition sources",
                      {{"GET", "/v2/source"}},
                      section(DownloadSection::definitions),
                      [this] { service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(download_test::sources(3)); }); },
                      loaded,
                      {"لا توجد مصادر"}},
            ScreenRow{"the topic indexes",
                      {{"GET", "/v2/topic-index"}},
                      section(DownloadSection::indexes),
                      [this] {
                          // The fixture's default answer for this path is an empty array, which
                          // leads to the empty line. Recovery therefore needs at least one topic,
                          // or the loaded check could not succeed.
                          service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
                              return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "الأول"}}}}});
                          });
                      },
                      loaded,
                      {"لا توجد فهارس"}},
            ScreenRow{"the books",
                      {{"GET", "/v2/tafsir/books/category"}},
                      section(DownloadSection::books),
                      [this] {
                          // For books the sign of success is a tab, and a tab comes from a book's
                          // type, so one typed book is enough. The default empty answer would give
                          // no tab at all.
                          service.on("GET", "/v2/tafsir/books/category", [](const FakeRequest&) {
                              const QJsonArray books{QJsonObject{{"id", 1}, {"name", "Tabari"}, {"arabicName", "الطبري"}, {"type", "tafsir"}}};
                              return FakeResponse::json(QJsonArray{QJsonObject{{"id", 1}, {"name", "كتب"}, {"books", books}}});
                          });
                      },
                      [](QWidget* w) { return !static_cast<DownloadManagerSectionScreen*>(w)->body()->tabLabels().isEmpty(); },
                      {"لا توجد كتب"}},
        };
    };
    // The last function clears up by popping until one page is left and settling after each pop,
    // so that the next row opens on the same stack as the first.
    load_error_testing::runLoadErrorRows(service, rows, [] {}, [this] {
        while (root->nav().stack().size() > 1) {
            root->nav().pop();
            navtest::settle();
        }
    });
}

TEST_F(DownloadScreensTest, UnderAFailedCatalogueWhatIsInstalledStaysListed) {
    // Source 7 is not among the catalogue's three, and the catalogue fails in any case, so its row
    // can only come from what is stored on the device.
    installSource(7, QStringLiteral("لسان العرب"));
    load_error_testing::goDown(service, {{"GET", "/v2/source"}}, load_error_testing::Down::answers503);
    auto* page = open<DownloadManagerSectionScreen>("/download-manager/section", QVariant::fromValue(DownloadSection::definitions));
    ASSERT_TRUE(page);
    DownloadSectionBody* body = page->body();
    // Waits for the error and at least one more entry, since the installed row is what the next
    // check looks for.
    settleUntil([&] { return body->list()->keys().size() > 1 && body->list()->keys().first().startsWith("error:"); });
    EXPECT_TRUE(body->list()->keys().contains("row:definition_source_7")) << body->list()->keys().join('|').toStdString();
    EXPECT_FALSE(body->list()->keys().contains("empty:لا توجد مصادر"));
    // The controller keeps the failure itself and not just the fact of it, so the status the
    // service answered with can still be read.
    EXPECT_EQ(body->controller()->catalogueFailure.peek()->statusCode(), 503);
}

// The error state in a wide manager's pane asks once: showing it neither rebuilds the pane nor
// loads again by itself (only its retry does).
TEST_F(DownloadScreensTest, TheErrorStateInTheManagersPaneAsksOnceUntilItsRetry) {
    // Installed sources give the pane rows to show beneath the error, as it would have on a device
    // that is already in use.
    for (int id : {7, 8, 9}) installSource(id, QStringLiteral("مصدر %1").arg(id));
    load_error_testing::goDown(service, {{"GET", "/v2/source"}}, load_error_testing::Down::unreachable);
    resize(920, 740);
    auto* screen = open<DownloadManagerScreen>("/download-manager");
    ASSERT_TRUE(screen && screen->view()->isWide() && screen->view()->pane());
    settleUntil([&] { return !load_error_testing::shownErrors(screen).isEmpty(); });
    // Taken once the error is showing and compared with itself later, so the check is about
    // further requests and not about how many came before.
    const int asked = service.count("GET", "/v2/source");
    // Another pause of fixed length, long enough for a request started by the error state itself
    // to show up in the count. The error must also still be visible afterwards.
    FakeService::waitUntil([] { return false; }, 1500);
    navtest::settle();
    EXPECT_EQ(service.count("GET", "/v2/source"), asked);
    EXPECT_FALSE(load_error_testing::shownErrors(screen).isEmpty());
}
