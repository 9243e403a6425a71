// The graph providers and the graph controller: ids, texts, styles and placements; numbered
// loads; the mended collapse; selection by taps; the toggle event.
#include "app/presentation/map/graph_providers/cooccurrences_graph_provider.h"
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"
#include "app/presentation/map/graph_providers/similarity_graph_provider.h"
#include "app/presentation/map/graph_providers/taxonomy_graph_provider.h"
#include "app/presentation/map/graph_providers/wordnet_relations_graph_provider.h"
#include "tests/app/presentation/map/map_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace map_testing;

namespace {


// The first node sits at the origin, so this is a node's distance from the centre of the graph.
double distance(const platform::ForceNodePtr& n) { return std::hypot(n->position.x(), n->position.y()); }

class GraphProvidersTest : public MapTest {};
class GraphControllerTest : public MapTest {};

TEST_F(GraphProvidersTest, CooccurrenceIdsSubtitlesAndPercentages) {
    // The fake answers by the last word of the path: كتب has two neighbours and any other root has
    // none. That gives both an openable node and an empty one from a single route.
    service.on("GET", "/v1/mindmap/cooccurrence/*", [](const FakeRequest& r) {
        if (r.path().endsWith(QStringLiteral("كتب")))
            return FakeResponse::json(jsonObject(R"({"neighbors": [{"root": "قرأ", "co_ayahs": 12, "jaccard": 0.123},
                                                            {"root": "علم"}]})"));
        return FakeResponse::json(jsonObject(R"({"neighbors": []})"));
    });
    CooccurrencesGraphProvider p(mapService);
    // A fixed random source makes the mass predictable: 1 + 0.25 gives the 1.25 checked below.
    p.setRandom([] { return 0.25; });
    const GraphNodePtr root = runTask(p.getRootNode("كتب"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, "cooccurrences_root_كتب");
    EXPECT_EQ(root->type, "root");
    EXPECT_TRUE(root->hasChildren);
    EXPECT_FALSE(root->isExpanded);
    EXPECT_FALSE(root->metadata);
    const QList<GraphNodePtr> children = runTask(p.expandNode(root));
    ASSERT_EQ(children.size(), 2);
    // A child's id is its parent's id plus its own root, so the same root reached through another
    // parent gets a different id.
    EXPECT_EQ(children[0]->id, "cooccurrences_root_كتب_قرأ");
    // The index is a fraction, shown as a percentage with one decimal: 0.123 becomes 12.3%.
    EXPECT_EQ(children[0]->subtitle, QStringLiteral("التزامن: 12.3%"));
    EXPECT_EQ(children[1]->subtitle, QStringLiteral("التزامن: 0.0%"));  // no Jaccard index
    EXPECT_EQ(children[0]->type, "cooccurrence");
    EXPECT_DOUBLE_EQ(children[0]->meta("mass").toDouble(), 1.25);
    // Opening a child asks for that child's root; an empty answer is a node that cannot open.
    service.clearRequests();
    EXPECT_TRUE(runTask(p.expandNode(children[0])).isEmpty());
    EXPECT_TRUE(service.requests().first().path().endsWith(QStringLiteral("قرأ")));
    const GraphNodePtr lone = runTask(p.getRootNode("علم"));
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->hasChildren);
}

