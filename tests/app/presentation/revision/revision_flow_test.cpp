// The revision flow against the fake service: the queued events are posted before the due
// roots are asked for with the stored goal and the device's offset, the journey opens with the
// exact argument map in its order, nothing due offers an early round that asks ahead, a
// failure shows its Arabic text and opens nothing; and the three line builders.
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/learning_path.service.h"
#include "app/presentation/revision/revision.open.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "tests/support/shots.h"

#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace journey_testing;

namespace {

// The id scales the numbers, so id 2 gives 20 occurrences and 2 reps, and roots in one batch can
// be told apart. Only seven keys are sent; the journey arguments are expected to fill in the rest.
// The milliseconds in due_at let a test see that the text comes through unchanged.
QJsonObject dueRoot(int id, const char* root) {
    return QJsonObject{{"id", id}, {"root", root}, {"occurrences_count", 10 * id}, {"lane", "normal"}, {"probe", "receptive"},
                       {"due_at", "2026-03-01T08:00:00.250Z"}, {"reps", id}};
}

// The handlers set up here capture the fixture and read its fields when a request arrives, not
// when they are registered. A test can therefore change a batch or a status after SetUp, even
// between two requests, and the next answer follows it.
class RevisionFlowTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so the rest of this one
        // must stop by itself before it uses the service, kv or nav.
        if (IsSkipped()) return;
        // The status is looked at before the batch, so a test that sets nextStatus gets the error
        // whichever batch it prepared. Only the literal text "true" in the ahead parameter selects
        // aheadBatch.
        service.on("GET", "/v2/me/revision/next-roots", [this](const FakeRequest& req) {
            if (nextStatus != 200) return FakeResponse::json(QJsonObject{{"message", "down"}}, nextStatus);
            const bool ahead = req.query().queryItemValue("ahead") == "true";
            return FakeResponse::json(ahead ? aheadBatch : batch);
        });
        // Tests that don't overwrite this value see it again as take=10 in the request.
        kv->setInt("daily_roots_goal", 10);  // a stored goal: no goal sheet
        // The shortcut sends a learner without a review plan to this route, so it has to exist
        // before any test runs.
        nav->nav().addRoute(navtest::page("/learning-path"));
        paths = std::make_shared<LearningPathService>(std::make_shared<LearningPathRepository>(learningHttp),
                                                      std::static_pointer_cast<StorageProvider>(kv));
        // openRevision takes no arguments, so the service reaches it through the registry.
        // TearDown removes it again to keep one test's loaded plans out of the next.
        platform::Registry::instance().put<LearningPathService>(paths);
        service.on("GET", "/v2/me/learning-paths", [this](const FakeRequest&) {
            // A failed load and an empty list are different cases: plansStatus gives an error,
            // while hasReviewPlan = false gives a 200 with an empty data array.
            if (plansStatus != 200) return FakeResponse::json(QJsonObject{{"message", "x"}}, plansStatus);
            QJsonArray items;
            if (hasReviewPlan)
                items.append(QJsonObject{{"id", 9}, {"name", "خطة المراجعة"}, {"purpose", "REVIEW"}, {"isPrimary", true},
                                         {"order", 0}, {"type", "DEFAULT"}});
            return FakeResponse::json(QJsonObject{{"data", items}});
        });
        // The default answer has two due roots and a plan, and rootsCount agrees with the length
        // of roots. It leaves out nextDueInDays, which the argument test relies on to see a null
        // there.
        batch = QJsonObject{{"plan", QJsonObject{{"id", 4}, {"name", "خطة المراجعة"}}}, {"take", 7}, {"rootsCount", 2},
                            {"dueCount", 2}, {"overdueCount", 1}, {"knownDueCount", 0}, {"backlog", true},
                            {"roots", QJsonArray{dueRoot(1, "كتب"), dueRoot(2, "علم")}}};
    }
    // The order matters: snack bars and open routes go first and get time to settle while the
    // service is still registered, and only then are the service and the base fixture taken down.
    // TearDown also runs after a skipped SetUp, hence the check on nav.
    void TearDown() override {
        if (nav) {
            nav->nav().clearSnackBars();
            navtest::resultOf(nav->nav().offAll("/main"));
            navtest::settle();
        }
        platform::Registry::instance().remove<LearningPathService>({}, true);
        JourneyTest::TearDown();
    }
    // Runs the shortcut; `done` turns true when it completes.
    std::shared_ptr<bool> shortcut() {
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing on purpose. A coroutine's parameters are copied into its
        // frame, but captures live in the lambda object, which is gone at the end of this
        // statement while the coroutine may still be suspended. The task runs at once up to its
        // first suspension, and dropping the returned Task doesn't cancel it.
        [](std::shared_ptr<bool> d) -> QCoro::Task<> {
            co_await openRevision();
            *d = true;
        }(done);
        // The flag is shared with the coroutine, so a late write stays valid even when a failed
        // ASSERT has already ended the test body.
        return done;
    }
    // Starts the session; `done` turns true when it completes.
    std::shared_ptr<bool> start(bool askGoal = false) {
        auto done = std::make_shared<bool>(false);
        // Both values are passed as parameters for the same lifetime reason as in shortcut().
        [](bool ask, std::shared_ptr<bool> d) -> QCoro::Task<> {
            co_await startRevisionSession(ask);
            *d = true;
        }(askGoal, done);
        return done;
    }
    QString current() { return nav->nav().current().name; }
    // The index of the first request to that method and path, -1 when none came.
    int indexOf(const QByteArray& method, const QString& path) const {
        // Requests are kept in order of arrival, so comparing two indexes tells which call came
        // first. Check for -1 before comparing, because a missing request would otherwise count as
        // the earliest.
        const auto& all = service.requests();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].method == method && all[i].rawPath == path.toUtf8()) return i;
        return -1;
    }

    QJsonObject batch;
    // Stays an empty object unless a test fills it, so a test that asks ahead has to set it.
    QJsonObject aheadBatch;
    int nextStatus = 200;
    std::shared_ptr<LearningPathService> paths;
    bool hasReviewPlan = true;
    int plansStatus = 200;
};

