// Times the two heavy paths of the learning services: a full history sweep of a user with
// 50,000 history entries (served by a local fake service on 127.0.0.1, in this process) and
// loading a revision outbox of 500 stored events. Prints wall time and the process's peak
// resident memory, and each figure against a plain Qt reference of the same run: the pages the
// sweep reads (it stops at its page limit) asked for all at once by a bare QNetworkAccessManager
// and parsed by QJsonDocument, and the outbox's files read whole. The sweep's time is mostly the
// service answering and the transfer, which the reference pays alike: its budget is its ratio to
// the reference.
//
//   learning_bench [runs]

#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/revision.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tools/bench/bench.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>

namespace {

long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Every page of the history asked for at once and parsed, nothing kept.
double plainSweep(testing_support::FakeService& service, qint64 total, int pageSize) {
    QNetworkAccessManager net;
    QEventLoop loop;
    const int pages = int(std::min<qint64>((total + pageSize - 1) / pageSize, app::LearningRepository::kHistoryMaxPages));
    int left = pages;
    qint64 items = 0;
    return bench::msOf([&] {
        for (int page = 1; page <= pages; ++page) {
            QNetworkReply* reply = net.get(QNetworkRequest(
                service.url(QStringLiteral("/v2/progress/history?page=%1&limit=%2").arg(page).arg(pageSize))));
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                items += QJsonDocument::fromJson(reply->readAll())[QStringLiteral("data")].toArray().size();
                reply->deleteLater();
                if (--left == 0) loop.quit();
            });
        }
        loop.exec();
    });
}

// Every file of a folder read whole.
double plainRead(const QString& folder) {
    return bench::msOf([&] {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) f.readAll();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    static constexpr qint64 kTotal = 50'000;

    testing_support::FakeService service;
    service.on("GET", "/v2/progress/history", [](const testing_support::FakeRequest& r) {
        const int page = r.query().queryItemValue("page").toInt();
        QJsonArray items;
        for (qint64 i = qint64(page - 1) * 200; i < std::min<qint64>(qint64(page) * 200, kTotal); ++i)
            items.append(QJsonObject{{"id", double(i + 1)}, {"level", 2}, {"root", QJsonObject{{"root", "كتب"}}},
                                     {"learned_at", "2026-01-01T10:00:00Z"}, {"source", "journey"}});
        return testing_support::FakeResponse::json(QJsonObject{{"data", items}, {"meta", QJsonObject{{"total", double(kTotal)}}}});
    });
    auto http = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), nullptr);
    app::LearningService learning(std::make_shared<app::LearningRepository>(http));
    std::vector<double> sweeps, plainSweeps;
    for (int run = 0; run < runs; ++run) {
        learning.abandonHistorySweep();
        QElapsedTimer timer;
        timer.start();
        const auto result = testing_support::runTask(learning.fetchProgressHistory());
        sweeps.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("history sweep (total %lld): %lld items in %lld ms\n", static_cast<long long>(kTotal),
                    result ? static_cast<long long>(result->size()) : -1LL, static_cast<long long>(timer.elapsed()));
        plainSweeps.push_back(plainSweep(service, kTotal, 200));
    }
    bench::reportRatio("history sweep", sweeps, "plain GETs", plainSweeps);
    std::printf("peak memory after the sweeps: %ld KiB\n", peakKiB());

    QTemporaryDir dir;
    {
        auto storage = app::StorageProviderImpl::open(QString::fromLatin1(app::kRevisionOutboxStorageName), dir.path());
        app::RevisionOutboxService outbox(nullptr, storage);
        outbox.loginProbe = [] { return false; };
        for (int i = 0; i < app::RevisionOutboxService::kCapacity; ++i)
            testing_support::runTask(outbox.enqueue(app::RevisionEvent::now(app::RevisionEventKind::quiz,
                                                                            app::RevisionModality::mcq, i + 1, 7, {.grade = 3})));
        platform::storage::KeyValueContainer::flushAll();
    }
    platform::storage::KeyValueContainer::closeAllForTests();
    std::vector<double> loads, plainLoads;
    for (int run = 0; run < runs; ++run) {
        plainLoads.push_back(plainRead(dir.path()));
        QElapsedTimer timer;
        timer.start();
        auto storage = app::StorageProviderImpl::open(QString::fromLatin1(app::kRevisionOutboxStorageName), dir.path());
        app::RevisionOutboxService outbox(nullptr, storage);
        const qsizetype n = outbox.queue().size();
        loads.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("outbox load: %lld events in %lld ms (container opened and read)\n", static_cast<long long>(n),
                    static_cast<long long>(timer.elapsed()));
        platform::storage::KeyValueContainer::closeAllForTests();
    }
    bench::reportRatio("outbox load", loads, "files read", plainLoads);
    std::printf("peak memory at the end: %ld KiB\n", peakKiB());
    return 0;
}
