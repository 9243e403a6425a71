// The round views' own rules: pop-ups and their praise words on the virtual clock, the best-score
// line, the message line's choice, the progress fraction, the shake, the found-roots strip, and
// the sizes of the anagram board and the letter wheel.
#include "app/presentation/games/anagram/widgets/anagram_board.h"
#include "app/presentation/games/circle/widgets/letter_wheel.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/round_stage.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace app;

namespace {

const ArcadePalette kPalette{QColor::fromRgba(0xFF9D8CFF), QColor::fromRgba(0xFF6C4FE0), QColor::fromRgba(0xFF7C5CFF)};

// Moves the clock in frames of 16 ms and rounds up to a whole frame: 500 takes 32 frames and so
// passes 512 ms, while 480 is exactly 30.
void step(platform::VirtualClock& clock, qint64 ms) {
    for (qint64 t = 0; t < ms; t += 16) {
        clock.advance(16);
        QCoreApplication::processEvents();
    }
}

}  // namespace

// Pop-ups are started in two groups to show that each one's life is counted from its own start.
TEST(ScorePopups, PraiseWordsCycleAndEachPopupLivesItsAnimation) {
    platform::VirtualClock clock;
    platform::ScopedClock guard(clock);
    ScorePopupHost host;
    // The sixth word repeats the first, so the list has five words and starts over after them.
    const QStringList expected = {"رائع!", "ممتاز!", "أحسنت!", "جميل!", "مذهل!", "رائع!"};
    for (int i = 0; i < 6; ++i) host.show(10 + i);
    ASSERT_EQ(host.live().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(host.live().at(i).word, expected.at(i));
        EXPECT_EQ(host.live().at(i).points, 10 + i);
    }
    step(clock, 500);
    host.show(30);
    // The first group is now 512 + 480 = 992 ms old and past its life, while the later one has
    // lived 480 ms.
    step(clock, 480);
    // The first six are gone after 950 ms; the later one still rises.
    ASSERT_EQ(host.live().size(), 1);
    EXPECT_EQ(host.live().first().points, 30);
    // Another 38 frames add 608 ms, which brings the later pop-up to 1088 ms and past its end.
    step(clock, 600);
    EXPECT_TRUE(host.live().isEmpty());
    EXPECT_DOUBLE_EQ(ScorePopupHost::riseAt(0), 4);
    EXPECT_DOUBLE_EQ(ScorePopupHost::riseAt(1), 46);
    EXPECT_DOUBLE_EQ(ScorePopupHost::opacityAt(0.5), 0.75);
    EXPECT_NEAR(ScorePopupHost::scaleAt(0), 0.8, 1e-9);
    EXPECT_NEAR(ScorePopupHost::scaleAt(1), 1.2, 1e-6);
}

// The arguments are the stored best and then the current score. A best of 0 means no record yet,
// so even a score of 50 shows the first-round text; 41 against 40 shows the record as beaten.
TEST(BestScoreTargetLine, FirstRoundRecordAndBeaten) {
    BestScoreTarget line;
    line.setScores(0, 50);
    EXPECT_EQ(line.text(), QStringLiteral("أول جولة لك — اصنع رقمك القياسي!"));
    line.setScores(40, 30);
    EXPECT_EQ(line.text(), QStringLiteral("الرقم القياسي: 40"));
    line.setScores(40, 41);
    EXPECT_EQ(line.text(), QStringLiteral("تجاوزت رقمك القياسي!"));
    EXPECT_EQ(line.textColor(), QColor::fromRgba(0xFF4ADE80));
}

// The calls share one line object and build on each other, because what is shown depends on what
// changed since the previous call. Reordering them changes the expected results.
TEST(MessageLine, TheNewestOfAFoundRootAndAHintWins) {
    GameMessageLine line;
    line.setInputs({}, {}, {}, 0);
    EXPECT_TRUE(line.text().isEmpty());
    line.setInputs("كتب", "الكتابة", {}, 0);
    EXPECT_FALSE(line.showsHint());
    line.setInputs("كتب", "الكتابة", "ابدأ بالكاف", 1);
    EXPECT_TRUE(line.showsHint());
    EXPECT_EQ(line.text(), QStringLiteral("ابدأ بالكاف"));
    // The hint and its counter are as before but the root is new, so the root wins. With the
    // earlier root the same hint and counter 1 showed the hint.
    line.setInputs("علم", "العلم", "ابدأ بالكاف", 1);
    EXPECT_FALSE(line.showsHint());
    line.setInputs("علم", "العلم", "ابدأ بالكاف", 2);  // the same hint bought again shows again
    EXPECT_TRUE(line.showsHint());
}

// A full bar stays full: 7 of 5 would be 1.4 and is held at 1.0. A goal of 0 gives 0 rather than a
// division by zero. The label isn't limited and still reads 7 of 5.
TEST(ProgressLine, FractionAndLabel) {
    EXPECT_DOUBLE_EQ(GameProgressLine::fractionOf(7, 5), 1.0);
    EXPECT_DOUBLE_EQ(GameProgressLine::fractionOf(3, 0), 0.0);
    GameProgressLine line(kPalette);
    line.setProgress(7, 5, RoundStage::bonus);
    EXPECT_EQ(line.label(), QStringLiteral("7 من 5"));
}

