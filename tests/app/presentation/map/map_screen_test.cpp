// The map screen as a user meets it: the panel and card by width, the zoom buttons, the keys and
// the wheel, the guest's type choice, the deep link drawn offline, and screenshots of each.
#include "app/data/offline/offline_database.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/deep_links/deep_link_router.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/cooccurrences_graph_provider.h"
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"
#include "app/presentation/map/graph_providers/register_graph_providers.h"
#include "app/presentation/map/graph_providers/similarity_graph_provider.h"
#include "app/presentation/map/graph_providers/taxonomy_graph_provider.h"
#include "app/presentation/map/graph_providers/wordnet_relations_graph_provider.h"
#include "app/presentation/map/map.screen.h"
#include "app/presentation/map/map.open.h"
#include "app/presentation/map/widgets/map_canvas_state.h"
#include "app/presentation/map/widgets/map_node_details.h"
#include "app/presentation/map/widgets/map_zoom_controls.h"
#include "app/presentation/shared/root_glance.h"
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/map/map_fixture.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"

#include "app/presentation/map/map_node_facts.h"

#include <QAccessible>
#include <QComboBox>
#include <QFontDatabase>
#include <QRawFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

using namespace map_testing;
using search_testing::runFrames;
using search_testing::settle;

namespace {

// Shows the real map page in a navigation root, with time driven by a virtual clock. Tests open it
// through openMap, move animations and layout on with frames, and reach the current graph through
// the registered controller. The user is a guest by default, so a test that needs a guarded type
// such as cooccurrences sets signedIn before switching to it.
class MapScreenTest : public search_testing::SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        if (IsSkipped()) return;
        // Installed before any map object exists, so whatever reads the platform clock from here
        // on sees the virtual one.
        clockGuard = std::make_unique<platform::ScopedClock>(clock);
        auto& r = platform::Registry::instance();
        r.put(std::make_shared<MapService>(std::make_shared<MapRepository>(http.get())));
        registerGraphProviders(r);
        // Registered lazily: the controller is built at its first lookup, by which time the
        // services and graph providers above are in the registry.
        r.lazyPut<MapController>([] { return MapController::fromRegistry(); }, {}, true);
        r.lazyPut<RootPoolService>([] { return std::make_shared<RootPoolService>(); }, {}, true);
        AuthState::bind(&signedIn);
        // "/main" is a bare widget that serves as neutral ground to return to, while mapPage() is
        // the app's own route.
        nav().setRoutes({{QStringLiteral("/main"), [] { return new QWidget; }, nullptr, std::nullopt}, mapPage()});
        nav().offAll(QStringLiteral("/main"));
        settle();
    }
    void TearDown() override {
        auto& r = platform::Registry::instance();
        // Leaves the map first, so that no open screen is still using the controller and providers
        // removed below. The root is null when SetUp was skipped.
        if (root) nav().offAll(QStringLiteral("/main"));
        settle();
        r.remove<MapController>({}, true);
        r.remove<RootPoolService>({}, true);
        // Both taxonomy graphs are registered under one C++ type and told apart by tag, so each
        // needs its own removal.
        for (const char* tag : {"taxonomy_gpt", "taxonomy_vector"}) r.remove<TaxonomyGraphProvider>(QString::fromLatin1(tag), true);
        r.remove<WordnetRelationsGraphProvider>({}, true);
        r.remove<CooccurrencesGraphProvider>({}, true);
        r.remove<SimilarityGraphProvider>({}, true);
        r.remove<LemmaGraphProvider>({}, true);
        r.remove<MapService>({}, true);
        AuthState::bind(nullptr);
        SearchScreensTest::TearDown();
        // The virtual clock stays in force until the base fixture has torn down the widgets that
        // may still read it.
        clockGuard.reset();
    }

    // Publishes the root, opens "/map" at that window size and lets the graph settle.
    MapScreen* openMap(QSize window, const QString& rootText = QStringLiteral("كتب")) {
        resizeWindow(window);
        // The root is published before the route is pushed, because the screen takes its first
        // root from the search service.
        searchService->currentRootText = std::optional<QString>(rootText);
        nav().push(QStringLiteral("/map"));
        settle(6);
        MapScreen* s = screen();
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value.
        // Callers get null on failure and have to assert on it themselves.
        EXPECT_TRUE(s);
        if (s) waitForRoot(s);
        // Gives the force layout two seconds of virtual time, so that nodes are near rest before a
        // test clicks or measures them.
        frames(2000);
        return s;
    }
    // Takes the first map screen found, so a test that opens several in turn has to leave each one
    // before opening the next.
    MapScreen* screen() const { return root->findChild<MapScreen*>(); }
    MapController* map() const { return platform::Registry::instance().find<MapController>(); }
    GenericGraphController* graph() const { return map()->currentGraphController(); }
    void waitForRoot(MapScreen* s) {
        // Settling inside the condition keeps the event loop moving while it waits. A timeout
        // isn't reported here; it shows up in the caller's own checks. A root that is already
        // drawn satisfies the wait at once, so this can't be used to wait for one root to replace
        // another.
        testing_support::FakeService::waitUntil([&] {
            settle(1);
            return s->currentGraph() && s->currentGraph()->rootNode.peek() && !s->currentGraph()->isLoading.peek();
        });
    }
    void frames(qint64 ms) {
        runFrames(clock, ms);
        settle(2);
    }
    // Gives null for an index out of range, but needs a root that is already loaded.
    GraphNodePtr child(int i) const { return graph()->rootNode.peek()->children.value(i); }
    // Clicks the node where the graph view draws it.
    void clickNode(const GraphNodePtr& n) {
        platform::ForceGraphView* view = screen()->canvas()->graphView();
        ASSERT_TRUE(view);
        const platform::ForceNodePtr viewNode = graph()->nodeMap.value(n->id);
        ASSERT_TRUE(viewNode);
        // The layout position is turned into view coordinates at the moment of the click, so the
        // current scale and window size are taken into account.
        const QPoint at = view->toScreen(viewNode->position).toPoint() + QPoint(0, 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        settle(4);
        frames(600);
    }
    void key(int k, Qt::KeyboardModifiers mods, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, k, mods, QString(), repeat);
        // Qt hands a key press that a widget leaves unaccepted on to its parents. lastAccepted is
        // therefore true when the screen or one of its ancestors took the key, and false only if
        // none did.
        QApplication::sendEvent(screen(), &press);
        lastAccepted = press.isAccepted();
        settle(1);
    }
    void shoot(const QString& name) {
        frames(300);
        testing_support::saveShot(windowShot(), name);
    }
    void answerCooccurrences() {
        service.on("GET", "/v1/mindmap/cooccurrence/*", [](const FakeRequest& r) {
            const QString rootText = r.path().section('/', -1);
            QJsonArray n;
            const QStringList roots = {"قرأ", "علم", "نزل", "قول", "رسل", "أمر", "حكم", "بين"};
            // The figures follow the position in the list and not the number of neighbours sent.
            // Position 0 gives 40 shared ayahs and 0.21, position 1 gives 36 and 0.19, and
            // position 7 gives 12 and 0.07. The asked root is left out without moving the others:
            // for "علم" seven neighbours come back and "نزل" still has 32.
            for (int i = 0; i < roots.size(); ++i)
                if (roots[i] != rootText)
                    n.append(QJsonObject{{"root", roots[i]}, {"co_ayahs", 40 - i * 4}, {"jaccard", 0.21 - i * 0.02}});
            return FakeResponse::json(QJsonObject{{"neighbors", n}});
        });
    }

    platform::VirtualClock clock;
    // Declared after the clock it refers to, so that it would also be destroyed before it.
    std::unique_ptr<platform::ScopedClock> clockGuard;
    platform::Rx<bool> signedIn = false;
    bool lastAccepted = false;
};

