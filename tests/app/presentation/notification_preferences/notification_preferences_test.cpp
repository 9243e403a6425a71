/*
 * Tests the notification switches from JSON parsing through the controller to the screen, with an
 * in-memory list standing behind the fake service. GET answers with that list and PATCH applies
 * its changes to it; a write can also be held, so that a test can act while it is still out.
 * start() builds the controller, collects its messages and runs onInit(), so a test that wants a
 * loaded list must sign in first. Answers arrive through the event loop, which is why state is
 * mostly awaited with until() before it is checked.
 */
#include "app/presentation/notification_preferences/controllers/notification_preferences.controller.h"
#include "app/presentation/notification_preferences/notification_preferences.screen.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/time/clock.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/notes/account_fixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using namespace app;
using account_testing::AccountWorld;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// An empty Arabic title is replaced by a numbered one, but a blank one such as " " is passed on as
// it is. The screen test uses that to force the English title.
QJsonObject pref(qint64 id, bool enabled, const QString& ar = {}, const QString& en = QStringLiteral("Journey")) {
    return QJsonObject{{"journeyId", double(id)},
                       {"key", QStringLiteral("k%1").arg(id)},
                       {"label", QJsonObject{{"ar", QJsonObject{{"title", ar.isEmpty() ? QStringLiteral("رحلة %1").arg(id) : ar},
                                                                {"description", "وصف"}}},
                                             {"en", QJsonObject{{"title", en}}}}},
                       {"enabled", enabled}};
}

// Ids start at 1 while positions start at 0, so item(65) is journey 66.
QJsonArray prefs(int n, bool enabled = false) {
    QJsonArray a;
    for (int i = 1; i <= n; ++i) a.append(pref(i, enabled));
    return a;
}

// The service's list, with writes applied; writes can be held and answered by the test.
struct PrefsServer {
    QJsonArray list;
    bool holdWrites = false;
    int writeStatus = 200;
    // Guarded pointers, because an exchange may be destroyed while the test still holds it, for
    // instance when its session ends; release() then skips it.
    QList<QPointer<FakeExchange>> held;
    // One entry for each write that was accepted. A refused write never reaches apply() and leaves
    // no entry here.
    QList<QJsonArray> batches;

    // Changes for an id that isn't in the list have no effect. The whole updated list is returned,
    // and it becomes the body of the PATCH answer.
    QJsonArray apply(const QJsonObject& body) {
        const QJsonArray changes = body.value("preferences").toArray();
        batches.append(changes);
        for (const QJsonValue& c : changes)
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject p = list[i].toObject();
                if (p.value("journeyId") == c.toObject().value("journeyId")) {
                    p.insert("enabled", c.toObject().value("enabled"));
                    // toObject() gave a copy, so the changed object has to be stored back.
                    list[i] = p;
                }
            }
        return list;
    }
    // The handlers read list, holdWrites and writeStatus at the time of each call, so a test can
    // change them between calls without installing again.
    void install(testing_support::FakeService& service) {
        service.on("GET", "/v2/me/notification-preferences", [this](const FakeRequest&) { return FakeResponse::json(list); });
        service.onDeferred("PATCH", "/v2/me/notification-preferences", [this](FakeExchange* e) {
            if (holdWrites) return held.append(e);
            answer(e);
        });
    }
    // The status is looked up when the answer is given, not when the write came in, so a held
    // write gets whatever is set at its release.
    void answer(FakeExchange* e) {
        if (writeStatus != 200) return e->respond(FakeResponse::json(QJsonObject{{"message", "no"}}, writeStatus));
        e->respond(FakeResponse::json(apply(e->request().jsonObject())));
    }
    void release() {
        // The list is copied and cleared first, because an answer can set off the next write, and
        // that one may be added to held while this loop is running.
        const auto pending = held;
        held.clear();
        for (const auto& e : pending)
            if (e) answer(e);
    }
};