TEST_F(GraphProvidersTest, SimilarityScoresAndAFailureYieldsNothing) {
    service.on("GET", "/v1/mindmap/vector_similarity/*",
               [](const FakeRequest&) { return FakeResponse::json(jsonObject(R"({"neighbors": [{"root": "قرأ", "score": 0.85}]})")); });
    SimilarityGraphProvider p(mapService);
    const GraphNodePtr root = runTask(p.getRootNode("كتب"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, "similarity_root_كتب");
    // The first node is not among the neighbours the server sends; it carries the full score of
    // 1.0 itself.
    EXPECT_EQ(root->payload<SimilarRoot>()->score, 1.0);
    const auto children = runTask(p.expandNode(root));
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->subtitle, QStringLiteral("التشابه: 85.0%"));
    EXPECT_EQ(children[0]->type, "similar");
    // Registering the route again replaces the good answer with a 500. From here a failed first
    // node comes back as null and a failed expansion as an empty list, so callers test the result
    // and need not catch anything.
    service.on("GET", "/v1/mindmap/vector_similarity/*",
               [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    EXPECT_FALSE(runTask(p.getRootNode("كتب")));
    EXPECT_TRUE(runTask(p.expandNode(root)).isEmpty());
    EXPECT_TRUE(p.description().contains(QStringLiteral("jina-embeddings-v3 أو نموذج استرجاع عربي آخر، مع")));
}

TEST_F(GraphProvidersTest, WordnetMeaningsRelationsAndWords) {
    // Two relations share the type "hypernym" but hold different words, which sets up the lookup
    // by type further down.
    service.on("GET", "/v1/wordnet/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonDocument::fromJson(R"([{"word": "كتب", "meaning": "خط", "relations": [
            {"relation_type": "hypernym", "related_words": ["رسم"]}, {"relation_type": "hypernym", "related_words": ["نقش"]}]}])").array());
    });
    WordnetRelationsGraphProvider p(mapService);
    EXPECT_TRUE(runTask(p.expandNode(node("x", "root"))).isEmpty());  // nothing before a first node
    const GraphNodePtr root = runTask(p.getRootNode("كتب"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, "wordnet_كتب");
    EXPECT_DOUBLE_EQ(root->meta("mass").toDouble(), 1.0);
    const auto meanings = runTask(p.expandNode(root));
    ASSERT_EQ(meanings.size(), 1);
    // The id joins the word and its meaning, so two meanings of one word stay apart.
    EXPECT_EQ(meanings[0]->id, "wordnet_كتب_خط");
    EXPECT_EQ(meanings[0]->type, "meaning");
    const auto relations = runTask(p.expandNode(meanings[0]));
    ASSERT_EQ(relations.size(), 2);
    EXPECT_EQ(relations[0]->id, relations[1]->id);  // one type twice: one id
    EXPECT_EQ(relations[0]->type, "hypernym");
    // This opens the second relation, whose word is نقش, yet the answer is رسم: the words are
    // found by relation type, so the position of the opened node makes no difference.
    const auto words = runTask(p.expandNode(relations[1]));
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words[0]->label, "رسم");  // the first relation of that type
    EXPECT_EQ(words[0]->type, "related-word");
    EXPECT_FALSE(words[0]->hasChildren);
    // Relation nodes take the "_" style; related words the orange one.
    EXPECT_EQ(p.getNodeStyle("hypernym").label, QStringLiteral("الكلمة المرتبطة"));
    EXPECT_EQ(p.getNodeStyle("related-word").color, QColor(0xFFFF9800));
}

TEST_F(GraphProvidersTest, TaxonomyAsksLevelByLevel) {
    // The level is read from the query: no category asks for categories, a category alone asks for
    // its subcategories, and both together ask for roots.
    service.on("GET", "/v1/taxonomy_gpt", [](const FakeRequest& r) {
        const QUrlQuery q = r.query();
        if (!q.hasQueryItem("category")) return FakeResponse::json(jsonObject(R"({"level": "category", "items": ["الزمان"]})"));
        if (!q.hasQueryItem("subcategory")) return FakeResponse::json(jsonObject(R"({"level": "subcategory", "items": ["الليل"]})"));
        return FakeResponse::json(jsonObject(R"({"level": "roots", "items": ["ليل"]})"));
    });
    TaxonomyGraphProvider p(mapService, QStringLiteral("gpt"));
    EXPECT_EQ(p.typeId(), "taxonomy_gpt");
    EXPECT_EQ(p.displayName(), QStringLiteral("البنية المفهومية"));
    EXPECT_EQ(TaxonomyGraphProvider(mapService, "vector").displayName(), QStringLiteral("البنية المفهومية الشعاعية"));
    const GraphNodePtr root = runTask(p.getRootNode("كتب"));
    EXPECT_EQ(root->id, "taxonomy_gpt_root");
    EXPECT_TRUE(service.requests().isEmpty());  // the first node asks nothing
    const auto categories = runTask(p.expandNode(root));
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories[0]->id, "taxonomy_gpt_root_category_الزمان");
    const auto subs = runTask(p.expandNode(categories[0]));
    ASSERT_EQ(subs.size(), 1);
    // A subcategory node carries its category as well as itself, because the next request needs
    // both and is built from the node's metadata.
    EXPECT_EQ(subs[0]->meta("category").toString(), QStringLiteral("الزمان"));
    EXPECT_EQ(subs[0]->meta("subcategory").toString(), QStringLiteral("الليل"));
    const auto roots = runTask(p.expandNode(subs[0]));
    ASSERT_EQ(roots.size(), 1);
    EXPECT_FALSE(roots[0]->hasChildren);
    const QList<FakeRequest> asked = service.requests("GET", "/v1/taxonomy_gpt");
    // Three expansions made three requests, one per level; creating the first node added none.
    ASSERT_EQ(asked.size(), 3);
    // The value is fully decoded so that it compares with plain Arabic text however the URL was
    // encoded.
    EXPECT_EQ(asked[2].query().queryItemValue("category", QUrl::FullyDecoded), QStringLiteral("الزمان"));
    EXPECT_EQ(asked[2].query().queryItemValue("subcategory", QUrl::FullyDecoded), QStringLiteral("الليل"));
    EXPECT_TRUE(runTask(p.expandNode(roots[0])).isEmpty());
    // No "root" entry: the first node takes the default style, which the legend does not list.
    EXPECT_EQ(p.getNodeStyle("root").label, QStringLiteral("الجذر"));
    EXPECT_EQ(p.getNodeStyles().size(), 3u);
}