TEST_F(RevisionFlowTest, AStoredGoalOfSevenFlushesFirstThenOpensTheJourneyWithTheExactArguments) {
    auth->signIn(77);
    kv->setInt("daily_roots_goal", 7);
    // The event is fully queued before the session starts; otherwise the order of the two requests
    // would prove nothing.
    runTask(outbox->enqueue(RevisionEvent::now(RevisionEventKind::quiz, RevisionModality::mcq, 12, 77, {.grade = 3})));
    auto done = start();
    // Waits for the route rather than for done, because done stays false until the journey is
    // popped.
    ASSERT_TRUE(FakeService::waitUntil([&] { return current() == "/learning-journey"; }));
    const int posted = indexOf("POST", "/v2/revision/events");
    const int asked = indexOf("GET", "/v2/me/revision/next-roots");
    ASSERT_GE(posted, 0);
    ASSERT_GE(asked, 0);
    EXPECT_LT(posted, asked);
    const QUrlQuery q = service.requests("GET", "/v2/me/revision/next-roots").first().query();
    EXPECT_EQ(q.queryItemValue("take"), "7");
    // The offset is sent in minutes: three hours east of UTC is 10800 seconds, so the text is
    // "180".
    EXPECT_EQ(q.queryItemValue("tz_offset_min"), QString::number(QDateTime::currentDateTime().offsetFromUtc() / 60));
    // A normal round leaves the parameter out altogether instead of sending false.
    EXPECT_FALSE(q.hasQueryItem("ahead"));

    const QVariantMap args = nav->nav().current().argument.toMap();
    // Parsing the same JSON gives the expected map through the production builder, which proves
    // that the route received it unaltered. The literal checks further down pin the values
    // themselves.
    const RevisionBatch read = RevisionBatch::fromJson(batch);
    EXPECT_EQ(args, buildRevisionJourneyArguments(read));
    QStringList keys;
    // QVariantMap sorts its keys, so the order can only be checked on the list form.
    for (const auto& [k, v] : revisionJourneyArgumentsInOrder(read)) keys << k;
    EXPECT_EQ(keys, (QStringList{"title", "type", "chunks", "rootsScope", "revisionSession", "revisionRoots", "revisionBatch"}));
    QStringList batchKeys;
    for (const auto& [k, v] : revisionBatchInfoInOrder(read)) batchKeys << k;
    EXPECT_EQ(batchKeys, (QStringList{"planId", "planName", "take", "rootsCount", "dueCount", "overdueCount", "knownDueCount",
                                      "backlog", "nextDueInDays"}));
    EXPECT_EQ(args.value("title").toString(), "خطة المراجعة");
    EXPECT_EQ(args.value("type").toString(), "single");
    // Each root becomes a chunk of its own, so two roots give two lists of one word.
    EXPECT_EQ(args.value("chunks").toList(), (QVariantList{QVariantList{"كتب"}, QVariantList{"علم"}}));
    EXPECT_EQ(args.value("rootsScope").toString(), "all");
    EXPECT_TRUE(args.value("revisionSession").toBool());
    const QVariantList roots = args.value("revisionRoots").toList();
    ASSERT_EQ(roots.size(), 2);
    EXPECT_EQ(roots[0].toMap().value("root").toString(), "كتب");
    EXPECT_EQ(roots[0].toMap().value("due_at").toString(), "2026-03-01T08:00:00.250Z");
    // The map for a root carries 16 keys although the answer sent only seven.
    EXPECT_EQ(roots[1].toMap().size(), 16);
    const QVariantMap info = args.value("revisionBatch").toMap();
    EXPECT_EQ(info.value("planId").toLongLong(), 4);
    EXPECT_EQ(info.value("planName").toString(), "خطة المراجعة");
    EXPECT_EQ(info.value("take").toInt(), 7);
    EXPECT_EQ(info.value("rootsCount").toInt(), 2);
    EXPECT_EQ(info.value("overdueCount").toInt(), 1);
    EXPECT_TRUE(info.value("backlog").toBool());
    EXPECT_TRUE(info.value("nextDueInDays").isNull());
    // The session lasts as long as the journey.
    EXPECT_FALSE(*done);
    // Popping the journey is what lets the suspended session finish.
    nav->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
}

