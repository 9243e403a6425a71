// The view options and the theme sheets on the reader itself, at 800 and 1000 wide in both
// themes, kept as pictures for a person to look at: the view options in page and continuous
// mode, the presets row with a custom theme, the editor's preview with the glyph and with ٢, the
// actions sheet and the delete dialog. Also what a new user does: make "سمتي" from a preset,
// change three colours, save, start again, find it applied, delete it; and two timings (a
// preset card to the page repainted in it, frames while the continuous size slider is dragged),
// printed for the record and never asserted.
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/mushaf_font.service.h"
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
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/sheets/mushaf_scale_slider.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_editor.sheet.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_presets_row.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_preview.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_sheets_fixture.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace app;

namespace {

// Puts the real reader screen under a navigator, with the services it looks up placed in the
// registry. Two stores are in play: the member storage serves the registry and the repository,
// while the themes live in the store of the shared shipped mushaf. The order of the members
// matters, since they are destroyed in reverse: the widgets before the repository, and the
// repository before the storage it points to.
struct ThemesShotsTest : ::testing::Test, mushaf_testing::ManualFrames {
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    std::unique_ptr<QuranRepository> repository;
    std::unique_ptr<platform::NavRoot> root;
    // Set by the route's builder and owned by the widget tree, so it is good only while root
    // lives.
    MushafScreen* screen = nullptr;
    // The colour service is shared by all tests, so its own brightness source is kept here and put
    // back in TearDown.
    std::function<bool()> savedBrightness;

    // Also called by hand inside the tests that loop over cases, so it must work on a fixture that
    // has been used and torn down before.
    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        // The storage object stays the same through a whole test, so a repeated SetUp has to empty
        // it.
        storage->values.clear();
        // The service put in the registry below holds only a raw pointer to this repository.
        // TearDown removes that service, so by the time a repeated SetUp replaces the repository
        // nothing registered still points to the old one.
        repository = std::make_unique<QuranRepository>(shipped->database.get(), storage.get());
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<QuranService>(repository.get()));
        r.put<StorageProvider>(storage);
        MushafViewController::resetIndexPanelChoiceForTests();
        // The direction belongs to the whole application, so TearDown turns it back for the tests
        // that follow.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        AppTheme::instance().transitionMs = 0;
        // Reloads follow the app's theme here, as in the app.
        savedBrightness = shipped->colors->brightnessSource();
        shipped->colors->brightnessSource() = [] { return AppTheme::instance().mode.peek() == ThemeMode::dark; };
        // Every picker is dismissed unless a test sets its own, so an unexpected tap on a colour
        // changes nothing.
        mushafColorPicker() = [](QColor initial, QString) -> QCoro::Task<std::optional<QColor>> {
            std::optional<QColor> none;
            Q_UNUSED(initial);
            co_return none;
        };
    }
    // Takes things down from the outside in: the widgets, then the controllers behind them, then
    // the services those controllers use. The clock runs in between so that work left by the
    // closing widgets is done while the controllers still exist.
    void TearDown() override {
        root.reset();
        run(32);
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        r.remove<StorageProvider>(QString(), true);
        r.remove<QuranService>(QString(), true);
        mushafColorPicker() = nullptr;
        shipped->colors->brightnessSource() = savedBrightness;
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().transitionMs = 200;
        for (const char* key : {"mushaf_custom_themes", "mushaf_theme_light", "mushaf_theme_dark"})
            shipped->storage.remove(QString::fromLatin1(key));
        // Reads the shared service again after the keys are gone; otherwise the next test would
        // start with the themes of this one still in memory.
        shipped->colors->load(true, false);
        drain();
    }
    // Moves the manual clock and real time together, because the pages and fonts load in real time
    // while the animations follow the clock. The condition is called many times and once more at
    // the end, so it must have no effect of its own.
    bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            run(16);
            QThread::msleep(1);
        }
        return done();
    }
    // Sets the mode and loads the matching colours before the screen is built, so the first page
    // is already drawn in the right theme. The assertion inside ends only this helper: when the
    // page never shows, the test is marked failed but goes on after the call.
    void openReader(QSize size, ThemeMode mode, int page = 3) {
        AppTheme::instance().mode = mode;
        shipped->colors->load(true, mode == ThemeMode::dark);
        root = std::make_unique<platform::NavRoot>();
        root->nav().setAnimationsEnabled(false);
        root->resize(size);
        platform::Page reader{QStringLiteral("/mushaf"),
                              [this] {
                                  // The pointer is kept for the tests, while the widget itself is
                                  // handed to the navigator.
                                  screen = new MushafScreen;
                                  return screen;
                              },
                              mushafBinding(), std::nullopt};
        root->start({reader}, QStringLiteral("/mushaf"),
                    QVariant::fromValue(MushafScreenArgs{.target = PageTarget{page}, .keepsPlace = true}));
        root->show();
        ASSERT_TRUE(waitFor([&] {
            // The screen, its page mode and the slot appear one after the other, so each is
            // checked before the next is asked for.
            auto* slot = screen && screen->pageMode() ? screen->pageMode()->slotFor(page) : nullptr;
            return slot && slot->isVisible();
        }));
        run(400);
    }
    QString name(const char* what, QSize size, ThemeMode mode) const {
        // For example, "actions" at 800 by 1000 in dark gives actions-800-dark.png. The height is
        // not part of the name, so two cases of the same width and mode would overwrite each
        // other.
        return QStringLiteral("%1-%2-%3.png")
            .arg(QString::fromLatin1(what))
            .arg(size.width())
            .arg(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    void shoot(const char* what, QSize size, ThemeMode mode) {
        // Fails only when the picture cannot be saved; what it shows is compared with nothing.
        EXPECT_TRUE(testing_support::saveShot(root->grab().toImage(), name(what, size, mode)));
    }
    template <typename T>
    T* shown() const {
        return root->findChild<T*>();
    }
    void scrollTo(QWidget* body, QWidget* target) {
        // A widget in a scroll area is a child of the viewport, and the viewport a child of the
        // area, hence the two steps up. When the body does not sit in an area, nothing scrolls and
        // only the clock runs.
        auto* area = qobject_cast<QScrollArea*>(body->parentWidget() ? body->parentWidget()->parentWidget() : nullptr);
        if (area && target) area->ensureWidgetVisible(target, 0, 40);
        run(64);
    }
};

// The two widths lie on either side of 840, where the options change from a bottom sheet to a side
// panel, so each mode is pictured in both forms.
const struct ThemeShotCase {
    ThemeMode mode;
    QSize size;
} kThemeShotCases[] = {{ThemeMode::light, {800, 1000}}, {ThemeMode::dark, {800, 1000}},
              {ThemeMode::light, {1000, 1000}}, {ThemeMode::dark, {1000, 1000}}};

}  // namespace

