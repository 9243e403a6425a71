#pragma once
// The study surfaces of the two-pane root page and the two segments of its facets surface.

#include <QString>

namespace app {

// The verse and the facets cover the meaning pane, the comparison of sources the verse region.
enum class RootDetailsSurface { ayah, compare, facets };

enum class RootFacetsSegment { conjugations, classification };
// "التصريفات", "التصنيف والمجال"
QString rootFacetsSegmentLabel(RootFacetsSegment segment);
// "RootFacetsSegment.conjugations"
QString rootFacetsSegmentName(RootFacetsSegment segment);

}  // namespace app
