// The root page on the shipped data: the verse stream's states and counts, the form chips, the
// repetition marks, the failed load and its retry, the opening record on the clock, and the
// reading place kept across tabs and the 840 threshold.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"
#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "tests/support/semantics_audit.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"
#include "tests/support/user_input.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTest>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;
using testing_support::userClick;

namespace {

SurahTile* tileNamed(VerseStream* s, const QString& name) {
    for (SurahTile* t : s->tiles())
        if (t->property("surah").toString() == name) return t;
    return nullptr;
}

int builtCards(VerseStream* s) {
    int n = 0;
    for (SurahTile* t : s->tiles())
        if (t->column()) n += t->column()->builtCount();
    return n;
}

TEST(AyahCountLine, CountsSurahsAndWithFiltersRepetitionsAndDistinctVerses) {
    const auto verse = [](QString key, int words) {
        QuranAyah a;
        a.verseKey = std::move(key);
        for (int i = 1; i <= words; ++i) a.highlightedWords << i;
        return a;
    };
    SurahAyahGroups map;
    map.push_back({"البقرة", {verse("2:1", 2), verse("2:2", 1)}});
    map.push_back({"آل عمران", {verse("3:1", 1)}});
    map.push_back({"النساء", {verse("2:2", 1)}});  // a verse met in two lists counts once
    FilterParams none;
    EXPECT_EQ(ayahCountLine(map, none), QString::fromUtf8("ورد في ") + arabicSurahCount(3));
    FilterParams one;
    one.nounForms = {"قول"};
    EXPECT_EQ(ayahCountLine(map, one), QString::fromUtf8("ورد في ") + arabicSurahCount(3) + " (" + arabicRepetitionCount(5) +
                                           QString::fromUtf8(" في ") + arabicVerseCount(3) + ")");
}

TEST_F(RootPageTest, QawlReadsEightyFourSurahsWithAlBaqaraFirst) {
    SearchDetailsScreen* s = showScreen(390);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    settle();
    VerseStream* stream = s->stream();
    stream->flush();
    EXPECT_EQ(stream->state(), VerseStream::State::tiles);
    EXPECT_EQ(stream->headingText(), "التصريفات");
    EXPECT_EQ(stream->countLineText(), "ورد في 84 سورة");
    ASSERT_EQ(stream->tiles().size(), 84);
    EXPECT_EQ(stream->tiles().first()->property("surah").toString(), "البقرة");
    EXPECT_TRUE(stream->tiles().first()->title().startsWith("البقرة ("));
    EXPECT_FALSE(stream->formChips().isEmpty());
    // Folded tiles build no verse card at all.
    EXPECT_EQ(builtCards(stream), 0);
    // A compact window: no surah menu, no sticky copy.
    EXPECT_FALSE(stream->findChild<SurahFocusMenu*>());
    EXPECT_FALSE(s->stickyTabs()->isVisible());
    EXPECT_TRUE(s->capsule()->isVisible());
    EXPECT_EQ(s->bottomSpace(), 78 + 84);
}

TEST_F(RootPageTest, AFormChipAddsTheRepetitionsAndVersesOfTheFilteredMap) {
    SearchDetailsScreen* s = showScreen(700);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    settle();
    VerseStream* stream = s->stream();
    stream->flush();
    ASSERT_FALSE(stream->formChips().isEmpty());
    const AyahsBySurah before = controller->ayahsBySurah.peek();
    QTest::mouseClick(stream->formChips().first(), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        return controller->ayahsBySurah.peek() && controller->ayahsBySurah.peek() != before;
    }));
    settle();
    stream->flush();
    const AyahsBySurah after = controller->ayahsBySurah.peek();
    QSet<QString> keys;
    int repetitions = 0;
    for (const auto& [name, verses] : *after)
        for (const QuranAyah& a : verses) {
            keys.insert(a.verseKey);
            repetitions += int(a.highlightedWords.size());
        }
    EXPECT_EQ(stream->countLineText(), QString::fromUtf8("ورد في ") + arabicSurahCount(int(after->size())) + " (" +
                                           arabicRepetitionCount(repetitions) + QString::fromUtf8(" في ") +
                                           arabicVerseCount(int(keys.size())) + ")");
    ASSERT_FALSE(stream->formChips().isEmpty());
    EXPECT_TRUE(stream->formChips().first()->property("selected").toBool());
    // A medium window offers the surah menu in the heading row.
    EXPECT_TRUE(stream->findChild<SurahFocusMenu*>());
}

TEST_F(RootPageTest, RahimaMarksTheRepetitionOnAlFatiha) {
    SearchDetailsScreen* s = showScreen(390);
    runTask(controller->search("رحم", WordCategory::root));
    s->changeTab(1);
    settle();
    s->stream()->flush();
    SurahTile* fatiha = tileNamed(s->stream(), "الفاتحة");
    ASSERT_TRUE(fatiha);
    EXPECT_TRUE(fatiha->showsRepeatMark());
    fatiha->setExpanded(true);
    settle();
    ASSERT_TRUE(fatiha->column());
    ASSERT_GT(fatiha->column()->builtCount(), 0);
    bool emphasised = false;
    for (int i = 0; i < fatiha->column()->count(); ++i)
        if (AyahCard* c = fatiha->column()->card(i))
            if (c->settings().ayah.highlightedWords.size() > 1) emphasised = emphasised || c->settings().showBorder;
    EXPECT_TRUE(emphasised);
    // Single mode: the cards offer no study entry.
    EXPECT_FALSE(fatiha->column()->card(0)->studyButton());
}