TEST_F(MapScreenTest, AScreenReaderNamesEveryControlNarrowAndWide) {
    for (const QSize window : {QSize(560, 800), QSize(1400, 800)}) {
        MapScreen* s = openMap(window);
        ASSERT_TRUE(s);
        const QString at = QString::number(window.width());
        testing_support::expectReadableScreen(root.get(), QStringLiteral("map ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("map ") + at);
        // Drops the screen before the next width, as screen() would otherwise find the old one
        // first.
        nav().offAll(QStringLiteral("/main"));
        settle();
    }
}

TEST_F(MapScreenTest, AScreenReaderReadsTheNodesAsAListAndPressesThem) {
    MapScreen* s = openMap({1000, 800});
    ASSERT_TRUE(s);
    platform::ForceGraphView* view = s->canvas()->graphView();
    ASSERT_TRUE(view);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("عقد الارتباطات"));
    // One item per node, in the graph's order, named by its label where it is drawn.
    const QList<platform::ForceNodePtr>& nodes = graph()->graphViewController()->graph().nodes;
    ASSERT_GT(nodes.size(), 1);
    ASSERT_EQ(list->childCount(), nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        QAccessibleInterface* item = list->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), nodes.at(i)->data().text());
        EXPECT_TRUE(testing_support::isArabicText(item->text(QAccessible::Name))) << i;
        EXPECT_EQ(testing_support::actionsOf(item), QStringList{QAccessibleActionInterface::pressAction()});
        // Opening the map selects nothing, even though the panel already shows the root's details.
        EXPECT_FALSE(item->state().selected);
        const QRect box = view->boxOnScreen(*nodes.at(i)).toAlignedRect();
        // Accessibility rectangles are in global screen coordinates, so the node's box is moved
        // from the view by its top left corner. The size carries over unchanged.
        EXPECT_EQ(item->rect(), QRect(view->mapToGlobal(box.topLeft()), box.size()));
        EXPECT_EQ(list->indexOfChild(item), i);
    }
    // A press on an item picks its node as a tap does, and reads it as selected.
    const GraphNodePtr lemma = child(0);
    // The lookup goes by pointer: nodeMap and the drawn graph share the same node objects. A node
    // that isn't drawn gives -1, which the next line stops.
    const int index = int(nodes.indexOf(graph()->nodeMap.value(lemma->id)));
    ASSERT_GE(index, 0);
    QAccessibleInterface* item = list->child(index);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle(4);
    frames(600);
    ASSERT_TRUE(graph()->selectedNode.peek());
    EXPECT_EQ(graph()->selectedNode.peek()->id, lemma->id);
    // This reads the same interface that was fetched before the press, so the state must come from
    // the current selection and not from the time the item was made.
    EXPECT_TRUE(item->state().selected);
    ASSERT_TRUE(s->panelDetails());
    EXPECT_EQ(s->panelDetails()->node()->id, lemma->id);
}

