// The reader route's binding: every controller is made on first use over the registered
// services, and the shell's arguments reach the open reader.
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/composition/mushaf.binding.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

using namespace app;
using namespace mushaf_testing;

TEST_F(ReaderControllersTest, TheBindingMakesTheReadersControllersOnFirstUse) {
    auto& registry = platform::Registry::instance();
    registry.put(quran);
    registry.put<StorageProvider>(std::make_shared<testing_support::MemoryStorageProvider>());
    mushafBinding()->dependencies();
    // dependencies() registers the reader without building it; the first find below does that.
    EXPECT_FALSE(registry.isMade<MushafController>());
    auto* handler = registry.find<MushafArgsHandler>();
    auto* controller = registry.find<MushafController>();
    EXPECT_TRUE(controller->isInitialized());
    handler->handleArgs(MushafScreenArgs{.target = PageTarget{77}});
    // The result of the wait is not checked here, because the next line fails with the page
    // actually reached.
    settle([&] { return controller->currentPage().peek() == 77; });
    EXPECT_EQ(controller->currentPage().peek(), 77);
    // The minimap is first looked up after the jump, so it has to take its preview page from the
    // reader's current one rather than from a change it saw.
    EXPECT_EQ(registry.find<MushafMinimapController>()->previewPage.peek(), 77);
    EXPECT_TRUE(registry.find<MushafNavigationController>());
    EXPECT_EQ(registry.find<MushafSearchController>()->searchModeIndex.peek(), 1);
    EXPECT_TRUE(registry.find<MushafViewController>()->chromeVisible.peek());
    EXPECT_TRUE(registry.find<MushafSelectionController>());
    // A braced list is evaluated from left to right, so the reader goes last, after the
    // controllers that were made beside it.
    for (bool removed : {registry.remove<MushafArgsHandler>(), registry.remove<MushafMinimapController>(),
                         registry.remove<MushafNavigationController>(), registry.remove<MushafSearchController>(),
                         registry.remove<MushafViewController>(), registry.remove<MushafSelectionController>(),
                         registry.remove<MushafController>()})
        EXPECT_TRUE(removed);
    // Removing drops the registration too, not just the instance.
    EXPECT_FALSE(registry.isRegistered<MushafController>());
    // The registry is one instance for the whole process, so what is still registered is cleared
    // for the tests that follow. These results are not checked.
    registry.remove<MushafAudioHighlightController>(QString(), true);
    registry.remove<StorageProvider>(QString(), true);
    registry.remove<QuranService>(QString(), true);
}
