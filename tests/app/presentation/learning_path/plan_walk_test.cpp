// A new learner's road through the real screens against the fake service, by mouse and
// keyboard, with a picture at each step: a guest who wants to join a plan signs in on the sign-in
// screen, joins a platform plan and takes 15 roots a day, learns a root in today's session on the
// journey screen and comes back, copies the plan, adds a whole type, reorders and removes stages,
// then builds a plan of one's own and starts it.
#include "tests/app/presentation/learning_path/path_screen_fixture.h"

#include "app/data/repositories/auth.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/auth/google_sign_in.h"
#include "app/infrastructure/security/secret_protector.h"
#include "app/infrastructure/security/session_tokens.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/composition/auth.binding.h"
#include "app/presentation/auth/auth.screen.h"
#include "app/presentation/learning_journey/controllers/journey_guest_progress.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/learning_journey.binding.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"
#include "app/presentation/shared/journey/swipe_deck.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/presentation/learning_path/widgets/builder_stage_views.h"
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "platform/widgets/rebuild_box.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/app/data/session/session_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

using namespace path_testing;

namespace {

// Roots of the shipped data, so that the journey finds their cards.
const QStringList kTodaysRoots{"كتب", "علم", "قول", "رحم", "ربب", "أمن", "نزل", "هدي", "خلق", "سمع",
                               "بصر", "عمل", "جعل", "كفر", "نصر", "صبر", "شكر", "ذكر"};

class PlanWalkTest : public PathScreenTest {
protected:
    static void SetUpTestSuite() {
        PathScreenTest::SetUpTestSuite();
        if (roots_testing::shippedDataBuilt()) data = new roots_testing::ShippedData;
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }

