// The reader's tour over the real reader on its "/mushaf" route and the shipped mushaf: it starts
// 900 ms after the reader opens, shows only what is unseen on the next opening, and the view
// options' "الدليل الإرشادي" replays it; walked by mouse and by keyboard with a real key-value
// file, and pictured at every step at 420 and 1280, light and dark.

#include "app/composition/routes/routes.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/layout/app_escape.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/mushaf/mushaf.tour.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_find_key_helper.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/screen/mushaf_lifecycle.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/sheets/mushaf_view_options.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "platform/navigation/nav_root.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "tests/app/presentation/coaching/tour_walk.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/support/fake_audio_player.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace app;
using namespace tour_testing;

// Step ids in the order the tour shows them, so an index here is also a step number: walk(2, ...)
// begins at "word". Each id prefixed with "mushaf_tut_" is the storage key that marks the step as
// seen. walk's bound of 5 and the tests' expected counts of 5 both follow the length of this
// array, so a new step means changing them together.
const char* const kIds[] = {"index", "legend", "word", "player", "minimap"};

// The shipped mushaf behind the reader, kept by the suite and lent to the registry: suites that
// reset the registry must not take it away from the tests after them.
struct ReaderData {
    // The members below are chained by raw pointers: pages uses repository, colors and fonts,
    // colors uses colorStorage, and repository uses database. Members are destroyed in reverse
    // order of declaration, so each user goes before what it uses and the folder on disk goes
    // last. Keep that order when adding one.
    QTemporaryDir folder;
    std::unique_ptr<DatabaseProviderImpl> database;
    std::unique_ptr<MushafRepository> repository;
    testing_support::MemoryStorageProvider colorStorage;
    std::unique_ptr<MushafColorConfigService> colors;
    std::unique_ptr<MushafFontService> fonts;
    std::unique_ptr<MushafPageService> pages;

    ReaderData() {
        database = std::make_unique<DatabaseProviderImpl>(folder.path(), testdirs::data() + "/assets/data/quran-v4.db");
        // init is a task, so it is run here before the repository is built on the database;
        // everything below expects an initialised database.
        testing_support::runTask(database->init());
        repository = std::make_unique<MushafRepository>(database.get());
        colors = std::make_unique<MushafColorConfigService>(&colorStorage, [] { return false; });
        fonts = std::make_unique<MushafFontService>(std::make_unique<AssetFontSource>(testdirs::data()));
        pages = std::make_unique<MushafPageService>(repository.get(), colors.get(), fonts.get());
    }
};

template <typename T>
std::shared_ptr<T> lent(T* object) {
    // The aliasing constructor with an empty owner gives a pointer that is not null but has no
    // control block, so dropping the last copy deletes nothing. The registry can therefore forget
    // the service while ReaderData still owns it. The other side of this is that the object must
    // outlive all the copies lent out.
    return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}

