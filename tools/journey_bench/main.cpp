// journey_bench: times a single learning journey over the shipped databases with the machine
// offline, from opening it to its first card on the deck (every root of a single journey is
// looked up, with its verses, before the deck appears): 15 roots, and the largest letter group.
//   journey_bench [--rounds N]
// Prints median and worst of each, and each against its reference of the same run: the first
// root of the journey looked up alone with its verses, the least a first card needs.

#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/roots/filters.model.h"
#include "app/data/services/learning.service.h"
#include "app/data/repositories/learning.repository.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const QByteArray& name, const std::vector<double>& v) {
    if (v.empty()) return;
    std::printf("%-44s median %9.1f ms   worst %9.1f ms   (%zu runs)\n", name.constData(), bench::median(v),
                *std::max_element(v.begin(), v.end()), v.size());
}

QVariantMap journeyOver(const QStringList& roots) {
    QVariantList chunks;
    for (const QString& r : roots) chunks << QVariant(QVariantList{r});
    return {{"type", "single"}, {"chunks", chunks}, {"rootsScope", "all"}};
}

// Milliseconds from onInit to the first card, or -1 when no card came.
double openToFirstCard(std::shared_ptr<app::SearchService> search, std::shared_ptr<app::LearningService> learning,
                       const QStringList& roots, int* cards) {
    auto controller = std::make_shared<app::LearningJourneyController>(search, learning, journeyOver(roots));
    QEventLoop loop;
    QElapsedTimer clock;
    double at = -1;
    platform::ever(controller->loadedChunks, &loop, [&] {
        if (at < 0 && !controller->loadedChunks.peek().isEmpty()) {
            at = double(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    platform::ever(controller->errorMessage, &loop, [&] { loop.quit(); });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    clock.start();
    controller->onInit();
    if (at < 0) loop.exec();
    *cards = int(controller->loadedChunks.peek().size());
    controller->onClose();
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 5;
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    auto search = std::make_shared<app::SearchService>(setup.roots.get(), setup.quran.get(), setup.storage.get());
    // Progress answered as an empty list, so that the scope keeps every root without a request.
    auto learning = std::make_shared<app::LearningService>(std::make_shared<app::LearningRepository>(nullptr));
    learning->progress = QList<app::ProgressLevel>{};

    // The roots of the shipped seed grouped by their first letter; the largest group.
    const QList<platform::sql::Row> rows = bench::run(setup.offline->database().run([](platform::sql::Database& db) {
            return db.query(QStringLiteral("SELECT root FROM offline_roots WHERE category = 'root' AND root IS NOT NULL "
                                           "ORDER BY root"));
        }));
    QHash<QChar, QStringList> byLetter;
    QStringList all;
    for (const platform::sql::Row& row : rows) {
        const QString root = row.value("root").toString().trimmed();
        if (root.isEmpty()) continue;
        all << root;
        byLetter[root.front()] << root;
    }
    QStringList largest;
    for (const QStringList& group : byLetter)
        if (group.size() > largest.size()) largest = group;
    const QStringList fifteen = all.mid(0, 15);

    int cards = 0;
    openToFirstCard(search, learning, fifteen, &cards);  // warm-up: statement caches, the surah list
    const struct {
        QByteArray name;
        QStringList roots;
    } cases[] = {{"single journey, 15 roots, to first card", fifteen},
                 {"single journey, " + QByteArray::number(largest.size()) + " roots (largest letter), to first card",
                  largest}};
    bool ok = true;
    for (const auto& c : cases) {
        std::vector<double> times, alone;
        for (int r = 0; r < rounds; ++r) {
            const double ms = openToFirstCard(search, learning, c.roots, &cards);
            if (ms < 0) ok = false;
            else times.push_back(ms);
            alone.push_back(bench::msOf([&] {
                bench::run(search->search(c.roots.first()));
                bench::run(search->getAyahsForRoot(c.roots.first(), app::FeatureContainsModel::fromScreen(QStringList{}, QString(), QStringList{}),
                                                   std::make_shared<app::FilterParams>()));
            }));
        }
        report(c.name, times);
        std::printf("  cards on the deck: %d\n", cards);
        bench::reportRatio(c.roots.size() > 15 ? "first card, largest" : "first card, 15 roots", times,
                           "first root alone", alone);
    }
    platform::Registry::instance().remove<app::ConnectivityService>({}, true);
    platform::Registry::instance().remove<app::OfflineDatabase>({}, true);
    return ok ? 0 : 1;
}
