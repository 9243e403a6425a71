#pragma once
// Takes the reader's controllers out of the registry after a test that opened the reader, so the
// next test's binding makes fresh ones.

#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "platform/registry/registry.h"

namespace mushaf_testing {

inline void removeReaderControllers() {
    auto& r = platform::Registry::instance();
    r.remove<app::MushafArgsHandler>({}, true);
    r.remove<app::MushafMinimapController>({}, true);
    r.remove<app::MushafNavigationController>({}, true);
    r.remove<app::MushafSearchController>({}, true);
    r.remove<app::MushafAudioHighlightController>({}, true);
    r.remove<app::MushafViewController>({}, true);
    r.remove<app::MushafSelectionController>({}, true);
    r.remove<app::MushafController>({}, true);
}

}  // namespace mushaf_testing
