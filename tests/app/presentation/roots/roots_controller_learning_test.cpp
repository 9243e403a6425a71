// The roots controller's learning levels against the shipped seed and the fake service, with a
// real navigator offscreen: reading levels, the silent "opened" level and its suggestions, the
// familiar level kept, and a guest's levels saved in bulk after a sign-in through the sheet.
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/widgets/app.sheet.h"

#include <QJsonArray>
#include <QPushButton>

using namespace app;
using roots_testing::RootsControllerTest;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Swaps the base fixture's controller for one that also has a learning and an auth service, and
// starts it online. Progress calls go over a real HTTP helper to the fake service's port, while a
// sign-in is played by writing isLoggedIn directly. Each test begins as a guest with an empty
// progress list unless it sets them itself.
class RootsLearningTest : public RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        if (IsSkipped()) return;
        // The base SetUp has already started a controller without learning or auth; it is closed
        // here before its replacement takes over the shared pointer.
        controller->closeNow();
        // "/auth" has to be a known route, since the guest sheet's sign-in button navigates to it.
        nav = roots_testing::offscreenNav({"/auth"});
        monitor->set({"wifi"});
        learningHttp = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(learningHttp));
        auth = std::make_shared<AuthService>(nullptr);
        controller = std::make_shared<RootsController>(searchService, quranService, nullptr, learning, auth);
        controller->onInit();
        service.on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        });
        // Echoes the posted level back and suggests "قول". The preview route below suggests "علم"
        // instead, so a test can tell from the record which of the two answers its suggestions
        // came from.
        service.on("POST", "/v2/progress", [](const FakeRequest& r) {
            const QJsonObject body = r.jsonObject();
            return FakeResponse::json(QJsonObject{{"id", 50}, {"level", body.value("level")},
                                                  {"suggestions", QJsonObject{{"nextRoots", QJsonArray{"قول"}}}}});
        });
        service.on("GET", "/v2/suggestion/preview", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"suggestions", QJsonObject{{"nextRoots", QJsonArray{"علم"}}}}});
        });
    }
    // The controller goes first, while the navigator it opens sheets and snack bars on still
    // exists. The base TearDown then finds a null controller and skips closing it again. The null
    // check covers a skipped SetUp.
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
        nav.reset();
        navtest::settle();
        RootsControllerTest::TearDown();
    }

    // Opens a root as a new view and checks that its record has an id. A failing ASSERT here
    // leaves only this helper, not the calling test.
    void show(const QString& text) {
        runTask(controller->search(text, WordCategory::root));
        navtest::settle();
        ASSERT_TRUE(controller->root.peek() && controller->root.peek()->id) << text.toStdString();
    }
    // The levels posted one by one so far.
    QList<double> postedLevels() const {
        QList<double> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/progress")) out << r.jsonObject().value("level").toDouble();
        return out;
    }
    // Reading also closes the bars, so a second call returns only messages shown since the first.
    QStringList snackMessages() { return roots_testing::snackMessages(*nav); }
    // Presses a button of the open guest sheet.
    void press(const char* name) {
        // Settling before the lookup lets a sheet that was just asked for get built, and settling
        // after the click lets it close or navigate before the test goes on.
        navtest::settle();
        auto* button = nav->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        button->click();
        navtest::settle();
    }

    std::unique_ptr<platform::NavRoot> nav;
    std::shared_ptr<HttpHelperImpl> learningHttp;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<AuthService> auth;
};

