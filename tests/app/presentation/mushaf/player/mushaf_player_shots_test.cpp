// The player in the reader: the reader screen on its route over the shipped mushaf, its pill
// playing the first page with the word marked, then the options and reciter sheets over it, each
// kept as a picture at two window sizes in the light and the dark theme.
#include "app/data/services/quran.service.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/mushaf/mushaf_reader_cleanup.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/app/presentation/mushaf/player/player_fixture.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QTest>

using namespace app;
using namespace audio_testing;
using namespace player_testing;

namespace {

// Opens the reader on its route inside a NavRoot and drives it by pairing Qt's event loop with the
// virtual clock the fixture inherits. SetUp puts the services in the registry first, then the page
// controller and the binding's controllers, and only then opens the route that is built over them;
// TearDown takes these away starting from the window. The tests act through the pill, the sheets
// and the registered controllers, and let time pass with frames() before they look. One test
// leaves pictures for the eye, the other checks the pill's place, visibility and stacking.
class PlayerShots : public AudioServiceTest {
protected:
    void SetUp() override {
        AudioServiceTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // set-up would carry on in a test already skipped.
        if (IsSkipped()) return;
        AppTheme::loadFonts();
        // Theme changes take effect without a fade. The theme is shared by the whole process, so
        // TearDown puts 200 back.
        AppTheme::instance().transitionMs = 0;
        shipped = &mushaf_testing::ShippedMushaf::instance();
        audio = std::make_unique<MushafAudioService>(&quranAudio, &mp3Quran, &quran, shipped->pages, &storage, [this] {
            auto p = std::make_unique<testing_support::FakeAudioPlayer>();
            // The raw pointer is taken before the move, which leaves p empty. The service owns the
            // player; the fixture only watches it.
            player = p.get();
            return std::unique_ptr<platform::audio::AudioPlayer>(std::move(p));
        });
        select(QStringLiteral("qf:7"));
        auto& r = platform::Registry::instance();
        // borrowed() makes pointers that delete nothing, so the fixture stays the owner, and
        // TearDown must unregister them before its members are destroyed.
        r.put<StorageProvider>(borrowed<StorageProvider>(&storage));
        r.put<QuranService>(borrowed(&quran));
        r.put<MushafAudioService>(borrowed(audio.get()));
        r.put(std::make_shared<MushafController>(shipped->pages, &quran,
                                                 QVariant::fromValue(MushafScreenArgs{.target = PageTarget{1}})));
        // The page below is given only a path and a builder, so the binding is run by hand, after
        // the services are registered and before the screen is built.
        mushafBinding()->dependencies();
        root = std::make_unique<platform::NavRoot>();
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({platform::Page{QStringLiteral("/mushaf"), [] { return new MushafScreen; }}});
        auto opening = root->nav().offAll(QStringLiteral("/mushaf"));
        Q_UNUSED(opening);
        root->resize(800, 1000);
        root->show();
        frames(300);
    }
    // The window goes first, while the controllers and services it was built over are still
    // registered. The audio service leaves before the Quran service and the store whose pointers
    // it was given.
    void TearDown() override {
        root.reset();
        frames(50);
        auto& r = platform::Registry::instance();
        mushaf_testing::removeReaderControllers();
        r.remove<MushafAudioService>({}, true);
        r.remove<QuranService>({}, true);
        r.remove<StorageProvider>({}, true);
        mushaf_testing::ManualFrames::drain();
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().transitionMs = 200;
    }
    // Advances the clock in 16 ms steps until at least ms have passed, handling events before each
    // step and once after the last. The time is rounded up: frames(100) takes 7 steps, which is
    // 112 ms.
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            QCoreApplication::processEvents();
            clock.advance(16);
        }
        QCoreApplication::processEvents();
    }
    // Saves four pictures, two sizes by two themes, with names such as
    // player-pill-idle-800-light.png. Each gets 400 ms to lay out and repaint before the grab.
    void shootAll(const QString& what) {
        for (const QSize size : {QSize(800, 1000), QSize(1600, 1000)}) {
            for (const bool dark : {false, true}) {
                AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
                root->resize(size);
                frames(400);
                const QString name = QStringLiteral("%1-%2-%3.png").arg(what).arg(size.width()).arg(dark ? "dark" : "light");
                EXPECT_TRUE(testing_support::saveShot(root->grab(), name)) << name.toStdString();
            }
        }
        // Only the theme is put back. The window stays at 1600 by 1000, so the steps after a call
        // run at that size.
        AppTheme::instance().mode = ThemeMode::light;
    }
    // Looks the pill up afresh at each call, and gives null when the window holds none.
    MushafPlayerPill* pill() const { return root->findChild<MushafPlayerPill*>(); }

    mushaf_testing::ShippedMushaf* shipped = nullptr;
    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace

TEST_F(PlayerShots, ThePillPlayingAndBothSheets) {
    ASSERT_TRUE(pill());
    ASSERT_TRUE(pill()->isVisible());
    shootAll(QStringLiteral("player-pill-idle"));

    QTest::mouseClick(pill()->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(runUntil(clock, [&] { return audio->state.peek() == MushafAudioState::playing; }, 10000));
    auto* selection = platform::find<MushafSelectionController>();
    // Waits on the key of the marked word and not on a fixed time. The first half of the condition
    // covers the moments when no word is marked.
    ASSERT_TRUE(runUntil(clock, [&] {
        const auto word = selection->audioWord().peek();
        return word && word->startsWith(QStringLiteral("1:2:"));
    }, 10000));
    // Paused before the pictures, because shootAll runs 4 times 400 ms of the virtual clock and a
    // recitation still playing could move the mark from one picture to the next.
    testing_support::runTask(audio->pause());
    frames(300);
    EXPECT_EQ(pill()->startSlotKey(), QStringLiteral("start-expanded"));
    shootAll(QStringLiteral("player-pill-playing"));

    auto options = MushafPlayerOptionsSheet::show();
    Q_UNUSED(options);
    // The sheet may take some frames to appear after show(), so its presence is polled, for at
    // most 3000 ms.
    ASSERT_TRUE(runUntil(clock, [&] { return root->findChild<MushafPlayerOptionsSheet*>() != nullptr; }, 3000));
    shootAll(QStringLiteral("player-options"));
    root->findChild<MushafPlayerOptionsSheet*>()->toggleBound(MushafPlayerOptionsSheet::Bound::to);
    frames(400);
    shootAll(QStringLiteral("player-options-wheels"));
    // Closes the options sheet, so that the reciter sheet opens over the reader and not over
    // another sheet.
    root->nav().pop();
    frames(100);

    auto reciters = MushafReciterSheet::show();
    Q_UNUSED(reciters);
    frames(100);
    ASSERT_TRUE(root->findChild<MushafReciterSheet*>());
    shootAll(QStringLiteral("player-reciters"));
    root->nav().pop();
    frames(100);
}

TEST_F(PlayerShots, ThePillStandsAboveTheBottomBandAndGoesWithTheChrome) {
    MushafPlayerPill* p = pill();
    ASSERT_TRUE(p);
    QWidget* area = p->parentWidget();
    ASSERT_TRUE(area);
    // The glass (its shadow may reach further) stands that high above the area's bottom.
    auto* glass = qobject_cast<GlassBase*>(p->surface());
    ASSERT_TRUE(glass);
    // The shape's rectangle is in the glass widget's own coordinates; mapTo carries it into those
    // of the area, which must be an ancestor. It is a lambda so that the position is measured
    // again after the chrome has come back.
    const auto glassBottom = [&] { return int(glass->shapeRect().translated(glass->mapTo(area, QPoint())).bottom()); };
    EXPECT_EQ(glassBottom(), area->height() - MushafPlayerPill::kBottom);
    EXPECT_LE(p->width(), MushafPlayerPill::kMaxWidth);
    // One pixel of slack is needed because QRect's centre is a whole number: a pill of 400 px in
    // an area of 800 px spans 200 to 599, and its centre is given as 399, not 400.
    EXPECT_NEAR(p->geometry().center().x(), area->width() / 2.0, 1.0);

    auto* view = platform::find<MushafViewController>();
    view->chromeVisible = false;
    // Lets the whole slide run out, with 100 ms to spare, before visibility is read.
    frames(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_FALSE(p->isVisible()) << "hidden with the chrome, it takes no pointer";
    view->chromeVisible = true;
    frames(MushafChromeOverlay::kSlideMs + 100);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(glassBottom(), area->height() - MushafPlayerPill::kBottom);
    // A page mode built afresh (another view mode) lies under the pill, not over it.
    view->setViewMode(MushafViewMode::continuous);
    frames(300);
    // Qt keeps child widgets in stacking order, the topmost last, so a higher index means nearer
    // the viewer. Children that are not widgets are left out.
    const QWidgetList order = [&] {
        QWidgetList list;
        for (QObject* o : area->children())
            if (auto* w = qobject_cast<QWidget*>(o)) list << w;
        return list;
    }();
    EXPECT_GT(order.indexOf(p), order.indexOf(area->findChild<QWidget*>(QStringLiteral("mushaf.mode"))));
}
