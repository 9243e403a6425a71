// The reader's search overlay over the shipped database: the hint for one letter, surahs and
// verse groups for a query, groups open only when few and remembered once closed, the clear
// button, result taps that close the search and move the reader, and the layers that slide in
// and out with the search and close on a tap of the scrim.
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace mushaf_testing;

namespace {

class SearchOverlayTest : public SheetsTest {
protected:
    void SetUp() override {
        SheetsTest::SetUp();
        openReaderAt(1);
        search = std::make_shared<MushafSearchController>(quran.get(), shipped->pages);
        area = std::make_unique<QWidget>();
        area->resize(800, 1000);
        overlay = new MushafSearchOverlay(area.get(), search.get());
        area->show();
        run(16);
    }
    void TearDown() override {
        area.reset();
        search->closeNow();
        SheetsTest::TearDown();
    }
    MushafSearchPanel* panel() const { return overlay->panel(); }
    void type(const QString& text) {
        QLineEdit* edit = panel()->queryField()->lineEdit();
        edit->clear();
        search->onSearchTextChanged(QString());
        typeInto(edit, text);
    }
    // Types and waits out the debounce and the database.
    void searchFor(const QString& text) {
        // The previous answer goes first, so that only the new one counts.
        testing_support::runTask(search->searchAyahs(QString(), false, search->searchMode()));
        const int before = search->searchesStarted();
        type(text);
        run(MushafSearchController::kDebounceMs + 20);
        ASSERT_TRUE(waitFor([&] { return search->searchesStarted() > before && !panel()->groups().isEmpty(); }))
            << text.toStdString();
    }
    QStringList surahNames() {
        QStringList names;
        for (auto* row : panel()->surahRows()) names << row->surah().name;
        return names;
    }

    std::shared_ptr<MushafSearchController> search;
    std::unique_ptr<QWidget> area;
    MushafSearchOverlay* overlay = nullptr;
};

}  // namespace

TEST_F(SearchOverlayTest, OneLetterAsksForMoreAndASecondStartsBothSearches) {
    search->open();
    type(QString::fromUtf8("ي"));
    run(MushafSearchController::kDebounceMs + 20);
    EXPECT_EQ(panel()->emptyLines(), QStringList{QString::fromUtf8("اكتب حرفين أو أكثر للبحث")});
    EXPECT_TRUE(panel()->surahRows().isEmpty());
    EXPECT_TRUE(panel()->groups().isEmpty());
    typeInto(panel()->queryField()->lineEdit(), QString::fromUtf8("س"));
    EXPECT_EQ(surahNames(), QStringList{QString::fromUtf8("يس")});
    EXPECT_TRUE(panel()->queryField()->showsClear());
}

TEST_F(SearchOverlayTest, TheLeadingWordIsLeftOutOfTheSurahMatch) {
    search->open();
    type(QString::fromUtf8("سورة البقرة"));
    EXPECT_TRUE(surahNames().contains(QString::fromUtf8("البقرة")));
    type(QString::fromUtf8("ال"));
    // More than three names begin with it: the first three in surah order.
    EXPECT_EQ(surahNames().size(), 3);
    EXPECT_EQ(panel()->surahRows().first()->surah().id, 1);
    EXPECT_EQ(panel()->surahRows().first()->subtitle(), QString::fromUtf8("الصفحة 1 • 7 آيات"));
}

TEST_F(SearchOverlayTest, GroupsOpenOnlyWhenFewAndStayClosedOnceClosed) {
    search->open();
    searchFor(QString::fromUtf8("الصمد"));
    auto groups = panel()->groups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(groups[0]->isOpen());
    EXPECT_EQ(groups[0]->cards().size(), 1);
    QTest::mouseClick(groups[0]->header(), Qt::LeftButton);
    EXPECT_FALSE(groups[0]->isOpen());
    // A rebuild of the same answer keeps the user's choice.
    search->setSearchModeIndex(0);
    ASSERT_TRUE(waitFor([&] { return search->searchesStarted() >= 2 && !panel()->groups().isEmpty(); }));
    run(64);
    EXPECT_FALSE(panel()->groups()[0]->isOpen());

    searchFor(QString::fromUtf8("العالمين"));
    groups = panel()->groups();
    ASSERT_GE(groups.size(), 4);
    int verses = 0;
    for (auto* g : groups) {
        EXPECT_FALSE(g->isOpen()) << g->name().toStdString();
        EXPECT_TRUE(g->cards().isEmpty());  // built only once opened
        verses += g->verseCount();
    }
    EXPECT_EQ(verses, search->resultCount.peek());
    EXPECT_EQ(groups[0]->name(), QString::fromUtf8("الفاتحة"));
}