TEST_F(MapScreenTest, ThePanelTakesThreeTenthsWithinItsBounds) {
    MapScreen* s = openMap({1000, 800});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isWide());
    EXPECT_EQ(s->panelWidth(), 320);  // 300, raised to its floor
    // The root's details with the hint and no close button.
    ASSERT_TRUE(s->panelDetails());
    EXPECT_EQ(s->panelDetails()->node()->id, "lemmas_root_كتب");
    EXPECT_TRUE(s->panelDetails()->texts().contains(QStringLiteral("اضغط على أي عقدة في الخريطة لعرض تفاصيلها")));
    EXPECT_FALSE(s->panelDetails()->closeButton());
    EXPECT_TRUE(s->panelDetails()->openRootButton());
    EXPECT_TRUE(s->panelDetails()->texts().contains(QStringLiteral("المعنى")));
    // Resizes the open screen, so the panel has to work out its width again and not just once when
    // it is built.
    resizeWindow({1300, 800});
    EXPECT_EQ(s->panelWidth(), 380);  // 390, cut to its ceiling
    // A tap on a node shows it with a close button, which brings the root back.
    const GraphNodePtr lemma = child(0);
    // Uses a real mouse click, so the path from the view's hit test through the controller to the
    // panel is covered as a whole.
    clickNode(lemma);
    ASSERT_TRUE(graph()->selectedNode.peek());
    EXPECT_EQ(graph()->selectedNode.peek()->id, lemma->id);
    ASSERT_TRUE(s->panelDetails());
    EXPECT_EQ(s->panelDetails()->node()->id, lemma->id);
    ASSERT_TRUE(s->panelDetails()->closeButton());
    EXPECT_TRUE(s->panelDetails()->texts().contains(QStringLiteral("مرتبط بـ «كتب»")));
    // Closing only clears the selection. The panel then falls back to the root node, so it still
    // has details to show.
    click(s->panelDetails()->closeButton());
    EXPECT_FALSE(graph()->selectedNode.peek());
    EXPECT_EQ(s->panelDetails()->node()->id, "lemmas_root_كتب");
    // Wide: the legend stays, no card over the canvas.
    EXPECT_FALSE(s->canvas()->card());
}

