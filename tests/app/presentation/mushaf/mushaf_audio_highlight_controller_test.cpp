// The reader's audio highlights and following, over the recitation player with the scripted
// player and a stand-in for the reader's page controller.
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "tests/app/data/audio/audio_service_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include <QList>
#include <QScopeGuard>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>

using namespace app;
using namespace audio_testing;

namespace {

// The reader's page as the highlight controller sees it: a user turn or an audio jump.
class StandInReader final : public MushafAudioFollowReader {
public:
    platform::Rx<int> page = 1;
    bool byUser = false;
    // Two pages a screen: the pager reports a spread by its right (odd) page.
    bool spread = false;
    // Holds the targets as they were asked for, before any spread rounding, so a test can tell one
    // request from several and a target from the page reported afterwards.
    QList<int> jumps;

    platform::Rx<int>& currentPage() override { return page; }
    bool lastPageChangeByUser() const override { return byUser; }
    // (p - 1) / 2 numbers the spreads: pages 1 and 2 give 0, pages 9 and 10 give 4. Two pages are
    // on screen together when their numbers match.
    bool showsPage(int p) override { return spread ? (p - 1) / 2 == (page.peek() - 1) / 2 : p == page.peek(); }
    QCoro::Task<> jumpToPageForAudio(int target) override {
        jumps << target;
        // Cleared before page is assigned: the highlight controller reacts during the assignment
        // and would otherwise take an audio jump after a user turn for another user turn.
        byUser = false;
        // In a spread an even target lands on the odd page before it: 2 - 3 % 2 is 1, while 9 - 10
        // % 2 stays 9.
        page = spread ? target - (target + 1) % 2 : target;
        co_return;
    }
    void userTurnsTo(int target) {
        // Set before page for the same reason as in the jump: the origin has to be right when the
        // change is noticed.
        byUser = true;
        page = target;
    }
};

// The reader's own controller, its audio jumps counted on their way to it.
class CountedReader final : public MushafAudioFollowReader {
public:
    explicit CountedReader(MushafController& reader) : real(reader) {}
    MushafController& real;
    QList<int> jumps;

    platform::Rx<int>& currentPage() override { return real.currentPage(); }
    bool lastPageChangeByUser() const override { return real.lastPageChangeByUser(); }
    bool showsPage(int p) override { return real.showsPage(p); }
    QCoro::Task<> jumpToPageForAudio(int target) override {
        // Counted before the real reader is asked, so a jump that is still under way is already in
        // the list.
        jumps << target;
        auto jump = real.jumpToPageForAudio(target);
        co_await std::move(jump);
    }
};

// The Quran database with its verse-to-page reads held until the test lets them through; other
// reads pass at once.
class HeldPageMapDatabase final : public DatabaseProvider {
public:
    // The wrapped provider is not owned and must outlive this one. The gate is single-shot, so one
    // release gives one timeout.
    explicit HeldPageMapDatabase(DatabaseProvider* real) : real_(real) { gate.setSingleShot(true); }
    QCoro::Task<QList<DbRow>> getTableData(QString table, TableQuery query) override {
        auto reading = real_->getTableData(std::move(table), std::move(query));
        co_return co_await std::move(reading);
    }
    QCoro::Task<QList<DbRow>> rawQuery(QString sql, QVariantList arguments) override {
        // Reads are picked out by their SQL text. The released test matters for reads that come
        // after the release: the timeout may have fired already, and they would wait for one that
        // never comes.
        if (sql.contains(QLatin1String("FROM verse")) && !released) {
            // Counts the reads that were ever held; it does not go down when they are let through.
            ++held;
            auto waiting = qCoro(&gate, &QTimer::timeout);
            co_await std::move(waiting);
        }
        auto reading = real_->rawQuery(std::move(sql), std::move(arguments));
        co_return co_await std::move(reading);
    }
    QCoro::Task<> runOnDatabase(std::function<void(platform::sql::Database&)> fn) override {
        auto running = real_->runOnDatabase(std::move(fn));
        co_await std::move(running);
    }
    void release() {
        // Set before the timer starts, so a read arriving between here and the timeout passes
        // straight through. The zero timer fires from the event loop, so held reads resume after
        // release() has returned.
        released = true;
        gate.start(0);
    }
    int held = 0;
    bool released = false;

private:
    DatabaseProvider* real_;
    QTimer gate;
};

class HighlightTest : public AudioServiceTest {
protected:
    // The words lit, each once, while the recitation runs up to verseKey.
    QStringList wordsLitUntil(const QString& verseKey) {
        QStringList words;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a list.
        EXPECT_TRUE(runUntil(clock, [&] {
            // The word is noted before the verse is checked, so a word of verseKey itself can be
            // the last entry.
            if (const auto& w = service().playingWord.peek(); w && !words.contains(w->wordKey)) words << w->wordKey;
            return service().playingVerse.peek() == verseKey;
        }, 60000));
        return words;
    }
    void makeController() {
        // The controller gets plain addresses of the reader and the two marks, which the fixture
        // owns.
        controller = std::make_unique<MushafAudioHighlightController>(&service(), &pages, &reader,
                                                                      MushafAudioMarks{&verseMark, &wordMark});
        controller->onInit();
    }
    void TearDown() override {
        // The controller is null in tests that build their own or drop it early.
        if (controller) controller->closeNow();
    }

