#pragma once
// Start-up's registration of the six graph providers, permanent and in their fixed order: the
// lemma graph over the search service, then similarity, co-occurrence and word-net over the map
// service, then the two taxonomies under the tags "taxonomy_gpt" and "taxonomy_vector".

#include "platform/registry/registry.h"

namespace app {

void registerGraphProviders(platform::Registry& registry);

}  // namespace app
