// The root index screen offscreen over a fake catalogue: the arrangements and their regions, the
// table, the desk, the compare stack, the results of a search, the deck, the group card's counts,
// and screenshots of each state in both themes at four widths.
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/root_index/root_index_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/root_index/root_index.screen.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/root_index/widgets/global_search_results.h"
#include "app/presentation/root_index/widgets/index_deck.h"
#include "app/presentation/root_index/widgets/index_desk_pane.h"
#include "app/presentation/root_index/widgets/index_groups_list.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index_table_column.h"
#include "app/presentation/root_index/widgets/index_toolbar.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/pulse_spine.h"
#include "app/presentation/roots/screens/roots.screen.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/notes/widgets/note_cards.widget.h"
#include "app/presentation/root_index/widgets/index_level_dot.h"
#include "app/presentation/root_index/widgets/index.style.h"

#include <QApplication>
#include <QLabel>
#include <QTextLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

using namespace root_index_testing;
using testing_support::saveShot;

namespace {

// Waits for several frames in turn, since a rebuild in one frame can ask for another. The last
// processEvents delivers what the final frame posted. A wait that runs out is not reported here.
void frames(int n = 3) {
    for (int i = 0; i < n; ++i) {
        bool done = false;
        platform::afterNextFrame([&] { done = true; });
        FakeService::waitUntil([&] { return done; }, 2000);
    }
    QApplication::processEvents();
}

// Gives the first match that would be visible if the root were shown, or null. Hidden widgets are
// passed over, because panes from another arrangement may still be children. Tests also use the
// null to check that a pane is gone.
template <typename T>
T* find(QWidget* root, const QString& name = {}) {
    const auto all = root->findChildren<T*>(name);
    for (T* w : all) {
        if (w->isVisibleTo(root)) return w;
    }
    return nullptr;
}

}  // namespace

class RootIndexScreenTest : public RootIndexControllerTest {
protected:
    // Serves three small indexes and starts the controller before any screen exists, so each test
    // opens on a settled lens. The first index is the one open at the start.
    void SetUp() override {
        RootIndexControllerTest::SetUp();
        // The base's early return leaves only the base, so the skip has to be checked again here.
        if (IsSkipped()) return;
        // The deck's glass and motion read these; a test run before may have changed them.
        AppTheme::instance().removeTransparency = false;
        AppTheme::instance().reduceMotion = false;
        serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي"), catalogueEntry(5, "موضوعات القرآن"), catalogueEntry(6, "فهرس الأجزاء")});
        // The sizes of the groups matter. The first has three roots, few enough to compare side by
        // side. The second has seven, which is too many, so the desk shows the group's card
        // instead.
        serveIndex(4, flatIndex(4, {topic(1, "حرف ب", {{"بحر", 41}, {"بصر", 148}, {"بعد", 230}}),
                                    topic(2, "حرف ك", {{"كتب", 319}, {"كرم", 47}, {"كفر", 525}, {"كلم", 75}, {"كون", 1390},
                                                       {"كسب", 67}, {"كذب", 282}}),
                                    topic(3, "حرف ع", {{"علم", 854}, {"عمل", 360}})}));
        serveIndex(5, typedIndex(5, {{"العبادات", QJsonArray{topic(1, "الصلاة", {{"صلو", 99}, {"ركع", 13}}),
                                                              topic(2, "الصوم", {{"صوم", 14}})}},
                                     {"الأخلاق", QJsonArray{topic(3, "الصبر", {{"صبر", 103}, {"كتب", 319}})}}}));
        // Served as 12 and then 3, against their order in the Quran, so that the test of the
        // list's order has something to put right.
        serveIndex(6, flatIndex(6, {topic(1, "الجزء 12", {{"يسف", 27}}), topic(2, "الجزء 3", {{"بقر", 9}})}));
        start();
        // The screen finds its controller through the registry. The factory hands out the
        // fixture's own, so what a test sets on the controller is what the screen shows.
        platform::Registry::instance().lazyPut<RootIndexController>([this] { return controller; }, {}, true);
        // The same learning service that the controller was given, so levels set below are seen by
        // whoever reads them from either place.
        platform::Registry::instance().put<LearningService>(learning);
        const auto level = [](const char* root, double l) {
            ProgressLevel p;
            p.root = QString::fromUtf8(root);
            p.level = l;
            return p;
        };
        // Four of the seven roots of the second group get a level, one for each case of interest:
        // familiar, in progress and two that are mastered. The others have none.
        learning->progress = QList<ProgressLevel>{level("كتب", 3), level("كرم", 0.5), level("كفر", 2), level("كون", 4)};
    }
    void TearDown() override {
        // The screen goes first, while the controller and services it shows are still alive. The
        // registry is emptied next, and the base then closes the controller.
        screen.reset();
        platform::Registry::instance().remove<LearningService>({}, true);
        platform::Registry::instance().remove<RootIndexController>({}, true);
        RootIndexControllerTest::TearDown();
    }
    RootIndexScreen* show(int width, int height = 820) {
        // The earlier screen is destroyed here, so pointers into it must not be used after a
        // second call. The controller stays the same, and with it the open group, the search and
        // the deck's state.
        screen = std::make_unique<RootIndexScreen>(true);
        screen->resize(width, height);
        screen->show();
        frames();
        return screen.get();
    }
    // Waits in real time for running animations, so it suits tests on the real clock. Under the
    // virtual clock an animation moves only with advance(), and those tests save their pictures
    // directly.
    void shot(const QString& name) {
        frames(2);
        // The panels settle first: the cross-fade of the middle region and the deck.
        FakeService::waitUntil([&] { return !screen->veil()->isRunning() && !screen->overlay()->isAnimating(); }, 2000);
        frames(1);
        // The picture is written under the given name, so names must differ between states, widths
        // and themes or a later one replaces an earlier one.
        saveShot(screen->grab(), name + QStringLiteral(".png"));
    }
    void openGroup(const QString& key) {
        // Sets the key itself instead of stepping to the group, so a test can jump to any group.
        // The frames after it let the screen build the table before the test looks for it.
        controller->openDrillGroupKey = key;
        frames();
    }

    std::unique_ptr<RootIndexScreen> screen;
};

TEST_F(RootIndexScreenTest, AScreenReaderNamesEveryControlOfTheIndexAndAnOpenGroup) {
    // One width for the single column and one for the desk, since the two arrangements build
    // different controls. Each is checked before and after a group is opened.
    for (const int width : {560, 1280}) {
        show(width);
        testing_support::expectReadableScreen(screen.get(), QStringLiteral("root index %1").arg(width));
        openGroup("topic_2");
        testing_support::expectReadableScreen(screen.get(), QStringLiteral("root index group %1").arg(width));
    }
}

