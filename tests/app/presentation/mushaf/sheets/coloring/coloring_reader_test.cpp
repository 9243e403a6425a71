// The word colouring as a reader uses it, over the reader at page 1 of the shipped mushaf: the
// sheet, its pickers, both number dialogs and the colour picker kept as pictures at a narrow and
// a wide window in both themes; colouring the root "رحم" and the count 1 repaints the page in
// those colours, switching one off and reopening the sheet shows what was kept; and the time
// from a switch in the sheet to the page painted in its new colours.
#include "app/data/offline/offline_database.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/group.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_pickers.h"
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "platform/navigation/nav_root.h"
#include "platform/views/page_view.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace app;

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;

// Answers with a single fixed group of three roots, in spite of its name, and needs no network
// since fetchGroups is replaced.
class NoGroups : public GroupService {
public:
    NoGroups() : GroupService(nullptr, nullptr) {}
    QCoro::Task<Result<QList<GroupModel>>> fetchGroups() override {
        GroupModel g;
        g.id = 4;
        g.name = QString::fromUtf8("مفرداتي");
        g.roots = QString::fromUtf8("رحم,علم,نور").split(',');
        co_return QList<GroupModel>{g};
    }
};

QJsonObject topic(int id, const char* name, const QStringList& roots) {
    QJsonArray list;
    for (const QString& r : roots) list << QJsonArray{r, r, 1};
    return {{"id", id}, {"topic", QString::fromUtf8(name)}, {"roots", list}};
}

// Paints of one widget, counted as they happen.
void detachTask(QCoro::Task<> task) { Q_UNUSED(task); }

// Watches a widget through an event filter, so the widget itself needs no change. The counter has
// no parent and may be destroyed first; Qt then stops calling it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the widget still paints.
        return false;
    }
};

