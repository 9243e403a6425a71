// The journey launchers on a real navigator with the learner's progress from the fake service,
// the scope sheet's two stages, and screenshots of the scope and guest sheets.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/learning_journey/widgets/learning_journey_scope.sheet.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace journey_testing;

namespace {

// علم is the one root the tests mark as learned, which leaves 9 of the 10 as new.
const QStringList kTen{"كتب", "علم", "قول", "سمع", "رأي", "نظر", "خلق", "عمل", "أمن", "كفر"};

class LauncherTest : public JourneyTest {
protected:
    // This static function hides the one in the base class, so the base has to be called by name.
    // Fonts and theme are set once for the suite, before any sheet is built.
    static void SetUpTestSuite() {
        JourneyTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    platform::Route top() const { return nav->nav().stack().back(); }
    // Null until the sheet has been built, which is why the tests use it as their waiting
    // condition.
    QWidget* sheet() const { return nav->findChild<QWidget*>("learningJourneyScopeSheet"); }
    // Clicks a widget as a user would. It settles first, so that layout and animations don't move
    // the target, and again so that the effects have happened on return. A failed ASSERT leaves
    // this helper alone, and the calling test goes on.
    void tap(const char* name) {
        navtest::settle();
        auto* w = nav->findChild<QWidget*>(name);
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        navtest::settle();
    }
};

// Nothing has been learned, so there is no choice to offer and the launcher skips the sheet. The
// scope is still written into the arguments.
TEST_F(LauncherTest, TenNewRootsOpenAtOnceOneChunkEach) {
    runTask(openLearningJourneyWithRootsAsync("عشرة", kTen));
    navtest::settle();
    ASSERT_EQ(top().name, "/learning-journey");
    const QVariantMap args = top().argument.toMap();
    EXPECT_EQ(args.value("rootsScope").toString(), "newOnly");
    EXPECT_FALSE(args.contains("rootsStatusFilters"));
    EXPECT_EQ(args.value("type").toString(), "single");
    EXPECT_EQ(args.value("title").toString(), "عشرة");
    EXPECT_EQ(args.value("chunks").toList().size(), 10);
    // Index 3 is the fourth root in the given order, alone in its chunk.
    EXPECT_EQ(args.value("chunks").toList()[3].toList(), QVariantList{"سمع"});
}

// One learned root is enough to make the launcher ask. The sheet counts 10 − 1 = 9 new roots, yet
// choosing the full scope must pass on the learned one too.
TEST_F(LauncherTest, ALearnedRootAsksForTheScopeAndAllKeepsEveryRoot) {
    auth->signIn();
    setProgress({{"علم", 3}});
    // The launch pauses at the sheet until it is answered. Its task is therefore kept and finished
    // after the tap; running it to the end here would wait for an answer that the test has not
    // given yet.
    QCoro::Task<> launching = openLearningJourneyWithRootsAsync("عشرة", kTen);
    navtest::settle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    // The cast relies on the object name belonging to this class.
    auto* content = static_cast<LearningJourneyScopeSheetContent*>(sheet());
    EXPECT_EQ(content->counts().value(LearningJourneyRootStatus::unlearned), 9);
    EXPECT_EQ(content->contextLine(), "عشرة · بقي لك 9 جذور جديدة");
    tap("scopeAllTile");
    runTask(std::move(launching));
    navtest::settle();
    ASSERT_EQ(top().name, "/learning-journey");
    EXPECT_EQ(top().argument.toMap().value("rootsScope").toString(), "all");
    EXPECT_EQ(top().argument.toMap().value("chunks").toList().size(), 10);
}

TEST_F(LauncherTest, ADismissedSheetOpensNothing) {
    auth->signIn();
    setProgress({{"علم", 3}});
    QCoro::Task<> launching = openLearningJourneyWithRootsAsync("عشرة", kTen);
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    navtest::settle();
    // Closes the sheet without a choice, as a swipe down or a tap outside it would. The launcher
    // must then end quietly, without a journey and without a message.
    nav->nav().pop();
    runTask(std::move(launching));
    navtest::settle();
    EXPECT_EQ(top().name, "/main");
    EXPECT_TRUE(snackMessages().isEmpty());
}

TEST_F(LauncherTest, SelectionsThatKeepNoRootOpenNothing) {
    // A list of one root at level 3, which counts as learned; the cases below differ in the
    // selection alone.
    const ProgressList progress = QList<ProgressLevel>{[] {
        ProgressLevel p;
        p.root = "كتب";
        p.level = 3;
        return p;
    }()};
    const struct {
        LearningJourneyScopeSelection selection;
        QStringList kept;
    } cases[] = {
        {LearningJourneyScopeSelection::custom({}), {}},
        {LearningJourneyScopeSelection::newOnly(), {}},
        {LearningJourneyScopeSelection::all(), {"كتب"}},
        {LearningJourneyScopeSelection::groupsOnly(), {"كتب"}},
        {LearningJourneyScopeSelection::custom({LearningJourneyRootStatus::learned}), {"كتب"}},
    };
    // New-only and a custom choice without statuses leave nothing. All and groups-only do not look
    // at the status, and a custom choice of "learned" matches the root.
    for (const auto& c : cases) EXPECT_EQ(rootsForLearningJourneySelection({"كتب"}, progress, c.selection), c.kept);

    // Every root learned and the grid's only way to new roots gone: the custom stage's only
    // enabled chip keeps them, and nothing opens without a choice.
    auth->signIn();
    setProgress({{"كتب", 3}});
    QCoro::Task<> launching = openLearningJourneyWithRootsAsync("واحد", {"كتب"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet() != nullptr; }));
    navtest::settle();
    // With no new root left, the tiles for new roots and for all of them give way to one for
    // reviewing.
    EXPECT_FALSE(nav->findChild<QWidget*>("scopeNewOnlyTile"));
    EXPECT_TRUE(nav->findChild<QWidget*>("scopeReviewAllTile"));
    EXPECT_FALSE(nav->findChild<QWidget*>("scopeAllTile"));
    tap("scopeCustomTile");
    auto* start = nav->findChild<QPushButton*>("scopeStartButton");
    ASSERT_TRUE(start);
    // An empty choice would open a journey without cards, so the button stays off and its text
    // asks for a status.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), "اختر حالة لتبدأ");
    // No root has this status, so choosing it could lead nowhere.
    EXPECT_FALSE(nav->findChild<QWidget*>("scopeStatusChip_read")->isEnabled());
    tap("scopeStatusChip_learned");
    // The same button as before, now naming how many roots the choice covers: one.
    EXPECT_EQ(start->text(), "ابدأ التعلّم · جذر واحد");
    start->click();
    runTask(std::move(launching));
    navtest::settle();
    EXPECT_EQ(top().argument.toMap().value("rootsScope").toString(), "custom");
    EXPECT_EQ(top().argument.toMap().value("rootsStatusFilters").toStringList(), QStringList{"learned"});
}

// A model with blank text and one with no root at all both drop out, which leaves nothing to open.
// The second half shows that the callback belongs to the end of the journey and not to its
// opening.
TEST_F(LauncherTest, BlankModelsShowTheirTextAndOnReturnRunsAfterTheJourneyCloses) {
    RootModel blank;
    blank.root = "  ";
    runTask(openLearningJourneyWithRootModelsAsync("فارغ", {blank, RootModel{}}));
    EXPECT_EQ(snackMessages(), QStringList{"لا توجد جذور للتعلم"});
    EXPECT_EQ(top().name, "/main");

    bool returned = false;
    QCoro::Task<> launching = openLearningJourneyWithRootsAsync("اثنان", {"كتب", "علم"}, [&returned]() -> QCoro::Task<> {
        returned = true;
        co_return;
    });
    ASSERT_TRUE(FakeService::waitUntil([&] { return top().name == "/learning-journey"; }));
    navtest::settle();
    // The page is open but not closed, so the launch is still waiting and the callback must not
    // have run.
    EXPECT_FALSE(returned);
    nav->nav().pop();
    // Popping the page lets the launch continue; finishing the task takes it through the callback.
    runTask(std::move(launching));
    EXPECT_TRUE(returned);
}

TEST_F(LauncherTest, TheSuggestionReplacesTheJourneyAfterAPause) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    // Puts an old journey on the stack for the suggestion to replace.
    navtest::resultOf(nav->nav().push("/learning-journey", QVariantMap{{"title", "قديم"}}));
    navtest::settle();
    QCoro::Task<> replacing = replaceLearningJourneyForSuggestion(ProgressSuggestedGroup{"مقترح", {"كتب", "علم"}});
    navtest::settle();
    // The old page goes first and the new one comes after a pause, so the main page is on top in
    // between.
    EXPECT_EQ(top().name, "/main");
    // The pause runs on the virtual clock. Without this step the task would not finish.
    clock.advance(500);
    runTask(std::move(replacing));
    navtest::settle();
    ASSERT_EQ(top().name, "/learning-journey");
    const QVariantMap args = top().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), "مقترح");
    // The suggestion passes no scope, leaving it to the journey's default.
    EXPECT_FALSE(args.contains("rootsScope"));
    EXPECT_EQ(args.value("chunks").toList().size(), 2);
}