TEST_F(GraphProvidersTest, DescriptionsEndEveryLineAndStylesFallBack) {
    LemmaGraphProvider lemmas(searchService);
    // The lemma provider lives on the stack because it is used again after the loop; the others
    // are allocated here and deleted at the end, which is why that loop skips its address.
    const QList<GraphDataProvider*> all = {new CooccurrencesGraphProvider(mapService), new SimilarityGraphProvider(mapService),
                                           &lemmas, new WordnetRelationsGraphProvider(mapService),
                                           new TaxonomyGraphProvider(mapService, "gpt"), new TaxonomyGraphProvider(mapService, "x")};
    // Counts of line ends, matched to the providers by position. A provider added above needs its
    // number at the same index here.
    const QList<int> lines = {7, 3, 1, 1, 3, 6};
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i]->typeId().toStdString());
        EXPECT_TRUE(all[i]->description().endsWith('\n'));
        EXPECT_EQ(all[i]->description().count('\n'), lines[i]);
        // WordNet is left out because its unknown types take the "_" style, not the general
        // default.
        if (all[i]->typeId() != "wordnet_relations") {
            EXPECT_EQ(all[i]->getNodeStyle("nothing"), GraphNodeStyle::defaultStyle());
        }
    }
    EXPECT_EQ(lemmas.getNodeStyle("conjugation"), (GraphNodeStyle{QColor(0xFF9E9E9E), 10, QStringLiteral("تصريف")}));
    for (GraphDataProvider* p : all)
        if (p != &lemmas) delete p;
}

