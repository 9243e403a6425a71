// The Quranic sort tried as a new user would, in a navigator on the offscreen platform: open it
// from the games list, start from its set-up page, sort by tap and by the arrow keys, watch the
// boxes and pips during a reveal, read the end sheet and the recap; screenshots at 420 × 860 and
// 1280 × 800.
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.screen.h"
#include "app/presentation/games/quranic/widgets/quranic_card_face.h"
#include "app/presentation/games/quranic/widgets/quranic_recap_panel.h"
#include "app/presentation/games/quranic/widgets/quranic_sort_boxes.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/round_hud.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QtTest/QTest>

using namespace app;
using games_testing::GameScreenFixture;

namespace {

// Plays the sort through its view, by clicks and key events, and checks after each step that the
// widgets agree with the controller. A tap or key reaches the controller as a placement, the
// reveal colours the boxes and pips, and running the clock through kRevealMs brings the next card;
// after the last one the view opens its end sheet. Because the deal is random, the tests read the
// current card first and derive from it which box is right. The last two tests need no game: they
// check the box states and the recap panel on made-up input.
class QuranicScreenTest : public GameScreenFixture {
protected:
    QuranicRoundView* open(int teams = 1) {
        // The base class is named outright because this open hides the one it calls.
        return GameScreenFixture::open<QuranicRoundView>(QStringLiteral("quranic_sort"), teams);
    }
    GameKeyResult key(QuranicRoundView* view, int code, bool repeat = false) {
        // The event goes straight to handleKey, so the result does not depend on which widget has
        // the focus. The repeat flag marks it as coming from a key held down.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(), repeat);
        const GameKeyResult r = view->handleKey(press);
        // Lets the view take up the change before the caller looks at its widgets.
        pump();
        return r;
    }
    void shot(const QString& name) {
        // Let the short cross-fades finish on the virtual clock (less than a reveal lasts).
        advance(300);
        GameScreenFixture::shot(name);
    }
};

}  // namespace

