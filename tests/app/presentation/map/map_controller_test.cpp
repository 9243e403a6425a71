// The map controller: types and their event, the sign-in rule on every path, the search that
// always lands on the lemma graph of its own root, the published root, and clearing.
#include "app/presentation/map/controllers/map.controller.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/map/map_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

using namespace map_testing;

namespace {

// Runs a real MapController on six scripted providers inside a 900 by 700 NavRoot, so the sign-in
// dialog appears as a real route on its stack. The provider tables know two roots, and signedIn
// starts true, so a test about guests must clear it first.
class MapControllerTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // again here. TearDown still runs after a skip, with controller and root null.
        if (IsSkipped()) return;
        root = std::make_unique<platform::NavRoot>();
        root->resize(900, 700);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        root->nav().offAll("/main");
        for (const char* key : {"lemmas", "similarity", "cooccurrences", "wordnet_relations", "taxonomy_gpt", "taxonomy_vector"}) {
            auto p = std::make_shared<ScriptedProvider>(QString::fromLatin1(key));
            // Node ids join the type key and the root text, so one id such as "lemmas_كتب" tells
            // both which graph answered and for which root.
            p->roots = {{"كتب", QStringLiteral("%1_كتب").arg(key)}, {"علم", QStringLiteral("%1_علم").arg(key)}};
            providers << p;
        }
        // A QList of derived pointers doesn't convert to a QList of base pointers, so the list is
        // rebuilt element by element. Both lists share the same providers, which lets tests read
        // what was asked.
        QList<std::shared_ptr<GraphDataProvider>> list(providers.begin(), providers.end());
        controller = std::make_shared<MapController>(searchService, list);
        controller->onInit();
        // AuthState is given the address of a fixture member, so TearDown has to unbind it before
        // the fixture goes away.
        AuthState::bind(&signedIn);
    }
    void TearDown() override {
        // The controller is closed and released before the auth flag, the navigation root and the
        // base fixture's services, all of which it may still use.
        if (controller) controller->closeNow();
        controller.reset();
        AuthState::bind(nullptr);
        root.reset();
        navtest::settle();
        MapTest::TearDown();
    }
    ScriptedProvider& provider(int i) { return *providers[i]; }
    // Gives an empty string while the current graph has no root. The current type must name an
    // existing graph, because currentGraphController() is dereferenced unchecked.
    QString shownRoot() const {
        const GraphNodePtr n = controller->currentGraphController()->rootNode.peek();
        return n ? n->id : QString();
    }

    std::unique_ptr<platform::NavRoot> root;
    QList<std::shared_ptr<ScriptedProvider>> providers;
    std::shared_ptr<MapController> controller;
    platform::Rx<bool> signedIn = true;
};

TEST_F(MapControllerTest, ProvidersAndGraphsInTheirOrder) {
    ASSERT_EQ(controller->providers().size(), 6);
    EXPECT_EQ(controller->graphControllers().size(), 6);
    EXPECT_EQ(controller->graphType.peek(), "lemmas");
    EXPECT_EQ(&controller->currentGraphController()->provider(), providers[0].get());
    // Writes the value directly, since setType ignores unknown keys and could never bring about
    // this state.
    controller->graphType = QStringLiteral("nothing");
    EXPECT_FALSE(controller->currentGraphController());
}

TEST_F(MapControllerTest, SetTypeReportsEvenWhenUnchangedAndIgnoresUnknownKeys) {
    controller->setType("taxonomy_vector");
    controller->setType("taxonomy_vector");
    controller->setType("nothing");
    controller->setType(QString());
    EXPECT_EQ(controller->graphType.peek(), "taxonomy_vector");
    const auto sent = waitForEvents("map_type_changed", 2);
    // The first wait ends as soon as two events are in. This one gives a wrongly sent third event
    // time to arrive, so running out of time is the expected result and the return value is
    // ignored.
    testing_support::FakeService::waitUntil([&] { return eventsNamed("map_type_changed").size() > 2; }, 300);
    ASSERT_EQ(eventsNamed("map_type_changed").size(), 2);
    EXPECT_EQ(sent[0].value("map_type").toString(), "taxonomy_vector");
}