// Runs the real reader screen in a navigator and moves time forward by hand, frame by frame. The
// shipped mushaf, its colour service and the theme outlive a single test, so both SetUp and
// TearDown bring them back to a known state. The usual order in a test is openReader, openSheet, a
// change, and then a wait until the page's generation has caught up with that of the colours.
class ColoringReaderTest : public roots_testing::RootsTest, public mushaf_testing::ManualFrames {
protected:
    // This hides the base's function of the same name, so the base has to be called explicitly.
    static void SetUpTestSuite() {
        roots_testing::RootsTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        shipped = &mushaf_testing::ShippedMushaf::instance();
        // The page service follows the colours once started, as start-up starts it.
        static const bool started = [this] {
            // Runs with the first test of the process and not again, because the initialiser of a
            // local static is executed once and shipped is the same object in later tests.
            shipped->pages->onInit();
            return true;
        }();
        Q_UNUSED(started);
        auto& r = platform::Registry::instance();
        // The registry owns the service and hands back a plain pointer, valid until TearDown
        // removes it. The root index service below keeps using that pointer, so it is removed
        // first.
        quranService = r.put(std::make_shared<QuranService>(quran.get()));
        topics = std::make_unique<TopicRepository>(http.get());
        r.put(std::make_shared<RootIndexService>(quranService, topics.get()));
        r.put<GroupService>(std::make_shared<NoGroups>());
        // A store of its own for the reader; the colours live in shipped->storage.
        r.put<StorageProvider>(readerStorage);
        AuthState::bind(&signedIn);
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{
                {"data", QJsonArray{QJsonObject{{"id", 7}, {"name", QString::fromUtf8("الفهرس الموضوعي")}}}}});
        });
        service.on("GET", "/v2/root-topics/by-index/7", [](const FakeRequest&) {
            const QJsonArray typed{topic(71, "الرحمة", {"رحم", "رأف"}), topic(72, "الهداية", {"هدي", "رشد"})};
            const QJsonArray flat{topic(73, "العلم", {"علم", "فقه"})};
            return FakeResponse::json(QJsonObject{
                {"data", QJsonObject{{"id", 7},
                                     {"name", QString::fromUtf8("الفهرس الموضوعي")},
                                     {"types", QJsonArray{QJsonObject{{"typeId", 3},
                                                                      {"type", QJsonObject{{"name", QString::fromUtf8("الصفات")}}},
                                                                      {"topics", typed}}}},
                                     {"topics", QJsonObject{{"count", 1}, {"items", flat}}}}}});
        });
        MushafViewController::resetIndexPanelChoiceForTests();
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // With no theme transition and reduced motion, a picture or a colour read after a change
        // shows the final state and not a step on the way.
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().reduceMotion = true;
        // Cleared before the load, so the colours start from their defaults and not from what an
        // earlier test stored.
        shipped->storage.values.clear();
        shipped->colors->load(true, false);
    }
    void TearDown() override {
        // The navigator goes first, because its screens use the controllers and services removed
        // below; settling then delivers their deferred deletions while those still exist.
        nav_.reset();
        settle(20);
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        r.remove<GroupService>({}, true);
        r.remove<StorageProvider>({}, true);
        r.remove<RootIndexService>({}, true);
        r.remove<QuranService>({}, true);
        AuthState::bind(nullptr);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // The theme is shared by the whole process, so the values changed by a test are put back
        // here.
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().transitionMs = 200;
        AppTheme::instance().reduceMotion = false;
        shipped->storage.values.clear();
        shipped->colors->load(true, false);
        drain();
        RootsTest::TearDown();
    }
    // A round advances the clock by 16 ms, so the default of four is 64 ms of frame time. Deferred
    // deletions are sent explicitly, since without a running event loop closed sheets would stay
    // in the widget tree and still be found by findChild.
    void settle(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            run(16);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Frames of the virtual clock while the database's worker answers, up to 20 s on the wall.
    bool waitFor(const std::function<bool()>& done, int boundMs = 20000) {
        QElapsedTimer wall;
        wall.start();
        // The bound is measured on the wall clock, because the virtual one says nothing about how
        // long the database's worker takes.
        while (!done() && wall.elapsed() < boundMs) {
            settle(1);
            // Gives the worker thread time to run between two rounds.
            QThread::msleep(1);
        }
        // Asked once more, so a condition met in the last round still counts. Predicates are
        // evaluated repeatedly and must bear that.
        return done();
    }
    platform::Nav& nav() { return nav_->nav(); }
    // Shows the reader at page 1 in the given size and theme, and comes back when the page has its
    // model and the frames after it have run. The theme is set before the screen exists, so
    // nothing is built in the old colours.
    void openReader(QSize size, ThemeMode mode, MushafScreenArgs args = {.target = PageTarget{1}, .keepsPlace = true}) {
        AppTheme::instance().mode = mode;
        // The colours are loaded again for the theme, the second argument being true for dark.
        shipped->colors->load(true, mode == ThemeMode::dark);
        nav_ = std::make_unique<platform::NavRoot>();
        nav().setAnimationsEnabled(false);
        nav_->resize(size);
        platform::Page reader{QStringLiteral("/mushaf"),
                              [this] {
                                  // The navigator takes the widget, so screen is a borrowed
                                  // pointer that is good while nav_ holds the page.
                                  screen = new MushafScreen;
                                  return screen;
                              },
                              mushafBinding(), std::nullopt};
        nav_->start({reader}, QStringLiteral("/mushaf"),
                    QVariant::fromValue(args));
        nav_->show();
        ASSERT_TRUE(waitFor([&] { return pageView() && pageView()->boundModel(); }));
        settle(20);
    }
    // Gives null while the screen, its page mode, the slot of page 1 or the view in it is not
    // there yet, so it can be polled while the reader is being built.
    MushafPageWidget* pageView() const {
        auto* slot = screen && screen->pageMode() ? screen->pageMode()->slotFor(1) : nullptr;
        return slot ? slot->pageView() : nullptr;
    }
    // The number of the colour state that the page's model was made for, or -1 without a model.
    // When it equals the colour service's generation, the page carries the current colours.
    int pageGeneration() const {
        auto* v = pageView();
        return v && v->boundModel() ? v->boundModel()->generation : -1;
    }
    // lastChanged keeps its old value until this sheet is closed, since the result is written when
    // show has answered. It should be read after the sheet has gone.
    RootsColoringSheet* openSheet(std::optional<int> tab = std::nullopt) {
        // Captures nothing and gets the target as a pointer, because the coroutine outlives the
        // lambda object.
        auto run = [](std::optional<int> t, bool* changed) -> QCoro::Task<> {
            auto shown = RootsColoringSheet::show(t);
            *changed = co_await std::move(shown);
        };
        run(tab, &lastChanged);
        RootsColoringSheet* sheet = nullptr;
        EXPECT_TRUE(waitFor([&] { return (sheet = nav_->findChild<RootsColoringSheet*>()) != nullptr; }));
        settle(10);
        return sheet;
    }
    // For example "roots" at 800 by 1000 in dark gives coloring-roots-800-dark.png. The height is
    // not part of the name, so two sizes of equal width would overwrite each other's pictures.
    QString shotName(const char* what, QSize size, ThemeMode mode) const {
        return QStringLiteral("coloring-%1-%2-%3.png")
            .arg(QString::fromLatin1(what))
            .arg(size.width())
            .arg(mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    void shoot(const char* what, QSize size, ThemeMode mode) {
        settle(10);
        EXPECT_TRUE(testing_support::saveShot(nav_->grab().toImage(), shotName(what, size, mode)));
    }
    template <typename T>
    T* waitForChild(const QString& name = {}) {
        T* found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            // With several matches the last one in the search order is kept. After a timeout the
            // expectation fails and null is returned, so callers assert the result.
            for (T* w : nav_->findChildren<T*>())
                if (name.isEmpty() || w->objectName() == name) found = w;
            return found != nullptr;
        }));
        return found;
    }

    // Borrowed from a shared instance that later tests use too.
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    QuranService* quranService = nullptr;
    std::unique_ptr<TopicRepository> topics;
    // AuthState holds its address from SetUp until TearDown binds null.
    platform::Rx<bool> signedIn{true};
    std::shared_ptr<testing_support::MemoryStorageProvider> readerStorage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    // Owns the reader and the sheets over it; resetting it closes them all.
    std::unique_ptr<platform::NavRoot> nav_;
    MushafScreen* screen = nullptr;
    bool lastChanged = false;
};

