// The reader screen on its route's binding over the shipped mushaf: it opens at the stored page,
// turns pages from the keyboard, a tap on the page hides and shows the chrome, the chrome names
// the page's surah and juz, and the view mode picks the page or continuous view.
#include "app/composition/routes/routes.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/memory_storage.h"
#include "tests/support/fake_audio_player.h"
#include "tests/support/user_input.h"
#include "platform/views/effects.h"
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/continuous_slot.widget.h"
#include "app/presentation/mushaf/modes/continuous_block.widget.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/mushaf/controllers/mushaf_find_key_helper.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>

#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <typeinfo>

#include <gtest/gtest.h>

using namespace app;

namespace {

struct MushafScreenTest : ::testing::Test, mushaf_testing::ManualFrames {
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    std::unique_ptr<QuranRepository> repository;
    // The player's services as a build without the recitation service's credentials has them.
    std::unique_ptr<HttpHelperImpl> http;
    std::unique_ptr<QuranAudioRepository> quranAudio;
    std::unique_ptr<Mp3QuranAudioRepository> mp3Quran;
    std::unique_ptr<MushafScreen> screen;

    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        repository = std::make_unique<QuranRepository>(shipped->database.get(), storage.get());
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<QuranService>(repository.get()));
        r.put<StorageProvider>(storage);
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(9), storage.get());
        quranAudio = std::make_unique<QuranAudioRepository>(http.get(), RecitationServiceSettings{});
        mp3Quran = std::make_unique<Mp3QuranAudioRepository>([](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
        r.put(std::make_shared<MushafAudioService>(quranAudio.get(), mp3Quran.get(), platform::find<QuranService>(),
                                                   shipped->pages, storage.get(), [] {
                                                       return std::unique_ptr<platform::audio::AudioPlayer>(
                                                           std::make_unique<testing_support::FakeAudioPlayer>());
                                                   }));
        MushafViewController::resetIndexPanelChoiceForTests();
    }
    void TearDown() override {
        screen.reset();
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        r.remove<MushafAudioService>(QString(), true);
        r.remove<StorageProvider>(QString(), true);
        r.remove<QuranService>(QString(), true);
        AppTheme::instance().mode = ThemeMode::light;
        shipped->colors->load(true, false);
        drain();
    }
    MushafController& reader() { return *platform::find<MushafController>(); }
    MushafViewController& view() { return *platform::find<MushafViewController>(); }

    void open(MushafScreenArgs args, QSize size = {800, 1000}) {
        // The route's argument, as the navigator would hand it to the binding's reader.
        platform::Registry::instance().put(std::make_shared<MushafController>(
            shipped->pages, platform::find<QuranService>(), QVariant::fromValue(args)));
        mushafBinding()->dependencies();
        screen = std::make_unique<MushafScreen>();
        screen->resize(size);
        screen->show();
        run(64);
    }
    // The page the pager shows (single pages: one pager item a page).
    int shownPage() const {
        auto* pager = screen->pageMode() ? screen->pageMode()->pager() : nullptr;
        return pager ? pager->currentPage() + 1 : 0;
    }
};

}  // namespace

TEST_F(MushafScreenTest, OpensAtTheStoredPageAndTurnsWithTheKeyboard) {
    repository->saveLastPage(50);
    open({.keepsPlace = true});
    ASSERT_TRUE(screen->pageMode());
    ASSERT_TRUE(waitFor([&] { return shownPage() == 50; })) << shownPage();
    EXPECT_EQ(reader().currentPage().peek(), 50);
    EXPECT_EQ(reader().view(), screen->pageMode());
    EXPECT_EQ(screen->pageMode()->readingLayout().arrangement, MushafPageArrangement::single);

    // Left turns forward: the mushaf reads right to left.
    QTest::keyClick(screen->shortcuts(), Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 51 && shownPage() == 51; }));
    QTest::keyClick(screen->shortcuts(), Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 50 && shownPage() == 50; }));
    QTest::keyClick(screen->shortcuts(), Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return reader().currentPage().peek() == 49 && shownPage() == 49; }));
    // The place is kept: the page read last is stored once the reader rests.
    run(MushafController::kPersistMs + 200);
    EXPECT_EQ(repository->getLastPage(), 49);
}

