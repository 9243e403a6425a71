// The navigation sheet over the shipped database: its wheels open at the reader's place with
// their bounds, a turn of one moves the others, the verse wheel follows the surah, the quick
// input waits 320 ms and dies with the sheet, the band frames the middle row of every wheel, the
// labels share the width as the wheels do, and only "انتقل" moves the reader.
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace mushaf_testing;

namespace {

class NavigationSheetTest : public SheetsTest {
protected:
    void TearDown() override {
        sheet.reset();
        if (navigation) navigation->closeNow();
        SheetsTest::TearDown();
    }
    MushafNavigationSheet& openAt(int page, bool bottom = true) {
        openReaderAt(page);
        navigation = std::make_shared<MushafNavigationController>(quran.get(), shipped->pages, reader.get());
        testing_support::runTask(navigation->prepare());
        sheet = std::make_unique<MushafNavigationSheet>(navigation.get(), bottom);
        sheet->resize(440, sheet->heightForWidth(440));
        sheet->show();
        run(48);
        return *sheet;
    }
    // The four wheels' selections as (juz, surah number, page, verse).
    std::array<int, 4> shown() const {
        return {sheet->juzWheel()->selectedIndex() + 1, navigation->surahs().at(sheet->surahWheel()->selectedIndex()).id,
                sheet->pageWheel()->selectedIndex() + 1, sheet->ayahWheel()->selectedIndex() + 1};
    }
    // A turn by the user: the wheel settles on the item.
    void turn(MushafNavigationWheel* wheel, int index) {
        wheel->picker()->setSelectedIndex(index);
        run(MushafNavigationController::kSyncGuardMs + 20);
    }

    std::shared_ptr<MushafNavigationController> navigation;
    std::unique_ptr<MushafNavigationSheet> sheet;
};

}  // namespace

TEST_F(NavigationSheetTest, TheWheelsOpenAtTheReadersPlaceWithinTheirBounds) {
    openAt(121);
    EXPECT_EQ(shown(), (std::array<int, 4>{7, 5, 121, 78}));
    EXPECT_EQ(sheet->juzWheel()->count(), 30);
    EXPECT_EQ(sheet->surahWheel()->count(), 114);
    EXPECT_EQ(sheet->pageWheel()->count(), 604);
    EXPECT_EQ(sheet->ayahWheel()->count(), 120);  // Al-Ma'idah
    // A wheel cannot be turned past either end.
    const struct {
        MushafNavigationWheel* wheel;
        int asked, lands;
    } cases[] = {{sheet->ayahWheel(), 500, 119}, {sheet->pageWheel(), 900, 603}, {sheet->juzWheel(), -3, 0}};
    for (const auto& c : cases) {
        c.wheel->picker()->setSelectedIndex(c.asked);
        EXPECT_EQ(c.wheel->selectedIndex(), c.lands) << c.wheel->objectName().toStdString();
        run(MushafNavigationController::kSyncGuardMs + 20);
    }
}

TEST_F(NavigationSheetTest, TurningOneWheelMovesTheOthers) {
    openAt(5);
    turn(sheet->juzWheel(), 6);
    EXPECT_EQ(shown(), (std::array<int, 4>{7, 5, 121, 78}));
    turn(sheet->pageWheel(), 200);
    EXPECT_EQ(shown(), (std::array<int, 4>{11, 9, 201, 87}));
    // A new surah: the verse wheel takes its verses and goes back to the first.
    turn(sheet->surahWheel(), 1);
    EXPECT_EQ(sheet->ayahWheel()->count(), 286);
    EXPECT_EQ(shown(), (std::array<int, 4>{1, 2, 2, 1}));
    EXPECT_EQ(sheet->surahWheel()->selectedIndex(), 1);
    // The verse wheel moves page and juz and stays where it was turned.
    turn(sheet->ayahWheel(), 254);
    ASSERT_TRUE(waitFor([&] { return sheet->pageWheel()->selectedIndex() == 41; }));
    EXPECT_EQ(shown(), (std::array<int, 4>{3, 2, 42, 255}));
    EXPECT_EQ(reader->currentPage().peek(), 5);  // nothing moved the reader yet
}