TEST_F(ThemesShotsTest, TheViewOptionsInPageAndContinuousMode) {
    for (const ThemeShotCase& c : kThemeShotCases) {
        const bool dark = c.mode == ThemeMode::dark;
        shipped->colors->load(true, dark);
        // The theme is made before the reader opens and from the default preset of the case's own
        // brightness, so it stands among the presets that the sheet will show.
        testing_support::runTask(shipped->colors->createCustomTheme(MushafColorConfigService::draftFromPreset(
            mushafDefaultPreset(dark ? MushafBrightness::dark : MushafBrightness::light), QString::fromUtf8("سمتي"))));
        openReader(c.size, c.mode);
        QTest::mouseClick(screen->chrome()->viewOptionsButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shown<MushafViewOptionsSheet>() != nullptr; }));
        run(400);
        auto* sheet = shown<MushafViewOptionsSheet>();
        EXPECT_EQ(sheet->inBottomSheet(), c.size.width() < 840);
        // Six presets and the custom theme just made; the card for a new theme is not counted
        // among them.
        EXPECT_EQ(sheet->presetsRow()->cards().size(), 7);
        shoot("view-options-page", c.size, c.mode);
        // The mode changes while the sheet is open, so the sheet has to swap its rows in place.
        // The font slider scrolled to below is shown only in continuous mode.
        platform::find<MushafViewController>()->setViewMode(MushafViewMode::continuous);
        run(400);
        scrollTo(sheet->scrollBody(), sheet->fontSlider());
        shoot("view-options-continuous", c.size, c.mode);
        scrollTo(sheet->scrollBody(), sheet->resetRow());
        shoot("view-options-end", c.size, c.mode);
        // Each case starts from a fresh fixture. The last round ends with SetUp as well, so the
        // TearDown that the framework calls after the test finds something to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(ThemesShotsTest, TheEditorTheActionsAndTheDeleteDialog) {
    for (const ThemeShotCase& c : kThemeShotCases) {
        const bool dark = c.mode == ThemeMode::dark;
        shipped->colors->load(true, dark);
        // Kept as a value because the same theme is used three times below: edited, shown in the
        // actions sheet and taken as the base of a new one.
        const MushafCustomTheme mine = testing_support::runTask(shipped->colors->createCustomTheme(
            MushafColorConfigService::draftFromPreset(mushafPresetById(dark ? "darkSepia" : "sepia",
                                                                       dark ? MushafBrightness::dark : MushafBrightness::light),
                                                      QString::fromUtf8("سمتي"))));
        openReader(c.size, c.mode);
        // The call is not awaited, since the test itself has to work on the sheet and close it.
        auto opening = MushafThemeEditorSheet::showForExisting(mine);
        Q_UNUSED(opening);
        ASSERT_TRUE(waitFor([&] { return shown<MushafThemeEditorSheet>() != nullptr; }));
        auto* editor = shown<MushafThemeEditorSheet>();
        // This waits only for the load to end, whether well or badly; the check below tells
        // whether the glyph is really in use.
        ASSERT_TRUE(waitFor([&] { return editor->preview()->glyphLoadEnded(); }));
        run(400);
        EXPECT_TRUE(editor->preview()->markIsGlyph());
        shoot("editor-glyph", c.size, c.mode);
        scrollTo(editor->scrollBody(), editor->deleteRow());
        shoot("editor-end", c.size, c.mode);
        QTest::mouseClick(editor->deleteRow(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return shown<MushafConfirmDeleteDialog>() != nullptr; }));
        run(400);
        shoot("delete-dialog", c.size, c.mode);
        // Cancelled, so that the theme still exists for the actions sheet further down.
        QTest::mouseClick(shown<MushafConfirmDeleteDialog>()->cancelAction(), Qt::LeftButton);
        run(200);
        // The dialog is gone by now, so this closes the editor under it.
        root->nav().pop();
        run(200);

        // Opened directly instead of through a card, since the reader has no options sheet open at
        // this point.
        auto acting = MushafThemePresetsRow::openActions(mine.preset);
        Q_UNUSED(acting);
        ASSERT_TRUE(waitFor([&] { return shown<MushafThemeActionsSheet>() != nullptr; }));
        run(400);
        shoot("actions", c.size, c.mode);
        root->nav().pop();
        run(200);

        // Without the page font the mark is the digit.
        auto& registry = platform::Registry::instance();
        // Holding a shared pointer keeps the service alive while it is out of the registry, so the
        // same object can be put back.
        const std::shared_ptr<MushafFontService> fonts = registry.findShared<MushafFontService>();
        registry.remove<MushafFontService>({}, true);
        auto again = MushafThemeEditorSheet::showForNew(mine.preset);
        Q_UNUSED(again);
        ASSERT_TRUE(waitFor([&] { return shown<MushafThemeEditorSheet>() != nullptr; }));
        run(400);
        EXPECT_EQ(shown<MushafThemeEditorSheet>()->preview()->markText(), QString::fromUtf8("٢"));
        shoot("editor-digit", c.size, c.mode);
        // Back in place before the next round, whose editor is expected to show the glyph again.
        registry.put<MushafFontService>(fonts);
        TearDown();
        SetUp();
    }
}

