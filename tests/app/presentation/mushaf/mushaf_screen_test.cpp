// The reader screen on its route's binding over the shipped mushaf: it opens at the stored page,
// turns pages from the keyboard, a tap on the page hides and shows the chrome, the chrome names
// the page's surah and juz, and the view mode picks the page or continuous view.
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/navigation/routes.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts.host.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/memory_storage.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace app;

namespace {

struct MushafScreenTest : ::testing::Test, mushaf_testing::ManualFrames {
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage =
        std::make_shared<testing_support::MemoryStorageProvider>();
    std::unique_ptr<QuranRepository> repository;
    std::unique_ptr<MushafScreen> screen;

    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        repository = std::make_unique<QuranRepository>(shipped->database.get(), storage.get());
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<QuranService>(repository.get()));
        r.put<StorageProvider>(storage);
        MushafViewController::resetIndexPanelChoiceForTests();
    }
    void TearDown() override {
        screen.reset();
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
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
