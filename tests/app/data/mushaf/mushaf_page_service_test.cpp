// The page data service over a scripted database: page data, render models, shared loads,
// watching and settling.

#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace app;

namespace {

// Answers the two page queries from a small script; records the pages asked for.
class ScriptedDatabase final : public DatabaseProvider {
public:
    // Pages land here when their line query resumes, not when it is requested, so the list shows
    // both the order of the loads and whether two requests shared one.
    QList<int> linesAsked;
    int wordQueries = 0;
    bool fail = false;

    QCoro::Task<QList<DbRow>> getTableData(QString, TableQuery) override {
        // Even a zero sleep suspends the coroutine until the event loop turns. The caller
        // therefore gets an unfinished task, which is what lets the tests overlap requests or
        // destroy the service in the middle of a load.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return QList<DbRow>{};
    }
    QCoro::Task<> runOnDatabase(std::function<void(platform::sql::Database&)>) override {
        throw std::logic_error("the scripted database answers queries only");
        // Not reached, but a co_return makes this function a coroutine, so the exception is kept
        // in the task and comes out where the task is awaited instead of at the call.
        co_return;
    }
    QCoro::Task<QList<DbRow>> rawQuery(QString sql, QVariantList args) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Read after the suspension and before the SQL is looked at, so one flag fails line and
        // word queries alike, and its value at resume time is the one that counts.
        if (fail) throw std::runtime_error("database gone");
        if (sql.contains("FROM page_v4")) {
            const int page = args.value(0).toInt();
            linesAsked.append(page);
            if (page == 9) {  // surah name and basmala only
                co_return QList<DbRow>{line(1, "surah_name", {}, {}, 5), line(2, "basmallah", {}, {}, {})};
            }
            co_return QList<DbRow>{line(1, "surah_name", {}, {}, 2), line(2, "ayah", 10, 12, {}),
                                   line(3, "ayah", 13, 14, {})};
        }
        // Anything that is not the line query counts as a word query. Both bounds are included:
        // arguments 13 and 14 give two rows.
        ++wordQueries;
        QList<DbRow> rows;
        for (int id = args.value(0).toInt(); id <= args.value(1).toInt(); ++id) {
            if (id == 11) continue;  // a missing id is skipped
            rows.append(word(id));
        }
        co_return rows;
    }

    // Builds a line row the way the database would: integers as qlonglong, and an invalid QVariant
    // in place of NULL for a missing word id or surah.
    static DbRow line(int n, const char* type, QVariant first, QVariant last, QVariant surah) {
        return {{"line_number", qlonglong(n)}, {"line_type", QString(type)}, {"is_centered", QVariant()},
                {"first_word_id", first.isValid() ? QVariant(qlonglong(first.toInt())) : QVariant()},
                {"last_word_id", last.isValid() ? QVariant(qlonglong(last.toInt())) : QVariant()},
                {"surah_number", surah.isValid() ? QVariant(qlonglong(surah.toInt())) : QVariant()}};
    }
    // Every word belongs to verse 2:181 and its number is the id less 8, so id 10 is word 2 and id
    // 14 is word 6. Id 13 has an empty glyph code, and id 14 is the verse end, which has no
    // occurrence count.
    static DbRow word(int id) {
        const bool end = id == 14;
        return {{"id", qlonglong(id)},          {"location", QString("x")},
                {"surah", qlonglong(2)},        {"ayah", qlonglong(181)},
                {"word", qlonglong(id - 8)},    {"code_v4", QString(id == 13 ? "" : QString(QChar(0xFB51 + id)))},
                {"type", QString(end ? "end" : "root")},
                {"occurrences_count", end ? QVariant() : QVariant(qlonglong(3))},
                {"base", QString("كتب")}};
    }
};

// The services keep pointers to one another, so the declaration order matters: each member is
// built after those it points at and destroyed before them.
struct Pages {
    ScriptedDatabase db;
    MushafRepository repository{&db};
    testing_support::MemoryStorageProvider storage;
    MushafColorConfigService colors{&storage, [] { return false; }};
    MushafPageService pages{&repository, &colors, nullptr};
    Pages() { pages.onInit(); }
};

// Turns the event loop twenty times, so that chains of zero-sleep queries started in the
// background can finish. Nothing is awaited here, so a longer chain would need more turns.
void drain() {
    for (int i = 0; i < 20; ++i) testing_support::runTask(QCoro::sleepFor(std::chrono::milliseconds(0)));
}

}  // namespace