// What a new user does with a theme, across a restart of the reader.
TEST_F(ThemesShotsTest, MakeMineChangeThreeColoursSaveRestartFindItThenDeleteIt) {
    openReader({800, 1000}, ThemeMode::light);
    // In the order in which the slots are tapped below: background, foreground, rule.
    QList<std::optional<QColor>> picks = {QColor::fromRgba(0xFFF3EEDC), QColor::fromRgba(0xFF3B2A1A),
                                          QColor::fromRgba(0xFF8A5A2B)};
    mushafColorPicker() = [&picks](QColor, QString) -> QCoro::Task<std::optional<QColor>> {
        std::optional<QColor> next = picks.isEmpty() ? std::nullopt : picks.takeFirst();
        co_return next;
    };
    QTest::mouseClick(screen->chrome()->viewOptionsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown<MushafViewOptionsSheet>() != nullptr; }));
    run(300);
    QTest::mouseClick(shown<MushafViewOptionsSheet>()->presetsRow()->newThemeCard(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown<MushafThemeEditorSheet>() != nullptr; }));
    run(300);
    auto* editor = shown<MushafThemeEditorSheet>();
    EXPECT_EQ(editor->nameField()->text(), QString::fromUtf8("سمتي"));
    // Each tap opens one picker and so takes one colour from the queue; another order of slots
    // would put the colours in the wrong places.
    for (auto slot : {MushafThemeColorSlot::background, MushafThemeColorSlot::foreground, MushafThemeColorSlot::rule}) {
        QTest::mouseClick(editor->slotRow(slot), Qt::LeftButton);
        run(32);
    }
    EXPECT_EQ(editor->draft().preset.background(), QColor::fromRgba(0xFFF3EEDC));
    QTest::mouseClick(editor->saveAction(), Qt::LeftButton);
    // The editor closes by itself after saving, and its absence is the sign that the saving is
    // over.
    ASSERT_TRUE(waitFor([&] { return shown<MushafThemeEditorSheet>() == nullptr; }));
    // The view options sheet was still open under the editor.
    root->nav().pop();
    run(200);
    // A restart: a new configuration over the same store, and a new reader.
    root.reset();
    run(32);
    // This second service shares nothing with the first but the store, so whatever it finds must
    // have been written there. Its brightness source always answers light, the mode the theme was
    // made in.
    MushafColorConfigService restarted(&shipped->storage, [] { return false; });
    testing_support::runTask(restarted.ensureLoaded());
    EXPECT_EQ(restarted.pageTheme().preset.nameAr, QString::fromUtf8("سمتي"));
    EXPECT_EQ(restarted.pageTheme().preset.background(), QColor::fromRgba(0xFFF3EEDC));
    // The shared service reads the store anew too, since the reader opened next takes its colours
    // from there.
    shipped->colors->load(true, false);
    openReader({800, 1000}, ThemeMode::light);
    auto* slot = screen->pageMode()->slotFor(3);
    // The slot can be visible before its page is built, so the model is waited for separately.
    ASSERT_TRUE(waitFor([&] { return slot->pageView() && slot->pageView()->boundModel(); }));
    EXPECT_EQ(slot->pageView()->boundModel()->theme.preset.nameAr, QString::fromUtf8("سمتي"));
    shoot("mine-applied", {800, 1000}, ThemeMode::light);
    // The store held no custom theme when the test began, so the first one is the one made above.
    const MushafCustomTheme mine = shipped->colors->customThemes().first();
    auto deleting = confirmMushafCustomThemeDeletion(mushafGlass(screen), mine);
    Q_UNUSED(deleting);
    ASSERT_TRUE(waitFor([&] { return shown<MushafConfirmDeleteDialog>() != nullptr; }));
    QTest::mouseClick(shown<MushafConfirmDeleteDialog>()->deleteAction(), Qt::LeftButton);
    // The deletion is carried out after the click has returned, so the list is polled.
    ASSERT_TRUE(waitFor([&] { return shipped->colors->customThemes().isEmpty(); }));
    // The deleted theme was the one in use, so the page must fall back to a preset and not keep
    // colours that no longer exist.
    EXPECT_EQ(shipped->colors->pageTheme().preset.id, QStringLiteral("mint"));
}