struct MushafTourScreensTest : ::testing::Test, mushaf_testing::ManualFrames {
    // One instance serves all tests of the suite, so a change made to it, such as loading the dark
    // colours, reaches the next test unless TearDown puts it back.
    static inline ReaderData* shipped = nullptr;
    // A new folder for each test keeps the key-value file empty at the start, so steps marked as
    // seen in one test cannot hide the tour in another.
    QTemporaryDir dir;
    std::shared_ptr<StorageProviderImpl> file;
    std::unique_ptr<QuranRepository> repository;
    std::unique_ptr<platform::NavRoot> root;
    // The player's services, on a machine where the recitation service cannot be reached.
    std::unique_ptr<HttpHelperImpl> http;
    std::unique_ptr<QuranAudioRepository> quranAudio;
    std::unique_ptr<Mp3QuranAudioRepository> mp3Quran;

    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
        shipped = new ReaderData;
    }
    static void TearDownTestSuite() {
        // Drained before the delete, because work still queued may hold plain pointers to the lent
        // services, which do not keep them alive.
        mushaf_testing::ManualFrames::drain();
        delete shipped;
        shipped = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto& registry = platform::Registry::instance();
        registry.put<MushafColorConfigService>(lent(shipped->colors.get()));
        registry.put<MushafFontService>(lent(shipped->fonts.get()));
        registry.put<MushafPageService>(lent(shipped->pages.get()));
        // The fixture keeps its own reference beside the registry's, since repository, http and
        // the audio service are given plain pointers to this file, and seen() reads the marks
        // straight from it.
        file = StorageProviderImpl::open(QStringLiteral("tours"), dir.path());
        repository = std::make_unique<QuranRepository>(shipped->database.get(), file.get());
        auto& r = platform::Registry::instance();
        // Must come before the audio service below, whose constructor argument is looked up with
        // platform::find<QuranService>() at that moment.
        r.put(std::make_shared<QuranService>(repository.get()));
        // Cast so that it is registered under the StorageProvider interface, the type TearDown
        // removes it by, and not under the implementation class.
        r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(file));
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(9), file.get());
        quranAudio = std::make_unique<QuranAudioRepository>(http.get(), RecitationServiceSettings{});
        // Answers every fetch with an empty byte array, so this repository never makes a request
        // and the result does not depend on a network.
        mp3Quran = std::make_unique<Mp3QuranAudioRepository>([](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
        r.put(std::make_shared<MushafAudioService>(quranAudio.get(), mp3Quran.get(), platform::find<QuranService>(), shipped->pages.get(),
                                                   file.get(), [] {
                                                       // Called when the service wants a player; the fake
                                                       // is wrapped as the AudioPlayer interface, so no
                                                       // sound device is needed.
                                                       return std::unique_ptr<platform::audio::AudioPlayer>(
                                                           std::make_unique<testing_support::FakeAudioPlayer>());
                                                   }));
        MushafViewController::resetIndexPanelChoiceForTests();
        TutorialCoach::install();
        AppTheme::instance().reduceMotion = true;
    }
    // Takes things down from the outside in: the overlay, then the window with the reader, then
    // the controllers, then the services. The services hold plain pointers into this fixture's
    // members, which are destroyed only after this method returns, so they have to leave the
    // registry here.
    void TearDown() override {
        if (auto* o = currentCoachOverlay()) o->stop();
        root.reset();
        run(64);
        // The runners go with the test: other suites expect the entries without a tour.
        ToolTutorial::runner() = {};
        RootsTour::runner() = {};
        MushafTutorial::runner() = {};
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        // First of the services to go, because it was built from the Quran service, the page
        // service and the storage file. The drain that follows lets its pending work finish while
        // those are still registered.
        r.remove<MushafAudioService>(QString(), true);
        drain();
        r.remove<StorageProvider>(QString(), true);
        r.remove<QuranService>(QString(), true);
        r.remove<MushafPageService>(QString(), true);
        r.remove<MushafFontService>(QString(), true);
        r.remove<MushafColorConfigService>(QString(), true);
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        // The colour service is shared by the suite, so it is loaded again to match the light mode
        // set above; otherwise a test that ended in dark would leave its page colours to the next
        // one.
        shipped->colors->load(true, false);
        drain();
    }

    // A navigator on "/home" with the app's own "/mushaf" page.
    void start(QSize size) {
        // The page is taken from the app's own route table and not built by hand, so the tests run
        // the real "/mushaf" builder. ASSERT_ macros return from the function they stand in with
        // no value, which is why start and walk must be void.
        const QList<platform::Page>& table = appRoutes();
        const auto mushaf = std::find_if(table.begin(), table.end(),
                                         [](const platform::Page& p) { return p.name == QLatin1String(Routes::kMushaf); });
        ASSERT_NE(mushaf, table.end());
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        // Without transitions a push or a pop settles within the few frames pumped after it, so
        // the fixed run() times in these tests are enough.
        root->nav().setAnimationsEnabled(false);
        root->resize(size);
        root->start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt}, *mushaf}, QStringLiteral("/home"));
        root->show();
        root->activateWindow();
        // Keyboard steps depend on QApplication::focusWidget(), which is null while no window of
        // the application is active, so the root is made active explicitly.
        QApplication::setActiveWindow(root.get());
        run(32);
    }
    // Opens the reader on page 3 and lets its page come in, short of the tour's wait.
    MushafScreen* openReader() {
        // keepsPlace makes this an opening like the one by the tab, where the tour begins at
        // "index". The push is not awaited; the frames pumped below bring the page in.
        auto pushing = root->nav().push(QString::fromLatin1(Routes::kMushaf), QVariant::fromValue(MushafScreenArgs{.target = PageTarget{3}, .keepsPlace = true}));
        Q_UNUSED(pushing);
        run(64);
        auto* reader = root->findChild<MushafScreen*>();
        // The page mode and its pager may come up later than the screen itself. Returns null when
        // no reader appeared, so callers assert on the result before using it.
        if (reader) waitFor([&] { return reader->pageMode() && reader->pageMode()->pager(); });
        // Together with the 64 above this pumps 224 ms, well short of the 900 ms wait. A caller
        // then adds kTourDelayMs + 32 to see the tour, or kTourDelayMs + 100 to show that none
        // comes.
        run(160);
        return reader;
    }
    void leaveReader() {
        root->nav().pop();
        run(64);
    }
    // Read back from storage, so it tests what was really saved and not what the overlay believes.
    // The result follows the order of kIds whatever order the steps were marked in, which lets a
    // test compare it with a fixed list.
    QStringList seen() const {
        QStringList out;
        for (const char* id : kIds)
            if (file->getString(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id)) == QStringLiteral("true")) out << QString::fromLatin1(id);
        return out;
    }
    // Gives null for "word", the one step that points at an area of the page and has no control;
    // walk checks that step by its rectangle instead.
    QWidget* control(const char* id) const {
        const QString key = QString::fromLatin1(id) == QLatin1String("index")    ? MushafKeys::menuKey
                            : QString::fromLatin1(id) == QLatin1String("legend") ? MushafKeys::legendKey
                            : QString::fromLatin1(id) == QLatin1String("player") ? MushafKeys::playerKey
                            : QString::fromLatin1(id) == QLatin1String("minimap") ? MushafKeys::minimapKey
                                                                                  : QString();
        return key.isEmpty() ? nullptr : findCoachTarget(root.get(), key);
    }
    // Handed to pressStepButton so that it can pump this fixture's frames; it captures this, so it
    // must not outlive the test.
    std::function<void()> frames() {
        return [this] { run(16); };
    }
    static QString theme() { return AppTheme::instance().mode.peek() == ThemeMode::dark ? "dark" : "light"; }

    // Walks the steps from `from`, each on its control (the word step on its page rectangle).
    void walk(int from, By by, const QString& tag, bool pictures) {
        // Each round checks the step on screen, then presses next, so the following round finds
        // the next id. The press on "minimap", the last one, has to close the overlay, which is
        // what the check after the loop expects.
        for (int i = from; i < 5; ++i) {
            auto* o = currentCoachOverlay();
            ASSERT_TRUE(o) << tag.toStdString() << " step " << kIds[i];
            EXPECT_EQ(o->currentId(), kIds[i]);
            expectStepLooksRight(control(kIds[i]), tag + QString::fromLatin1(kIds[i]));
            if (QString::fromLatin1(kIds[i]) == QLatin1String("word")) {
                EXPECT_EQ(o->targetRect().size(), QSizeF(MushafTour::kAreaWidth, MushafTour::kAreaHeight));
                EXPECT_DOUBLE_EQ(o->targetRect().center().y(), o->height() * MushafTour::kAreaCentre);
                // On a spread the area lies on the current page's words, not on the spine.
                auto* pages = root->findChild<PageModeView*>();
                ASSERT_TRUE(pages);
                // A width of 1280 must give a spread, where pageStep is 2. The next condition asks
                // the view itself, so a narrower window that also shows a spread gets the same
                // check.
                if (root->width() >= 1280) { EXPECT_EQ(pages->pageStep(), 2); }
                if (pages->pageStep() == 2) {
                    auto* slot = pages->slotFor(platform::find<MushafController>()->currentPage().peek());
                    ASSERT_TRUE(slot);
                    // The slot and the overlay lie in different branches of the widget tree, and
                    // mapTo and mapFrom only work between a widget and its ancestor. The slot's
                    // corner is therefore taken to window coordinates first and from there into
                    // the overlay's.
                    const QPoint origin = o->mapFrom(o->window(), slot->mapTo(slot->window(), QPoint()));
                    const QRectF page(QPointF(origin), QSizeF(slot->size()));
                    EXPECT_TRUE(page.contains(o->targetRect())) << tag.toStdString();
                }
            }
            // Taken before the press, while the step is still shown. With the tag "light_420" the
            // first picture is tour_mushaf_light_420_0_index.png.
            if (pictures) shoot(root.get(), QStringLiteral("tour_mushaf_%1_%2_%3.png").arg(tag).arg(i).arg(QString::fromLatin1(kIds[i])));
            ASSERT_TRUE(pressStepButton("coach.next", by, frames())) << kIds[i];
        }
        EXPECT_FALSE(currentCoachOverlay());
    }
};