TEST_F(MapScreenTest, NarrowLayoutsCarryTheCardOverTheCanvas) {
    // 700 is too narrow for the side panel but above the 600 at which the zoom buttons go and the
    // card spans the canvas.
    MapScreen* s = openMap({700, 800});
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isWide());
    EXPECT_FALSE(s->panel()->isVisible());
    MapCanvas* canvas = s->canvas();
    EXPECT_TRUE(canvas->zoomControls()->isVisible());
    EXPECT_TRUE(canvas->legend()->isVisible());
    // Taps through the controller and not the mouse, so the layout checks below don't depend on
    // where the node came to rest.
    runTask(graph()->tapNode(child(0)));
    settle(4);
    ASSERT_TRUE(canvas->card());
    EXPECT_TRUE(canvas->card()->isCompact());
    // At the end edge (the left here) a 440 column with the legend above the card.
    EXPECT_EQ(canvas->overlayColumn()->width(), 440);
    // The 16 is the margin to the canvas edge. The app reads right to left, which puts the end
    // edge on the left.
    EXPECT_EQ(canvas->overlayColumn()->x(), 16);
    EXPECT_TRUE(canvas->legend()->isVisible());
    // While the card is up, the legend becomes a child of the same column. Both geometries are
    // then in the same coordinates, which makes the comparison of bottom and top meaningful.
    EXPECT_EQ(canvas->legend()->parentWidget(), canvas->overlayColumn());
    EXPECT_LT(canvas->legend()->geometry().bottom(), canvas->card()->geometry().top());
    // The zoom buttons at the start edge (the right).
    EXPECT_TRUE(canvas->zoomControls()->isVisible());
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width, hence
    // the extra 1. On a canvas 700 wide, a margin of 16 gives 683.
    EXPECT_EQ(canvas->zoomControls()->geometry().right(), canvas->width() - 16 - 1);
    // Escape clears the selection; again with nothing selected it is left to others.
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(lastAccepted);
    EXPECT_FALSE(graph()->selectedNode.peek());
    EXPECT_FALSE(canvas->card());
    key(Qt::Key_Escape, Qt::NoModifier);  // nothing selected: left to the screens around it
    // An Escape that the map doesn't claim must not close the map itself either. lastAccepted
    // isn't checked, because an ancestor may take the key.
    EXPECT_EQ(nav().current().name, "/map");
    EXPECT_FALSE(graph()->selectedNode.peek());
}

TEST_F(MapScreenTest, BelowSixHundredTheCardSpansAndNoZoomButtons) {
    MapScreen* s = openMap({500, 800});
    ASSERT_TRUE(s);
    MapCanvas* canvas = s->canvas();
    EXPECT_FALSE(canvas->zoomControls()->isVisible());
    EXPECT_TRUE(canvas->legend()->isVisible());
    runTask(graph()->tapNode(child(0)));
    settle(4);
    ASSERT_TRUE(canvas->card());
    EXPECT_EQ(canvas->overlayColumn()->x(), 16);
    // A margin of 16 on both sides: a canvas 500 wide leaves 468 for the column.
    EXPECT_EQ(canvas->overlayColumn()->width(), canvas->width() - 32);
    // Here the legend makes way for the card, where at 700 it stays above it.
    EXPECT_FALSE(canvas->legend()->isVisible());
    EXPECT_FALSE(canvas->zoomControls()->isVisible());
    // The first tap opened the lemma; the card's toggle closes and opens it again.
    EXPECT_TRUE(child(0)->isExpanded);
    ASSERT_TRUE(canvas->card()->toggleButton());
    EXPECT_EQ(canvas->card()->toggleButton()->text(), QStringLiteral("إخفاء الارتباطات"));
    click(canvas->card()->toggleButton());
    EXPECT_FALSE(child(0)->isExpanded);
    // The button is fetched again after each click, since a change of state may have rebuilt the
    // card and left the earlier pointer stale.
    ASSERT_TRUE(canvas->card()->toggleButton());
    EXPECT_EQ(canvas->card()->toggleButton()->text(), QStringLiteral("عرض الارتباطات"));
    click(canvas->card()->toggleButton());
    EXPECT_TRUE(child(0)->isExpanded);
}

