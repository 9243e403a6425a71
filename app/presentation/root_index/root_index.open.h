#pragma once
// Opening the root index on its own page at a named index (deep links, buttons of other
// screens), optionally at a type and a topic inside it.

#include "app/data/models/offline/topic.model.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "platform/navigation/nav.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// What other features use of the root index's copy of the dictionary and of the learner's
// groups. Each looks the index up when called (making it on first use, as its factory waits in
// the registry); without one registered the list is null, the loads are done at once and no
// group is found.
bool hasRootIndex();
// Every root as the index holds it, in its order; empty until loaded.
const QList<RootModel>* rootIndexRoots();
// The texts of those roots, in the index's order (a root without a text left out).
QStringList rootIndexRootTexts();
// Each keeps the index alive until it is done.
QCoro::Task<> loadRootIndexRoots();
QCoro::Task<> refreshRootIndexUserGroups();
QCoro::Task<std::optional<DrillGroup>> learnableGroupInRootIndex(QString name, std::optional<QString> topic,
                                                                 std::optional<QString> type);

// Gives the roots tab its index page (rootsTabIndexHost); once for the run, at start-up.
void registerRootIndexPorts();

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