TEST_F(RevisionFlowTest, NothingDueOffersAnEarlyRoundWhoseButtonAsksAhead) {
    auth->signIn();
    // rootsCount 0 leads to the offer, and nextDueInDays 2 supplies the "in two days" part of its
    // text.
    batch = QJsonObject{{"take", 10}, {"rootsCount", 0}, {"dueCount", 0}, {"nextDueInDays", 2}, {"roots", QJsonArray{}}};
    aheadBatch = QJsonObject{{"take", 10}, {"rootsCount", 0}, {"roots", QJsonArray{dueRoot(3, "قول")}}};
    auto done = start();
    // The session ends once the offer is shown; it doesn't wait for the button.
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
    navtest::settle();
    // The pointer is kept to tell this bar from the one that replaces it after the early round.
    QWidget* bar = nav->nav().currentSnackBar();
    ASSERT_TRUE(bar);
    QStringList texts;
    for (QLabel* l : bar->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("لا شيء مستحقٌّ الآن") + QStringLiteral(" · أقرب موعد ") + QStringLiteral("بعد يومين")));
    auto* button = bar->findChild<QPushButton*>("revision.earlyRound.button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "راجع مبكرًا");
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), RevisionTheme::accentForCurrentBrightness());
    EXPECT_EQ(current(), "/main");
    for (bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
        testing_support::saveShot(nav->grab(), dark ? "revision_early_round_dark.png" : "revision_early_round_light.png");
    }
    // The theme is a singleton, so the mode is put back to light before the test goes on and
    // before later tests run.
    AppTheme::instance().mode = ThemeMode::light;
    QTest::mouseClick(button, Qt::LeftButton);
    // The first request came from start() and the second from the click.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/me/revision/next-roots") == 2; }));
    EXPECT_EQ(service.requests("GET", "/v2/me/revision/next-roots").last().query().queryItemValue("ahead"), "true");
    EXPECT_EQ(service.requests("GET", "/v2/me/revision/next-roots").last().query().queryItemValue("take"), "10");
    // Only rootsCount decides: the early batch also counts none, so the offer comes again, bare.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        QWidget* b = nav->nav().currentSnackBar();
        return b && b->findChild<QPushButton*>("revision.earlyRound.button") && b != bar;
    }));
    texts.clear();
    for (QLabel* l : nav->nav().currentSnackBar()->findChildren<QLabel*>()) texts << l->text();
    // aheadBatch has no nextDueInDays, so this time the line ends without a next date.
    EXPECT_TRUE(texts.contains("لا شيء مستحقٌّ الآن"));
    EXPECT_EQ(current(), "/main");
}