TEST_F(MushafScreenTest, ATapOnThePageHidesAndShowsTheChrome) {
    open({.target = VerseTarget{QStringLiteral("2:255")}});
    ASSERT_TRUE(waitFor([&] { return shownPage() == 42; }));
    auto* chrome = screen->chrome();
    // Opened for a verse from elsewhere: the way back is shown.
    EXPECT_TRUE(chrome->backButton()->isVisibleTo(screen.get()));
    ASSERT_TRUE(waitFor([&] { return chrome->placeText().contains(QStringLiteral("الجزء ٣")); }))
        << chrome->placeText().toStdString();
    EXPECT_EQ(chrome->surahText(), QStringLiteral("سورة البقرة"));
    EXPECT_TRUE(chrome->placeText().contains(QStringLiteral("٤٢")));

    QWidget* pager = screen->pageMode()->pager();
    const QPoint middle = pager->rect().center();
    QTest::mouseClick(pager, Qt::LeftButton, {}, middle);
    EXPECT_FALSE(view().chromeVisible.peek());
    run(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_EQ(chrome->shown(), 0.0);
    EXPECT_FALSE(chrome->topBar()->isVisible());
    EXPECT_FALSE(chrome->bottomBar()->isVisible());
    EXPECT_EQ(reader().currentPage().peek(), 42);  // a tap turns no page

    QTest::mouseClick(pager, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(view().chromeVisible.peek());
    run(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_EQ(chrome->shown(), 1.0);
    EXPECT_TRUE(chrome->topBar()->isVisible());
    EXPECT_EQ(chrome->topBar()->geometry().top(), 0);
    EXPECT_EQ(chrome->bottomBar()->geometry().bottom(), screen->pageArea()->height() - 1);

    // A press dragged past the slop is no tap.
    QTest::mousePress(pager, Qt::LeftButton, {}, middle);
    QTest::mouseMove(pager, middle + QPoint(60, 0));
    QTest::mouseRelease(pager, Qt::LeftButton, {}, middle + QPoint(60, 0));
    EXPECT_TRUE(view().chromeVisible.peek());
}

TEST_F(MushafScreenTest, TheViewModeChoosesThePageOrTheContinuousView) {
    open({.target = PageTarget{100}});
    ASSERT_TRUE(waitFor([&] { return shownPage() == 100; }));
    view().setViewMode(MushafViewMode::continuous);
    run(64);
    ASSERT_TRUE(screen->continuousMode());
    EXPECT_FALSE(screen->pageMode());
    EXPECT_TRUE(waitFor([&] { return reader().view() == screen->continuousMode(); }));
    EXPECT_EQ(screen->continuousMode()->geometry(), screen->pageArea()->rect());
    view().setViewMode(MushafViewMode::page);
    run(64);
    ASSERT_TRUE(screen->pageMode());
    EXPECT_TRUE(waitFor([&] { return shownPage() == reader().currentPage().peek(); }));
}

TEST_F(MushafScreenTest, LooksFinishedInBothThemesAndWidths) {
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    struct Case {
        ThemeMode mode;
        QSize size;
        MushafPageArrangement arrangement;
    };
    const Case cases[] = {{ThemeMode::light, {800, 1000}, MushafPageArrangement::single},
                          {ThemeMode::dark, {800, 1000}, MushafPageArrangement::single},
                          {ThemeMode::light, {1600, 1000}, MushafPageArrangement::spread},
                          {ThemeMode::dark, {1600, 1000}, MushafPageArrangement::spread}};
    for (const Case& c : cases) {
        AppTheme::instance().mode = c.mode;
        shipped->colors->load(true, c.mode == ThemeMode::dark);
        open({.target = PageTarget{3}, .keepsPlace = true}, c.size);
        ASSERT_TRUE(waitFor([&] { return screen->chrome()->placeText().contains(QStringLiteral("الجزء")); }));
        EXPECT_EQ(screen->pageMode()->readingLayout().arrangement, c.arrangement);
        EXPECT_TRUE(waitFor([&] {
            auto* slot = screen->pageMode()->slotFor(3);
            return slot && slot->isVisible();
        }));
        run(600);
        const QImage shot = screen->grab().toImage();
        const QString name = QStringLiteral("mushaf-%1-%2.png")
                                 .arg(c.size.width())
                                 .arg(c.mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        EXPECT_TRUE(shot.save(dir.filePath(name)));
        if (!keep.isEmpty()) shot.save(keep + QLatin1Char('/') + name);
        // The page ground of the chosen brightness fills the middle of the area.
        const QColor ground = shot.pixelColor(shot.width() / 2, 70);
        EXPECT_EQ(ground.lightness() < 128, c.mode == ThemeMode::dark) << name.toStdString();
        TearDown();
        SetUp();
    }
}

TEST_F(MushafScreenTest, TheRouteOpensTheScreenAtItsArgumentsAndBackLeavesIt) {
    const QList<platform::Page>& table = appRoutes();
    const auto mushaf = std::find_if(table.begin(), table.end(),
                                     [](const platform::Page& p) { return p.name == QLatin1String(Routes::kMushaf); });
    ASSERT_NE(mushaf, table.end());
    platform::NavRoot root;
    root.nav().setAnimationsEnabled(false);
    root.resize(800, 1000);
    root.start({{QStringLiteral("/home"), [] { return new QWidget; }, nullptr, std::nullopt}, *mushaf},
               QStringLiteral("/home"));
    root.show();
    auto pushing = root.nav().push(QString::fromLatin1(Routes::kMushaf),
                                   QVariant::fromValue(MushafScreenArgs{.target = PageTarget{77}}));
    run(64);
    auto* opened = root.findChild<MushafScreen*>();
    ASSERT_NE(opened, nullptr);
    auto pagerAt = [&] {
        auto* pager = opened->pageMode() ? opened->pageMode()->pager() : nullptr;
        return pager ? pager->currentPage() + 1 : 0;
    };
    EXPECT_TRUE(waitFor([&] { return pagerAt() == 77; })) << pagerAt();
    ASSERT_TRUE(opened->chrome()->backButton()->isVisibleTo(opened));
    QTest::mouseClick(opened->chrome()->backButton(), Qt::LeftButton);
    run(64);
    EXPECT_EQ(root.nav().current().name, QStringLiteral("/home"));
    EXPECT_FALSE(platform::Registry::instance().isRegistered<MushafController>());
}

namespace {

// A point of the page view that lies on a word, or none.
std::optional<QPoint> aWordOn(MushafPageWidget* page) {
    const QRectF grid = page->gridRect();
    for (int y = int(grid.top()) + 20; y < grid.bottom(); y += 17)
        for (int x = int(grid.center().x()) - 60; x < grid.center().x() + 60; x += 9)
            if (page->hitTestWord(QPointF(x, y))) return QPoint(x, y);
    return std::nullopt;
}

}  // namespace

TEST_F(MushafScreenTest, AClickOnAWordOpensItAndAClickBesideTheWordsTogglesTheChrome) {
    open({.target = PageTarget{3}, .keepsPlace = true}, {1400, 900});
    // Page 3 as the user sees it at at: its widget is the one drawn there. The reader may still
    // rebuild its pager when the docked panel takes its room (later on a loaded machine), so the
    // page is looked up again before each click rather than kept.
    const auto pageShownAt = [&](const std::function<QPoint(MushafPageWidget*)>& at) -> MushafPageWidget* {
        MushafPageSlot* slot = screen->pageMode()->slotFor(3);
        MushafPageWidget* p = slot ? slot->pageView() : nullptr;
        if (!p || !p->isVisible()) return nullptr;
        QWidget* drawn = p->window()->childAt(p->mapTo(p->window(), at(p)));
        return drawn && (drawn == p || p->isAncestorOf(drawn)) ? p : nullptr;
    };
    const auto onAWord = [](MushafPageWidget* p) { return aWordOn(p).value_or(QPoint(-1, -1)); };
    ASSERT_TRUE(waitFor([&] { return pageShownAt(onAWord) != nullptr; }));
    run(300);
    MushafPageWidget* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = pageShownAt(onAWord)) != nullptr; }));
    const QPoint at = onAWord(page);
    const QString word = page->hitTestWord(QPointF(at))->run.wordKey;
    auto& selection = *platform::find<MushafSelectionController>();
    testing_support::userClick(page, at);
    ASSERT_TRUE(waitFor([&] { return selection.studyPane.peek().has_value(); }));
    EXPECT_EQ(selection.studiedWord(), word);
    EXPECT_TRUE(view().chromeVisible.peek()) << "a word's click leaves the chrome";
    selection.closeStudyPane(selection.studyPane.peek());
    run(64);
    // Beside the lines, on the paper (not the header, whose press opens the navigation): the
    // chrome hides.
    const auto onPaper = [](MushafPageWidget* p) {
        const QRectF grid = p->gridRect();
        return QPoint(int(grid.left()) - 6, int(grid.center().y()));
    };
    ASSERT_TRUE(waitFor([&] { return (page = pageShownAt(onPaper)) != nullptr; }));
    testing_support::userClick(page, onPaper(page));
    EXPECT_FALSE(view().chromeVisible.peek());
    EXPECT_FALSE(selection.studyPane.peek().has_value());
}

