// The theme editor over the shipped mushaf: free names for new themes, a working copy that
// changes one slot or the header style at a time, the save with its trimmed name, its messages
// and the overrides it clears, a failing store that keeps the sheet, deletion that closes only
// the editor, and the preview's end mark (the page-1 glyph, or ٢ without the font).
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_editor.sheet.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_preview.widget.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_themes_fixture.h"
#include "tests/support/async.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using namespace mushaf_testing;

namespace {

// Works the theme editor through its own widgets and checks the result in the draft, the colour
// service, the store and the snack bar. openNew and openExisting start the sheet, run some frames
// and return the sheet shown, or null if there is none, so callers check the pointer first. Edits
// stay in the sheet's draft until save() clicks the save action, and that is when the store may
// change. ThemesTest supplies the service, the store and the colour picker's answers.
class ThemeEditorTest : public ThemesTest {
protected:
    MushafThemeEditorSheet* openNew(const char* presetId, std::optional<QString> name = std::nullopt,
                                    MushafBrightness b = MushafBrightness::light) {
        // The returned value is deliberately not waited on, because the helper has to come back
        // while the sheet is still open.
        auto opening = MushafThemeEditorSheet::showForNew(mushafPresetById(QString::fromLatin1(presetId), b), name);
        Q_UNUSED(opening);
        run(48);
        return shown<MushafThemeEditorSheet>();
    }
    MushafThemeEditorSheet* openExisting(const MushafCustomTheme& theme) {
        auto opening = MushafThemeEditorSheet::showForExisting(theme);
        Q_UNUSED(opening);
        run(48);
        return shown<MushafThemeEditorSheet>();
    }
    // A custom theme made and opened in the editor, and its delete question asked (null when
    // either did not show).
    MushafConfirmDeleteDialog* askToDeleteAMadeTheme(MushafThemeEditorSheet*& editor) {
        const auto made = testing_support::runTask(colors->createCustomTheme(customOf("blue", "أ")));
        // Set through the reference before either check, so a caller that gets a null dialog can
        // still tell whether the editor opened.
        editor = openExisting(made);
        if (!editor) return nullptr;
        QTest::mouseClick(editor->deleteRow(), Qt::LeftButton);
        run(32);
        return shown<MushafConfirmDeleteDialog>();
    }
    void save(MushafThemeEditorSheet* editor) {
        // Old messages are cleared first, so whatever snack() reads afterwards was raised by this
        // save.
        nav().clearSnackBars();
        QTest::mouseClick(editor->saveAction(), Qt::LeftButton);
        run(48);
    }
};

}  // namespace

TEST_F(ThemeEditorTest, NewThemesGetTheFirstFreeName) {
    struct Case {
        const char* name;
        QStringList stored;
        QString asked;
        QString expected;
    };
    const Case cases[] = {
        {"free", {}, "سمتي", "سمتي"},
        {"taken once", {"سمتي"}, "سمتي", "سمتي 2"},
        {"taken twice", {"سمتي", "سمتي 2"}, "سمتي", "سمتي 3"},
        {"a gap is used", {"سمتي", "سمتي 3"}, "سمتي", "سمتي 2"},
        {"built-in names do not count", {}, "أزرق", "أزرق"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store, as names left by the case before would count as
        // taken.
        clearStore();
        for (const QString& n : c.stored) testing_support::runTask(colors->createCustomTheme(customOf("blue", n)));
        // Numbers start at 2 and the lowest free one wins: with the plain name taken the answer is
        // 2, with 2 also taken it is 3, and with the plain name and 3 taken it is 2 again. The
        // last case asks for a built-in theme's name and gets it unchanged, since only custom
        // themes are compared.
        EXPECT_EQ(MushafThemeEditorSheet::freeName(*colors, c.asked), c.expected) << c.name;
    }
}

TEST_F(ThemeEditorTest, OpeningANewThemeNamesItAndOffersNoDelete) {
    testing_support::runTask(colors->createCustomTheme(customOf("blue", "سمتي")));
    testing_support::runTask(colors->createCustomTheme(customOf("blue", "سمتي 2")));
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isNew());
    // The plain name and the one numbered 2 are both stored, so the new theme is offered number 3.
    EXPECT_EQ(editor->nameField()->text(), "سمتي 3");
    EXPECT_EQ(editor->deleteRow(), nullptr);
    // The draft already has a custom id before anything is saved, so it cannot be mistaken for the
    // built-in preset it was copied from.
    EXPECT_TRUE(isMushafCustomThemeId(editor->draft().preset.id));
    // The first editor is closed and given frames to go, so that the next shown() finds the second
    // one.
    closeMushafPlayerSheet(editor);
    run(48);

    // With no name passed, the field starts with the preset's own name marked as a copy.
    editor = openNew("blue");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->text(), "أزرق (نسخة)");
    EXPECT_EQ(editor->slotRow(MushafThemeColorSlot::background)->color(), mushafPresetById("blue", MushafBrightness::light).background());
}