TEST_F(MapScreenTest, ControlEqualsHeldZoomsToTheCeilingAndTheWheelZoomsAboutThePointer) {
    MapScreen* s = openMap({900, 700});
    ASSERT_TRUE(s);
    auto* view = graph()->graphViewController();
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_TRUE(lastAccepted);
    // Together with the first press this makes seven steps. The scale has to stop at exactly 2.0,
    // and repeated presses of a held key must count like single ones.
    for (int i = 0; i < 6; ++i) key(Qt::Key_Equal, Qt::ControlModifier, /*repeat=*/true);
    EXPECT_DOUBLE_EQ(view->scale(), 2.0);
    // The keypad adds its own modifier to Control, so the shortcut can't depend on Control being
    // the only one set. The step out is a factor of 0.8: 2.0 becomes 1.6.
    key(Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->scale(), 1.6);
    key(Qt::Key_Equal, Qt::NoModifier);  // no Control: not ours
    EXPECT_DOUBLE_EQ(view->scale(), 1.6);
    key(Qt::Key_0, Qt::ControlModifier);  // fit, with the reported size
    EXPECT_TRUE(lastAccepted);
    // Fitting has a lower ceiling than zooming by hand: 1.5 against 2.0.
    EXPECT_LE(view->scale(), 1.5);
    // The wheel: a notch up zooms in ×1.149 about the pointer; a horizontal scroll does nothing.
    MapCanvas* canvas = s->canvas();
    view->setScale(1.0);
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    // A point away from the centre, because a zoom about the centre would pass unnoticed if the
    // pointer were there.
    const QPointF at = centre + QPointF(100, -50);
    // The last point is the angle delta, where 120 is one notch of a common wheel. Here it is on
    // the x axis only; the event further down carries it on y.
    QWheelEvent sideways(at, canvas->mapToGlobal(at), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas->graphView(), &sideways);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0);
    const platform::ForceNodePtr first = view->graph().nodes.first();
    const QPointF nodeBefore = first->position;
    const QPointF underBefore = canvas->graphView()->toView(at);
    QWheelEvent up(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas->graphView(), &up);
    EXPECT_NEAR(view->scale(), 1.1487, 1e-4);
    // The graph point that was under the pointer is under it still.
    const QPointF shift = first->position - nodeBefore;
    const QPointF underAfter = canvas->graphView()->toView(at);
    EXPECT_NEAR(underAfter.x(), underBefore.x() + shift.x(), 1e-6);
    EXPECT_NEAR(underAfter.y(), underBefore.y() + shift.y(), 1e-6);
}

TEST_F(MapScreenTest, AGuestsTaxonomyChoiceKeepsTheTypeAndAsksToSignIn) {
    MapScreen* s = openMap({900, 700});
    ASSERT_TRUE(s);
    const int taxonomy = s->typeList()->findData(QStringLiteral("taxonomy_gpt"));
    ASSERT_GE(taxonomy, 0);
    // Sets the list first and then reports the choice, as when a user picks an entry. The list is
    // already on the taxonomy when the type is refused, so the screen has to put it back to
    // "lemmas".
    s->typeList()->setCurrentIndex(taxonomy);
    s->chooseType(taxonomy);
    settle(4);
    EXPECT_EQ(map()->graphType.peek(), "lemmas");
    EXPECT_EQ(s->typeList()->currentData().toString(), "lemmas");
    EXPECT_EQ(nav().current().name, "/auth-required");
    nav().pop();
    settle();
    // Similarity is open to guests.
    s->chooseType(s->typeList()->findData(QStringLiteral("similarity")));
    EXPECT_EQ(map()->graphType.peek(), "similarity");
    // The deep link's type is held to the same rule.
    runTask(openMapLink(std::nullopt, QStringLiteral("wordnet_relations")));
    settle(4);
    EXPECT_EQ(map()->graphType.peek(), "similarity");
    EXPECT_EQ(nav().current().name, "/auth-required");
}

