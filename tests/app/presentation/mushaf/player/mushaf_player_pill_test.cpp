// The player pill over the recitation player with the scripted player: what each playback state
// shows, playing from the reader's page with the verse and word marked, pause, steps, speeds,
// the way back to the recited verse, the reciter's name once the list arrives, and the widening
// on the virtual clock (at once under reduced motion).
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "tests/app/presentation/mushaf/player/player_fixture.h"
#include "tests/support/semantics_audit.h"

#include <QAbstractButton>
#include <QTest>

using namespace app;
using namespace audio_testing;
using namespace player_testing;

namespace {

// Checks the pill from two sides. Some tests write the service's state and the follow flag
// directly and read back slots, controls and widths; others click the pill and let the service and
// the scripted player run. Both the pill and the tests look at the same service, highlight and
// selection, which come from PlayerTest, so a change on one side shows on the other after a pump.
// The service has to be registered before makePill(), as a pill built without it stays hidden.
// Tests that depend on reciters' names or on real playback also wait for the list first.
class PillTest : public PlayerTest {
protected:
    MushafPlayerPill& makePill() {
        pill = std::make_unique<MushafPlayerPill>();
        pill->resize(480, 120);
        pill->show();
        pump();
        return *pill;
    }
    // The reciters' list comes from a worker, and the pill's name and play wait for it; on a busy
    // machine that can take longer than a few frames.
    bool waitForReciters() {
        return waitFor([&] { return !service().recitations.peek().empty(); });
    }
    void TearDown() override {
        // The pill goes first, while the service it shows is still there; the base fixture is
        // taken down after it.
        pill.reset();
        PlayerTest::TearDown();
    }
    std::unique_ptr<MushafPlayerPill> pill;
};

}  // namespace