TEST_F(NavigationSheetTest, TheQuickInputWaitsAndNeverOutlivesTheSheet) {
    openAt(1);
    QLineEdit* edit = sheet->quickInput()->lineEdit();
    typeInto(edit, QString::fromUtf8("٢٠١"));
    EXPECT_TRUE(sheet->quickInput()->showsClear());
    run(MushafNavigationSheet::kQuickInputMs - 40);
    EXPECT_EQ(sheet->pageWheel()->selectedIndex(), 0);
    run(200);
    EXPECT_EQ(shown(), (std::array<int, 4>{11, 9, 201, 87}));
    run(MushafNavigationController::kSyncGuardMs);
    edit->clear();
    typeInto(edit, QString::fromUtf8("الكهف"));
    run(MushafNavigationSheet::kQuickInputMs + 120);
    EXPECT_EQ(shown()[1], 18);
    // Typed, then closed at once: nothing arrives afterwards.
    run(MushafNavigationController::kSyncGuardMs);
    typeInto(edit, QStringLiteral("x"));
    edit->clear();
    typeInto(edit, QStringLiteral("50"));
    EXPECT_TRUE(sheet->quickInputPending());
    sheet.reset();
    run(MushafNavigationSheet::kQuickInputMs + 200);
    EXPECT_EQ(navigation->selectedPageIndex.peek() + 1, shipped->chapters[17].page);
    EXPECT_EQ(reader->currentPage().peek(), 1);
}

TEST_F(NavigationSheetTest, TheBandFramesTheMiddleRowAndTheLabelsShareTheWidth) {
    openAt(300);
    const QRectF band = sheet->band()->bandRect();
    EXPECT_EQ(band.height(), MushafSelectionBand::kHeight);
    for (MushafNavigationWheel* wheel : {sheet->juzWheel(), sheet->surahWheel(), sheet->pageWheel(), sheet->ayahWheel()}) {
        platform::WheelPicker* picker = wheel->picker();
        const int selected = picker->selectedIndex();
        auto centreInBand = [&](int i) {
            const std::optional<double> y = picker->itemCenterY(i);
            return y && band.contains(QPointF(band.center().x(), *y + picker->y()));
        };
        EXPECT_TRUE(centreInBand(selected)) << wheel->objectName().toStdString();
        if (selected > 0) { EXPECT_FALSE(centreInBand(selected - 1)); }
        if (selected + 1 < picker->count()) { EXPECT_FALSE(centreInBand(selected + 1)); }
    }
    // Right to left: juz at the right; the surah column twice as wide as each other one.
    const auto labels = sheet->labelsRow()->findChildren<MushafMiniLabel*>();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_GT(labels[0]->x(), labels[1]->x());
    EXPECT_NEAR(labels[1]->width(), 2 * labels[0]->width(), 2);
    EXPECT_NEAR(labels[2]->width(), labels[0]->width(), 2);
    EXPECT_NEAR(sheet->surahWheel()->width(), labels[1]->width(), 2);
    EXPECT_NEAR(sheet->juzWheel()->mapTo(sheet.get(), QPoint()).x(), labels[0]->mapTo(sheet.get(), QPoint()).x(), 2);
}

TEST_F(NavigationSheetTest, OnlyTheGoButtonMovesTheReader) {
    openAt(10);
    turn(sheet->juzWheel(), 29);
    EXPECT_EQ(reader->currentPage().peek(), 10);
    QTest::mouseClick(sheet->goButton(), Qt::LeftButton);
    run(32);
    EXPECT_EQ(reader->currentPage().peek(), 582);
}

TEST_F(NavigationSheetTest, TheLookFollowsTheFormAndTheTransparencyFlag) {
    openAt(1, true);
    EXPECT_TRUE(sheet->hasGrabber());
    EXPECT_EQ(sheet->goButton()->shadows().size(), 1);
    EXPECT_EQ(sheet->goButton()->label(), QString::fromUtf8("انتقل"));
    AppTheme::instance().removeTransparency = true;
    sheet->shell()->refreshSpec();
    EXPECT_TRUE(sheet->goButton()->shadows().isEmpty());
    EXPECT_EQ(sheet->goButton()->spec().accent, sheet->shell()->spec().accent);
    const QImage img = sheet->goButton()->grab().toImage();
    const QPoint middle = sheet->goButton()->barRect().center().toPoint() + QPoint(60, 0);
    EXPECT_EQ(img.pixelColor(middle).rgb(), sheet->goButton()->spec().accent.rgb());
    sheet.reset();
    navigation->closeNow();
    reader->closeNow();
    platform::Registry::instance().remove<MushafController>(QString(), true);
    reader.reset();
    openAt(1, false);
    EXPECT_FALSE(sheet->hasGrabber());
    EXPECT_TRUE(sheet->closeButton()->toolTip().isEmpty());
}