TEST_F(ThemeEditorTest, TheWorkingCopyChangesOneThingAtATime) {
    auto* editor = openNew("sepia", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    const MushafCustomTheme before = editor->draft();
    // Choosing the style already in use must leave the draft equal to the saved copy in every
    // compared part.
    editor->setHeaderStyle(before.preset.headerStyle);
    EXPECT_EQ(editor->draft(), before);

    // One colour is queued for the picker. The click on the rule row takes it, and the later click
    // on the background row finds none left, which acts as a dismissal.
    picks = {QColor::fromRgba(0xFF123456)};
    QTest::mouseClick(editor->slotRow(MushafThemeColorSlot::rule), Qt::LeftButton);
    run(16);
    ASSERT_EQ(asked.size(), 1);
    // The picker has to open on the slot's present colour and under the slot's own label.
    EXPECT_EQ(asked[0].first, before.preset.rule());
    EXPECT_EQ(asked[0].second, "الخطوط الفاصلة");
    // Goes through every slot, not just the changed one, so a colour written to the wrong slot is
    // caught as well.
    for (int i = 0; i < kMushafThemeSlotCount; ++i) {
        const auto slot = MushafThemeColorSlot(i);
        const QColor expected = slot == MushafThemeColorSlot::rule ? QColor::fromRgba(0xFF123456) : before.preset.color(slot);
        EXPECT_EQ(editor->draft().preset.color(slot), expected) << i;
    }
    // The row's code leaves out the alpha: 0xFF123456 is shown as #123456.
    EXPECT_EQ(editor->slotRow(MushafThemeColorSlot::rule)->code(), "#123456");
    EXPECT_EQ(editor->preview()->preset().rule(), QColor::fromRgba(0xFF123456));
    EXPECT_EQ(editor->draft().preset.headerStyle, before.preset.headerStyle);
    EXPECT_EQ(editor->nameField()->text(), "سمتي");

    // A dismissed picker changes nothing.
    QTest::mouseClick(editor->slotRow(MushafThemeColorSlot::background), Qt::LeftButton);
    run(16);
    EXPECT_EQ(editor->draft().preset.background(), before.preset.background());

    QTest::mouseClick(editor->headerPill(MushafSurahHeaderStyle::minimalFlourish), Qt::LeftButton);
    // Read without running frames, so the pill has to change the draft within the click.
    EXPECT_EQ(editor->draft().preset.headerStyle, MushafSurahHeaderStyle::minimalFlourish);
    EXPECT_TRUE(editor->headerPill(MushafSurahHeaderStyle::minimalFlourish)->selected());
    EXPECT_FALSE(editor->headerPill(MushafSurahHeaderStyle::ornateBand)->selected());
    // Nothing was stored meanwhile.
    EXPECT_FALSE(stored("mushaf_custom_themes").has_value());
}

TEST_F(ThemeEditorTest, SavingANewThemeStoresTheTrimmedNameAppliesItAndCloses) {
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    editor->nameField()->setText(QStringLiteral("   ليلي  "));
    // The generation goes up with each reload of the service. Taken just before saving, it lets
    // the test count the reloads the save causes.
    const int version = colors->generation();
    save(editor);
    EXPECT_EQ(shown<MushafThemeEditorSheet>(), nullptr);
    EXPECT_EQ(snack(), "تم حفظ السمة");
    ASSERT_EQ(colors->customThemes().size(), 1);
    EXPECT_EQ(colors->customThemes()[0].preset.nameAr, "ليلي");
    // Saving also puts the theme in force: the page now uses the id just created.
    EXPECT_EQ(colors->pageTheme().preset.id, colors->customThemes()[0].preset.id);
    // No override was stored: only the creation reloaded.
    EXPECT_EQ(colors->generation(), version + 1);
}

TEST_F(ThemeEditorTest, SavingClearsTheOverridesThatAreStored) {
    shipped->storage.setString("mushaf_header_style", "doubleRule");
    shipped->storage.setInt("ayah_endings_color", 0xFF112233);
    // The overrides are written straight to the store, so the service has to load again before it
    // knows of them.
    colors->load(true, false);
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    const int version = colors->generation();
    save(editor);
    EXPECT_FALSE(stored("mushaf_header_style").has_value());
    EXPECT_FALSE(stored("ayah_endings_color").has_value());
    EXPECT_FALSE(colors->pageTheme().headerStyleOverride);
    EXPECT_FALSE(colors->pageTheme().ayahEndingsOverride);
    // One step for creating the theme and one for each of the two overrides cleared, against a
    // single step when no override is stored.
    EXPECT_EQ(colors->generation(), version + 3);
}

TEST_F(ThemeEditorTest, ABlankNameIsRefusedAndTheSheetStays) {
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    // Three spaces trim down to nothing, so this counts as an empty name and not as a name of
    // length three.
    editor->nameField()->setText(QStringLiteral("   "));
    save(editor);
    // Compares the pointer itself: the same sheet must still be open, with the user's edits in it,
    // not a new one in its place.
    EXPECT_EQ(shown<MushafThemeEditorSheet>(), editor);
    EXPECT_EQ(snack(), "اكتب اسماً للسمة");
    EXPECT_FALSE(stored("mushaf_custom_themes").has_value());
    // The refusal must also end the busy state, so that saving can be tried again with a proper
    // name.
    EXPECT_FALSE(editor->busy());
}

TEST_F(ThemeEditorTest, SavingAStoredThemeUpdatesItInPlace) {
    const auto made = testing_support::runTask(colors->createCustomTheme(customOf("blue", "أ")));
    // The second theme is there to show position: after the save the edited theme must still come
    // first and the count must still be 2.
    testing_support::runTask(colors->createCustomTheme(customOf("blue", "ب")));
    auto* editor = openExisting(made);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isNew());
    ASSERT_NE(editor->deleteRow(), nullptr);
    editor->setColor(MushafThemeColorSlot::foreground, QColor::fromRgba(0xFF010203));
    editor->nameField()->setText(QStringLiteral("أ جديد"));
    save(editor);
    EXPECT_EQ(snack(), "تم تحديث السمة");
    ASSERT_EQ(colors->customThemes().size(), 2);
    // The id must survive the save. A new id would mean that a copy was stored instead of the
    // theme being updated.
    EXPECT_EQ(colors->customThemes()[0].preset.id, made.preset.id);
    EXPECT_EQ(colors->customThemes()[0].preset.nameAr, "أ جديد");
    EXPECT_EQ(colors->customThemes()[0].preset.foreground(), QColor::fromRgba(0xFF010203));
}