TEST_F(MapScreenTest, TheMapLinkDrawsTheLemmaGraphFromTheShippedDataWithoutANetwork) {
    service.close();  // nothing answers
    ShellDeepLinkNavigator navigator;
    // The last part of the address is "كتب" in percent-encoded UTF-8, so this also covers decoding
    // on the way from the link to the graph.
    runTask(navigator.open(DeepLinkRouter::parse(QStringLiteral("tavrel://map/%D9%83%D8%AA%D8%A8"))));
    settle(6);
    MapScreen* s = screen();
    ASSERT_TRUE(s);
    waitForRoot(s);
    EXPECT_EQ(nav().current().name, "/map");
    EXPECT_EQ(map()->graphType.peek(), "lemmas");
    const GraphNodePtr first = graph()->rootNode.peek();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, "lemmas_root_كتب");
    // More nodes than the root alone, which shows that its lemmas were drawn from local data too.
    EXPECT_GT(graph()->nodeMap.size(), 5);
    EXPECT_TRUE(service.requests().isEmpty());
    // A second link to the map does not stack another one.
    runTask(navigator.open(DeepLinkRouter::parse(QStringLiteral("tavrel://map/%D8%B9%D9%84%D9%85"))));
    // waitForRoot would be no help here: the old root is still drawn and could satisfy it at once.
    settle(4);
    EXPECT_EQ(graph()->rootNode.peek()->id, "lemmas_root_علم");
    int maps = 0;
    // The comparison adds 1 for each map route on the stack and 0 for the rest.
    for (const auto& r : nav().stack()) maps += r.name == "/map";
    EXPECT_EQ(maps, 1);
}

TEST_F(MapScreenTest, ScreenshotsOfTheLemmaGraph) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const int width : {500, 800, 1400}) {
            MapScreen* s = openMap({width, width == 500 ? 900 : 820});
            ASSERT_TRUE(s);
            // Fits the graph so that all of it is in the picture. At 500 the zoom buttons are
            // hidden, but click() works on a hidden button as long as it is enabled.
            s->canvas()->zoomControls()->fitButton()->click();
            shoot(QStringLiteral("map-kataba-%1-%2.png").arg(width).arg(dark ? "dark" : "light"));
            nav().offAll(QStringLiteral("/main"));
            settle(4);
        }
    }
}

TEST_F(MapScreenTest, ScreenshotsOfACooccurrenceGraphWithANodeSelected) {
    // Without this the switch to cooccurrences would open the sign-in dialog and the lemma graph
    // would stay.
    signedIn = true;
    answerCooccurrences();
    for (const bool dark : {false, true}) {
        setDark(dark);
        for (const int width : {700, 1200}) {
            MapScreen* s = openMap({width, 820});
            ASSERT_TRUE(s);
            map()->setType(QStringLiteral("cooccurrences"));
            // setType has already changed the current graph, so this waits for the root of the
            // cooccurrence graph and not the lemma one.
            waitForRoot(s);
            // The root is opened explicitly because child(1) below needs its neighbours to be
            // loaded.
            runTask(graph()->expandNode(graph()->rootNode.peek()));
            frames(3000);
            s->canvas()->zoomControls()->fitButton()->click();
            runTask(graph()->tapNode(child(1)));
            settle(4);
            // The same selection shows in two places: at 700 in the card over the canvas, at 1200
            // in the side panel.
            if (width == 700) {
                ASSERT_TRUE(s->canvas()->card());
                EXPECT_TRUE(s->canvas()->card()->texts().contains(QStringLiteral("مرتبط بـ «كتب» · التلازم في السياق")));
            } else {
                ASSERT_TRUE(s->panelDetails());
                EXPECT_TRUE(s->panelDetails()->texts().contains(QStringLiteral("آيات مشتركة")));
            }
            shoot(QStringLiteral("map-cooccurrence-%1-%2.png").arg(width).arg(dark ? "dark" : "light"));
            nav().offAll(QStringLiteral("/main"));
            settle(4);
        }
    }
}