TEST_F(RootPageTest, TheLoadingAndEmptyStatesFollowTheMap) {
    SearchDetailsScreen* s = showScreen(390);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    controller->ayahsBySurah = AyahsBySurah();
    settle();
    s->stream()->flush();
    EXPECT_EQ(s->stream()->state(), VerseStream::State::loading);
    EXPECT_EQ(s->stream()->countLineText(), QString());
    controller->ayahsBySurah = std::make_shared<const SurahAyahGroups>();
    settle();
    s->stream()->flush();
    EXPECT_EQ(s->stream()->state(), VerseStream::State::empty);
    EXPECT_EQ(s->stream()->messageText(), "لا توجد نتائج مطابقة للبحث");
}

TEST_F(RootPageTest, AFailedVerseLoadShowsTheErrorAndItsRetryLoadsTheVerses) {
    service.on("GET", "/v2/root/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", "ثثث"}, {"occurrences_count", 1}});
    });
    bool failing = true;
    service.on("GET", "/v1/*", [&failing](const FakeRequest&) {
        if (failing) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        return FakeResponse::json(QJsonArray{QJsonObject{{"surah_id", 2}, {"ayah_number", 255}, {"word_index", 1}}});
    });
    SearchDetailsScreen* s = showScreen(390);
    runTask(controller->search("ثثث", WordCategory::root));
    s->changeTab(1);
    settle();
    s->stream()->flush();
    ASSERT_EQ(s->stream()->state(), VerseStream::State::error);
    EXPECT_FALSE(s->stream()->messageText().isEmpty());
    ASSERT_TRUE(s->stream()->retryButton());
    failing = false;
    QTest::mouseClick(s->stream()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->ayahsBySurah.peek() != nullptr; }));
    settle();
    s->stream()->flush();
    EXPECT_EQ(s->stream()->state(), VerseStream::State::tiles);
    ASSERT_EQ(s->stream()->tiles().size(), 1);
    EXPECT_EQ(s->stream()->tiles().first()->property("surah").toString(), "البقرة");
}

TEST_F(RootPageTest, ADebouncedStepRecordsAfterEightSecondsAndARootPassedOverNothing) {
    SearchDetailsScreen* s = showScreen(390);
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    runTask(controller->search("كتب", WordCategory::root));
    EXPECT_EQ(s->openRecords(), 1);  // any other change of root records at once

    s->markNextFromList();
    runTask(controller->search("قول", WordCategory::root));
    EXPECT_TRUE(s->openRecordPending());
    clock.advance(7999);
    settle();
    EXPECT_EQ(s->openRecords(), 1);
    clock.advance(1);
    settle();
    EXPECT_EQ(s->openRecords(), 2);

    // Stepping on within 8 seconds leaves no record for the root passed over.
    s->markNextFromList();
    runTask(controller->search("رحم", WordCategory::root));
    clock.advance(3000);
    s->markNextFromList();
    runTask(controller->search("علم", WordCategory::root));
    clock.advance(7000);
    settle();
    EXPECT_EQ(s->openRecords(), 2);
    EXPECT_TRUE(s->openRecordPending());
    // The learner's own scroll records at once.
    s->changeTab(1);
    settle();
    s->mainScroll()->verticalScrollBar()->setValue(40);
    EXPECT_EQ(s->openRecords(), 3);
    EXPECT_FALSE(s->openRecordPending());
    clock.advance(10000);
    settle();
    EXPECT_EQ(s->openRecords(), 3);
}

TEST_F(RootPageTest, WideningAndNarrowingOnTheVersesTabKeepsTheTabAndThePlace) {
    // Cards are made on a frame budget and on frame timers, which on the real clock a loaded
    // machine runs between the queued steps of a relayout. Here the frames pass only between the
    // steps; a layout pass inside one is the next test's.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    const auto frames = [&] {
        for (int i = 0; i < 10; ++i) {
            clock.advance(platform::Ticker::kFrameMs);
            settle();
        }
    };
    SearchDetailsScreen* s = showScreen(700, 800);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    controller->expandAllAyahsTiles();
    settle();
    s->stream()->flush();
    settle();
    frames();
    QScrollBar* main = s->mainScroll()->verticalScrollBar();
    ASSERT_GT(main->maximum(), 5000);
    main->setValue(4000);
    settle();
    frames();
    const int place = main->value();

    resizeTo(1100, 800);
    EXPECT_EQ(s->currentLayout().mode, RootDetailsMode::twoPane);
    settle();
    frames();
    QScrollBar* ayahs = s->ayahScroll()->verticalScrollBar();
    // The stream lies below the header and tabs in one column, at the top of its own pane here.
    EXPECT_GT(ayahs->value(), 0);
    EXPECT_LT(ayahs->value(), place);
    EXPECT_EQ(s->mainScroll()->verticalScrollBar()->value(), 0);  // the meaning tab was never left

    resizeTo(700, 800);
    EXPECT_EQ(s->currentLayout().mode, RootDetailsMode::single);
    EXPECT_EQ(s->tab(), 1);
    EXPECT_TRUE(s->tabsRow()->tab(1)->isChecked());
    EXPECT_NEAR(main->value(), place, 2);
    // The cards made in the frames after leave the place where it is.
    frames();
    EXPECT_NEAR(main->value(), place, 2);
    // The page cancels its timers on the clock that holds them.
    screen.reset();
}

