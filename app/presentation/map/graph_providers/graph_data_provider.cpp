/*
 * Holds what the graph providers share: style lookup with its fallbacks, the random mass and the
 * reporting of failures. showRootFailure also leaves a mark, which takeRootFailure reads and
 * clears.
 */
#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"

#include <QRandomGenerator>

namespace app {

GraphNodeStyle GraphNodeStyle::defaultStyle() {
    const ColorScheme& s = AppTheme::of(nullptr).colorScheme;
    return GraphNodeStyle{s.tertiary.isValid() ? s.tertiary : s.secondary, 16, QStringLiteral("الجذر")};
}

GraphNodeStyle GraphDataProvider::getNodeStyle(const QString& type) const {
    const GraphNodeStyles styles = getNodeStyles();
    // Two passes, so that an exact entry wins even when "_" stands before it in the list.
    for (const auto& [key, style] : styles)
        if (key == type) return style;
    for (const auto& [key, style] : styles)
        if (key == QLatin1String("_")) return style;
    return GraphNodeStyle::defaultStyle();
}

double GraphDataProvider::randomMass() const {
    const double u = random_ ? random_() : QRandomGenerator::global()->generateDouble();
    return 1.0 + u;
}

void GraphDataProvider::showFailure(const Failure& failure) {
    GetSnackbars::shortSnackbar(FailureMessage::userMessage(failure));
}

void GraphDataProvider::showRootFailure(const Failure& failure) {
    showFailure(failure);
    constexpr int kNotFound = 404;
    // Assigned in both cases, so a 404 also wipes a mark left by an earlier failure: 500 gives
    // true, 404 gives false.
    rootFailed_ = failure.statusCode() != kNotFound;
}

QString GraphDataProvider::percent(double value) { return QString::number(value * 100.0, 'f', 1); }

}  // namespace app