TEST_F(RootIndexScreenTest, TheArrangementFollowsTheWidthAndTheTableKeepsItsWidthInTheDesk) {
    show(1280);
    EXPECT_EQ(screen->indexLayout().arrangement, IndexArrangement::desk);
    ASSERT_TRUE(find<IndexToolbar>(screen.get()));
    // The layout works with fractions while widgets have whole widths, so the expected value is
    // cut to an int here and below.
    EXPECT_EQ(find<IndexToolbar>(screen.get())->deckBox()->width(), int(screen->indexLayout().groupsWidth));
    // With no group open the middle column holds a placeholder, and the desk column is there from
    // the start.
    EXPECT_TRUE(find<IndexTablePlaceholder>(screen.get()));
    EXPECT_TRUE(find<IndexDeskPane>(screen.get()));
    openGroup("topic_2");
    auto* table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->width(), int(screen->indexLayout().tableWidth));
    // All seven roots of the second group have their row.
    EXPECT_EQ(table->sortedRows().size(), 7);

    // The same screen is made narrower, not a new one, so this also checks that the desk pane goes
    // away when the arrangement changes.
    screen->resize(900, 820);
    frames();
    EXPECT_EQ(screen->indexLayout().arrangement, IndexArrangement::split);
    EXPECT_FALSE(find<IndexDeskPane>(screen.get()));
    screen->resize(600, 820);
    frames();
    EXPECT_EQ(screen->indexLayout().arrangement, IndexArrangement::single);
    // In the single column the toolbar gives way to the deck card, which is found by its object
    // name.
    EXPECT_FALSE(find<IndexToolbar>(screen.get()));
    EXPECT_TRUE(find<IndexDeckCard>(screen.get(), "deck_card"));
}

// The desk's empty hint names its chord as a keyboard writes it: "Alt+↓" stays one left-to-right
// run inside the Arabic line (its "+↓" had gone to the left of "Alt").
TEST_F(RootIndexScreenTest, TheDesksEmptyHintKeepsItsChordLeftToRight) {
    show(1280);
    auto* desk = find<IndexDeskPane>(screen.get());
    ASSERT_TRUE(desk);
    QLabel* hint = nullptr;
    for (QLabel* l : desk->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QStringLiteral("Alt"))) hint = l;
    ASSERT_TRUE(hint);
    // The label cannot be asked where each character lies, so its text is laid out again with the
    // same font and direction. No width is given, so the whole hint falls in one line.
    QTextLayout line(hint->text(), hint->font());
    QTextOption option;
    option.setTextDirection(hint->layoutDirection());
    line.setTextOption(option);
    line.beginLayout();
    QTextLine only = line.createLine();
    line.endLayout();
    ASSERT_TRUE(only.isValid());
    const QString text = hint->text();
    const auto leftEdgeOf = [&](const QString& part) {
        const int at = int(text.indexOf(part));
        // In a right-to-left run the start of a part lies at its right, so both ends are measured
        // and the smaller one is the left edge in either direction.
        const double a = only.cursorToX(at), b = only.cursorToX(at + int(part.size()));
        return std::min(a, b);
    };
    // The comparisons below hold only for a right-to-left line, so this is asserted first.
    ASSERT_EQ(hint->layoutDirection(), Qt::RightToLeft);
    EXPECT_LT(leftEdgeOf(QStringLiteral("Alt")), leftEdgeOf(QStringLiteral("↓")));
    EXPECT_LT(leftEdgeOf(QStringLiteral("Alt")), leftEdgeOf(QStringLiteral("+")));
    // The chord comes after the opening word, so as a whole it must lie to that word's left.
    EXPECT_LT(leftEdgeOf(QStringLiteral("↓")), leftEdgeOf(QStringLiteral("اضغط")));
}

TEST_F(RootIndexScreenTest, ADeskRowReadsItsRootAndSmallGroupsCompareSideBySide) {
    show(1600);
    openGroup("topic_1");
    auto* desk = find<IndexDeskPane>(screen.get());
    ASSERT_TRUE(desk);
    // Three roots and no root chosen: the desk compares them.
    EXPECT_EQ(desk->bodyKind(), "compare");
    auto* table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table);
    QWidget* canvas = table->rows()->area()->widget();
    // One and a half row heights down is the middle of the second row, whatever the row height is,
    // so the click must choose the row at index 1. The point is in the canvas's own coordinates.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, int(IndexTableColumn::kRowHeight * 1.5)));
    EXPECT_EQ(controller->deskRoot.peek()->root, table->sortedRows()[1].root.value());
    // The test runs on the real clock, so the wait covers both the rest before a read and the read
    // itself.
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->deskEntry.peek().has_value(); }, 5000));
    frames();
    EXPECT_EQ(find<IndexDeskPane>(screen.get())->bodyKind(), "root");

    openGroup("topic_2");  // seven roots: the group card
    // A chosen root takes the desk before the group's own views do, as the body above showed, so
    // it has to be cleared before the card can appear.
    controller->clearDeskRoot();
    frames();
    EXPECT_EQ(find<IndexDeskPane>(screen.get())->bodyKind(), "group");
}

TEST_F(RootIndexScreenTest, CompareTakesTwoColumnsFrom720AndTheGroupCardCountsFamiliarAsReading) {
    const QList<RootModel> roots{{"كتب", {}, 1}, {"كرم", {}, 1}, {"كفر", {}, 1}, {"كون", {}, 1}, {"كسب", {}, 1}};
    // The two stacks differ by one pixel of width, 719 and 720, which pins the limit exactly.
    EXPECT_EQ(IndexCompareStack(controller, "t", roots, WordCategory::root, 719, {}).columns(), 1);
    EXPECT_EQ(IndexCompareStack(controller, "t", roots, WordCategory::root, 720, {}).columns(), 2);
    DrillGroup g;
    g.title = "ك";
    g.roots = roots;
    const IndexGroupCard card(controller, g, roots, {});
    // The four counts go by rung from none upwards. Levels 3 and 4 fall in the same last one,
    // which makes it 2.
    EXPECT_EQ(card.counts(), (std::array<int, 4>{1, 1, 1, 2}));  // كسب none; كرم 0.5; كفر 2; كتب 3 and كون 4
    // The group still has its five roots, but the card counts the list it is given, and that is
    // empty.
    const IndexGroupCard empty(controller, g, {}, {});
    EXPECT_EQ(empty.counts(), (std::array<int, 4>{0, 0, 0, 0}));
}