TEST_F(RootPageTest, ALayoutPassRightAfterTheStreamRebuildsKeepsThePlace) {
    // Narrowing past the medium width rebuilds the stream; a slow machine can lay the page out
    // before the rest of that turn's queued steps run. Here that pass happens at once.
    SearchDetailsScreen* s = showScreen(700, 800);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    settle();
    s->stream()->flush();
    settle();
    QScrollBar* main = s->mainScroll()->verticalScrollBar();
    ASSERT_GT(main->maximum(), 3000);
    main->setValue(2500);
    settle();
    const int place = main->value();
    const int builds = s->stream()->buildCount();
    std::optional<int> inTheGap;
    QObject::connect(s->stream(), &VerseStream::rebuilt, s->stream(), [&] {
        // Each round sends what the last one posted: the request climbs a box at a time.
        for (int i = 0; i < 12; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        inTheGap = main->value();
    });

    resizeTo(500, 800);
    ASSERT_GT(s->stream()->buildCount(), builds);
    ASSERT_TRUE(inTheGap);
    EXPECT_EQ(*inTheGap, place);
    EXPECT_EQ(main->value(), place);

    inTheGap.reset();
    resizeTo(700, 800);
    ASSERT_TRUE(inTheGap);
    EXPECT_EQ(*inTheGap, place);
    EXPECT_EQ(main->value(), place);
}

TEST_F(RootPageTest, TheStickyTabsShowOncePastTheStickLineAndLandThere) {
    SearchDetailsScreen* s = showScreen(700, 700);
    runTask(controller->search("قول", WordCategory::root));
    settle();
    ASSERT_TRUE(s->stickLine());
    QScrollBar* main = s->mainScroll()->verticalScrollBar();
    // Past the stick line on the meaning tab, whose definition is long enough to scroll.
    const int meaningPlace = std::min(main->maximum(), int(*s->stickLine()) + 200);
    ASSERT_GT(meaningPlace, int(*s->stickLine()));
    main->setValue(meaningPlace);
    settle();
    EXPECT_TRUE(s->tabsStuck());
    EXPECT_TRUE(s->stickyTabs()->isVisible());
    EXPECT_EQ(s->tabsRow()->tab(0)->focusPolicy(), Qt::NoFocus);
    // The covered row leaves the accessibility tree (no English "hidden" on a visible row).
    EXPECT_FALSE(s->tabsRow()->isVisible());
    EXPECT_TRUE(s->tabsRow()->accessibleDescription().isEmpty());
    // The verses tab on the sticky copy first lands at the stick line (it was never shown there).
    QTest::mouseClick(s->stickyTabsRow()->tab(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(s->tab(), 1);
    EXPECT_NEAR(main->value(), std::min(double(main->maximum()), 0.0 + *s->stickLine()), 1);
    // Back on the meaning tab (as the sticky copy does) the page returns to the meaning's place.
    s->changeTab(0, true, *s->stickLine());
    settle();
    EXPECT_EQ(s->tab(), 0);
    EXPECT_NEAR(main->value(), meaningPlace, 1);
    main->setValue(0);
    settle();
    EXPECT_FALSE(s->tabsStuck());
    EXPECT_TRUE(s->tabsRow()->isVisible());
}

TEST_F(RootPageTest, AScreenReaderNamesEveryControlAndPicksTheTabsAndTiles) {
    // Both tabs of one column, and two panes.
    const struct {
        int width;
        int tab;
    } cases[] = {{390, 0}, {390, 1}, {1200, 0}};
    for (const auto& c : cases) {
        SearchDetailsScreen* s = showScreen(c.width);
        runTask(controller->search("قول", WordCategory::root));
        settle();
        if (c.tab) s->changeTab(c.tab);
        settle();
        testing_support::expectReadableScreen(s, QStringLiteral("root page %1 tab %2").arg(c.width).arg(c.tab));
        screen.reset();
        settle();
    }

    SearchDetailsScreen* s = showScreen(390);
    runTask(controller->search("قول", WordCategory::root));
    settle();
    // The tabs row is a tab list of two tabs; the open one is selected, and pressing the other opens it.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(s->tabsRow());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::PageTabList);
    ASSERT_EQ(row->childCount(), 2);
    QAccessibleInterface* meaning = row->child(0);
    QAccessibleInterface* verses = row->child(1);
    EXPECT_EQ(meaning->role(), QAccessible::PageTab);
    EXPECT_EQ(meaning->text(QAccessible::Name), QStringLiteral("الشرح"));
    EXPECT_TRUE(verses->text(QAccessible::Name).startsWith(QStringLiteral("الآيات والتصريفات ")));
    EXPECT_TRUE(meaning->state().selected);
    EXPECT_FALSE(verses->state().selected);
    verses->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(s->tab(), 1);
    EXPECT_TRUE(verses->state().selected);
    // The verse stream's surah tiles: each one a button named by its surah.
    VerseStream* stream = s->findChild<VerseStream*>();
    ASSERT_TRUE(stream);
    ASSERT_FALSE(stream->tiles().isEmpty());
    SurahTile* first = stream->tiles().first();
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(first->header());
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_TRUE(tile->text(QAccessible::Name).startsWith(first->title())) << tile->text(QAccessible::Name).toStdString();
    const bool open = first->isExpanded();
    EXPECT_EQ(tile->state().expanded, open);
    tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(first->isExpanded(), !open);
    EXPECT_EQ(tile->state().expanded, !open);
}

TEST_F(RootPageTest, ARootChangeReturnsToTheMeaningTabWithTheNarrowingCleared) {
    SearchDetailsScreen* s = showScreen(700);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    s->focusSurah(QStringLiteral("البقرة"));
    settle();
    s->stream()->flush();
    EXPECT_EQ(s->stream()->state(), VerseStream::State::narrowed);
    EXPECT_FALSE(s->stream()->narrowedCards().isEmpty());
    s->stepSurahFocus(-1);  // back from the first surah: all surahs
    EXPECT_EQ(s->focusedSurah(), std::nullopt);
    s->stepSurahFocus(-1);  // nothing before all surahs
    EXPECT_EQ(s->focusedSurah(), std::nullopt);
    s->stepSurahFocus(1);
    EXPECT_EQ(s->focusedSurah(), QString("البقرة"));
    runTask(controller->search("رحم", WordCategory::root));
    settle();
    EXPECT_EQ(s->tab(), 0);
    EXPECT_EQ(s->focusedSurah(), std::nullopt);
}

// Expanding all opens the tiles there are (the stream is not made again); collapsing all makes
// them anew, folded, and the button turns back.
TEST_F(RootPageTest, ExpandingAllOpensTheTilesInPlaceAndCollapsingMakesThemAnew) {
    VerseStream* stream = showVersesOf("قول");
    SearchDetailsScreen* s = screen.get();
    const int builds = stream->buildCount();
    const QList<SurahTile*> before = stream->tiles();
    ASSERT_GT(before.size(), 10);
    const auto unfold = [&] { return stream->findChild<QAbstractButton*>(QStringLiteral("stream.unfold")); };
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("توسيع كل السور"));
    userClick(unfold());
    settle();
    EXPECT_TRUE(controller->allAyahsExpanded.peek());
    EXPECT_EQ(stream->buildCount(), builds);
    EXPECT_EQ(stream->tiles(), before);
    for (SurahTile* t : stream->tiles()) EXPECT_TRUE(t->isExpanded());
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("طي كل السور"));
    // A tile folded by hand since stays folded when the stream is made again (brought to the
    // middle of the window first, clear of the sticky tabs).
    // The cards built on the way settle the heights above, so it takes a few steps.
    const auto bringToMiddle = [&](QWidget* w) {
        QScrollArea* area = s->mainScroll();
        for (int i = 0; i < 20 && std::abs(w->mapTo(w->window(), QPoint()).y() - 400) > 200; ++i) {
            area->verticalScrollBar()->setValue(w->mapTo(area->widget(), QPoint()).y() - 400);
            settle();
        }
        ASSERT_LT(std::abs(w->mapTo(w->window(), QPoint()).y() - 400), 200);
    };
    bringToMiddle(before[1]->header());
    userClick(before[1]->header());
    settle();
    ASSERT_FALSE(before[1]->isExpanded());
    const QString folded = before[1]->property("surah").toString();
    controller->filters = std::make_shared<FilterParams>();
    settle();
    stream->flush();
    ASSERT_EQ(stream->buildCount(), builds + 1);
    for (SurahTile* t : stream->tiles()) EXPECT_EQ(t->isExpanded(), t->property("surah").toString() != folded);
    ASSERT_TRUE(unfold());
    bringToMiddle(unfold());
    // As a user who scrolled pauses before the click: the cards the scroll brought are made in the
    // frames after it, and a press between them could be let go elsewhere.
    stream->flush();
    settle();
    bringToMiddle(unfold());
    userClick(unfold());
    settle();
    EXPECT_FALSE(controller->allAyahsExpanded.peek());
    EXPECT_EQ(stream->buildCount(), builds + 2);
    for (SurahTile* t : stream->tiles()) EXPECT_FALSE(t->isExpanded());
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("توسيع كل السور"));
}

