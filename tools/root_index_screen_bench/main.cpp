// root_index_screen_bench: the root index screen at 1600 wide (desk) over the shipped seed,
// served by the local fake service as two indexes: the alphabet (its letter groups) and 250
// topics. Reports, against plain Qt references measured in the same run:
//   - frame times scrolling the largest letter group's table, vs a QListWidget of as many rows;
//   - frame times scrolling the 250-row groups list with its pulse spine, vs a QListWidget;
//   - the time to the first painted index (screen built to its groups list painted), vs a bare
//     window of the same size painting a label.
//   root_index_screen_bench [--frames N] [--opens N]
// A frame is one scroll step (three rows) and the synchronous repaint of the scrolled panel.

#include "app/data/repositories/topic.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/root_index.screen.h"
#include "app/presentation/root_index/widgets/index_groups_list.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index_table_column.h"
#include "tests/support/fake_service.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <cstdio>
#include <vector>

namespace {

// The condition is tested before the clock, so one that already holds returns true without turning
// the loop. Callers that pass a condition that is always false use this as a fixed wait during
// which events still run.
bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Takes its own copy, because the sort would otherwise reorder the caller's samples. The rank is
// rounded to the nearest index: 300 samples at 0.95 give 284.05 + 0.5, so index 284. An empty list
// gives 0.
double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// Adds the 95th percentiles, which show the slow frames a median hides. The reference is floored
// at 1e-6 so that a zero time cannot divide by zero.
void reportFrames(const char* name, const std::vector<double>& v, const char* refName, const std::vector<double>& ref) {
    std::printf("%-26s median %6.2f ms  p95 %6.2f ms   | %-22s median %6.2f ms  p95 %6.2f ms   ratio %.2f (median) %.2f (p95)\n", name,
                bench::median(v), percentile(v, 0.95), refName, bench::median(ref), percentile(ref, 0.95),
                bench::median(v) / std::max(1e-6, bench::median(ref)), percentile(v, 0.95) / std::max(1e-6, percentile(ref, 0.95)));
    bench::reportRatio(name, v, refName, ref);
}

// Scrolls the area by `step` per frame down to the end and back, repainting `paint` each time.
std::vector<double> scrollFrames(QScrollArea* area, QWidget* paint, int step, int frames) {
    QScrollBar* bar = area->verticalScrollBar();
    std::vector<double> out;
    int dir = 1;
    for (int f = 0; f < frames; ++f) {
        // Turns round before a step would be clamped, so that frames cover equal distances. From 0
        // with a step of 120 and a maximum of 300 the bar goes to 120, 240, 120, 0 and 120 again.
        if (bar->value() + dir * step > bar->maximum() || bar->value() + dir * step < 0) dir = -dir;
        out.push_back(bench::msOf([&] {
            bar->setValue(bar->value() + dir * step);
            // repaint() paints before it returns, so the paint falls inside the timed call;
            // update() would only post it for later.
            paint->repaint();
        }));
        // Work the step left in the queue runs outside the timing, so it does not add to the next
        // frame.
        QCoreApplication::processEvents();
    }
    return out;
}

// The plain counterpart of scrollFrames. The caller passes the row count, row height, size and
// step of the widget being compared, so that both scroll the same distance over a like amount of
// content.
std::vector<double> listFrames(int rows, int rowHeight, QSize size, int step, int frames) {
    QListWidget list;
    list.setLayoutDirection(Qt::RightToLeft);
    list.setUniformItemSizes(true);
    for (int i = 0; i < rows; ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("كتب   كَتَبَ   %1").arg(i));
        item->setSizeHint(QSize(size.width(), rowHeight));
        list.addItem(item);
    }
    // Makes the bar count pixels, as step does. Scrolling per item would make the same step skip
    // that many rows.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(size);
    list.show();
    // Gives the shown list 100 ms of events to lay out its items, since the loop below needs the
    // bar's final maximum.
    waitUntil([] { return false; }, 100);
    QScrollBar* bar = list.verticalScrollBar();
    std::vector<double> out;
    int dir = 1;
    for (int f = 0; f < frames; ++f) {
        if (bar->value() + dir * step > bar->maximum() || bar->value() + dir * step < 0) dir = -dir;
        out.push_back(bench::msOf([&] {
            bar->setValue(bar->value() + dir * step);
            list.viewport()->repaint();
        }));
        QCoreApplication::processEvents();
    }
    return out;
}

