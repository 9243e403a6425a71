// root_index_bench: times the root index search over six indexes made of the shipped seed's
// roots and served by the local fake service: from the end of the 300 ms debounce to the local
// filter rebuilt, and to the last hit of the search across all indexes; and the longest the UI
// thread is held at once meanwhile (the debounce's own work or one turn of the event loop).
//   root_index_bench [--queries N]
// Prints the median and the worst of each over the queries (20 by default), and each against a
// plain reference of the same run, query by query: the same roots held in plain lists, scanned for
// the query with QString::contains on each root and form, one index for the filter and all six
// for the global search, the hits sorted by count.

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

// Turns the event loop until done holds; the longest single turn goes to *longest when given.
bool waitUntil(const std::function<bool()>& done, int ms = 30000, double* longest = nullptr) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        const double turn = bench::msOf([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        if (longest) *longest = std::max(*longest, turn);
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
    // The plain reference: each index as a list of its root and form texts with their counts.
    struct PlainRoot {
        QString root, form;
        qint64 count;
    };
    std::vector<PlainRoot> plainIndex;
    for (const app::RootModel& r : *all) plainIndex.push_back({r.root.value_or(QString()), r.form.value_or(QString()), r.count});
    const auto plainScan = [&](const QString& q, int indexes) {
        return bench::msOf([&] {
            std::vector<const PlainRoot*> hits;
            for (int i = 0; i < indexes; ++i)
                for (const PlainRoot& r : plainIndex)
                    if (r.root.contains(q) || r.form.contains(q)) hits.push_back(&r);
            std::stable_sort(hits.begin(), hits.end(), [](const PlainRoot* a, const PlainRoot* b) { return a->count > b->count; });
        });
    };

    std::vector<double> filter, last, stall, plainFilter, plainGlobal;
    QElapsedTimer t;
    for (int q = 0; q < queries; ++q) {
        controller->setSearchQuery(pool[q % pool.size()] + (q >= pool.size() ? QStringLiteral(" ") : QString()));
        clock.advance(299);
        t.start();
        clock.advance(1);  // the debounce ends: the filter rebuilds and the search across indexes starts
        filter.push_back(double(t.nsecsElapsed()) / 1e6);
        double longest = filter.back();
        waitUntil([&] { return !controller->globalSearching.peek(); }, 30000, &longest);
        last.push_back(double(t.nsecsElapsed()) / 1e6);
        stall.push_back(longest);
        controller->clearSearch();
        const QString text = pool[q % pool.size()].trimmed();
        plainFilter.push_back(plainScan(text, 1));
        plainGlobal.push_back(plainScan(text, int(names.size())));
    }
    report("debounce -> filter rebuilt", filter);
    report("debounce -> last global hit", last);
    bench::reportRatio("filter rebuilt", filter, "plain scan, 1 index", plainFilter);
    bench::reportRatio("global search, last hit", last, "plain scan, 6 indexes", plainGlobal);
    bench::reportRatio("global search, longest stall", stall, "plain scan, 6 indexes", plainGlobal);
    controller->onClose();
    return 0;
}
