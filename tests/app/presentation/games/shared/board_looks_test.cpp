// The boards' short look changes on the virtual clock: each part leaves its old look and reaches
// the new one over its own time (part of the way there halfway through, all of it at the end), a
// new deal shows at once, and with reduced motion every change shows at once.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/games/anagram/widgets/anagram_board.h"
#include "app/presentation/games/crossword/widgets/crossword_clues.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/games/guess_root/widgets/guess_root_results.h"
#include "app/presentation/games/matrix/widgets/matrix_board.h"
#include "app/presentation/games/matrix/widgets/matrix_panels.h"
#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/round_hud.h"
#include "app/presentation/games/shared/round_stage.h"
#include "app/presentation/games/swap/widgets/swap_board.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/games/shared/arcade_test_palette.h"
#include "tests/support/user_input.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace app;

namespace {

// Reads how far each part has got between its old look and its new one while a virtual clock
// moves. A test usually gives a board its first inputs, which show at once, changes one thing, and
// calls expectBlend or expectColourBlend. These check the start, the middle and the end, and move
// the clock on as they go, so the part has settled when the next change is made. The checks must
// come straight after the change, before any other run. The fixture sets the clock for each test
// and turns reduced motion off; the last test turns it on.
const ArcadePalette& kBoardLooksTestPalette = games_testing::kArcadeTestPalette;
// Written out here and not taken from the app, so a change of these colours in the boards has to
// be made here too.
const QColor kGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kGold = QColor::fromRgba(0xFFFFD166);

class BoardLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        // AppTheme is one object for the whole program, so a flag left on by one test would make
        // the blends of the next show at once; it is therefore set on both sides of a test.
        AppTheme::instance().reduceMotion = false;
    }
    void TearDown() override {
        AppTheme::instance().reduceMotion = false;
        platform::Registry::instance().reset();
    }
    // Moves the clock in steps of at most 16 ms and lets waiting events run after each, much as
    // frames would come. The last step is cut to fit: 200 ms is twelve steps of 16 and one of 8.
    void run(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 16) {
            clock.advance(std::min<qint64>(16, ms - done));
            QCoreApplication::processEvents();
        }
    }
    // A value that leaves `from` for `to` at the change: part of the way at half of ms, there at ms.
    void expectBlend(const std::function<double()>& value, double from, double to, qint64 ms, const char* what) {
        SCOPED_TRACE(what);
        // The clock has not moved since the change, so the old value must still stand exactly.
        EXPECT_DOUBLE_EQ(value(), from) << "moved at once";
        run(ms / 2);
        const double mid = value();
        // Being off both ends is enough halfway; the easing between them may take another shape
        // without breaking this.
        EXPECT_GT(std::abs(mid - from), 1e-6) << "did not move";
        EXPECT_GT(std::abs(to - mid), 1e-6) << "arrived at once";
        // The rest of the time and not a second half, so an odd time is not cut short: 15 ms runs
        // as 7 and 8.
        run(ms - ms / 2);
        EXPECT_NEAR(value(), to, 1e-9);
    }
    // The same for a colour, by its distance from the two ends.
    void expectColourBlend(const std::function<QColor()>& colour, const QColor& from, const QColor& to, qint64 ms, const char* what) {
        SCOPED_TRACE(what);
        // Adds up the differences of the four channels, each from 0 to 1. Alpha is among them, so
        // a change of opacity alone counts as a move. The limit of 1e-3 is finer than one step of
        // an 8-bit channel, about 0.004.
        auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF()) +
                   std::abs(a.alphaF() - b.alphaF());
        };
        EXPECT_LT(distance(colour(), from), 1e-3) << "moved at once";
        run(ms / 2);
        EXPECT_GT(distance(colour(), from), 1e-3) << "did not move";
        EXPECT_GT(distance(colour(), to), 1e-3) << "arrived at once";
        run(ms - ms / 2);
        EXPECT_LT(distance(colour(), to), 1e-3);
    }
    // Must stay above scoped, which is built from it: members are made in this order and destroyed
    // in reverse, so the clock outlives its use.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(BoardLooksTest, AnagramTilesSlotsAndCaptionBlendOver200MsAndAPressedTileShrinksOver90) {
    AnagramBoard board(kBoardLooksTestPalette, [](int) {}, [] {});
    board.resize(400, 360);
    board.show();
    const QStringList letters{"ك", "ت", "ب"};
    // The second field lists the chosen tiles in the order of the slots. These first inputs show
    // without a blend, which is why the caption is fully there at once.
    board.setInputs({letters, {}, std::nullopt, std::nullopt, true, false});
    EXPECT_EQ(board.tileChosen(0), 0.0);
    EXPECT_EQ(board.captionOpacity(), 1.0);
    board.setInputs({letters, {0}, std::nullopt, std::nullopt, true, false});
    expectBlend([&] { return board.tileChosen(0); }, 0, 1, AnagramBoard::kLookMs, "tile chosen");
    board.setInputs({letters, {}, std::nullopt, std::nullopt, true, false});
    // Slot 0 was filled by the change before and had the same 200 ms to settle, so it starts from
    // a full 1.
    expectBlend([&] { return board.slotFill(0); }, 1, 0, AnagramBoard::kLookMs, "slot emptied");
    // The caption comes back as the order empties: it came in with the change above.
    EXPECT_EQ(board.captionOpacity(), 1.0);
    board.setInputs({letters, {2, 1}, std::nullopt, std::nullopt, true, false});
    // Lets the slots and their tint settle first, so that the verdict below is the only thing
    // still moving.
    run(AnagramBoard::kLookMs);
    board.setInputs({letters, {2, 1}, AnagramSubmitResult::accepted, std::nullopt, true, false});
    expectColourBlend([&] { return board.slotTint(0); }, kBoardLooksTestPalette.accent, kGreen, AnagramBoard::kLookMs, "slot tint");
    // A press on a tile shrinks it to 0.94 over 90 ms; the release brings it back.
    testing_support::userPress(&board, board.tileRect(0).center().toPoint());
    expectBlend([&] { return board.tileScale(0); }, 1, 0.94, AnagramBoard::kPressMs, "press");
    testing_support::userRelease(&board, board.tileRect(0).center().toPoint());
    // The release takes as long as the press, so the tile is back at full size after the same 90
    // ms.
    run(AnagramBoard::kPressMs);
    EXPECT_DOUBLE_EQ(board.tileScale(0), 1.0);
    // A new deal stands at once.
    board.setInputs({{"ع", "ل", "م"}, {1}, std::nullopt, std::nullopt, true, false});
    // The new letters make this a new deal, so tile 1 and slot 0 are read without moving the
    // clock.
    EXPECT_EQ(board.tileChosen(1), 1.0);
    EXPECT_EQ(board.slotFill(0), 1.0);
}