class NotificationPreferencesTest : public ::testing::Test {
protected:
    AccountWorld world;
    PrefsServer server;
    std::shared_ptr<NotificationPreferencesController> controller;
    QStringList messages;

    void SetUp() override { server.install(world.session.service); }
    // The controller is closed while the world and the fake service still exist, since members are
    // destroyed only after TearDown. It is null in a test that never called start().
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
    }
    NotificationPreferencesController& start() {
        controller = std::make_shared<NotificationPreferencesController>(platform::Registry::instance().findShared<NotificationPreferencesService>(),
                                                                         platform::tryFind<AuthService>());
        // Set before onInit(), so that a message from the very first load is recorded too.
        controller->message = [this](const QString& m) { messages << m; };
        controller->onInit();
        return *controller;
    }
    bool until(const std::function<bool()>& p) { return AccountWorld::until(p); }
    // Needs a loaded list. The reference points into the current items and shouldn't be kept
    // across a load or a write; the tests call item() again each time.
    const NotificationPreference& item(int i) { return controller->items.peek()->at(i); }
};

}  // namespace

TEST(NotificationPreferenceModelTest, ReadsLabelsAndSwitchesAsTheServiceWritesThem) {
    // Odd but readable input: 7.9 is cut to 7, the text "true" doesn't count as true, and a blank
    // Arabic title or description gives way to the trimmed English one.
    const QJsonObject full = QJsonDocument::fromJson(R"({"journeyId": 7.9, "key": null, "enabled": "true",
        "label": {"ar": {"title": "  ", "description": "  "}, "en": {"title": " Daily ", "description": " Every day "}}})")
                                 .object();
    const NotificationPreference p = NotificationPreference::fromJson(full);
    EXPECT_EQ(p.journeyId, 7);
    EXPECT_FALSE(p.enabled) << "only the JSON true switches on";
    EXPECT_EQ(p.title(), QStringLiteral("Daily"));
    EXPECT_EQ(p.subtitle(), QStringLiteral("Every day"));
    // A label that isn't an object is read as no label at all: the title is empty and the subtitle
    // is absent. A missing id becomes 0.
    const NotificationPreference bare = NotificationPreference::fromJson(QJsonObject{{"label", "x"}, {"enabled", true}});
    EXPECT_EQ(bare.journeyId, 0);
    EXPECT_TRUE(bare.enabled);
    EXPECT_EQ(bare.title(), QString());
    EXPECT_FALSE(bare.subtitle());
    // Within the known fields a value of the wrong type is an error, unlike the missing or null
    // ones above.
    for (const char* wrong : {R"({"journeyId": "7"})", R"({"key": 3})", R"({"label": {"ar": {"title": 4}}})"}) {
        EXPECT_THROW(NotificationPreference::fromJson(QJsonDocument::fromJson(wrong).object()), ParsingException) << wrong;
    }
    // Entries that aren't objects are skipped, so one of three remains, but a body that isn't an
    // array is refused as a whole.
    EXPECT_EQ(NotificationPreferencesRepository::parse(QJsonArray{pref(1, true), 5, "x"}).size(), 1);
    EXPECT_THROW(NotificationPreferencesRepository::parse(QJsonObject{}), ParsingException);
}

TEST_F(NotificationPreferencesTest, ACallWithoutAnAnswerFailsAfterTwentySecondsAsOffline) {
    world.signIn();
    world.session.service.onDeferred("GET", "/v2/me/notification-preferences", [](FakeExchange*) {});
    platform::VirtualClock clock;
    // The virtual clock must be in place before start(), so that the call's time limit is counted
    // on it and not in real time.
    platform::ScopedClock scoped(clock);
    auto& c = start();
    // The request has to be out before the clock moves, otherwise the 20000 ms would be counted
    // from a later point.
    ASSERT_TRUE(until([&] { return world.session.service.count("GET", "/v2/me/notification-preferences") == 1; }));
    EXPECT_EQ(c.phase(), NotificationPreferencesPhase::loading);
    // 19999 ms is the last moment still loading; one more makes the full twenty seconds. Settling
    // in between gives a failure that comes too early the chance to show.
    clock.advance(19999);
    navtest::settle();
    EXPECT_EQ(c.phase(), NotificationPreferencesPhase::loading);
    clock.advance(1);
    ASSERT_TRUE(until([&] { return c.phase() == NotificationPreferencesPhase::failed; }));
    EXPECT_EQ(c.error.peek(), NotificationPreferencesError::offline);
}