TEST(MushafPageService, AssemblesLinesWithWordRanges) {
    // Ranges are half-open and words are joined by one space. "a" takes 0 to 1, the space is at 1,
    // "bc" takes 2 to 4, the next space is at 4, and the empty word gets the empty range 5 to 5
    // but keeps its place.
    const AssembledLine a = MushafPageService::assembleLine({"a", "bc", ""});
    EXPECT_EQ(a.text, "a bc ");
    EXPECT_EQ(a.text.size(), 5);
    ASSERT_EQ(a.ranges.size(), 3);
    EXPECT_EQ(a.ranges[0], std::make_pair(0, 1));
    EXPECT_EQ(a.ranges[1], std::make_pair(2, 4));
    EXPECT_EQ(a.ranges[2], std::make_pair(5, 5));
}

TEST(MushafPageService, BuildsPageDataAndRenderModels) {
    Pages s;
    const MushafPageData data = testing_support::runTask(s.pages.getRawPage(3));
    EXPECT_EQ(data.surah, 2);
    EXPECT_EQ(data.juz, 1);
    ASSERT_EQ(data.lines.size(), 3);
    EXPECT_EQ(data.lines[0].lineType, MushafLineType::surahName);
    EXPECT_EQ(data.lines[1].words.size(), 2) << "id 11 is missing and skipped";
    // Verse 2:181: words after the third are numbered one lower.
    EXPECT_EQ(data.lines[1].words[0].wordKey, "2:181:2");
    // Id 12 is word 4 in the row and becomes 3 in the key, while id 10 stays at 2 because it comes
    // before the renumbered words.
    EXPECT_EQ(data.lines[1].words[1].wordKey, "2:181:3");
    EXPECT_EQ(data.lines[2].words[0].wordKey, "2:181:4");
    const PageRenderModelPtr model = testing_support::runTask(s.pages.getPage(3));
    EXPECT_EQ(model->fontFamily, "v4p3");
    EXPECT_EQ(model->theme.preset.id, "mint");
    const LineRenderModel& line = model->lines[2];
    // The third line spans ids 13 and 14, so the first run is the word with the empty code and the
    // second is the verse end.
    ASSERT_EQ(line.runs.size(), 2);
    EXPECT_EQ(line.runs[0].start, 0);
    EXPECT_EQ(line.runs[0].end, 0) << "an empty code writes nothing";
    EXPECT_EQ(line.runs[0].verseKey, "2:181");
    EXPECT_EQ(line.runs[1].type, WordType::end);
    EXPECT_EQ(line.runs[1].color, model->theme.ayahMarkColor());
    // Count 3 falls in the built-in bucket "3"; numbers are off by default.
    EXPECT_EQ(line.runs[0].color, QColor::fromRgba(0xFF92A8D1));
    EXPECT_FALSE(line.runs[0].showOccurrence);
}

TEST(MushafPageService, APageWithoutWordIdsRunsNoWordQuery) {
    Pages s;
    const MushafPageData data = testing_support::runTask(s.pages.getRawPage(9));
    // Neither line of page 9 has a word range, so there is nothing to look up, and the surah comes
    // from the heading line.
    EXPECT_EQ(s.db.wordQueries, 0);
    EXPECT_EQ(data.surah, 5);
}

TEST(MushafPageService, ConcurrentRequestsShareOneLoadAndColourChangesMakeNewModels) {
    Pages s;
    auto both = [](MushafPageService& pages) -> QCoro::Task<std::pair<PageRenderModelPtr, PageRenderModelPtr>> {
        // Both calls are made before either is awaited. Awaiting the first one here would turn the
        // second into a plain cache hit and the test would no longer cover a shared load.
        auto a = pages.getPage(5);
        auto b = pages.getPage(5);
        auto ma = co_await std::move(a);
        auto mb = co_await std::move(b);
        co_return std::make_pair(ma, mb);
    };
    const auto [a, b] = testing_support::runTask(both(s.pages));
    EXPECT_EQ(a, b);
    EXPECT_EQ(s.db.linesAsked, QList<int>{5});
    EXPECT_EQ(testing_support::runTask(s.pages.getPage(5)), a) << "cached";
    // Raises the colour generation from 0 to 1. The cached model belongs to the old generation and
    // is rebuilt, but the page data under it does not depend on colours, so no new query runs.
    testing_support::runTask(s.colors.bumpColorConfig());
    const PageRenderModelPtr c = testing_support::runTask(s.pages.getPage(5));
    EXPECT_NE(c, a);
    EXPECT_EQ(c->generation, 1);
    EXPECT_EQ(s.db.linesAsked, QList<int>{5}) << "the stored page data is reused";
}