TEST_F(QuranicScreenTest, SortsByTapAndArrowsThroughTheRevealToTheEndSheetAndRecap) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open();
    ASSERT_TRUE(view);
    QuranicGameController* c = view->controller();
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    QuranicSortBoxes* boxes = view->boxes();
    EXPECT_EQ(boxes->quranBox()->state(), SortBoxState::idle);
    EXPECT_EQ(boxes->quranBox()->tallyText(), QStringLiteral("فارغ"));
    // "ورد في القرآن" stands at the start side: the right in right-to-left layout.
    EXPECT_GT(boxes->quranBox()->mapTo(view, QPoint()).x(), boxes->otherBox()->mapTo(view, QPoint()).x());
    EXPECT_FALSE(view->cardFace()->shownText().isEmpty());
    EXPECT_EQ(view->progressLine()->label(), QStringLiteral("الجذر 1 من 7"));
    shot("quranic_card");

    // A wrong tap: the chosen box red, the other the answer, the pip red, the boxes shake.
    const QuranicCard first = *c->currentCard();
    // The card decides which box is the wrong one: the other box for a card of the Quran, the
    // Quran box for the rest.
    QuranicSortBox* wrongBox = first.inQuran ? boxes->otherBox() : boxes->quranBox();
    QuranicSortBox* rightBox = first.inQuran ? boxes->quranBox() : boxes->otherBox();
    click(wrongBox);
    pump();
    EXPECT_EQ(wrongBox->state(), SortBoxState::wrong);
    EXPECT_EQ(rightBox->state(), SortBoxState::answer);
    // The face gets one verdict for each card, and the first is false as soon as the card is
    // placed, not when the reveal ends.
    EXPECT_EQ(view->cardFace()->inputs().verdicts.first(), std::optional<bool>(false));
    // The tally counts what was put in the box, right or wrong, so a misplaced card shows as one
    // root.
    EXPECT_EQ(wrongBox->tallyText(), QStringLiteral("1 جذر"));
    EXPECT_EQ(view->messageLine()->text().contains(first.root) || view->messageLine()->text().contains(c->explanationFor(first)), true);
    shot("quranic_reveal_wrong");
    // Arrows during the reveal are swallowed.
    EXPECT_EQ(key(view, Qt::Key_Right), GameKeyResult::handled);
    EXPECT_EQ(c->placements.peek().size(), 1);
    // The picture has already used 300 ms of the reveal, so a full length more is certain to end
    // it.
    advance(QuranicGameController::kRevealMs);
    pump();
    EXPECT_EQ(boxes->quranBox()->state(), SortBoxState::idle);

    // The right arrow sorts into "ورد في القرآن" (the right-hand box), the left into the other;
    // a held key sorts once.
    EXPECT_EQ(key(view, Qt::Key_Up), GameKeyResult::ignored);
    const QuranicCard second = *c->currentCard();
    EXPECT_EQ(key(view, second.inQuran ? Qt::Key_Right : Qt::Key_Left), GameKeyResult::handled);
    // Placements record the box chosen, true for the Quran box; for a right move that equals the
    // card's own flag.
    EXPECT_EQ(c->placements.peek().last(), second.inQuran);
    EXPECT_EQ(c->revealedVerdict.peek(), std::optional<bool>(true));
    EXPECT_EQ((second.inQuran ? boxes->quranBox() : boxes->otherBox())->state(), SortBoxState::right);
    // After a right move the other box goes inert. It is marked as the answer only when the chosen
    // box was wrong.
    EXPECT_EQ((second.inQuran ? boxes->otherBox() : boxes->quranBox())->state(), SortBoxState::inert);
    shot("quranic_reveal_right");
    advance(QuranicGameController::kRevealMs);
    // Sent when no reveal is running, so it is the repeat flag alone that stops a third placement.
    EXPECT_EQ(key(view, Qt::Key_Right, true), GameKeyResult::ignored);
    EXPECT_EQ(c->placements.peek().size(), 2);

    // The five cards left are all sorted rightly, which with the second makes six right and one
    // wrong out of seven.
    while (c->phase.peek() == RoundPhase::playing) {
        key(view, c->currentCard()->inQuran ? Qt::Key_Right : Qt::Key_Left);
        advance(QuranicGameController::kRevealMs);
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    navtest::settle();
    EXPECT_EQ(c->correctCount(), 6);
    // Counts the times the sheet was shown, so one that opened twice would be caught even if only
    // one is left open.
    EXPECT_EQ(view->endSheetsShown(), 1);
    ASSERT_TRUE(view->openEndSheet());
    auto* sheet = qobject_cast<GameResultSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    // With no card left to show, the face carries the result instead.
    EXPECT_EQ(view->cardFace()->shownText(), QStringLiteral("أصبت في 6 من 7 جذور"));
    EXPECT_EQ(boxes->quranBox()->state(), SortBoxState::inert);
    shot("quranic_end_sheet");
    // The pictures' widths lay the sheet out again (a fresh one): "إنهاء" closes it and stays in
    // the game.
    sheet = qobject_cast<GameResultSheet*>(view->openEndSheet());
    ASSERT_TRUE(sheet);
    click(sheet->secondaryButton());
    navtest::settle();
    EXPECT_FALSE(view->openEndSheet());
    EXPECT_TRUE(root->findChild<QuranicRoundView*>());
    EXPECT_TRUE(view->endButtons()->isVisible());

    c->openSolutions();
    pump();
    ASSERT_EQ(view->recap()->rows().size(), 7);
    EXPECT_TRUE(view->recap()->isVisible());
    EXPECT_EQ(view->recap()->countText(), QStringLiteral("أصبت في 6 من 7 جذور"));
    // The rows keep the order of the deal, so the first one is the card tapped into the wrong box
    // at the start.
    EXPECT_EQ(view->recap()->rows().first()->verdict(), RecapVerdict::wrong);
    for (int i = 0; i < 7; ++i) {
        const QuranicCard card = c->cards().at(i);
        EXPECT_EQ(view->recap()->rows().at(i)->truthText(), card.inQuran ? QStringLiteral("ورد في القرآن") : QStringLiteral("لم يرد"));
        // Only a card of the Quran has something to open; the other rows have no such control at
        // all.
        EXPECT_EQ(view->recap()->rows().at(i)->openControl() != nullptr, card.inQuran);
    }
    shot("quranic_recap");
    click(view->recap()->closeControl());
    pump();
    EXPECT_FALSE(c->showingRecap.peek());
    // The end buttons have to be there again once the recap closes, or the finished round would
    // leave nothing to go on with.
    EXPECT_TRUE(view->endButtons()->isVisible());
}