// Each compare card: the root with its level dot, its count of occurrences, its first meaning as
// a chip, and its core meaning or the text that says it has none; a click on a card reads it.
TEST_F(RootIndexScreenTest, CompareCardsCarryTheHeadingCountLevelFirstMeaningAndCoreMeaning) {
    const QList<RootModel> roots{{"كتب", {}, 319}, {"كرم", {}, 47}, {"كسب", {}, 67}};
    // The three cards cover three states: a full record for كتب, a record without meanings for
    // كرم, and no record yet for كسب.
    RootSearchResult kataba, karuma;
    kataba.root = "كتب";
    kataba.semanticMeanings = {"الجمع", "الكتابة"};
    // The spaces at both ends must not reach the card, as the expected text further down has none.
    kataba.lisan = "  ضمّ أديم إلى أديم  ";
    karuma.root = "كرم";
    // Written straight into the controller, so the cards can be checked without a read or its
    // rest.
    controller->compareEntries = QMap<QString, RootSearchResult>{{"كتب", kataba}, {"كرم", karuma}};
    QStringList read;
    // The stack is declared after the list that its callback writes to, so it is destroyed first
    // and the callback cannot outlive the list.
    IndexCompareStack stack(controller, "ك", roots, WordCategory::root, 760, [&](const RootModel& r) { read << *r.root; });
    stack.resize(760, 600);
    stack.show();
    frames();
    auto* heading = stack.findChild<QLabel*>("compare_stack.heading");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), "قارن: ك");
    const auto cards = stack.findChildren<QWidget*>("compare_card");
    ASSERT_EQ(cards.size(), 3);
    // A record that came without a core meaning shows a text that says so. A record that has not
    // come shows no such label, so the two must be told apart.
    const struct {
        const char* count;
        bool chip;
        const char* core;  // none while the record is still coming
    } cases[] = {{"319 ورودًا", true, "ضمّ أديم إلى أديم"}, {"47 ورودًا", false, "لا يوجد معنى محوري لهذا الجذر"}, {"67 ورودًا", false, nullptr}};
    for (int i = 0; i < 3; ++i) {
        QWidget* card = cards[i];
        EXPECT_EQ(card->findChild<QLabel*>("compare_card.count")->text(), QString::fromUtf8(cases[i].count)) << i;
        // The dot is expected on all three cards, with a level or without one.
        ASSERT_TRUE(card->findChild<IndexLevelDot*>("compare_card.level")) << i;
        auto* chip = card->findChild<AppChip*>("compare_card.meaning");
        EXPECT_EQ(chip != nullptr, cases[i].chip) << i;
        // Of the two meanings only the first becomes the chip.
        if (chip) { EXPECT_EQ(chip->shownLabel(), "الجمع"); }
        auto* core = card->findChild<ClampedText*>("compare_card.core");
        // A label that is absent and an expected null both turn into an empty string, so one
        // comparison serves all three cards.
        EXPECT_EQ(core ? core->text() : QString(), cases[i].core ? QString::fromUtf8(cases[i].core) : QString()) << i;
        EXPECT_EQ(card->height(), IndexCompareStack::kCardHeight);
    }
    // The rung comes from the progress set up for all tests here, not from the record.
    EXPECT_EQ(cards[0]->findChild<IndexLevelDot*>("compare_card.level")->rung(), 3);  // كتب is at level 3
    // Two columns, the third card alone in its row at its share of the width.
    EXPECT_EQ(cards[2]->width(), cards[0]->width());
    // The click is on the second card, so its root alone must reach the callback, and once.
    testing_support::userClick(cards[1]);
    EXPECT_EQ(read, QStringList{"كرم"});
}

TEST_F(RootIndexScreenTest, ASearchPutsTheResultsInTheStartColumnOrTheWholeBodyWhenNarrow) {
    show(1280);
    controller->setSearchQuery("كتب");
    // Not searching is also true before the search has begun, so the wait asks for hits as well.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalSearching.peek() && !controller->globalHits.peek().isEmpty(); }, 8000));
    frames();
    auto* results = find<GlobalSearchResultsView>(screen.get());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->width(), int(screen->indexLayout().groupsWidth));
    // كتب stands in two of the served indexes, and the line still speaks of one root: it counts
    // roots, not the places they were found in.
    EXPECT_EQ(results->statusText(), "وجدنا جذرًا واحدًا في الفهارس");
    shot("results_1280");
    screen->resize(600, 820);
    frames();
    // The view is looked up again after the resize, because a new arrangement may have built
    // another one.
    results = find<GlobalSearchResultsView>(screen.get());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->width(), screen->width());
}

TEST_F(RootIndexScreenTest, CollapsingTheDeckFollowsTheScrollSteps) {
    // Each case has the scroll position, its greatest value, the last step and the wanted answer:
    // collapse, show, or nothing for no change. Past either end nothing changes. Near the top the
    // deck is shown even on a downward step of 9. Further down a step of 6 collapses it and 5 is
    // too small. Going up by 6 shows it, except near the end, as at 460 of 500.
    const QList<std::tuple<double, double, double, std::optional<bool>>> cases{
        {-4, 500, -4, std::nullopt}, {504, 500, 6, std::nullopt}, {20, 500, 9, false},  {100, 500, 6, true},
        {100, 500, 5, std::nullopt}, {100, 500, -6, false},      {460, 500, -6, std::nullopt},
    };
    for (const auto& [p, m, d, want] : cases) EXPECT_EQ(RootIndexScreen::collapseFor(p, m, d), want) << p << " " << d;
}

TEST_F(RootIndexScreenTest, TheGroupsListKeepsPartsInQuranOrderAndLocationsCollapseAboveThree) {
    // Chosen before the screen is shown, so the screen's first build already has the index of
    // parts.
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[2])));
    show(1280);
    auto* column = find<IndexGroupsColumn>(screen.get());
    ASSERT_TRUE(column);
    const auto drill = controller->resolveDrill();
    ASSERT_TRUE(drill.type);
    // Sorted by the number and not as text, where "12" would come before "3".
    EXPECT_EQ(drill.type->groups[0].title, "الجزء 3");
    EXPECT_EQ(drill.type->groups[1].title, "الجزء 12");

    QList<GlobalHitLocation> places;
    // Four places in one index, out of order. That is above three, so they must become one row,
    // with the lowest part as its place.
    for (int i : {5, 1, 4, 2}) places << GlobalHitLocation{TopicIndexModel{4, "الفهرس الأبجدي", {}}, 0, "الفهرس الأبجدي", QStringLiteral("الجزء %1").arg(i), {}, WordCategory::root};
    // A place in a user's group has no index, only the mode's name and the group's id.
    places << GlobalHitLocation{std::nullopt, 3, "مجموعات المستخدم", "g", 1, WordCategory::root};
    places << GlobalHitLocation{TopicIndexModel{5, "موضوعات", {}}, 1, "موضوعات", "الصبر", {}, WordCategory::root};
    const QList<LocationRow> rows = globalLocationRows(places);
    // Six places in all, four of them in one row, leave three rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].location.indexName, "موضوعات");  // topical ones and the user's groups before structural
    EXPECT_EQ(rows[1].location.indexName, "مجموعات المستخدم");
    EXPECT_EQ(rows[2].count, 4);
    EXPECT_EQ(rows[2].location.groupTitle, "الجزء 1");
    // The small high mark goes, the small yeh becomes a full one, and the ordinary vowel signs
    // stay.
    EXPECT_EQ(cleanIndexForm(QStringLiteral("كُتُبۢ\u06E6")), QStringLiteral("كُتُب\u064A"));
}

TEST_F(RootIndexScreenTest, TheSearchFieldShowsItsClearButtonOnlyWithText) {
    int cleared = 0;
    // The last argument is called when the button clears the text, so the count below also shows
    // that one click gives one call.
    RootSearchField field("hint", {}, [&] { ++cleared; });
    field.show();
    EXPECT_FALSE(field.showsClear());
    field.field()->setText("ك");
    EXPECT_TRUE(field.showsClear());
    // The button is found by its name and clicked, so the whole path is covered: the text goes,
    // the callback runs and the button hides again.
    QTest::mouseClick(field.findChild<QWidget*>("search_clear"), Qt::LeftButton);
    EXPECT_TRUE(field.field()->text().isEmpty());
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(field.showsClear());
}