TEST(MushafPageService, WatchingLoadsAndUnwatchingClearsUncachedPages) {
    Pages s;
    s.pages.unwatch(4);  // never watched: nothing
    EXPECT_EQ(s.pages.watchCount(4), 0);
    s.pages.watch(4);
    s.pages.watch(4);
    drain();
    EXPECT_TRUE(s.pages.notifier(4).peek());
    // Watches are counted: two watches and one unwatch leave one, so the page still follows colour
    // changes below.
    s.pages.unwatch(4);
    EXPECT_EQ(s.pages.watchCount(4), 1);
    // A colour change reloads the watched page.
    const PageRenderModelPtr before = s.pages.notifier(4).peek();
    testing_support::runTask(s.colors.bumpColorConfig());
    drain();
    EXPECT_NE(s.pages.notifier(4).peek(), before);
}

TEST(MushafPageService, AWalkOverManyPagesKeepsOnlyTheModelsOfCachedWatchedOrListenedPages) {
    Pages s;
    // A listener that does not watch: it keeps its notifier, told when the model goes.
    int told = 0;
    QObject::connect(&s.pages.notifier(2), &platform::RxBase::changed, [&] { ++told; });
    s.pages.watch(3);
    drain();
    for (int page = 1; page <= 200; ++page) {
        s.pages.onPageSettled(page);
        drain();
        // The allowance of 2 is for page 3, which is watched, and page 2, which has a listener.
        // Both may keep a notifier after the cache has dropped their models.
        EXPECT_LE(s.pages.notifierCount(), s.pages.renderCacheSize() + 2) << page;
    }
    EXPECT_LE(s.pages.renderCacheSize(), 20u);
    EXPECT_TRUE(s.pages.notifier(3).peek()) << "a watched page keeps its model";
    EXPECT_FALSE(s.pages.notifier(2).peek()) << "the cache let it go";
    EXPECT_GE(told, 2) << "set, then cleared";
    EXPECT_FALSE(s.pages.notifier(50).peek());
    // Unwatching a page the cache no longer holds lets its notifier go too.
    s.pages.unwatch(3);
    EXPECT_FALSE(s.pages.notifier(3).peek());
}

TEST(MushafPageService, SettlingLoadsTheNeighboursFirst) {
    struct Case {
        int page;
        QList<int> expected;
    };
    // Up to two pages on each side load in ascending order, then the settled page itself. Page 1
    // has no lower neighbours and page 604 no higher ones, so their lists are shorter.
    for (const Case& c : {Case{1, {2, 3, 1}}, Case{604, {602, 603, 604}}, Case{100, {98, 99, 101, 102, 100}}}) {
        Pages s;
        s.pages.onPageSettled(c.page);
        drain();
        EXPECT_EQ(s.db.linesAsked, c.expected) << c.page;
    }
}

TEST(MushafPageService, AFailedLoadReachesTheCallerAndIsRetried) {
    Pages s;
    s.db.fail = true;
    EXPECT_THROW(testing_support::runTask(s.pages.getPage(7)), std::runtime_error);
    s.db.fail = false;
    // The failure must not stay behind as a cached result or a pending load, or this second
    // request would fail as well.
    EXPECT_TRUE(testing_support::runTask(s.pages.getPage(7)));
}

TEST(MushafPageService, ClosingWhileLoadsRunGivesTheCallersAnErrorAndTouchesNothing) {
    // Built by hand instead of with Pages, because the service has to be destroyed while the
    // database, repository and colours it uses are still there.
    ScriptedDatabase db;
    MushafRepository repository{&db};
    testing_support::MemoryStorageProvider storage;
    MushafColorConfigService colors{&storage, [] { return false; }};
    auto pages = std::make_unique<MushafPageService>(&repository, &colors, nullptr);
    pages->onInit();
    auto page = pages->getPage(4);
    auto chapters = pages->chapters();
    // Both tasks are suspended in a query at this point. The page request must then end with an
    // error, while the chapters request must still finish normally.
    pages.reset();
    EXPECT_THROW(testing_support::runTask(std::move(page)), std::runtime_error);
    EXPECT_NO_THROW(testing_support::runTask(std::move(chapters)));
    // Lets whatever is still queued resume after the service is gone, so that late work runs
    // inside this test.
    drain();
}