    void SetUp() override {
        PathScreenTest::SetUp();
        if (!data) FAIL() << "the shipped databases have not been built";
        auto& r = platform::Registry::instance();
        // The real session in place of the fixture's flag: a guest until the sign-in screen's
        // request comes back, with the tokens sealed and sent by the same REST client.
        auth->signOut();
        tokens = std::make_shared<SessionTokens>(std::static_pointer_cast<StorageProvider>(kv),
                                                 std::make_shared<AesGcmSecretProtector>(std::make_unique<session_testing::MemoryKeyStore>()));
        connectSessionToRestClient(*http, tokens);
        r.put(std::make_shared<AuthRepository>(std::static_pointer_cast<HttpHelper>(http), std::static_pointer_cast<StorageProvider>(kv),
                                               tokens, std::make_shared<GoogleSignIn>(GoogleSignInConfig{})));
        session = r.put<AuthService>(std::make_shared<AuthService>(r.findShared<AuthRepository>()));
        runTask(session->waitForAuthStateChecked());
        AuthState::bind(&session->isLoggedIn);
        // The journey's cards come from the shipped data.
        r.put<OfflineDatabase>(data->offline);
        rootsRepository = std::make_unique<RootsRepository>(http.get());
        quran = std::make_unique<QuranRepository>(data->quranDb.get(), kv.get());
        r.put(std::make_shared<SearchService>(rootsRepository.get(), quran.get(), kv.get()));

        QList<platform::Page> pages{navtest::page("/main"), authPage(), learningPathPage(), LearningPathBuilderScreen::page(),
                                    learningJourneyPage()};
        for (const char* p : {"/quick-learning", "/root-details"}) pages << navtest::page(QString::fromLatin1(p));
        nav().setRoutes(pages);

        service.on("POST", "/v2/auth/login", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"access_token", "access-7"}, {"refresh_token", "refresh-7"},
                                                  {"user", session_testing::userJson(7, QStringLiteral("سلمى"))}});
        });
        service.on("POST", "/v2/progress", [](const FakeRequest& req) {
            return FakeResponse::json(QJsonObject{{"id", 50}, {"level", req.jsonObject().value("level")}});
        });
        service.on("GET", "/v2/suggestion", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        // The builder's catalogue: one index, one type of three topics.
        service.on("GET", "/v2/learning-path-options/indexes", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}}}});
        });
        service.on("GET", "/v2/learning-path-options/indexes/2/topics", [](const FakeRequest&) {
            QJsonArray topics;
            const QStringList names{"الصبر", "الصدق", "الأمانة"};
            for (int i = 0; i < names.size(); ++i)
                topics.append(QJsonObject{{"id", 31 + i}, {"topic", names[i]}, {"roots_count", kRootsPerStage}, {"type_id", 9}});
            const QJsonObject type{{"typeId", 9}, {"type", QJsonObject{{"name", "الأخلاق"}}}, {"count", 3}, {"topics", topics}};
            return FakeResponse::json(QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}, {"types", QJsonArray{type}}});
        });
        // Today's roots of the active plan.
        service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest& r) {
            QJsonArray roots;
            const int take = std::min<int>(r.query().queryItemValue("take").toInt(), kTodaysRoots.size());
            for (int i = 0; i < take; ++i) roots.append(kTodaysRoots[i]);
            return FakeResponse::json(QJsonObject{{"roots", roots}});
        });
        service.on("POST", "/v2/learning-paths/preview", [](const FakeRequest& r) {
            const int n = int(r.jsonObject().value("blocks").toArray().size());
            return FakeResponse::json(QJsonObject{{"totalAvailableRoots", 1642}, {"blocks", QJsonArray{}},
                                                  {"coveredRootsCount", kRootsPerStage * n},
                                                  {"remainingRootsCount", 1642 - kRootsPerStage * n}});
        });
        shots = 0;
    }
    void TearDown() override {
        if (data) {
            // A journey still reading its cards on a worker ends before its services go.
            for (auto* j : root->findChildren<LearningJourneyScreen*>())
                FakeService::waitUntil([&] { return !j->controller() || !j->controller()->isLoading.peek(); }, 5000);
            AuthState::bind(nullptr);
        }
        PathScreenTest::TearDown();
        auto& r = platform::Registry::instance();
        if (auto* guest = r.tryFind<JourneyGuestProgress>()) guest->clear();
    }

    void shot(const QString& step) {
        pump(3);
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("walk_%1_%2.png").arg(++shots, 2, 10, QChar('0')).arg(step)));
    }
    template <typename W = QWidget>
    W* visible(const QString& name = {}) const {
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root.get())) return w;
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) {
        const bool reached = FakeService::waitUntil([&] {
            settle();
            nav().finishTransitions();
            return done();
        }, ms);
        pump(2);
        return reached;
    }
    // The journey on top with its first cards read from the shipped data.
    LearningJourneyScreen* journeyOnTop() {
        LearningJourneyScreen* screen = nullptr;
        const bool shown = waitFor([&] {
            if (top().name != "/learning-journey") return false;
            screen = visible<LearningJourneyScreen>();
            return screen && screen->deck() && !screen->controller()->isLoading.peek() &&
                   !screen->controller()->loadedChunks.peek().isEmpty();
        }, 20000);
        return shown ? screen : nullptr;
    }
    // Closes the journey by its own button and waits for the path again.
    bool closeJourney(LearningJourneyScreen* screen) {
        auto* close = screen->findChild<QAbstractButton*>("journeyClose");
        if (!close || !close->isVisible()) return false;
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        return waitFor([&] { return top().name == "/learning-path"; });
    }

    static inline roots_testing::ShippedData* data = nullptr;
    std::shared_ptr<SessionTokens> tokens;
    AuthService* session = nullptr;
    std::unique_ptr<RootsRepository> rootsRepository;
    std::unique_ptr<QuranRepository> quran;
    int shots = 0;
};