TEST_F(RootIndexScreenTest, TheDeckOpensAsAGridWhenWideAndAColumnWhenNarrowAndBackClosesItFirst) {
    show(1280);
    // The deck is opened through the controller, and the frames after it let the overlay follow.
    controller->deckOpen = true;
    frames();
    EXPECT_TRUE(screen->overlay()->isOpen());
    EXPECT_EQ(screen->overlay()->tiles().size(), 4);  // three indexes and the user's groups
    shot("deck_1280");
    controller->deckOpen = false;
    frames();
    EXPECT_FALSE(screen->overlay()->isOpen());

    // A whole page beside the first screen, on the same controller, since going back belongs to
    // the page and not to the screen.
    RootIndexPage page;
    page.resize(600, 820);
    page.show();
    frames();
    controller->deckOpen = true;
    frames();
    page.back();
    // Only the deck closes. The check comes right after the call, with no frame between, so the
    // state must change at once.
    EXPECT_FALSE(controller->deckOpen.peek());
    saveShot(page.grab(), "page_600.png");
}

TEST_F(RootIndexScreenTest, ScreenshotsOfEachStateInBothThemes) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        // The mode belongs to the whole application, so it is set back to light at the end.
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (int width : {600, 900, 1280, 1600}) {
            show(width);
            const QString w = QString::number(width);
            shot("placeholder_" + w + "_" + theme);
            openGroup("topic_2");
            shot("group_" + w + "_" + theme);
            // From 1000 on the layout has a desk, so a read root and the compare view have
            // something to show only there.
            if (width >= 1000) {
                controller->selectDeskRoot("كتب", WordCategory::root);
                FakeService::waitUntil([&] { return controller->deskEntry.peek().has_value(); }, 5000);
                shot("desk_" + w + "_" + theme);
                // The chosen root is cleared first, since the desk would go on showing it instead
                // of the comparison.
                controller->clearDeskRoot();
                openGroup("topic_1");
                // The first group has three roots, so the comparison is complete at three entries.
                FakeService::waitUntil([&] { return controller->compareEntries.peek().size() == 3; }, 5000);
                shot("compare_" + w + "_" + theme);
            }
            // The group is closed again, so the deck opens over the placeholder in the wide
            // arrangements.
            controller->openDrillGroupKey = std::nullopt;
            controller->deckOpen = true;
            shot("deck_" + w + "_" + theme);
            controller->deckOpen = false;
            controller->setSearchQuery("كتب");
            // Waits for the search to begin, to catch the picture of a search under way.
            FakeService::waitUntil([&] { return controller->globalSearching.peek(); }, 2000);
            shot("searching_" + w + "_" + theme);
            FakeService::waitUntil([&] { return !controller->globalSearching.peek() && !controller->globalHits.peek().isEmpty(); }, 8000);
            shot("results_" + w + "_" + theme);
            // A query that no root matches, for the picture of an empty result.
            controller->setSearchQuery("ززز");
            // Two waits are needed. The last search has also finished with a count above 0, so the
            // second condition alone would be met before the new search began.
            FakeService::waitUntil([&] { return controller->globalScanned.peek() == 0 || controller->globalSearching.peek(); }, 2000);
            FakeService::waitUntil([&] { return !controller->globalSearching.peek() && controller->globalScanned.peek() > 0; }, 8000);
            shot("empty_" + w + "_" + theme);
            // Clearing the search brings the controller back to where the next width or theme has
            // to begin.
            controller->clearSearch();
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(RootIndexScreenTest, AKeyboardWalkFindsARootReadsItAndOpensItsPage) {
    // A real controller of the roots page, registered for this test, lets the walk see which root
    // the index sends there. The services it does without are null.
    auto roots = std::make_shared<RootsController>(searchService, quranService, nullptr, nullptr, nullptr);
    platform::Registry::instance().lazyPut<RootsController>([roots] { return roots; }, {}, true);
    show(1280);
    // Offscreen no window becomes active by itself, and without an active one there is no focus
    // widget for the keys to go to.
    QApplication::setActiveWindow(screen.get());
    screen->shortcuts()->node()->setFocus();
    frames();
    const auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to whatever has the focus at that moment, as from a real keyboard, so the walk
        // also checks that focus is in the right place. A failed assertion leaves only the lambda.
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(key), mods);
        frames();
    };
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->searchField()->field()->hasFocus());
    screen->searchField()->field()->insert(QStringLiteral("كتب"));  // typed (the test keyboard sends only ASCII)
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->globalHits.peek().isEmpty() && !controller->globalSearching.peek(); }, 8000));
    frames();
    shot("walk_1_typed");
    // Down from the field is the field's; the results take focus through the column hop.
    auto* results = find<GlobalSearchResultsView>(screen.get());
    ASSERT_TRUE(results);
    results->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(controller->deskRoot.peek()->root, "كتب");  // resting on a hit reads it into the desk
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->deskEntry.peek().has_value(); }, 5000));
    shot("walk_2_desk");
    // Return on the hit sends its root to the roots page, and that arrives later, so the test
    // waits before reading it.
    press(Qt::Key_Return);
    ASSERT_TRUE(FakeService::waitUntil([&] { return roots->root.peek().has_value(); }, 5000));
    EXPECT_EQ(roots->root.peek()->root, "كتب");
    // Escape: the search field clears first when it holds focus, then the desk.
    screen->searchField()->field()->setFocus();
    press(Qt::Key_Escape);
    // This Escape belongs to the search. The desk keeps its root until the next one, which is sent
    // with the focus outside the field.
    EXPECT_TRUE(controller->searchQuery.peek().isEmpty());
    frames();
    shot("walk_3_cleared");
    screen->shortcuts()->node()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller->deskRoot.peek());
    // Alt+Down opens groups in turn; the table takes the middle column and Left hops to the desk.
    press(Qt::Key_Down, Qt::AltModifier);
    // With no group open the first Alt+Down opens the first group, and the next moves on from it.
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_1");
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_2");
    frames();
    QWidget* table = screen->columns().nodeAt(IndexCursorColumn::middle);
    // A column has a focus node only while it shows something that takes keys, so it is checked
    // before it is used.
    ASSERT_TRUE(table);
    table->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    shot("walk_4_table");
    // The layout reads right to left: the start column is at the right and the desk at the left.
    // So Left goes from the table to the desk, and Right twice goes back over the table to the
    // groups.
    press(Qt::Key_Left);
    EXPECT_TRUE(screen->columns().nodeAt(IndexCursorColumn::end)->hasFocus());
    press(Qt::Key_Right);
    EXPECT_TRUE(screen->columns().nodeAt(IndexCursorColumn::middle)->hasFocus());
    press(Qt::Key_Right);
    EXPECT_TRUE(screen->columns().nodeAt(IndexCursorColumn::start)->hasFocus());
    shot("walk_5_groups");
    // The factory here keeps its own share of the roots controller, so it is removed for the
    // controller to be released with the test.
    platform::Registry::instance().remove<RootsController>({}, true);
}

