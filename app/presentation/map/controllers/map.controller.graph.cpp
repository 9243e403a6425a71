/*
 * Chooses which graph is shown and loads it when the type changes. setType only checks the key and
 * writes graphType; the listener set up at initialisation then loads the current root into the
 * matching graph controller.
 */
#include "app/presentation/map/controllers/map.controller.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include <QTimer>

#include <algorithm>

namespace app {

void MapController::initGraphControllers() {
    providers_ = givenProviders_;
    for (const auto& provider : providers_) {
        auto controller = std::make_shared<GenericGraphController>(provider);
        graphControllers_.insert(provider->typeId(), controller);
    }
    for (const auto& provider : providers_) graphControllers_.value(provider->typeId())->onInit();
    typeListener_ = platform::ever(graphType, this, [this] { onTypeChanged(); });
}

std::shared_ptr<GenericGraphController> MapController::currentGraphControllerShared() const {
    return graphControllers_.value(graphType.peek());
}

GenericGraphController* MapController::currentGraphController() const { return currentGraphControllerShared().get(); }

void MapController::onTypeChanged() {
    // During a search the new type must not start a load here as well, because the search loads
    // the graph itself.
    if (switchingForSearch_) return;
    const QString root = query.peek().value_or(QString());
    if (root.isEmpty()) return;
    // The task is not awaited; initializeGraph takes its own keepAlive handle for the time it
    // waits.
    if (auto current = currentGraphControllerShared()) current->initializeGraph(root);
}

bool MapController::requiresSignIn(const QString& key) {
    return key == QLatin1String("cooccurrences") || key == QLatin1String("wordnet_relations") ||
           key == QLatin1String("taxonomy_gpt") || key == QLatin1String("taxonomy_vector");
}

bool MapController::allowType(const QString& key) {
    if (!requiresSignIn(key) || AuthState::isLoggedIn().peek()) return true;
    // Once the choice that asked has been handled.
    QTimer::singleShot(0, [] { showAuthRequiredDialog(QString::fromUtf8(kSignInMessage)); });
    return false;
}

// Unknown keys are turned away before the sign-in check, so they cannot open the dialog.
void MapController::setType(const QString& key) {
    if (key.isEmpty()) return;
    const bool known = std::any_of(providers_.begin(), providers_.end(), [&](const auto& p) { return p->typeId() == key; });
    if (!known) return;
    if (!allowType(key)) return;
    graphType = key;
    Track::mapTypeChanged(key);
}

// Hidden graphs are resized too, so their spread already fits the canvas when their type is
// chosen.
void MapController::updateCanvasSize(QSizeF canvas) {
    for (const auto& provider : providers_)
        if (auto c = graphControllers_.value(provider->typeId())) c->updateCanvasSize(canvas);
}

}  // namespace app
