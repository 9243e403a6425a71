#pragma once
// Opening the root index on its own page at a named index (deep links, buttons of other
// screens), optionally at a type and a topic inside it.

#include "platform/navigation/nav.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

inline constexpr const char kRootIndexPageRoute[] = "/root-index-page";

// The route table's entry for "/root-index-page".
platform::Page rootIndexPage();

// Pushes the page, then opens the index; false (and the page closed again) when no index
// matched the name.
QCoro::Task<bool> openRootIndexPage(QString name, std::optional<QString> type = std::nullopt,
                                    std::optional<QString> topic = std::nullopt);

}  // namespace app