TEST_F(PillTest, EachStateShowsItsSlotsCircleAndChip) {
    // With reduced motion the slots change at once, so a single pump() after each state change is
    // enough to read the final look.
    AppTheme::instance().reduceMotion = true;
    registerReader();
    makePill();
    // Idle and error share the collapsed look and never offer the chip. The other five are
    // expanded, and of these only playing and paused let the circle be tapped; the three that wait
    // for something (loading, seeking, switching) disable it.
    const struct {
        MushafAudioState state;
        const char* start;
        const char* end;
        bool circleTaps;
        bool chipWhenNotFollowing;
    } cases[] = {
        {MushafAudioState::idle, "start-collapsed", "end-collapsed", true, false},
        {MushafAudioState::loadingChapter, "start-expanded", "end-expanded", false, true},
        {MushafAudioState::playing, "start-expanded", "end-expanded", true, true},
        {MushafAudioState::paused, "start-expanded", "end-expanded", true, true},
        {MushafAudioState::seekingLoop, "start-expanded", "end-expanded", false, true},
        {MushafAudioState::switchingChapter, "start-expanded", "end-expanded", false, true},
        {MushafAudioState::error, "start-collapsed", "end-collapsed", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        // The previous round left this false. Without setting it back, the chip would already show
        // in the expanded states and the check for a hidden chip below would fail.
        highlight->followPlayback = true;
        service().state = c.state;
        pump();
        EXPECT_EQ(pill->startSlotKey(), QLatin1String(c.start));
        EXPECT_EQ(pill->endSlotKey(), QLatin1String(c.end));
        EXPECT_EQ(pill->playCircle()->isEnabled(), c.circleTaps);
        EXPECT_FALSE(pill->resumeChipShown());
        // The expanded look is taken from the expected slot key, not from the pill. control()
        // gives null for a control that is not there, so stop and options must exist exactly when
        // the reciter button does not.
        const bool active = QLatin1String(c.start) == QLatin1String("start-expanded");
        EXPECT_EQ(pill->control("mushaf.player.stop") != nullptr, active);
        EXPECT_EQ(pill->control("mushaf.player.options") != nullptr, active);
        EXPECT_EQ(pill->control("mushaf.player.reciter") != nullptr, !active);
        highlight->followPlayback = false;
        pump();
        EXPECT_EQ(pill->resumeChipShown(), c.chipWhenNotFollowing);
    }
    // The loop ends in the error state; going back to idle checks that the circle reads as play
    // again and no stop control stays behind.
    service().state = MushafAudioState::idle;
    pump();
    EXPECT_EQ(pill->playCircle()->accessibleName(), QStringLiteral("تشغيل"));
    EXPECT_EQ(pill->control("mushaf.player.stop"), nullptr);
}

TEST_F(PillTest, AScreenReaderNamesEveryControlInEachState) {
    AppTheme::instance().reduceMotion = true;
    registerReader();
    makePill();
    for (const MushafAudioState state : {MushafAudioState::idle, MushafAudioState::playing, MushafAudioState::paused,
                                         MushafAudioState::error}) {
        // Not following brings out the resume chip in the playing and paused states, so the audit
        // also covers that control; the label's " away" suffix tells the two runs apart.
        for (const bool following : {true, false}) {
            highlight->followPlayback = following;
            service().state = state;
            pump();
            testing_support::expectReadableScreen(
                pill.get(), QStringLiteral("player pill state %1%2").arg(int(state)).arg(following ? "" : " away"));
        }
    }
    service().state = MushafAudioState::idle;
    pump();
}

TEST_F(PillTest, PlaysFromTheReadersPageMarksTheWordPausesAndSteps) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    makePill();
    ASSERT_TRUE(waitForReciters());

    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    // Loading: the ring shows and the circle takes no tap; the controls are there already.
    ASSERT_TRUE(waitFor([&] { return service().state.peek() != MushafAudioState::idle; }, 10000));
    // Loading may already be over when the wait returns, so these checks run only if the state is
    // still caught.
    if (service().state.peek() == MushafAudioState::loadingChapter) {
        EXPECT_FALSE(pill->playCircle()->isEnabled());
        EXPECT_EQ(pill->startSlotKey(), QStringLiteral("start-expanded"));
    }
    ASSERT_TRUE(waitState(MushafAudioState::playing, 10000));
    ASSERT_TRUE(waitFor([&] { return selection->audioWord().peek().has_value(); }, 5000));
    // The key is surah:verse:word. The closing colon matters: without it a word of verse 1:10
    // would match as well.
    EXPECT_TRUE(selection->audioWord().peek()->startsWith(QStringLiteral("1:1:")));
    EXPECT_EQ(service().playingVerse.peek(), QStringLiteral("1:1"));
    EXPECT_EQ(pill->playCircle()->accessibleName(), QStringLiteral("إيقاف مؤقت"));
    // Lets the widening finish, so that the step controls of the expanded pill are in place before
    // they are clicked.
    settle();
    ASSERT_TRUE(pill->control("mushaf.player.next"));

    QTest::mouseClick(pill->control("mushaf.player.next"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return service().playingVerse.peek() == QStringLiteral("1:2"); }, 5000));
    QTest::mouseClick(pill->control("mushaf.player.previous"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return service().playingVerse.peek() == QStringLiteral("1:1"); }, 5000));

    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitState(MushafAudioState::paused, 3000));
    EXPECT_EQ(pill->playCircle()->accessibleName(), QStringLiteral("تشغيل"));
    // Taken once the state is paused and compared exactly: a further second of settling must not
    // move the position at all.
    const qint64 at = player->position();
    settle(1000);
    EXPECT_EQ(player->position(), at) << "paused audio stands still";
    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitState(MushafAudioState::playing, 3000));

    QTest::mouseClick(pill->control("mushaf.player.stop"), Qt::LeftButton);
    ASSERT_TRUE(waitState(MushafAudioState::idle, 3000));
    settle();
    EXPECT_EQ(pill->startSlotKey(), QStringLiteral("start-collapsed"));
    EXPECT_EQ(selection->audioWord().peek(), std::nullopt);
}

TEST_F(PillTest, TheSpeedChipCyclesThroughTheFourSpeeds) {
    AppTheme::instance().reduceMotion = true;
    registerReader();
    makePill();
    service().state = MushafAudioState::paused;
    pump();
    ASSERT_EQ(pill->speedLabel(), QStringLiteral("1x"));
    // Starting from 1x, the chip goes up to 1.5x, wraps to the slowest speed and is back at 1x
    // after the fourth click.
    const QStringList expected{"1.25x", "1.5x", "0.75x", "1x"};
    for (const QString& label : expected) {
        QTest::mouseClick(pill->control("mushaf.player.speed"), Qt::LeftButton);
        pump();
        EXPECT_EQ(pill->speedLabel(), label);
    }
    EXPECT_DOUBLE_EQ(service().speed.peek(), 1.0);
    // The speed is stored as text. A setting that was never written would convert to 0 and fail
    // here, so this also proves that the clicks were saved.
    EXPECT_EQ(storage.getString(QStringLiteral("playback_speed")).value_or(QString()).toDouble(), 1.0);
}