// Two window sizes, each in light and dark. Their widths differ, which keeps the picture names
// apart.
const struct ColoringShotCase {
    ThemeMode mode;
    QSize size;
} kColoringShotCases[] = {{ThemeMode::light, {800, 1000}}, {ThemeMode::dark, {800, 1000}},
              {ThemeMode::light, {1400, 900}}, {ThemeMode::dark, {1400, 900}}};

}  // namespace

// Walks through the whole sheet for each window and theme and keeps pictures. The order matters:
// the empty tabs are taken before anything is added, and the coloured page comes last, when the
// sheet is closed and the picked roots and group are in force.
TEST_F(ColoringReaderTest, EveryPartOverThePage) {
    for (const ColoringShotCase& c : kColoringShotCases) {
        SCOPED_TRACE(shotName("", c.size, c.mode).toStdString());
        openReader(c.size, c.mode);
        RootsColoringSheet* sheet = openSheet();
        ASSERT_TRUE(sheet);
        shoot("counts", c.size, c.mode);
        sheet->selectTab(1);
        shoot("roots-empty", c.size, c.mode);
        sheet->selectTab(2);
        shoot("groups-empty", c.size, c.mode);

        // Both number dialogs.
        sheet->selectTab(0);
        settle(4);
        sheet->showAddSingleNumberDialog();
        auto* dialog = waitForChild<NumberEntryDialog>();
        ASSERT_TRUE(dialog);
        shoot("number-dialog", c.size, c.mode);
        dialog->cancelButton()->click();
        // Waits until the dialog is gone from the tree; otherwise the next waitForChild could
        // return this one in place of the range dialog.
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<NumberEntryDialog*>(); }));
        sheet->showAddRangeDialog();
        dialog = waitForChild<NumberEntryDialog>();
        ASSERT_TRUE(dialog);
        // The first field takes the start of the range and the second its end.
        dialog->fields()[0]->lineEdit()->setText(QStringLiteral("6"));
        dialog->fields()[1]->lineEdit()->setText(QStringLiteral("10"));
        shoot("range-dialog", c.size, c.mode);
        dialog->confirm();
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<NumberEntryDialog*>(); }));
        // Enters the count without its dialog and reports whether it was accepted; 12 lies outside
        // the range 6 to 10 added just before.
        ASSERT_TRUE(sheet->submitSingleNumber(QStringLiteral("12")));
        shoot("counts-custom", c.size, c.mode);

        // The root picker, filtered, then a root picked.
        sheet->selectTab(1);
        settle(4);
        sheet->openRootPicker();
        auto* roots = waitForChild<RootPickerSheet>();
        ASSERT_TRUE(roots);
        ASSERT_TRUE(waitFor([&] { return !roots->loading(); }));
        shoot("root-picker", c.size, c.mode);
        roots->setQuery(QString::fromUtf8("رح"));
        shoot("root-picker-filtered", c.size, c.mode);
        roots->pick(QString::fromUtf8("رحم"));
        // Two conditions, because the sheet adds its row after the picker has answered. Either one
        // alone could come true too early for the next step.
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<RootPickerSheet*>() && !sheet->rootsTab()->rows().isEmpty(); }));
        // A second root goes in without the picker, so the picture shows more than one row.
        sheet->addPickedRoot(QString::fromUtf8("علم"));
        shoot("roots", c.size, c.mode);

        // The group picker's two steps, then a topic picked.
        sheet->selectTab(2);
        settle(4);
        sheet->openGroupPicker();
        auto* groups = waitForChild<GroupPickerSheet>();
        ASSERT_TRUE(groups);
        ASSERT_TRUE(waitFor([&] { return groups->topicIndexesLoaded(); }));
        shoot("group-picker", c.size, c.mode);
        groups->selectTopicIndex(groups->topicIndexes().first());
        ASSERT_TRUE(waitFor([&] { return !groups->loading() && groups->topicIndexData(); }));
        // Opens the section so that its topics are in the picture.
        if (auto* type = groups->findChild<TypeSectionCard*>()) type->setOpen(true);
        shoot("group-picker-topics", c.size, c.mode);
        // Hands over the values of topic 71 directly, in place of a tap on its row: the key from
        // index 7 and topic 71, then the source, the id, the name as type and topic, and the
        // roots.
        groups->addGroupAndPop(QStringLiteral("topic_index_7_topic_71"), QStringLiteral("topic_index"), QStringLiteral("71"),
                               QString::fromUtf8("الصفات - الرحمة"), QString::fromUtf8("رحم,رأف").split(','));
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<GroupPickerSheet*>() && !sheet->groupsTab()->rows().isEmpty(); }));
        shoot("groups", c.size, c.mode);

        // The colour picker with and without its sliders.
        sheet->showRootColorPicker(QString::fromUtf8("رحم"), QColor::fromRgba(0xFFFF6F61));
        auto* picker = waitForChild<GlobalColorPickerSheet>();
        ASSERT_TRUE(picker);
        shoot("color-picker", c.size, c.mode);
        // Manual mode brings out the sliders, and the frames after it let the picker take its new
        // layout before a colour is set.
        picker->setManual(true);
        settle(4);
        picker->setOklch(0.62, 0.8, 150);
        shoot("color-picker-manual", c.size, c.mode);
        // Cancelled, so the colour tried on the sliders is not taken over for the root.
        picker->cancel();
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<GlobalColorPickerSheet*>(); }));
        sheet->closeWithResult();
        ASSERT_TRUE(waitFor([&] { return !nav_->findChild<RootsColoringSheet*>(); }));
        shoot("page-coloured", c.size, c.mode);
        // Called by hand so that the next window starts with empty storage and a new reader. The
        // pairs still match: the framework's first SetUp is closed by the first call here, and the
        // last SetUp here by the framework's own TearDown. Four cases make five of each.
        TearDown();
        SetUp();
    }
}