    // The reader and the marks are declared before the controller that points at them. Members are
    // destroyed in reverse order, so the controller goes first.
    StandInReader reader;
    platform::Rx<std::optional<QString>> verseMark;
    platform::Rx<std::optional<QString>> wordMark;
    std::unique_ptr<MushafAudioHighlightController> controller;
};

}  // namespace

TEST_F(HighlightTest, AReciterWithWordTimingLightsTheWordAndOtherReciterTheVerse) {
    const struct {
        // word tells which of the two marks the reciter should set; the other has to stay empty.
        const char* reciter;
        bool word;
    } cases[] = {{"qf:7", true}, {"everyayah:Husary_128kbps", false}, {"mp3quran:123", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reciter);
        // The controller of the previous pass reads the service, so it goes before audio is reset
        // and the next reciter is selected.
        controller.reset();
        audio.reset();
        select(QString::fromLatin1(c.reciter));
        makeController();
        testing_support::runTask(service().playAyah("114:2"));
        // Only a reciter with word timing is waited on for a word; for the others wordMark stays
        // empty and the wait would run out.
        ASSERT_TRUE(runUntil(clock, [&] { return service().playingVerse.peek() == QStringLiteral("114:2") &&
                                                 (!c.word || wordMark.peek()); }, 5000));
        if (c.word) {
            EXPECT_EQ(verseMark.peek(), std::nullopt);
            // The closing colon keeps the match to verse 2; without it a key of 114:20 would pass
            // as well.
            EXPECT_TRUE(wordMark.peek()->startsWith("114:2:"));
        } else {
            EXPECT_EQ(verseMark.peek(), QStringLiteral("114:2"));
            EXPECT_EQ(wordMark.peek(), std::nullopt);
        }
        testing_support::runTask(service().stop());
        EXPECT_EQ(verseMark.peek(), std::nullopt);
        EXPECT_EQ(wordMark.peek(), std::nullopt);
    }
}

TEST_F(HighlightTest, TheReaderFollowsUntilTheUserTurnsAwayAndFollowsAgainWhenAsked) {
    select("qf:7");
    makeController();
    // Lets the page map read started by onInit run before the recitation begins.
    pump();
    testing_support::runTask(service().playAyah("2:1"));
    ASSERT_TRUE(runUntil(clock, [&] { return reader.page.peek() == 2; }, 5000));
    EXPECT_EQ(reader.jumps, QList<int>{2});
    EXPECT_TRUE(controller->followPlayback.peek()) << "a jump of the recitation is not a user turn";

    reader.userTurnsTo(10);
    // Checked without pumping: following has to drop during the page change itself.
    EXPECT_FALSE(controller->followPlayback.peek());
    // The word mark follows the position, which may come after the verse changed: both waited for.
    ASSERT_TRUE(runUntil(clock, [&] {
        return service().playingVerse.peek() == QStringLiteral("2:2") && wordMark.peek() && wordMark.peek()->startsWith("2:2:");
    }, 10000)) << "the highlights go on";
    EXPECT_EQ(reader.page.peek(), 10) << "the reader stays where the user went";

    // No new verse is needed for the jump: 2:2 is already playing, and resuming alone brings the
    // reader from page 10 back to page 2.
    controller->resumeFollow();
    pump();
    EXPECT_EQ(reader.page.peek(), 2);

    reader.userTurnsTo(20);
    EXPECT_FALSE(controller->followPlayback.peek());
    testing_support::runTask(service().playAyah("1:1"));
    EXPECT_TRUE(controller->followPlayback.peek()) << "a new request follows again";
    ASSERT_TRUE(runUntil(clock, [&] { return reader.page.peek() == 1; }, 5000));

    testing_support::runTask(service().stop());
    reader.userTurnsTo(30);
    EXPECT_TRUE(controller->followPlayback.peek()) << "turning pages while nothing plays changes nothing";
}