TEST_F(RootIndexScreenTest, EscapeInTheSearchFieldClosesTheDeckThenClearsTheFieldUnderTheNavigatorsOwnEscape) {
    // As in the app: the index is a page of the navigator, whose window-wide Escape shortcut
    // would take the key before the field's screen sees it.
    platform::NavRoot window;
    window.nav().setAnimationsEnabled(false);
    window.resize(1280, 820);
    // The navigator makes the screen itself, so the fixture's own screen stays null in this test.
    // Both would show the same controller.
    window.start({platform::Page{QStringLiteral("/index"), [] { return static_cast<QWidget*>(new RootIndexScreen(true)); }, nullptr,
                                 std::nullopt}},
                 QStringLiteral("/index"));
    window.show();
    QApplication::setActiveWindow(&window);
    frames();
    auto* hosted = window.findChild<RootIndexScreen*>();
    ASSERT_TRUE(hosted);
    QLineEdit* field = hosted->searchField()->field();
    field->setFocus(Qt::MouseFocusReason);
    field->insert(QStringLiteral("كتب"));  // typed (the test keyboard sends only ASCII)
    frames();
    controller->deckOpen = true;
    frames();
    // The field keeps (or, once the deck has opened, is given back) the keyboard.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    field->setFocus(Qt::MouseFocusReason);
    frames();
    // The order of the two Escapes means something only if the deck is open and the field has the
    // keyboard, so both are asserted before the first key.
    ASSERT_TRUE(controller->deckOpen.peek());
    ASSERT_TRUE(hosted->searchField()->field()->hasFocus());
    testing_support::userKey(hosted->searchField()->field(), Qt::Key_Escape);
    frames();
    EXPECT_FALSE(controller->deckOpen.peek());
    // The first Escape closes the deck and must leave the typed text alone.
    EXPECT_EQ(hosted->searchField()->field()->text(), QStringLiteral("كتب"));
    testing_support::userKey(hosted->searchField()->field(), Qt::Key_Escape);
    frames();
    EXPECT_TRUE(hosted->searchField()->field()->text().isEmpty());
    // Both the text of the field and the query taken from it must be empty, or a search could go
    // on for text that is no longer shown.
    EXPECT_TRUE(controller->searchField.peek().isEmpty());
    EXPECT_TRUE(controller->searchQuery.peek().isEmpty());
    // The navigator would leave the page on an Escape of its own, so still being here shows that
    // it got neither of them.
    EXPECT_EQ(window.nav().current().name, QStringLiteral("/index"));
}

TEST_F(RootIndexScreenTest, SwitchingGroupsCrossFadesTheTableAndWithReducedMotionReplacesItAtOnce) {
    // Set up before the screen is shown, so that its animations run on this clock from the
    // beginning.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    show(1280);
    // The key names what the middle column shows. A change of key is what starts a fade, and the
    // key for no group is a value of its own.
    EXPECT_EQ(screen->middleKey(), "table_none");
    openGroup("topic_1");
    EXPECT_EQ(screen->middleKey(), "table_topic_1");
    ASSERT_TRUE(screen->veil()->isRunning());
    EXPECT_EQ(screen->veil()->motion().durationMs, 120);
    // In the wide arrangement the table fades in its place, so the new one does not slide.
    EXPECT_EQ(screen->veil()->motion().incomingSlide, 0);
    // 64 of 120 ms is a little over half, about 0.53. The bounds are wide because only the middle
    // of the fade matters. Another 64 makes 128 and passes the end.
    clock.advance(64);
    EXPECT_GT(screen->veil()->progress(), 0.3);
    EXPECT_LT(screen->veil()->progress(), 0.7);
    clock.advance(64);
    EXPECT_FALSE(screen->veil()->isRunning());
    EXPECT_FALSE(screen->veil()->isVisible());
    // A rebuild that keeps the group (a new sort) does not fade.
    controller->toggleSortColumn(IndexSortColumn::name);
    frames();
    EXPECT_FALSE(screen->veil()->isRunning());

    AppTheme::instance().reduceMotion = true;
    // No advance follows: with reduced motion the new table must be in place as soon as the frames
    // are done.
    openGroup("topic_2");
    EXPECT_FALSE(screen->veil()->isRunning());
    EXPECT_FALSE(screen->veil()->isVisible());
    ASSERT_TRUE(find<IndexTableColumn>(screen.get()));
    // The table carries the same name as the key of the middle column, so this shows it is the new
    // one and not the one from before.
    EXPECT_EQ(find<IndexTableColumn>(screen.get())->objectName(), "table_topic_2");
    AppTheme::instance().reduceMotion = false;
}

TEST_F(RootIndexScreenTest, TheDrillViewBringsATableInFromTheLeftAndTheGroupsBackFromTheRight) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    show(600);
    // In the single column the groups and the table take turns in one place, so with no group open
    // the key is that of the groups.
    EXPECT_EQ(screen->middleKey(), "groups_-1");
    openGroup("topic_2");
    ASSERT_TRUE(screen->veil()->isRunning());
    EXPECT_EQ(screen->veil()->motion().durationMs, 240);
    // The sign of the incoming slide gives the direction. It is negative for a table and positive
    // for the groups on the way back, while the outgoing slide is 0.06 both times.
    EXPECT_DOUBLE_EQ(screen->veil()->motion().incomingSlide, -0.06);
    EXPECT_DOUBLE_EQ(screen->veil()->motion().outgoingSlide, 0.06);
    // Exactly the duration given above, so the end itself must count as finished.
    clock.advance(240);
    EXPECT_FALSE(screen->veil()->isRunning());
    controller->openDrillGroupKey = std::nullopt;
    frames();
    ASSERT_TRUE(screen->veil()->isRunning());
    EXPECT_DOUBLE_EQ(screen->veil()->motion().incomingSlide, 0.06);
    EXPECT_DOUBLE_EQ(screen->veil()->motion().outgoingSlide, 0.06);
    clock.advance(240);
    EXPECT_FALSE(screen->veil()->isRunning());
}

