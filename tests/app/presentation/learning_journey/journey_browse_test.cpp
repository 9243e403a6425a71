// The browse screen of a journey's roots: the level badge's table, the title and the empty
// state, list columns by width, the carousel's card share, its shrunk neighbours, arrows that fade
// on the clock, dots that move, right-to-left keys that take a held key once and leave Shift
// alone, the explanation's fallbacks, and a badge that follows the learner's progress.
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/learning_journey/screens/single_roots_browse.screen.h"
#include "app/presentation/learning_journey/widgets/meaning_markdown.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

// By default the root has an explanation and no spotlight. Pass nullopt or a blank string to reach
// the fallbacks.
RootSearchResult rootOf(const QString& name, std::optional<QString> lisan = QStringLiteral("معنى"),
                        std::optional<QString> spotlight = {}) {
    RootSearchResult r;
    r.root = name;
    r.lisan = std::move(lisan);
    r.spotlight = std::move(spotlight);
    r.semanticMeanings = {QStringLiteral("جمع")};
    return r;
}

// The six names repeat from the seventh root on, so a longer list holds duplicates. The cases here
// ask for five at most.
QList<RootSearchResult> rootsOf(int n) {
    const QStringList names{"كتب", "علم", "قول", "نور", "رحم", "سمع"};
    QList<RootSearchResult> out;
    for (int i = 0; i < n; ++i) out << rootOf(names[i % names.size()]);
    return out;
}

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The repository gets a null argument, as these cases set the progress directly and do not
        // load it.
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(nullptr));
        // An empty list means progress is known and holds nothing, which is not the same as having
        // no list at all.
        learning->progress = QList<ProgressLevel>{};
        platform::Registry::instance().put<LearningService>(learning);
    }
    // The registry outlives the case, so the service is taken out and the next set-up puts in its
    // own.
    void TearDown() override { platform::Registry::instance().remove<LearningService>({}, true); }

    std::unique_ptr<SingleRootsBrowseScreen> open(QList<RootSearchResult> roots, int width, QString title = "جذور") {
        auto s = std::make_unique<SingleRootsBrowseScreen>(title, std::move(roots),
                                                           [](const RootSearchResult&) { return std::nullopt; });
        s->resize(width, 800);
        s->show();
        QApplication::processEvents();
        return s;
    }
    // Delivers events after each step of 10 ms, so what a tick has queued is done before the next
    // one. A time that is not a multiple of 10 is rounded up.
    static void run(platform::VirtualClock& clock, int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            QCoreApplication::processEvents();
        }
    }
    // The same object that is in the registry, so writing its progress here is what the shown
    // screen sees.
    std::shared_ptr<LearningService> learning;
};

}  // namespace

TEST(BrowseLevelTable, LabelsByLevel) {
    // The labels do not rise with the number: 0.5 reads as already known, while 0 and 1 both read
    // as not learned, the same as a missing level. 2.5 still needs review, and 3 and 4 are
    // learned.
    const struct {
        std::optional<double> level;
        const char* label;
    } cases[] = {
        {std::nullopt, "لم تُتعلم"}, {0.0, "لم تُتعلم"}, {1.0, "لم تُتعلم"}, {0.5, "معروفة مسبقاً"},
        {2.0, "تحتاج مراجعة"},       {2.5, "تحتاج مراجعة"}, {3.0, "تعلمت"}, {4.0, "تعلمت"},
    };
    // A missing level is printed as -1 if the check fails.
    for (const auto& c : cases) EXPECT_EQ(browseLevelLabel(c.level), QString::fromUtf8(c.label)) << c.level.value_or(-1);
    ProgressLevel p;
    // The spaces around the stored root are deliberate: the lookup below has to match without
    // them.
    p.root = QStringLiteral(" كتب ");
    p.level = 3;
    const QList<ProgressLevel> list{p};
    EXPECT_EQ(browseRootLevel(QStringLiteral("كتب"), list), std::optional<double>(3));
    // A blank name finds no level, and neither does a missing list or a root that is not in it.
    EXPECT_EQ(browseRootLevel(QStringLiteral("  "), list), std::nullopt);
    EXPECT_EQ(browseRootLevel(QStringLiteral("كتب"), std::nullopt), std::nullopt);
    EXPECT_EQ(browseRootLevel(QStringLiteral("علم"), list), std::nullopt);
}

