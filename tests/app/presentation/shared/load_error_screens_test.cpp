// Every screen that loads from the service, opened with the service answering 503 and with it out
// of reach: each shows the app's one error state (the cause, the failure's text, a retry) and
// never its empty text; a retry once the service answers fills it, and a load that succeeded
// with nothing keeps the empty text.

#include "tests/app/presentation/groups/group_learning_fixture.h"
#include "tests/app/presentation/shared/load_error_rows.h"

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/repositories/note.repository.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/note.service.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_path/learning_path.binding.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/widgets/group.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_pickers.h"
#include "app/presentation/practice/practice.open.h"
#include "app/presentation/practice/review/review.screen.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"
#include "app/presentation/groups/widgets/add_root_to_group.sheet.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/presentation/shared/root_pool_picker.h"
#include "app/presentation/tools/screens/learning.screen.h"
#include "app/presentation/tools/widgets/featured_learning_carousel.h"
#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/notes/notes.screen.h"
#include "app/composition/settings.binding.h"
#include "app/presentation/groups/groups_learning_hub.screen.h"
#include "app/presentation/groups/widgets/topic_index_learning_picker.sheet.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include <QScrollArea>

namespace load_error_testing {

using namespace app;
using groups_testing::GroupLearningTest;
using testing_support::runTask;

// Gives the shared runner its table of screens and the services those screens need. SetUp
// registers the services and puts the navigator on /main. For each row the runner calls
// freshServices, breaks the row's endpoints, opens the screen, presses retry once the endpoints
// answer, and calls backToTheStart. Screens open either as routes on nav, through pushed() or
// their own opener, or by themselves in window, through alone(). The rows share one sign-in state,
// one storage and one fake service, so each row sets the state it depends on.
class LoadErrorScreensTest : public GroupLearningTest {
protected:
    void SetUp() override {
        GroupLearningTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it is checked again here
        // and in TearDown before anything it should have made is used.
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        // A provider that is already registered stays in place; the services below are handed kv
        // directly, so they do not depend on which one is found.
        if (!r.isRegistered<StorageProvider>()) r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        paths = std::make_shared<LearningPathService>(
            std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(httpShared())),
            std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        notes = std::make_shared<NoteService>(std::make_shared<NoteRepository>(http.get()), quranService.get());
        r.put<NoteService>(notes);
        marks = std::make_shared<NeedsReviewStore>(std::static_pointer_cast<StorageProvider>(kv));
        r.put<NeedsReviewStore>(marks);
        // Hands out the address of a member of auth, which is why TearDown binds null before the
        // base fixture is torn down.
        AuthState::bind(&auth->isLoggedIn);
        nav->nav().setRoutes({navtest::page("/main"), navtest::page("/auth"), navtest::page("/learning-journey"),
                              navtest::page("/quick-learning"), learningPathPage(), LearningPathBuilderScreen::page(),
                              notesPage(), groupInfoPage(), userGroupsPage()});
        // Leaves /main as the only page. The clean-up loops rely on this when they pop until one
        // page is left.
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // The window's screen goes before the services, since it may still be using them.
            window.reset();
            // Bounded at six, so a page that does not pop cannot keep the tear-down running for
            // ever.
            for (int i = 0; i < 6 && nav->nav().stack().size() > 1; ++i) {
                nav->nav().pop();
                navtest::settle();
            }
            // A load still on its way belongs to the service removed below, so it gets up to three
            // seconds to end first.
            waitFor([&] { return !paths->isLoading.peek(); }, 3000);
            auto& r = platform::Registry::instance();
            AuthState::bind(nullptr);
            r.remove<NeedsReviewStore>({}, true);
            // The notes page's binding left its re-creatable factories, which need the service:
            // they go with it, or a later suite's reader finds a notes link that throws.
            r.remove<NotesController>({}, true);
            r.remove<RootNotesPort>({}, true);
            r.remove<MushafNotesLink>({}, true);
            r.remove<NoteService>({}, true);
            r.remove<LearningPathService>({}, true);
            navtest::settle();
        }
        GroupLearningTest::TearDown();
    }

