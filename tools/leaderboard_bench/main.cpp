// The leaderboards under load: the ms per frame and the memory while a game's board is read the
// way a player reads it, a page of 20 rows at a time, scrolling to the end and letting the list ask
// for the next page, until 100 pages (2,000 rows) are in; against the same list with its first page
// only. Pages come through the real challenges service from a loopback service. And the time to
// send 100 queued rounds.
//
//   leaderboard_bench [--width 1100 --height 900]
//
// It serves the boards and the rounds with the tests' fake service, so it comes with the tests.

#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/challenges.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/presentation/games/leaderboard/leaderboard.screen.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "tests/support/fake_service.h"
#include "platform/storage/key_value_container.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>

namespace {

using namespace app;

constexpr int kPages = 100;
constexpr int kPageRows = 20;

// A row of the game board as the service sends it.
QJsonObject boardRow(int rank) {
    return QJsonObject{{"rank", rank},
                       {"user_id", 1000 + rank},
                       {"display_name", QStringLiteral("لاعب رقم %1").arg(rank)},
                       {"country", rank % 3 ? QStringLiteral("sa") : QStringLiteral("eg")},
                       {"points", 100000 - rank * 7},
                       {"rounds", rank % 40 + 11},
                       {"roots_found", rank % 9 + 1},
                       {"roots_total", 10},
                       {"accuracy", 60 + rank % 40},
                       {"duration_ms", 30000 + rank * 113}};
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
    // The REST client's debug log would print every request (and cost the flush its time).
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.debug=false"));
    int width = 1100, height = 900;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString(argv[i]) == "--width") width = QString(argv[i + 1]).toInt();
        if (QString(argv[i]) == "--height") height = QString(argv[i + 1]).toInt();
    }
    ui_fonts::await();

    // The service: one game, its board in pages of 20 (100 pages), and the rounds.
    QTemporaryDir dir;
    testing_support::FakeService service;
    int posted = 0;
    service.on("GET", "/v2/challenges", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonArray{QJsonObject{{"id", 1}, {"key", "anagram"}}});
    });
    service.on("GET", "/v2/challenges/leaderboard", [](const testing_support::FakeRequest& r) {
        const int page = std::max(1, r.query().queryItemValue("page").toInt());
        const int limit = std::max(1, r.query().queryItemValue("limit").toInt());
        QJsonArray data;
        for (int rank = (page - 1) * limit + 1; rank <= std::min(kPages * kPageRows, page * limit); ++rank) data.append(boardRow(rank));
        return testing_support::FakeResponse::json(QJsonObject{
            {"data", data},
            {"meta", QJsonObject{{"total", kPages * kPageRows}, {"limit", limit}, {"page", page}, {"totalPages", kPages}}}});
    });
    service.on("POST", "/v2/challenges/rounds", [&](const testing_support::FakeRequest& r) {
        ++posted;
        return testing_support::FakeResponse::json(r.jsonObject(), 201);
    });
    auto storage = StorageProviderImpl::open(QString::fromLatin1(kMainStorageName), dir.path());
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
    auto repository = std::make_shared<ChallengesRepository>(http);
    auto challenges = std::make_shared<ChallengesService>(repository, storage);
    bool signedIn = true;
    challenges->signInProbe = [&] { return signedIn; };
    challenges->userProbe = [] { return std::optional<qint64>(7); };

    // The board, read page by page: the list asks for the next page as its end comes near, the
    // page is fetched through the service and the list gets the longer board, as the screen does.
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    QList<LeaderboardEntry> entries;
    std::vector<double> fetchMs;
    int page = 0;
    bool wanted = false;
    auto fetchNext = [&] {
        const double ms = bench::msOf([&] {
            auto load = challenges->loadGameLeaderboard(QStringLiteral("anagram"), page + 1);
            const ChallengesLoad<GameBoardPage> got = bench::run(std::move(load));
            if (got.value) entries += got.value->items;
        });
        fetchMs.push_back(ms);
        ++page;
    };
    auto inputFor = [&](LeaderboardListView& list) {
        LeaderboardListView::Input in;
        in.rows = gameDisplayRows(entries, std::nullopt);
        in.hasMore = page < kPages;
        in.loadMore = [&wanted] { wanted = true; };
        list.setInput(in);
    };

    fetchNext();
    LeaderboardListView reference;
    reference.setLayoutDirection(Qt::RightToLeft);
    reference.resize(width, height);
    inputFor(reference);
    std::vector<double> refFrames;
    for (int i = 0; i < 5; ++i) {
        const auto f = scrollFrames(reference, target);
        refFrames.insert(refFrames.end(), f.begin(), f.end());
    }
    const long before = bench::rssKiB();

    LeaderboardListView list;
    list.setLayoutDirection(Qt::RightToLeft);
    list.resize(width, height);
    inputFor(list);
    std::vector<double> frames, setMs;
    QScrollBar* bar = list.verticalScrollBar();
    const int step = std::max(1, list.viewport()->height() / 3);
    int y = 0;
    int maxBuilt = 0;
    while (true) {
        frames.push_back(bench::msOf([&] {
            bar->setValue(y);
            QPainter p(&target);
            list.render(&p);
        }));
        maxBuilt = std::max(maxBuilt, list.builtRowCount());
        if (wanted && page < kPages) {
            wanted = false;
            fetchNext();
            setMs.push_back(bench::msOf([&] { inputFor(list); }));
        }
        if (y >= bar->maximum() && page >= kPages) break;
        y = std::min(y + step, bar->maximum());
    }
    const long after = bench::rssKiB();
    std::printf("board of %d pages of %d rows, %d rows in at the end, read at %d x %d\n", page, kPageRows, int(entries.size()), width,
                height);
    bench::reportRatio("scroll frame, 100 pages", frames, "first page only", refFrames);
    bench::reportRatio("page into the list", setMs, "scroll frame, 1 page", refFrames);
    std::printf("%-22s %7.2f ms median over %zu pages (loopback service)\n", "page fetch", bench::median(fetchMs), fetchMs.size());
    std::printf("%-22s %7zu frames, %d rows built at most (of %d), memory +%ld KiB (rss %ld KiB)\n", "scrolled", frames.size(), maxBuilt,
                int(entries.size()), after - before, after);

    // The queue.
    signedIn = false;
    for (int i = 0; i < 100; ++i) bench::run([&]() -> QCoro::Task<bool> {
        auto t = challenges->submitRound(1000, QStringLiteral("anagram"), 1, i, 1, 2);
        co_await std::move(t);
        co_return true;
    }());
    signedIn = true;
    const double flushMs = bench::msOf([&] {
        bench::run([&]() -> QCoro::Task<bool> {
            auto t = challenges->flushQueue();
            co_await std::move(t);
            co_return true;
        }());
    });
    std::printf("%-22s %7.2f ms for %d rounds (%.2f ms a round), %d left\n", "flush 100 rounds", flushMs, posted,
                flushMs / std::max(1, posted), challenges->pendingCount.peek());
    // The queue's last changes go to the file while its folder is still there.
    platform::storage::KeyValueContainer::flushAll();
    return 0;
}
