// Times the per-ayah download of a 286-ayah surah from a file host on 127.0.0.1 into a real
// offline database (wall time, peak memory), and counts the reciter page's reloads while the
// coordinator sends 100 progress signals.
//
//   build/tools/downloads_bench [ayah-bytes]

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/offline/background_download_coordinator.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/per_ayah_audio_downloader.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "platform/diagnostics/process_stats.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

using namespace app;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const qint64 ayahBytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 48 * 1024;
    QTextStream out(stdout);

    QTemporaryDir dir;
    setAppSupportDirectoryOverride(dir.path());
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& r = platform::Registry::instance();
    r.put<OfflineDatabase>(std::shared_ptr<OfflineDatabase>(&odb, [](OfflineDatabase*) {}));
    auto* downloader = r.put<PerAyahAudioDownloader>(std::make_shared<PerAyahAudioDownloader>(odb));

    testing_support::FakeService host;
    QByteArray body("ID3\x04\0\0\0\0\0\0", 10);
    body += QByteArray(ayahBytes - body.size(), 'a');
    host.on("GET", "/data/*", [&body](const testing_support::FakeRequest&) { return testing_support::FakeResponse::text(body, 200, "audio/mpeg"); });

    const QString reciterDir = QStringLiteral("everyayah_") + everyayahReciters().first().id;
    const QString key = QStringLiteral("quran_audio:everyayah:%1:2").arg(everyayahReciters().first().id);
    const qint64 rssBefore = platform::residentKb();
    QElapsedTimer timer;
    timer.start();
    const bool started = testing_support::runTask(downloader->start(
        key, 286, 2, reciterDir, [&host](int ayah) { return host.url(QStringLiteral("/data/002%1.mp3").arg(ayah, 3, 10, QLatin1Char('0'))); }));
    if (!started) {
        out << "the job did not start\n";
        return 1;
    }
    int changes = 0;
    QObject::connect(downloader, &PerAyahAudioDownloader::changes, [&] { ++changes; });
    testing_support::FakeService::waitUntil([&] { return !downloader->isRunning(key); }, 600000);
    const qint64 ms = timer.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << QStringLiteral("per-ayah download: 286 files of %1 bytes in %2 ms (%3 MB/s), %4 requests, %5 change signals\n")
               .arg(ayahBytes)
               .arg(ms)
               .arg(double(ayahBytes) * 286 / 1048576.0 / (double(ms) / 1000.0), 0, 'f', 1)
               .arg(host.requests().size())
               .arg(changes);
    out << QStringLiteral("memory: resident %1 KiB before, peak %2 KiB\n").arg(rssBefore).arg(usage.ru_maxrss);

    // The reciter page under a burst of 100 progress signals, 20 ms apart (2 s in all).
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(host.port()), nullptr);
    platform::downloads::DownloadQueue queue(dir.path(), dir.path() + QStringLiteral("/download_queue"));
    auto coordinator = std::make_shared<BackgroundDownloadCoordinator>(queue, http->settings(), http.get());
    testing_support::runTask(coordinator->init());
    r.put<BackgroundDownloadCoordinator>(coordinator);
    QList<QuranSurah> surahs;
    for (int i = 1; i <= 114; ++i) surahs << QuranSurah{i, QStringLiteral("س%1").arg(i), 10, 1, {}};
    auto page = std::make_shared<DownloadManagerAudioReciterController>(
        DownloadAudioReciter{everyayahReciters().first().ref(), everyayahReciters().first().name, std::nullopt});
    page->useSurahs(surahs);
    page->onInit();
    testing_support::FakeService::waitUntil([&] { return !page->loading.peek(); });
    const int loadsBefore = page->loadCount();
    QElapsedTimer burst;
    burst.start();
    int sent = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sent++ < 100) emit coordinator->taskUpdates();
    });
    tick.start(20);
    testing_support::FakeService::waitUntil([&] { return sent >= 100; }, 10000);
    tick.stop();
    testing_support::FakeService::waitUntil([] { return false; }, 600);
    out << QStringLiteral("reciter page: %1 reloads of 114 rows for 100 signals over %2 ms\n")
               .arg(page->loadCount() - loadsBefore)
               .arg(burst.elapsed());
    page->onClose();
    r.remove<BackgroundDownloadCoordinator>({}, true);
    r.remove<PerAyahAudioDownloader>({}, true);
    r.remove<OfflineDatabase>({}, true);
    return 0;
}