TEST_F(RootIndexScreenTest, TheDeckOpensIn520msOverABlurredScrimWhenNarrowAndClosesIn220ms) {
    // The fan's stagger: the first entry has arrived halfway, the eleventh has barely begun.
    EXPECT_DOUBLE_EQ(IndexDeckOverlay::fanEntryProgress(0, 0.5), 1.0);
    // The eleventh entry starts later than the first. With the deck half open it is only a tenth
    // into its own movement, and the curve is applied to that tenth.
    EXPECT_NEAR(IndexDeckOverlay::fanEntryProgress(10, 0.5), platform::Curves::easeOutCubic.transform(0.1), 1e-9);
    // The lift grows with the place in the fan: the third entry starts 34 × 3 = 102 away and has
    // none left at the end.
    EXPECT_DOUBLE_EQ(IndexDeckOverlay::fanEntryLift(2, 0), 34.0 * 3);
    EXPECT_DOUBLE_EQ(IndexDeckOverlay::fanEntryLift(2, 1), 0);

    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    show(600);
    controller->deckOpen = true;
    frames();
    IndexDeckOverlay* overlay = screen->overlay();
    EXPECT_TRUE(overlay->isOpen());
    // The overlay blurs what lies behind it in the narrow arrangement only. The wide case further
    // down checks the opposite.
    EXPECT_TRUE(overlay->blursBackdrop());
    // 260 of 520 ms is half, and the scrim follows with half of 0.34, which is 0.17. The next 270
    // bring the total to 530, past the end.
    clock.advance(260);
    EXPECT_NEAR(overlay->progress(), 0.5, 0.05);
    EXPECT_NEAR(overlay->scrimOpacity(), 0.17, 0.02);
    clock.advance(270);
    EXPECT_DOUBLE_EQ(overlay->progress(), 1.0);
    EXPECT_DOUBLE_EQ(overlay->scrimOpacity(), 0.34);
    // Saved directly, since the clock stands still and the overlay has already come to its end.
    saveShot(screen->grab(), "fan_600.png");
    controller->deckOpen = false;
    frames();
    // Closing is known at once, but the overlay stays visible until its movement ends. Whoever
    // asks if the deck is open must not go by its visibility.
    EXPECT_FALSE(overlay->isOpen());
    EXPECT_TRUE(overlay->isVisible());  // still closing
    // Half of the 220 ms for closing. With the next 120 it is 230, and only then is the overlay
    // hidden.
    clock.advance(110);
    EXPECT_NEAR(overlay->progress(), 0.5, 0.08);
    clock.advance(120);
    EXPECT_FALSE(overlay->isVisible());

    // Wide: no blur and a lighter fill; with reduced motion the deck opens at once.
    screen->resize(1280, 820);
    frames();
    AppTheme::instance().reduceMotion = true;
    controller->deckOpen = true;
    frames();
    EXPECT_FALSE(overlay->blursBackdrop());
    EXPECT_DOUBLE_EQ(overlay->progress(), 1.0);
    // The wide scrim stops at 0.3, against 0.34 in the narrow one, and with reduced motion it gets
    // there without the clock.
    EXPECT_DOUBLE_EQ(overlay->scrimOpacity(), 0.3);
    controller->deckOpen = false;
    frames();
    EXPECT_FALSE(overlay->isVisible());
    AppTheme::instance().reduceMotion = false;
}

TEST_F(RootIndexScreenTest, TheDeckCardSlidesAwayIn260msAndBackIn340ms) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    show(600);
    // Looked up without regard to visibility and kept for the whole test, since the same widget is
    // hidden and shown again.
    QWidget* deck = screen->findChild<QWidget*>("collapsing_deck");
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->height(), IndexDeckCard::kFullHeight);
    controller->deckCollapsed = true;
    // The middle of the 260 ms. The height itself changes, so the space below is given up step by
    // step and not all at the end.
    clock.advance(130);
    EXPECT_GT(deck->height(), 0);
    EXPECT_LT(deck->height(), IndexDeckCard::kFullHeight);
    clock.advance(150);  // the last frame falls due after 260 ms
    // At the end the card is hidden, not just left without height.
    EXPECT_FALSE(deck->isVisible());
    controller->deckCollapsed = false;
    // Half of the 340 ms for coming back, with the card visible again but not yet at its full
    // height. The next 180 make 350 and finish it.
    clock.advance(170);
    EXPECT_TRUE(deck->isVisible());
    EXPECT_LT(deck->height(), IndexDeckCard::kFullHeight);
    clock.advance(180);
    EXPECT_EQ(deck->height(), IndexDeckCard::kFullHeight);
    AppTheme::instance().reduceMotion = true;
    controller->deckCollapsed = true;
    // Checked right after the write, with the clock standing still, so with reduced motion the
    // card must go in that same step.
    EXPECT_FALSE(deck->isVisible());
    AppTheme::instance().reduceMotion = false;
    controller->deckCollapsed = false;
}

TEST_F(RootIndexScreenTest, TheFloatingPagerStepsThroughTheSiblingsInSingle) {
    show(600);
    openGroup("topic_2");
    auto* table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table);
    QWidget* pager = table->siblingPager();
    ASSERT_TRUE(pager);
    EXPECT_TRUE(pager->isVisible());
    auto* position = pager->findChild<QLabel*>("pager_position");
    ASSERT_TRUE(position);
    // The position is read as "2 of 3": the second of the three groups of the first index.
    EXPECT_EQ(position->text(), "2 من 3");
    EXPECT_EQ(table->findChildren<QLabel*>("pager_position").size(), 1);  // no inline pager in the drill view
    // The pager floats over the table, so it must end within the table's height to stay reachable.
    EXPECT_LE(pager->geometry().bottom(), table->height());
    auto* next = pager->findChild<QWidget*>("pager_next");
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_3");
    frames();
    shot("pager_600");
    // The last group: a blank next side.
    table = find<IndexTableColumn>(screen.get());
    // Opening the next group built a new table with its own pager, so both are looked up again and
    // checked before use.
    ASSERT_TRUE(table && table->siblingPager());
    EXPECT_EQ(table->siblingPager()->findChild<QLabel*>("pager_position")->text(), "3 من 3");
    // Only the way back can take the focus. The blank side keeps its place but is not a control.
    EXPECT_EQ(table->siblingPager()->findChildren<IndexFocusable*>().size(), 1);
}

TEST_F(RootIndexScreenTest, TheTypesMenuListsEveryTypeWithItsGroupsAndChoosesOne) {
    // The index with two types is needed here, since the first one has only bare topics and no
    // types to choose from.
    runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[1])));
    show(1280);
    auto* chips = find<IndexTypeChips>(screen.get());
    ASSERT_TRUE(chips);
    EXPECT_TRUE(chips->isWide());
    ASSERT_TRUE(chips->menu());
    EXPECT_EQ(chips->menu()->toolTip(), "كل الأنواع");
    const QStringList labels = chips->menu()->itemLabels();
    // The number after the dot counts the type's groups, two for the first type and one for the
    // second, and not their roots.
    EXPECT_TRUE(labels.contains("العبادات · 2")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(labels.contains("الأخلاق · 1"));
    // The popup is made when the menu is first opened, so it is checked for null before its
    // visibility.
    chips->menu()->toggle();
    ASSERT_TRUE(chips->menu()->popup());
    EXPECT_TRUE(chips->menu()->popup()->isVisible());
    chips->menu()->toggle();
    EXPECT_FALSE(chips->menu()->popup()->isVisible());
    const auto types = controller->resolveDrill().types;
    ASSERT_GE(types.size(), 2);
    // The last type is taken from the list itself, so the choice does not depend on how the
    // overview or the order changes the places.
    chips->menu()->choose(types.last().id);
    EXPECT_EQ(controller->openDrillTypeId.peek(), types.last().id);
    frames();
    shot("types_1280");
    // Narrow: the chips alone.
    screen->resize(600, 820);
    frames();
    chips = find<IndexTypeChips>(screen.get());
    ASSERT_TRUE(chips);
    EXPECT_FALSE(chips->isWide());
    // In the narrow arrangement the chips have no menu at all, so callers must be ready for null.
    EXPECT_FALSE(chips->menu());
}