// Goes from a choice in the sheet to the runs of the page's model, then switches the root off and
// reopens the sheet twice. It checks three places that must agree: the rows in the sheet, the
// legend and the colours on the page.
TEST_F(ColoringReaderTest, ColouringARootAndACountRepaintsThePage) {
    openReader({800, 1000}, ThemeMode::light);
    // Counts runs whose colour is exactly the given one, alpha included. The model is fetched anew
    // at each call, because a change of colours gives the page another one.
    auto runsIn = [&](QRgb color) {
        int n = 0;
        for (const auto& line : pageView()->boundModel()->lines)
            for (const auto& run : line.runs) n += run.color.rgba() == color;
        return n;
    };
    const QRgb rootColor = 0xFF00AA00, countColor = 0xFF0000AA;
    // None before the change, so the runs counted later must come from the colouring.
    EXPECT_EQ(runsIn(rootColor), 0);
    RootsColoringSheet* sheet = openSheet(1);
    ASSERT_TRUE(sheet->rootsTab()->emptyTab());
    sheet->addPickedRoot(QString::fromUtf8("رحم"));
    // Its colour from the colour picker, as a reader would choose it.
    sheet->showRootColorPicker(QString::fromUtf8("رحم"), QColor::fromRgba(0xFFFF6F61));
    auto* picker = waitForChild<GlobalColorPickerSheet>();
    ASSERT_TRUE(picker);
    // select marks the colour and choose then answers with it; the picker closes on the second.
    picker->select(QColor::fromRgba(rootColor));
    picker->choose();
    ASSERT_TRUE(waitFor([&] { return !nav_->findChild<GlobalColorPickerSheet*>(); }));
    // value(0) gives null for an empty list, so the condition can be polled even while the rows
    // are being made again.
    ASSERT_TRUE(waitFor([&] { return sheet->rootsTab()->rows().value(0) &&
                                     sheet->rootsTab()->rows()[0]->swatch()->color().rgba() == rootColor; }));
    // The count 1 alone, in a colour of its own.
    sheet->selectTab(0);
    // The counts 2 to 5 are on from the start, so toggling them switches them off and leaves 1
    // alone.
    for (const char* k : {"2", "3", "4", "5"}) sheet->toggleOccurrence(QString::fromLatin1(k));
    detachTask(shipped->colors->updateOccurrenceColor(QStringLiteral("1"), QColor::fromRgba(countColor)));
    EXPECT_EQ(shipped->colors->legend().roots.size(), 1);
    EXPECT_EQ(shipped->colors->legend().occurrences.size(), 1);
    // Read after the last change, so a page that reaches this generation carries both the root's
    // and the count's colour.
    const int generation = shipped->colors->generation();
    ASSERT_TRUE(waitFor([&] { return pageGeneration() == generation; }));
    settle(10);
    // The four words of "رحم" in the basmala and the third verse.
    EXPECT_GE(runsIn(rootColor), 4);
    // A word of the picked root may occur once too, and then the root's colour wins over the
    // count's. Such runs are left out, and the others with one occurrence must have the count's
    // colour.
    for (const auto& line : pageView()->boundModel()->lines)
        for (const auto& run : line.runs)
            if (run.occurrences == 1 && run.color.rgba() != rootColor) { EXPECT_EQ(run.color.rgba(), countColor); }
    testing_support::saveShot(nav_->grab().toImage(), QStringLiteral("coloring-page-1-rahma.png"));
    sheet->closeWithResult();
    ASSERT_TRUE(waitFor([&] { return !nav_->findChild<RootsColoringSheet*>(); }));
    // Read once the sheet has gone, since its result arrives when it closes.
    EXPECT_TRUE(lastChanged);

    // Switched off, closed and opened again: the sheet shows what was kept, the page lets go.
    sheet = openSheet(1);
    ASSERT_EQ(sheet->rootsTab()->rows().size(), 1);
    // A tap on the row toggles it. The row stays in the list when it is off, which is why the
    // sheet opened later still shows one.
    sheet->rootsTab()->rows()[0]->click();
    settle(4);
    EXPECT_FALSE(sheet->rootsTab()->rows()[0]->enabledFlag());
    sheet->closeWithResult();
    ASSERT_TRUE(waitFor([&] { return !nav_->findChild<RootsColoringSheet*>(); }));
    // The service's generation moved on with the toggle, so the page has to catch up before its
    // runs are counted.
    ASSERT_TRUE(waitFor([&] { return pageGeneration() == shipped->colors->generation(); }));
    EXPECT_EQ(runsIn(rootColor), 0);
    sheet = openSheet(1);
    ASSERT_EQ(sheet->rootsTab()->rows().size(), 1);
    EXPECT_FALSE(sheet->rootsTab()->rows()[0]->enabledFlag());
    // Row 0 is the count 1, left on above, and row 1 is the count 2, switched off.
    EXPECT_TRUE(sheet->occurrencesTab()->rows()[0]->enabledFlag());
    EXPECT_FALSE(sheet->occurrencesTab()->rows()[1]->enabledFlag());
    // The legend leaves out a root that is switched off, although the sheet still lists it.
    EXPECT_TRUE(shipped->colors->legend().roots.isEmpty());
}

