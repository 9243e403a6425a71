// The index over the shipped surah list: the juz rows and their first pages, the docked panel
// marking the reader's surah and juz and moving the reader in place, the sheet's two forms
// (mover or place picker; bottom sheet or dialog), the surah filter and the list's scrolling.
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "platform/navigation/nav_parts.h"
#include "platform/views/scrolling.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace mushaf_testing;

namespace {

// Drives the index widgets against the shipped chapters and a live reader controller. Tests that
// depend on the reader's page call openReaderAt before they build a widget, then step the manual
// clock with run() so that pending work is done before the checks. The reader's page is the shared
// state: moveReader or a row click changes it, and the docked panel's marks are compared with it.
// Row indexes count from 0 while surah and juz numbers count from 1, so row 17 stands for surah
// 18.
class IndexTest : public SheetsTest {
protected:
    // The panel has no parent, so the caller's unique_ptr owns it. Its close callback captures the
    // fixture, which is why the panel has to be destroyed before the fixture is.
    std::unique_ptr<MushafIndexPanel> dockedPanel(QSize size = {320, 800}) {
        auto panel = std::make_unique<MushafIndexPanel>([this] { ++hides; });
        panel->resize(size);
        panel->show();
        run(48);
        return panel;
    }
    // Returns row indexes in list order, so comparing with a one-element list also proves that no
    // other row is marked.
    static QList<int> highlighted(MushafIndexList* list) {
        QList<int> rows;
        for (int i = 0; i < list->rows().size(); ++i)
            if (list->rows()[i]->highlighted()) rows << i;
        return rows;
    }
    int hides = 0;
};

}  // namespace

TEST_F(IndexTest, JuzRowsNameTheirOrdinalAndFirstPage) {
    openReaderAt(1);
    MushafIndexJuzTab tab(mushafGlass(nullptr), {}, false);
    const auto& rows = tab.list()->rows();
    // An ASSERT rather than an EXPECT, because the fixed indexes below would run past a shorter
    // list.
    ASSERT_EQ(rows.size(), 30);
    // The pages cannot be computed from a fixed step: 20 pages per juz from page 2 fits juz 2
    // (22), 21 (402) and 30 (582), but would give 122 for juz 7 and 202 for juz 11, which start at
    // 121 and 201. Juz 11 and 21 also cover the compound ordinals.
    const struct {
        int juz;
        int page;
        const char* title;
    } cases[] = {{1, 1, "الجزء الأول"}, {2, 22, "الجزء الثاني"}, {7, 121, "الجزء السابع"}, {11, 201, "الجزء الحادي عشر"},
                 {21, 402, "الجزء الحادي والعشرون"}, {30, 582, "الجزء الثلاثون"}};
    for (const auto& c : cases) {
        const MushafIndexRowData& d = rows[c.juz - 1]->data();
        EXPECT_EQ(d.page, c.page) << c.juz;
        EXPECT_EQ(d.title, QString::fromUtf8(c.title)) << c.juz;
        EXPECT_EQ(d.trailingTop, QString::fromUtf8("ص ") + QString::number(c.page));
    }
    for (int i = 0; i < 30; ++i) {
        // Dividers only separate rows, so the last one, index 29, has none.
        EXPECT_EQ(rows[i]->hasDivider(), i < 29) << i;
        EXPECT_EQ(rows[i]->height(), MushafIndexRow::kHeight);
        EXPECT_FALSE(rows[i]->highlighted());  // the sheet form marks nothing
    }
}

TEST_F(IndexTest, SurahRowsDrawTheirNameGlyphsOrFallBackToTheName) {
    ASSERT_EQ(shipped->chapters.size(), 114);
    const MushafIndexRowData cave = MushafIndexRowData::ofSurah(shipped->chapters[17]);
    EXPECT_EQ(cave.page, shipped->chapters[17].page);
    // The verse count agrees with its number: 110 takes the plural of its last ten.
    const std::pair<int, const char*> counts[] = {{0, "7 آيات"}, {1, "286 آية"}, {17, "110 آيات"}, {107, "3 آيات"}};
    // Arabic picks the noun by the last two digits: 286 ends in 86 and takes the singular, while
    // 7, 3 and 110 take the plural.
    for (const auto& [index, text] : counts)
        EXPECT_EQ(MushafIndexRowData::ofSurah(shipped->chapters[index]).trailingBottom, QString::fromUtf8(text)) << index;
    MushafIndexRow withGlyphs(mushafGlass(nullptr), cave, true, {});
    EXPECT_TRUE(withGlyphs.drawsNameGlyphs());
    QuranSurah blank = shipped->chapters[17];
    // Spaces rather than an empty string: a ligature of blanks alone must also count as missing.
    // The change is made on a copy, so the shared chapter list stays intact.
    blank.ligature = QStringLiteral("   ");
    const MushafIndexRowData fallback = MushafIndexRowData::ofSurah(blank);
    MushafIndexRow plain(mushafGlass(nullptr), fallback, false, {});
    EXPECT_FALSE(plain.drawsNameGlyphs());
    EXPECT_EQ(fallback.title, QString::fromUtf8("سورة ") + blank.name);
}