TEST_F(HighlightTest, NothingIsFollowedBeforeThePageMapArrivesAndThenTheReaderJumpsAtOnce) {
    // The held provider gets its own repository and page service, so the map that pages may have
    // loaded cannot reach this controller.
    HeldPageMapDatabase held(provider);
    MushafRepository heldRepository(&held);
    MushafPageService heldPages(&heldRepository, &colors, &fonts);
    // The controller goes before the page service it reads.
    const auto dropController = qScopeGuard([&] {
        // The guard also runs when an assertion ends the test before the controller is made, hence
        // the null check. Resetting it leaves TearDown nothing to close.
        if (controller) controller->closeNow();
        controller.reset();
    });
    select("qf:7");
    testing_support::runTask(service().playAyah("2:1"));
    // A word must be playing before the controller exists: the test is about joining a recitation
    // under way, and firstWord below reads the value without a check.
    ASSERT_TRUE(runUntil(clock, [&] { return service().playingWord.peek().has_value(); }, 5000));
    controller = std::make_unique<MushafAudioHighlightController>(&service(), &heldPages, &reader,
                                                                  MushafAudioMarks{&verseMark, &wordMark});
    controller->onInit();
    // Waiting for the read to reach the gate shows that the map was really asked for; otherwise
    // the empty jump list below would prove little.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held.held == 1; }, 5000));
    // Words go on being lit while the map is held; none of them moves the reader.
    const QString firstWord = service().playingWord.peek()->wordKey;
    ASSERT_TRUE(runUntil(clock, [&] { return service().playingWord.peek() && service().playingWord.peek()->wordKey != firstWord; }, 5000));
    EXPECT_TRUE(reader.jumps.isEmpty());
    held.release();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !reader.jumps.isEmpty(); }, 5000));
    // One jump, although more than one word went by while the map was held: missed words are not
    // replayed.
    EXPECT_EQ(reader.jumps, QList<int>{2});
}

TEST_F(HighlightTest, InASpreadTheRecitationOnTheLeftPageJumpsOnceNotAtEveryWord) {
    reader.spread = true;
    // The start has to be another spread than the target's: page 9 gives 4 and page 2 gives 0, so
    // a jump is due.
    reader.page = 9;  // the spread of pages 9 and 10
    select("qf:7");
    makeController();
    pump();
    // 2:1 stands on page 2, the left page of the first spread, which reports page 1.
    testing_support::runTask(service().playAyah("2:1"));
    ASSERT_TRUE(runUntil(clock, [&] { return !reader.jumps.isEmpty(); }, 5000));
    EXPECT_EQ(reader.page.peek(), 1);
    // Several words must have been lit, or a single jump would say nothing about jumping at every
    // word.
    EXPECT_GT(wordsLitUntil(QStringLiteral("2:3")).size(), 2);
    // The request names page 2 while the reader reports 1. Comparing those two numbers would ask
    // for a jump at each word; showsPage(2) is true for the spread and stops that.
    EXPECT_EQ(reader.jumps, QList<int>{2});
    testing_support::runTask(service().stop());
}

TEST_F(HighlightTest, TheReadersOwnSpreadFollowsTheRecitationOnItsLeftPageWithOneJump) {
    mushaf_testing::ShippedMushaf::instance();  // the page views' fonts and pages
    auto real = std::make_shared<MushafController>(&pages, &quran, QVariant::fromValue(MushafScreenArgs{.target = PageTarget{9}}));
    platform::Registry::instance().put(real);
    // Declared before the view and the follower, so it runs after both are destroyed; real still
    // keeps the controller alive at that point.
    const auto unregister = qScopeGuard([] { platform::Registry::instance().remove<MushafController>({}, true); });
    MushafSelectionController selection;
    PageModeView view(real.get(), selection.overlayInputs());
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(1400, 900);
    view.setReadingLayout({MushafPageArrangement::spread, QSizeF(1400, 900), 0, 0});
    view.show();
    const auto shown = [&](int page) {
        // A page may have no slot, so the pointer is tested before its visibility.
        MushafPageSlot* slot = view.slotFor(page);
        return slot && slot->isVisible();
    };
    ASSERT_TRUE(runUntil(clock, [&] { return shown(9) && shown(10); }, 5000));
    EXPECT_EQ(view.pageStep(), 2);
    EXPECT_TRUE(real->showsPage(9));
    EXPECT_TRUE(real->showsPage(10));
    EXPECT_FALSE(real->showsPage(11));

    CountedReader reader(*real);
    select("qf:7");
    auto follower = std::make_unique<MushafAudioHighlightController>(&service(), &pages, &reader,
                                                                     MushafAudioMarks{&verseMark, &wordMark});
    follower->onInit();
    pump();
    // 2:1 stands on page 2, the left page of the first spread.
    testing_support::runTask(service().playAyah("2:1"));
    // The jump is counted before the view has moved, so the pages on screen are waited for as
    // well.
    ASSERT_TRUE(runUntil(clock, [&] { return shown(1) && shown(2) && !reader.jumps.isEmpty(); }, 10000));
    EXPECT_GT(wordsLitUntil(QStringLiteral("2:3")).size(), 2);
    EXPECT_EQ(reader.jumps, QList<int>{2});
    EXPECT_TRUE(real->showsPage(1));
    EXPECT_TRUE(real->showsPage(2));
    testing_support::runTask(service().stop());
    // The follower is a local and not the fixture's controller, so TearDown does not close it.
    follower->onClose();
}