TEST_F(ColoringReaderTest, TheLegendsChipsOpenTheWordColouringSheetOnTheirTab) {
    openReader({800, 1000}, ThemeMode::light);
    MushafOccurrenceLegend* legend = screen->chrome()->legend();
    ASSERT_TRUE(legend);
    const QList<MushafLegendChip*> chips = legend->chips();
    ASSERT_FALSE(chips.isEmpty()) << "the counts are coloured from the start";
    // The first chips are the counts': their tab is the first.
    testing_support::userClick(chips.first());
    RootsColoringSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = nav_->findChild<RootsColoringSheet*>()) != nullptr; }));
    settle(4);
    EXPECT_EQ(sheet->tabIndex(), 0);
}

TEST_F(ColoringReaderTest, WithNothingColouredTheLegendOffersItsEditButton) {
    openReader({800, 1000}, ThemeMode::light);
    MushafOccurrenceLegend* legend = screen->chrome()->legend();
    ASSERT_TRUE(legend);
    EXPECT_FALSE(legend->editButton()) << "the counts are coloured from the start";
    // The keys are collected first, which also allows the check below that there was something to
    // switch off.
    QStringList on;
    for (const auto& [key, enabled] : shipped->colors->occurrenceEnabled())
        if (enabled) on << key;
    ASSERT_FALSE(on.isEmpty());
    // Each toggle is run to its end, so the legend's data can be checked straight after the loop.
    for (const QString& key : on) testing_support::runTask(shipped->colors->toggleColorOccurences(key));
    ASSERT_FALSE(shipped->colors->legend().hasAny());
    ASSERT_TRUE(waitFor([&] { return legend->chips().isEmpty(); }));
    QAbstractButton* edit = legend->editButton();
    ASSERT_TRUE(edit);
    // Asks about the button relative to the legend, so the answer does not depend on whether the
    // widgets above the legend are visible.
    EXPECT_TRUE(edit->isVisibleTo(legend));
    // An empty legend must still ask for some width, or the layout would leave no room for the
    // button.
    EXPECT_GT(legend->sizeHint().width(), 0);
    edit->click();
    ASSERT_TRUE(waitFor([&] { return nav_->findChild<RootsColoringSheet*>() != nullptr; }));
}