TEST_F(IndexTest, TheDockedPanelMarksTheJuzAndSurahOfTheReadersPage) {
    openReaderAt(1);
    auto panel = dockedPanel();
    MushafIndexJuzTab* juz = panel->body()->juz();
    MushafIndexSurahsTab* surahs = panel->body()->surahs();
    // The pairs 120/121 and 200/201 straddle a juz boundary inside one surah: the juz goes from 6
    // to 7 and from 10 to 11 while the surah stays 5 and 9. This shows that the two marks are
    // worked out independently.
    const struct {
        int page;
        int juz;
        int surah;
    } cases[] = {{120, 6, 5}, {121, 7, 5}, {200, 10, 9}, {201, 11, 9}, {1, 1, 1}, {604, 30, 114}, {293, 15, 18}};
    for (const auto& c : cases) {
        moveReader(c.page);
        EXPECT_EQ(juz->currentJuz(), c.juz) << c.page;
        EXPECT_EQ(highlighted(juz->list()), QList<int>{c.juz - 1}) << c.page;
        // Stops the test when there is no current surah, since the next line dereferences the
        // optional. The value is an index into chapters, not a surah number.
        ASSERT_TRUE(surahs->currentSurah()) << c.page;
        EXPECT_EQ(shipped->chapters[*surahs->currentSurah()].id, c.surah) << c.page;
        EXPECT_EQ(highlighted(surahs->list()), QList<int>{c.surah - 1}) << c.page;
    }
}

TEST_F(IndexTest, ATapInTheDockedPanelMovesTheReaderAndThePanelStays) {
    openReaderAt(10);
    auto panel = dockedPanel();
    MushafIndexSurahsTab* surahs = panel->body()->surahs();
    surahs->list()->rows()[35]->click();  // Ya-Sin
    run(32);
    EXPECT_EQ(reader->currentPage().peek(), shipped->chapters[35].page);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(highlighted(surahs->list()), QList<int>{35});
    panel->body()->showTab(1);
    // Row 6 is juz 7, whose first page is 121.
    panel->body()->juz()->list()->rows()[6]->click();
    run(32);
    EXPECT_EQ(reader->currentPage().peek(), 121);
    EXPECT_EQ(highlighted(panel->body()->juz()->list()), QList<int>{6});
    // Its own controls: the drawer from the menu, the close callback from the collapse button.
    int drawers = 0;
    setMushafDrawerOpener([&] { ++drawers; });
    QTest::mouseClick(panel->findChild<QAbstractButton*>(QStringLiteral("index.menu")), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<QAbstractButton*>(QStringLiteral("index.hide")), Qt::LeftButton);
    // The opener is set outside the fixture and holds a reference to the local counter, so it is
    // cleared before that counter goes out of scope.
    setMushafDrawerOpener({});
    EXPECT_EQ(drawers, 1);
    // Exactly one call also shows that the row taps above did not ask the panel to close.
    EXPECT_EQ(hides, 1);
}

TEST_F(IndexTest, TheSheetFormsOfferTheirOwnControlsAndMarkNothing) {
    openReaderAt(293);
    // The presentation decides between grabber and close button: only the bottom sheet has the
    // grabber. The menu depends on the mode instead and is absent from a picker, however it is
    // presented.
    const struct {
        bool picker;
        AppSheetPresentation presentation;
        bool grabber, close, menu;
    } cases[] = {{false, AppSheetPresentation::bottom, true, false, true},
                 {false, AppSheetPresentation::dialog, false, true, true},
                 {true, AppSheetPresentation::endPanel, false, true, false},
                 {true, AppSheetPresentation::bottom, true, false, false}};
    for (const auto& c : cases) {
        // Declared before the sheet, so that the list captured by reference outlives the
        // callback's holder.
        QList<int> picked;
        std::function<void(int)> onSelect;
        // Left empty for the mover cases: an empty callback is what makes the sheet move the
        // reader itself.
        if (c.picker) onSelect = [&picked](int page) { picked << page; };
        MushafIndexSheet sheet(onSelect, c.presentation);
        sheet.resize(400, 700);
        sheet.show();
        run(32);
        MushafIndexBody* body = sheet.body();
        EXPECT_EQ(body->hasGrabber(), c.grabber);
        EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("index.close")) != nullptr, c.close);
        EXPECT_EQ(sheet.findChild<QAbstractButton*>(QStringLiteral("index.menu")) != nullptr, c.menu);
        EXPECT_TRUE(highlighted(body->surahs()->list()).isEmpty());
        EXPECT_TRUE(highlighted(body->juz()->list()).isEmpty());
        body->surahs()->list()->rows()[1]->click();
        run(16);
        if (c.picker) {
            EXPECT_EQ(picked, QList<int>{shipped->chapters[1].page});
            EXPECT_EQ(reader->currentPage().peek(), 293);  // a picker leaves the reader alone
        } else {
            EXPECT_EQ(reader->currentPage().peek(), shipped->chapters[1].page);
            // Puts the reader back, so that the next case again starts from a page other than the
            // tapped surah's.
            moveReader(293);
        }
    }
}

