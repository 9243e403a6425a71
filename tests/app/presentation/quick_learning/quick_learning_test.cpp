// Quick learning over a fixture offline database (level-1 easy roots with their scoring) and
// the fake service: the page geometry, the pager's kept place and keys, selection by card and
// page, the bulk save and its failure, and a database that cannot be read.

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/presentation/quick_learning/controllers/quick_learning.controller.h"
#include "app/presentation/quick_learning/familiar_page_geometry.h"
#include "app/presentation/quick_learning/quick_learning.screen.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// The table pairs a page area with the geometry expected of it. For 1000 wide, 32 of side padding
// and three gaps of 16 leave 920, so four columns are 230 wide each, which is the numerator of the
// expected aspect.
TEST(FamiliarPageGeometry, TheCasesOfThePages) {
    struct Case {
        double w, h;
        int columns, perPage;
        double aspect;
    };
    // The widths 599 and 600 sit on either side of the step from two columns to three, so a
    // comparison that is off by one pixel fails here.
    for (const Case& k : {Case{1000, 700, 4, 16, 230 / 147.5}, Case{599, 700, 2, 0, 0}, Case{600, 700, 3, 0, 0},
                          Case{2000, 1000, 8, 48, 0}, Case{800, 300, 3, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << k.w << " x " << k.h);
        const FamiliarPageGeometry g = FamiliarPageGeometry::of(k.w, k.h);
        EXPECT_EQ(g.columns, k.columns);
        // A zero in the table means the value is not checked for that size; the column count is
        // compared for every case.
        if (k.perPage) { EXPECT_EQ(g.perPage, k.perPage); }
        if (k.aspect) { EXPECT_NEAR(g.aspectRatio, k.aspect, 1e-9); }
    }
    // 800 × 300: one row, its height clamped to 1.35 × the ideal.
    const double cell = (800 - 32 - 32) / 3.0;
    // The cell width cancels out: the ratio is 155/92 divided by 1.35, about 1.248. The cell is
    // 736 / 3, about 245.3 wide, its ideal height about 145.6 and the clamped height about 196.6.
    EXPECT_NEAR(FamiliarPageGeometry::of(800, 300).aspectRatio, cell / (1.35 * cell / (155.0 / 92.0)), 1e-9);
    EXPECT_EQ(FamiliarPageGeometry::columnsFor(599), 2);
    EXPECT_EQ(FamiliarPageGeometry::columnsFor(600), 3);
    EXPECT_EQ(FamiliarPageGeometry::columnsFor(2000), 8);
}

// The noun agrees with the number by Arabic rules, so a plain singular and plural pair is not
// enough. The cases take both ends of the 3 to 10 range, and 100 and 111 show that larger counts
// go by their last two digits: 111 reads like 11.
TEST(QuickLearningNoun, FollowsTheCount) {
    struct Case {
        int n;
        const char* noun;
    };
    for (const Case& k : {Case{1, "جذر"}, Case{2, "جذرين"}, Case{3, "جذور"}, Case{7, "جذور"}, Case{10, "جذور"}, Case{11, "جذرًا"},
                          Case{99, "جذرًا"}, Case{100, "جذر"}, Case{111, "جذرًا"}}) {
        SCOPED_TRACE(k.n);
        EXPECT_EQ(quickLearningRootsNoun(k.n), QString::fromUtf8(k.noun));
    }
    // The whole sentence is pinned, with its count in Arabic-Indic digits, because the test of a
    // saved selection compares the snack with this same function and would not notice a wrong
    // wording.
    EXPECT_EQ(quickLearningSavedMessage(11), QStringLiteral("أحسنت! تمت إضافة ١١ جذرًا إلى الجذور المُتعلَّمة"));
}

// The fixture's easy roots: "r00" … as Arabic letter triples, each of level 1 with a single form.
QString rootName(int i) {
    // The first letter changes fastest: 0 and 1 differ in it, and 27 starts the next second
    // letter. With 27 letters the names stay distinct for indexes 0 to 728. The closing hamza is
    // not among the letters, so no name can equal the rows that do not qualify.
    static const QString letters = QStringLiteral("بتثجحخدذرزسشصضطظعغفقكلمنهوي");
    return QString(letters[i % letters.size()]) + letters[(i / letters.size()) % letters.size()] + QStringLiteral("ء");
}

// Each test fills the database with addRoots, sets the learner's levels with learn, then calls
// load and, if it needs widgets, openScreen. The order matters: the controller reads the roots and
// the progress while loading, so rows or levels added afterwards are not in its list.
class QuickLearningTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both paths lie in the test's temporary folder and are set before the database is made
        // and initialised. The asset folder is named but not created here.
        setAppSupportDirectoryOverride(dir.filePath(QStringLiteral("support")));
        setOfflineAssetRootOverride(dir.filePath(QStringLiteral("no-assets")));
        offline = std::make_shared<OfflineDatabase>();
        testing_support::runTask(offline->init());
        auto& db = offline->database().database();
        // Whatever rows init left are removed, so the table holds only what addRoots inserts and
        // the tests can count on exact lists.
        db.execute(QStringLiteral("DELETE FROM offline_roots"));
        auto& r = platform::Registry::instance();
        r.put<OfflineDatabase>(offline);
        // The helper is pointed at the fake service's port, and the learning service is built on
        // it, so its progress calls are answered by the handlers below.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(http));
        r.put<LearningService>(learning);
        // The handler reads the progress member at each request, not now, which is why learn can
        // still change the answer after SetUp.
        service.on("GET", "/v2/progress", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", progress}}); });
        service.on("GET", "/v2/progress/history", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        service.on("POST", "/v2/progress/bulk", [this](const FakeRequest&) {
            // The flag is also read per request, so a test may load normally and switch the
            // failure on just before saving.
            if (bulkFails) return FakeResponse::json(QJsonObject{{"message", "الخادم مشغول"}}, 500);
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
    }
    void TearDown() override {
        // Widgets go first, then the navigator, and settle runs before the controller is closed.
        // The services leave the registry last, so nothing still alive looks for them in vain.
        screen.reset();
        nav.reset();
        navtest::settle();
        // The controller is null in a test that never calls load, such as the one that lets the
        // route make its own.
        if (controller) controller->closeNow();
        auto& r = platform::Registry::instance();
        r.remove<LearningService>({}, true);
        r.remove<OfflineDatabase>({}, true);
        setAppSupportDirectoryOverride({});
        setOfflineAssetRootOverride({});
    }

    // n level-1 easy roots whose scoring runs backwards, plus rows that do not qualify.
    void addRoots(int n) {
        auto& db = offline->database().database();
        const QString sql = QStringLiteral(
            "INSERT INTO offline_roots (package_asset_key, root_key, root, occurrences_count, level, scoring, morphological_forms_json) "
            "VALUES ('bundled_roots', ?, ?, ?, ?, ?, ?)");
        // Scoring is n - i, so the last root has 1 and comes first: position p of the list holds
        // rootName(n - 1 - p). Occurrences fall as i grows, so a list sorted by them would come
        // out in the opposite order and fail the order test.
        for (int i = 0; i < n; ++i)
            db.execute(sql, {rootName(i), rootName(i), 500 - i, 1, n - i,
                             QStringLiteral(R"([{"count":3,"form":"ك%1"}])").arg(i)});
        // Of level 2, of two forms, or of another pack: none of these is offered.
        db.execute(sql, {QStringLiteral("ززز"), QStringLiteral("ززز"), 900, 2, 1, QStringLiteral(R"([{"count":3,"form":"ز"}])")});
        // Both extra rows have scoring 1, the lowest there is, so if the filter let them through
        // they would turn up at the front of the list and in its total.
        db.execute(sql, {QStringLiteral("ششش"), QStringLiteral("ششش"), 800, 1, 1,
                         QStringLiteral(R"([{"count":3,"form":"ش"},{"count":1,"form":"شش"}])")});
    }
    // Takes pairs of root index and level and replaces the whole earlier list. Roots left out have
    // no progress at all.
    void learn(const QList<std::pair<int, double>>& levels) {
        progress = {};
        for (const auto& [i, level] : levels) progress.append(QJsonObject{{"root", rootName(i)}, {"level", level}});
    }
    // onInit is called by hand because the controller is made directly here. Loading also ends
    // when the database is not there, so a caller that expects failure checks loadFailed. The wait
    // uses EXPECT since ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<QuickLearningController> load() {
        controller = std::make_shared<QuickLearningController>();
        controller->onInit();
        EXPECT_TRUE(FakeService::waitUntil([&] { return !controller->loading.peek(); }));
        return controller;
    }
    // The screen on a navigator, the pages area laid out at exactly this size.
    FamiliarPager* openScreen(QSize pages) {
        nav = roots_testing::offscreenNav({"/quick-learning"});
        screen = std::make_unique<QuickLearningScreen>(controller);
        screen->setLayoutDirection(Qt::RightToLeft);
        screen->resize(1000, 900);
        screen->show();
        navtest::settle();
        FamiliarPager* p = screen->pager();
        if (p) resizePages(pages);
        return p;
    }
    void resizePages(QSize pages) {
        QWidget* area = screen->pager()->pagesArea();
        // The window is grown or shrunk by whatever surrounds the pages area. This works only
        // while those surroundings keep their size, so the result is checked below; a failed check
        // ends this helper, not the calling test.
        const QSize extra = screen->size() - area->size();
        screen->resize(pages + extra);
        navtest::settle();
        ASSERT_EQ(area->size(), pages);
    }
    void key(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        // The event goes straight to the pager, so the test does not depend on which widget has
        // the focus.
        QCoreApplication::sendEvent(screen->pager(), &e);
        // The clock moves a little past the length of a page turn, so each key starts from a page
        // at rest.
        clock.advance(FamiliarPager::kTurnMs + 40);
        navtest::settle();
    }
    QStringList keys(std::initializer_list<int> is) {
        QStringList out;
        for (int i : is) out << rootName(i);
        return out;
    }

    // Members are destroyed in reverse order, so the order here matters: the folder outlives the
    // database kept in it, the clock outlives the scope that refers to it, and storage outlives
    // the HTTP helper that was given its address.
    QTemporaryDir dir;
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<OfflineDatabase> offline;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<QuickLearningController> controller;
    std::unique_ptr<platform::NavRoot> nav;
    std::unique_ptr<QuickLearningScreen> screen;
    QJsonArray progress;
    bool bulkFails = false;
};

TEST_F(QuickLearningTest, OffersLevelOneEasyRootsByScoringAndKnowsTheLearnedOnes) {
    addRoots(5);
    learn({{0, 0.5}, {1, 2}, {2, 1}});
    load();
    QStringList got;
    for (const RootSearchResult& r : controller->roots.peek()) got << QuickLearningController::keyOf(r);
    EXPECT_EQ(got, keys({4, 3, 2, 1, 0}));  // ascending scoring
    EXPECT_TRUE(controller->isLearned(rootName(0)));
    EXPECT_TRUE(controller->isLearned(rootName(1)));
    EXPECT_FALSE(controller->isLearned(rootName(2)));  // level 1 is not learned
    EXPECT_EQ(controller->learnedCount(), 2);
    // A learned root cannot be selected.
    controller->toggleSelect(rootName(0));
    controller->toggleSelect(rootName(3));
    EXPECT_EQ(controller->selected.peek(), keys({3}));
}

TEST_F(QuickLearningTest, ConfirmSendsOneBulkSaveAtTheFamiliarLevel) {
    addRoots(5);
    load();
    controller->toggleSelect(rootName(3));
    controller->toggleSelect(rootName(1));
    EXPECT_EQ(testing_support::runTask(controller->confirmSelection()), 2);
    const auto posts = service.requests("POST", "/v2/progress/bulk");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = posts.first().jsonObject();
    EXPECT_EQ(body.value("root").toArray(), (QJsonArray{rootName(3), rootName(1)}));
    EXPECT_EQ(body.value("level").toDouble(), 0.5);
    EXPECT_TRUE(controller->selected.peek().isEmpty());
    // The fake service still answers with an empty progress list, so this can only hold if the
    // controller marks the roots itself after the save.
    EXPECT_TRUE(controller->isLearned(rootName(3)));
    // Nothing selected: nothing sent.
    EXPECT_EQ(testing_support::runTask(controller->confirmSelection()), 0);
    EXPECT_EQ(service.requests("POST", "/v2/progress/bulk").size(), 1);
}

TEST_F(QuickLearningTest, AFailedSaveKeepsTheSelectionAndSaysWhy) {
    addRoots(20);
    load();
    openScreen({1000, 700});
    controller->toggleSelect(rootName(5));
    bulkFails = true;
    screen->pager()->doneButton()->click();
    // Saving is false before the click takes effect as well, so the request count is needed to
    // tell the end of the save from its beginning.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/progress/bulk") == 1 && !controller->saving.peek(); }));
    navtest::settle();
    EXPECT_EQ(controller->selected.peek(), keys({5}));
    EXPECT_FALSE(controller->isLearned(rootName(5)));
    EXPECT_EQ(nav->nav().depth(), 1);
    const QStringList snacks = roots_testing::snackMessages(*nav);
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.first(), controller->lastSaveError());
    EXPECT_FALSE(controller->lastSaveError().isEmpty());
}

TEST_F(QuickLearningTest, ASavedSelectionClosesTheScreenWithACountedMessage) {
    addRoots(20);
    nav = roots_testing::offscreenNav();
    nav->nav().addRoute(quickLearningPage());
    nav->nav().push(QStringLiteral("/quick-learning"));
    navtest::settle();
    // The route makes its own controller, so it is looked up in the registry and the fixture's
    // pointer stays null.
    auto* made = platform::tryFind<QuickLearningController>();
    ASSERT_TRUE(made);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !made->loading.peek(); }));
    navtest::settle();
    auto* shown = nav->nav().surfaceOf(nav->nav().current().id)->findChild<QuickLearningScreen*>();
    // findChild searches only below the surface, so the surface itself is tried when it is the
    // screen.
    if (!shown) shown = qobject_cast<QuickLearningScreen*>(nav->nav().surfaceOf(nav->nav().current().id));
    ASSERT_TRUE(shown && shown->pager());
    for (int i = 0; i < 11; ++i) made->toggleSelect(rootName(i));
    navtest::settle();
    EXPECT_EQ(shown->pager()->doneButton()->text(), QStringLiteral("تم (١١)"));
    shown->pager()->doneButton()->click();
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().depth() == 1; }));
    navtest::settle();
    EXPECT_EQ(roots_testing::snackMessages(*nav), QStringList{quickLearningSavedMessage(11)});
}

