/*
 * Creates the graph providers and puts them in the registry. Each service is looked up once and
 * its pointer shared: the search service feeds the lemma graph, the map service all the others.
 * Both services therefore have to be registered before this runs.
 */
#include "app/presentation/map/graph_providers/register_graph_providers.h"

#include "app/data/services/map.service.h"
#include "app/data/services/search.service.h"
#include "app/presentation/map/graph_providers/cooccurrences_graph_provider.h"
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"
#include "app/presentation/map/graph_providers/similarity_graph_provider.h"
#include "app/presentation/map/graph_providers/taxonomy_graph_provider.h"
#include "app/presentation/map/graph_providers/wordnet_relations_graph_provider.h"

namespace app {

void registerGraphProviders(platform::Registry& r) {
    auto search = r.findShared<SearchService>();
    auto map = r.findShared<MapService>();
    r.put<LemmaGraphProvider>(std::make_shared<LemmaGraphProvider>(search));
    r.put<SimilarityGraphProvider>(std::make_shared<SimilarityGraphProvider>(map));
    r.put<CooccurrencesGraphProvider>(std::make_shared<CooccurrencesGraphProvider>(map));
    r.put<WordnetRelationsGraphProvider>(std::make_shared<WordnetRelationsGraphProvider>(map));
    // The two taxonomies have the same C++ type, so the tag tells their registrations apart; the
    // variant given to the constructor goes into the service request and the node ids.
    r.put<TaxonomyGraphProvider>(std::make_shared<TaxonomyGraphProvider>(map, QStringLiteral("gpt")),
                                 QStringLiteral("taxonomy_gpt"));
    r.put<TaxonomyGraphProvider>(std::make_shared<TaxonomyGraphProvider>(map, QStringLiteral("vector")),
                                 QStringLiteral("taxonomy_vector"));
}

}  // namespace app