TEST_F(IndexTest, TheFilterFoldsTheNameAndTheFirstScrollHappensOnce) {
    openReaderAt(293);
    MushafIndexSheet sheet({}, AppSheetPresentation::dialog);
    sheet.resize(400, 700);
    sheet.show();
    run(48);
    MushafIndexSurahsTab* tab = sheet.body()->surahs();
    MushafIndexList* list = tab->list();
    // Opened at the surah of the reader's page, as far as the list can scroll.
    const int first = std::min(list->rowTop(17), list->maxOffset());
    EXPECT_EQ(list->offset(), first);
    // Moves away from the opening position; otherwise the last check could not tell a repeated
    // first scroll from an untouched offset.
    list->jumpTo(0);
    // The first two spellings differ only in the hamza on the alef, and the third carries a vowel
    // mark; both differences must be ignored. The last matches nothing and must give an empty
    // list.
    const struct {
        const char* typed;
        QList<int> surahs;
    } cases[] = {{"إبراهيم", {14}}, {"ابراهيم", {14}}, {"الكَهف", {18}}, {"الأنفال", {8}}, {"zz", {}}};
    for (const auto& c : cases) {
        // Typing inserts into whatever the field holds, so the previous query is removed first.
        tab->searchField()->lineEdit()->clear();
        typeInto(tab->searchField()->lineEdit(), QString::fromUtf8(c.typed));
        QList<int> ids;
        for (const QuranSurah& s : tab->shown()) ids << s.id;
        EXPECT_EQ(ids, c.surahs) << c.typed;
        EXPECT_TRUE(tab->searchField()->showsClear());
    }
    QTest::mouseClick(tab->searchField()->clearButton(), Qt::LeftButton);
    run(48);
    EXPECT_EQ(tab->shown().size(), 114);
    EXPECT_FALSE(tab->searchField()->showsClear());
    EXPECT_EQ(list->offset(), 0);  // the list is rebuilt; the first scroll does not run again
}

TEST_F(IndexTest, TheDockedSurahListScrollsOnlyWhenTheMarkedRowLeavesTheView) {
    openReaderAt(1);
    auto panel = dockedPanel({320, 600});
    MushafIndexList* list = panel->body()->surahs()->list();
    run(48);
    EXPECT_EQ(list->offset(), 0);
    moveReader(2);  // Al-Baqarah: already in view, nothing moves
    // A long wait even though no scroll is expected, so that a late or gradual one would show.
    run(400);
    EXPECT_EQ(list->offset(), 0);
    moveReader(582);  // An-Naba, far below
    run(400);
    const int row = 77, top = list->rowTop(row);
    EXPECT_GE(top, list->offset());
    EXPECT_LE(top + MushafIndexRow::kHeight, list->offset() + list->viewportHeight());
    // A row brought into view lands in the middle: half of the height left over by the row lies
    // above it. With a view of 500 and a row of 60, for example, the offset would be the row's top
    // minus 220. The tolerance absorbs rounding.
    EXPECT_NEAR(list->offset(), top - (list->viewportHeight() - MushafIndexRow::kHeight) / 2, 2);
}

// The navigator sits inside a host window, as in the app: a drag of the bottom sheet refits the
// sheet's surface to the navigator's bottom edge and leaves the navigator where it is.
TEST_F(IndexTest, TheBottomSheetFollowsItsDragInsideTheNavigator) {
    QWidget host;
    host.resize(520, 900);
    auto* root = new platform::NavRoot(&host);
    // The offset of 10 and 40 keeps host coordinates apart from the navigator's own, so mixing
    // them up would fail the checks below.
    root->setGeometry(10, 40, 480, 800);
    root->nav().setAnimationsEnabled(false);
    root->nav().setRoutes({navtest::page("/main")});
    auto opened = navtest::resultOf(root->nav().offAll("/main"));
    host.show();
    navtest::settle();
    auto shown = MushafIndexSheet::present({});
    Q_UNUSED(shown);
    navtest::settle();
    ASSERT_TRUE(root->nav().isBottomSheetOpen.peek());
    auto* drag = root->findChild<platform::DraggableSheet*>();
    ASSERT_TRUE(drag);
    QWidget* surface = root->nav().surfaceOf(root->nav().current().id);
    ASSERT_TRUE(surface);
    // Both ends of the drag range are tried, since the surface must stay on the bottom edge at its
    // tallest and its shortest.
    for (double extent : {drag->maxExtent(), drag->minExtent()}) {
        drag->setExtent(extent);
        navtest::settle();
        EXPECT_EQ(root->geometry(), QRect(10, 40, 480, 800)) << extent;
        // Compared in the navigator's own coordinates, where QRect::bottom() for a height of 800
        // is 799.
        EXPECT_EQ(surface->geometry().bottom(), root->rect().bottom()) << extent;
    }
    root->nav().pop();
    navtest::settle();
}