TEST_F(MapScreenTest, TheCanvasSaysLoadingThenOffersARetryAfterAFailure) {
    signedIn = true;
    // Guarded pointers, because the exchanges belong to the fake service. One that is deleted
    // there reads as null here and doesn't dangle.
    QList<QPointer<testing_support::FakeExchange>> held;
    service.onDeferred("GET", "/v1/mindmap/cooccurrence/*", [&](testing_support::FakeExchange* x) { held << x; });
    MapScreen* s = openMap({1000, 800});
    ASSERT_TRUE(s);
    map()->setType(QStringLiteral("cooccurrences"));
    // The map opened on the lemma graph, which needs no network, so the one held request must come
    // from the change of type.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.size() == 1; }));
    settle(2);
    MapCanvasState* state = s->canvas()->state();
    EXPECT_EQ(state->mode(), MapCanvasState::Mode::loading);
    EXPECT_TRUE(state->panel()->isVisible());
    EXPECT_FALSE(state->retryButton()->isVisible());
    shoot(QStringLiteral("map-loading.png"));

    // The service fails: the error with its retry; nothing was drawn.
    held.first()->respond(FakeResponse::json(QJsonObject{{"message", "down"}}, 500));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !graph()->isLoading.peek(); }));
    settle(2);
    EXPECT_EQ(graph()->loadState.peek(), GenericGraphController::LoadState::failed);
    EXPECT_EQ(state->mode(), MapCanvasState::Mode::failed);
    EXPECT_TRUE(state->retryButton()->isVisible());
    EXPECT_EQ(state->message()->text(), QStringLiteral("حدث خطأ أثناء تحميل البيانات"));
    // The root stays empty after a failure. That separates this state from a failed load over a
    // graph that is already drawn.
    EXPECT_FALSE(graph()->rootNode.peek());
    for (const bool dark : {false, true}) {
        setDark(dark);
        shoot(QStringLiteral("map-failed-%1.png").arg(dark ? "dark" : "light"));
    }
    // Back to the light theme before the retry, so the rest of the test runs in the theme it began
    // with.
    setDark(false);

    // The retry asks the same root again; this time the graph comes and the states go.
    answerCooccurrences();
    // Counted before the click, so that the check below proves the retry sends exactly one
    // request, without depending on how many came before.
    const qsizetype asked = service.requests("GET", "/v1/mindmap/cooccurrence/*").size();
    state->retryButton()->click();
    waitForRoot(s);
    settle(2);
    EXPECT_EQ(service.requests("GET", "/v1/mindmap/cooccurrence/*").size(), asked + 1);
    EXPECT_EQ(service.requests("GET", "/v1/mindmap/cooccurrence/*").last().path().section('/', -1), QStringLiteral("كتب"));
    EXPECT_EQ(graph()->loadState.peek(), GenericGraphController::LoadState::shown);
    EXPECT_EQ(state->mode(), MapCanvasState::Mode::none);
    EXPECT_FALSE(state->panel()->isVisible());

    // Opening a node over the drawn graph shows only the small busy ring.
    held.clear();
    service.onDeferred("GET", "/v1/mindmap/cooccurrence/*", [&](testing_support::FakeExchange* x) { held << x; });
    // A QCoro task starts running when it is called, so the request goes out before anything waits
    // for it. The task is kept so that it can be finished below, once the held request has been
    // answered.
    auto opening = graph()->expandNode(graph()->rootNode.peek());
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.size() == 1; }));
    settle(2);
    EXPECT_EQ(state->mode(), MapCanvasState::Mode::none);
    EXPECT_TRUE(state->isBusyShown());
    // An empty list of neighbours is a successful answer: the expansion ends without new nodes and
    // the ring has to go.
    held.first()->respond(FakeResponse::json(QJsonObject{{"neighbors", QJsonArray{}}}));
    runTask(std::move(opening));
    settle(2);
    EXPECT_FALSE(state->isBusyShown());
}