// The capsule takes the level rounded to the nearest whole number, halves going up, and shows it
// only from 1 to 3: 2.4 gives 2, 2.5 gives 3, while 0 and 4 give nothing. Having progress is a
// separate question: a level of 0 or 4 still counts as progress, and only a missing level does
// not.
TEST_F(RootsLearningTest, LevelsAreReadFromTheRecordFirstAndRoundedForTheCapsule) {
    const struct {
        std::optional<double> level;
        std::optional<int> normalized;
    } cases[] = {{std::nullopt, std::nullopt}, {0, std::nullopt}, {0.5, 1}, {1, 1},  {2.4, 2},
                 {2.5, 3},                      {3.49, 3},         {4, std::nullopt}};
    RootSearchResult shown;
    shown.id = 1;
    shown.root = "كتب";
    for (const auto& c : cases) {
        controller->root = c.level ? shown.copyWithProgress(1, c.level) : shown;
        EXPECT_EQ(controller->currentProgressLevel(), c.level);
        EXPECT_EQ(controller->normalizedProgressLevel(), c.normalized) << c.level.value_or(-1);
        EXPECT_EQ(controller->hasLearningProgress(), bool(c.level));
    }
    // The list serves a record without its own level; the record's own level wins.
    ProgressLevel listed;
    // The entry is given only a root text and a level, no id, so the text is what ties it to the
    // shown record.
    listed.root = "كتب";
    listed.level = 3;
    learning->progress = QList<ProgressLevel>{listed};
    controller->root = shown;
    EXPECT_EQ(controller->currentProgressLevel(), 3.0);
    EXPECT_TRUE(controller->hasLearningProgress());
    controller->root = shown.copyWithProgress(1, 2.0);
    EXPECT_EQ(controller->currentProgressLevel(), 2.0);
}

TEST_F(RootsLearningTest, AFirstOpeningOnlineSavesOneSilentlyAndLoadsSuggestionsOnce) {
    auth->isLoggedIn = true;
    show("كتب");
    const qint64 id = *controller->root.peek()->id;
    runTask(controller->recordRootOpened());
    // Recording happens once per view, so this second call must add neither a post nor a preview
    // request.
    runTask(controller->recordRootOpened());  // the same view: nothing more
    EXPECT_EQ(postedLevels(), QList<double>{1.0});
    EXPECT_EQ(service.requests("POST", "/v2/progress").value(0).jsonObject().value("root_id").toInt(), id);
    ASSERT_EQ(service.count("GET", "/v2/suggestion/preview"), 1);
    EXPECT_EQ(service.requests("GET", "/v2/suggestion/preview")[0].query().queryItemValue("rootId"), QString::number(id));
    const RootSearchResult opened = *controller->root.peek();
    ASSERT_TRUE(opened.progress);
    EXPECT_EQ(opened.progress->level, 1.0);
    // "علم" is the preview's suggestion; the save's own answer carried "قول".
    EXPECT_EQ(opened.progress->progressNextRoots, QStringList{"علم"});
    EXPECT_EQ(controller->suggestionPreviewRootId.peek(), id);
    EXPECT_TRUE(snackMessages().isEmpty());  // silent

    // A new view of a root with a level records again but asks no new preview.
    show("كتب");
    // Gives the reopened root level 2 by hand. The opening then posts that 2.0 again instead of
    // resetting it to 1.0, and as a level is present no preview is requested.
    controller->root = controller->root.peek()->copyWithProgress(50, 2.0);
    runTask(controller->recordRootOpened());
    EXPECT_EQ(postedLevels(), (QList<double>{1.0, 2.0}));
    EXPECT_EQ(service.count("GET", "/v2/suggestion/preview"), 1);

    // Offline, or signed out: nothing is recorded.
    show("قول");
    // The connection is cut only after the root is shown, so that being offline is the one thing
    // that stops the recording. It is restored before the signed-out case for the same reason.
    monitor->set({"none"});
    runTask(controller->recordRootOpened());
    monitor->set({"wifi"});
    auth->isLoggedIn = false;
    show("علم");
    runTask(controller->recordRootOpened());
    EXPECT_EQ(postedLevels().size(), 2);
    // A guest merely opening a root is not asked to sign in; the sheet is kept for levels picked
    // by hand.
    EXPECT_FALSE(isAppSheetOpen());
}

