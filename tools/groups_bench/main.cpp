// groups_bench: the group sheet's roots picker filtering on each keystroke over the shipped
// dictionary (typing a root and deleting it again), and the first paint of the progress group's
// information, which lists every root; each against a plain Qt reference of the same run (a
// QStringListModel filtered by QString::contains in a QListView; a QListView of the same texts).
//   groups_bench [--runs N]

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/test_dirs.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Handling one event can post others, such as a layout or a paint, so one pass may leave work
// behind. Three passes are a fixed bound: this does not wait for a timer or for slow work to end.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is built, so this has to come first.
    // A name already set is kept; unset or empty becomes offscreen, which needs no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    int runs = 15;
    // The bound stops one short of the last argument, so argv[i + 1] is there to read; a trailing
    // --runs without a number leaves 15.
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;

    // The shipped dictionary, through the offline seed as the app reads it.
    QTemporaryDir dir;
    // Both overrides come before the database is made. The support directory is temporary and is
    // deleted with dir, which is declared ahead of the databases and so outlives main's own
    // pointers to them.
    app::setAppSupportDirectoryOverride(dir.filePath("support"));
    app::setOfflineAssetRootOverride(testdirs::data());
    auto& registry = platform::Registry::instance();
    auto offline = std::make_shared<app::OfflineDatabase>();
    testing_support::runTask(offline->init());
    registry.put<app::OfflineDatabase>(offline);
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    app::HttpHelperImpl http(app::BuildSettingsObject::local(service.port()), &storage);
    app::TopicRepository topics(&http);
    // The root list primes the Quran text's index caches, so the shipped Quran database comes too.
    auto quranDb = std::make_unique<app::DatabaseProviderImpl>(
        dir.filePath("quran"), testdirs::data() + QStringLiteral("/") + QLatin1String(app::DatabaseProviderImpl::kAssetKey));
    testing_support::runTask(quranDb->init());
    // The repository gets a bare pointer while quranDb keeps ownership, so the database must be
    // declared first: locals are destroyed in reverse order.
    app::QuranRepository quranRepository(quranDb.get(), &storage);
    auto quran = std::make_shared<app::QuranService>(&quranRepository);
    auto index = std::make_shared<app::RootIndexService>(quran.get(), &topics);
    auto rootsResult = bench::run(index->fetchRoots());
    // Stops before any timing, since figures over an empty list would mean nothing.
    if (!rootsResult || rootsResult->isEmpty()) {
        std::fprintf(stderr, "groups_bench: the shipped dictionary did not load\n");
        return 1;
    }
    auto controller = std::make_shared<app::RootIndexController>(index, quran, nullptr, nullptr, nullptr);
    registry.put<app::RootIndexController>(controller);
    // Filled directly from the roots fetched above, so the list is in place before anything is
    // timed.
    controller->allRoots = *rootsResult;
    QStringList texts;
    // Entries without a root text are left out, so the count printed can be lower than the number
    // fetched.
    for (const app::RootModel& r : *rootsResult)
        if (r.root) texts << *r.root;
    std::printf("%lld roots, %d runs\n", qlonglong(texts.size()), runs);

    // Typing the first root letter by letter, then deleting it again.
    const QString word = texts.value(texts.size() / 2);
    QStringList queries;
    // A root of three letters gives prefixes of 1, 2, 3, then 2, 1 and 0 letters: six queries. The
    // last one is empty and brings the full list back, so each run starts from the same state.
    for (int i = 1; i <= word.size(); ++i) queries << word.left(i);
    for (int i = word.size() - 1; i >= 0; --i) queries << word.left(i);

    app::RootPickList picker;
    picker.resize(560, 200);
    picker.pickModel()->setRoots(texts);
    picker.show();
    QListView plain;
    QStringListModel plainModel;
    plain.setModel(&plainModel);
    // Lets the view measure one row and reuse its size, which keeps the reference quick.
    plain.setUniformItemSizes(true);
    plain.resize(560, 200);
    plainModel.setStringList(texts);
    plain.show();
    // The first show and layout are dealt with here, outside the first keystroke's time.
    settle();
    std::vector<double> keystroke, reference;
    for (int r = 0; r < runs; ++r) {
        for (const QString& q : queries) {
            // repaint() draws at once, inside the timed span, where update() would only post a
            // paint for later. Picker and reference take turns on each query, so a slow spell of
            // the machine touches both.
            keystroke.push_back(bench::msOf([&] {
                picker.pickModel()->setQuery(q);
                picker.viewport()->repaint();
            }));
            reference.push_back(bench::msOf([&] {
                QStringList kept;
                for (const QString& t : texts)
                    if (q.isEmpty() || t.contains(q)) kept << t;
                plainModel.setStringList(kept);
                plain.viewport()->repaint();
            }));
        }
    }
    bench::reportRatio("picker keystroke", keystroke, "plain filter+list", reference);

    // The progress group's information: every root of the dictionary, most frequent first.
    app::GroupModel progress;
    progress.name = QStringLiteral("مجموع الكلمات");
    progress.type = QStringLiteral("dynamic");
    progress.typeId = 0;
    progress.isSystem = true;
    progress.rootList = QStringList();
    std::vector<double> firstPaint, plainPaint;
    for (int r = 0; r < runs; ++r) {
        // Each run registers its controller under its own tag (bench-0, bench-1, ...), and the
        // body is given the same tag.
        const QString tag = QStringLiteral("bench-%1").arg(r);
        // The body is a local of the lambda, so its destruction is timed too, as is that of the
        // plain list below.
        firstPaint.push_back(bench::msOf([&] {
            auto info = std::make_shared<app::GroupInfoController>(progress, nullptr, nullptr, nullptr);
            registry.put<app::GroupInfoController>(info, tag, true);
            app::GroupInfoBody body(tag);
            body.resize(1000, 900);
            body.show();
            QCoreApplication::processEvents();
            body.grab();
        }));
        // Removed only after the body is gone, and outside the timed span.
        registry.remove<app::GroupInfoController>(tag, true);
        plainPaint.push_back(bench::msOf([&] {
            QListView list;
            QStringListModel model(texts);
            list.setModel(&model);
            list.resize(1000, 900);
            list.show();
            QCoreApplication::processEvents();
            list.grab();
        }));
        // Events left over from this run are handled here, not in the next run's time.
        settle();
    }
    bench::reportRatio("progress group paint", firstPaint, "plain list paint", plainPaint);
    // The registry is process-wide and outlives main's locals, so it gives up its shared pointers
    // here, while the application and the temporary directory still exist.
    registry.remove<app::RootIndexController>({}, true);
    registry.remove<app::OfflineDatabase>({}, true);
    return 0;
}
