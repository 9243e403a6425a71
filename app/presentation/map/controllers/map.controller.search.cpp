/*
 * Runs a root search on the map and clears it again. A search records the root, makes the lemma
 * graph current, publishes the root to the search service and then loads the current graph
 * controller. showPublishedRoot goes the other way and feeds the root found in the service back
 * into search.
 */
#include "app/presentation/map/controllers/map.controller.h"

#include "app/data/services/search.service.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"

namespace app {

QCoro::Task<> MapController::search(QString root) {
    if (root.isEmpty()) {
        clearSearch();
        co_return;
    }
    auto alive = keepAlive();
    // The root first, so that the switch to the lemma graph never loads the previous one.
    searchText = root;
    query = std::optional<QString>(root);
    if (graphType.peek() != QLatin1String(kLemmas)) {
        // The flag is up just for the assignment, so it marks a graph switch that a search made.
        switchingForSearch_ = true;
        graphType = QString::fromLatin1(kLemmas);
        switchingForSearch_ = false;
    }
    if (searchService_) {
        searchService_->currentRootText = std::optional<QString>(root);
        searchService_->saveRecentSearch(root, WordCategory::root);
    }
    std::shared_ptr<GenericGraphController> current = currentGraphControllerShared();
    if (!current) co_return;
    auto loading = current->initializeGraph(root);
    co_await std::move(loading);
}

void MapController::clearSearch() {
    searchText.clear();
    query = std::nullopt;
    for (const auto& provider : providers_)
        if (auto c = graphControllers_.value(provider->typeId())) c->clearGraph();
}

QCoro::Task<> MapController::showPublishedRoot() {
    if (!searchService_) co_return;
    auto alive = keepAlive();
    const std::optional<QString> published = searchService_->currentRootText.peek();
    // search stores and publishes the same root, so its own publication stops here instead of
    // loading twice.
    if (!published || published->isEmpty() || *published == searchText) co_return;
    searchText = *published;
    auto searching = search(*published);
    co_await std::move(searching);
}

}  // namespace app