TEST_F(RevisionFlowTest, AFailureShowsItsArabicTextAndOpensNothing) {
    auth->signIn();
    nextStatus = 500;
    auto done = start();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
    EXPECT_EQ(current(), "/main");
    // Comparing the whole list also proves that there is just one message and that the server's
    // own "down" text isn't shown.
    EXPECT_EQ(snackMessages(), QStringList{"حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"});
}

TEST_F(RevisionFlowTest, ALeftOverJourneyControllerIsRemovedSoTheNewRoundReadsItsArguments) {
    auth->signIn();
    // lazyPut registers only a factory, yet that already counts as registered. This factory would
    // build a controller with an empty QVariant, so a journey that picked it up would miss the new
    // round's arguments.
    platform::Registry::instance().lazyPut<LearningJourneyController>(
        [this] { return std::make_shared<LearningJourneyController>(searchService, learning, QVariant()); });
    EXPECT_TRUE(platform::Registry::instance().isRegistered<LearningJourneyController>());
    auto done = start();
    ASSERT_TRUE(FakeService::waitUntil([&] { return current() == "/learning-journey"; }));
    EXPECT_FALSE(platform::Registry::instance().isRegistered<LearningJourneyController>());
    nav->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
}

// Nobody signs in here. The shortcut stays suspended on the bottom sheet, and closing the sheet
// ends it without starting a round.
TEST_F(RevisionFlowTest, TheShortcutInvitesAGuestWithoutAnyRequest) {
    auto done = shortcut();
    navtest::settle();
    EXPECT_EQ(nav->nav().current().kind, platform::RouteKind::BottomSheet);
    EXPECT_FALSE(*done);
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), 0);
    EXPECT_EQ(service.count("GET", "/v2/me/revision/next-roots"), 0);
    nav->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
    EXPECT_EQ(current(), "/main");
    EXPECT_EQ(service.count("GET", "/v2/me/revision/next-roots"), 0);
}

TEST_F(RevisionFlowTest, TheShortcutLoadsTheReviewPlansAndTakesALearnerWithoutOneToThem) {
    auth->signIn();
    hasReviewPlan = false;
    auto done = shortcut();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
    navtest::settle();
    // value(0) yields a default request when the list is empty, so a missing call fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(service.requests("GET", "/v2/me/learning-paths").value(0).query().queryItemValue("purpose"), "REVIEW");
    // done is already true while this page is on top, so the shortcut doesn't wait for the learner
    // to leave it.
    EXPECT_EQ(current(), "/learning-path");
    EXPECT_EQ(nav->nav().current().argument.toMap(), (QVariantMap{{"purpose", "REVIEW"}}));
    EXPECT_EQ(service.count("GET", "/v2/me/revision/next-roots"), 0);
}

TEST_F(RevisionFlowTest, TheShortcutStartsARoundForAPlanAndStopsOnAFailedPlanLoad) {
    auth->signIn();
    // The failure comes first to show that it isn't remembered: the second shortcut, with the
    // status back at 200, loads the plans and reaches the journey.
    plansStatus = 500;
    auto failed = shortcut();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *failed; }));
    EXPECT_EQ(snackMessages(), QStringList{"حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"});
    EXPECT_EQ(current(), "/main");
    plansStatus = 200;
    auto done = shortcut();
    ASSERT_TRUE(FakeService::waitUntil([&] { return current() == "/learning-journey"; }));
    EXPECT_EQ(service.requests("GET", "/v2/me/revision/next-roots").value(0).query().queryItemValue("take"), "10");
    // Plans loaded once are not asked for again.
    nav->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *done; }));
    // The count is compared with itself later rather than with a fixed number, since the failed
    // load is in it too.
    const int plans = service.count("GET", "/v2/me/learning-paths");
    auto again = shortcut();
    ASSERT_TRUE(FakeService::waitUntil([&] { return current() == "/learning-journey"; }));
    EXPECT_EQ(service.count("GET", "/v2/me/learning-paths"), plans);
    nav->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return *again; }));
}