TEST_F(MushafTourScreensTest, TheReaderStartsItsTourOnceAndTheViewOptionsReplayIt) {
    start({1280, 800});
    // Left within the wait: nothing.
    ASSERT_TRUE(openReader());
    leaveReader();
    // Runs past the whole wait after the reader has gone, to show that a wait begun by a closed
    // reader does not bring up a tour later.
    run(MushafLifecycle::kTourDelayMs + 100);
    EXPECT_FALSE(currentCoachOverlay());

    // The first opening: all five, the first named after what the menu button opens.
    MushafScreen* reader = openReader();
    ASSERT_TRUE(reader);
    run(MushafLifecycle::kTourDelayMs + 32);
    ASSERT_TRUE(currentCoachOverlay());
    EXPECT_EQ(currentCoachOverlay()->currentId(), "index");
    EXPECT_TRUE(currentCoachOverlay()->blocks().first()->findChild<QLabel*>()->text().contains(QString::fromUtf8("القائمة")));
    // Two steps passed by mouse, then the reader left: those two are seen.
    ASSERT_TRUE(pressStepButton("coach.next", By::mouse, frames()));
    ASSERT_TRUE(pressStepButton("coach.next", By::mouse, frames()));
    EXPECT_EQ(currentCoachOverlay()->currentId(), "word");
    leaveReader();
    EXPECT_FALSE(currentCoachOverlay());
    // Only passed steps count: "word" was on screen when the reader was left, but it was not
    // passed and so stays unseen.
    EXPECT_EQ(seen(), (QStringList{"index", "legend"}));

    // The second opening: the three not seen, by keyboard.
    ASSERT_TRUE(openReader());
    run(MushafLifecycle::kTourDelayMs + 32);
    walk(2, By::keyboard, QStringLiteral("second_"), false);
    EXPECT_EQ(seen().size(), 5);
    leaveReader();

    // Everything seen: the next opening shows nothing.
    reader = openReader();
    ASSERT_TRUE(reader);
    run(MushafLifecycle::kTourDelayMs + 100);
    EXPECT_FALSE(currentCoachOverlay());

    // "الدليل الإرشادي" of the view options, from the chrome's button: the whole tour 350 ms later.
    IconButton* options = reader->chrome()->viewOptionsButton();
    ASSERT_TRUE(options && options->isVisible());
    QTest::mouseClick(options, Qt::LeftButton);
    run(300);
    auto* sheet = root->findChild<MushafViewOptionsSheet*>();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->tourRow(), Qt::LeftButton);
    // Half of the 350 ms is 175, when nothing may show yet; the full 350 after it makes 525,
    // safely past the delay.
    run(MushafViewOptionsSheet::kTourDelayMs / 2);
    EXPECT_FALSE(currentCoachOverlay());
    run(MushafViewOptionsSheet::kTourDelayMs);
    ASSERT_TRUE(currentCoachOverlay());
    // All five steps are already marked, yet the replay begins at the first: it shows the whole
    // tour regardless of the marks.
    EXPECT_EQ(currentCoachOverlay()->currentId(), "index");
    // A skip by keyboard (Escape) marks the showing and closes it.
    QApplication::setActiveWindow(root.get());
    run(16);
    // Asserted first because the lines below dereference the focused widget.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget(), stepButton("coach.next")) << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    run(32);
    EXPECT_FALSE(currentCoachOverlay());
    EXPECT_EQ(seen().size(), 5);
}

