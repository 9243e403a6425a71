// Page fonts: loaded once each, shared in-flight loads, readiness, missing assets.

#include "app/data/services/mushaf_font.service.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include "test_dirs.h"

using namespace app;

namespace {

// Reads the shipped page fonts and counts the reads; pages above 700 have no asset.
class CountingSource final : public MushafFontSource {
public:
    // Atomic because a load may run on a pool thread while the test thread reads the count.
    std::atomic<int> reads = 0;
    QString typeName() const override { return "CountingSource"; }
    std::optional<QByteArray> load(int page) override {
        // Counted before anything can fail, so failed attempts show up in the count too.
        ++reads;
        if (page > 700) throw std::runtime_error("no such asset");
        QFile f(testdirs::data() + "/" + AssetFontSource::assetKey(page));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    }
};

// Holds each read until the test lets it go.
class HeldSource final : public MushafFontSource {
public:
    // The gate is shared between the test and the source, so it stays valid whichever of them goes
    // first.
    explicit HeldSource(std::shared_ptr<QSemaphore> gate) : gate_(std::move(gate)) {}
    QString typeName() const override { return "HeldSource"; }
    std::optional<QByteArray> load(int page) override {
        // Blocks the reading thread until the test releases the semaphore; one release lets one
        // read through.
        gate_->acquire();
        QFile f(testdirs::data() + "/" + AssetFontSource::assetKey(page));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    }

private:
    std::shared_ptr<QSemaphore> gate_;
};

}  // namespace

TEST(MushafFontService, FamiliesAndAssets) {
    EXPECT_EQ(MushafFontService::familyFor(7), "v4p7");
    EXPECT_EQ(MushafFontService::familyFor(604), "v4p604");
    EXPECT_EQ(AssetFontSource::assetKey(12), "assets/fonts/qpc-v4/p12.ttf");
}

TEST(MushafFontService, ConcurrentLoadsShareOneReadAndReadinessTurnsTrueOnce) {
    // The service owns the source. The raw pointer is kept only to read the count and is valid as
    // long as the service lives.
    auto* source = new CountingSource;
    MushafFontService fonts{std::unique_ptr<MushafFontSource>(source)};
    auto& ready = fonts.readiness(5);
    EXPECT_FALSE(ready.peek());
    int flips = 0;
    QObject::connect(&ready, &platform::RxBase::changed, [&] { ++flips; });
    auto both = [](MushafFontService& f) -> QCoro::Task<> {
        // A QCoro task starts running when it is called, so the second load begins while the first
        // is still in flight. Awaiting the first before starting the second would only test the
        // already loaded case.
        auto a = f.ensureLoaded(5);
        auto b = f.ensureLoaded(5);
        co_await std::move(a);
        co_await std::move(b);
    };
    testing_support::runTask(both(fonts));
    EXPECT_EQ(source->reads, 1);
    EXPECT_TRUE(fonts.isReady(5));
    EXPECT_TRUE(fonts.rawFont(5).isValid());
    EXPECT_EQ(flips, 1);
    testing_support::runTask(fonts.ensureLoaded(5));
    EXPECT_EQ(source->reads, 1) << "a loaded family completes at once";
    EXPECT_TRUE(fonts.readiness(5).peek());
}

TEST(MushafFontService, AMissingAssetStaysUnloadedAndIsTriedAgain) {
    auto* source = new CountingSource;
    MushafFontService fonts{std::unique_ptr<MushafFontSource>(source)};
    // The source throws for this page, yet the wait ends normally. The failure is not remembered,
    // so the second call reads again and the count reaches 2.
    testing_support::runTask(fonts.ensureLoaded(900));
    EXPECT_FALSE(fonts.isReady(900));
    testing_support::runTask(fonts.ensureLoaded(900));
    EXPECT_EQ(source->reads, 2);
    EXPECT_FALSE(fonts.loadNow(901));
}

TEST(MushafFontService, SettlingWarmsTwoPagesEachSide) {
    auto* source = new CountingSource;
    MushafFontService fonts{std::unique_ptr<MushafFontSource>(source)};
    // Two pages each side of 2 would be 0 to 4, but page 0 does not exist. Four reads in all show
    // that it was not tried.
    fonts.onPageSettled(2);
    // Joining the loads started by settling reads nothing more.
    for (int p = 1; p <= 4; ++p) testing_support::runTask(fonts.ensureLoaded(p));
    for (int p = 1; p <= 4; ++p) EXPECT_TRUE(fonts.isReady(p)) << p;
    EXPECT_FALSE(fonts.isReady(5));
    EXPECT_EQ(source->reads, 4);
}