// Counts paints of a widget.
class PaintSpy : public QObject {
public:
    int paints = 0;
    // A filter runs before the widget's own handler, and returning false lets the widget go on to
    // paint. waitUntil looks at the count only after the event turn returns, when that paint is
    // done.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Builds an index body by dropping each root into bucket key % groups, so key must not be
// negative. A root becomes an array of its text, its form or null, and its count.
QJsonObject indexOf(int id, const QList<app::RootModel>& roots, int groups, const std::function<int(const app::RootModel&, int)>& key,
                    const std::function<QString(int)>& title) {
    std::vector<QJsonArray> buckets(static_cast<size_t>(groups));
    for (int i = 0; i < roots.size(); ++i) {
        const app::RootModel& r = roots[i];
        buckets[size_t(key(r, i) % groups)] << QJsonArray{r.root.value_or(QString()), r.form ? QJsonValue(*r.form) : QJsonValue(), r.count};
    }
    QJsonArray topics;
    for (int g = 0; g < groups; ++g) {
        // Empty groups are left out, but the others keep the id of their bucket, so ids may have
        // gaps.
        if (buckets[size_t(g)].isEmpty()) continue;
        topics << QJsonObject{{"id", g + 1}, {"topic", title(g)}, {"roots", buckets[size_t(g)]}};
    }
    return QJsonObject{{"id", id}, {"name", QStringLiteral("i%1").arg(id)}, {"topics", QJsonObject{{"items", topics}}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Unbuffered output shows each progress line at once and keeps it in order with the messages
    // on stderr.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int frames = 300, opens = 7;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames" && i + 1 < args.size()) frames = args[++i].toInt();
        if (args[i] == "--opens" && i + 1 < args.size()) opens = args[++i].toInt();
    }
    app::AppTheme::instance();
    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    testing_support::FakeService service;
    // The helper, repository and services are given raw pointers to objects declared before them.
    // Locals are destroyed in reverse, so this order keeps each pointer's target alive longer than
    // its user.
    app::HttpHelperImpl http(app::BuildSettingsObject::local(service.port()), setup.storage.get());
    app::TopicRepository topics(&http);
    auto quranService = std::make_shared<app::QuranService>(setup.quran.get());
    auto index = std::make_shared<app::RootIndexService>(quranService.get(), &topics);
    const auto all = bench::run(index->fetchRoots());
    if (!all || all->isEmpty()) {
        std::fprintf(stderr, "no roots in the seed\n");
        return 1;
    }
    // The alphabet by first letter, and 250 topics.
    QHash<QChar, int> letters;
    // Letters are numbered in order of first appearance: كتب, قول, كفر give ك = 0 and ق = 1, and
    // the third root adds nothing. Roots without text get no letter here and fall into group 0
    // below.
    for (const app::RootModel& r : *all) {
        const QString t = r.root.value_or(QString());
        if (!t.isEmpty() && !letters.contains(t.at(0))) letters.insert(t.at(0), int(letters.size()));
    }
    // The reverse map, from group number to letter, which the group titles need.
    QHash<int, QChar> letterOf;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) letterOf.insert(it.value(), it.key());
    const QJsonObject alphabet = indexOf(1, *all, int(letters.size()), [&](const app::RootModel& r, int) {
        const QString t = r.root.value_or(QString());
        return t.isEmpty() ? 0 : letters.value(t.at(0));
    }, [&](int g) { return QStringLiteral("حرف ") + letterOf.value(g); });
    // Keyed by position, the roots are dealt out in turn: roots 0, 250 and 500 all land in the
    // first topic. This fills all 250 topics once the seed has at least that many roots.
    const QJsonObject topics250 = indexOf(2, *all, 250, [](const app::RootModel&, int i) { return i; },
                                          [](int g) { return QStringLiteral("موضوع %1").arg(g + 1); });
    // The handlers are called after this loop has ended, so each one captures its own copy of the
    // body.
    for (const auto& [id, body] : {std::pair{1, alphabet}, std::pair{2, topics250}})
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [body](const testing_support::FakeRequest&) { return testing_support::FakeResponse::json(QJsonObject{{"data", body}}); });
    const QJsonArray catalogue{QJsonObject{{"id", 1}, {"name", "الفهرس الأبجدي"}}, QJsonObject{{"id", 2}, {"name", "فهرس المواضيع"}}};
    service.on("GET", "/v2/topic-index", [catalogue](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", catalogue}});
    });

