#pragma once
// The app's route table: every screen that exists, in the table's order. It names every feature,
// so only the composition room and the start-up hold it; the route names stay low.

#include "platform/navigation/nav.h"

#include <QList>

namespace app {

// Built once on first use.
const QList<platform::Page>& appRoutes();

}  // namespace app