// The options travel inside the route's arguments, so they are read back with the journey's
// parser. The tokens come out as one list, the first option group before the second.
TEST_F(LauncherTest, ComposedGroupsCarryTheirOptions) {
    runTask(openLearningJourneyForComposedTopicGroup({"كتب"}, TopicGroupComposeOptions{{"easy"}, {"most"}}));
    navtest::settle();
    const QVariantMap args = top().argument.toMap();
    EXPECT_EQ(args.value("title").toString(), "تكوين مجموعة");
    const auto options = LearningJourneyArguments::read(args).topicGroupCompose;
    ASSERT_TRUE(options);
    EXPECT_EQ(options->tokens(), (QStringList{"easy", "most"}));
}

// The two stages without roots: no counts, every chip enabled, the browse button.
TEST_F(LauncherTest, WithoutRootsTheSheetShowsItsChoicesWithoutCounts) {
    QStringList answers;
    // The title is blank on purpose: the context line must then show its general text. Choices are
    // collected by name, so the test can see what the sheet reported and how often.
    LearningJourneyScopeSheetContent content(true, QStringLiteral("   "), {}, std::nullopt,
                                             [&](LearningJourneyScopeSelection s) { answers << learningJourneyScopeName(s.scope()); });
    content.resize(390, 400);
    content.show();
    navtest::settle();
    EXPECT_EQ(content.contextLine(), "اختر نطاق التعلّم");
    ASSERT_TRUE(content.findChild<QPushButton*>("scopeBrowseButton"));
    content.findChild<QPushButton*>("scopeBrowseButton")->click();
    EXPECT_EQ(answers, QStringList{"groupsOnly"});
    content.openCustomStage();
    navtest::settle();
    for (LearningJourneyRootStatus s : kLearningJourneyRootStatuses)
        EXPECT_TRUE(content.findChild<QWidget*>("scopeStatusChip_" + learningJourneyRootStatusName(s))->isEnabled());
    content.toggleStatus(LearningJourneyRootStatus::read);
    // Without roots there is nothing to count, so the text has no number.
    EXPECT_EQ(content.findChild<QPushButton*>("scopeStartButton")->text(), "ابدأ التعلّم");
    // Going back to the grid discards the choice. Opening the stage again must not bring back the
    // status picked before.
    content.backToGrid();
    content.openCustomStage();
    EXPECT_TRUE(content.selectedStatuses().isEmpty());
}

