// The view options sheet over the shipped mushaf: what the reading-mode card shows in page and
// continuous mode, the font slider that moves the reader at every step and stores once per
// drag, the appearance control that moves the page themes to the new brightness (and does
// nothing when unchanged), the colouring switches and colours, the tour and the reset that
// leaves the appearance, the themes and the colouring alone, in a bottom sheet and an end panel.
#include "app/composition/theme_mode.binding.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"

#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/sheets/mushaf_scale_slider.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_controls.h"
#include "app/presentation/mushaf/sheets/theme/mushaf_theme_presets_row.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/mushaf/sheets/mushaf_themes_fixture.h"
#include "tests/support/async.h"
#include "tests/support/image_difference.h"

#include <QApplication>
#include <QHash>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using namespace app;
using namespace mushaf_testing;

namespace {

// A store that counts its writes per key.
class CountingStorage final : public StorageProvider {
public:
    // A missing key gives nullopt, which differs from a key stored with an empty text.
    std::optional<QString> getString(const QString& key) const override {
        auto it = values.constFind(key);
        return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void setString(const QString& key, const QString& value) override {
        values.insert(key, value);
        // The only place that counts. The setters for numbers and booleans pass through here, so
        // each of their calls counts once, even when the value is the same as before.
        ++writes[key];
    }
    std::optional<qint64> getInt(const QString& key) const override {
        // Stays false when the key is missing, so a missing value and a text that is not a number
        // both give nullopt.
        bool ok = false;
        const auto t = getString(key);
        const qint64 v = t ? t->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    void setInt(const QString& key, qint64 value) override { setString(key, QString::number(value)); }
    std::optional<bool> getBool(const QString& key) const override {
        // Only the exact texts count; a missing key equals neither and falls through to nullopt.
        const auto t = getString(key);
        if (t == QStringLiteral("true")) return true;
        if (t == QStringLiteral("false")) return false;
        return std::nullopt;
    }
    void setBool(const QString& key, bool value) override { setString(key, value ? "true" : "false"); }
    void remove(const QString& key) override { values.remove(key); }
    bool contains(const QString& key) const override { return values.contains(key); }
    QStringList keys() const override { return values.keys(); }

    QHash<QString, QString> values;
    // Removing a key leaves its count alone, so tests compare with a count taken beforehand.
    QHash<QString, int> writes;
};

// Adds the view controller and the settings service, both over one counting store that is separate
// from the store of the themes. A test uses the sheet in one of two ways: sheet() makes it as a
// window of its own, while MushafViewOptionsSheet::show() opens it in the navigator. Only the
// second kind is found by shown(), which searches under root.
class ViewOptionsSheetTest : public ThemesTest {
protected:
    void SetUp() override {
        ThemesTest::SetUp();
        auto& r = platform::Registry::instance();
        viewStorage = std::make_shared<CountingStorage>();
        // The view settings get a raw pointer to the store, so the store must stay until the
        // controller has been removed in TearDown.
        view = r.put<MushafViewController>(std::make_shared<MushafViewController>(MushafViewSettingsService(viewStorage.get())));  // runs its onInit
        settings = r.put<SettingsService>(
            std::make_shared<SettingsService>(std::make_shared<SettingsRepository>(viewStorage)));
        // From here on a saved mode reaches the app theme and the page colours. Bound before the
        // first save, so that the light mode set next already goes this way.
        bindThemeMode(*settings);
        settings->saveThemeMode(ThemeMode::light);
        // Notes that a tour was asked for, and its flag, instead of playing it over the window.
        MushafTutorial::runner() = [this](QWidget*, bool all) { tours << all; };
    }
    void TearDown() override {
        // The sheet goes before the controllers it shows, and the base fixture is taken down last
        // because everything here was built on it.
        sheet_.reset();
        MushafTutorial::runner() = nullptr;
        auto& r = platform::Registry::instance();
        r.remove<MushafViewController>({}, true);
        r.remove<SettingsService>({}, true);
        AppTheme::instance().platformDark = false;
        ThemesTest::TearDown();
    }
    MushafViewOptionsSheet& sheet(bool bottom = true) {
        // Made on the first call and returned by every later one, so the argument matters only the
        // first time. A test has to change what the sheet should find at its start before that
        // call.
        if (!sheet_) {
            sheet_ = std::make_unique<MushafViewOptionsSheet>(bottom);
            sheet_->resize(520, 1800);
            sheet_->show();
            run(16);
        }
        return *sheet_;
    }
    // Asks whether the widget or a parent below the sheet was hidden, without regard to the
    // sheet's own window. A null widget counts as not visible.
    bool visible(QWidget* w) { return w && w->isVisibleTo(sheet_.get()); }
    // How far the window on screen lies from a fresh paint of it, in levels of a channel.
    int offAFreshPaint() {
        // Reads the pixels that the window really shows, including any that were moved by a
        // scroll; the grab below paints the widgets again. Both are brought to one format so that
        // the channels can be compared.
        const QImage onScreen = root->screen()->grabWindow(root->winId()).toImage();
        return testing_support::greatestChannelDifference(onScreen.convertToFormat(QImage::Format_RGB32),
                                                          root->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    QStringList presetIds() {
        QStringList out;
        // In the order of the row, which the tests rely on.
        for (auto* c : sheet().presetsRow()->cards()) out << c->preset().id;
        return out;
    }
    // The panel shown as a bottom sheet in a small window, and its scroll area (null when either
    // is missing).
    std::pair<MushafViewOptionsSheet*, QScrollArea*> openSmall() {
        // At 600 wide the panel is a bottom sheet, and at 600 high its content is taller than the
        // room it has, so there is something to scroll.
        root->resize(600, 600);
        run(16);
        auto opening = MushafViewOptionsSheet::show();
        Q_UNUSED(opening);
        run(48);
        auto* panel = shown<MushafViewOptionsSheet>();
        return {panel, panel ? panel->findChild<QScrollArea*>() : nullptr};
    }
    void selectSegment(MushafSegmented* control, int index) {
        // Segments count from 0. As the tests use them, 1 is vertical for the direction,
        // continuous for the mode and dark for the appearance, where 2 follows the system.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(index).center().toPoint());
        run(200);
    }

    std::shared_ptr<CountingStorage> viewStorage;
    MushafViewController* view = nullptr;
    SettingsService* settings = nullptr;
    QList<bool> tours;
    std::unique_ptr<MushafViewOptionsSheet> sheet_;
};

}  // namespace

TEST(ViewOptionsScale, TwoDecimalsWithOneTrailingZeroDropped) {
    // One zero at most is dropped from the two decimals: 1.5 goes from 1.50 to 1.5, 3 from 3.00 to
    // 3.0 and not to 3, and 1.25 has none to drop.
    const std::pair<double, const char*> cases[] = {{1, "1.0"}, {1.5, "1.5"}, {3, "3.0"}, {1.25, "1.25"}, {2, "2.0"}, {0.5, "0.5"}};
    for (const auto& [scale, text] : cases) EXPECT_EQ(MushafViewOptionsSheet::formatScale(scale), text) << scale;
}

TEST_F(ViewOptionsSheetTest, PageModeShowsTheDirectionTheHintAndTheTwoPageSwitch) {
    sheet();
    EXPECT_TRUE(visible(sheet().axisControl()));
    EXPECT_TRUE(visible(sheet().quickSearchHint()));
    EXPECT_TRUE(visible(sheet().twoPageSwitch()));
    EXPECT_TRUE(visible(sheet().fontNote()));
    EXPECT_FALSE(visible(sheet().fontSlider()));
    selectSegment(sheet().axisControl(), 1);
    EXPECT_EQ(view->axis.peek(), MushafAxis::vertical);
    EXPECT_EQ(viewStorage->values.value("mushaf_axis"), "vertical");
    // The hint belongs to horizontal paging, so it goes with the change of direction, while the
    // control that made the change stays.
    EXPECT_FALSE(visible(sheet().quickSearchHint()));
    EXPECT_TRUE(visible(sheet().axisControl()));
}

TEST_F(ViewOptionsSheetTest, ContinuousModeShowsOnlyTheModeTheSizeRowAndTheSlider) {
    // Set before the sheet exists, so the badge checked at the end must take its first text from
    // the controller and not from a change it saw.
    view->setContinuousFontScale(2.0);
    sheet();
    selectSegment(sheet().modeControl(), 1);
    EXPECT_EQ(view->viewMode.peek(), MushafViewMode::continuous);
    EXPECT_TRUE(visible(sheet().fontRow()));
    EXPECT_TRUE(visible(sheet().fontSlider()));
    EXPECT_FALSE(visible(sheet().axisControl()));
    EXPECT_FALSE(visible(sheet().twoPageSwitch()));
    EXPECT_FALSE(visible(sheet().fontNote()));
    EXPECT_EQ(sheet().fontBadge()->text(), "2.0");
}

TEST_F(ViewOptionsSheetTest, DraggingTheSliderMovesTheReaderAtEveryStepAndStoresOnce) {
    view->setViewMode(MushafViewMode::continuous);
    MushafScaleSlider* slider = sheet().fontSlider();
    ASSERT_TRUE(visible(slider));
    QList<double> seen;
    // Runs on each change of the scale, and the list checked below holds no entry for the press at
    // 1.0, the value already in force.
    platform::ever(view->continuousFontScale, slider, [&] { seen << view->continuousFontScale.peek(); });
    // Setting up may have written this key already, so only the difference counts.
    const int before = viewStorage->writes.value("mushaf_continuous_font_scale");
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->positionOf(1.0).toPoint());
    for (double v : {1.5, 2.0, 2.5}) {
        QMouseEvent move(QEvent::MouseMove, slider->positionOf(v), slider->mapToGlobal(slider->positionOf(v)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        // Checked after each move: the reader follows the drag at once, but nothing may be stored
        // until the release.
        EXPECT_EQ(viewStorage->writes.value("mushaf_continuous_font_scale"), before) << v;
    }
    EXPECT_EQ(seen, (QList<double>{1.5, 2.0, 2.5}));
    EXPECT_EQ(sheet().fontBadge()->text(), "2.5");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, slider->positionOf(2.5).toPoint());
    // One write for the whole drag, holding the last value.
    EXPECT_EQ(viewStorage->writes.value("mushaf_continuous_font_scale"), before + 1);
    EXPECT_EQ(viewStorage->values.value("mushaf_continuous_font_scale").toDouble(), 2.5);
}

TEST_F(ViewOptionsSheetTest, TheSystemAppearanceOnADarkPlatformShowsTheDarkThemes) {
    AppTheme::instance().platformDark = true;
    // The platform is dark but the chosen mode is light, and the choice wins: the light presets
    // are still listed.
    EXPECT_EQ(presetIds().first(), "mint");
    selectSegment(sheet().appearanceControl(), 2);
    EXPECT_EQ(settings->themeMode.peek(), ThemeMode::system);
    // Under the system mode the platform decides, so the same flag now brings in the dark colours,
    // and the row changes with them.
    EXPECT_TRUE(colors->loadedDark());
    EXPECT_EQ(presetIds(), (QStringList{"darkMint", "darkBlue", "darkSepia", "darkPink", "darkLavender", "black"}));
}

TEST_F(ViewOptionsSheetTest, TheAppearanceInForceStoresAndReloadsNothing) {
    sheet();
    const int version = colors->generation();
    // Adds the writes of the mode to the number of keys ever written, so the sum grows when the
    // mode is stored again and also when a new key appears.
    const int writes = viewStorage->writes.value("theme_mode") + viewStorage->writes.size();
    // Light is already in force since SetUp, so this asks for no change.
    testing_support::runTask(MushafViewOptionsSheet::setAppThemeMode(ThemeMode::light));
    EXPECT_EQ(colors->generation(), version);
    EXPECT_EQ(viewStorage->writes.value("theme_mode") + viewStorage->writes.size(), writes);
}

TEST_F(ViewOptionsSheetTest, TheColouringSwitchesAndColoursGoThroughTheConfiguration) {
    sheet();
    QTest::mouseClick(sheet().occurrenceSwitch(), Qt::LeftButton);
    run(16);
    EXPECT_TRUE(colors->showOccurrenceNumbers());
    EXPECT_TRUE(sheet().occurrenceSwitch()->value());
    // Clicked in the middle of the width and 10 pixels below the top, on the row itself; the
    // colour dot in this row has its own action, tried next.
    QTest::mouseClick(sheet().functionalSwitch(), Qt::LeftButton, {}, QPoint(sheet().functionalSwitch()->width() / 2, 10));
    run(16);
    EXPECT_TRUE(colors->colorFunctionalWords());
    // The dot opens the picker and does not toggle its row.
    picks = {QColor::fromRgba(0xFF00AA88)};
    QTest::mouseClick(sheet().functionalDot(), Qt::LeftButton);
    run(16);
    // Exactly one picker so far: the clicks on the two switches must not have opened any.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].second, "لون الألفاظ");
    EXPECT_TRUE(colors->colorFunctionalWords());
    EXPECT_EQ(colors->functionalWordsColor(), QColor::fromRgba(0xFF00AA88));
    EXPECT_EQ(sheet().functionalDot()->color(), QColor::fromRgba(0xFF00AA88));
    // A dismissed picker writes nothing.
    const int version = colors->generation();
    // The queue is empty by now, so this picker answers as if it had been dismissed.
    QTest::mouseClick(sheet().digitDot(), Qt::LeftButton);
    run(16);
    EXPECT_EQ(asked.last().second, "لون رقم التكرار");
    EXPECT_EQ(colors->generation(), version);
}

TEST_F(ViewOptionsSheetTest, TheResetRestoresTheReaderAndKeepsTheThemeAndColouring) {
    testing_support::runTask(colors->setPreset("pink"));
    testing_support::runTask(colors->setShowOccurrenceNumbers(true));
    // The two overrides are written straight to the store, so the load below is needed before the
    // service knows of them.
    shipped->storage.setString("mushaf_header_style", "doubleRule");
    shipped->storage.setInt("ayah_endings_color", 0xFF112233);
    colors->load(true, false);
    // Every option that the reset should restore is first moved off its default; one left at its
    // default would pass the checks without being reset.
    view->setViewMode(MushafViewMode::continuous);
    view->setAxis(MushafAxis::vertical);
    view->setTwoPageLandscape(false);
    view->setContinuousFontScale(2.5);
    view->setChromeLayout(MushafChromeLayout::flat);
    view->setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
    view->setPageNumberStyle(MushafPageNumberStyle::ornament);
    settings->saveThemeMode(ThemeMode::dark);
    sheet();
    // Clears older messages, so the text read at the end can only come from the reset.
    nav().clearSnackBars();
    QTest::mouseClick(sheet().resetRow(), Qt::LeftButton);
    run(48);
    EXPECT_EQ(view->viewMode.peek(), MushafViewMode::page);
    EXPECT_EQ(view->axis.peek(), MushafAxis::horizontal);
    EXPECT_TRUE(view->twoPageLandscape.peek());
    EXPECT_EQ(view->continuousFontScale.peek(), 1.0);
    // The default is also in the store, so the old size does not return at the next start.
    EXPECT_EQ(viewStorage->values.value("mushaf_continuous_font_scale").toDouble(), 1.0);
    EXPECT_EQ(view->chromeLayout.peek(), MushafChromeLayout::floating);
    EXPECT_EQ(view->menuButtonTarget.peek(), MushafMenuButtonTarget::drawer);
    EXPECT_EQ(view->pageNumberStyle.peek(), MushafPageNumberStyle::text);
    // These two overrides belong to the view options and are cleared, while the chosen theme and
    // the colouring checked below stay.
    EXPECT_FALSE(colors->pageTheme().headerStyleOverride);
    EXPECT_FALSE(colors->pageTheme().ayahEndingsOverride);
    EXPECT_EQ(stored("mushaf_theme_light"), "pink");
    EXPECT_TRUE(colors->showOccurrenceNumbers());
    EXPECT_EQ(settings->themeMode.peek(), ThemeMode::dark);
    EXPECT_EQ(snack(), "تمت إعادة تعيين خيارات العرض");
    // The open sheet has to follow the reset too, not only the controller.
    EXPECT_EQ(sheet().modeControl()->selected().toInt(), int(MushafViewMode::page));
}

TEST_F(ViewOptionsSheetTest, TheTourRowClosesTheSheetAndReplaysTheTourLater) {
    auto opening = MushafViewOptionsSheet::show();
    Q_UNUSED(opening);
    run(48);
    auto* shownSheet = shown<MushafViewOptionsSheet>();
    ASSERT_NE(shownSheet, nullptr);
    QTest::mouseClick(shownSheet->tourRow(), Qt::LeftButton);
    run(48);
    EXPECT_EQ(shown<MushafViewOptionsSheet>(), nullptr);
    // The sheet is closed but the tour has not begun: it waits for its delay, which the next step
    // lets pass.
    EXPECT_TRUE(tours.isEmpty());
    run(MushafViewOptionsSheet::kTourDelayMs);
    EXPECT_EQ(tours, QList<bool>{true});
}

TEST_F(ViewOptionsSheetTest, ABottomSheetHasTheGrabberAndAnEndPanelTheCloseButton) {
    auto opening = MushafViewOptionsSheet::show();
    Q_UNUSED(opening);
    run(48);
    auto* bottom = shown<MushafViewOptionsSheet>();
    ASSERT_NE(bottom, nullptr);
    // The window of the fixture is 800 wide, below the limit of 840.
    EXPECT_TRUE(bottom->inBottomSheet());
    EXPECT_NE(bottom->grabber(), nullptr);
    EXPECT_EQ(bottom->closeButton(), nullptr);
    // Closed before the window grows, so that the second opening chooses its form for the new
    // width.
    nav().pop();
    run(48);
    root->resize(1000, 1000);
    run(16);
    auto reopening = MushafViewOptionsSheet::show();
    Q_UNUSED(reopening);
    run(48);
    auto* panel = shown<MushafViewOptionsSheet>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->inBottomSheet());
    EXPECT_EQ(panel->grabber(), nullptr);
    // Asserted and not merely expected, because the button is clicked right after.
    ASSERT_NE(panel->closeButton(), nullptr);
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    run(48);
    EXPECT_EQ(shown<MushafViewOptionsSheet>(), nullptr);
}

TEST_F(ViewOptionsSheetTest, TheScrolledPanelOnScreenIsAFreshPaintOfIt) {
    // The pixels the window shows after wheel turns, against the same state painted anew: a
    // content that Qt takes for opaque is moved by copying, which drags the panel's edge and
    // what shows through its glass along, and leaves the glass under it unpainted.
    for (const auto& [mode, width] : {std::pair{ThemeMode::light, 1000}, std::pair{ThemeMode::dark, 1000},
                                      std::pair{ThemeMode::light, 600}, std::pair{ThemeMode::dark, 600}}) {
        // All four rounds share the same checks, so a failure needs the mode and width to tell
        // them apart.
        SCOPED_TRACE(QStringLiteral("mode %1, %2 wide").arg(int(mode)).arg(width).toStdString());
        settings->saveThemeMode(mode);
        root->resize(width, 600);
        run(16);
        auto opening = MushafViewOptionsSheet::show();
        Q_UNUSED(opening);
        run(48);
        auto* panel = shown<MushafViewOptionsSheet>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->inBottomSheet(), width < 840);
        auto* area = panel->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        // Without a range to scroll, the wheel turns below would move nothing and the comparison
        // would prove nothing.
        ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
        // Compared once before any scrolling, so that a difference which is there from the start
        // is not put down to the scroll.
        EXPECT_LE(offAFreshPaint(), 2) << "at rest";
        QWidget* viewport = area->viewport();
        const QPointF at = QPointF(viewport->rect().center());
        for (int turn = 0; turn < 3; ++turn) {
            // An angle of -120 is one notch of a common wheel, turned to move the content up.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            // Lets each turn be painted before the next, so that three separate scrolls are tested
            // and not one joined from them.
            run(16);
        }
        // Shows that the wheel reached the panel; an unmoved panel would pass the next check for
        // nothing.
        ASSERT_GT(area->verticalScrollBar()->value(), 0);
        EXPECT_LE(offAFreshPaint(), 2) << "scrolled";
        nav().pop();
        run(48);
    }
}

TEST(MushafSheetScrollBodyTest, StaysUnfilledInItsScrollArea) {
    MushafSheetScrollBody body;
    std::unique_ptr<QScrollArea> area(body.intoScrollArea());
    EXPECT_EQ(area->widget(), &body);
    // QScrollArea turns this property on for the widget it is given, so it has to be off again
    // after the body has been put in.
    EXPECT_FALSE(body.autoFillBackground());
    // The area owns its widget and is destroyed before the body, which lives on the stack. Unless
    // the body is taken out first, the area would delete it.
    area->takeWidget();
}


TEST_F(ViewOptionsSheetTest, AHintAfterSwitchingToDarkInsideTheOpenPanelIsDrawnAsInAFreshDarkPanel) {
    // The app's style sheet and its blend between modes: the repolish at the blend's end comes
    // after the new look was pushed to the hints.
    AppTheme::instance().install();
    // The fixture had switched the blend off; this test needs it, because it checks how the hint
    // looks after the blend has ended.
    AppTheme::instance().transitionMs = 200;
    // Looks the hint up anew on each call, since the panel is closed and opened again on the way
    // and a kept pointer would dangle.
    const auto hintIn = [this] {
        auto* panel = shown<MushafViewOptionsSheet>();
        return panel ? panel->quickSearchHint() : nullptr;
    };
    auto opening = MushafViewOptionsSheet::show();
    Q_UNUSED(opening);
    run(48);
    ASSERT_NE(hintIn(), nullptr);
    const QImage light = hintIn()->grab().toImage();
    selectSegment(shown<MushafViewOptionsSheet>()->appearanceControl(), 1);
    // Together with the 200 ms in selectSegment this is well past the end of the 200 ms blend.
    run(400);
    ASSERT_EQ(settings->themeMode.peek(), ThemeMode::dark);
    const QImage switched = hintIn()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    nav().pop();
    run(48);
    auto reopening = MushafViewOptionsSheet::show();
    Q_UNUSED(reopening);
    run(48);
    ASSERT_NE(hintIn(), nullptr);
    // This panel was built when dark was already in force, so it never went through a change and
    // serves as the measure.
    const QImage fresh = hintIn()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The pictures are compared pixel by pixel, which needs equal sizes.
    ASSERT_EQ(switched.size(), fresh.size());
    // Shows that light and dark hints really differ. Without it the closeness checked next could
    // also mean that the hint looks the same in both modes.
    EXPECT_GT(testing_support::greatestChannelDifference(light.convertToFormat(QImage::Format_RGB32), fresh), 60);
    EXPECT_LE(testing_support::greatestChannelDifference(switched, fresh), 2);
    nav().pop();
    run(48);
}

// A press, moves and a release through the window (found under the pointer, as the system sends
// them), at points of the panel's viewport, which stays put while the content under it scrolls.
namespace {

// The start is in coordinates of the viewport, and each step is relative to the point before it.
// The widget must be shown already, since its window handle exists only once the native window
// does.
void dragIn(QWidget* viewport, QPoint from, const QList<QPoint>& steps) {
    QWidget* top = viewport->window();
    QWindow* window = top->windowHandle();
    QPoint at = viewport->mapTo(top, from);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    for (const QPoint& step : steps) {
        at += step;
        QTest::mouseMove(window, at);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

// With no steps the release falls on the very point of the press.
void tapIn(QWidget* viewport, QPoint at) { dragIn(viewport, at, {}); }

// Holds only until the content scrolls, so it has to be asked again after each scroll.
QPoint centreIn(QWidget* viewport, QWidget* w) { return w->mapTo(viewport, w->rect().center()); }

}  // namespace

TEST_F(ViewOptionsSheetTest, ADragOverTheRowsScrollsThePanelWhileATapStillActs) {
    const auto [panel, area] = openSmall();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    // The first drag goes 100 pixels, so the range must be larger or the end of the bar would cut
    // it short.
    ASSERT_GT(bar->maximum(), 150);
    QWidget* viewport = area->viewport();
    const ThemeMode mode = settings->themeMode.peek();

    // Up over the appearance control: the content follows the pointer, and nothing is chosen
    // though the pointer ends over the segment it pressed.
    const QPoint onDark = panel->appearanceControl()->mapTo(
        viewport, panel->appearanceControl()->segmentRect(1).center().toPoint());
    // The steps add up to 4 + 20 + 40 + 36 = 100 pixels upwards, and the bar is expected at
    // exactly 100: the small first step counts as well.
    dragIn(viewport, onDark, {{0, -4}, {0, -20}, {0, -40}, {0, -36}});
    run(200);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(settings->themeMode.peek(), mode);

    // Down again over a switch row: back by as much, and the switch keeps its state.
    MushafSwitchRow* twoPage = panel->twoPageSwitch();
    area->ensureWidgetVisible(twoPage);
    run(16);
    const int shown = bar->value();
    // The drag that follows goes down by 30 + 30 = 60, which needs at least that much scrolled
    // already, or the bar would stop at 0.
    ASSERT_GE(shown, 60);
    const bool twoPageOn = view->twoPageLandscape.peek();
    dragIn(viewport, centreIn(viewport, twoPage), {{0, 30}, {0, 30}});
    run(16);
    EXPECT_EQ(bar->value(), shown - 60);
    EXPECT_EQ(view->twoPageLandscape.peek(), twoPageOn);

    // A tap acts as before; a sideways move is no scroll, and its release over the row is a tap.
    tapIn(viewport, centreIn(viewport, twoPage));
    run(16);
    EXPECT_EQ(view->twoPageLandscape.peek(), !twoPageOn);
    // Goes 60 across and only 6 down. Its release flips the switch that the tap before had
    // flipped, so the state is the first one again and the bar has not moved.
    dragIn(viewport, centreIn(viewport, twoPage), {{30, 0}, {30, 6}});
    run(16);
    EXPECT_EQ(bar->value(), shown - 60);
    EXPECT_EQ(view->twoPageLandscape.peek(), twoPageOn);
    // A tap on the appearance control still chooses.
    area->ensureWidgetVisible(panel->appearanceControl());
    run(16);
    // The position is worked out again because the panel has scrolled since the first drag.
    tapIn(viewport, panel->appearanceControl()->mapTo(viewport, panel->appearanceControl()->segmentRect(1).center().toPoint()));
    run(400);
    EXPECT_EQ(settings->themeMode.peek(), ThemeMode::dark);
    nav().pop();
    run(48);
}

TEST_F(ViewOptionsSheetTest, ADragOnTheFontSliderMovesTheSliderNotThePanel) {
    // Set before the panel opens, as the slider is hidden in page mode.
    view->setViewMode(MushafViewMode::continuous);
    const auto [panel, area] = openSmall();
    ASSERT_NE(area, nullptr);
    QWidget* viewport = area->viewport();
    MushafScaleSlider* slider = panel->fontSlider();
    ASSERT_TRUE(slider->isVisible());
    area->ensureWidgetVisible(slider);
    run(16);
    // Bringing the slider into view may itself have scrolled the panel, so this is the position to
    // compare with.
    const int scrolled = area->verticalScrollBar()->value();
    const int writes = viewStorage->writes.value("mushaf_continuous_font_scale");
    // The hand slips down first, then moves along the track.
    const QPoint from = slider->mapTo(viewport, slider->positionOf(1.0).toPoint());
    const QPoint to = slider->mapTo(viewport, slider->positionOf(2.5).toPoint());
    // The first move is straight down, the kind that scrolls the panel when made over a row. The
    // pointer then ends 20 pixels below the track, and the size is still that of its place along
    // it, 2.5.
    dragIn(viewport, from, {{0, 20}, to - from});
    run(16);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view->continuousFontScale.peek(), 2.5);
    // The whole drag is stored once, also when it goes through the window and the scrolling panel.
    EXPECT_EQ(viewStorage->writes.value("mushaf_continuous_font_scale"), writes + 1);
    nav().pop();
    run(48);
}