// An opening posts the listed level when it is above zero, and 1 when there is none or it is 0. So
// 3.0 stays 3.0, and 0.5 is sent as 0.5 rather than raised to 1.
TEST_F(RootsLearningTest, OpeningNeverSavesALowerLevel) {
    // The refresh after each save is left unanswered, so that the list stays as each case sets it.
    service.onDeferred("GET", "/v2/progress", [](FakeExchange*) {});
    auth->isLoggedIn = true;
    const struct {
        std::optional<double> listed;
        double saved;
    } cases[] = {{std::nullopt, 1.0}, {0.0, 1.0}, {0.5, 0.5}, {3.0, 3.0}};
    for (const auto& c : cases) {
        QList<ProgressLevel> list;
        if (c.listed) {
            ProgressLevel p;
            p.id = 8;
            p.root = "كتب";
            p.level = c.listed;
            list << p;
        }
        learning->progress = list;
        // Cleared per case so that postedLevels holds this case's post alone; showing the root
        // again then starts a new view, without which nothing would be recorded.
        service.clearRequests();
        show("كتب");
        runTask(controller->recordRootOpened());
        EXPECT_EQ(postedLevels(), QList<double>{c.saved}) << c.listed.value_or(-1);
    }
}

// Without a root on show the save returns false and reports an error, unless the second argument
// asks for silence.
TEST_F(RootsLearningTest, SavingShowsItsOutcomeAndALateAnswerLeavesTheNewRootAlone) {
    auth->isLoggedIn = true;
    controller->root = std::nullopt;
    EXPECT_FALSE(runTask(controller->saveLearningProgress(2)));
    EXPECT_EQ(snackMessages(), QStringList{"حدث خطأ أثناء حفظ التقدم"});
    EXPECT_FALSE(runTask(controller->saveLearningProgress(2, true)));
    EXPECT_TRUE(snackMessages().isEmpty());

    show("كتب");
    EXPECT_TRUE(runTask(controller->saveLearningProgress(3)));
    EXPECT_EQ(controller->root.peek()->progress->level, 3.0);
    EXPECT_EQ(controller->normalizedProgressLevel(), 3);
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ التقدم"});

    // Answered after another root was opened: true, and the new record is untouched.
    QList<FakeExchange*> held;
    // Replaces the immediate answer with one the test holds back, so that the root can be changed
    // between the request and its response.
    service.onDeferred("POST", "/v2/progress", [&held](FakeExchange* e) { held << e; });
    // A QCoro task starts running when it is called, so the request leaves now and the task stays
    // suspended until the held answer arrives.
    QCoro::Task<bool> saving = controller->saveLearningProgress(2);
    // The root may be swapped only once the request has reached the service; swapped earlier, the
    // save could be made for the other root.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    RootSearchResult other;
    other.id = 777;
    other.root = "قول";
    controller->root = other;
    held[0]->respond(FakeResponse::json(QJsonObject{{"id", 51}, {"level", 2}}));
    const bool answer = runTask(std::move(saving));
    EXPECT_TRUE(answer);
    EXPECT_EQ(controller->root.peek(), other);
}