    // Returns the whole navigator rather than the page, so a row's check searches every page on
    // the stack and has to look for something only its own screen has. The size is set before the
    // push, so the screen is first laid out at the size the row asks for.
    QWidget* pushed(const char* route, QSize size) {
        nav->resize(size);
        nav->nav().push(QString::fromLatin1(route));
        navtest::settle();
        return nav.get();
    }
    // Shows a widget without the navigator. window takes it over and drops the one before, so a
    // row must not delete it. The direction is set by hand because no parent passes it on. The
    // widget itself is returned, which is what lets the rows cast the result back to its own type.
    template <typename W>
    QWidget* alone(W* widget, QSize size) {
        window.reset(widget);
        widget->setLayoutDirection(Qt::RightToLeft);
        widget->resize(size);
        widget->show();
        navtest::settle();
        return widget;
    }

    // Each row starts from services that remember nothing of an earlier answer.
    void freshServices() {
        // Each service is removed before its successor is put, so a screen opened afterwards finds
        // the new one. The learning path service gets the same kv again, so stored values carry
        // over while loaded answers do not. The groups service is not replaced here; the row that
        // needs it emptied signs out first.
        auto& r = platform::Registry::instance();
        r.remove<LearningPathService>({}, true);
        paths = std::make_shared<LearningPathService>(
            std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(httpShared())),
            std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        r.remove<LearningService>({}, true);
        learning = std::make_shared<LearningService>(learningRepository);
        r.put<LearningService>(learning);
    }
    // Back to the start for the next row: sheets closed, pages popped, loads ended.
    void backToTheStart() {
        // Sheets lie on the navigator and are looked up there; a row that opened neither leaves
        // both pointers null. They are closed before the pages beneath them are popped.
        for (QWidget* sheet : {static_cast<QWidget*>(nav->findChild<GroupSheet*>()),
                               static_cast<QWidget*>(nav->findChild<AddRootToGroupSheet*>())})
            if (sheet) closeAppSheet(sheet);
        navtest::settle();
        window.reset();
        while (nav->nav().stack().size() > 1) {
            nav->nav().pop();
            navtest::settle();
        }
        // freshServices replaces paths before the next row, so its running load is given time to
        // end here.
        waitFor([&] { return !paths->isLoading.peek(); }, 3000);
        navtest::settle();
    }
    static QJsonObject competitionJson() {
        return QJsonObject{{"data", QJsonObject{{"name", "مسابقة الربيع"},
                                                {"topics", QJsonArray{QJsonObject{{"id", 3}, {"topic", "الصلاة"}, {"roots", QJsonArray{"صلو"}}}}}}}};
    }
    // One index under the id 101, shared by the root pool picker and the colouring picker.
    static QJsonObject indexesJson() {
        return QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 101}, {"name", "فهرس الصلاة"}}}}};
    }
    template <typename W>
    static W* shown(QWidget* w) {
        for (W* x : w->findChildren<W*>())
            if (x->isVisibleTo(w)) return x;
        return nullptr;
    }

    // Builds the table anew for each way of being down. Nothing is opened here: the functions are
    // kept and called later by the runner, and those that capture this read the fixture's members
    // at that time, so they see the services freshServices has just put in. A new row must list in
    // loads each endpoint that has to fail for its error to appear, and its serve must answer
    // those endpoints again, or the retry cannot fill the screen.
    std::vector<ScreenRow> rows() {
        std::vector<ScreenRow> out;
        out.push_back(ScreenRow{
            QStringLiteral("the learning path, signed out"),
            {{"GET", "/v2/learning-paths/defaults"}},
            [this] {
                // The table runs twice, and the last row leaves the user signed in, so the second
                // pass needs this sign-out.
                auth->signOut();
                return pushed("/learning-path", {480, 800});
            },
            [this] {
                service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{
                                                                   {"id", 1}, {"name", "رحلة المنصة"}, {"type", "DEFAULT"}, {"purpose", "LEARN"}}}}});
                });
            },
            [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("pickerList")) != nullptr; },
            {QStringLiteral("لا توجد رحلات منشورة بعد"), QStringLiteral("ستظهر هنا رحلات التعلم فور توفرها")}});
        // Both endpoints are down and both come back with empty lists. The same text is therefore
        // forbidden while the error shows and required after the retry, which proves that the
        // screen tells a failed load from an empty one.
        out.push_back(ScreenRow{
            QStringLiteral("the learning path, signed in"),
            {{"GET", "/v2/me/learning-paths"}, {"GET", "/v2/learning-paths/defaults"}},
            [this] {
                auth->signIn();
                return pushed("/learning-path", {480, 800});
            },
            [this] {
                service.on("GET", "/v2/me/learning-paths",
                           [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
                service.on("GET", "/v2/learning-paths/defaults",
                           [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
            },
            // Loaded and nothing published: the Part's empty text, and no error.
            [](QWidget* w) { return visibleTexts(w).contains(QStringLiteral("لا توجد رحلات منشورة بعد")); },
            {QStringLiteral("لا توجد رحلات منشورة بعد")}});
        out.push_back(ScreenRow{
            QStringLiteral("a new journey's topic column"),
            {{"GET", "/v2/learning-path-options/indexes"}},
            [this] {
                auth->signIn();
                return pushed("/learning-path/builder", {1200, 820});
            },
            [this] {
                // Filling the column takes two calls: the list names index 5, and its topics come
                // from a call under that id, which the wildcard answers. Only the list is made to
                // fail, because no id is known until it has loaded.
                service.on("GET", "/v2/learning-path-options/indexes", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}, {"name", "فهرس الموضوعات"}}}}});
                });
                service.on("GET", "/v2/learning-path-options/indexes/*", [](const FakeRequest&) {
                    // The topic's type_id and the type's typeId are both 51, and the type's count
                    // of 1 matches its single topic; the check below expects exactly that one
                    // topic.
                    const QJsonObject prayer{{"id", 501}, {"topic", "الصلاة"}, {"roots_count", 3}, {"type_id", 51}};
                    const QJsonObject worship{{"typeId", 51}, {"type", QJsonObject{{"name", "العبادات"}}}, {"count", 1},
                                              {"topics", QJsonArray{prayer}}};
                    return FakeResponse::json(QJsonObject{{"id", 5}, {"name", "فهرس الموضوعات"}, {"types", QJsonArray{worship}}});
                });
            },
            [](QWidget* w) {
                // The topics are painted rows: the picker's catalogue holds them.
                auto* screen = w->findChild<LearningPathBuilderScreen*>();
                // The order matters: the screen and then its embedded picker are checked for null
                // before the catalogue is read.
                return screen && screen->embeddedPicker() && screen->embeddedPicker()->isVisible() &&
                       screen->embeddedPicker()->catalog().browsableTopics().size() == 1;
            },
            {QStringLiteral("لا توجد مواضيع في هذا الفهرس")}});
        // This endpoint answers with a bare array, while the others in the table wrap theirs in an
        // object. As in the signed-in learning path, the retry leads to the empty text that was
        // forbidden before it.
        out.push_back(ScreenRow{
            QStringLiteral("notes"),
            {{"GET", "/v2/note"}},
            [this] {
                auth->signIn();
                return pushed("/notes", {480, 800});
            },
            [this] { service.on("GET", "/v2/note", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); }); },
            // Loaded and empty: the Part's empty text.
            [](QWidget* w) { return visibleTexts(w).contains(QStringLiteral("لا توجد ملاحظات قرآنية")); },
            {QStringLiteral("لا توجد ملاحظات قرآنية"), QStringLiteral("لا توجد ملاحظات على الجذور")}});
        // The screen stands alone here, so the cast in the check gets back the very widget that
        // alone() was given.
        out.push_back(ScreenRow{
            QStringLiteral("the groups hub's suggestions"),
            {{"GET", "/v2/suggestion"}},
            [this] {
                auth->signIn();
                return alone(new GroupsLearningHubScreen, {480, 900});
            },
            [this] {
                service.on("GET", "/v2/suggestion", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{
                        {"data", QJsonArray{QJsonObject{{"name", "مجموعة"}, {"unlearned_roots", QJsonArray{"كتب", "علم"}}}}}});
                });
            },
            [](QWidget* w) { return !static_cast<GroupsLearningHubScreen*>(w)->suggestionCards().isEmpty(); },
            {QStringLiteral("لا توجد مجموعات مقترحة حالياً")}});
        // Only the list of indexes fails. The topics of an index are served together with it, for
        // the browser to ask for once it has an index. The second forbidden text is the prompt to
        // choose an index, which would make no sense while there are none to choose from.
        out.push_back(ScreenRow{
            QStringLiteral("the topic indexes beside the hub"),
            {{"GET", "/v2/topic-index"}},
            [this] {
                auth->signIn();
                return alone(new TopicIndexBrowser([](TopicLearningPickResult) {}, TopicIndexBrowserLayout::columns), {900, 700});
            },
            [this] {
                service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 101}, {"name", "فهرس الصلاة"}}}}});
                });
                service.on("GET", "/v2/root-topics/by-index/*", [](const FakeRequest&) {
                    const QJsonObject patience{{"id", 1}, {"topic", "الصبر"}, {"roots", QJsonArray{QJsonArray{"صبر", "صبر", 1}}}, {"roots_count", 1}};
                    return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"id", 101},
                                                                               {"name", "فهرس الصلاة"},
                                                                               {"types", QJsonArray{}},
                                                                               {"topics", QJsonObject{{"count", 1}, {"items", QJsonArray{patience}}}}}}});
                });
            },
            [](QWidget* w) {
                auto* browser = static_cast<TopicIndexBrowser*>(w);
                // Rows are recognised by the start of their object name, and hidden ones are left
                // out. One index is served, so exactly one row must be showing.
                int rows = 0;
                for (QAbstractButton* b : browser->findChildren<QAbstractButton*>())
                    if (b->objectName().startsWith(QLatin1String("indexRow-")) && b->isVisibleTo(browser)) ++rows;
                return browser->indexesLoaded() && rows == 1;
            },
            {QStringLiteral("لا توجد فهارس مواضيع"), QStringLiteral("اختر فهرسًا لعرض مواضيعه")}});
        // The groups are asked for while the service is down and before the screen opens, so the
        // screen has to show a failure that happened earlier. The forbidden texts keep their
        // trailing spaces because they are compared with whole labels; without the spaces they
        // would match nothing and the check would prove nothing.
        out.push_back(ScreenRow{
            QStringLiteral("my groups"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                auth->signIn();
                // The tools tab fetches the groups when it starts; the screen shows what it got.
                runTask(groups->loadGroups());
                return pushed("/user-groups", {480, 800});
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("كتب")})}); },
            [](QWidget* w) { return !w->findChildren<GroupCard*>().isEmpty(); },
            {QStringLiteral("ما من مجموعات حالياََ "), QStringLiteral("لديك 0 مجموعة حالياََ منها 0 على أنها هدف ")}});
        out.push_back(ScreenRow{
            QStringLiteral("the review list"),
            {{"GET", "/v2/progress"}},
            [this] {
                auth->signIn();
                // This screen has its own opener instead of a route pushed by name, so the steps
                // of pushed() are done by hand: size first, then open, settle and return the
                // navigator.
                nav->resize(480, 800);
                openReviewScreen(std::nullopt);
                navtest::settle();
                return nav.get();
            },
            [this] {
                service.on("GET", "/v2/progress", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{groups_testing::progressRow("كتب", 2)}}});
                });
            },
            [](QWidget* w) {
                auto* screen = w->findChild<ReviewScreen*>();
                // Compares the whole list, so a missing root, an extra one or a leftover would
                // each fail the row.
                return screen && screen->grid() && screen->grid()->shown() == QStringList{"كتب"};
            },
            {QStringLiteral("لم تتعلم أي جذور بعد")}});
        // The hero's empty hint is not found among the labels, so this row also fills in
        // showsEmpty. The hint must be absent while the error shows and present after the retry,
        // when the history is loaded and empty.
        out.push_back(ScreenRow{
            QStringLiteral("the progress dashboard"),
            {{"GET", "/v2/progress/history"}},
            [this] {
                auth->signIn();
                return alone(new ProgressTabBody, {480, 1600});
            },
            [this] {
                service.on("GET", "/v2/progress/history",
                           [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
            },
            // Loaded and empty: the hero's hint, the log card's calendar.
            [](QWidget* w) {
                auto* body = static_cast<ProgressTabBody*>(w);
                // The hint alone speaks for the hero only; the log card must also have finished
                // loading without a failure.
                return body->hero()->showsChartHint() && !body->log()->isFailed() && !body->log()->isLoading();
            },
            {QStringLiteral("لا توجد جذور متعلّمة")},
            [](QWidget* w) { return static_cast<ProgressTabBody*>(w)->hero()->showsChartHint(); }});
        // The groups fail to load before the sheet opens, and the sheet is then switched to the
        // user's own groups, the part whose error is checked. The sheet lies on the navigator, so
        // the navigator is returned, and backToTheStart finds the sheet there to close it.
        out.push_back(ScreenRow{
            QStringLiteral("the goal sheet's groups"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                auth->signIn();
                runTask(groups->loadGroups());
                nav->resize(480, 900);
                showGroupSheet({});
                navtest::settle();
                // Looked up only after the sheet has opened and settled.
                platform::find<GroupSheetController>()->selectGoalSource(GoalSource::myGroups);
                navtest::settle();
                return nav.get();
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("كتب")})}); },
            [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("myGroupRow")) != nullptr; },
            {QStringLiteral("لا توجد مجموعات. أنشئ مجموعة من تبويب مجموعاتي أولاً.")}});
        // The group served on retry holds a different root from the one being added. The last list
        // is empty, so for this row the runner checks the error and the retry but no forbidden
        // text.
        out.push_back(ScreenRow{
            QStringLiteral("adding a root to a group"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                // The group service keeps an earlier row's groups until its user leaves.
                auth->signOut();
                auth->signIn();
                nav->resize(480, 800);
                showAddRootToGroupPickerSheet(QStringLiteral("كتب"));
                // The picker may not be there yet when the call returns, so the row waits for it
                // before handing over the navigator.
                waitFor([this] { return nav->findChild<AddRootToGroupSheet*>() != nullptr; });
                navtest::settle();
                return nav.get();
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("علم")})}); },
            [](QWidget* w) {
                auto* sheet = w->findChild<AddRootToGroupSheet*>();
                return sheet && sheet->rows().size() == 1;
            },
            {}});
        out.push_back(ScreenRow{
            QStringLiteral("the root pool picker's groups"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                auth->signIn();
                // The picker also shows topic indexes. They answer from the start, so the failure
                // under test comes from the groups alone.
                service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(indexesJson()); });
                return alone(new RootPoolPickerSheet(QColor(0x2E, 0x7D, 0x32), true, std::make_shared<std::optional<RootPoolPick>>()),
                             {480, 800});
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("علم")})}); },
            [](QWidget* w) {
                auto* picker = static_cast<RootPoolPickerSheet*>(w);
                // All three parts are needed: while loading, or after a failure, the number of
                // groups alone would not tell whether the retry had worked.
                return !picker->homeLoading() && !picker->groupsFailed() && picker->groups().size() == 1;
            },
            {QStringLiteral("لا توجد مجموعات أو مواضيع بعد")}});
        // The counterpart of the row after it: the same picker, left on the part it opens with,
        // where the indexes are the load that fails.
        out.push_back(ScreenRow{
            QStringLiteral("the colouring picker's indexes"),
            {{"GET", "/v2/topic-index"}},
            [this] {
                auth->signIn();
                return alone(new GroupPickerSheet(false), {460, 700});
            },
            [this] { service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(indexesJson()); }); },
            [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("groupPicker.index")) != nullptr; },
            {}});
        out.push_back(ScreenRow{
            QStringLiteral("the colouring picker's user groups"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                auth->signIn();
                // Kept under its own type, because alone() returns a plain QWidget and the switch
                // to the user's groups is made after the picker is shown.
                auto* picker = new GroupPickerSheet(false);
                QWidget* w = alone(picker, {460, 700});
                picker->selectUserGroups();
                return w;
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("علم")})}); },
            [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("groupPicker.group")) != nullptr; },
            {QStringLiteral("لا توجد مجموعات مستخدم. أنشئ مجموعة من أدوات الجذور.")}});
        // The competition is asked for before the launcher opens, so the screen starts from a
        // failed load, and the retry has to bring the competition into the carousel.
        out.push_back(ScreenRow{
            QStringLiteral("the competition on the learning launcher"),
            {{"GET", "/v2/competitions"}},
            [this] {
                auth->signIn();
                runTask(competitions->loadCompetition());
                return alone(new LearningScreen(0), {480, 900});
            },
            [this] {
                service.on("GET", "/v2/competitions", [](const FakeRequest&) { return FakeResponse::json(competitionJson()); });
            },
            [](QWidget* w) { return static_cast<LearningScreen*>(w)->carousel()->hasCompetition(); },
            {}});
        return out;
    }

    // The same store for the whole test; the learning path services made between rows all write to
    // it.
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<NeedsReviewStore> marks;
    // Replaced before each row, so it must be read through the fixture and not copied into a row's
    // functions.
    std::shared_ptr<LearningPathService> paths;
    std::shared_ptr<NoteService> notes;
};

// Fifteen rows in two ways of being down make thirty runs in one test. The runner keeps each row's
// assertions in a function of their own, so a failed row still reaches backToTheStart and the next
// one starts from /main.
TEST_F(LoadErrorScreensTest, EachScreenShowsTheErrorStateWithARetryAndNeverItsEmptyText) {
    runLoadErrorRows(
        service, [this] { return rows(); }, [this] { freshServices(); }, [this] { backToTheStart(); });
}

}  // namespace load_error_testing