TEST_F(QuranicScreenTest, TwoTeamsSortEightCardsInTurns) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto* view = open(2);
    ASSERT_TRUE(view);
    QuranicGameController* c = view->controller();
    ASSERT_EQ(c->cardCount(), 8);
    // The pips follow the deal, which is 8 cards for two teams instead of 7.
    EXPECT_EQ(view->cardFace()->inputs().verdicts.size(), 8);
    EXPECT_TRUE(view->cardFace()->inputs().glow.has_value());
    click(c->currentCard()->inQuran ? view->boxes()->quranBox() : view->boxes()->otherBox());
    advance(QuranicGameController::kRevealMs);
    // Turns count from 0, so 1 is the second team, which is up once the first card's reveal has
    // ended.
    EXPECT_EQ(c->turn.peek(), 1);
    shot("quranic_teams");
}

// statesOf works from its inputs alone, so the whole table runs without a window or a round.
TEST(QuranicSortBoxesTest, StatesFollowThePlacementAndTheVerdict) {
    using S = SortBoxState;
    struct Case {
        bool enabled;
        // placed is the box chosen, true for the Quran box, and verdict tells whether that was
        // right. Placed true with verdict false makes the Quran box wrong and the other the
        // answer; placed false with verdict false is the mirror image.
        std::optional<bool> placed, verdict;
        S quran, other;
    };
    const Case cases[] = {
        {true, std::nullopt, std::nullopt, S::idle, S::idle},  {false, std::nullopt, std::nullopt, S::inert, S::inert},
        {false, true, true, S::right, S::inert},               {false, true, false, S::wrong, S::answer},
        {false, false, true, S::inert, S::right},              {false, false, false, S::answer, S::wrong},
    };
    for (const Case& k : cases) {
        QuranicSortBoxes::Inputs in;
        in.enabled = k.enabled;
        in.revealedPlacement = k.placed;
        in.revealedVerdict = k.verdict;
        const auto [quran, other] = QuranicSortBoxes::statesOf(in);
        EXPECT_EQ(quran, k.quran);
        EXPECT_EQ(other, k.other);
    }
    // The wording changes with the number: a word for empty at 0, the singular at 1 and the plural
    // at 2.
    EXPECT_EQ(QuranicSortBox::tallyOf(0), QStringLiteral("فارغ"));
    EXPECT_EQ(QuranicSortBox::tallyOf(1), QStringLiteral("1 جذر"));
    EXPECT_EQ(QuranicSortBox::tallyOf(2), QStringLiteral("2 جذور"));
}

TEST(QuranicRecapTest, AnUnsortedCardShowsItsTruthAndExplanationAsPlainText) {
    // The panel is built on its own and filled by hand, so cases a played round would hardly
    // bring, such as markup in a root, can be put in.
    QuranicRecapPanel panel(ArcadePalette{QColor(0xFF5FC9C4), QColor(0xFF1F7A78), QColor(0xFF3FA9A5)}, {});
    // Neither entry has a verdict, as when the clock runs out before a card is sorted. The tags in
    // the texts are there to prove that they are shown as typed.
    panel.setEntries({{QStringLiteral("<b>x</b>"), false, std::nullopt, QStringLiteral("لم يرد في القرآن")},
                      {QStringLiteral("علم"), true, std::nullopt, QStringLiteral("<i>أثر</i>")}},
                     0);
    ASSERT_EQ(panel.rows().size(), 2);
    EXPECT_EQ(panel.rows().at(0)->verdict(), RecapVerdict::unsorted);
    EXPECT_EQ(panel.rows().at(0)->truthText(), QStringLiteral("لم يرد"));
    EXPECT_EQ(panel.rows().at(0)->openControl(), nullptr);
    EXPECT_EQ(panel.rows().at(1)->explanationText(), QStringLiteral("<i>أثر</i>"));
    // Qt labels guess the format by default and would render text that looks like HTML, so each
    // label in the panel has to be set to plain text.
    for (QLabel* l : panel.findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
    // Two cards take the Arabic dual, a single word with no digit, where seven are written with
    // the number.
    EXPECT_EQ(panel.countText(), QStringLiteral("أصبت في 0 من جذرين"));
}