TEST(Shake, TwoAndAHalfSwingsFadingToRest) {
    EXPECT_NEAR(ShakeOnTrigger::offsetAt(0), 0, 1e-9);
    // A tenth of the way in, the sine is at its first peak, so the offset is 7 times the remaining
    // strength: 7 × 0.9 = 6.3.
    EXPECT_NEAR(ShakeOnTrigger::offsetAt(0.1), std::sin(M_PI / 2) * 7 * 0.9, 1e-9);
    EXPECT_NEAR(ShakeOnTrigger::offsetAt(1), 0, 1e-9);
}

// A shake starts when refusal goes from false to true. Setting true again while it is held does
// nothing, and clearing it makes the next refusal count without moving anything itself.
TEST(Shake, EachRefusalAfterAClearShakesOnceAndAHeldOneNoMore) {
    platform::VirtualClock clock;
    platform::ScopedClock guard(clock);
    ShakeOnTrigger shake(new QWidget);
    shake.resize(200, 100);
    // The widest swing over a little more than one shake.
    const auto widestSwing = [&] {
        double widest = 0;
        // The extra 64 ms are four frames past the end, so each measurement finishes with the
        // widget at rest and the next one can't pick up a leftover swing.
        for (qint64 t = 0; t < ShakeOnTrigger::kShakeMs + 64; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
            widest = std::max(widest, std::abs(shake.currentOffset()));
        }
        return widest;
    };
    shake.setRefused(true);
    EXPECT_GT(widestSwing(), 1);
    shake.setRefused(true);
    EXPECT_EQ(widestSwing(), 0);
    shake.setRefused(false);
    EXPECT_EQ(widestSwing(), 0);
    shake.setRefused(true);
    EXPECT_GT(widestSwing(), 1);
}

// Three found roots plus 30 hidden ones would be 33 chips, but hidden chips are limited to 24,
// giving 27. The second call shows that the counts are replaced and don't add up.
TEST(FoundStrip, HiddenChipsStopAtTwentyFour) {
    FoundRootsStrip strip({});
    strip.setRoots({"كتب", "علم", "رحم"}, 30);
    EXPECT_EQ(strip.chipCount(), 27);
    EXPECT_EQ(strip.hiddenCount(), 24);
    strip.setRoots({"كتب"}, 0);
    EXPECT_EQ(strip.hiddenCount(), 0);
}

// The first size lies between the other two at about 106.7. The narrow board gives 48 and the
// roomy one 112, so the three cases cover a cramped, a middling and a spacious board.
TEST(AnagramBoardSizes, TileSizeFormula) {
    EXPECT_NEAR(AnagramBoard::tileSizeFor(3, 400, 300), 190 / 1.78, 1e-9);
    EXPECT_DOUBLE_EQ(AnagramBoard::tileSizeFor(3, 150, 300), 48);
    EXPECT_DOUBLE_EQ(AnagramBoard::tileSizeFor(3, 1000, 1000), 112);
}

// Orbit and orb together stop 6 short of the edge: in 240 that is 120 - 80 - 34, and in 560 it is
// 280 - 238 - 36. At 40 the orb comes out at 8.
TEST(LetterWheelSizes, OrbAndOrbitRadiiAndHits) {
    EXPECT_DOUBLE_EQ(LetterWheel::orbRadiusFor(9, 560), 36);
    EXPECT_DOUBLE_EQ(LetterWheel::orbitRadiusFor(9, 560), 238);
    EXPECT_NEAR(LetterWheel::orbRadiusFor(6, 240), 34, 1e-9);
    EXPECT_NEAR(LetterWheel::orbitRadiusFor(6, 240), 80, 1e-9);
    EXPECT_DOUBLE_EQ(LetterWheel::orbRadiusFor(9, 40), 8);
    // The callbacks are left empty because this wheel is used for its geometry and hit tests
    // alone.
    LetterWheel wheel(kPalette, {}, {});
    wheel.resize(240, 240);
    wheel.setLetters({"ك", "ت", "ب", "ع", "ل", "م"});
    const QList<QPointF> c = wheel.centers();
    // Position 0 at the top, position 1 to its left.
    EXPECT_NEAR(c.at(0).x(), 120, 1e-9);
    // The middle is at 120 and the orbit radius is 80, so the top letter lies at 120 - 80 = 40.
    EXPECT_NEAR(c.at(0).y(), 40, 1e-9);
    EXPECT_LT(c.at(1).x(), c.at(0).x());
    EXPECT_EQ(wheel.hitNode(c.at(2)), 2);
    // The middle is 80 away from each letter's centre, far outside an orb of radius 34, so there
    // is no hit.
    EXPECT_FALSE(wheel.hitNode(QPointF(120, 120)));
    // A tap on a letter keeps the path; a drag past 18 clears an unfinished one at release.
    QList<int> entered;
    int cleared = 0;
    // Same size and same number of letters as the first wheel, so the centres in c hold for this
    // one too.
    LetterWheel traced(kPalette, [&](int i) { entered << i; }, [&] { ++cleared; });
    traced.resize(240, 240);
    traced.setLetters({"ك", "ت", "ب", "ع", "ل", "م"});
    traced.handleDown(c.at(0));
    traced.handleEnd();
    EXPECT_EQ(entered, QList<int>{0});
    EXPECT_EQ(cleared, 0);
    traced.handleDown(QPointF(120, 120));  // between the letters
    // With six letters, position 3 is opposite the top, 80 away from the press, which makes this a
    // drag and not a tap.
    traced.handlePoint(c.at(3));
    traced.handleEnd();
    // The 0 is left over from the tap above; the drag itself added the 3 alone.
    EXPECT_EQ(entered, (QList<int>{0, 3}));
    EXPECT_EQ(cleared, 1);
}