namespace {

// Where a control of the chrome is drawn, in the area: the shape of the glass around it, or
// itself when it stands plain.
QRect drawnRect(QWidget* control, QWidget* area) {
    for (QWidget* w = control; w && w != area; w = w->parentWidget())
        if (auto* glass = qobject_cast<GlassBase*>(w))
            return glass->shapeRect().toAlignedRect().translated(glass->mapTo(area, QPoint()));
    return QRect(control->mapTo(area, QPoint()), control->size());
}

}  // namespace

TEST_F(MushafScreenTest, NothingOfTheChromeCoversTheTextTheHeaderOrTheFooter) {
    const QSize sizes[] = {{560, 900}, {1000, 900}, {1400, 900}, {1920, 1080}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        open({.target = PageTarget{1}, .keepsPlace = true}, size);
        ASSERT_TRUE(waitFor([&] {
            auto* slot = screen->pageMode()->slotFor(1);
            return slot && slot->pageView() && slot->isVisible();
        }));
        run(400);
        auto* chrome = screen->chrome();
        auto* pill = screen->findChild<MushafPlayerPill*>();
        ASSERT_TRUE(pill);
        QWidget* area = screen->pageArea();
        const auto inArea = [&](QWidget* w, QRectF r) { return QRectF(w->mapTo(area, r.topLeft().toPoint()), r.size()); };
        // Everything the chrome draws over the pages: its controls, the player and, in the flat
        // layout, the bands.
        const auto chromeRects = [&] {
            QList<std::pair<QString, QRect>> out;
            const auto add = [&](const char* name, QWidget* w, bool glass = true) {
                if (w && w->isVisibleTo(area)) out.append({QString::fromLatin1(name), glass ? drawnRect(w, area) : QRect(w->mapTo(area, QPoint()), w->size())});
            };
            add("menu", chrome->menuButton());
            add("legend", chrome->legend());
            add("search", chrome->searchButton());
            add("options", chrome->viewOptionsButton());
            add("minimap", chrome->minimap());
            add("leave", chrome->leaveButton());
            add("player", pill->surface());
            add("resume", pill->control(QStringLiteral("mushaf.player.resume")));
            if (chrome->topBar()->draws()) add("top band", chrome->topBar(), false);
            if (chrome->bottomBar()->draws()) add("bottom band", chrome->bottomBar(), false);
            return out;
        };
        // The text, header and footer of each shown page; a page that scrolls shows them in its
        // view only.
        const auto pageRects = [&] {
            QList<std::pair<QString, QRectF>> out;
            for (int p : {1, 2}) {
                auto* slot = screen->pageMode()->slotFor(p);
                if (!slot || !slot->isVisible() || !slot->pageView()) continue;
                MushafPageWidget* page = slot->pageView();
                if (QScrollArea* column = page->scrollArea(); column && column->isVisible()) {
                    out.append({QStringLiteral("view %1").arg(p), inArea(column->viewport(), column->viewport()->rect())});
                    continue;
                }
                const MushafPageFrameLayout f = page->frameRects();
                out.append({QStringLiteral("header %1").arg(p), inArea(page, f.header)});
                out.append({QStringLiteral("lines %1").arg(p), inArea(page, page->gridRect())});
                out.append({QStringLiteral("footer %1").arg(p), inArea(page, f.footer)});
            }
            return out;
        };
        const auto nothingCovered = [&](const char* when) {
            SCOPED_TRACE(when);
            const auto pages = pageRects();
            EXPECT_FALSE(pages.isEmpty());
            for (const auto& [control, c] : chromeRects())
                for (const auto& [part, r] : pages)
                    EXPECT_FALSE(QRectF(c).intersects(r)) << control.toStdString() << " covers " << part.toStdString();
        };
        nothingCovered("floating, at rest");
        // A recitation whose verse the user turned away from: the player widens and its chip
        // leads back.
        auto& audio = *platform::find<MushafAudioService>();
        audio.state = MushafAudioState::playing;
        platform::find<MushafAudioHighlightController>()->followPlayback = false;
        run(600);
        ASSERT_TRUE(pill->resumeChipShown());
        nothingCovered("floating, playing");
        view().setChromeLayout(MushafChromeLayout::flat);
        run(600);
        nothingCovered("flat, playing");
        audio.state = MushafAudioState::idle;
        run(600);
        nothingCovered("flat, at rest");

        // Continuous: the text scrolls between the rows.
        view().setViewMode(MushafViewMode::continuous);
        run(64);
        ASSERT_TRUE(screen->continuousMode());
        run(400);
        QWidget* list = screen->continuousMode()->list();
        const QRect text(list->mapTo(area, QPoint()), list->size());
        for (const auto& [control, c] : chromeRects()) EXPECT_FALSE(c.intersects(text)) << control.toStdString();
        view().setViewMode(MushafViewMode::page);
        TearDown();
        SetUp();
    }
}