TEST_F(RootsLearningTest, AGuestsPicksAreSavedInBulkAfterSigningInThroughTheSheet) {
    QList<QJsonObject> bulks;
    service.on("POST", "/v2/progress/bulk", [&bulks](const FakeRequest& r) {
        bulks << r.jsonObject();
        return FakeResponse::json(QJsonObject{{"ok", true}});
    });
    show("كتب");
    EXPECT_FALSE(runTask(controller->saveLearningProgress(3)));
    EXPECT_TRUE(isAppSheetOpen());
    // While the sheet is open a pick joins the pairs without a second sheet.
    EXPECT_FALSE(runTask(controller->saveLearningProgress(2)));
    // Continuing as a guest closes the sheet but keeps the pairs, and the next pick opens it
    // again.
    press("guestContinueButton");
    EXPECT_FALSE(isAppSheetOpen());
    show("قول");
    runTask(controller->saveLearningProgress(3));
    press("guestContinueButton");
    show("علم");
    runTask(controller->saveLearningProgress(2));
    using Pairs = QList<RootsController::GuestLevel>;
    EXPECT_EQ(controller->pendingGuestProgress(), (Pairs{{"كتب", 2}, {"قول", 3}, {"علم", 2}}));
    EXPECT_EQ(postedLevels().size(), 0);

    press("guestSignInButton");
    EXPECT_FALSE(isAppSheetOpen());
    EXPECT_EQ(nav->nav().stack().back().name, "/auth");
    // Drops bars shown up to now, so that the open bar awaited below is the one reporting the bulk
    // save.
    snackMessages();
    auth->isLoggedIn = true;
    // Pairs are sent as one request per level, so three pairs make two requests: level 2 with
    // "كتب" and "علم", level 3 with "قول".
    ASSERT_TRUE(FakeService::waitUntil([&] { return bulks.size() == 2 && nav->nav().isSnackBarOpen(); }));
    EXPECT_EQ(bulks[0].value("level").toDouble(), 2.0);
    EXPECT_EQ(bulks[0].value("root").toArray(), (QJsonArray{"كتب", "علم"}));
    EXPECT_EQ(bulks[1].value("level").toDouble(), 3.0);
    EXPECT_EQ(bulks[1].value("root").toArray(), QJsonArray{"قول"});
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ تقدمك بنجاح"});
    EXPECT_TRUE(controller->pendingGuestProgress().isEmpty());

    // The flush was armed for one sign-in only.
    auth->isLoggedIn = false;
    auth->isLoggedIn = true;
    // Gives a third request 300 ms to turn up; the wait is expected to run out, so its result is
    // ignored.
    FakeService::waitUntil([&] { return bulks.size() > 2; }, 300);
    EXPECT_EQ(bulks.size(), 2);
}

TEST_F(RootsLearningTest, AFailingBulkSaveKeepsItsPairsAndRetriesOnReconnection) {
    bool failing = true;
    QList<QJsonObject> bulks;
    service.on("POST", "/v2/progress/bulk", [&](const FakeRequest& r) {
        bulks << r.jsonObject();
        // Only the level 3 batch fails. The level 2 batch goes through, so just the pair for "قول"
        // should stay pending.
        if (failing && r.jsonObject().value("level").toDouble() == 3.0)
            return FakeResponse::json(QJsonObject{{"message", "تعذر الحفظ"}}, 500);
        return FakeResponse::json(QJsonObject{{"ok", true}});
    });
    show("كتب");
    runTask(controller->saveLearningProgress(2));
    press("guestContinueButton");
    show("قول");
    runTask(controller->saveLearningProgress(3));
    // The first call returns a callable and the second pair of parentheses runs it, which arms the
    // flush without pressing the sheet's button.
    controller->goToSignInAndFlushGuestProgress()();
    navtest::settle();
    snackMessages();
    auth->isLoggedIn = true;
    ASSERT_TRUE(FakeService::waitUntil([&] { return bulks.size() == 2 && nav->nav().isSnackBarOpen(); }));
    navtest::settle();
    const QStringList shown = snackMessages();
    // Two batches with different outcomes still give a single message, and it is not the success
    // one.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_NE(shown[0], "تم حفظ تقدمك بنجاح");
    using Pairs = QList<RootsController::GuestLevel>;
    EXPECT_EQ(controller->pendingGuestProgress(), (Pairs{{"قول", 3}}));

    failing = false;
    // The monitor already reports wifi, so it has to drop to none first for the next change to
    // count as a reconnection.
    monitor->set({"none"});
    navtest::settle();
    monitor->set({"wifi"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return bulks.size() == 3 && nav->nav().isSnackBarOpen(); }));
    // Only the kept pair is sent again; the level 2 batch that succeeded is not repeated.
    EXPECT_EQ(bulks[2].value("root").toArray(), QJsonArray{"قول"});
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ تقدمك بنجاح"});
    EXPECT_TRUE(controller->pendingGuestProgress().isEmpty());
}

}  // namespace