TEST_F(RootIndexScreenTest, PullingTheTableDownReloadsTheLensAndEachGroupKeepsItsScrollPlace) {
    // A low window, so that the seven rows of the second group do not fit and there is something
    // to scroll.
    show(1280, 360);
    openGroup("topic_2");
    auto* table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table && table->rows()->puller());
    QScrollBar* bar = table->rows()->area()->verticalScrollBar();
    // Without this much room the value below would be cut to a smaller one and the test would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);
    // Going to another group and back builds the table anew, so the place can only come from what
    // was kept for the group.
    openGroup("topic_1");
    openGroup("topic_2");
    table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table);
    frames();
    EXPECT_EQ(table->rows()->area()->verticalScrollBar()->value(), 60);
    // A short pull springs back; a long one from the top reloads.
    table->rows()->area()->verticalScrollBar()->setValue(0);
    PullToRefresh* puller = table->rows()->puller();
    puller->begin(100);
    // A drag of 40, and with resistance even less of a pull, stays below the threshold. The
    // release is still taken as the puller's own, but no reload starts.
    puller->moveTo(140);
    EXPECT_TRUE(puller->end());
    EXPECT_FALSE(puller->isRefreshing());
    // Counted before the long pull, so that one request more for the open index shows the reload,
    // however many came before.
    const int before = service.count("GET", "/v2/root-topics/by-index/4");
    puller->begin(100);
    // The list follows only a part of the drag, so the distance needed is the threshold divided by
    // the resistance. The 10 more make up for rounding.
    puller->moveTo(100 + PullToRefresh::kThreshold / PullToRefresh::kResistance + 10);
    EXPECT_GE(puller->pull(), PullToRefresh::kThreshold);
    EXPECT_TRUE(puller->end());
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/root-topics/by-index/4") > before; }, 5000));
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->topicIndexDataLoaded.peek(); }, 5000));
    // Not from below the top: a drag there is the list's own.
    frames();
    table = find<IndexTableColumn>(screen.get());
    ASSERT_TRUE(table);
    table->rows()->area()->verticalScrollBar()->setValue(30);
    table->rows()->puller()->begin(100);
    table->rows()->puller()->moveTo(400);
    // From 30 down even a long drag of 300 is not taken, and the release reports that it was not a
    // pull.
    EXPECT_FALSE(table->rows()->puller()->end());
}

// The roots tab hosts the index page the root index gives it at start-up.
TEST_F(RootIndexScreenTest, TheRootsTabHostsTheIndexInItsSlotOnceAndBackClosesTheDeckFirst) {
    // The roots tab knows the index only through what is registered here, so this comes before the
    // tab is made.
    registerRootIndexPorts();
    auto roots = std::make_shared<RootsController>(searchService, quranService, nullptr, nullptr, nullptr);
    platform::Registry::instance().lazyPut<RootsController>([roots] { return roots; }, {}, true);
    {
        // The tab has a scope of its own, so it is gone before the roots controller is taken out
        // of the registry.
        RootsScreen tab;
        tab.resize(600, 820);
        tab.show();
        // The slot stays empty until the index is first opened, so the screen costs nothing before
        // that.
        EXPECT_FALSE(tab.indexSlot()->findChild<RootIndexScreen*>());
        roots->isIndexOpen = true;
        frames();
        EXPECT_EQ(tab.currentPane(), 0);
        auto* hosted = tab.indexSlot()->findChild<RootIndexScreen*>();
        ASSERT_TRUE(hosted);
        // Hosting again in a slot that is already filled must return the screen that is there, or
        // the tab would hold two.
        EXPECT_EQ(hostRootIndexIn(tab.indexSlot()), hosted);
        EXPECT_TRUE(hosted->isVisible());
        frames();
        saveShot(tab.grab(), "roots_tab_open_600.png");
        // In the tab, Back closes the deck, then the open group, then leaves the index.
        controller->openDrillGroupKey = "topic_1";
        controller->deckOpen = true;
        // True means that the step back was used up here. The deck closes first and the open group
        // stays for the next one.
        EXPECT_TRUE(roots->goBackInRoots());
        EXPECT_FALSE(controller->deckOpen.peek());
        frames();
        EXPECT_TRUE(roots->goBackInRoots());
        EXPECT_FALSE(controller->openDrillGroupKey.peek());
        // Both the deck and the change of panes may still be moving, so the picture waits for the
        // two of them.
        FakeService::waitUntil([&] { return !hosted->overlay()->isAnimating() && !hosted->veil()->isRunning(); }, 2000);
        frames();
        saveShot(tab.grab(), "roots_tab_600.png");
        roots->isIndexOpen = false;
        frames();
        EXPECT_NE(tab.currentPane(), 0);
        EXPECT_EQ(tab.indexSlot()->findChild<RootIndexScreen*>(), hosted);  // kept with its place
    }
    platform::Registry::instance().remove<RootsController>({}, true);
}

