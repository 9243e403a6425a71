// The learning log over a history served by the fake service, on a virtual clock.

#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_fixture.h"

#include <QPushButton>
#include <QToolButton>

namespace progress_testing {

namespace {

// Wednesday 16 December 2026, noon UTC.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

}  // namespace

// Checks the learning log from its helper functions up to the mounted card. The first two tests
// cover labels, shades, mastery names and the index that groups history by day. The rest use a
// fixture that fixes the time with a virtual clock, collects rows through learned(), and then
// mounts a card that loads them. Rows must be added before card() is called, because it returns
// once loading has ended. The tests then walk through days and periods, switch layouts and views,
// and count how often definitions are requested.
TEST(LearningLogFormsTest, CountsShadesAndMastery) {
    const std::pair<int, QString> counts[] = {
        {0, "لا توجد جذور متعلّمة"}, {1, "تعلّمت جذرًا واحدًا"}, {2, "تعلّمت جذرين"},
        {10, "تعلّمت 10 جذور"},     {11, "تعلّمت 11 جذرًا"},
    };
    for (const auto& [n, text] : counts) EXPECT_EQ(learningLogCountLabel(n), text) << n;
    EXPECT_DOUBLE_EQ(learningLogShade(0), 0);
    // The values lie on a line, 0.12 + 0.0325 per root: 1 gives 0.1525, 4 gives 0.25 and 8 gives
    // 0.38. From 8 on the shade stays at 0.38, and 0 roots gives 0 instead of the line's 0.12.
    EXPECT_NEAR(learningLogShade(1), 0.1525, 1e-12);
    EXPECT_NEAR(learningLogShade(4), 0.25, 1e-12);
    EXPECT_NEAR(learningLogShade(8), 0.38, 1e-12);
    EXPECT_NEAR(learningLogShade(20), 0.38, 1e-12);
    EXPECT_EQ(masteryName(0.5), "تمكّن");
    EXPECT_EQ(masteryColor(0.5, false), QColor::fromRgba(0xFF3CB44B));
    // Levels may be fractional and are sorted into bands, so 2.5 still has a name. A missing level
    // has a name of its own.
    EXPECT_EQ(masteryName(2.5), "فهم");
    EXPECT_EQ(masteryColor(2, true), QColor::fromRgba(0xFF22AFFF));
    EXPECT_EQ(masteryName(std::nullopt), "قراءة");
    float h, s, l;
    masteryInk(QColor::fromRgba(0xFF3CB44B), true).getHslF(&h, &s, &l);
    // Only lightness is checked. The tolerance leaves room for rounding in the colour's channels.
    EXPECT_NEAR(l, 0.72, 0.01);
}

TEST(LearningLogIndexTest, OneEntryPerRootAtItsHighestLevel) {
    const auto item = [](const char* root, std::optional<double> level, QDate day) {
        ProgressHistoryItem i;
        i.root = QString::fromUtf8(root);
        i.level = level;
        // The time has no zone given, so it is local, and the expected keys are local days.
        i.learnedAt = QDateTime(day, QTime(9, 0));
        return i;
    };
    const QDate d1(2026, 12, 14), d2(2026, 12, 15);
    ProgressHistoryItem undated;
    undated.root = QStringLiteral("x");
    // On d1 "كتب" comes with levels 1 and 3 and is kept once, at 3, in the place where it was
    // first seen. "علم" has no level and counts as 0. On d2 "كتب" is a separate entry, while the
    // empty root and the undated item are dropped.
    const auto days = learningLogIndex({item("كتب", 1, d1), item("علم", std::nullopt, d1), item("كتب", 3, d1), item("كتب", 2, d2),
                                        item("", 2, d2), undated});
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[d1].order, QStringList({"كتب", "علم"}));
    EXPECT_DOUBLE_EQ(days[d1].levels["كتب"], 3);
    EXPECT_DOUBLE_EQ(days[d1].levels["علم"], 0);
    EXPECT_EQ(days[d2].order, QStringList({"كتب"}));
}

class LearningLogCardTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        clock = std::make_unique<platform::VirtualClock>(kNow);
        // Installed after the base set-up and before a test mounts a card, so the card reads the
        // fixed time from the start.
        scoped = std::make_unique<platform::ScopedClock>(*clock);
        AppTheme::instance().reduceMotion = true;
    }
    void TearDown() override {
        // The scoped clock goes before the base tears down, while the clock it refers to still
        // exists.
        scoped.reset();
        ProgressTest::TearDown();
    }
    // Local date, to agree with the local times learned() writes. Taking the UTC date could be a
    // day off in zones far from UTC.
    QDate today() const { return kNow.toLocalTime().date(); }
    // Call it before card(). A negative daysAgo dates the row after today, and the growing row
    // count gives each row its own id.
    void learned(const QString& root, double level, int daysAgo) {
        historyRows << historyRow(historyRows.size() + 1, root, level, QDateTime(today().addDays(-daysAgo), QTime(10, 0)));
    }
    // The size hint is read after loading has finished, since the content decides the height.
    // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
    LearningLogCard* card(LearningLogMode mode = LearningLogMode::column, int width = 600) {
        auto* c = mount(new LearningLogCard(mode), width);
        EXPECT_TRUE(FakeService::waitUntil([&] { return !c->isLoading(); }));
        c->resize(width, c->sizeHint().height());
        settle();
        return c;
    }
    // Declared before scoped, so it is destroyed after it: members go in reverse order.
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::ScopedClock> scoped;
};

TEST_F(LearningLogCardTest, WithoutHistoryTheCalendarStarts180DaysBack) {
    auto* c = card();
    EXPECT_EQ(c->firstDay(), today().addDays(-180));
    EXPECT_EQ(c->streak(), 0);
    EXPECT_EQ(c->countLabel(), "لا توجد جذور متعلّمة");
    EXPECT_TRUE(c->viewToggle()->isHidden());
    ASSERT_NE(c->emptyDayPanel(), nullptr);
    EXPECT_TRUE(c->rootItems().isEmpty());
}

TEST_F(LearningLogCardTest, PagingLimitsAndKeyWalks) {
    learned("كتب", 2, 3);
    learned("علم", 1, 1);
    learned("نصر", 2, -2);  // dated after today
    auto* c = card();
    // The oldest row sets the start of the calendar, here three days back, in place of the 180
    // days used without history. The row dated after today does not open later days, as the
    // disabled next button shows.
    EXPECT_EQ(c->firstDay(), today().addDays(-3));
    EXPECT_EQ(c->format(), LearningLogCard::Format::month);
    // December 13 to 16: one month, no paging either way.
    EXPECT_FALSE(c->previousButton()->isEnabled());
    EXPECT_FALSE(c->nextButton()->isEnabled());
    EXPECT_FALSE(c->todayButton()->isEnabled());

    c->setFocus();
    // Right to left: the Left arrow goes forward, and stops at today.
    QTest::keyClick(c, Qt::Key_Left);
    EXPECT_EQ(c->selectedDay(), today());
    // Six presses are more than the three days there are, so the last ones test the stop at the
    // first day.
    for (int i = 0; i < 6; ++i) QTest::keyClick(c, Qt::Key_Right);
    EXPECT_EQ(c->selectedDay(), c->firstDay());  // stepping back stops on the first day
    EXPECT_EQ(c->countLabel(), "تعلّمت جذرًا واحدًا");
    EXPECT_TRUE(c->todayButton()->isEnabled());
    QTest::keyClick(c, Qt::Key_Home);
    EXPECT_EQ(c->selectedDay(), today());
    EXPECT_EQ(c->streak(), 1);  // yesterday only
}

TEST_F(LearningLogCardTest, StreaksFromTodayOrYesterday) {
    learned("كتب", 2, 1);
    learned("علم", 2, 2);
    learned("قرأ", 2, 5);
    // Today is empty but does not end the streak: counting starts yesterday, takes two days and
    // stops at the gap three days back. The root from five days ago is not reached.
    EXPECT_EQ(card()->streak(), 2);
}

TEST_F(LearningLogCardTest, WeekPagingAndTheStackedMode) {
    // 70 days before 16 December is 7 October, so there are two earlier months to page into.
    learned("كتب", 2, 70);
    auto* c = card(LearningLogMode::stacked);
    EXPECT_EQ(c->format(), LearningLogCard::Format::week);
    EXPECT_TRUE(c->periodBar()->isHidden());
    EXPECT_FALSE(c->canPage(1));  // this week holds today
    c->setFocus();
    QTest::keyClick(c, Qt::Key_PageUp);
    EXPECT_EQ(c->focusedDay(), today().addDays(-7));
    EXPECT_EQ(c->selectedDay(), today());  // paging does not select
    EXPECT_TRUE(c->canPage(1));
    QTest::keyClick(c, Qt::Key_PageDown);
    EXPECT_EQ(c->focusedDay(), today());
    // The button is named after the format it switches to: the week is shown, so it says month.
    EXPECT_EQ(static_cast<QWidget*>(c->formatButton())->accessibleName(), "شهر");
    c->toggleFormat();
    EXPECT_EQ(c->format(), LearningLogCard::Format::month);
    c->pagePeriod(-1);
    // Paging by month lands on the first of the month, here 1 November.
    EXPECT_EQ(c->focusedDay(), QDate(2026, 11, 1));
    c->pagePeriod(-1);  // into the first day's month: lands on the first day
    EXPECT_EQ(c->focusedDay(), today().addDays(-70));
    EXPECT_FALSE(c->canPage(-1));
    // Home with today selected but another month shown brings back today's month.
    QTest::keyClick(c, Qt::Key_Home);
    EXPECT_EQ(c->focusedDay(), today());
}