    // Levels for a third of the roots, so that the rows and the spine carry colour.
    auto learning = std::make_shared<app::LearningService>(nullptr);
    QList<app::ProgressLevel> levels;
    // Stepping by 3 still reaches all five levels, since i % 5 runs 0, 3, 1, 4, 2 and then
    // repeats.
    for (int i = 0; i < all->size(); i += 3) {
        app::ProgressLevel p;
        p.root = (*all)[i].root;
        p.level = double(i % 5);
        levels << p;
    }
    learning->progress = levels;
    auto& registry = platform::Registry::instance();
    registry.put<app::LearningService>(learning);
    auto controller = std::make_shared<app::RootIndexController>(index, quranService, learning, nullptr, nullptr);
    controller->onInit();
    // The screens below are built without being handed a controller, so it is registered before
    // the first of them. The builder returns the one already initialised above.
    registry.lazyPut<app::RootIndexController>([controller] { return controller; }, {}, true);
    std::printf("%lld roots in the seed; %lld letter groups and 250 topics\n", static_cast<long long>(all->size()),
                static_cast<long long>(letters.size()));
    // The index is loaded before any screen is timed, so the opening times below do not include
    // fetching it.
    if (!waitUntil([&] { return controller->topicIndexDataLoaded.peek(); })) {
        std::fprintf(stderr, "the alphabet index did not load\n");
        return 1;
    }
    const QSize size(1600, 1000);

