#pragma once
// Opening the relation map: the route "/map" in the app's table, and the map deep link (an
// optional root and graph type) opened over whatever is shown.

#include "platform/navigation/nav.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

inline constexpr const char kMapRoute[] = "/map";

// The route table's entry: the map screen with no binding of its own (the shell's binding makes
// its controller).
platform::Page mapPage();

// Pushes "/map" unless it is on top, sets the link's type (the sign-in rule applies), then waits
// for the search of the root when one is given.
QCoro::Task<> openMapLink(std::optional<QString> root, std::optional<QString> type);

}  // namespace app