TEST_F(ThemeEditorTest, ANameStopsAtFortyCharacters) {
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    editor->nameField()->clear();
    editor->nameField()->setFocus();
    // The field is emptied and focused, then sent 45 copies of one letter. That letter is a single
    // QChar, so size() counts letters here and the last five must have been dropped.
    typeInto(editor->nameField(), QString(45, QChar(0x0633)));
    EXPECT_EQ(editor->nameField()->text().size(), 40);
}

TEST_F(ThemeEditorTest, DeletingTheDarkSelectionFallsBackAndClosesOnlyTheEditor) {
    AppTheme::instance().mode = ThemeMode::dark;
    // Loaded as dark before the theme is made, so that its creation becomes the dark selection.
    // The ASSERT on mushaf_theme_dark below confirms this, since the fallback would otherwise
    // prove nothing.
    colors->load(true, true);
    const auto made = testing_support::runTask(colors->createCustomTheme(MushafColorConfigService::draftFromPreset(
        mushafPresetById("darkSepia", MushafBrightness::dark), QString("ليلي"))));
    ASSERT_EQ(stored("mushaf_theme_dark"), made.preset.id);
    // A sheet below the editor stays when the editor goes.
    platform::SheetOptions below;
    below.name = QStringLiteral("/below");
    auto showingBelow = nav().showBottomSheet([] { return new QWidget; }, below);
    Q_UNUSED(showingBelow);
    run(32);
    auto* editor = openExisting(made);
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->deleteRow(), Qt::LeftButton);
    run(32);
    auto* dialog = shown<MushafConfirmDeleteDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MushafConfirmDeleteDialog::titleFor("ليلي"), "حذف «ليلي»؟");
    nav().clearSnackBars();
    QTest::mouseClick(dialog->deleteAction(), Qt::LeftButton);
    run(48);
    EXPECT_EQ(stored("mushaf_theme_dark"), "darkMint");
    // Loads again from the store, so the fallback is shown to hold for a fresh read and not just
    // in the service's memory.
    colors->load(true, true);
    EXPECT_EQ(colors->pageTheme().preset.id, "darkMint");
    EXPECT_TRUE(colors->customThemes().isEmpty());
    EXPECT_EQ(snack(), "تم حذف السمة");
    EXPECT_EQ(shown<MushafThemeEditorSheet>(), nullptr);
    // The sheet beneath is now the current route, which shows that the dialog and the editor
    // closed and nothing further down did.
    EXPECT_EQ(nav().current().name, "/below");
}

