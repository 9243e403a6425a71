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

// Opening a root from the root index with its open group as the list, so that the root's page
// steps through that group in the table's order.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/roots/roots.open.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace app {

// Standalone (the index on its own page): the root's page is pushed; in the roots tab the root
// is shown in place.
QCoro::Task<> openRootFromIndex(QString root, WordCategory category, bool standalone);
// The open drill group as a list, or no list when no group is open or it lacks the root.
RootListContext indexListContextFor(const QString& root);

}  // namespace app