TEST(RevisionLines, DueCountsDaysAndTheShortcut) {
    // One number feeds both builders, as a count of due roots for the plan line and as days until
    // the next date for the other. Absent, zero and negative values give no plan line and the bare
    // text. The other rows sit on the borders of the Arabic number forms: one, two, 3 to 10, and
    // 11 upwards.
    const struct {
        std::optional<qint64> n;
        std::optional<QString> plan;
        QString nothing;
    } lines[] = {
        {std::nullopt, std::nullopt, "لا شيء مستحقٌّ الآن"},
        {-1, std::nullopt, "لا شيء مستحقٌّ الآن"},
        {0, std::nullopt, "لا شيء مستحقٌّ الآن"},
        {1, "جذر واحد مستحق اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد غدًا"},
        {2, "جذران مستحقّان اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد بعد يومين"},
        {3, "3 جذور مستحقة اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد بعد 3 أيام"},
        {10, "10 جذور مستحقة اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد بعد 10 أيام"},
        {11, "11 جذرًا مستحقًا اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد بعد 11 يومًا"},
        {250, "250 جذرًا مستحقًا اليوم", "لا شيء مستحقٌّ الآن · أقرب موعد بعد 250 يومًا"},
    };
    for (const auto& l : lines) {
        // -99 stands for an absent number in the failure message, as no row uses it.
        EXPECT_EQ(revisionPlanDueLine(l.n), l.plan) << l.n.value_or(-99);
        EXPECT_EQ(revisionNothingDueLine(l.n), l.nothing) << l.n.value_or(-99);
    }
    // A positive due count decides the text alone, so {2, 9} still reads as two roots. With
    // nothing due, "nothing due" appears only if known is exactly 0; {0, 3} and an absent known
    // fall back to the general invitation. So do a guest, even with 5 due, and a signed-in learner
    // whose due count is absent.
    const struct {
        std::optional<qint64> due, known;
        bool signedIn;
        QString text;
    } shortcut[] = {
        {5, 0, false, "راجع ما تعلّمته"},
        {std::nullopt, 0, true, "راجع ما تعلّمته"},
        {0, 0, true, "لا شيء مستحقٌّ الآن"},
        {-2, 0, true, "لا شيء مستحقٌّ الآن"},
        {0, 3, true, "راجع ما تعلّمته"},
        {0, std::nullopt, true, "راجع ما تعلّمته"},
        {1, 0, true, "جذر واحد مستحق"},
        {2, 9, true, "جذران مستحقّان"},
        {3, std::nullopt, true, "3 جذور مستحقة"},
        {10, 0, true, "10 جذور مستحقة"},
        {11, 0, true, "11 جذرًا مستحقًا"},
    };
    for (const auto& s : shortcut)
        EXPECT_EQ(revisionShortcutSubtitle(s.due, s.known, s.signedIn), s.text)
            << s.due.value_or(-99) << " " << s.known.value_or(-99) << " " << s.signedIn;
}

TEST(RevisionArguments, ABatchWithoutAPlanIsTodaysReviewWithNullPlanFields) {
    // The answer has neither plan nor take, so the title and take must come from fallbacks, while
    // the plan fields stay null rather than turning into 0 or an empty text.
    RevisionBatch b = RevisionBatch::fromJson(QJsonObject{{"rootsCount", 1}, {"roots", QJsonArray{dueRoot(1, "كتب")}}});
    const QVariantMap args = buildRevisionJourneyArguments(b);
    EXPECT_EQ(args.value("title").toString(), "مراجعة اليوم");
    const QVariantMap info = args.value("revisionBatch").toMap();
    EXPECT_TRUE(info.value("planId").isNull());
    EXPECT_TRUE(info.value("planName").isNull());
    EXPECT_EQ(info.value("take").toInt(), 1);  // the number of roots when the answer names none
}

}  // namespace