// Checks that the legend gives back its width when the chips go, and that the lone button can then
// be reached by a press at its place in the window. Calling click on the button would pass even if
// another widget covered it.
TEST_F(ColoringReaderTest, AtANarrowWindowTheLegendShrinksToItsLoneEditButtonWhichTakesARealClick) {
    // Too narrow for the count chips: the legend is squeezed between the menu and search buttons.
    openReader({300, 700}, ThemeMode::light);
    MushafOccurrenceLegend* legend = screen->chrome()->legend();
    ASSERT_TRUE(legend);
    ASSERT_FALSE(legend->chips().isEmpty());
    // Noted while the chips are still there, to compare with the width that the lone button takes.
    const int squeezed = legend->width();
    for (const auto& [key, enabled] : shipped->colors->occurrenceEnabled())
        if (enabled) testing_support::runTask(shipped->colors->toggleColorOccurences(key));
    ASSERT_TRUE(waitFor([&] { return legend->chips().isEmpty() && legend->editButton(); }));
    QAbstractButton* edit = legend->editButton();
    // The legend shrinks to the button and its margins, no wider.
    ASSERT_TRUE(waitFor([&] { return legend->width() == legend->sizeHint().width(); }))
        << legend->width() << " wide for " << legend->sizeHint().width();
    EXPECT_LT(legend->width(), squeezed);
    // A press at the button's centre, the event loop running, the release, through the window.
    QWindow* window = nav_->windowHandle();
    ASSERT_TRUE(window);
    // The navigator is the top-level widget, so a point in its coordinates is also a point in the
    // window.
    const QPoint at = edit->mapTo(nav_.get(), edit->rect().center());
    QWidget* under = nav_->childAt(at);
    // childAt gives the deepest widget, which may be a part inside the button, so an inner child
    // counts as well. Otherwise the message names the class of what lies on top.
    EXPECT_TRUE(under == edit || edit->isAncestorOf(under)) << (under ? under->metaObject()->className() : "nothing");
    // These events go to the window and not to the button, so Qt has to find the widget under the
    // point itself.
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // Frames run between press and release as they do under a real finger. A button replaced in
    // the meantime would lose the click.
    settle(6);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return nav_->findChild<RootsColoringSheet*>() != nullptr; }));
}