TEST_F(PlanWalkTest, ANewLearnersRoad) {
    plans.append(ServerPlan{20, QStringLiteral("رحلة الأساس"), "DEFAULT", "LEARN", {1, 2, 3}, true, std::nullopt});
    // A guest: the platform's plans to join.
    LearningPathScreen* s = open(899);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::picker);
    auto* picker = qobject_cast<PlanPicker*>(s->body());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitFor([&] { return picker->joinButtons().size() == 1; }));
    shot("guest_picker");

    // Joining asks to sign in first, on the sign-in screen.
    tap(picker->joinButtons()[0]);
    ASSERT_TRUE(waitFor([&] { return top().name == "/auth" && visible<AuthScreen>() != nullptr; }));
    EXPECT_EQ(snackMessages(), QStringList{"سجّل الدخول أولاً لتنضمّ إلى رحلة"});
    EXPECT_TRUE(service.requests("POST", "/v2/me/learning-paths/select").isEmpty());
    shot("sign_in");
    auto* email = visible<FormField>("emailField");
    auto* password = visible<FormField>("passwordField");
    ASSERT_TRUE(email && password);
    QTest::mouseClick(email->edit(), Qt::LeftButton);
    QTest::keyClicks(email->edit(), "salma@example.org");
    QTest::keyClick(email->edit(), Qt::Key_Tab);
    QTest::keyClicks(password->edit(), "her-secret");
    shot("sign_in_typed");
    tap(visible<QAbstractButton>("signInButton"));
    // Back on the path once signed in; a first sign-in on this device then asks for the name.
    ASSERT_TRUE(waitFor([&] { return session->isLoggedIn.peek() && top().name == "/learning-path"; }));
    EXPECT_EQ(service.requests("POST", "/v2/auth/login").first().jsonObject().value("email"), QJsonValue("salma@example.org"));
    ASSERT_TRUE(waitFor([&] { return top().name == "/confirm-name"; }));
    shot("confirm_name");
    tap(visible<QAbstractButton>("confirmNameButton"));
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-path"; }));
    snackMessages();
    ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::picker);
    picker = qobject_cast<PlanPicker*>(s->body());
    ASSERT_TRUE(picker && picker->joinButtons().size() == 1);
    shot("signed_in_picker");

    // Join; the goal sheet asks, 15 is chosen by the arrow keys and confirmed with Enter.
    tap(picker->joinButtons()[0]);
    ASSERT_TRUE(waitFor([&] { return visible<DailyGoalSheetContent>() != nullptr; }));
    auto* goal = visible<DailyGoalSheetContent>();
    shot("goal_sheet");
    goal->setFocus();
    while (goal->selected() != 15) {
        const int before = goal->selected();
        QTest::keyClick(goal, before < 15 ? Qt::Key_Left : Qt::Key_Right);  // right to left: left is forward
        settle();
        ASSERT_NE(goal->selected(), before);
    }
    EXPECT_EQ(goal->confirmButton()->text(), "اعتمد 15 جذرًا يومياً");
    shot("goal_15");
    QTest::keyClick(goal, Qt::Key_Return);
    // Today's task starts at once on the journey screen, over the 15 roots the service chose.
    LearningJourneyScreen* journey = journeyOnTop();
    ASSERT_TRUE(journey);
    EXPECT_EQ(s->controller()->plan()->id, 20);
    EXPECT_EQ(service.requests("GET", "/v2/me/learning-paths/next-roots").last().query().queryItemValue("take"), "15");
    EXPECT_EQ(journey->deck()->itemCount(), 15);
    EXPECT_EQ(journey->controller()->title.peek(), "مهمة اليوم");
    shot("session");
    // The first-run tutorial goes with the first key; the first root is learned.
    journey->setFocus();
    if (journey->tutorial()) {
        QTest::keyClick(journey, Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return !journey->tutorial(); }));
    }
    shot("session_first_card");
    auto* learned = journey->findChild<QAbstractButton*>("journeyMove_next");
    ASSERT_TRUE(learned);
    tap(learned);
    ASSERT_TRUE(waitFor([&] { return journey->controller()->singleIndex.peek() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !service.requests("POST", "/v2/progress").isEmpty(); }));
    const QJsonObject saved = service.requests("POST", "/v2/progress").first().jsonObject();
    EXPECT_EQ(saved.value("root_id").toInt(), 1234);  // "كتب" in the shipped data
    EXPECT_EQ(saved.value("level").toInt(), 3);
    shot("session_learned_one");
    // Back by the journey's close button: the path of the joined plan.
    ASSERT_TRUE(closeJourney(journey));
    ASSERT_TRUE(waitFor([&] { return s->bodyKind() == LearningPathScreen::BodyKind::plan; }));
    shot("joined_path");
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    ASSERT_EQ(stageTitles(s), (QStringList{"سورة 1", "سورة 2", "سورة 3"}));

    // Copy the plan from the add card; the picker opens on the copy.
    tap(qobject_cast<RailRow*>(b->addRow())->card());
    ASSERT_TRUE(waitFor([&] { return visible<CloneJourneySheetContent>() != nullptr; }));
    shot("clone_sheet");
    tap(visible<CloneJourneySheetContent>()->cloneButton());
    ASSERT_TRUE(waitFor([&] { return visible<TopicPickerSheet>() != nullptr; }));
    EXPECT_EQ(s->controller()->plan()->name, "رحلة الأساس — نسختي");
    auto* stagePicker = visible<TopicPickerSheet>();
    ASSERT_TRUE(waitFor([&] { return stagePicker->collection() && stagePicker->collection()->topics().size() == 3; }));
    shot("stage_picker");
    // The whole type as one stage.
    auto* wholeType = visible<platform::RebuildBox>("wholeTypeBar");
    ASSERT_TRUE(wholeType);
    tap(wholeType->content());
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).size() == 4; }));
    EXPECT_EQ(stageTitles(s).last(), "نوع 9");
    shot("whole_type_added");
    // Closed by its own button.
    tap(visible<QAbstractButton>("pickerDone"));
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-path"; }));
    b = body(s);
    shot("copy_with_type");

    // Reorder: the whole type's handle, dragged up above the first stage.
    platform::ReorderableColumn* column = b->stageColumn();
    const int rowHeight = column->item(1)->y() - column->item(0)->y();
    QWidget* handle = qobject_cast<StageControls*>(b->stageCards().at(3)->controls())->handle();
    ASSERT_TRUE(handle);
    const QPoint start = handle->mapTo(column, handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, handle->rect().center() - QPoint(0, 10));
    QTest::mouseMove(column, start - QPoint(0, rowHeight * 3));
    QTest::mouseRelease(column, Qt::LeftButton, {}, start - QPoint(0, rowHeight * 3));
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).first() == "نوع 9"; }));
    EXPECT_EQ(stageTitles(s), (QStringList{"نوع 9", "سورة 1", "سورة 2", "سورة 3"}));
    shot("reordered");
    // Remove the last stage through its menu.
    b = body(s);
    tap(qobject_cast<StageControls*>(b->stageCards().at(3)->controls())->menuButton());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    pump(2);
    EXPECT_TRUE(testing_support::saveShot(menu->grab(), QString("walk_%1_stage_menu.png").arg(++shots, 2, 10, QChar('0'))));
    QAction* removal = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "حذف المرحلة") removal = a;
    ASSERT_TRUE(removal && removal->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(removal).center());
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).size() == 3; }));
    EXPECT_EQ(stageTitles(s), (QStringList{"نوع 9", "سورة 1", "سورة 2"}));
    shot("removed");
    snackMessages();

    // Build a plan of one's own, wide enough for the picker beside the rail.
    root->resize(1200, 900);
    pump();
    tap(s->createButton());
    ASSERT_TRUE(waitFor([&] { return visible<LearningPathBuilderScreen>() != nullptr; }));
    auto* builder = visible<LearningPathBuilderScreen>();
    ASSERT_TRUE(waitFor([&] {
        return builder->embeddedPicker() && builder->embeddedPicker()->collection() &&
               builder->embeddedPicker()->collection()->topics().size() == 3;
    }));
    shot("builder");
    TopicCollectionView* topics = builder->embeddedPicker()->collection();
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, topics->itemRect(0).center());
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, topics->itemRect(2).center());
    settle();
    ASSERT_EQ(builder->controller().stages.peek().size(), 2);
    builder->nameField()->setFocus();
    // Typed letter by letter (the test keyboard knows only Latin keys).
    for (const QChar ch : QStringLiteral("أخلاقي")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(builder->nameField(), &press);
    }
    EXPECT_EQ(builder->controller().nameText.peek(), "أخلاقي");
    shot("builder_two_stages");
    auto* save = visible<BuilderSaveBar>("builderSaveBar");
    ASSERT_TRUE(save);
    tap(save->button());
    // Created, loaded, and the goal asked before its first session.
    ASSERT_TRUE(waitFor([&] { return visible<DailyGoalSheetContent>() != nullptr; }));
    shot("builder_goal");
    QTest::keyClick(visible<DailyGoalSheetContent>(), Qt::Key_Return);
    journey = journeyOnTop();
    ASSERT_TRUE(journey);
    shot("own_session");
    const QList<FakeRequest> created = service.requests("POST", "/v2/me/learning-paths/custom");
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1].jsonObject().value("name"), QJsonValue("أخلاقي"));
    ASSERT_TRUE(closeJourney(journey));
    EXPECT_EQ(s->controller()->plan()->name, "أخلاقي");
    shot("own_plan");
}

}  // namespace