// The cards a scroll brought are made in the frames after it; the rows above them, the
// expand-all button among them, stay where the scroll put them meanwhile.
TEST_F(RootPageTest, TheExpandAllButtonStaysWhereTheScrollPutItWhileTheCardsAreMade) {
    VerseStream* stream = showVersesOf("قول");
    const auto unfold = [&] { return stream->findChild<QAbstractButton*>(QStringLiteral("stream.unfold")); };
    ASSERT_TRUE(unfold());
    userClick(unfold());
    settle();
    ASSERT_TRUE(controller->allAyahsExpanded.peek());
    controller->filters = std::make_shared<FilterParams>();  // the stream made anew, every surah open
    settle();
    stream->flush();
    QScrollArea* area = screen->mainScroll();
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    QAbstractButton* button = unfold();
    ASSERT_TRUE(button);
    const auto built = [&] {
        int n = 0;
        for (SurahTile* t : stream->tiles()) n += t->column() ? t->column()->builtCount() : 0;
        return n;
    };
    const auto windowY = [&] { return button->mapTo(button->window(), QPoint()).y(); };
    bar->setValue(button->mapTo(area->widget(), QPoint()).y() - 200);
    const int madeAtOnce = built();
    EXPECT_EQ(windowY(), 200);
    // Frame after frame until the page's height has held for a while.
    int height = area->widget()->height();
    for (int turn = 0, steady = 0; turn < 400 && steady < 10; ++turn) {
        QTest::qWait(16);
        ASSERT_EQ(windowY(), 200) << "turn " << turn;
        steady = area->widget()->height() == height ? steady + 1 : 0;
        height = area->widget()->height();
    }
    EXPECT_GT(built(), madeAtOnce) << "the frames after the scroll made the cards ahead";
}