TEST_F(ThemeEditorTest, TheDeleteQuestionTakesTheInkOfAModeChosenWhileItIsOpen) {
    MushafThemeEditorSheet* editor = nullptr;
    auto* dialog = askToDeleteAMadeTheme(editor);
    ASSERT_NE(dialog, nullptr);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("mushaf.themeDelete.message"));
    ASSERT_NE(message, nullptr);
    // Reads the palette afresh at each call, so the same expression can be compared before and
    // after the mode changes.
    const auto ink = [&] { return message->palette().color(QPalette::WindowText); };
    const QColor light = ink();
    AppTheme::instance().mode = ThemeMode::dark;
    run(48);
    EXPECT_NE(ink(), light);
    // Being different from the light ink is not enough: it must equal the muted text of the glass
    // the dialog has now. A colour fixed when the dialog opened would fail here.
    EXPECT_EQ(ink(), mushafGlass(dialog).mutedText);
    AppTheme::instance().mode = ThemeMode::light;
    run(48);
    EXPECT_EQ(ink(), light);
    QTest::mouseClick(dialog->cancelAction(), Qt::LeftButton);
    run(32);
}

TEST_F(ThemeEditorTest, ACancelledDeletionChangesNothing) {
    MushafThemeEditorSheet* editor = nullptr;
    auto* dialog = askToDeleteAMadeTheme(editor);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelAction(), Qt::LeftButton);
    run(32);
    EXPECT_EQ(colors->customThemes().size(), 1);
    // Cancelling closes the question alone. The editor under it must be the same sheet as before.
    EXPECT_EQ(shown<MushafThemeEditorSheet>(), editor);
}

TEST_F(ThemeEditorTest, ThePreviewShowsTheVerseEndGlyphOfPageOne) {
    auto* editor = openNew("mint", QString("سمتي"));
    ASSERT_NE(editor, nullptr);
    auto* preview = editor->preview();
    // The glyph arrives some time after the sheet opens. An ended load can also mean there was no
    // font, as the next test shows, so markIsGlyph is checked separately.
    ASSERT_TRUE(waitFor([&] { return preview->glyphLoadEnded(); }));
    EXPECT_TRUE(preview->markIsGlyph());
    EXPECT_NE(preview->markText(), MushafThemePreviewPage::digitText());
    EXPECT_FALSE(preview->markText().isEmpty());
}

TEST_F(ThemeEditorTest, WithoutThePageFontThePreviewShowsTheDigit) {
    auto& registry = platform::Registry::instance();
    // This shared pointer keeps the font service alive while it is out of the registry, so the
    // very same one can be put back at the end for later tests.
    const std::shared_ptr<MushafFontService> fonts = registry.findShared<MushafFontService>();
    registry.remove<MushafFontService>({}, true);
    {
        // Built inside its own block so that it is destroyed before the font service returns, and
        // it meets a registry without fonts for its whole life.
        MushafThemePreviewPage preview(mushafGlass(nullptr), mushafDefaultPreset(MushafBrightness::light));
        run(32);
        // A missing service must count as an ended load too, or anything waiting for the preview
        // would wait for ever.
        EXPECT_TRUE(preview.glyphLoadEnded());
        EXPECT_FALSE(preview.markIsGlyph());
        EXPECT_EQ(preview.markText(), "٢");
    }
    registry.put<MushafFontService>(fonts);
}

TEST(ThemeColors, CodesLeaveAlphaOutAndInkFollowsLuminance) {
    // The alpha of 0x80 is dropped and not blended in, and letters come out in capitals, as the
    // next line checks.
    EXPECT_EQ(mushafHexColor(QColor::fromRgba(0x80112233)), "#112233");
    EXPECT_EQ(mushafHexColor(QColor::fromRgba(0xFFABCDEF)), "#ABCDEF");
    // A light ground gets a near-black ink and a dark one gets plain white, tested at the two
    // extremes of luminance.
    EXPECT_EQ(mushafInkOn(Qt::white), QColor::fromRgba(0xFF14181A));
    EXPECT_EQ(mushafInkOn(Qt::black), QColor(Qt::white));
}

TEST(ThemeMarkPainter, RepaintsOnlyWhenWhatItDrawsChanges) {
    MushafAyahMarkPainter a;
    a.text = "٢";
    a.plateColor = Qt::white;
    a.markColor = Qt::black;
    // An exact copy must not ask for a repaint. Changing the mark colour alone must, so that field
    // has to be part of the comparison.
    MushafAyahMarkPainter b = a;
    EXPECT_FALSE(b.shouldRepaint(a));
    b.markColor = Qt::red;
    EXPECT_TRUE(b.shouldRepaint(a));
    // Digits sit centred on the plate, whatever their width.
    EXPECT_DOUBLE_EQ(a.plateOrigin().x(), MushafAyahMarkPainter::kPlateX);
    EXPECT_DOUBLE_EQ(a.plateOrigin().y(), MushafAyahMarkPainter::kDigitBaseline - MushafAyahMarkPainter::kPlateLift);
}