// Goes through two themes, two widths, with and without roots, and both stages, which makes 16
// pictures of the scope sheet, plus 8 of the guest sheet.
TEST_F(LauncherTest, ScreenshotsOfTheScopeAndGuestSheets) {
    setProgress({});
    ProgressList progress = QList<ProgressLevel>{};
    // Four different levels, with the other six roots of kTen left without a row, so the pictures
    // show a mixture of counts.
    for (const auto& [root, level] : QList<std::pair<QString, double>>{{"كتب", 3}, {"علم", 2}, {"قول", 1}, {"سمع", 4}}) {
        ProgressLevel p;
        p.root = root;
        p.level = level;
        progress->append(p);
    }
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // The current theme follows the mode with a delay. A picture taken too early would show
        // the previous one under the new name.
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark; }));
        navtest::settle();
        for (const int width : {390, 1280}) {
            for (const bool withRoots : {true, false}) {
                for (const bool custom : {false, true}) {
                    LearningJourneyScopeSheetContent content(!withRoots, QStringLiteral("جذور السورة"),
                                                             withRoots ? kTen : QStringList{}, progress, [](auto) {});
                    // The width is set first and the height is provisional. The height that the
                    // content needs depends on how its text wraps, so it is taken from sizeHint()
                    // once the stage is final.
                    content.resize(width, 10);
                    content.show();
                    if (custom) {
                        content.openCustomStage();
                        // With roots, علم at level 2 makes this status available; without them the
                        // chips are open whatever the progress.
                        content.toggleStatus(withRoots ? LearningJourneyRootStatus::needsReview : LearningJourneyRootStatus::read);
                    }
                    content.resize(width, content.sizeHint().height());
                    navtest::settle();
                    const QImage shot = content.grab().toImage();
                    EXPECT_TRUE(testing_support::saveShot(
                        shot, QStringLiteral("scope_%1_%2_%3_%4.png")
                                  .arg(custom ? "custom" : "grid", withRoots ? "roots" : "none", QString::number(width),
                                       dark ? "dark" : "light")));
                    // The sheet paints its own surface.
                    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 2), AppTheme::of(&content).colorScheme.surface);
                }
            }
            for (const bool review : {false, true}) {
                // The guest sheet is shown inside the navigator, so it is the navigator that takes
                // the width.
                nav->resize(width, 900);
                showGuestProgressSignInSheet([] {}, QString::fromUtf8(kGuestProgressTitle), QString::fromUtf8(kGuestProgressMessage),
                                             review);
                navtest::settle();
                QWidget* body = nav->findChild<QWidget*>("guestProgressSheet");
                ASSERT_TRUE(body);
                // The review variant brings its own primary colour, one per theme; the other must
                // have the app's.
                if (review)
                    EXPECT_EQ(AppTheme::of(body).colorScheme.primary, QColor::fromRgba(dark ? 0xFF9D8CFF : 0xFF6A4BD8));
                else EXPECT_EQ(AppTheme::of(body).colorScheme.primary, AppTheme::of(nullptr).colorScheme.primary);
                EXPECT_TRUE(testing_support::saveShot(
                    nav->grab(), QStringLiteral("guest_%1_%2_%3.png").arg(review ? "review" : "app", QString::number(width),
                                                                          dark ? "dark" : "light")));
                // Closed before the next round, so that the search by name can't find the earlier
                // sheet.
                nav->nav().pop();
                navtest::settle();
            }
        }
    }
    // The theme is a shared instance that outlives this test, so the mode is put back for those
    // that follow.
    AppTheme::instance().mode = ThemeMode::light;
    nav->resize(480, 800);
}

}  // namespace