// Continuous mode, the player floating over the bottom row: the last line shown (cut by the
// list where it runs on below) never reaches the player's glass, at rest or playing with its
// resume chip, scrolled so that a line straddles the list's end, narrow and wide.
TEST_F(MushafScreenTest, InContinuousModeTheLastLineShownStaysAboveThePlayer) {
    for (const QSize size : {QSize{560, 900}, QSize{1400, 900}}) {
        SCOPED_TRACE(size.width());
        open({.target = PageTarget{3}, .keepsPlace = true}, size);
        view().setViewMode(MushafViewMode::continuous);
        run(64);
        ASSERT_TRUE(screen->continuousMode());
        ASSERT_TRUE(waitFor([&] { return !screen->continuousMode()->findChildren<ContinuousBlock*>().isEmpty(); }));
        run(400);
        QWidget* area = screen->pageArea();
        auto* pill = screen->findChild<MushafPlayerPill*>();
        ASSERT_TRUE(pill);
        platform::IndexedList* list = screen->continuousMode()->list();
        QWidget* viewport = list->viewport();
        const QRect shown(viewport->mapTo(area, QPoint()), viewport->size());
        // The lowest wrapped line with any part in view, as far as the view shows it.
        const auto lastLine = [&] {
            QRect last;
            for (auto* block : screen->continuousMode()->findChildren<ContinuousBlock*>()) {
                if (!block->isVisibleTo(area)) continue;
                const int lines = int(block->lines().size());
                const double lh = lines ? double(block->height()) / lines : 0;
                for (int i = 0; i < lines; ++i) {
                    const QRect r = QRect(block->mapTo(area, QPoint(0, int(i * lh))), QSize(block->width(), int(lh))) & shown;
                    if (!r.isEmpty() && r.bottom() > last.bottom()) last = r;
                }
            }
            return last;
        };
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_TRUE(pill->isVisible());
            const QRect glass = drawnRect(pill->surface(), area);
            const QRect line = lastLine();
            ASSERT_FALSE(line.isEmpty());
            EXPECT_FALSE(line.intersects(glass)) << "line " << line.top() << "-" << line.bottom() << ", player from "
                                                 << glass.top();
            if (QWidget* chip = pill->control(QStringLiteral("mushaf.player.resume")); chip && chip->isVisibleTo(area)) {
                EXPECT_FALSE(line.intersects(drawnRect(chip, area)));
            }
        };
        check("at rest");
        // Half a line further: one line now runs on below the list's end.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 23);
        run(200);
        check("a line cut by the end");
        auto& audio = *platform::find<MushafAudioService>();
        audio.state = MushafAudioState::playing;
        platform::find<MushafAudioHighlightController>()->followPlayback = false;
        run(600);
        check("playing");
        audio.state = MushafAudioState::idle;
        view().setViewMode(MushafViewMode::page);
        TearDown();
        SetUp();
    }
}