TEST_F(QuickLearningTest, WithoutTheDatabaseLoadingEndsWithARetry) {
    addRoots(3);
    // Only the registry lets go of the database. The fixture still holds it with its rows, so
    // putting it back before the retry is enough to find all three roots.
    platform::Registry::instance().remove<OfflineDatabase>({}, true);
    load();
    EXPECT_FALSE(controller->loading.peek());
    EXPECT_TRUE(controller->loadFailed.peek());
    openScreen({1000, 700});
    EXPECT_EQ(screen->view(), QuickLearningScreen::View::failed);
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("quickFailed")));
    platform::Registry::instance().put<OfflineDatabase>(offline);
    screen->findChild<QPushButton*>(QStringLiteral("quickRetry"))->click();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->loading.peek(); }));
    navtest::settle();
    EXPECT_EQ(screen->view(), QuickLearningScreen::View::pager);
    EXPECT_EQ(screen->counterText(), QStringLiteral("٠ من ٣"));
}

TEST_F(QuickLearningTest, NoEasyRootMeansEverythingIsLearned) {
    // No roots are added, so the list is empty. This is a different case from a list whose roots
    // are all learned, which still shows the pager.
    load();
    openScreen({1000, 700});
    EXPECT_EQ(screen->view(), QuickLearningScreen::View::allLearned);
    EXPECT_TRUE(screen->counterText().isEmpty());
}

