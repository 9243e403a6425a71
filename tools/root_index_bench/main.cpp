// root_index_bench: times the root index search over six indexes made of the shipped seed's
// roots and served by the local fake service: from the end of the 300 ms debounce to the local
// filter rebuilt, and to the last hit of the search across all indexes.
//   root_index_bench [--queries N]
// Prints the median and the worst of each over the queries (20 by default).

#include "app/data/repositories/topic.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/time/clock.h"
#include "tests/support/fake_service.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <cstdio>
#include <vector>

namespace {

void report(const char* name, const std::vector<double>& v) {
    if (v.empty()) return;
    std::printf("%-40s median %8.2f ms   worst %8.2f ms   (%zu queries)\n", name, bench::median(v),
                *std::max_element(v.begin(), v.end()), v.size());
}

bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One index of the roots cut into groups by a key of each root.
QJsonObject indexOf(int id, const QList<app::RootModel>& roots, int groups, const std::function<int(int, const app::RootModel&)>& key) {
    std::vector<QJsonArray> buckets(static_cast<size_t>(groups));
    for (int i = 0; i < roots.size(); ++i) {
        const app::RootModel& r = roots[i];
        buckets[size_t(key(i, r) % groups)] << QJsonArray{r.root.value_or(QString()), r.form ? QJsonValue(*r.form) : QJsonValue(), r.count};
    }
    QJsonArray topics;
    for (int g = 0; g < groups; ++g)
        topics << QJsonObject{{"id", g + 1}, {"topic", QStringLiteral("مجموعة %1").arg(g + 1)}, {"roots", buckets[size_t(g)]}};
    return QJsonObject{{"id", id}, {"name", QStringLiteral("i%1").arg(id)}, {"topics", QJsonObject{{"items", topics}}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int queries = 20;
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == "--queries" && i + 1 < args.size()) queries = args[++i].toInt();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    testing_support::FakeService service;
    app::HttpHelperImpl http(app::BuildSettingsObject::local(service.port()), setup.storage.get());
    app::TopicRepository topics(&http);
    auto quranService = std::make_shared<app::QuranService>(setup.quran.get());
    auto index = std::make_shared<app::RootIndexService>(quranService.get(), &topics);
    const auto all = bench::run(index->fetchRoots());
    if (!all || all->isEmpty()) {
        std::fprintf(stderr, "no roots in the seed\n");
        return 1;
    }
    std::printf("%lld roots in the seed, 6 indexes of them\n", static_cast<long long>(all->size()));

    // Six indexes of every root, grouped six different ways.
    const QStringList names{"الفهرس الأبجدي", "فهرس المواضيع", "فهرس التكرار", "فهرس الأوزان", "فهرس الحقول", "فهرس المعاني"};
    QJsonArray catalogue;
    for (int i = 0; i < names.size(); ++i) {
        const int id = i + 1;
        catalogue << QJsonObject{{"id", id}, {"name", names[i]}};
        const QJsonObject body = indexOf(id, *all, 12 + i * 5, [i](int pos, const app::RootModel& r) {
            return i == 0 ? int(r.root.value_or(QString()).isEmpty() ? 0 : r.root->at(0).unicode()) : int(pos * (i + 3) + r.count);
        });
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [body](const testing_support::FakeRequest&) { return testing_support::FakeResponse::json(QJsonObject{{"data", body}}); });
    }
    service.on("GET", "/v2/topic-index", [catalogue](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", catalogue}});
    });

    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto controller = std::make_shared<app::RootIndexController>(index, quranService, nullptr, nullptr, nullptr);
    controller->onInit();
    std::printf("loading the alphabet index\n");
    if (!waitUntil([&] { return controller->topicIndexDataLoaded.peek(); })) {
        std::fprintf(stderr, "the alphabet index did not load\n");
        return 1;
    }

    const QStringList pool{"كت", "قول", "علم", "ر", "ح م د", "سم", "نور", "صبر", "رحم", "ملك", "ء",  "خلق", "ك ت ب", "ذكر",
                           "حق", "عبد", "جعل", "أمر", "سبح", "هدي", "يوم", "نفس", "قلب", "بصر", "سمع", "رزق", "شكر", "كفر"};
    std::vector<double> filter, last;
    QElapsedTimer t;
    for (int q = 0; q < queries; ++q) {
        controller->setSearchQuery(pool[q % pool.size()] + (q >= pool.size() ? QStringLiteral(" ") : QString()));
        clock.advance(299);
        t.start();
        clock.advance(1);  // the debounce ends: the filter rebuilds and the search across indexes starts
        filter.push_back(double(t.nsecsElapsed()) / 1e6);
        waitUntil([&] { return !controller->globalSearching.peek(); });
        last.push_back(double(t.nsecsElapsed()) / 1e6);
        controller->clearSearch();
    }
    report("debounce -> filter rebuilt", filter);
    report("debounce -> last global hit", last);
    controller->onClose();
    return 0;
}