// The frame that opens every surah makes only the cards it shows; the screenful ahead of them
// comes in the frames after.
TEST_F(RootPageTest, ExpandingAllMakesTheCardsInViewAtOnceAndThoseAheadInTheFramesAfter) {
    SearchDetailsScreen* s = showScreen(390, 800);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    settle();
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    controller->expandAllAyahsTiles();
    settle();
    s->stream()->flush();
    settle();
    QWidget* view = s->mainScroll()->viewport();
    // The cards made, in view and beyond it.
    auto made = [&] {
        std::pair<int, int> n{0, 0};
        for (SurahTile* t : s->stream()->tiles())
            for (int i = 0; t->column() && i < t->column()->count(); ++i)
                if (AyahCard* c = t->column()->card(i))
                    ++(QRect(c->mapTo(view, QPoint(0, 0)), c->size()).intersects(view->rect()) ? n.first : n.second);
        return n;
    };
    EXPECT_GT(made().first, 0);
    EXPECT_EQ(made().second, 0);
    for (int i = 0; i < 200 && made().second == 0; ++i) {
        clock.advance(platform::Ticker::kFrameMs);
        settle();
    }
    EXPECT_GT(made().second, 0);
}

// The frame that opens every surah makes no card: it lays out the verses in view, whose room is
// then final, and the next frame makes their cards in it without moving a tile.
TEST_F(RootPageTest, ExpandingAllLeavesRoomForTheCardsInViewAndMakesThemTheFrameAfter) {
    showVersesOf("قول");
    SearchDetailsScreen* s = screen.get();
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    controller->expandAllAyahsTiles();
    settle();
    QWidget* view = s->mainScroll()->viewport();
    const auto inView = [&](QWidget* w) { return QRect(w->mapTo(view, QPoint(0, 0)), w->size()).intersects(view->rect()); };
    QList<SurahTile*> shown;
    QList<QRect> places;
    int cards = 0;
    for (SurahTile* t : s->stream()->tiles()) {
        ASSERT_TRUE(t->isExpanded());
        if (t->column()) cards += t->column()->builtCount();
        if (!inView(t)) continue;
        shown << t;
        places << QRect(t->mapTo(view, QPoint(0, 0)), t->size()).intersected(view->rect());
    }
    EXPECT_EQ(cards, 0) << "the opening frame makes no card";
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(shown.first()->column());
    clock.advance(platform::Ticker::kFrameMs);
    settle();
    int made = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // What shows of it stays (the cards made ahead, below the view, may move what lies further).
        EXPECT_EQ(QRect(shown[i]->mapTo(view, QPoint(0, 0)), shown[i]->size()).intersected(view->rect()), places[i])
            << shown[i]->title().toStdString();
        for (int c = 0; shown[i]->column() && c < shown[i]->column()->count(); ++c)
            if (AyahCard* card = shown[i]->column()->card(c); card && inView(card)) {
                ++made;
                EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
                EXPECT_EQ(card->textView()->laidOutWidth(), card->textView()->width()) << "the verse laid out once, at its width";
            }
    }
    EXPECT_GT(made, 0) << "the frame after makes the cards in view";
}

// Cards made in later frames never move what shows: after a jump into the middle of the opened
// surahs, the card at the top of the view stays where it is while the ones around it are made.
TEST_F(RootPageTest, CardsMadeAfterAJumpLeaveWhatShowsInPlace) {
    SearchDetailsScreen* s = showScreen(390, 800);
    runTask(controller->search("قول", WordCategory::root));
    s->changeTab(1);
    settle();
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    controller->expandAllAyahsTiles();
    settle();
    s->stream()->flush();
    settle();
    QScrollArea* area = s->mainScroll();
    QWidget* view = area->viewport();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    settle();
    AyahCard* top = nullptr;
    for (SurahTile* t : s->stream()->tiles())
        for (int i = 0; !top && t->column() && i < t->column()->count(); ++i)
            if (AyahCard* c = t->column()->card(i); c && c->mapTo(view, QPoint(0, 0)).y() >= 0) top = c;
    ASSERT_NE(top, nullptr) << "no card was made in view";
    const QPointer<AyahCard> watched = top;
    const int y = top->mapTo(view, QPoint(0, 0)).y();
    for (int i = 0; i < 20; ++i) {
        clock.advance(platform::Ticker::kFrameMs);
        settle();
    }
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->mapTo(view, QPoint(0, 0)).y(), y);
}

TEST_F(RootPageTest, ExpandingAllBuildsOnlyTheCardsOnScreenUntilScrolledToThem) {
    SearchDetailsScreen* s = showAllOpen("قول");
    VerseStream* stream = s->stream();
    int total = 0;
    for (SurahTile* t : stream->tiles()) {
        EXPECT_TRUE(t->isExpanded());
        total += t->verseCount();
    }
    EXPECT_GT(total, 1000);
    EXPECT_LT(builtCards(stream), 60);
    QScrollBar* main = s->mainScroll()->verticalScrollBar();
    for (int i = 0; i < 400 && main->value() < main->maximum(); ++i) {
        main->setValue(main->maximum());
        settle();
    }
    SurahTile* last = stream->tiles().last();
    ASSERT_TRUE(last->column());
    EXPECT_GT(last->column()->builtCount(), 0);
    EXPECT_LT(builtCards(stream), total);  // the middle was passed over by the jump
    // Collapse all re-creates every tile folded.
    controller->collapseAllAyahsTiles();
    settle();
    stream->flush();
    for (SurahTile* t : stream->tiles()) EXPECT_FALSE(t->isExpanded());
}