TEST_F(MushafScreenTest, CtrlFOpensTheSearchAndTheLettersTypedAtOnceGoInIt) {
    open({.target = PageTarget{3}, .keepsPlace = true}, {1000, 900});
    ASSERT_TRUE(waitFor([&] { return reader().currentPage().peek() == 3 || reader().currentPage().peek() == 2; }));
    screen->window()->activateWindow();
    QApplication::setActiveWindow(screen->window());
    screen->shortcuts()->setFocus();
    run(32);
    testing_support::userKey(screen->shortcuts(), Qt::Key_F, Qt::ControlModifier, {}, physicalFKeyScanCode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    auto* overlay = screen->findChild<MushafSearchOverlay*>();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(platform::find<MushafSearchController>()->isOpen.peek());
    EXPECT_EQ(overlay->panel()->queryField()->lineEdit()->text(), QStringLiteral("abc"));
}

namespace {

// Counts, while the reader sits there, the paints of its widgets and whatever wakes the
// application: Qt's timers (animations among them) and the callbacks of the clock.
struct IdleCounter : QObject, platform::Clock {
    QWidget* scope;
    platform::Clock& inner;
    int paints = 0;
    int timers = 0;
    std::shared_ptr<int> wakeUps = std::make_shared<int>(0);
    QStringList painted;
    QStringList woken;
    IdleCounter(QWidget* s, platform::Clock& clock) : scope(s), inner(clock) {
        qApp->installEventFilter(this);
        platform::Clock::setCurrent(this);
    }
    ~IdleCounter() override {
        platform::Clock::setCurrent(&inner);
        qApp->removeEventFilter(this);
    }
    qint64 elapsedMs() const override { return inner.elapsedMs(); }
    QDateTime now() const override { return inner.now(); }
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override {
        return inner.singleShot(ms, context, [count = wakeUps, fn = std::move(fn)] {
            ++*count;
            fn();
        });
    }
    void cancel(quint64 id) override { inner.cancel(id); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && (w == scope || scope->isAncestorOf(w))) {
                ++paints;
                if (painted.size() < 8) painted << QString::fromLatin1(w->metaObject()->className());
            }
        } else if (e->type() == QEvent::Timer && !QByteArray(typeid(*o).name()).contains("QFontCache")) {
            // Qt's font cache sweeps itself on a timer of its own every few seconds, whatever
            // the application does; anything else woken is the reader's.
            ++timers;
            if (woken.size() < 8) woken << QString::fromLatin1(typeid(*o).name());
        }
        return false;
    }
};

}  // namespace