TEST_F(ThemesShotsTest, TimingsOfAPresetTapAndOfTheSizeSlider) {
    openReader({1000, 1000}, ThemeMode::light);
    QTest::mouseClick(screen->chrome()->viewOptionsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown<MushafViewOptionsSheet>() != nullptr; }));
    run(300);
    auto* sheet = shown<MushafViewOptionsSheet>();
    auto* slot = screen->pageMode()->slotFor(3);
    ASSERT_TRUE(waitFor([&] { return slot->pageView() && slot->pageView()->boundModel(); }));
    MushafPageWidget* page = slot->pageView();
    // Counts the paint events on their way to the page. Returning false lets them through, so the
    // page still paints.
    struct PaintSpy : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } spy;
    page->installEventFilter(&spy);
    // As the app's page service does on every configuration version: the shown page is built again.
    QObject ctx;
    // The context object ends the connection when the test returns. The colour service lives on,
    // and without it a later change of colours would still call into this finished fixture.
    QObject::connect(&shipped->colors->configVersion, &platform::RxBase::changed, &ctx,
                     [this] { shipped->pages->onPageSettled(3); });
    QList<double> taps;
    // No id follows itself, not even from the end of one round to the start of the next (mint,
    // then blue), so every tap asks for a theme other than the one just applied.
    const QStringList ids = {"blue", "sepia", "pink", "lavender", "white", "mint"};
    for (int round = 0; round < 2; ++round)
        for (const QString& id : ids) {
            MushafPresetCard* card = nullptr;
            for (auto* c : sheet->presetsRow()->cards())
                if (c->preset().id == id) card = c;
            // Without this check a missing id would be clicked through a null pointer.
            ASSERT_NE(card, nullptr);
            QElapsedTimer t;
            t.start();
            const int before = spy.paints;
            QTest::mouseClick(card, Qt::LeftButton);
            // Done only when the page holds a model in the new theme and has also been painted
            // since the tap; either alone could come from earlier work. A tap that takes longer
            // than five seconds of real time is recorded with that time.
            while (t.elapsed() < 5000 &&
                   !(page->boundModel() && page->boundModel()->theme.preset.id == id && spy.paints > before)) {
                QCoreApplication::processEvents();
                // One tick per turn instead of the usual 16, so that the loop stops soon after the
                // repaint.
                clock.advance(1);
            }
            taps << t.nsecsElapsed() / 1e6;
        }
    std::sort(taps.begin(), taps.end());
    // Two rounds of six ids make 12 taps, so the median is entry 6 of the sorted list, the upper
    // of the two middle ones.
    std::printf("[timing] preset tap to page repainted: median %.1f ms, worst %.1f ms over %d taps\n",
                taps[taps.size() / 2], taps.last(), int(taps.size()));

    platform::find<MushafViewController>()->setViewMode(MushafViewMode::continuous);
    run(600);
    scrollTo(sheet->scrollBody(), sheet->fontSlider());
    MushafScaleSlider* slider = sheet->fontSlider();
    QList<double> frames, steps;
    // Pressed where the slider already stands, so the size changes only with the moves that
    // follow.
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->positionOf(1.0).toPoint());
    const QPointF from = slider->positionOf(1.0), to = slider->positionOf(3.0);
    const int moves = 40;
    for (int i = 1; i <= moves; ++i) {
        // Cuts the way between the two positions into 40 equal parts; the last one, 40/40, is
        // exactly the end point.
        const QPointF at = from + (to - from) * (double(i) / moves);
        const double before = slider->value();
        QElapsedTimer t;
        t.start();
        // A move carries no button of its own, but the held left button must be among the pressed
        // ones for it to count as a drag.
        QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QCoreApplication::processEvents();
        // Paints at once instead of waiting for the event loop, so the painting falls inside the
        // measured time.
        root->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        frames << ms;
        // A move may leave the value as it was; such cheap frames would pull the median down, so
        // those that change the size are also listed alone.
        if (slider->value() != before) steps << ms;
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to.toPoint());
    EXPECT_EQ(platform::find<MushafViewController>()->continuousFontScale.peek(), 3.0);
    std::sort(frames.begin(), frames.end());
    std::sort(steps.begin(), steps.end());
    // Both the median and the last entry need a list that is not empty. The list of all frames
    // needs no such check, since it has an entry for each of the 40 moves.
    if (!steps.isEmpty())
        std::printf("[timing] size slider 1.0 to 3.0, frames that change the size: median %.1f ms, worst %.1f ms over %d\n",
                    steps[steps.size() / 2], steps.last(), int(steps.size()));
    std::printf("[timing] size slider 1.0 to 3.0, frame: median %.1f ms, worst %.1f ms over %d moves\n",
                frames[frames.size() / 2], frames.last(), int(frames.size()));
}