// In the two-pane layout the pane's toolbar holds the button: expanding and collapsing all turn
// it, and the count and the surah menu beside it stay the widgets they were.
TEST_F(RootPageTest, TheToolbarsUnfoldButtonTurnsAndLeavesTheCountAndMenuAsTheyWere) {
    SearchDetailsScreen* s = showScreen(1440, 900);
    runTask(controller->search("قول", WordCategory::root));
    settle();
    ASSERT_TRUE(s->currentLayout().isTwoPane());
    AyahStreamToolbar* bar = s->toolbar();
    ASSERT_TRUE(bar);
    const auto unfold = [&] { return bar->findChild<QAbstractButton*>(QStringLiteral("stream.unfold")); };
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("توسيع كل السور"));
    const QPointer<QLabel> count = bar->findChild<QLabel*>(QStringLiteral("stream.count"));
    ASSERT_TRUE(count);
    const QString line = bar->countLineText();
    const QList<QWidget*> before = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const QPoint at = unfold()->pos();
    userClick(unfold());
    settle();
    EXPECT_TRUE(controller->allAyahsExpanded.peek());
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("طي كل السور"));
    EXPECT_EQ(unfold()->pos(), at);
    EXPECT_TRUE(count);
    EXPECT_EQ(bar->countLineText(), line);
    // The same widgets but the button.
    QList<QWidget*> after = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(after.size(), before.size());
    after.removeAll(unfold());
    for (QWidget* w : after) EXPECT_TRUE(before.contains(w)) << w->objectName().toStdString();
    userClick(unfold());
    settle();
    EXPECT_FALSE(controller->allAyahsExpanded.peek());
    ASSERT_TRUE(unfold());
    EXPECT_EQ(unfold()->toolTip(), QString::fromUtf8("توسيع كل السور"));
    EXPECT_EQ(bar->findChildren<QAbstractButton*>(QStringLiteral("stream.unfold")).size(), 1);
}

// A relayout (a window widened until the surah index shows, say) can leave the pane's content at
// a passing place while the columns look, and they let go of their cards there; the scroll area
// then puts the content back where its bar says, with no scroll signal. The open tiles in view
// show their cards again all the same.
TEST_F(RootPageTest, CardsLetGoElsewhereComeBackWhenTheContentReturnsWithoutAScroll) {
    SearchDetailsScreen* s = showAllOpen("قول");
    QScrollArea* area = s->mainScroll();
    QWidget* view = area->viewport();
    QWidget* content = area->widget();
    ASSERT_TRUE(content);
    QScrollBar* bar = area->verticalScrollBar();
    const auto cardsInView = [&] {
        int n = 0;
        for (SurahTile* t : s->stream()->tiles())
            for (int i = 0; t->column() && i < t->column()->count(); ++i)
                if (AyahCard* c = t->column()->card(i))
                    n += c->isVisible() && QRect(c->mapTo(view, QPoint(0, 0)), c->size()).intersects(view->rect());
        return n;
    };
    ASSERT_GT(cardsInView(), 2);
    // No frame passes: nothing but what the content's place asks for makes cards.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    const int value = bar->value();
    const QPoint home = content->pos();
    // Far enough that the cards in view now are let go.
    bar->setValue(value + 10 * view->height());
    settle();
    ASSERT_NE(content->pos(), home);
    // Back without a signal, as the scroll area places its content after a layout.
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(value);
    }
    content->move(home);
    settle();
    EXPECT_GT(cardsInView(), 2);
}

// Expanding all gives verse lists only to the tiles within a screenful of the view; the others are
// their header and an estimated height until scrolled to, when they get their list and cards.
TEST_F(RootPageTest, ExpandingAllMakesVerseListsOnlyForTilesNearTheView) {
    SearchDetailsScreen* s = showAllOpen("قول");
    QScrollArea* area = s->mainScroll();
    QWidget* view = area->viewport();
    const QList<SurahTile*> tiles = s->stream()->tiles();
    ASSERT_GT(tiles.size(), 20);
    const auto near = [&](SurahTile* t) {
        const int y = t->mapTo(view, QPoint(0, 0)).y();
        return y + t->height() >= -view->height() && y <= 2 * view->height();
    };
    int withList = 0;
    for (SurahTile* t : tiles) {
        EXPECT_TRUE(t->isExpanded());
        if (t->column()) {
            ++withList;
            EXPECT_TRUE(near(t)) << t->title().toStdString();
        } else {
            EXPECT_TRUE(t->waitsForVerses());
            EXPECT_GT(t->height(), SurahTile::kHeaderHeight * 2) << "a waiting tile is as high as its verses";
        }
    }
    EXPECT_GT(withList, 0);
    EXPECT_LT(withList, tiles.size() / 2);
    SurahTile* last = tiles.last();
    ASSERT_FALSE(last->column());
    area->ensureWidgetVisible(last->header());
    settle();
    s->stream()->flush();
    settle();
    ASSERT_TRUE(last->column());
    EXPECT_EQ(last->column()->count(), last->verseCount());
    EXPECT_GT(last->column()->builtCount(), 0);
    AyahCard* card = last->column()->card(0);
    ASSERT_TRUE(card);
    EXPECT_TRUE(QRect(card->mapTo(view, QPoint(0, 0)), card->size()).intersects(view->rect()));
}

}  // namespace