TEST_F(SearchOverlayTest, TheClearButtonEmptiesTheSurahsAtOnceAndTheVersesLater) {
    search->open();
    searchFor(QString::fromUtf8("الكهف"));
    EXPECT_FALSE(panel()->surahRows().isEmpty());
    QTest::mouseClick(panel()->queryField()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(panel()->queryField()->lineEdit()->text().isEmpty());
    EXPECT_TRUE(panel()->surahRows().isEmpty());
    EXPECT_FALSE(panel()->groups().isEmpty());
    run(MushafSearchController::kDebounceMs + 20);
    EXPECT_TRUE(panel()->groups().isEmpty());
    EXPECT_EQ(panel()->emptyLines().size(), 1);
}

TEST_F(SearchOverlayTest, AResultTapClosesTheSearchAndMovesTheReader) {
    search->open();
    searchFor(QString::fromUtf8("قسورة"));
    auto groups = panel()->groups();
    ASSERT_EQ(groups.size(), 1);
    auto* card = qobject_cast<AyahCard*>(groups[0]->cards().value(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->settings().ayah.verseKey, QStringLiteral("74:51"));
    // The card goes with the closing search: read its page first.
    const int versePage = card->settings().ayah.page;
    EXPECT_EQ(versePage, 577);
    card->settings().onTap();
    run(32);
    EXPECT_FALSE(search->isOpen.peek());
    EXPECT_TRUE(waitFor([&] { return reader->currentPage().peek() == versePage; }));

    search->open();
    type(QString::fromUtf8("مريم"));
    ASSERT_EQ(panel()->surahRows().size(), 1);
    panel()->surahRows()[0]->click();
    EXPECT_FALSE(search->isOpen.peek());
    run(32);
    EXPECT_EQ(reader->currentPage().peek(), shipped->chapters[18].page);
    // The query and its options wait for the next opening.
    search->open();
    run(16);
    EXPECT_EQ(panel()->queryField()->text(), QString::fromUtf8("مريم"));
}

TEST_F(SearchOverlayTest, TheLayersSlideWithTheSearchAndTheScrimCloses) {
    EXPECT_FALSE(overlay->isVisible());
    search->open();
    run(16);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_LT(overlay->shownProgress(), 1.0);  // sliding in
    run(MushafSearchOverlay::kSettleMs + 40);
    EXPECT_DOUBLE_EQ(overlay->shownProgress(), 1.0);
    EXPECT_EQ(panel()->y(), 0);
    EXPECT_EQ(panel()->width(), MushafSearchPanel::kMaxWidth);
    EXPECT_EQ(panel()->x(), (800 - MushafSearchPanel::kMaxWidth) / 2);
    EXPECT_NEAR(overlay->scrimColor().alphaF(), MushafSearchOverlay::kScrimAlpha, 0.01);
    search->close();
    run(MushafSearchOverlay::kSettleMs + 40);
    EXPECT_FALSE(overlay->isVisible());
    // A pull follows the finger without a slide of its own.
    for (double f : {0.1, 0.3, 0.5}) search->dragUpdate(f);
    EXPECT_DOUBLE_EQ(overlay->shownProgress(), 0.5);
    EXPECT_EQ(panel()->y(), -40);
    search->dragEnd(true);
    run(MushafSearchOverlay::kSettleMs + 40);
    EXPECT_DOUBLE_EQ(overlay->shownProgress(), 1.0);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, 500));  // beside the panel
    EXPECT_FALSE(search->isOpen.peek());
    run(MushafSearchOverlay::kSettleMs + 40);
    EXPECT_FALSE(overlay->isVisible());
    // Without transparency the scrim hides the page entirely.
    AppTheme::instance().removeTransparency = true;
    overlay->refreshSpec();
    search->open();
    run(MushafSearchOverlay::kSettleMs + 40);
    EXPECT_EQ(overlay->scrimColor().alpha(), 255);
}
