/*
 * Opens a single-type learning journey from root models: each root with text becomes a chunk of
 * its own, and the chunks go with the title into the route's argument map.
 */
#include "app/presentation/learning_journey/open_learning_journey.h"

#include "app/infrastructure/utils/snackbars.h"
#include "platform/navigation/nav.h"

#include <QVariantList>
#include <QVariantMap>

namespace app {

namespace {
const QString& route() {
    static const QString r = QStringLiteral("/learning-journey");
    return r;
}
}  // namespace

bool learningJourneyAvailable() {
    auto* nav = platform::Nav::tryInstance();
    return nav && nav->hasRoute(route());
}

QCoro::Task<> openLearningJourneyWithRootModelsAsync(QString title, QList<RootModel> roots) {
    QVariantList chunks;
    for (const RootModel& r : roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        // Each chunk is itself a list, so the roots "a", " " and "b" give [["a"], ["b"]].
        if (!text.isEmpty()) chunks << QVariant(QVariantList{text});
    }
    if (chunks.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور للتعلم"));
        co_return;
    }
    // Comes after the empty-list message, which therefore shows even without the route; here the
    // call ends silently.
    if (!learningJourneyAvailable()) co_return;
    QVariantMap args{{QStringLiteral("title"), title}, {QStringLiteral("chunks"), chunks}, {QStringLiteral("type"), QStringLiteral("single")}};
    QCoro::Task<QVariant> shown = platform::Nav::instance().push(route(), args);
    co_await std::move(shown);
}

}  // namespace app