TEST_F(RootIndexScreenTest, ScreenshotsOfTheEmptyAndErrorViewsInBothThemes) {
    // The fixture has already served index 6, and this puts a failure in its place, so the error
    // view comes up when that index is chosen.
    failIndex(6);
    signIn(7);
    serveGroups(QJsonArray{});
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (int width : {600, 1280}) {
            show(width);
            const QString w = QString::number(width);
            runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[2])));
            // A failed load also counts as settled, so this returns for the broken index as well.
            settled();
            frames();
            // The view may come a few frames after the failure is known. The values printed with
            // it tell a load that did not fail from a view that was not built.
            EXPECT_TRUE(FakeService::waitUntil([&] { return find<QWidget>(screen.get(), "index_load_error") != nullptr; }, 3000))
                << width << " failed " << controller->topicIndexDataFailed.peek() << " loading " << controller->topicIndexDataLoading.peek()
                << " loaded " << controller->topicIndexDataLoaded.peek() << " data " << controller->topicIndexData.peek().has_value()
                << " open " << (controller->openTopicIndex.peek() ? controller->openTopicIndex.peek()->id : -1);
            shot("load_error_" + w + "_" + theme);
            runTask(controller->setIndexSelection(IndexSelection::ofMode(SortMode::userGroup)));
            // An empty list and a list that has not come look alike, so the view without groups is
            // checked only after the load is done.
            ASSERT_TRUE(FakeService::waitUntil([&] { return controller->userGroupsLoaded.peek(); }, 5000));
            frames();
            EXPECT_TRUE(FakeService::waitUntil([&] { return find<QWidget>(screen.get(), "index_no_groups") != nullptr; }, 3000)) << width;
            shot("no_groups_" + w + "_" + theme);
            // Each width begins again from an index that loads, so the failing one is really
            // chosen anew and its error view is built again.
            runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[0])));
            settled();
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(RootIndexScreenTest, TheSpineRunsBesideALongGroupsListAndNamesTheRowUnderThePointer) {
    QJsonArray many;
    // Four small sets of roots, used in turn for the forty topics, so neighbours on the spine
    // differ in how far they are learned.
    const QList<QList<std::pair<const char*, int>>> kinds{{{"كتب", 319}, {"كون", 1390}}, {{"كرم", 47}}, {{"كفر", 525}}, {{"زرع", 14}}};
    // The bytes of the title live only until the end of the statement, which is enough because
    // topic() copies them into its own string.
    for (int i = 0; i < 40; ++i) many << topic(i + 1, QStringLiteral("موضوع %1").arg(i + 1).toUtf8().constData(), kinds[i % 4]);
    serveIndex(7, flatIndex(7, many));
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (int width : {600, 1280}) {
            show(width);
            // Index 7 is not in the catalogue, so the selection is made by hand. Its id is all
            // that is needed to ask for its topics.
            runTask(controller->setIndexSelection(IndexSelection::ofIndex(TopicIndexModel{7, "فهرس المواضيع الطويل", {}})));
            settled();
            frames();
            auto* list = find<IndexGroupsList>(screen.get());
            ASSERT_TRUE(list) << width;
            ASSERT_TRUE(list->spine());
            EXPECT_TRUE(list->spine()->showsStrip());
            EXPECT_EQ(list->spine()->sections().size(), 40);
            EXPECT_DOUBLE_EQ(list->spine()->sections()[0].mastery, 1.0);           // levels 3 and 4
            // A level counts as a part of 3, so 0.5 gives 1/6. In the section before it, 3 and 4
            // both count as full and the mean is 1.
            EXPECT_NEAR(list->spine()->sections()[1].mastery, 1.0 / 6, 1e-9);      // familiar
            EXPECT_EQ(list->spine()->sections()[0].glyph, "1");
            QWidget* strip = list->spine()->strip();
            // The middle of the strip is sure to lie on a section, and the pointer over it must
            // bring up the bubble that names the row.
            QTest::mouseMove(strip, QPoint(strip->width() / 2, strip->height() / 2));
            frames();
            ASSERT_TRUE(list->spine()->bubble.peek());
            // The condition cannot be met, so this is a plain pause of 250 ms that keeps events
            // running.
            FakeService::waitUntil([] { return false; }, 250);  // the bubble fades in
            shot("spine_" + QString::number(width) + "_" + theme);
            // Leaves the long index, so the next screen is shown on the short one and the long one
            // is loaded again.
            runTask(controller->setIndexSelection(IndexSelection::ofIndex(controller->topicIndexes.peek()[0])));
            settled();
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

// "افتح «حرف أ»" reads right to left with its guillemets around the title, for a title of digits or
// Latin letters too, and an Arabic title keeps them also in a left-to-right widget.
TEST(IndexStyle, AQuotedTitleKeepsItsGuillemetsAroundTheTitle) {
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        for (const QString& title : {QStringLiteral("حرف أ"), QStringLiteral("الجزء 30"), QStringLiteral("ABC")}) {
            // In a left-to-right widget only the Arabic title is tried. The other two are checked
            // in the right-to-left direction alone.
            if (direction == Qt::LeftToRight && title != QStringLiteral("حرف أ")) continue;
            const QString text = quotedTitle(QStringLiteral("افتح "), title);
            QTextLayout layout(text, QFont());
            QTextOption option;
            option.setTextDirection(direction);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // Wide enough for the whole text, so that all positions are on one line and can be
            // compared.
            line.setLineWidth(1000);
            layout.endLayout();
            // The visual span of a character: its leading and trailing edges.
            const auto span = [&](int i) {
                // The call may move the index it is given to a valid position, so it works on a
                // copy that is set again before the second edge.
                int at = i;
                const double a = line.cursorToX(&at, QTextLine::Leading);
                at = i;
                const double b = line.cursorToX(&at, QTextLine::Trailing);
                return std::pair{std::min(a, b), std::max(a, b)};
            };
            // The guillemets are looked up by their codes, as their drawn shapes are mirrored in
            // right-to-left text and easy to confuse in the source.
            const int open = int(text.indexOf(QChar(0x00AB))), close = int(text.indexOf(QChar(0x00BB)));
            const int lead = int(text.indexOf(QStringLiteral("افتح")));
            const int first = int(text.indexOf(title)), last = first + int(title.size()) - 1;
            // The first letter is at the right in an Arabic title and at the left in ABC, so the
            // edges of the title are taken from both end characters.
            const double titleLeft = std::min(span(first).first, span(last).first);
            const double titleRight = std::max(span(first).second, span(last).second);
            const std::string where = title.toStdString() + (direction == Qt::RightToLeft ? " rtl" : " ltr");
            // Half a pixel is allowed, because neighbouring characters may touch and their edges
            // are fractions.
            EXPECT_GE(span(open).first, titleRight - 0.5) << where;    // « at the title's right
            EXPECT_LE(span(close).second, titleLeft + 0.5) << where;   // » at its left
            EXPECT_GE(span(lead).first, span(open).second - 0.5) << where;  // the lead word first, at the right
        }
    }
}

// With the app's own look (its buttons are 50 high by default), the order switch stands inside
// its row above the first group, the table's learn pill inside the breadcrumb, and the group
// card's learn button is rounded, not a block with square corners.
TEST_F(RootIndexScreenTest, TheOrderSwitchAndTheLearnButtonsFitTheirRows) {
    // The other tests can do without the application's look, but here the default height of its
    // buttons is what is being checked.
    AppTheme::instance().install();
    for (int width : {600, 1280}) {
        show(width);
        frames(3);
        SCOPED_TRACE(width);
        auto* order = find<QAbstractButton>(screen.get(), "order_switch");
        ASSERT_TRUE(order);
        QWidget* row = order->parentWidget();
        // A child's geometry is in its parent's coordinates, so it can be compared directly with
        // the parent's rect.
        EXPECT_TRUE(row->rect().contains(order->geometry())) << "the switch is cut by its row";
        EXPECT_GE(order->height(), order->sizeHint().height());
        EXPECT_GE(order->width(), order->sizeHint().width());
        auto* list = find<IndexGroupsList>(screen.get());
        ASSERT_TRUE(list);
        // The switch and the list have different parents, so the bottom of one and the top of the
        // other are both brought into the screen's coordinates.
        EXPECT_LE(order->mapTo(screen.get(), QPoint(0, order->height())).y(), list->mapTo(screen.get(), QPoint(0, 0)).y());
        openGroup("topic_2");
        frames(3);
        // During the fade the old and new middle regions overlap, so the pill is measured only
        // after it ends.
        FakeService::waitUntil([&] { return !screen->veil()->isRunning(); }, 2000);
        auto* pill = find<QAbstractButton>(screen.get(), "learn_pill");
        EXPECT_TRUE(pill);
        // The expectation above only records a missing pill. This check lets the test go on to the
        // learn button without using null.
        if (pill) {
            EXPECT_TRUE(pill->parentWidget()->rect().contains(pill->geometry())) << "the learn pill is cut by its bar";
            EXPECT_GE(pill->height(), pill->sizeHint().height());
            EXPECT_GE(pill->width(), pill->sizeHint().width());
        }
        auto* learn = find<QAbstractButton>(screen.get(), "group_learn");
        // The group card stands on the desk, so its button is expected at 1280 and must be absent
        // at 600.
        EXPECT_EQ(learn != nullptr, width >= 1000);
        if (learn) {
            // As drawn on its card (a grab of the button alone fills it with its own colour).
            const QImage img = learn->parentWidget()->grab(learn->geometry()).toImage();

            // The colour is taken at the middle of the top edge, just inside, away from the text.
            // A rounded button leaves its corner pixel to the card, so the two must differ.
            const QColor fill = img.pixelColor(img.width() / 2, 2);
            EXPECT_NE(img.pixelColor(0, 0), fill) << "a square corner";
            EXPECT_GE(learn->width(), learn->sizeHint().width());
        }
    }
    AppTheme::instance().install();
}
