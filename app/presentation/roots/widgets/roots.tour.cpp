/*
 * Starts a guided tour through the registered runner, or shows a snack bar when there is none.
 */
#include "app/presentation/roots/widgets/roots.tour.h"

#include "platform/navigation/nav.h"

namespace app {

namespace {

void start(QWidget* context, RootsTour::Kind kind) {
    if (RootsTour::runner()) return RootsTour::runner()(context, kind);
    if (auto* nav = platform::Nav::tryInstance()) nav->showSnackBar(QStringLiteral("الجولة التعريفية قادمة قريبًا"));
}

}  // namespace

// Returned by reference so that start-up code can assign it; being a local static, it exists from
// the first call.
RootsTour::Runner& RootsTour::runner() {
    static Runner run;
    return run;
}

void RootsTour::startHome(QWidget* context) { start(context, Kind::home); }
void RootsTour::startRootPage(QWidget* context) { start(context, Kind::rootPage); }

}  // namespace app