    // Time to the first painted index: the screen built until its groups list has painted.
    std::vector<double> firstPaint, barePaint;
    for (int i = 0; i < opens; ++i) {
        // The clock starts ahead of the constructor, so building the screen, laying it out and
        // showing it all count.
        QElapsedTimer t;
        t.start();
        auto screen = std::make_unique<app::RootIndexScreen>(true);
        screen->resize(size);
        screen->show();
        PaintSpy spy;
        // The list is looked up on every turn because it may not exist straight after show(). The
        // benchSpied property makes sure that a given list gets the filter and the extra update
        // only once.
        const bool painted = waitUntil([&] {
            auto* list = screen->findChild<app::IndexGroupsList*>();
            if (list && !list->property("benchSpied").toBool()) {
                list->setProperty("benchSpied", true);
                list->rows()->area()->widget()->installEventFilter(&spy);
                // The list may already have painted before the filter was attached, and that paint
                // would go uncounted. Asking for another makes sure there is one to see; the time
                // therefore ends at the first paint after the filter is in place.
                list->rows()->area()->widget()->update();
            }
            return spy.paints > 0;
        }, 10000);
        if (!painted) {
            std::fprintf(stderr, "the groups list never painted\n");
            return 1;
        }
        firstPaint.push_back(double(t.nsecsElapsed()) / 1e6);
        // The screen is destroyed and its leftover events run before the clock restarts, so the
        // bare window does not pay for them.
        screen.reset();
        QCoreApplication::processEvents();
        // The reference: a bare window of the same size painting one label.
        t.start();
        QWidget bare;
        bare.resize(size);
        auto* label = new QLabel(QStringLiteral("الفهرس"), &bare);
        PaintSpy bareSpy;
        label->installEventFilter(&bareSpy);
        bare.show();
        waitUntil([&] { return bareSpy.paints > 0; }, 10000);
        barePaint.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::reportRatio("first painted index", firstPaint, "bare window", barePaint);

    // One more screen, untimed, stays open for both scroll measurements.
    auto screen = std::make_unique<app::RootIndexScreen>(true);
    screen->resize(size);
    screen->show();
    waitUntil([] { return false; }, 200);
    // The largest letter group's table.
    const auto drill = controller->resolveDrill();
    if (!drill.type) {
        std::fprintf(stderr, "no groups in the alphabet\n");
        return 1;
    }
    const app::DrillGroup* largest = nullptr;
    // The strict comparison keeps the first group when several share the largest size.
    for (const app::DrillGroup& g : drill.type->groups)
        if (!largest || g.roots.size() > largest->roots.size()) largest = &g;
    controller->openDrillGroupKey = largest->key;
    app::IndexTableColumn* table = nullptr;
    // The table appears some event turns after the key is set, so the search repeats and stores
    // what it finds in table. Being visible is also required, as a hidden widget would not paint.
    waitUntil([&] { return (table = screen->findChild<app::IndexTableColumn*>()) != nullptr && table->isVisible(); }, 5000);
    waitUntil([] { return false; }, 200);
    std::printf("largest letter group: %s, %lld roots\n", qPrintable(largest->title), static_cast<long long>(largest->roots.size()));
    const std::vector<double> tableFrames =
        scrollFrames(table->rows()->area(), table->rows()->area()->viewport(), 3 * int(app::IndexTableColumn::kRowHeight), frames);
    // The reference takes the table's viewport size, not the whole widget's, because only the
    // viewport is repainted in the frames above.
    const std::vector<double> tableRef = listFrames(int(largest->roots.size()), int(app::IndexTableColumn::kRowHeight),
                                                    table->rows()->area()->viewport()->size(), 3 * int(app::IndexTableColumn::kRowHeight), frames);
    reportFrames("table scroll", tableFrames, "QListWidget", tableRef);

    // The 250 topics in the groups column, with the spine.
    QCoro::waitFor(controller->setIndexSelection(app::IndexSelection::ofIndex(controller->topicIndexes.peek()[1])));
    // The loaded flag was already true for the alphabet, so the wait also requires that no load is
    // running.
    waitUntil([&] { return controller->topicIndexDataLoaded.peek() && !controller->topicIndexDataLoading.peek(); });
    app::IndexGroupsList* groups = nullptr;
    // The threshold of 200 rows tells the topics from the far fewer letter groups, so the
    // measurement does not start on a list still showing the alphabet.
    waitUntil([&] {
        groups = screen->findChild<app::IndexGroupsList*>();
        return groups && groups->isVisible() && groups->rows()->count() >= 200;
    }, 8000);
    waitUntil([] { return false; }, 200);
    if (!groups) {
        std::fprintf(stderr, "no groups list\n");
        return 1;
    }
    std::printf("groups list: %d rows, spine of %d ticks\n", groups->rows()->count(), groups->spine() ? groups->spine()->tickCount() : 0);
    // The whole groups widget is repainted rather than just its viewport, so that the spine's
    // drawing is part of each frame. The reference below is therefore sized to the whole widget as
    // well.
    const std::vector<double> groupFrames =
        scrollFrames(groups->rows()->area(), groups, 3 * int(app::IndexGroupsList::kRowHeight), frames);
    const std::vector<double> groupRef = listFrames(groups->rows()->count(), int(app::IndexGroupsList::kRowHeight),
                                                    groups->size(), 3 * int(app::IndexGroupsList::kRowHeight), frames);
    reportFrames("groups + spine scroll", groupFrames, "QListWidget", groupRef);
    // The screen goes first, while its controller is still open and registered; only then is the
    // controller closed and both registrations removed.
    screen.reset();
    controller->onClose();
    registry.remove<app::RootIndexController>({}, true);
    registry.remove<app::LearningService>({}, true);
    return 0;
}