TEST_F(BrowseTest, AnEmptyTitleAndNoRoots) {
    // An empty title falls back to the general heading. With no roots there is nothing to switch
    // between, so there is no toggle button.
    auto s = open({}, 800, QString());
    EXPECT_EQ(s->shownTitle(), QStringLiteral("الجذور"));
    EXPECT_FALSE(s->toggleButton());
    auto* empty = s->findChild<QLabel*>("browseEmpty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("لا توجد جذور"));
}

TEST_F(BrowseTest, ListColumnsByWidthKeepTheLastRowsCellsAsWide) {
    // Widths on both sides of each step: the second column comes at 720 and the third at 1100.
    for (const auto& [w, columns] : {std::pair{719, 1}, {720, 2}, {1099, 2}, {1100, 3}}) {
        auto s = open(rootsOf(5), w);
        EXPECT_EQ(s->listColumns(), columns) << w;
        const auto cards = s->findChildren<QWidget*>("browseMeaningCard");
        ASSERT_EQ(cards.size(), 5);
        // Five cards in two columns fill rows of 2, 2 and 1.
        if (columns == 2) {
            // The third row holds one card, as wide as the cards above it.
            EXPECT_EQ(cards[4]->width(), cards[0]->width());
            EXPECT_GT(cards[4]->y(), cards[2]->y());
        }
        // A single column does not stretch with the window: at 719 the card still stops at 600.
        if (columns == 1) { EXPECT_LE(cards[0]->width(), 600); }
    }
}

TEST_F(BrowseTest, TheCarouselsCardShareAndItsShrunkNeighbours) {
    auto wide = open(rootsOf(3), 1120);
    // The screen opens as a list, and one toggle brings up the carousel.
    wide->toggleMode();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(wide->cardFraction(), 0.5);
    ASSERT_TRUE(wide->pager());
    EXPECT_DOUBLE_EQ(wide->pager()->pageScale(0), 1.0);
    EXPECT_DOUBLE_EQ(wide->pager()->pageScale(1), 0.86);
    QWidget* centre = wide->pager()->page(0);
    QWidget* beside = wide->pager()->page(1);
    ASSERT_TRUE(centre && beside);
    // Widget sizes are whole pixels, so the scaled width is allowed to be off by a little more
    // than one.
    EXPECT_NEAR(beside->width(), centre->width() * 0.86, 1.5);
    EXPECT_NEAR(beside->geometry().center().y(), centre->geometry().center().y(), 1);

    auto narrow = open(rootsOf(3), 700);
    narrow->toggleMode();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(narrow->cardFraction(), 0.9);
    // The window is 700 wide, but the pager is held to 600.
    EXPECT_LE(narrow->pager()->width(), 600);
}

TEST_F(BrowseTest, TheCarouselCardShowsItsOutlineOnBothSidesInBothThemes) {
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // No virtual clock is installed in this case, so the wait lets the theme change arrive in
        // real time.
        ASSERT_TRUE(QTest::qWaitFor([dark] { return AppTheme::instance().current().isDark() == dark; }));
        auto s = open(rootsOf(3), 1120);
        s->toggleMode();
        QApplication::processEvents();
        QWidget* card = s->pager()->page(0);
        ASSERT_TRUE(card);
        const QImage shot = card->grab().toImage();
        const int y = shot.height() / 2;
        // The scroll area inside keeps to the card, so nothing paints over the rim: both sides
        // show it, apart from the surface within.
        const QRgb start = shot.pixel(0, y), end = shot.pixel(shot.width() - 1, y), inside = shot.pixel(shot.width() / 2, 6);
        // The two outermost pixels at half height must be the same rim colour, and differ from the
        // surface sampled near the top of the middle column.
        EXPECT_EQ(start, end) << dark;
        EXPECT_NE(end, inside) << dark;
    }
    // The theme belongs to the whole process, so later cases get the light one back.
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(BrowseTest, ArrowsDotsAndKeysMoveOneCardAtATime) {
    // Installed before the screen is opened, so its animations run on this clock from the start.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto s = open(rootsOf(3), 1120);
    s->toggleMode();
    QApplication::processEvents();
    ASSERT_TRUE(s->previousArrow() && s->nextArrow() && s->dots());
    EXPECT_FALSE(s->previousArrow()->isEnabled());
    // A disabled arrow is dimmed to 0.45, not hidden.
    EXPECT_DOUBLE_EQ(SingleRootsBrowseScreen::arrowOpacity(s->previousArrow()), 0.45);
    EXPECT_TRUE(s->nextArrow()->isEnabled());
    // Right to left: the right arrow key goes back, and there is nothing before the first card.
    QTest::keyClick(s.get(), Qt::Key_Right);
    run(clock, 400);
    EXPECT_EQ(s->index(), 0);
    // Shift held: the keys are left to others.
    QTest::keyClick(s.get(), Qt::Key_Left, Qt::ShiftModifier);
    run(clock, 400);
    EXPECT_EQ(s->index(), 0);
    // A held left arrow moves one card: its repeats are taken without acting.
    QTest::keyPress(s.get(), Qt::Key_Left);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, which is how Qt reports a key held
        // down.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(s.get(), &repeat);
        // An accepted event does not go on to a parent widget, so the repeats cannot act elsewhere
        // either.
        EXPECT_TRUE(repeat.isAccepted());
        run(clock, 100);
    }
    QTest::keyRelease(s.get(), Qt::Key_Left);
    run(clock, 400);
    // Had the three repeats counted, the carousel would have reached the last card, index 2.
    EXPECT_EQ(s->index(), 1);
    // The previous arrow fades in over 150 ms; the wide dot moves over 300 ms.
    auto* dots = static_cast<platform::PageIndicator*>(s->dots());
    EXPECT_EQ(dots->current(), 1);
    EXPECT_DOUBLE_EQ(SingleRootsBrowseScreen::arrowOpacity(s->previousArrow()), 1.0);
    s->next();
    // Stops as soon as the index changes, so the times below are measured from that moment and not
    // from the call.
    for (int t = 0; t < 500 && s->index() != 2; t += 10) run(clock, 10);  // the page turn
    EXPECT_EQ(s->index(), 2);
    EXPECT_FALSE(s->nextArrow()->isEnabled());
    // At 70 ms both the 150 ms fade and the 300 ms dot are still on their way, so the values must
    // lie strictly between their ends.
    run(clock, 70);
    const double fading = SingleRootsBrowseScreen::arrowOpacity(s->nextArrow());
    EXPECT_GT(fading, 0.45);
    EXPECT_LT(fading, 1.0);
    const double moving = dots->shownPosition();
    EXPECT_GT(moving, 1.0);
    EXPECT_LT(moving, 2.0);
    // 390 ms after the turn, which is past the end of both animations.
    run(clock, 320);
    EXPECT_DOUBLE_EQ(SingleRootsBrowseScreen::arrowOpacity(s->nextArrow()), 0.45);
    EXPECT_DOUBLE_EQ(dots->shownPosition(), 2.0);
    // The toggle goes back to the list, and the carousel starts again at the first card.
    s->toggleMode();
    s->toggleMode();
    EXPECT_EQ(s->index(), 0);
}

