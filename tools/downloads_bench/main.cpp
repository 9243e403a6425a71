// Times the per-ayah download of a 286-ayah surah from a file host on 127.0.0.1 into a real
// offline database (wall time, peak memory), and the reciter page (its controller and the real
// surah list on screen) under 100 progress signals. Each figure is set against a plain reference
// measured in the same run:
//   - the download against six plain GETs at a time writing the same files, with no checks, no
//     temporary names and no database;
//   - the page against a plain list that follows every signal at once: it reads the 114 task
//     rows and makes its 114 rows again, with no folding of signals and no reuse of rows.
//
//   build/tools/downloads_bench [ayah-bytes]

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/widgets/download_reciter_surahs_body.widget.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "platform/diagnostics/process_stats.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <functional>

using namespace app;

namespace {

constexpr int kAyahs = 286;
constexpr int kPlainWorkers = 6;
constexpr int kSignals = 100;
constexpr int kSignalGapMs = 20;

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The highest resident size seen while `run` works, sampled every 5 ms, less the size before.
struct Peak {
    qint64 before = platform::residentKb();
    qint64 high = before;
    QTimer timer;
    Peak() {
        QObject::connect(&timer, &QTimer::timeout, [this] { high = std::max(high, platform::residentKb()); });
        timer.start(5);
    }
    qint64 growthKb() {
        high = std::max(high, platform::residentKb());
        return high - before;
    }
};

QString ayahPath(int ayah) { return QStringLiteral("/data/002%1.mp3").arg(ayah, 3, 10, QLatin1Char('0')); }

// The reference download: six plain GETs at a time, each body written to its file as it is.
qint64 plainDownload(testing_support::FakeService& host, const QString& folder) {
    QDir().mkpath(folder);
    QNetworkAccessManager network;
    int next = 1, done = 0;
    std::function<void()> startOne = [&] {
        if (next > kAyahs) return;
        const int ayah = next++;
        QNetworkReply* reply = network.get(QNetworkRequest(host.url(ayahPath(ayah))));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply, ayah] {
            QFile file(folder + QStringLiteral("/%1.mp3").arg(ayah, 3, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly)) file.write(reply->readAll());
            reply->deleteLater();
            ++done;
            startOne();
        });
    };
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kPlainWorkers; ++i) startOne();
    testing_support::FakeService::waitUntil([&] { return done >= kAyahs; }, 600000);
    return timer.elapsed();
}

// The reference page: every signal reads the task rows and makes every row again.
class PlainSurahList : public QWidget {
public:
    PlainSurahList(OfflineDatabase& db, ReciterRef ref) : db_(db), ref_(std::move(ref)) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        content_ = new QWidget;
        l->addWidget(content_);
        rebuild({});
    }
    void follow() {
        QStringList keys;
        for (int s = 1; s <= 114; ++s) keys << OfflineAudioReader::assetKeyFor(ref_, s);
        // Read on the spot, on this thread: no worker, no waiting.
        platform::sql::Database& d = db_.database().database();
        QHash<QString, QVariantMap> rows;
        for (const QString& key : keys)
            if (auto row = d.queryOne(QStringLiteral("SELECT * FROM download_tasks WHERE asset_key = ? LIMIT 1"), {key}))
                rows.insert(key, *row);
        rebuild(rows);
        ++rebuilds;
    }
    int rebuilds = 0;

private:
    void rebuild(const QHash<QString, QVariantMap>& tasks) {
        delete content_->layout();
        qDeleteAll(content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        auto* col = new QVBoxLayout(content_);
        for (int s = 1; s <= 114; ++s) {
            const QString key = OfflineAudioReader::assetKeyFor(ref_, s);
            col->addWidget(new QLabel(QStringLiteral("سورة %1 — %2").arg(s).arg(tasks.contains(key) ? QStringLiteral("…") : QString())));
        }
    }
    OfflineDatabase& db_;
    ReciterRef ref_;
    QWidget* content_;
};