TEST_F(QuickLearningTest, TheKeptPlaceFollowsTheFirstCardWhenAPageHoldsFewer) {
    addRoots(70);
    load();
    FamiliarPager* pager = openScreen({1000, 700});
    ASSERT_EQ(pager->perPage(), 16);
    pager->turnTo(3);
    clock.advance(400);
    navtest::settle();
    ASSERT_EQ(pager->currentPage(), 3);  // roots 48 to 63
    // The first card in view was at position 48 of the list. With nine to a page that is 48 / 9 =
    // page 5; keeping the number 3 would have jumped back to positions 27 to 35.
    resizePages({700, 471});
    EXPECT_EQ(pager->perPage(), 9);
    EXPECT_EQ(pager->currentPage(), 5);  // roots 45 to 53, 48 among them
    EXPECT_EQ(pager->pages()->currentPage(), 5);
}

TEST_F(QuickLearningTest, KeysTurnThePagesInTheReadingDirection) {
    addRoots(70);
    load();
    FamiliarPager* pager = openScreen({1000, 700});
    // The screen runs right to left, so Left goes forward and Right goes back.
    key(Qt::Key_Left);
    EXPECT_EQ(pager->currentPage(), 1);
    key(Qt::Key_Right);
    EXPECT_EQ(pager->currentPage(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(pager->currentPage(), 0);  // nothing before the first page
    key(Qt::Key_End);
    // 70 roots at 16 to a page make five pages, the last with six roots, so its index is 4 and
    // PageDown has nowhere to go.
    EXPECT_EQ(pager->currentPage(), 4);
    key(Qt::Key_PageDown);
    EXPECT_EQ(pager->currentPage(), 4);
    key(Qt::Key_PageUp);
    EXPECT_EQ(pager->currentPage(), 3);
    key(Qt::Key_Home);
    EXPECT_EQ(pager->currentPage(), 0);
}

TEST_F(QuickLearningTest, TurnButtonsFromSixHundredAndThePageSelection) {
    addRoots(20);
    learn({{19, 3}});  // the first root of the list
    load();
    FamiliarPager* pager = openScreen({599, 700});
    EXPECT_EQ(pager->geometry().columns, 2);
    EXPECT_FALSE(pager->hasTurnButtons(0));
    resizePages({600, 700});
    EXPECT_EQ(pager->geometry().columns, 3);
    EXPECT_TRUE(pager->hasTurnButtons(0));
    EXPECT_EQ(pager->toolbarTexts(0).value(1), QStringLiteral("تحديد كل الصفحة"));
    controller->toggleSelectPage(0, pager->perPage());
    navtest::settle();
    // The label changes although the learned root stays unselected: a page counts as fully
    // selected once all its selectable roots are.
    EXPECT_EQ(pager->toolbarTexts(0).value(1), QStringLiteral("إلغاء تحديد الصفحة"));
    // The learned root is left out of the page's selection.
    EXPECT_FALSE(controller->isSelected(rootName(19)));
    EXPECT_EQ(controller->selected.peek().size(), pager->perPage() - 1);
}

TEST_F(QuickLearningTest, AScreenReaderNamesEveryControlOfThePagesNarrowAndWide) {
    addRoots(20);
    learn({{19, 3}});
    load();
    for (const QSize pages : {QSize(599, 700), QSize(900, 700)}) {
        ASSERT_TRUE(openScreen(pages));
        testing_support::expectReadableScreen(screen.get(), QStringLiteral("quick learning %1").arg(pages.width()));
    }
}

TEST_F(QuickLearningTest, EverythingLearnedLandsOnTheLastPageMarkedComplete) {
    addRoots(20);
    QList<std::pair<int, double>> all;
    for (int i = 0; i < 20; ++i) all.append({i, 0.5});
    learn(all);
    load();
    FamiliarPager* pager = openScreen({1000, 700});
    // With no unlearned root to open on, the pager takes the last page: 20 roots make one page of
    // 16 and one of 4.
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(pager->toolbarTexts(1).value(1), QStringLiteral("صفحة مكتملة"));
    EXPECT_TRUE(pager->doneText()->isVisible());
    EXPECT_EQ(screen->counterText(), QStringLiteral("٢٠ من ٢٠"));
}

TEST_F(QuickLearningTest, OpensOnThePageOfTheFirstUnlearnedRoot) {
    addRoots(60);
    QList<std::pair<int, double>> first;
    // The list runs by ascending scoring: roots 59 … 20 come first.
    for (int i = 20; i < 60; ++i) first.append({i, 2});
    learn(first);
    load();
    FamiliarPager* pager = openScreen({1000, 700});
    EXPECT_EQ(pager->currentPage(), 2);  // the 41st root of the list is on page 3
}

}  // namespace

namespace {

using namespace app;

TEST_F(QuickLearningTest, Shots) {
    // The app's fonts and style sheet, as the running app has them.
    AppTheme::loadFonts();
    AppTheme::instance().install();
    addRoots(70);
    // Roots 69 and 68 head the list, so the first page shows learned cards. Root 60 is at position
    // 9, so at 1000 by 700 the same page also shows a selected one.
    learn({{69, 2}, {68, 0.5}});
    load();
    controller->toggleSelect(rootName(60));
    for (const auto& [mode, suffix] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
        AppTheme::instance().mode = mode;
        clock.advance(400);
        navtest::settle();
        for (QSize size : {QSize(599, 700), QSize(1000, 700), QSize(2000, 1000)}) {
            openScreen(size);
            clock.advance(400);
            navtest::settle();
            testing_support::saveShot(screen->grab(), QStringLiteral("quick_%1_%2.png").arg(size.width()).arg(QString::fromLatin1(suffix)));
            // Screen and navigator are dropped after each picture, in the order TearDown uses, so
            // the next size starts from fresh widgets. The controller and its selection are kept.
            screen.reset();
            nav.reset();
        }
    }
    // The theme is one instance for the whole process, so the mode is put back for tests that run
    // later.
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