// The sheet is asked for through the screen's arguments, so openSheet is not used and lastChanged
// stays untouched. Tab 2 is the groups' tab, after the counts at 0 and the roots at 1.
TEST_F(ColoringReaderTest, TheReadersArgumentsCanAskForTheSheet) {
    openReader({800, 1000}, ThemeMode::light,
               {.target = PageTarget{1}, .openColoringSheet = true, .coloringTab = 2, .keepsPlace = true});
    RootsColoringSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = nav_->findChild<RootsColoringSheet*>()) != nullptr; }));
    settle(4);
    EXPECT_EQ(sheet->tabIndex(), 2);
    EXPECT_TRUE(sheet->groupsTab()->emptyTab());
}

// Measures 20 toggles of one root and reports the median and the worst. No time limit is checked;
// a toggle fails when its repaint does not arrive within waitFor's bound.
TEST_F(ColoringReaderTest, BenchSwitchToRepaintedPage) {
    openReader({800, 1000}, ThemeMode::light);
    RootsColoringSheet* sheet = openSheet(1);
    sheet->addPickedRoot(QString::fromUtf8("رحم"));
    // The first colouring has to be on the page before timing starts, or its repaint would count
    // towards the first toggle.
    ASSERT_TRUE(waitFor([&] { return pageGeneration() == shipped->colors->generation(); }));
    settle(20);
    // Attached to the page's own view, so paints of the sheet above it are not counted.
    PaintCounter counter(pageView());
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        // Looked up again in each round, so no pointer to a row is kept across a toggle.
        ColoringRow* row = sheet->rootsTab()->rows().value(0);
        ASSERT_TRUE(row);
        const int paintsBefore = counter.paints;
        QElapsedTimer t;
        t.start();
        row->click();
        // Read after the click, so it is the number of the state that this toggle made.
        const int generation = shipped->colors->generation();
        // Both are needed: the new generation shows that the model has been exchanged, the higher
        // count that it was followed or accompanied by a paint. The time includes waitFor's own
        // frames and 1 ms pauses, so it is coarser than the timer's nanoseconds suggest.
        ASSERT_TRUE(waitFor([&] { return pageGeneration() == generation && counter.paints > paintsBefore; }));
        ms.push_back(t.nsecsElapsed() / 1e6);
        settle(4);
    }
    std::sort(ms.begin(), ms.end());
    // With 20 sorted values the middle lies between index 9 and index 10, so the two are averaged:
    // 4.0 and 5.0 give 4.5. The indices have to change along with the number of toggles.
    const double median = (ms[9] + ms[10]) / 2, worst = ms.back();
    std::printf("[ bench ] switch in the colouring sheet to the page painted in its new colours, 20 toggles: "
                "median %.1f ms, worst %.1f ms\n", median, worst);
    // The recorded property drops the fraction, so 4.5 is kept as 4, while the printed line shows
    // one decimal.
    RecordProperty("median_ms", int(median));
    RecordProperty("worst_ms", int(worst));
}
