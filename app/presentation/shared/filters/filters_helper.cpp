/*
 * Gives the sheet a fresh controller for as long as it is shown: any registered one is dropped, a
 * new one takes over the working copy, and the last remove runs when the awaited sheet task
 * completes. The put must come before the sheet is built.
 */
#include "app/presentation/shared/filters/filters_helper.h"

#include "app/data/services/quran.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/shared/filters/filters.sheet.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

namespace app {

QCoro::Task<> showFiltersSheet(RootSearchResult result, FilterWorkingCopy working) {
    auto& registry = platform::Registry::instance();
    std::shared_ptr<QuranService> quran = platform::tryFindShared<QuranService>();
    // A new sheet gets a new controller, starting with the first section open.
    registry.remove<FiltersController>({}, true);
    registry.put<FiltersController>(std::make_shared<FiltersController>(std::move(working), std::move(quran)), {}, true);
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::bottom;
    o.enableDrag = false;
    o.isScrollControlled = true;
    // Copies result, so the closure does not depend on the parameter's lifetime.
    std::function<QWidget*()> build = [result] { return new FiltersSheet(result); };
    QCoro::Task<QVariant> shown = showAppSheet(build, o);
    co_await std::move(shown);
    registry.remove<FiltersController>({}, true);
}

}  // namespace app