TEST_F(MapControllerTest, AGuestAskingForAGuardedTypeGetsTheDialogAndTheTypeStays) {
    signedIn = false;
    struct Case {
        const char* key;
        bool allowed;
    };
    // The order matters: similarity is accepted first, so each refused type must leave
    // "similarity" in place rather than the initial "lemmas". The final case shows that a guest
    // can still switch after four refusals.
    for (const Case& c : {Case{"similarity", true}, Case{"cooccurrences", false}, Case{"wordnet_relations", false},
                          Case{"taxonomy_gpt", false}, Case{"taxonomy_vector", false}, Case{"lemmas", true}}) {
        SCOPED_TRACE(c.key);
        const QString before = controller->graphType.peek();
        controller->setType(QString::fromLatin1(c.key));  // the deep link's path
        navtest::settle();
        EXPECT_EQ(controller->graphType.peek(), c.allowed ? QString::fromLatin1(c.key) : before);
        EXPECT_EQ(root->nav().current().name == "/auth-required", !c.allowed);
        // Without this pop the dialog would still be the current route when the next case is
        // checked.
        if (!c.allowed) root->nav().pop();
        navtest::settle();
    }
}

TEST_F(MapControllerTest, SearchLandsOnTheLemmaGraphOfItsOwnRoot) {
    runTask(controller->search("علم"));
    controller->setType("similarity");
    navtest::settle();
    EXPECT_EQ(provider(1).asked, QStringList{"علم"});
    // Forgets the load of the first search, so the list below holds only what the second search
    // caused. Had the switch to lemmas loaded before the new root was set, "علم" would come first
    // in it.
    provider(0).asked.clear();
    runTask(controller->search("كتب"));
    EXPECT_EQ(controller->graphType.peek(), "lemmas");
    // The switch never loads the previous root.
    EXPECT_EQ(provider(0).asked, QStringList{"كتب"});
    EXPECT_EQ(shownRoot(), "lemmas_كتب");
    EXPECT_EQ(controller->query.peek(), std::optional<QString>("كتب"));
    EXPECT_EQ(searchService->currentRootText.peek(), std::optional<QString>("كتب"));
    const QList<RecentSearch> recent = searchService->getRecentSearches();
    ASSERT_GE(recent.size(), 2);
    EXPECT_EQ(recent[0].query, "كتب");
    EXPECT_EQ(recent[0].category, WordCategory::root);
    // Switching back reloads that graph for the current root.
    controller->setType("similarity");
    navtest::settle();
    // The second search left the similarity graph alone: it asked for "كتب" only once it was shown
    // again.
    EXPECT_EQ(provider(1).asked, (QStringList{"علم", "كتب"}));
}

TEST_F(MapControllerTest, AnEmptySearchClearsEveryGraphAndSavesNothing) {
    runTask(controller->search("كتب"));
    const int saved = int(searchService->getRecentSearches().size());
    runTask(controller->search(QString()));
    EXPECT_FALSE(controller->query.peek());
    EXPECT_TRUE(controller->searchText.isEmpty());
    for (const auto& g : controller->graphControllers()) EXPECT_FALSE(g->rootNode.peek());
    EXPECT_EQ(searchService->getRecentSearches().size(), saved);
    // Without a root a type change loads nothing.
    controller->setType("similarity");
    navtest::settle();
    EXPECT_TRUE(provider(1).asked.isEmpty());
}

TEST_F(MapControllerTest, ThePublishedRootIsShownOnceAndKeepsTheType) {
    runTask(controller->showPublishedRoot());  // nothing published
    EXPECT_TRUE(provider(0).asked.isEmpty());
    searchService->currentRootText = std::optional<QString>("علم");
    controller->setType("similarity");
    runTask(controller->showPublishedRoot());
    EXPECT_EQ(controller->graphType.peek(), "lemmas");
    EXPECT_EQ(shownRoot(), "lemmas_علم");
    // Moves off the lemma graph on purpose, so that a repeated call which wrongly switched back
    // would show in graphType.
    controller->setType("similarity");
    navtest::settle();
    provider(0).asked.clear();
    runTask(controller->showPublishedRoot());  // the same root: nothing
    EXPECT_EQ(controller->graphType.peek(), "similarity");
    EXPECT_TRUE(provider(0).asked.isEmpty());
}

TEST_F(MapControllerTest, EveryCanvasSizeGoesToEveryGraph) {
    controller->updateCanvasSize({1300, 1250});
    // The size is reported once, and the graphs that aren't being shown must take the spread too,
    // not just the current one.
    for (const auto& g : controller->graphControllers()) EXPECT_DOUBLE_EQ(g->spread, 2.0);
}

}  // namespace