TEST(LazyAyahColumnTest, AHeightForAnotherWidthFollowsTheCardsMadeAndLetGo) {
    // A column in a small scroller: its height at another width than its own is the built cards'
    // own heights there and the estimates of the rest, so it moves as cards are made and let go.
    QList<QuranAyah> ayahs;
    for (int i = 1; i <= 60; ++i) {
        QuranAyah a;
        a.id = i;
        a.surah = 2;
        a.ayah = i;
        a.verseKey = QStringLiteral("2:%1").arg(i);
        a.uthmani = QString(QStringLiteral("كلمة ")).repeated(6 + (i * 7) % 30);
        a.text = a.uthmani;
        ayahs << a;
    }
    // On a clock that stands still, the frame's budget for making cards never runs out.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* column = new LazyAyahColumn(ayahs, [](const QuranAyah& a) {
        AyahCardSettings s;
        s.ayah = a;
        return s;
    });
    area.setWidget(column);
    area.resize(520, 400);
    area.show();
    const auto settle = [] {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    };
    settle();
    const int other = column->width() - 90;
    ASSERT_GT(other, 100);
    ASSERT_GT(column->builtCount(), 0);
    const int before = column->heightForWidth(other);
    EXPECT_EQ(column->heightForWidth(other), before);
    // Scrolled to the end: the first cards are let go, the last ones made.
    for (int i = 0; i < 40; ++i) {
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        settle();
    }
    ASSERT_NE(column->card(column->count() - 1), nullptr);
    ASSERT_EQ(column->card(0), nullptr);
    const int after = column->heightForWidth(other);
    // Other cards answer for themselves now, and the estimates have learned from them.
    EXPECT_NE(after, before);
    EXPECT_EQ(column->heightForWidth(other), after);
}

namespace {

QList<QuranAyah> versesOfSurah(int surah, int n) {
    QList<QuranAyah> ayahs;
    for (int i = 1; i <= n; ++i) {
        QuranAyah a;
        a.id = surah * 1000 + i;
        a.surah = surah;
        a.ayah = i;
        a.verseKey = QStringLiteral("%1:%2").arg(surah).arg(i);
        a.uthmani = QString(QStringLiteral("كلمة ")).repeated(6 + (i * 7) % 30);
        a.text = a.uthmani;
        ayahs << a;
    }
    return ayahs;
}

// A clock whose time moves only when told (each card made takes a while on it), firing its
// timers on a virtual clock when the frames go by.
class SlowCardsClock final : public platform::Clock {
public:
    qint64 elapsedMs() const override { return timers.elapsedMs() + extra; }
    qint64 elapsedUs() const override { return elapsedMs() * 1000 + extraUs; }
    QDateTime now() const override { return timers.now(); }
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override {
        return timers.singleShot(ms, context, std::move(fn));
    }
    void cancel(quint64 id) override { timers.cancel(id); }
    platform::VirtualClock timers;
    qint64 extra = 0;
    qint64 extraUs = 0;  // time that passes within the millisecond
};

struct TileStackPage {
    QScrollArea area;
    SurahTileStack* stack = new SurahTileStack;
    QList<SurahTile*> tiles;
    int made = 0;
    TileStackPage(int surahs, int verses, std::function<void()> onMake = {}) {
        area.setWidgetResizable(true);
        for (int s = 1; s <= surahs; ++s) {
            SurahTile::Options o;
            o.name = QStringLiteral("سورة %1").arg(s);
            o.ayahs = versesOfSurah(s, verses);
            o.factory = [this, onMake](const QuranAyah& a) {
                ++made;
                if (onMake) onMake();
                AyahCardSettings settings;
                settings.ayah = a;
                return settings;
            };
            auto* tile = new SurahTile(std::move(o));
            tiles << tile;
            stack->addTile(tile);
        }
        area.setWidget(stack);
        area.resize(480, 600);
        area.show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    int inView() const {
        int n = 0;
        for (SurahTile* t : tiles)
            for (int i = 0; t->column() && i < t->column()->count(); ++i)
                if (AyahCard* c = t->column()->card(i))
                    n += QRect(c->mapTo(area.viewport(), QPoint(0, 0)), c->size()).intersects(area.viewport()->rect());
        return n;
    }
    int built() const {
        int n = 0;
        for (SurahTile* t : tiles) n += t->column() ? t->column()->builtCount() : 0;
        return n;
    }
};

}  // namespace

// Opening every tile of a long stack makes only the cards that show (the rest are estimates), and
// a card deep in it is made once it is scrolled to; the tiles sit one under the other, as high as
// their cards.
TEST(SurahTileStackTest, OpeningAllMakesOnlyWhatShowsAndACardScrolledToIsMade) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    TileStackPage page(40, 30);
    EXPECT_EQ(page.made, 0);
    for (SurahTile* t : page.tiles) t->setExpanded(true);
    page.settle();
    for (SurahTile* t : page.tiles) {
        EXPECT_TRUE(t->isExpanded());
        ASSERT_TRUE(t->column());
        EXPECT_EQ(t->column()->count(), 30);
    }
    EXPECT_GT(page.inView(), 0);
    EXPECT_EQ(page.built(), page.inView()) << "only the cards in view are made in the opening frame";
    EXPECT_LT(page.built(), 40);
    for (int i = 1; i < page.tiles.size(); ++i)
        EXPECT_EQ(page.tiles[i]->y(), page.tiles[i - 1]->geometry().bottom() + 1);
    EXPECT_EQ(page.stack->height(), page.tiles.last()->geometry().bottom() + 1);
    // A card in the middle of the 20th surah, scrolled to.
    SurahTile* deep = page.tiles[20];
    LazyAyahColumn* column = deep->column();
    ASSERT_EQ(column->card(15), nullptr);
    for (int i = 0; i < 20 && !column->card(15); ++i) {
        page.area.verticalScrollBar()->setValue(deep->y() + column->y() + 15 * 60);
        page.settle();
        clock.advance(platform::Ticker::kFrameMs);
        page.settle();
    }
    ASSERT_NE(column->card(15), nullptr);
    EXPECT_TRUE(column->card(15)->isVisible());
    EXPECT_EQ(page.tiles.first()->column()->card(0), nullptr) << "the cards far above were let go";
    // Folding a tile gives its room back to the tiles below it.
    const int below = page.tiles[21]->y();
    const int height = deep->height();
    deep->setExpanded(false);
    page.settle();
    EXPECT_FALSE(deep->isExpanded());
    EXPECT_LT(deep->height(), height);
    EXPECT_EQ(page.tiles[21]->y(), below - (height - deep->height()));
}