TEST_F(BrowseTest, ASingleRootHasNeitherArrowsNorDots) {
    // With one card there is nowhere to go, so the controls are not created at all, unlike the
    // disabled arrow at the end of a longer list.
    auto s = open(rootsOf(1), 1120);
    s->toggleMode();
    QApplication::processEvents();
    EXPECT_FALSE(s->previousArrow());
    EXPECT_FALSE(s->nextArrow());
    EXPECT_FALSE(s->dots());
}

TEST_F(BrowseTest, TheExplanationFallsBackToTheSpotlightThenToItsLine) {
    // The first root has a blank explanation, so its spotlight is used. The second has no
    // explanation and a blank spotlight, so the fixed line appears: blank counts as missing in
    // both places.
    auto s = open({rootOf("كتب", QStringLiteral("  "), QStringLiteral("ضوء")), rootOf("علم", std::nullopt, QStringLiteral(" "))},
                  1120);
    s->toggleMode();
    QApplication::processEvents();
    // Collects the text of the explanation views that exist at this moment. Both cards must
    // already be built, as the case does not turn the page.
    auto texts = [&] {
        QStringList out;
        for (auto* v : s->findChildren<MeaningMarkdownView*>("browseExplanation")) out << v->meaning();
        return out;
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("ضوء")));
    EXPECT_TRUE(texts().contains(QStringLiteral("لا يوجد شرح متاح لهذا الجذر حالياً.")));
}

TEST_F(BrowseTest, TheBadgeFollowsTheLearnersProgress) {
    auto s = open(rootsOf(1), 800);
    auto* badge = s->findChild<QWidget*>("browseLevelBadge");
    ASSERT_TRUE(badge);
    // Measured while the learner has no progress, so the badge still carries the longer label.
    const QSize before = badge->sizeHint();
    ProgressLevel p;
    p.root = QStringLiteral("كتب");
    p.level = 4;
    // A whole new list is assigned while the screen is open. The badge must take up the change
    // without the screen being built again.
    learning->progress = QList<ProgressLevel>{p};
    QApplication::processEvents();
    // "تعلمت" is narrower than "لم تُتعلم": the badge was told.
    EXPECT_NE(badge->sizeHint(), before);
}