// Sends the coordinator's change signal 100 times, 20 ms apart, and waits until all has settled.
double burst(BackgroundDownloadCoordinator& coordinator, std::function<void()> alsoEach, qint64& wallMs) {
    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    int sent = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sent++ >= kSignals) return;
        emit coordinator.taskUpdates();
        if (alsoEach) alsoEach();
    });
    tick.start(kSignalGapMs);
    // An idle wait (no polling loop), so that the CPU time is the page's own work.
    QEventLoop loop;
    QTimer::singleShot(kSignals * kSignalGapMs + 600, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    wallMs = wall.elapsed();
    return cpuMs() - cpuBefore;
}

}  // namespace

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

    // 1. The reference first, so that the downloader does not warm the host's caches for it.
    qint64 plainMs = 0, plainGrowth = 0;
    {
        Peak peak;
        plainMs = plainDownload(host, dir.path() + QStringLiteral("/plain"));
        plainGrowth = peak.growthKb();
    }
    const int plainRequests = int(host.requests().size());
    host.clearRequests();

    const QString reciterDir = QStringLiteral("everyayah_") + everyayahReciters().first().id;
    const QString key = QStringLiteral("quran_audio:everyayah:%1:2").arg(everyayahReciters().first().id);
    int changes = 0;
    QObject::connect(downloader, &PerAyahAudioDownloader::changes, [&] { ++changes; });
    qint64 ms = 0, growth = 0;
    {
        Peak peak;
        QElapsedTimer timer;
        timer.start();
        const bool started = testing_support::runTask(downloader->start(
            key, kAyahs, 2, reciterDir, [&host](int ayah) { return host.url(ayahPath(ayah)); }));
        if (!started) {
            out << "the job did not start\n";
            return 1;
        }
        testing_support::FakeService::waitUntil([&] { return !downloader->isRunning(key); }, 600000);
        ms = timer.elapsed();
        growth = peak.growthKb();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << QStringLiteral("per-ayah download: %1 files of %2 bytes in %3 ms (%4 MB/s), %5 requests, %6 change signals\n")
               .arg(kAyahs)
               .arg(ayahBytes)
               .arg(ms)
               .arg(double(ayahBytes) * kAyahs / 1048576.0 / (double(std::max<qint64>(ms, 1)) / 1000.0), 0, 'f', 1)
               .arg(host.requests().size())
               .arg(changes);
    out << QStringLiteral("  plain reference: %1 ms, %2 requests; ratio %3\n")
               .arg(plainMs)
               .arg(plainRequests)
               .arg(double(ms) / double(std::max<qint64>(plainMs, 1)), 0, 'f', 2);
    out << QStringLiteral("memory: peak resident %1 KiB; growth while downloading %2 KiB, plain reference %3 KiB; ratio %4\n")
               .arg(usage.ru_maxrss)
               .arg(growth)
               .arg(plainGrowth)
               .arg(double(std::max<qint64>(growth, 1)) / double(std::max<qint64>(plainGrowth, 1)), 0, 'f', 2);

    bench::reportRatio("per-ayah download", {double(ms)}, "plain GETs", {double(plainMs)});

    // 2. The reciter page under a burst of 100 progress signals, 20 ms apart (2 s in all).
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(host.port()), nullptr);
    platform::downloads::DownloadQueue queue(dir.path(), dir.path() + QStringLiteral("/download_queue"));
    auto coordinator = std::make_shared<BackgroundDownloadCoordinator>(queue, http->settings(), http.get());
    testing_support::runTask(coordinator->init());
    r.put<BackgroundDownloadCoordinator>(coordinator);
    QList<QuranSurah> surahs;
    for (int i = 1; i <= 114; ++i) surahs << QuranSurah{i, QStringLiteral("س%1").arg(i), 10, 1, {}};
    const ReciterRef ref = everyayahReciters().first().ref();
    auto page = std::make_shared<DownloadManagerAudioReciterController>(DownloadAudioReciter{ref, everyayahReciters().first().name, std::nullopt});
    page->useSurahs(surahs);
    page->onInit();
    DownloadReciterSurahsBody view(page.get(), 56);
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(480, 900);
    view.show();
    testing_support::FakeService::waitUntil([&] { return !page->loading.peek(); });
    testing_support::FakeService::waitUntil([] { return false; }, 100);
    const int loadsBefore = page->loadCount();
    const int fillsBefore = view.fillCount();
    const int madeBefore = view.list()->makeCount();
    qint64 pageWall = 0;
    const double pageCpu = burst(*coordinator, {}, pageWall);
    out << QStringLiteral("reciter page: %1 reloads of 114 rows and %2 list updates (%3 rows made) for %4 signals over %5 ms, %6 ms of CPU\n")
               .arg(page->loadCount() - loadsBefore)
               .arg(view.fillCount() - fillsBefore)
               .arg(view.list()->makeCount() - madeBefore)
               .arg(kSignals)
               .arg(pageWall)
               .arg(pageCpu, 0, 'f', 1);
    page->onClose();

    PlainSurahList plain(odb, ref);
    plain.resize(480, 900);
    plain.show();
    qint64 plainWall = 0;
    const double plainCpu = burst(*coordinator, [&] { plain.follow(); }, plainWall);
    out << QStringLiteral("  plain reference: %1 rebuilds of 114 rows over %2 ms, %3 ms of CPU; ratio %4\n")
               .arg(plain.rebuilds)
               .arg(plainWall)
               .arg(plainCpu, 0, 'f', 1)
               .arg(pageCpu / std::max(0.001, plainCpu), 0, 'f', 2);
    // Per signal: what one progress signal costs the UI thread.
    bench::reportRatio("reciter page per signal", {pageCpu / kSignals}, "plain rebuild", {plainCpu / kSignals});
    r.remove<BackgroundDownloadCoordinator>({}, true);
    r.remove<PerAyahAudioDownloader>({}, true);
    r.remove<OfflineDatabase>({}, true);
    return 0;
}
