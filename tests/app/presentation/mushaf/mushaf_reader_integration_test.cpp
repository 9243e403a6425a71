// The reader's controller driving the real page mode on the manual frame clock: a verse asked
// for before the view exists, page turns by the controller and by the keyboard, and the settle
// once the pager is still.
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/memory_storage.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Drives a real controller and a real page view over the shipped mushaf, with frames advanced by
// hand. SetUp builds the repository and the service on it; openReader then makes the controller
// from the arguments and registers it, and pageMode builds the view on that controller, so
// openReader must come first. The fields are declared in order of dependence and so are destroyed
// in reverse: the controller goes before the service, and the service before the repository it
// points to.
struct ReaderOnPageMode : ::testing::Test, mushaf_testing::ManualFrames {
    mushaf_testing::ShippedMushaf* shipped = nullptr;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<QuranRepository> repository;
    std::shared_ptr<QuranService> quran;
    std::shared_ptr<MushafController> reader;
    MushafSelectionController selection;

    void SetUp() override {
        shipped = &mushaf_testing::ShippedMushaf::instance();
        repository = std::make_unique<QuranRepository>(shipped->database.get(), &storage);
        quran = std::make_shared<QuranService>(repository.get());
    }
    void TearDown() override {
        platform::Registry::instance().remove<MushafController>({}, true);  // put permanent: only a forced remove takes it
        drain();
    }
    void openReader(MushafScreenArgs args) {
        reader = std::make_shared<MushafController>(shipped->pages, quran.get(), QVariant::fromValue(args));
        platform::Registry::instance().put(reader);
    }
    std::unique_ptr<PageModeView> pageMode(QSize size = {420, 700}) {
        auto view = std::make_unique<PageModeView>(reader.get(), selection.overlayInputs());
        view->setLayoutDirection(Qt::RightToLeft);
        view->resize(size);
        view->setReadingLayout({MushafPageArrangement::single, QSizeF(size), 0, 0});
        view->show();
        run(64);
        return view;
    }
};

}  // namespace

TEST_F(ReaderOnPageMode, AVerseAskedForBeforeTheViewOpensThereAndTurnsFollow) {
    openReader({.target = VerseTarget{"2:255"}});
    ASSERT_TRUE(waitFor([&] { return reader->hasPendingJump(); }));
    auto view = pageMode();
    // The pager counts from 0 and the reader from 1, so page 42, where 2:255 stands, is index 41
    // here.
    ASSERT_TRUE(waitFor([&] { return view->pager() && view->pager()->currentPage() == 41; }));
    EXPECT_EQ(reader->currentPage().peek(), 42);
    EXPECT_EQ(reader->view(), view.get());

    auto turn = reader->turnPageBy(true);
    ASSERT_TRUE(waitFor([&] { return reader->currentPage().peek() == 43; }));
    EXPECT_EQ(reader->lastSource.peek(), MushafNavSource::user);
    // A turn changes the current page before it counts as settled. The frames must run past
    // kSettleMs, with 300 to spare for the motion, before lastSettledPage follows to 43.
    run(MushafController::kSettleMs + 300);
    EXPECT_EQ(reader->lastSettledPage(), 43);

    // The keyboard, around the same view.
    auto* raw = view.release();
    MushafShortcuts shortcuts(raw);
    shortcuts.resize(420, 700);
    shortcuts.show();
    run(64);
    // The mushaf reads right to left, so Left goes forward, from 43 to 44, and Right goes back to
    // 43.
    QTest::keyClick(&shortcuts, Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return reader->currentPage().peek() == 44; }));
    QTest::keyClick(&shortcuts, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return reader->currentPage().peek() == 43; }));
}
