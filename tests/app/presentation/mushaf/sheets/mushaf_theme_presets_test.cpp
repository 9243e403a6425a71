// The presets row and the theme actions: the themes of the appearance in force and a new-theme
// card, the check mark on the theme in force (moving after a tap), the copy button and a long
// press opening the same actions, and what those actions offer for built-in and own themes.
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_presets_row.h"

#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_editor.sheet.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_themes_fixture.h"
#include "tests/support/async.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace app;
using namespace mushaf_testing;

namespace {

// Tests the row of theme cards and the actions sheet that opens from a card. row() builds the
// widget on its first use, so themes made before that call are there when it opens, while themes
// made later must appear in a row already on screen. The small helpers read the cards and the open
// sheet afresh at each call, because both can change between two checks. Clicks act on the real
// widgets, and the results are read from the colour service, the store and the sheet shown.
class PresetsRowTest : public ThemesTest {
protected:
    MushafThemePresetsRow& row() {
        if (!row_) {
            row_ = std::make_unique<MushafThemePresetsRow>(mushafGlass(nullptr), colors);
            // A width of 700 is this fixture's usual size. The scrolling test builds its own row
            // at 300 instead.
            row_->resize(700, row_->sizeHint().height());
            row_->show();
            run(16);
        }
        return *row_;
    }
    QStringList ids() {
        QStringList out;
        for (auto* c : row().cards()) out << c->preset().id;
        return out;
    }
    QStringList selected() {
        QStringList out;
        for (auto* c : row().cards())
            if (c->selected()) out << c->preset().id;
        return out;
    }
    MushafPresetCard* card(const QString& id) {
        for (auto* c : row().cards())
            if (c->preset().id == id) return c;
        return nullptr;
    }
    QStringList actionTitles() {
        QStringList out;
        // With no actions sheet open the list is empty rather than an error. The cast is unchecked
        // and relies on each row of the sheet being a MushafRowBase.
        if (auto* sheet = shown<MushafThemeActionsSheet>())
            for (auto* r : sheet->rows()) out << static_cast<MushafRowBase*>(r)->title();
        return out;
    }
    void TearDown() override {
        // The row holds a pointer to the colour service, so it is destroyed before the base
        // fixture tears its own state down.
        row_.reset();
        ThemesTest::TearDown();
    }
    std::unique_ptr<MushafThemePresetsRow> row_;
};

}  // namespace

TEST_F(PresetsRowTest, TheLightRowHoldsTheLightPresetsAndTheNewCard) {
    EXPECT_EQ(ids(), (QStringList{"mint", "blue", "sepia", "pink", "lavender", "white"}));
    ASSERT_NE(row().newThemeCard(), nullptr);
    // A custom theme drafted from a dark preset belongs to the dark appearance, so the light row
    // must stay at its six cards. The one drafted from a light preset then makes seven and comes
    // last.
    testing_support::runTask(colors->createCustomTheme(
        MushafColorConfigService::draftFromPreset(mushafPresetById("black", MushafBrightness::dark))));
    run(16);
    EXPECT_EQ(ids(), (QStringList{"mint", "blue", "sepia", "pink", "lavender", "white"}));
    const auto mine = testing_support::runTask(colors->createCustomTheme(customOf("blue", "سمتي")));
    run(16);
    EXPECT_EQ(ids().size(), 7);
    EXPECT_EQ(ids().last(), mine.preset.id);
}

TEST_F(PresetsRowTest, OnlyTheThemeInForceCarriesTheCheckAndItMovesOnATap) {
    EXPECT_EQ(selected(), QStringList{"mint"});
    QTest::mouseClick(card("pink"), Qt::LeftButton);
    // Long enough for the check mark's animation to finish. The selection values below must have
    // reached exactly 1 and 0, not something in between.
    run(200);
    EXPECT_EQ(stored("mushaf_theme_light"), "pink");
    EXPECT_EQ(colors->pageTheme().preset.id, "pink");
    EXPECT_EQ(selected(), QStringList{"pink"});
    EXPECT_DOUBLE_EQ(card("pink")->selection(), 1.0);
    EXPECT_DOUBLE_EQ(card("mint")->selection(), 0.0);
}

TEST_F(PresetsRowTest, TheCopyButtonALongPressAndARightClickOpenTheSameActions) {
    QTest::mouseClick(card("blue")->copyButton(), Qt::LeftButton);
    run(48);
    ASSERT_NE(shown<MushafThemeActionsSheet>(), nullptr);
    EXPECT_EQ(actionTitles(), QStringList{"نسخ وتعديل"});
    nav().pop();
    run(48);
    // The first sheet must really be gone, or the check after the long press could find it and
    // pass without a new one opening.
    ASSERT_EQ(shown<MushafThemeActionsSheet>(), nullptr);

    MushafPresetCard* blue = card("blue");
    QTest::mousePress(blue, Qt::LeftButton, {}, blue->rect().center());
    // Holds the button 32 past the long press limit. The release that follows must then not be
    // taken as a tap, which would put the blue theme in force.
    run(MushafPresetCard::kLongPressMs + 32);
    QTest::mouseRelease(blue, Qt::LeftButton, {}, blue->rect().center());
    run(48);
    ASSERT_NE(shown<MushafThemeActionsSheet>(), nullptr);
    // The long press was no tap: the theme in force stays.
    EXPECT_EQ(colors->pageTheme().preset.id, "mint");
    nav().pop();
    run(48);

    QContextMenuEvent menu(QContextMenuEvent::Mouse, blue->rect().center(), blue->mapToGlobal(blue->rect().center()));
    // The event is sent straight to the card, with the same point given in the card's and the
    // screen's coordinates.
    QApplication::sendEvent(blue, &menu);
    run(48);
    EXPECT_NE(shown<MushafThemeActionsSheet>(), nullptr);
}