TEST_F(PillTest, AfterATurnByHandTheChipLeadsBackToTheRecitedVerse) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    makePill();
    ASSERT_TRUE(waitForReciters());
    QTest::mouseClick(pill->playCircle(), Qt::LeftButton);
    ASSERT_TRUE(waitState(MushafAudioState::playing, 10000));
    settle();
    EXPECT_FALSE(pill->resumeChipShown());
    highlight->followPlayback = false;  // what a page turn by the user does
    pump();
    // The chip is checked after settling, both when it appears here and when it goes below, while
    // the flag itself is read right after the click.
    settle();
    ASSERT_TRUE(pill->resumeChipShown());
    QTest::mouseClick(pill->control("mushaf.player.resume"), Qt::LeftButton);
    pump();
    EXPECT_TRUE(highlight->followPlayback.peek());
    settle();
    EXPECT_FALSE(pill->resumeChipShown());
}

TEST_F(PillTest, AServiceReciterIsNamedOnceTheListHasLoaded) {
    select(QStringLiteral("qf:900"));
    // The pill before the reader's controllers: the list has not been asked for yet.
    auto& r = platform::Registry::instance();
    // Only the service is registered, without registerReader(), so the pill can exist while the
    // list is still empty and has no name to give for qf:900.
    r.put<MushafAudioService>(borrowed(&service()));
    makePill();
    EXPECT_EQ(pill->reciterLabel(), QStringLiteral("اختر القارئ"));
    testing_support::runTask(service().loadRecitations());
    pump();
    EXPECT_EQ(pill->reciterLabel(), QStringLiteral("Zed Reciter"));

    // With no reciter chosen the prompt returns, although the list is loaded by now.
    service().selectedReciter = std::nullopt;
    pump();
    EXPECT_EQ(pill->reciterLabel(), QStringLiteral("اختر القارئ"));
}

TEST_F(PillTest, WideningRunsOnTheClockAndAtOnceUnderReducedMotion) {
    registerReader();
    makePill();
    // The compact pill is measured once it has grown to hold the reciter's name.
    ASSERT_TRUE(waitForReciters());
    settle();
    const int compact = pill->drawnWidth();
    service().state = MushafAudioState::paused;
    pump();
    settle(800);
    const int wide = pill->drawnWidth();
    EXPECT_GT(wide, compact);

    // Folding back: the old controls fade out first, then the glass narrows frame by frame.
    service().state = MushafAudioState::idle;
    pump();
    bool between = false;
    // Fifty steps of 16 ms cover the whole fold. The flag is set only by a width strictly between
    // the two ends, so a pill that jumped straight to compact would fail.
    for (int t = 0; t < 800; t += 16) {
        clock.advance(16);
        pump();
        between = between || (pill->drawnWidth() < wide && pill->drawnWidth() > compact);
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(pill->drawnWidth(), compact);

    AppTheme::instance().reduceMotion = true;
    service().state = MushafAudioState::playing;
    pump();
    // Read after one pump with no time advanced: this must already be the final width, which the
    // settling below confirms by leaving it unchanged.
    const int now = pill->drawnWidth();
    EXPECT_GT(now, compact);
    EXPECT_EQ(pill->startSlotKey(), QStringLiteral("start-expanded"));
    settle();
    EXPECT_EQ(pill->drawnWidth(), now) << "nothing left to animate";
}

TEST_F(PillTest, WithoutTheAudioServiceThereIsNoPill) {
    QWidget area;
    // The area owns the pill and deletes it. Showing a parent normally shows its children too, so
    // the pill has to keep itself hidden when no service is registered.
    auto* lone = new MushafPlayerPill(&area);
    area.show();
    pump();
    EXPECT_FALSE(lone->isVisible());
}