TEST_F(LearningLogCardTest, DayRootsInEachViewAndTheSplitLayout) {
    // "كتب" is learned twice on the same day and appears once, at its higher level 3. That is why
    // four rows give three roots and a count of 3.
    learned("كتب", 1, 0);
    learned("كتب", 3, 0);
    learned("علم", 0.5, 0);
    learned("أمن", 2, 0);
    // 719 is one below the width at which the split layout puts its parts side by side; the resize
    // to 720 crosses it.
    auto* c = card(LearningLogMode::split, 719);
    EXPECT_FALSE(c->isSideBySide());
    EXPECT_FALSE(c->periodBar()->isHidden());
    c->resize(720, c->height());
    settle();
    EXPECT_TRUE(c->isSideBySide());

    EXPECT_EQ(c->view(), LearningLogCard::RootsView::grid);
    QStringList order;
    for (const auto& [root, level] : c->shownRoots()) order << root;
    // The grid sorts by the root's letters, whereas the details view below sorts by level from
    // highest to lowest.
    EXPECT_EQ(order, QStringList({"أمن", "علم", "كتب"}));
    EXPECT_EQ(c->rootItems().size(), 3);
    c->setView(LearningLogCard::RootsView::details);
    QList<double> levels;
    for (const auto& [root, level] : c->shownRoots()) levels << level;
    EXPECT_EQ(levels, QList<double>({3, 2, 0.5}));
    EXPECT_EQ(c->countLabel(), "تعلّمت 3 جذور");
}

TEST_F(LearningLogCardTest, DefinitionsAreFetchedOncePerRootAndAFailureIsAskedAgain) {
    int asked = 0;
    bool down = true;
    // The lambda captures by reference, so setting down to false later changes the answers without
    // registering the route again.
    service.on("GET", "/v3/root/search", [&](const FakeRequest&) {
        ++asked;
        if (down) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        return FakeResponse::json(QJsonArray{QJsonObject{
            {"root", "زكو"},
            {"sources", QJsonArray{QJsonObject{{"id", 3}, {"name", "الوسيط"}, {"slug", "wasit"}, {"order", 3}}}},
            {"def", QJsonArray{QJsonObject{{"sourceId", 3}, {"def", "النماء"}}}}}});
    });
    // The counts below hold only if lookups reach the faked route, so the offline database is
    // taken out first.
    withoutOfflineDatabase();
    learned("زكو", 2, 0);
    auto* c = card();
    // A failure is not kept as "no definitions".
    EXPECT_FALSE(testing_support::runTask(c->definitionsFor(QStringLiteral("زكو"))).has_value());
    EXPECT_FALSE(testing_support::runTask(c->definitionsFor(QStringLiteral("زكو"))).has_value());
    EXPECT_EQ(asked, 2);
    down = false;
    // value_or turns a failed lookup into an empty list, so this check fails on an error as well
    // as on missing definitions. The first success raises asked from 2 to 3, and the repeat is
    // served from what was kept.
    EXPECT_FALSE(testing_support::runTask(c->definitionsFor(QStringLiteral("زكو"))).value_or(QList<RootDefinitionModel>{}).isEmpty());
    EXPECT_FALSE(testing_support::runTask(c->definitionsFor(QStringLiteral("زكو"))).value_or(QList<RootDefinitionModel>{}).isEmpty());
    EXPECT_EQ(c->definitionLookups(), 3);
    EXPECT_EQ(asked, 3);

    // The flip card grows out of the tapped chip.
    ASSERT_FALSE(c->rootItems().isEmpty());
    click(c->rootItems().first());
    auto* overlay = root->findChild<RootFlipCardOverlay*>();
    ASSERT_NE(overlay, nullptr);
    // Moves time in 125 steps of 16, 2000 in all, instead of one jump, so the card's opening runs
    // through its stages.
    for (int t = 0; t < 2000; t += 16) clock->advance(16);
    settle();
    // Opening the flip card reuses the kept definitions: neither the lookups nor the requests go
    // up.
    EXPECT_EQ(c->definitionLookups(), 3);
    EXPECT_EQ(asked, 3);
    overlay->dismiss();
    // Lets the closing run out while the virtual clock is still installed, before the fixture
    // tears down.
    for (int t = 0; t < 1000; t += 16) clock->advance(16);
    settle();
}

}  // namespace progress_testing