TEST(MushafFontService, KeepsOnlyTheRecentFontsAndReadsALeftOneAgain) {
    auto* source = new CountingSource;
    MushafFontService fonts{std::unique_ptr<MushafFontSource>(source)};
    // Eight more than the limit, so pages 1 to 8 are let go and page 9 is the oldest one kept.
    const int read = MushafFontService::kKeptFonts + 8;
    for (int p = 1; p <= read; ++p) ASSERT_TRUE(fonts.loadNow(p)) << p;
    EXPECT_EQ(fonts.loadedCount(), MushafFontService::kKeptFonts);
    for (int p = 1; p <= read; ++p) {
        const bool recent = p > read - MushafFontService::kKeptFonts;
        EXPECT_EQ(fonts.isReady(p), recent) << p;
        // Readiness goes back to false when a font is let go, so anyone watching it learns that
        // the page needs loading again.
        EXPECT_EQ(fonts.readiness(p).peek(), recent) << p;
        EXPECT_EQ(fonts.rawFont(p).isValid(), recent) << p;
    }
    // A font used again is the most recent: the oldest other one goes instead.
    const int oldest = read - MushafFontService::kKeptFonts + 1;
    // The font is still held, so this reads nothing and only makes page 9 the most recent. Loading
    // page 1 then pushes out page 10.
    EXPECT_TRUE(fonts.loadNow(oldest));
    EXPECT_EQ(source->reads, read);
    testing_support::runTask(fonts.ensureLoaded(1));
    EXPECT_TRUE(fonts.isReady(1));
    EXPECT_EQ(source->reads, read + 1) << "a font let go is read again";
    EXPECT_TRUE(fonts.isReady(oldest));
    EXPECT_FALSE(fonts.isReady(oldest + 1));
}

TEST(MushafFontService, TheSettledPageAndItsNeighboursStay) {
    auto* source = new CountingSource;
    MushafFontService fonts{std::unique_ptr<MushafFontSource>(source)};
    fonts.onPageSettled(300);
    for (int p = 298; p <= 302; ++p) testing_support::runTask(fonts.ensureLoaded(p));
    // Enough loads to push out the settled pages several times over if only recent use counted.
    // They stay, and still count towards the limit.
    for (int p = 1; p <= 3 * MushafFontService::kKeptFonts; ++p) fonts.loadNow(p);
    EXPECT_EQ(fonts.loadedCount(), MushafFontService::kKeptFonts);
    for (int p = 298; p <= 302; ++p) EXPECT_TRUE(fonts.isReady(p)) << p;
    EXPECT_TRUE(fonts.isReady(3 * MushafFontService::kKeptFonts));
}

TEST(MushafFontService, AServiceGoneBeforeItsReadEndsIsLeftAlone) {
    auto gate = std::make_shared<QSemaphore>();
    bool ended = false;
    {
        auto fonts = std::make_unique<MushafFontService>(std::make_unique<HeldSource>(gate));
        // The lambda captures nothing and takes the flag by pointer, because the coroutine goes on
        // after the lambda itself has gone out of scope.
        auto wait = [](MushafFontService& f, bool* done) -> QCoro::Task<> {
            co_await f.ensureLoaded(5);
            *done = true;
        };
        wait(*fonts, &ended);
        // The service goes while the gate is still closed, so its read cannot have ended yet.
        fonts.reset();
    }
    // The release has to come before waitForDone, which would otherwise wait forever for the
    // blocked read.
    gate->release();
    QThreadPool::globalInstance()->waitForDone();
    // The waiting coroutine is resumed through the event loop; the bound of 20 rounds turns a lost
    // wake-up into a failure, not a hang.
    for (int i = 0; i < 20 && !ended; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(ended) << "the wait ends without the service";
}

// The child: started by the test below; quits with a finished read not yet taken.
TEST(MushafFontServiceChild, QuitsWithAReadPending) {
    if (!qEnvironmentVariableIsSet("TAVREL_FONT_CHILD")) GTEST_SKIP() << "child process only";
    // Never deleted, so the service still exists while the application shuts down.
    static auto* fonts = new MushafFontService(std::make_unique<CountingSource>());
    fonts->ensureLoaded(5);
    // Waits for the read without running the event loop, so its result is still waiting to be
    // taken at exit.
    QThreadPool::globalInstance()->waitForDone();
}

TEST(MushafFontService, AnApplicationQuittingWhileAFontIsReadEnds) {
    // A process cannot report its own hang at exit, so a child runs the case. The checks tell
    // apart a child that did not start, one that did not end and one that failed.
    const auto run = testing_support::runChildTest("TAVREL_FONT_CHILD", QStringLiteral("MushafFontServiceChild.QuitsWithAReadPending"));
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "the application hung on its way out";
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}