TEST_F(MushafTourScreensTest, ASkipOnTheFirstOpeningMarksEveryStep) {
    start({420, 800});
    ASSERT_TRUE(openReader());
    run(MushafLifecycle::kTourDelayMs + 32);
    ASSERT_TRUE(currentCoachOverlay());
    // Pressed on the very first step, so the five marks expected below include four steps that
    // were never shown.
    ASSERT_TRUE(pressStepButton("coach.later", By::keyboard, frames()));
    EXPECT_FALSE(currentCoachOverlay());
    EXPECT_EQ(seen().size(), 5);
    leaveReader();
    ASSERT_TRUE(openReader());
    run(MushafLifecycle::kTourDelayMs + 100);
    EXPECT_FALSE(currentCoachOverlay());
}

TEST_F(MushafTourScreensTest, AVerseFromElsewhereGetsNoTourAndEscapeClosesTheTourBeforeTheReader) {
    start({1000, 800});
    AppEscape::install(root.get());
    // Opened for a verse of another screen: the verse is shown, no tour over it.
    auto pushing = root->nav().push(QString::fromLatin1(Routes::kMushaf),
                                    QVariant::fromValue(MushafScreenArgs{.target = VerseTarget{QStringLiteral("2:255")}}));
    Q_UNUSED(pushing);
    run(64);
    run(MushafLifecycle::kTourDelayMs + 100);
    EXPECT_FALSE(currentCoachOverlay());
    // The opening for a verse also leaves the marks alone, so the full tour is still due at the
    // next ordinary opening.
    EXPECT_TRUE(seen().isEmpty());
    leaveReader();

    // The reader as itself: the tour; Escape closes it, marked, and the reader stays.
    ASSERT_TRUE(openReader());
    run(MushafLifecycle::kTourDelayMs + 32);
    ASSERT_TRUE(currentCoachOverlay());
    QApplication::setActiveWindow(root.get());
    run(16);
    // Sent to the root window and not to the focused step button, so the key takes the app's own
    // Escape handling installed above. The tour has to be closed before the navigator goes back.
    testing_support::userKey(root.get(), Qt::Key_Escape);
    run(32);
    EXPECT_FALSE(currentCoachOverlay());
    EXPECT_EQ(root->nav().current().name, QString::fromLatin1(Routes::kMushaf));
    EXPECT_EQ(seen().size(), 5);
    // Nothing else open: the next Escape leaves the reader.
    testing_support::userKey(root.get(), Qt::Key_Escape);
    run(64);
    EXPECT_EQ(root->nav().current().name, QStringLiteral("/home"));
    ASSERT_TRUE(openReader());
    run(MushafLifecycle::kTourDelayMs + 100);
    EXPECT_FALSE(currentCoachOverlay()) << "a closed tour does not come back";
}