TEST_F(GraphProvidersTest, TheLemmaGraphShowsTheRootItIsGivenNotTheLastSearch) {
    LemmaGraphProvider p(searchService);
    EXPECT_FALSE(runTask(p.getRootNode(QString())));  // no record yet: nothing, silently
    // Leaves علم as the current search, so the next call shows that the provider looks up the root
    // it is given.
    ASSERT_TRUE(runTask(searchService->search("علم")));
    const GraphNodePtr node = runTask(p.getRootNode("كتب"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->id, "lemmas_root_كتب");
    EXPECT_TRUE(node->isExpanded);
    EXPECT_FALSE(node->children.isEmpty());
    // The children are one list with the nouns in front, so the noun count is also the index of
    // the first verb: with 3 nouns, the first verb is child 3.
    EXPECT_EQ(node->meta("nounCount").toLongLong(), p.currentLemmas()->nounLemmas.size());
    // Asking for a first node also moves the shared search result to that root, which other users
    // of the search service will see.
    EXPECT_EQ(searchService->currentResult.peek()->root, QStringLiteral("كتب"));
    // Lemma nodes, nouns first, numbered in their own list.
    EXPECT_EQ(node->children.first()->id, "lemmas_noun_كتب_0");
    const GraphNodePtr firstVerb = node->children[p.currentLemmas()->nounLemmas.size()];
    EXPECT_EQ(firstVerb->id, "lemmas_verb_كتب_0");
    const auto forms = runTask(p.expandNode(firstVerb));
    ASSERT_FALSE(forms.isEmpty());
    // Conjugation ids are built from the verb's label, unlike the lemma ids, which use the root
    // and a position.
    EXPECT_TRUE(forms[0]->id.startsWith("lemmas_conjugation_" + firstVerb->label + "_"));
    EXPECT_EQ(forms[0]->type, "conjugation");
    EXPECT_EQ(firstVerb->meta("conjugationCount").toLongLong(), forms.size());
}

TEST_F(GraphControllerTest, AnOpenFirstNodeIsDrawnWholeAroundTheCentre) {
    ASSERT_TRUE(runTask(searchService->search("كتب")));
    auto c = graphFor(std::make_shared<LemmaGraphProvider>(searchService));
    runTask(c->initializeGraph("كتب"));
    const GraphNodePtr root = c->rootNode.peek();
    ASSERT_TRUE(root);
    const platform::ForceGraph& g = c->graphViewController()->graph();
    // The lemma root arrives already open, so loading draws its children at once, without a call
    // to expandNode: one node per child plus the root.
    ASSERT_EQ(g.nodes.size(), root->children.size() + 1);
    // The root gets a mass of 100 against at most 1.5 for its children, and starts exactly at the
    // centre.
    EXPECT_EQ(g.nodes.first()->mass, 100);
    EXPECT_EQ(g.nodes.first()->position, QPointF(0, 0));
    EXPECT_EQ(g.edges.size(), root->children.size());
    for (qsizetype i = 1; i < g.nodes.size(); ++i) {
        // Children start on a ring around the root, from 150 up to but not including 200, so none
        // begins on top of it.
        EXPECT_GE(distance(g.nodes[i]), 150);
        EXPECT_LT(distance(g.nodes[i]), 200);
        EXPECT_GE(g.nodes[i]->mass, 0.5);  // no "mass" key: 0.5 + u
        EXPECT_LT(g.nodes[i]->mass, 1.5);
    }
    EXPECT_FALSE(c->isLoading.peek());
    // This set records what expandNode opened. A root that arrives open is not entered, even
    // though its own isExpanded flag is true.
    EXPECT_TRUE(c->expandedNodes.peek().isEmpty());
    // The same seed places the same way.
    auto again = graphFor(std::make_shared<LemmaGraphProvider>(searchService));
    runTask(again->initializeGraph("كتب"));
    EXPECT_EQ(again->graphViewController()->graph().nodes[1]->position, g.nodes[1]->position);
}

TEST_F(GraphControllerTest, AnEmptyTextClearsWithoutAskingAndNothingKeepsTheOldGraph) {
    auto provider = std::make_shared<ScriptedProvider>();
    // The script maps a text to the id of its first node, and below an id to the ids of its
    // children; a text that is not listed has no graph.
    provider->roots = {{"أ", "a"}};
    provider->children = {{"a", {"a1", "a2"}}};
    auto c = graphFor(provider);
    runTask(c->initializeGraph("أ"));
    runTask(c->tapNode(c->rootNode.peek()));
    // The drawn ids are compared in alphabetical order, not in the order they were added.
    ASSERT_EQ(drawn(*c), (QStringList{"a", "a1", "a2"}));
    runTask(c->initializeGraph("غير"));  // nothing for this root
    EXPECT_EQ(c->rootNode.peek()->id, "a");
    EXPECT_EQ(drawn(*c), (QStringList{"a", "a1", "a2"}));
    EXPECT_TRUE(c->selectedNode.peek());
    // Cleared so that the check after the empty text counts that call alone.
    provider->asked.clear();
    runTask(c->initializeGraph(QString()));
    EXPECT_TRUE(provider->asked.isEmpty());
    EXPECT_FALSE(c->rootNode.peek());
    EXPECT_TRUE(c->nodeMap.isEmpty());
    EXPECT_TRUE(c->graphViewController()->graph().nodes.isEmpty());
}

TEST_F(GraphControllerTest, OverlappingLoadsEndOnTheNewest) {
    QList<FakeExchange*> held;
    // Requests are kept open here instead of being answered, so the test decides which load
    // finishes first.
    service.onDeferred("GET", "/v1/mindmap/cooccurrence/*", [&](FakeExchange* e) { held << e; });
    auto c = graphFor(std::make_shared<CooccurrencesGraphProvider>(mapService));
    // The two asks travel on connections of their own: the server may meet them in either order.
    const auto reply = [&](const QString& root) {
        // Finds the held request by the last part of its path and reports false when it has not
        // arrived, which the assertions around the calls turn into a clear failure.
        for (FakeExchange* e : std::as_const(held))
            if (e->request().path().endsWith(QStringLiteral("/") + root)) {
                e->respond(FakeResponse::json(QJsonObject{{"neighbors", QJsonArray()}}));
                return true;
            }
        return false;
    };
    // The count must be exactly two, so the list has to be emptied before the second pair of loads
    // starts.
    const auto bothArrived = [&] { return testing_support::FakeService::waitUntil([&] { return held.size() == 2; }, 60000); };
    // The older answer comes last and is dropped.
    auto first = c->initializeGraph("قرأ");
    auto second = c->initializeGraph("كتب");
    ASSERT_TRUE(bothArrived());
    EXPECT_TRUE(c->isLoading.peek());
    ASSERT_TRUE(reply("كتب"));
    runTask(std::move(second));
    EXPECT_EQ(c->rootNode.peek()->id, "cooccurrences_root_كتب");
    // The first load is still waiting for its answer, but the busy flag follows the newest one and
    // is already down.
    EXPECT_FALSE(c->isLoading.peek());
    ASSERT_TRUE(reply("قرأ"));
    runTask(std::move(first));
    EXPECT_EQ(c->rootNode.peek()->id, "cooccurrences_root_كتب");
    // The older answer comes first: the busy flag stays until the newest has ended.
    held.clear();
    auto third = c->initializeGraph("علم");
    auto fourth = c->initializeGraph("نزل");
    ASSERT_TRUE(bothArrived());
    ASSERT_TRUE(reply("علم"));
    runTask(std::move(third));
    // Arriving first does not help the older load: it was overtaken when the fourth began, so its
    // graph is never shown and the one from the previous round stays.
    EXPECT_EQ(c->rootNode.peek()->id, "cooccurrences_root_كتب");
    EXPECT_TRUE(c->isLoading.peek());
    ASSERT_TRUE(reply("نزل"));
    runTask(std::move(fourth));
    EXPECT_EQ(c->rootNode.peek()->id, "cooccurrences_root_نزل");
    EXPECT_FALSE(c->isLoading.peek());
}

TEST_F(GraphControllerTest, ClosingRemovesOnlyWhatWasDrawnThroughIt) {
    // The same id under two parents: x is first drawn through a.
    auto provider = std::make_shared<ScriptedProvider>();
    provider->roots = {{"ر", "r"}};
    // Both a and b list x, while y has a child of its own, so closing b must remove two levels and
    // still spare a node it shares.
    provider->children = {{"r", {"a", "b"}}, {"a", {"x"}}, {"b", {"x", "y"}}, {"y", {"y1"}}};
    auto c = graphFor(provider);
    runTask(c->initializeGraph("ر"));
    runTask(c->expandNode(c->rootNode.peek()));
    const GraphNodePtr a = c->rootNode.peek()->children[0], b = c->rootNode.peek()->children[1];
    runTask(c->expandNode(a));
    runTask(c->expandNode(b));
    // Though x was already drawn through a, it still stands first in b's child list, so index 1 is
    // y.
    runTask(c->expandNode(b->children[1]));
    ASSERT_EQ(drawn(*c), (QStringList{"a", "b", "r", "x", "y", "y1"}));
    EXPECT_EQ(c->drawnParentOf("x"), "a");
    EXPECT_EQ(c->graphViewController()->graph().edges.size(), 5);  // a tree: one edge a node
    // Select y1, then close b: y and y1 go with their edges, x stays with a.
    runTask(c->tapNode(b->children[1]->children[0]));
    // Two of six nodes go, and their two edges with them, leaving r-a, r-b and a-x.
    c->collapseNode(b);
    EXPECT_EQ(drawn(*c), (QStringList{"a", "b", "r", "x"}));
    EXPECT_EQ(c->graphViewController()->graph().edges.size(), 3);
    // The selected node y1 was among those removed, so the selection is cleared too.
    EXPECT_FALSE(c->selectedNode.peek());
    EXPECT_FALSE(c->expandedNodes.contains("b"));
    EXPECT_TRUE(c->expandedNodes.contains("y"));  // descendants keep their own entries
    // x was drawn through a and goes with it, because b is closed and does not take it over.
    c->collapseNode(a);
    EXPECT_EQ(drawn(*c), (QStringList{"a", "b", "r"}));
    EXPECT_EQ(c->graphViewController()->graph().nodes.size(), 3);
    // Opening b again asks anew and draws x through b now.
    runTask(c->expandNode(b));
    // y returns closed: y1 is not drawn, although y kept its entry in the expanded set from
    // before.
    EXPECT_EQ(drawn(*c), (QStringList{"a", "b", "r", "x", "y"}));
    EXPECT_EQ(c->drawnParentOf("x"), "b");
}

TEST_F(GraphControllerTest, TapsSelectThenToggleAndEmptyExpansionsStillReport) {
    auto provider = std::make_shared<ScriptedProvider>();
    provider->roots = {{"ر", "r"}};
    provider->children = {{"r", {"a", "e"}}, {"a", {"a1"}}, {"e", {}}};
    auto c = graphFor(provider);
    runTask(c->initializeGraph("ر"));
    const GraphNodePtr r = c->rootNode.peek();
    runTask(c->tapNode(r));  // a closed node: selected and opened at once
    EXPECT_TRUE(sameNode(c->selectedNode.peek(), r));
    EXPECT_TRUE(r->isExpanded);
    const GraphNodePtr a = r->children[0], e = r->children[1];
    // Called directly, expandNode neither selects the node nor sends a toggle event, so a is open
    // and unselected for the tap that follows.
    runTask(c->expandNode(a));
    runTask(c->tapNode(a));  // an open node: only selected
    EXPECT_TRUE(a->isExpanded);
    EXPECT_TRUE(sameNode(c->selectedNode.peek(), a));
    runTask(c->tapNode(a));  // the selected node: closed
    EXPECT_FALSE(a->isExpanded);
    EXPECT_EQ(c->parentOf(a)->id, "r");
    EXPECT_FALSE(c->parentOf(r));
    // The search for a parent goes down through open nodes and compares ids, so a fresh node with
    // the id "a1" would match if a were open.
    EXPECT_FALSE(c->parentOf(node("a1")));  // under a closed node
    // An expansion that brings nothing leaves the node closed, and the event still goes.
    e->hasChildren = true;
    // The flag forced above lets e be toggled although the script has no children for it.
    runTask(c->toggleNode(e));
    EXPECT_FALSE(e->isExpanded);
    EXPECT_FALSE(c->expandedNodes.contains("e"));
    // Three events for five calls: opening r, closing a and trying e. The direct expansion of a
    // and the tap that just selected it send none.
    const QList<QJsonObject> toggled = waitForEvents("map_node_toggled", 3);
    ASSERT_EQ(toggled.size(), 3);
    EXPECT_EQ(toggled[0].value("action").toString(), "expand");
    EXPECT_EQ(toggled[1].value("action").toString(), "collapse");
    EXPECT_EQ(toggled[1].value("node_id").toString(), "a");
    EXPECT_EQ(toggled[2].value("node_id").toString(), "e");
    // The action names what was asked for, not the outcome: e stayed closed and still reports
    // "expand".
    EXPECT_EQ(toggled[2].value("action").toString(), "expand");
    EXPECT_EQ(toggled[2].value("node_type").toString(), "leaf");
}

TEST_F(GraphControllerTest, ChildrenArriveBesideTheirParentAndAreNotDrawnTwice) {
    auto provider = std::make_shared<ScriptedProvider>();
    provider->roots = {{"ر", "r"}};
    // b is a child of r and also of a, so opening a meets a node that is already drawn.
    provider->children = {{"r", {"a", "b"}}, {"a", {"b", "c"}}};
    auto c = graphFor(provider);
    runTask(c->initializeGraph("ر"));
    runTask(c->expandNode(c->rootNode.peek()));
    const platform::ForceNodePtr aView = c->nodeMap.value("a");
    // The position is copied before the expansion, so the distance below is measured from where a
    // stood when its child was placed.
    const QPointF at = aView->position;
    runTask(c->expandNode(c->rootNode.peek()->children[0]));
    EXPECT_EQ(drawn(*c), (QStringList{"a", "b", "c", "r"}));
    const QPointF cAt = c->nodeMap.value("c")->position;
    const double d = std::hypot(cAt.x() - at.x(), cAt.y() - at.y());
    // A node added by an expansion starts 10 to 20 away from its parent, much closer than the ring
    // used for a first load.
    EXPECT_GE(d, 10);
    EXPECT_LT(d, 20);
    // The edges are r-a, r-b and a-c. Meeting b again under a adds neither a node nor a second
    // edge to it, so the drawing stays a tree.
    EXPECT_EQ(c->graphViewController()->graph().edges.size(), 3);
}

}  // namespace
