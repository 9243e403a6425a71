// The leaderboards under load: the ms per frame and the memory while a board of 100 pages of 20
// rows scrolls from top to bottom (against the same list holding one page), and the time to send
// 100 queued rounds to a loopback service.
//
//   leaderboard_bench [--width 1100 --height 900]
//
// It serves the rounds with the tests' fake service, so it comes with the tests.

#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/challenges.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "tests/support/fake_service.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace app;

QList<LeaderboardRowModel> rowsOf(int n) {
    QList<LeaderboardRowModel> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i)
        rows << LeaderboardRowModel{i, QStringLiteral("لاعب رقم %1").arg(i), i % 3 ? std::optional<QString>(QStringLiteral("sa")) : std::nullopt,
                                    100000 - i * 7, QStringLiteral("%1 جولة · جذران").arg(i % 40 + 11), i == 777};
    return rows;
}

// Frames of one scroll from top to bottom in steps of a third of the view, painted offscreen.
std::vector<double> scrollFrames(LeaderboardListView& list, QImage& target) {
    std::vector<double> frames;
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(0);
    const int step = std::max(1, list.viewport()->height() / 3);
    for (int y = 0; y <= bar->maximum(); y += step) {
        frames.push_back(bench::msOf([&] {
            bar->setValue(y);
            QPainter p(&target);
            list.render(&p);
        }));
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int width = 1100, height = 900;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString(argv[i]) == "--width") width = QString(argv[i + 1]).toInt();
        if (QString(argv[i]) == "--height") height = QString(argv[i + 1]).toInt();
    }
    ui_fonts::await();

    // The board.
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    const long before = bench::rssKiB();
    LeaderboardListView reference;
    reference.setLayoutDirection(Qt::RightToLeft);
    reference.resize(width, height);
    LeaderboardListView::Input small;
    small.rows = rowsOf(20);
    reference.setInput(small);
    std::vector<double> refFrames;
    for (int i = 0; i < 3; ++i) {
        const auto f = scrollFrames(reference, target);
        refFrames.insert(refFrames.end(), f.begin(), f.end());
    }
    LeaderboardListView list;
    list.setLayoutDirection(Qt::RightToLeft);
    list.resize(width, height);
    LeaderboardListView::Input big;
    big.rows = rowsOf(2000);
    const double setMs = bench::msOf([&] { list.setInput(big); });
    const std::vector<double> frames = scrollFrames(list, target);
    const long after = bench::rssKiB();
    bench::reportRatio("scroll frame, 2000 rows", frames, "20 rows", refFrames);
    std::printf("%-22s %7.2f ms\n", "set 2000 rows", setMs);
    std::printf("%-22s %7zu frames, %d rows built at most, memory +%ld KiB (rss %ld KiB)\n", "scrolled", frames.size(),
                list.builtRowCount(), after - before, after);

    // The queue.
    QTemporaryDir dir;
    testing_support::FakeService service;
    int posted = 0;
    service.on("GET", "/v2/challenges", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonArray{QJsonObject{{"id", 1}, {"key", "anagram"}}});
    });
    service.on("POST", "/v2/challenges/rounds", [&](const testing_support::FakeRequest& r) {
        ++posted;
        return testing_support::FakeResponse::json(r.jsonObject(), 201);
    });
    auto storage = StorageProviderImpl::open(QString::fromLatin1(kMainStorageName), dir.path());
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
    auto repository = std::make_shared<ChallengesRepository>(http);
    auto queue = std::make_shared<ChallengesService>(repository, storage);
    bool signedIn = false;
    queue->signInProbe = [&] { return signedIn; };
    queue->userProbe = [] { return std::optional<qint64>(7); };
    for (int i = 0; i < 100; ++i) bench::run([&]() -> QCoro::Task<bool> {
        auto t = queue->submitRound(1000, QStringLiteral("anagram"), 1, i, 1, 2);
        co_await std::move(t);
        co_return true;
    }());
    signedIn = true;
    const double flushMs = bench::msOf([&] {
        bench::run([&]() -> QCoro::Task<bool> {
            auto t = queue->flushQueue();
            co_await std::move(t);
            co_return true;
        }());
    });
    std::printf("%-22s %7.2f ms for %d rounds (%.2f ms a round), %d left\n", "flush 100 rounds", flushMs, posted,
                flushMs / std::max(1, posted), queue->pendingCount.peek());
    return 0;
}