TEST_F(MushafTourScreensTest, TheFirstOpeningShowsTheTourFromEveryEntryButAVerseOfAnotherScreen) {
    // Opened for a page of another screen, the menu button is a back button: the tour starts at
    // the legend and leaves the menu's step for an opening by the tab.
    struct Case {
        const char* entry;
        MushafLaunch launch;
        bool tour;
        const char* firstStep;
    };
    const Case cases[] = {
        {"the reader's tab", MushafLaunch{.keepsPlace = true}, true, "index"},
        {"the khatma's first page", MushafLaunch{.page = 1}, true, "legend"},
        {"a page of the khatma's index", MushafLaunch{.page = 50}, true, "legend"},
        {"a root page's verse", MushafLaunch{.verseKey = QStringLiteral("2:255")}, false, ""},
    };
    start({1000, 800});
    for (const Case& c : cases) {
        // Clears the marks so that every case is a first opening, whatever the case before it
        // marked.
        for (const char* id : kIds) file->remove(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id));
        // The arguments come from MainController::mushafArgs, so the test covers the app's own
        // translation of a launch into screen arguments as well as the reader's reaction to them.
        auto pushing = root->nav().push(QString::fromLatin1(Routes::kMushaf), QVariant::fromValue(MainController::mushafArgs(c.launch)));
        Q_UNUSED(pushing);
        run(64);
        run(MushafLifecycle::kTourDelayMs + 100);
        // Compares both ways, so a tour that is missing and a tour that should not be there both
        // fail. Being an ASSERT, it also guards the dereference on the next line.
        ASSERT_EQ(currentCoachOverlay() != nullptr, c.tour) << c.entry;
        if (c.tour) { EXPECT_EQ(currentCoachOverlay()->currentId(), QString::fromLatin1(c.firstStep)) << c.entry; }
        if (auto* o = currentCoachOverlay()) o->stop();
        leaveReader();
    }
}