TEST_F(NotificationPreferencesTest, PhasesFollowTheSessionAndTheAnswers) {
    auto& guest = start();
    EXPECT_EQ(guest.phase(), NotificationPreferencesPhase::signedOut) << "no token: never the skeleton";
    // The guest's controller is closed before signing in, so the new session meets only the second
    // one.
    controller->closeNow();
    controller.reset();
    world.signIn();
    server.list = QJsonArray{};
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.phase() == NotificationPreferencesPhase::empty; }));
    server.list = prefs(2);
    // The same controller goes from empty to ready when it loads again.
    runTask(c.load());
    EXPECT_EQ(c.phase(), NotificationPreferencesPhase::ready);
    EXPECT_EQ(c.items.peek()->size(), 2);
}

TEST_F(NotificationPreferencesTest, SwitchesMoveAtOnceAndGoOutInBatchesOfFifty) {
    world.signIn();
    server.list = prefs(70);
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.phase() == NotificationPreferencesPhase::ready; }));
    server.holdWrites = true;
    c.setEnabled(item(0), true);  // alone, at once
    EXPECT_TRUE(c.isEnabled(item(0)));
    ASSERT_TRUE(until([&] { return server.held.size() == 1; }));
    // While it is out: sixty more, and one turned on and off again.
    for (int i = 1; i <= 60; ++i) c.setEnabled(item(i), true);
    c.setEnabled(item(65), true);
    // Back at the stored value there is nothing left to send, so this pair adds no eleventh entry
    // to the last batch.
    c.setEnabled(item(65), false);
    EXPECT_TRUE(c.isEnabled(item(30)));
    EXPECT_FALSE(c.isEnabled(item(65)));
    // Cleared before the release, so that the batches that follow are answered straight away and
    // not held in their turn.
    server.holdWrites = false;
    server.release();
    ASSERT_TRUE(until([&] { return server.batches.size() == 3 && !c.isSending(); }));
    EXPECT_EQ(server.batches[0].size(), 1);
    EXPECT_EQ(server.batches[1].size(), 50);
    EXPECT_EQ(server.batches[2].size(), 10) << "journey 66, back at its stored value, is never sent";
    // item() holds the value confirmed by the service, while isEnabled() also counts changes still
    // on their way.
    EXPECT_TRUE(item(60).enabled);
    EXPECT_FALSE(item(65).enabled);
}

TEST_F(NotificationPreferencesTest, AFailedWriteRevertsTheSwitchesAndSaysWhy) {
    world.signIn();
    server.list = prefs(3);
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.phase() == NotificationPreferencesPhase::ready; }));
    struct Case {
        int status;
        QString message;
        bool reloads;
    };
    // Only 400 fetches the list again, since there the list itself is out of date. For 429 and 403
    // the switch goes back and the known list stays.
    const Case cases[] = {
        {429, QStringLiteral("غيّرت كثيرًا في وقت قصير، حاول بعد دقيقة"), false},
        {403, QStringLiteral("تعذّر حفظ التغيير، حاول مرة أخرى"), false},
        {400, QStringLiteral("لم يعد هذا الإشعار متاحًا للتخصيص، حدّثنا القائمة"), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        messages.clear();
        server.writeStatus = k.status;
        // Counted before the switch is touched, so that a reload shows up as exactly one more GET.
        // The refused write leaves the server's list as it was, so each case starts with the
        // switch off.
        const int gets = world.session.service.count("GET", "/v2/me/notification-preferences");
        c.setEnabled(item(1), true);
        ASSERT_TRUE(until([&] { return !messages.isEmpty(); }));
        EXPECT_EQ(messages, QStringList{k.message});
        EXPECT_FALSE(c.isEnabled(item(1)));
        if (k.reloads) { EXPECT_TRUE(until([&] { return world.session.service.count("GET", "/v2/me/notification-preferences") == gets + 1; })); }
        // Gives an unwanted reload time to go out before the count is compared.
        navtest::settle();
        if (!k.reloads) { EXPECT_EQ(world.session.service.count("GET", "/v2/me/notification-preferences"), gets); }
    }
}