// When making cards takes long, the opening frame makes the first of those in view and the frames
// after make the rest, none of them moving what already shows.
TEST(SurahTileStackTest, CardsThatTakeLongComeOverTheFramesAfter) {
    SlowCardsClock clock;
    platform::ScopedClock scoped{clock};
    TileStackPage page(6, 30, [&clock] { clock.extra += 10; });
    for (SurahTile* t : page.tiles) t->setExpanded(true);
    page.settle();
    const int first = page.built();
    EXPECT_EQ(first, 1) << "a card costs more than the frame's budget: one is made in the opening frame";
    AyahCard* top = page.tiles.first()->column()->card(0);
    ASSERT_TRUE(top);
    const QPoint at = top->mapTo(page.area.viewport(), QPoint(0, 0));
    int shown = 0;
    for (int frame = 0; frame < 40; ++frame) {
        clock.timers.advance(platform::Ticker::kFrameMs);
        page.settle();
        shown = page.inView();
    }
    EXPECT_GT(page.built(), first);
    EXPECT_GE(shown, 4) << "the view filled up";
    EXPECT_EQ(top->mapTo(page.area.viewport(), QPoint(0, 0)), at);
}
// A hold that comes in a frame which has already made cards leaves what that frame spent
// counted: the held column lays out only its first verse, and its cards come in the next frame.
TEST(SurahTileStackTest, AHoldLateInAFrameCountsWhatTheFrameSpentBefore) {
    SlowCardsClock clock;
    platform::ScopedClock scoped{clock};
    const auto slowCard = [&clock] { clock.extraUs += 1500; };
    TileStackPage before(1, 30, slowCard);
    before.tiles.first()->setExpanded(true);
    before.settle();
    ASSERT_GE(before.built(), 2) << "the frame spent more than a held frame's budget";
    QObject opener;
    LazyAyahColumn::holdCardsThisFrame(&opener);
    TileStackPage held(1, 30, slowCard);
    held.tiles.first()->setExpanded(true);
    held.settle();
    EXPECT_EQ(held.made, 1) << "one verse laid out, the frame's budget being spent";
    EXPECT_EQ(held.built(), 0);
    clock.timers.advance(platform::Ticker::kFrameMs);
    held.settle();
    EXPECT_GT(held.built(), 0) << "the next frame is not held";
}

// The end of the page scrolls clear of the level capsule wherever it floats: beside the shell's
// rail, above its phone dock (the capsule rises, and the room at the end with it), and on the
// verses tab as on the definition.
TEST_F(RootPageTest, ThePagesEndScrollsClearOfTheCapsuleBesideTheRailAndAboveTheDock) {
    auto host = std::make_unique<QWidget>();
    auto* insets = new ShellInsets(host.get());
    insets->phoneDock = false;
    auto* s = new SearchDetailsScreen(true, false, host.get());
    host->resize(700, 800);
    s->setGeometry(0, 0, 700, 800);
    host->show();
    settle();
    runTask(controller->search("قول", WordCategory::root));
    settle();
    ASSERT_FALSE(s->currentLayout().isTwoPane());
    QScrollBar* bar = s->mainScroll()->verticalScrollBar();
    const auto clearAtTheEnd = [&](const QWidget* last, const char* when) {
        settle();
        s->stream()->flush();
        for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) {
            bar->setValue(bar->maximum());
            settle();
        }
        ASSERT_GT(bar->maximum(), 0) << when;
        ASSERT_TRUE(s->capsule()->isVisible()) << when;
        const int capsuleTop = s->capsule()->mapTo(s, QPoint(0, 0)).y();
        EXPECT_LE(last->mapTo(s, QPoint(0, last->height())).y(), capsuleTop) << when;
    };
    clearAtTheEnd(s->meaningBody(), "the definition beside the rail");
    const int railCapsule = s->capsule()->y();
    insets->phoneDock = true;
    s->setGeometry(0, 0, 720, 800);
    clearAtTheEnd(s->meaningBody(), "the definition above the phone dock");
    EXPECT_LT(s->capsule()->y(), railCapsule) << "the capsule floats above the dock";
    s->changeTab(1);
    clearAtTheEnd(s->stream()->tiles().last(), "the verses above the phone dock");
    host.reset();
}