TEST_F(MapScreenTest, ARootTheServiceDoesNotKnowSaysSoWithoutARetry) {
    signedIn = true;
    service.on("GET", "/v1/mindmap/cooccurrence/*", [](const FakeRequest&) {
        // A 404 means that the root has no graph, which must lead to the empty state. The 500 in
        // the test above leads to the failed one.
        return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
    });
    MapScreen* s = openMap({1000, 800});
    ASSERT_TRUE(s);
    map()->setType(QStringLiteral("cooccurrences"));
    // Waits on the load state and not through waitForRoot, because no root will ever appear here.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return graph()->loadState.peek() == GenericGraphController::LoadState::empty;
    }));
    settle(2);
    EXPECT_EQ(s->canvas()->state()->mode(), MapCanvasState::Mode::empty);
    EXPECT_EQ(s->canvas()->state()->message()->text(), QStringLiteral("لا يوجد نتائج"));
    EXPECT_FALSE(s->canvas()->state()->retryButton()->isVisible());
}

TEST(MapLabelFontTest, LabelsWithAMarkTheUiFaceLacksTakeTheQuranTextFace) {
    // This test has no fixture to prepare the app's fonts, so it loads them before asking for the
    // theme's font.
    AppTheme::loadFonts();
    const QFont ui = AppTheme::of(nullptr).font();
    // The UI face draws plain Arabic itself.
    EXPECT_EQ(mapLabelFont(ui, QStringLiteral("كِتَاب")).families(), ui.families());
    // The small low meem (U+06ED) of some word forms: the whole label moves to a face that has it,
    // at the same size and weight.
    const QString meem = QStringLiteral("سَمِيعٌۢ بَصِيرٌ") + QChar(0x06ED);
    const QFont marks = mapLabelFont(ui, meem);
    EXPECT_NE(marks.families(), ui.families());
    EXPECT_EQ(marks.pixelSize(), ui.pixelSize());
    EXPECT_EQ(marks.weight(), ui.weight());
    // Asks the face that Qt really resolves for Arabic, because a family name alone doesn't show
    // that the font is there or has the sign.
    const QRawFont face = QRawFont::fromFont(marks, QFontDatabase::Arabic);
    ASSERT_TRUE(face.isValid());
    EXPECT_TRUE(face.supportsCharacter(QChar(0x06ED)));
    // U+0643 is the ordinary letter kaf. The whole label moves to this face, so it has to cover
    // plain letters as well as the rare mark.
    EXPECT_TRUE(face.supportsCharacter(QChar(0x0643)));
}

TEST_F(MapScreenTest, TheTypeInformationSheet) {
    for (const int width : {600, 1100}) {
        MapScreen* s = openMap({width, 820});
        ASSERT_TRUE(s);
        shoot(QStringLiteral("map-before-info-%1.png").arg(width));
        click(s->infoButton());
        frames(600);
        // Looked up from the navigation root by object name, so the test doesn't depend on the
        // sheet being a child of the map screen.
        QWidget* sheet = root->findChild<QWidget*>(QStringLiteral("map.typeInfo.sheet"));
        ASSERT_TRUE(sheet);
        auto* body = sheet->findChild<QLabel*>(QStringLiteral("map.typeInfo.body"));
        ASSERT_TRUE(body);
        // The text is read from a property and not from the label's own text, which may carry
        // markup. It starts with the name of the lemma graph, the type the map opens on.
        EXPECT_TRUE(body->property("plainText").toString().startsWith(QStringLiteral("خريطة الاشتقاقات")));
        shoot(QStringLiteral("map-info-%1.png").arg(width));
        // Clears the sheet together with the map, so the next width starts from "/main" alone.
        nav().offAll(QStringLiteral("/main"));
        settle(4);
    }
}

}  // namespace