TEST_F(BoardLooksTest, CrosswordClueRowsAndChipsChangeTheirLookOver180Ms) {
    for (const auto shape : {CrosswordClueItem::Shape::row, CrosswordClueItem::Shape::chip}) {
        CrosswordClueItem item(shape, kBoardLooksTestPalette);
        const CrosswordEntry entry{QStringLiteral("كتب"), 0, EntryDirection::across, QStringLiteral("كتب"), 1};
        item.setEntry(entry, false, false);
        // Read from the item before the change, so the test does not fix what the plain border
        // looks like.
        const QColor plainBorder = item.borderShown();
        item.setEntry(entry, false, true);
        expectColourBlend([&] { return item.borderShown(); }, plainBorder, kBoardLooksTestPalette.accent, CrosswordClueItem::kLookMs, "made active");
        // The entry stays active and only becomes solved. Its active fill has settled during the
        // border's blend above, so the colour starts from the accent at 0.14.
        item.setEntry(entry, true, true);
        expectColourBlend([&] { return item.fillShown(); }, withAlpha(kBoardLooksTestPalette.accent, 0.14), withAlpha(kGreen, 0.12),
                          CrosswordClueItem::kLookMs, "solved");
        // A fresh entry (a new deal) shows its look at once.
        item.setEntry({QStringLiteral("علم"), 3, EntryDirection::down, QStringLiteral("علم"), 2}, false, true);
        EXPECT_EQ(item.borderShown(), kBoardLooksTestPalette.accent);
    }
}