TEST_F(NotificationPreferencesTest, AListFetchedAcrossAWriteIsDroppedAndSigningOutForgetsEverything) {
    world.signIn();
    server.list = prefs(2);
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.phase() == NotificationPreferencesPhase::ready; }));
    server.holdWrites = true;
    c.setEnabled(item(0), true);
    ASSERT_TRUE(until([&] { return server.held.size() == 1; }));
    runTask(c.load());  // answers the old list while the write is out
    // The stored value is still off, yet the switch shows on, because the unanswered change is
    // laid over the list. An old list must not flip it back under the user's finger.
    EXPECT_FALSE(item(0).enabled);
    EXPECT_TRUE(c.isEnabled(item(0)));
    // Signing out drops the write's answer; the next session starts from nothing.
    AuthService* auth = platform::tryFind<AuthService>();
    runTask(auth->logout());
    EXPECT_FALSE(c.items.peek());
    // The write is answered only now, after the logout, to show that a late answer can't bring the
    // items back.
    server.release();
    navtest::settle();
    EXPECT_FALSE(c.items.peek()) << "an answer of the previous session never lands";
    EXPECT_EQ(c.phase(), NotificationPreferencesPhase::signedOut);
}

TEST_F(NotificationPreferencesTest, TheScreenShowsTheListAndARowTapFlipsItsSwitch) {
    world.signIn();
    // The second entry's Arabic title is a single space, so its row has to show "Weekly".
    server.list = QJsonArray{pref(1, true, QStringLiteral("تذكير يومي")), pref(2, false, QStringLiteral(" "), QStringLiteral("Weekly"))};
    AppTheme::loadFonts();
    AppTheme::instance().install();
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        auto& nav = world.nav({420, 720});
        navtest::resultOf(nav.push("/notification-preferences"));
        navtest::settle();
        auto* screen = world.root->findChild<NotificationPreferencesScreen*>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(until([&] { return !screen->findChildren<NotificationPreferenceRow*>().isEmpty(); }));
        navtest::settle();
        const auto rows = screen->findChildren<NotificationPreferenceRow*>();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_TRUE(rows[0]->toggle()->isChecked());
        QStringList titles;
        for (QLabel* l : rows[1]->findChildren<QLabel*>()) titles << l->text();
        EXPECT_TRUE(titles.contains(QStringLiteral("Weekly"))) << "an empty Arabic title shows the English one";
        testing_support::saveShot(world.root->grab(), QStringLiteral("notifications-420-%1.png").arg(mode == ThemeMode::dark ? "dark" : "light"));
        // The tap comes after the light screenshot and only in that round. The server stores the
        // change, so the dark round starts with both switches on.
        if (mode == ThemeMode::light) {
            // The click is sent to the row, 20 pixels from its left edge at half height, and not
            // to the switch, so the row has to pass it on.
            QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(20, rows[1]->height() / 2));
            navtest::settle();
            EXPECT_TRUE(rows[1]->toggle()->isChecked());
            ASSERT_TRUE(until([&] { return server.batches.size() == 1; }));
        }
    }
    // This fixture's TearDown doesn't touch the theme, so the mode is put back here for the tests
    // that follow.
    AppTheme::instance().mode = ThemeMode::system;
}
