/*
 * Assembles the map screen's controller from registry objects and passes its lifecycle on to the
 * graph controllers it owns. Start-up creates and initialises a graph controller for each
 * provider, the ready step reaches just the one shown, and closing goes through them all.
 */
#include "app/presentation/map/controllers/map.controller.h"

#include "app/data/services/search.service.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/graph_providers/cooccurrences_graph_provider.h"
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"
#include "app/presentation/map/graph_providers/similarity_graph_provider.h"
#include "app/presentation/map/graph_providers/taxonomy_graph_provider.h"
#include "app/presentation/map/graph_providers/wordnet_relations_graph_provider.h"
#include "platform/registry/registry.h"

namespace app {

MapController::MapController(std::shared_ptr<SearchService> searchService,
                             QList<std::shared_ptr<GraphDataProvider>> providers, QObject* parent)
    : platform::Controller(parent), searchService_(std::move(searchService)), givenProviders_(std::move(providers)) {}

// Repeats the disconnect of onClose for an object destroyed without being closed; disconnecting a
// second time does nothing.
MapController::~MapController() { QObject::disconnect(typeListener_); }

std::shared_ptr<MapController> MapController::fromRegistry() {
    auto& r = platform::Registry::instance();
    // The two taxonomy providers share one class, so the registry tells them apart by name.
    QList<std::shared_ptr<GraphDataProvider>> providers{
        r.findShared<LemmaGraphProvider>(),
        r.findShared<SimilarityGraphProvider>(),
        r.findShared<CooccurrencesGraphProvider>(),
        r.findShared<WordnetRelationsGraphProvider>(),
        r.findShared<TaxonomyGraphProvider>(QStringLiteral("taxonomy_gpt")),
        r.findShared<TaxonomyGraphProvider>(QStringLiteral("taxonomy_vector")),
    };
    return std::make_shared<MapController>(r.findShared<SearchService>(), std::move(providers));
}

void MapController::onInit() { initGraphControllers(); }

void MapController::onReady() {
    if (GenericGraphController* current = currentGraphController()) current->onReady();
}

// The listener goes first, so that no change of type starts a load on a graph being closed.
void MapController::onClose() {
    QObject::disconnect(typeListener_);
    for (const auto& provider : providers_)
        if (auto c = graphControllers_.value(provider->typeId())) c->closeNow();
}

}  // namespace app