TEST_F(MushafScreenTest, AnOpenPageWithNothingHappeningPaintsNothing) {
    struct Case {
        QSize size;
        int page;
        MushafViewMode mode;
        ThemeMode theme;
    };
    // A page shown from its recorded picture, a spread, a width-fitted page painted live, and
    // the continuous text in a narrow dark window.
    const Case cases[] = {{{800, 1000}, 3, MushafViewMode::page, ThemeMode::light},
                          {{1400, 1000}, 50, MushafViewMode::page, ThemeMode::light},
                          {{1200, 700}, 50, MushafViewMode::page, ThemeMode::light},
                          {{560, 900}, 50, MushafViewMode::continuous, ThemeMode::dark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        AppTheme::instance().mode = c.theme;
        shipped->colors->load(true, c.theme == ThemeMode::dark);
        // The screen the reader was opened from stays behind it, out of sight, with a loading
        // skeleton of its own: it has nothing to draw.
        QWidget behind;
        new platform::Shimmer(new QLabel(QStringLiteral("...")), &behind);
        open({.target = PageTarget{c.page}, .keepsPlace = true}, c.size);
        ASSERT_TRUE(waitFor([&] {
            auto* slot = screen->pageMode()->slotFor(c.page);
            return slot && slot->pageView() && slot->isVisible();
        }));
        if (c.mode == MushafViewMode::continuous) {
            view().setViewMode(c.mode);
            ASSERT_TRUE(waitFor([&] { return screen->continuousMode() && screen->continuousMode()->isVisible(); }));
        }
        // ms of the clock and of real time, so that Qt's own timers would fire too.
        const auto sit = [&](qint64 ms) {
            QElapsedTimer wall;
            wall.start();
            for (qint64 t = 0; t < ms || wall.elapsed() < ms; t += 16) {
                QTest::qWait(16);
                clock.advance(16);
            }
        };
        // The page comes in, its neighbours warm up and are recorded. On a loaded machine their
        // threads finish later than the clock's seconds: a quiet half second first (20 s at most);
        // a page that never rests fails the count below all the same.
        run(3000);
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 20000) {
            IdleCounter quiet(screen.get(), clock);
            sit(500);
            if (quiet.paints == 0 && quiet.timers == 0 && *quiet.wakeUps == 0) break;
        }
        // The process's pixmap cache, filled by whatever ran before in this process, trims itself
        // on Qt's own timer, a page at rest or not; emptied, it has nothing to trim in the second.
        QPixmapCache::clear();
        IdleCounter counter(screen.get(), clock);
        sit(1000);
        EXPECT_LE(counter.paints, 1) << counter.painted.join(u' ').toStdString();
        EXPECT_EQ(counter.timers, 0) << counter.woken.join(u' ').toStdString();
        EXPECT_EQ(*counter.wakeUps, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(MushafScreenTest, AWidthFittedPageShowsItsTextOnceItArrives) {
    open({.target = PageTarget{3}, .keepsPlace = true}, {1200, 700});
    ASSERT_EQ(screen->pageMode()->readingLayout().arrangement, MushafPageArrangement::widthFit);
    ASSERT_TRUE(waitFor([&] {
        auto* slot = screen->pageMode()->slotFor(3);
        return slot && slot->pageView() && slot->pageView()->boundModel() && slot->isVisible();
    }));
    run(1500);
    MushafPageWidget* page = screen->pageMode()->slotFor(3)->pageView();
    ASSERT_TRUE(page->scrollArea());
    EXPECT_TRUE(page->scrollArea()->isVisible());
    QWidget* column = page->scrollArea()->widget();
    EXPECT_GT(column->height(), page->height()) << column->width();
    // What the window shows: the page's ink in the middle of the area, not bare paper.
    const QImage shot = screen->grab().toImage();
    int dark = 0;
    for (int y = 100; y < 500; y += 3)
        for (int x = 200; x < 1000; x += 3) dark += shot.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 200);
}

// A width-fitted page taller than its view at 800 by 700: wheeled to its end with the chrome
// shown, the page ends above the player and the minimap; hiding the chrome gives the view the
// whole height without moving the lines being read.
TEST_F(MushafScreenTest, AWidthFittedPageScrolledToItsEndClearsTheChrome) {
    open({.target = PageTarget{3}, .keepsPlace = true}, {800, 700});
    ASSERT_EQ(screen->pageMode()->readingLayout().arrangement, MushafPageArrangement::widthFit);
    MushafPageWidget* page = nullptr;
    ASSERT_TRUE(waitFor([&] {
        auto* slot = screen->pageMode()->slotFor(3);
        page = slot && slot->isVisible() ? slot->pageView() : nullptr;
        return page && page->scrollArea() && page->scrollArea()->isVisible();
    }));
    run(400);
    QScrollArea* scroll = page->scrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than its view";
    QWidget* area = screen->pageArea();
    for (int i = 0; i < 80 && bar->value() < bar->maximum(); ++i) {
        const QPoint at = scroll->viewport()->rect().center();
        QCoreApplication::postEvent(scroll->viewport(),
                                    new QWheelEvent(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
        run(40);
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(screen->pageMode()->slotFor(3)->pageView(), page) << "the wheel stayed on the page";
    QWidget* column = scroll->widget();
    const int pageBottom = column->mapTo(area, QPoint(0, column->height())).y();
    auto* chrome = screen->chrome();
    auto* pill = screen->findChild<MushafPlayerPill*>();
    ASSERT_TRUE(pill && pill->surface()->isVisibleTo(area));
    int chromeTop = drawnRect(pill->surface(), area).top();
    chromeTop = std::min(chromeTop, drawnRect(chrome->minimap(), area).top());
    if (chrome->bottomBar()->draws() && chrome->bottomBar()->isVisibleTo(area)) {
        // The floating scrim fades out upwards; the flat band is drawn whole.
        if (chrome->bottomBar()->flat()) chromeTop = std::min(chromeTop, chrome->bottomBar()->mapTo(area, QPoint()).y());
    }
    EXPECT_LE(pageBottom, chromeTop);

    // Read at its end, the page stays at its end as the chrome hides and comes back.
    view().chromeVisible = false;
    ASSERT_TRUE(waitFor([&] { return chrome->shown() == 0; }));
    run(64);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(column->mapTo(area, QPoint(0, column->height())).y(), area->height());
    view().chromeVisible = true;
    ASSERT_TRUE(waitFor([&] { return chrome->shown() == 1; }));
    run(64);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(column->mapTo(area, QPoint(0, column->height())).y(), pageBottom);

    // Half way down, the chrome hidden: the view reaches the area's edges, the lines stay put.
    bar->setValue(bar->maximum() / 2);
    run(64);
    const int lineY = column->mapTo(area, QPoint()).y();
    view().chromeVisible = false;
    ASSERT_TRUE(waitFor([&] { return chrome->shown() == 0; }));
    run(64);
    EXPECT_EQ(scroll->geometry().top(), 0);
    EXPECT_EQ(scroll->mapTo(area, QPoint(0, scroll->height())).y(), area->height());
    EXPECT_EQ(column->mapTo(area, QPoint()).y(), lineY);
    view().chromeVisible = true;
    ASSERT_TRUE(waitFor([&] { return chrome->shown() == 1; }));
    run(64);
    EXPECT_EQ(column->mapTo(area, QPoint()).y(), lineY);
}