TEST_F(PresetsRowTest, ActionsOfABuiltInAndOfAnOwnTheme) {
    {
        MushafThemeActionsSheet sheet(mushafPresetById("sepia", MushafBrightness::light));
        EXPECT_FALSE(sheet.isCustom());
        ASSERT_EQ(sheet.rows().size(), 1);
        auto* copy = static_cast<MushafRowBase*>(sheet.rows()[0]);
        EXPECT_EQ(copy->title(), "نسخ وتعديل");
        EXPECT_EQ(copy->subtitle(), "السمات الجاهزة لا تُعدَّل؛ تُنسخ إلى سمة خاصة بك");
    }
    const auto mine = testing_support::runTask(colors->createCustomTheme(customOf("sepia", "سمتي")));
    MushafThemeActionsSheet sheet(mine.preset);
    EXPECT_TRUE(sheet.isCustom());
    QStringList titles;
    for (auto* r : sheet.rows()) titles << static_cast<MushafRowBase*>(r)->title();
    // The order counts as well as the titles, because the next test clicks row 0 to edit and row 1
    // to copy.
    EXPECT_EQ(titles, (QStringList{"تعديل", "نسخ وتعديل", "حذف"}));
    EXPECT_EQ(static_cast<MushafRowBase*>(sheet.rows()[1])->subtitle(), "نسخة جديدة بنفس الألوان");
}

TEST_F(PresetsRowTest, CopyingOpensTheEditorOnACopyAndEditOpensTheStoredTheme) {
    const auto mine = testing_support::runTask(colors->createCustomTheme(customOf("sepia", "سمتي")));
    run(16);
    QTest::mouseClick(card(mine.preset.id)->copyButton(), Qt::LeftButton);
    run(48);
    ASSERT_EQ(actionTitles().size(), 3);
    // Row 1 is the copy action. It must close the actions sheet and open the editor on a new
    // theme, with the stored one left as it was.
    QTest::mouseClick(shown<MushafThemeActionsSheet>()->rows()[1], Qt::LeftButton);
    run(64);
    EXPECT_EQ(shown<MushafThemeActionsSheet>(), nullptr);
    auto* editor = shown<MushafThemeEditorSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isNew());
    EXPECT_EQ(editor->nameField()->text(), "سمتي (نسخة)");
    closeMushafPlayerSheet(editor);
    run(48);

    QTest::mouseClick(card(mine.preset.id)->copyButton(), Qt::LeftButton);
    run(48);
    QTest::mouseClick(shown<MushafThemeActionsSheet>()->rows()[0], Qt::LeftButton);
    run(64);
    editor = shown<MushafThemeEditorSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isNew());
    // Editing starts from the stored theme itself, so the draft must equal it in full, id
    // included.
    EXPECT_EQ(editor->draft(), mine);
}

TEST_F(PresetsRowTest, TheNewThemeCardOpensTheEditorNamedMine) {
    QTest::mouseClick(row().newThemeCard(), Qt::LeftButton);
    run(64);
    auto* editor = shown<MushafThemeEditorSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->text(), "سمتي");
    // The new card starts from the default light preset: its colours are compared here, while the
    // name is the editor's own.
    EXPECT_EQ(editor->draft().preset.colors, mushafDefaultPreset(MushafBrightness::light).colors);
}

TEST_F(PresetsRowTest, ALongNameEndsInAnEllipsis) {
    const auto mine = testing_support::runTask(
        colors->createCustomTheme(customOf("sepia", "سمة بنية طويلة الاسم جدا للقراءة الليلية")));
    run(16);
    // The shown name is the shortened text on the card. The theme keeps its full name, so the two
    // must differ and the shown one must end in the ellipsis character.
    const QString name = card(mine.preset.id)->shownName();
    EXPECT_NE(name, mine.preset.nameAr);
    EXPECT_TRUE(name.endsWith(QChar(0x2026)));
}

TEST_F(PresetsRowTest, TheThemeInForceIsScrolledIntoViewWhenTheRowOpens) {
    const auto mine = testing_support::runTask(colors->createCustomTheme(customOf("sepia", "سمتي")));
    // Built here and not through row(), as it has to be narrow and the theme has to exist first. A
    // theme just made is the one in force and stands last, so at a width of 300 the row must
    // scroll to show it.
    row_ = std::make_unique<MushafThemePresetsRow>(mushafGlass(nullptr), colors);
    row_->resize(300, row_->sizeHint().height());
    row_->show();
    run(32);
    MushafPresetCard* selectedCard = card(mine.preset.id);
    ASSERT_NE(selectedCard, nullptr);
    // The card's rectangle is moved into the viewport's coordinates. contains() then asks for the
    // whole card to be inside, so one cut off at the edge fails.
    const QRect inView = QRect(selectedCard->mapTo(row().scrollArea()->viewport(), QPoint()), selectedCard->size());
    EXPECT_TRUE(row().scrollArea()->viewport()->rect().contains(inView))
        << inView.x() << "," << inView.width() << " in " << row().scrollArea()->viewport()->width() << " bar "
        << row().scrollArea()->horizontalScrollBar()->value() << "/" << row().scrollArea()->horizontalScrollBar()->maximum()
        << " card x " << selectedCard->x();
}