TEST_F(MushafTourScreensTest, EscapeClosesTheSheetOrTheSearchOverTheReaderBeforeTheReader) {
    // With all steps marked no tour can appear. The time pumped in this test may pass the tour's
    // wait, and an overlay would take the Escape meant for the sheet or the search.
    for (const char* id : kIds) file->setBool(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id), true);
    start({1000, 800});
    AppEscape::install(root.get());
    // Makes the root active again before each key, then pumps 300 ms so that whatever the key
    // closed or opened has settled before the next check. The scan code stays 0 except for
    // Control+F.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}, quint32 scanCode = 0) {
        QApplication::setActiveWindow(root.get());
        run(16);
        testing_support::userKey(root.get(), key, modifiers, {}, scanCode);
        run(300);
    };
    const QString reader = QString::fromLatin1(Routes::kMushaf);

    // The view options sheet, opened by its button in the chrome.
    MushafScreen* screen = openReader();
    ASSERT_TRUE(screen);
    testing_support::userClick(screen->chrome()->viewOptionsButton());
    ASSERT_TRUE(waitFor([&] { return root->findChild<MushafViewOptionsSheet*>() != nullptr; }));
    run(300);
    // The sheet is an entry of its own on the navigator, so the current name differs from the
    // reader's while it is open and returns to it once Escape has closed the sheet.
    EXPECT_NE(root->nav().current().name, reader);
    press(Qt::Key_Escape);
    EXPECT_FALSE(root->findChild<MushafViewOptionsSheet*>()) << "the sheet closes";
    EXPECT_EQ(root->nav().current().name, reader) << "and the reader stays";
    press(Qt::Key_Escape);
    EXPECT_EQ(root->nav().current().name, QStringLiteral("/home"));

    // The verse search, opened by Control+F.
    screen = openReader();
    ASSERT_TRUE(screen);
    // Gives the focus to the reader's shortcuts widget, so that Control+F arrives where the reader
    // listens for it.
    screen->shortcuts()->setFocus();
    run(16);
    auto* search = platform::find<MushafSearchController>();
    press(Qt::Key_F, Qt::ControlModifier, physicalFKeyScanCode());
    ASSERT_TRUE(search->isOpen.peek());
    press(Qt::Key_Escape);
    EXPECT_FALSE(search->isOpen.peek()) << "the search closes";
    EXPECT_EQ(root->nav().current().name, reader) << "and the reader stays";
    press(Qt::Key_Escape);
    EXPECT_EQ(root->nav().current().name, QStringLiteral("/home"));
}

TEST_F(MushafTourScreensTest, EveryStepLooksRightOverTheReader) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        // The page colours do not come from the app theme alone: the service is loaded for the
        // same mode, so page and controls match in the pictures.
        shipped->colors->load(true, mode == ThemeMode::dark);
        for (const int width : {420, 1280}) {
            start({width, 800});
            ASSERT_TRUE(openReader());
            // With the 224 ms of openReader this makes 824, still under 900, so the tour's start
            // falls within the run that follows.
            run(600);  // the page drawn before the tour comes
            run(MushafLifecycle::kTourDelayMs);
            walk(0, width == 420 ? By::keyboard : By::mouse, QStringLiteral("%1_%2").arg(theme()).arg(width), true);
            // Walking to the end marked all five steps; without clearing them the next of the four
            // rounds would open with no tour and fail at its first step.
            for (const char* id : kIds) file->remove(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id));
            root.reset();
            run(64);
            // The window goes first and its controllers after it, as in TearDown, so the next
            // round builds a reader with no page or state left from this one.
            mushaf_testing::removeReaderControllers();
        }
    }
}

}  // namespace