TEST_F(BoardLooksTest, LetterSwapBlankSlotAndPadTilesMoveTheirDecorationOver200Ms) {
    SwapPatternRow row(kBoardLooksTestPalette);
    row.resize(300, 90);
    const std::array<QString, 3> pattern{QStringLiteral("ك"), QStringLiteral("ت"), QStringLiteral("ب")};
    row.setInputs(pattern, 1, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(row.blankFilledShown(), 0.0);
    row.setInputs(pattern, 1, QStringLiteral("ت"), SwapTapResult::accepted, std::nullopt);
    expectBlend([&] { return row.blankFilledShown(); }, 0, 1, SwapPatternRow::kDecorationMs, "blank filled");
    // The blank stays filled and only the verdict changes, so it is the colour that moves, from
    // the green of a right answer to that of a wrong one.
    row.setInputs(pattern, 1, QStringLiteral("ر"), SwapTapResult::notARoot, std::nullopt);
    expectColourBlend([&] { return row.blankColourShown(); }, kGreen, swapResultColor(SwapTapResult::notARoot),
                      SwapPatternRow::kDecorationMs, "blank colour");

    AlphabetPad pad(kBoardLooksTestPalette, [](QString) {});
    pad.resize(400, 300);
    AlphabetPadInputs in;
    in.letters = {QStringLiteral("ا"), QStringLiteral("ب")};
    in.enabled = true;
    pad.setInputs(in);
    EXPECT_EQ(pad.tileColourShown(0), kBoardLooksTestPalette.accent);
    // The same inputs are used again with one field changed, so the letters stay the same and the
    // pad treats it as a change of look and not as a new alphabet.
    in.solved = {QStringLiteral("ا")};
    pad.setInputs(in);
    expectColourBlend([&] { return pad.tileColourShown(0); }, kBoardLooksTestPalette.accent, kGreen, SwapPatternRow::kDecorationMs, "pad tile");
    // A new alphabet shows its looks at once.
    in.letters = {QStringLiteral("ا"), QStringLiteral("ت")};
    pad.setInputs(in);
    EXPECT_EQ(pad.tileColourShown(0), kGreen);
}

TEST_F(BoardLooksTest, GuessRootStepDotsGrowAndTurnOver220MsAndATeamRowLightsOver260Ms) {
    auto* body = new QWidget;
    GuessRootStep step(QStringLiteral("إعدادات المباراة"), {}, 2, 2, kBoardLooksTestPalette, [] {}, body, QStringLiteral("ابدأ"), [] {});
    EXPECT_EQ(step.dotWidthShown(2), 22.0);
    // A step made alone stands at rest with its own dot 22 wide. arriveFrom(1) sets the dots as
    // step 1 showed them, which makes dot 2 start from 7.
    step.arriveFrom(1);
    expectBlend([&] { return step.dotWidthShown(2); }, 7, 22, GuessRootStep::kDotsMs, "current dot");
    GuessRootStep back(QStringLiteral("كيف تلعبون؟"), {}, 1, 2, kBoardLooksTestPalette, {}, new QWidget, QStringLiteral("التالي"), [] {});
    // Going back from step 2 to step 1, dot 2 starts in the accent it had as the current dot and
    // fades to faint white.
    back.arriveFrom(2);
    expectColourBlend([&] { return back.dotColourShown(2); }, kBoardLooksTestPalette.accent, withAlpha(Qt::white, 0.18), GuessRootStep::kDotsMs,
                      "later dot");

    GuessRootTeamRow row(QStringLiteral("النحل"), 10, 2, TeamStyle::ofTeam(1));
    EXPECT_EQ(row.highlightShown(), 0.0);
    row.setStanding(QStringLiteral("النحل"), 30, 1);
    // highlighted answers at once that the row now leads, while highlightShown follows over the
    // row's own time.
    EXPECT_TRUE(row.highlighted());
    expectBlend([&] { return row.highlightShown(); }, 0, 1, GuessRootTeamRow::kLookMs, "team row");
}

TEST_F(BoardLooksTest, LetterMatrixPipsBandsAndTileFacesMoveOverTheirTimes) {
    MatrixMovePacer pacer(kBoardLooksTestPalette);
    pacer.setMoves(0, 5, false);
    const QColor fresh = pacer.pipColourShown(0);
    EXPECT_EQ(fresh, kBoardLooksTestPalette.accent);
    // One move of five is used, so pip 0 goes from the accent to faint white.
    pacer.setMoves(1, 5, false);
    expectColourBlend([&] { return pacer.pipColourShown(0); }, kBoardLooksTestPalette.accent, withAlpha(Qt::white, 0.12), MatrixMovePacer::kPipMs,
                      "used pip");
    // The last two moves turn the rest red.
    pacer.setMoves(4, 5, false);
    // Four of five moves are used, which leaves pip 4. The two runs together give it one and a
    // half times its blend, so it has surely arrived at the end.
    run(MatrixMovePacer::kPipMs / 2);
    EXPECT_NE(pacer.pipColourShown(4), kBoardLooksTestPalette.accent);
    run(MatrixMovePacer::kPipMs);
    // rgb() leaves the opacity out, so only the hue of the red is compared.
    EXPECT_EQ(pacer.pipColourShown(4).rgb(), QColor::fromRgba(0xFFF87171).rgb());

    MatrixBoard board(kBoardLooksTestPalette, [](int) {}, [](int, int) {}, [] {});
    board.resize(296, 296);
    MatrixBoard::Inputs in;
    // Nine letters fill the three rows in turn: cells 0 to 2, 3 to 5 and 6 to 8. boardKey marks
    // the deal, and inputs with the same key count as changes to the same board.
    in.letters = {"ك", "ت", "ب", "ع", "ل", "م", "ر", "س", "ن"};
    in.tileIds = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    in.boardKey = 1;
    board.setInputs(in);
    EXPECT_EQ(board.bandShown(0), 0.0);
    in.rowValid = {true, false, false};
    board.setInputs(in);
    expectBlend([&] { return board.bandShown(0); }, 0, 1, MatrixBoard::kBandMs, "row band");
    // Row 0 is switched off together with the selection. Its band fades on the same clock, but
    // only the face of the middle cell, 4, is measured here.
    in.rowValid = {false, false, false};
    in.selectedCell = 4;
    board.setInputs(in);
    expectBlend([&] { return board.selectedShown(4); }, 0, 1, MatrixBoard::kSelectMs, "selected face");
    in.hintCell = 8;
    board.setInputs(in);
    expectBlend([&] { return board.hintShown(8); }, 0, 1, MatrixBoard::kHintMs, "hinted face");
    // A tile that slides into a valid row turns green as it goes; a new deal shows at once.
    in.rowValid = {false, true, false};
    board.setInputs(in);
    // Cell 3 is the first of row 1, the row that has just become valid.
    expectBlend([&] { return board.validShown(3); }, 0, 1, MatrixBoard::kValidMs, "valid face");
    // The letters and tile ids stay as they were; the new key alone makes this a new deal. Cell 6,
    // the first of row 2, and that row's band therefore stand at once.
    in.boardKey = 2;
    in.rowValid = {false, false, true};
    board.setInputs(in);
    EXPECT_EQ(board.validShown(6), 1.0);
    EXPECT_EQ(board.bandShown(2), 1.0);
}

TEST_F(BoardLooksTest, OddOneOutTilesBlendOver240MsAndTheBannerCrossFadesOver260) {
    OddOptionTile tile(kBoardLooksTestPalette);
    tile.resize(160, 60);
    tile.setInputs(QStringLiteral("كتب"), OddTileState::idle, false, std::nullopt);
    // lookShown is the progress of the latest change and not a state: 1 means settled. It falls to
    // 0 when the state changes and climbs again.
    EXPECT_EQ(tile.lookShown(), 1.0);
    tile.setInputs(QStringLiteral("كتب"), OddTileState::intruder, false, std::nullopt);
    expectBlend([&] { return tile.lookShown(); }, 0, 1, OddOptionTile::kLookMs, "tile look");
    // Another question's root shows at once.
    tile.setInputs(QStringLiteral("علم"), OddTileState::idle, false, std::nullopt);
    EXPECT_EQ(tile.lookShown(), 1.0);

    RelationBanner banner;
    banner.setInputs(true, QStringLiteral("الكتابة"), RelationBanner::Outcome::right);
    // Unlike the tile, the banner already fades at the first inputs it is given.
    expectBlend([&] { return banner.swapShown(); }, 0, 1, RelationBanner::kSwapMs, "banner");
}

TEST_F(BoardLooksTest, ARootChipThatStaysMovesToItsNewLookOver200Ms) {
    SolutionsReviewPanel panel(kBoardLooksTestPalette, {});
    panel.setSolutions({QStringLiteral("كتب"), QStringLiteral("علم")}, {}, QStringLiteral("كتب"), {});
    auto* first = qobject_cast<ArcadeRootChip*>(panel.chips().value(0));
    ASSERT_TRUE(first);
    // Gold marks the root named in the third argument. When the mark moves to the other root, this
    // chip turns green.
    EXPECT_EQ(first->inkShown(), kGold);
    panel.setSolutions({QStringLiteral("كتب"), QStringLiteral("علم")}, {}, QStringLiteral("علم"), {});
    // The blend lives in the chip itself. If the panel made its chips anew, the new one would have
    // no old look to leave, so the same object must still be there.
    ASSERT_EQ(panel.chips().value(0), first) << "the chip was made again";
    expectColourBlend([&] { return first->inkShown(); }, kGold, kGreen, ArcadeRootChip::kLookMs, "chip ink");
}

TEST_F(BoardLooksTest, TheTurnBarsLastAnswerCrossFadesFromTheOldLabelToTheNew) {
    PlayerTurnBar bar;
    bar.resize(420, 46);
    bar.setTeams(0, {10, 10}, {0, 0}, TurnVerdict{1, true, QStringLiteral("كتب"), 10, 1});
    // Lets the first label finish coming in, so that what leaves later is this label and not an
    // earlier one.
    run(PlayerTurnBar::kLabelMs);
    EXPECT_FALSE(bar.leavingLabel());
    bar.setTeams(1, {10, 7}, {0, 0}, TurnVerdict{0, false, QStringLiteral("علم"), -3, 2});
    ASSERT_TRUE(bar.leavingLabel());
    // The leaving text is compared with a label built afresh from the first verdict, so the
    // wording can change in one place without breaking the test.
    EXPECT_EQ(*bar.leavingLabel(), lastAnswerLabel({1, true, QStringLiteral("كتب"), 10, 1}));
    run(PlayerTurnBar::kLabelMs / 2);
    EXPECT_TRUE(bar.leavingLabel());
    // With the half before it this makes one and a half label times, so the old label must be
    // gone.
    run(PlayerTurnBar::kLabelMs);
    EXPECT_FALSE(bar.leavingLabel());
}

TEST_F(BoardLooksTest, WithReducedMotionEveryChangeShowsAtOnce) {
    // Set before the boards are made. The clock is not moved anywhere in this test, so each end
    // value has to stand as soon as the call that changed it returns.
    AppTheme::instance().reduceMotion = true;
    AnagramBoard anagram(kBoardLooksTestPalette, [](int) {}, [] {});
    anagram.resize(400, 360);
    anagram.setInputs({{"ك", "ت", "ب"}, {}, std::nullopt, std::nullopt, true, false});
    anagram.setInputs({{"ك", "ت", "ب"}, {0}, std::nullopt, std::nullopt, true, false});
    EXPECT_EQ(anagram.tileChosen(0), 1.0);
    EXPECT_EQ(anagram.slotFill(0), 1.0);
    // Tells how far the present caption has come in and not whether tiles are chosen, so it is 1
    // here although the order is no longer empty.
    EXPECT_EQ(anagram.captionOpacity(), 1.0);
    CrosswordClueItem item(CrosswordClueItem::Shape::row, kBoardLooksTestPalette);
    const CrosswordEntry entry{QStringLiteral("كتب"), 0, EntryDirection::across, QStringLiteral("كتب"), 1};
    item.setEntry(entry, false, false);
    item.setEntry(entry, false, true);
    EXPECT_EQ(item.borderShown(), kBoardLooksTestPalette.accent);
    MatrixMovePacer pacer(kBoardLooksTestPalette);
    pacer.setMoves(0, 5, false);
    pacer.setMoves(1, 5, false);
    // The full end colour of a used pip, the one that the timed test reaches only after kPipMs.
    EXPECT_EQ(pacer.pipColourShown(0), withAlpha(Qt::white, 0.12));
    GuessRootTeamRow row(QStringLiteral("النحل"), 10, 2, TeamStyle::ofTeam(1));
    row.setStanding(QStringLiteral("النحل"), 30, 1);
    EXPECT_EQ(row.highlightShown(), 1.0);
    OddOptionTile tile(kBoardLooksTestPalette);
    tile.setInputs(QStringLiteral("كتب"), OddTileState::idle, false, std::nullopt);
    tile.setInputs(QStringLiteral("كتب"), OddTileState::intruder, false, std::nullopt);
    EXPECT_EQ(tile.lookShown(), 1.0);
    SwapPatternRow swapRow(kBoardLooksTestPalette);
    const std::array<QString, 3> pattern{QStringLiteral("ك"), QStringLiteral("ت"), QStringLiteral("ب")};
    swapRow.setInputs(pattern, 1, {}, std::nullopt, std::nullopt);
    swapRow.setInputs(pattern, 1, QStringLiteral("ت"), SwapTapResult::accepted, std::nullopt);
    EXPECT_EQ(swapRow.blankFilledShown(), 1.0);
}

}  // namespace
