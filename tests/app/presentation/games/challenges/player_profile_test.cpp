/*
 * Exercises the games' player name from its wording to the settings sheet that shows it. Each
 * world-based test builds a GamesWorld, sets the fake server's reply, starts signed in as id 7 or
 * signed out, then drives the profile, the name field or the whole sheet. The profile's mode
 * (local, pending, editable or locked) decides what the field shows and allows. Replies arrive
 * asynchronously, so tests wait with until or settle before they check. Later tests render the
 * sheet, save pictures and sample pixels for its dark look.
 */
#include "tests/app/presentation/games/challenges/games_world.h"

#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/settings/games_settings.sheet.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using namespace games_testing;
using testing_support::runTask;

namespace {

// A name record in the server's JSON shape. The optional name_changed_at is what switches the
// locked hint from the yearly rule to the text saying the name was already changed.
QJsonObject lockedName(bool changedBefore) {
    QJsonObject name{{"name", "Sara"}, {"can_change", false}, {"next_change_at", "2027-03-05T09:00:00Z"}};
    if (changedBefore) name.insert("name_changed_at", "2026-03-05T09:00:00Z");
    return name;
}

// These replace the field's confirmation step with a fixed answer that ignores the prompt, so a
// save can run without a dialog to click.
QCoro::Task<bool> yes(QString) { co_return true; }
QCoro::Task<bool> no(QString) { co_return false; }

// The sound and haptics services the sheet's switches follow.
void putSoundAndHaptics(GamesWorld& w) {
    // The registry is one shared instance, while storage belongs to a single world. Each test that
    // builds the sheet therefore puts fresh services here first, tied to its own world's storage.
    auto& r = platform::Registry::instance();
    r.put(std::make_shared<GameSoundService>(w.session.storage));
    r.put(std::make_shared<GameHapticsService>(w.session.storage));
}

// The sheet on a dark page, as it is shown, for a picture.
QImage sheetShot(GamesWorld& w) {
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    page.setStyleSheet("background: #0F0D1F;");
    page.resize(480, 760);
    // The sheet is a child of the stack-allocated page, so it is deleted with the page on return;
    // the returned image does not depend on either widget.
    auto* sheet = new GamesSettingsSheet(&page);
    // Leaves 120 pixels of page above and fills the rest: 120 + 640 = 760, the page's height.
    sheet->setGeometry(0, 120, 480, 640);
    page.show();
    w.settle();
    return page.grab().toImage();
}

// The sheet opened as the games open it, over a window of that size in the app's light or dark theme.
GamesSettingsSheet* openSettingsIn(GamesWorld& w, QSize size, bool dark) {
    // Runs first because the palette and style sheet below are set on w.root, and they must be in
    // place before the sheet opens.
    w.nav(size);
    const ThemeData& look = dark ? AppTheme::dark() : AppTheme::light();
    w.root->setPalette(look.palette());
    w.root->setStyleSheet(look.styleSheet());
    openGamesSettings();
    w.settle();
    // Found by searching under w.root, since openGamesSettings returns nothing used here. The
    // result is null if no sheet is there, so callers assert it before use.
    return w.root->findChild<GamesSettingsSheet*>();
}

}  // namespace

TEST(GamePlayerProfileTest, HintsAndRefusalTextsByModeAndReason) {
    GamePlayerName locked;
    // Noon keeps the moment well away from midnight, so the expected day stays the 5th.
    locked.nextChangeAt = QDateTime(QDate(2027, 3, 5), QTime(12, 0));
    EXPECT_EQ(unlockDateAr(*locked.nextChangeAt), "5 آذار 2027");
    EXPECT_EQ(playerNameHint(std::nullopt, PlayerNameMode::locked, locked),
              "يُسمح بتغيير الاسم مرة واحدة كل سنة — التغيير القادم متاح في 5 آذار 2027");
    // Only the earlier change date is added; mode and unlock date stay the same, so the new
    // wording comes from that field alone.
    locked.nameChangedAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(playerNameHint(std::nullopt, PlayerNameMode::locked, locked), "سبق أن غيّرت الاسم — يمكنك تغييره من جديد في 5 آذار 2027");
    // With no record there is no date to print, and the locked text falls back to the general
    // yearly rule.
    EXPECT_EQ(playerNameHint(std::nullopt, PlayerNameMode::locked, std::nullopt),
              "لا يمكن تغيير اسم اللاعب حاليًا — يُسمح بتغييره مرة واحدة كل سنة");
    // In pending mode the error picks the text, and no error means the check is still running.
    const std::pair<std::optional<ChallengesError>, QString> pending[] = {
        {ChallengesError::offline, "تعذّر الاتصال بالخادم — لا يمكن تعديل الاسم الآن"},
        {ChallengesError::unauthorized, "انتهت الجلسة — سجّل الدخول من جديد لتعديل الاسم"},
        {ChallengesError::server, "تعذّر جلب اسم اللاعب من الخادم"},
        {ChallengesError::signedOut, "سجّل الدخول ليظهر اسمك في لوحة الصدارة"},
        {std::nullopt, "جارٍ التحقق من اسم اللاعب…"}};
    for (const auto& [error, text] : pending) EXPECT_EQ(playerNameHint(error, PlayerNameMode::pending, std::nullopt), text);
    EXPECT_EQ(playerNameHint(std::nullopt, PlayerNameMode::local, std::nullopt), "يُحفظ على هذا الجهاز — سجّل الدخول ليظهر في لوحة الصدارة");
    // A rejected name may carry the server's own message. Arabic text is shown trimmed, while
    // Latin text such as "name taken" gives way to the general failure wording. Busy yields an
    // empty text, so nothing is reported.
    const std::pair<PlayerNameRefused, QString> refusals[] = {
        {{PlayerNameRefusal::rejected, QString(" الاسم مستخدم ")}, "الاسم مستخدم"},
        {{PlayerNameRefusal::rejected, QString("name taken")}, "تعذّر تغيير الاسم — حاول مرة أخرى"},
        {{PlayerNameRefusal::server, std::nullopt}, "تعذّر تغيير الاسم — حاول مرة أخرى"},
        {{PlayerNameRefusal::offline, std::nullopt}, "تعذّر الاتصال بالخادم — لم يتغيّر الاسم"},
        {{PlayerNameRefusal::unauthorized, std::nullopt}, "انتهت الجلسة — سجّل الدخول وأعد المحاولة"},
        {{PlayerNameRefusal::signedOut, std::nullopt}, "سجّل الدخول لتغيير اسم اللاعب"},
        {{PlayerNameRefusal::blank, std::nullopt}, "اكتب اسمًا أولًا"},
        {{PlayerNameRefusal::busy, std::nullopt}, ""}};
    // The reason is printed as a number so that a failure tells which row of the table it came
    // from.
    for (const auto& [refusal, text] : refusals) EXPECT_EQ(playerNameRefusalText(refusal), text) << int(refusal.reason);
}

TEST(GamePlayerProfileTest, LocalModeKeepsTheNameOnTheDevice) {
    GamesWorld w;
    GamePlayerProfile* profile = w.profile();  // no session service at all
    EXPECT_EQ(profile->mode(), PlayerNameMode::local);
    EXPECT_EQ(profile->display(), "لاعب Tavrel");
    // The spaces around the name are trimmed before storing, so both the stored value and the
    // display are the bare name.
    profile->setLocalName("  نور  ");
    EXPECT_EQ(w.session.storage->getString("games_player_name"), "نور");
    EXPECT_EQ(profile->display(), "نور");
    // A second profile over the same storage proves that the name is read back from there and not
    // just held by the first object.
    GamePlayerProfile again{GamePreferencesService(w.session.storage)};
    EXPECT_EQ(again.localName.peek(), "نور");
}

TEST(GamePlayerProfileTest, SignedInTheServerNameIsEditableThenLockedAndCachedPerUser) {
    GamesWorld w;
    QList<testing_support::FakeExchange*> held;
    // The handler only collects the exchange and sends no reply, which holds the profile in its
    // loading state until the test answers.
    w.session.service.onDeferred("GET", "/v2/challenges/me/name", [&](testing_support::FakeExchange* e) { held << e; });
    w.start(7);
    GamePlayerProfile* profile = w.profile();
    // The request has to reach the handler before held.last() can be used, since the list starts
    // empty.
    ASSERT_TRUE(GamesWorld::until([&] { return !held.isEmpty(); }));
    EXPECT_EQ(profile->mode(), PlayerNameMode::pending);
    EXPECT_TRUE(profile->nameLoading.peek());
    // can_change true is what turns pending into editable.
    held.last()->respond(FakeResponse::json(QJsonObject{{"name", "Sara"}, {"can_change", true}}));
    ASSERT_TRUE(GamesWorld::until([&] { return profile->mode() == PlayerNameMode::editable; }));
    EXPECT_EQ(profile->display(), "Sara");
    // The cache stores the user id beside the name, which lets a later profile tell whose name it
    // is. Just the start of the JSON is compared, so fields after the name may vary.
    EXPECT_TRUE(w.session.storage->getString("games_server_player_name_v1")->startsWith(R"({"user_id":7,"name":{"name":"Sara")"));
    // Replaces the holding handler with the fake server's normal replies, so the change request
    // below gets an answer.
    w.server.install(w.session.service);
    // This record still says Sara, yet the display must become Huda below: the accepted change
    // decides the name shown.
    w.server.name = lockedName(true);
    const PlayerNameChangeResult result = runTask(profile->changeServerName("Huda"));
    ASSERT_TRUE(std::holds_alternative<PlayerNameChanged>(result));
    EXPECT_EQ(profile->mode(), PlayerNameMode::locked);
    EXPECT_EQ(profile->display(), "Huda");
    // Another account never reads this one's cached name.
    w.session.storage->setString("games_server_player_name_v1", R"({"user_id":9,"name":{"name":"Other"}})");
    // Id 7 is still signed in while the cache now names id 9. The name is read right after
    // construction, with no event processing in between, so it can only reflect what the
    // constructor took from storage.
    GamePlayerProfile other{GamePreferencesService(w.session.storage)};
    EXPECT_FALSE(other.serverName.peek());
    // Signing out forgets the name and its cache.
    runTask(w.auth->logout(true));
    // The profile reacts to the sign-out by itself; settle gives it time before its state is
    // checked.
    w.settle();
    EXPECT_FALSE(profile->serverName.peek());
    EXPECT_FALSE(w.session.storage->contains("games_server_player_name_v1"));
    EXPECT_EQ(profile->mode(), PlayerNameMode::local);
}

TEST(GamePlayerProfileTest, FailuresReachTheHintAndTheRetry) {
    GamesWorld w;
    // A 500 reply sets nameError but does not move the mode on: a failed fetch stays pending, and
    // the field offers a retry.
    w.session.service.on("GET", "/v2/challenges/me/name", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    w.start(7);
    GamePlayerProfile* profile = w.profile();
    ASSERT_TRUE(GamesWorld::until([&] { return profile->nameError.peek().has_value(); }));
    EXPECT_EQ(profile->mode(), PlayerNameMode::pending);
    w.nav();
    // Built after the failure has already happened, so the field must pick up the existing error
    // at creation and not just react to a change.
    PlayerNameField field;
    field.show();
    w.settle();
    EXPECT_EQ(field.hint()->text(), "تعذّر جلب اسم اللاعب من الخادم");
    EXPECT_TRUE(field.retryButton()->isVisible());
    EXPECT_TRUE(field.edit()->isReadOnly());
    // Puts a working reply in place of the 500 before the click, so the retry itself succeeds.
    w.server.install(w.session.service);
    testing_support::userClick(field.retryButton());
    ASSERT_TRUE(GamesWorld::until([&] { return profile->mode() == PlayerNameMode::editable; }));
    w.settle();
    EXPECT_FALSE(field.edit()->isReadOnly());
    // The same field instance recovers: it becomes writable and fills in the fetched name without
    // being rebuilt.
    EXPECT_EQ(field.edit()->text(), "Sara");
}

TEST(GamesSettingsSheetTest, TheFieldNeverOverwritesUnsavedTypingAndAsksBeforeSaving) {
    GamesWorld w;
    w.start(7);
    GamePlayerProfile* profile = w.profile();
    ASSERT_TRUE(GamesWorld::until([&] { return profile->mode() == PlayerNameMode::editable; }));
    w.nav();
    // Declared after the world, so it is destroyed before the world and the profile it works with.
    PlayerNameField field;
    field.show();
    w.settle();
    EXPECT_EQ(field.edit()->text(), "Sara");
    EXPECT_EQ(field.edit()->maxLength(), 28);
    // Saving is off while the text equals the current name and turns on once typing makes it
    // differ.
    EXPECT_FALSE(field.saveButton()->isEnabled());
    // The keys go in after the existing text, giving "Sara Lina".
    QTest::keyClicks(field.edit(), " Lina");
    EXPECT_TRUE(field.saveButton()->isEnabled());
    // A new name from the service does not replace what is being typed.
    w.server.name = QJsonObject{{"name", "Sara2"}, {"can_change", true}};
    // Runs the fetch to completion, so the profile has been given Sara2 by the time the field's
    // text is checked.
    runTask(profile->refreshServerName());
    w.settle();
    EXPECT_EQ(field.edit()->text(), "Sara Lina");
    // Cancelled: nothing is sent.
    field.confirm = no;
    testing_support::userClick(field.saveButton());
    w.settle();
    // Counted after settle, so a request started by the click would have had time to show up.
    EXPECT_EQ(w.session.service.count("PATCH", "/v2/challenges/me/name"), 0);
    // A refusal in the server's Arabic words, then one in Latin letters that reads as ours.
    field.confirm = yes;
    // Overrides the PATCH reply alone; fetching the name still works as before.
    w.session.service.on("PATCH", "/v2/challenges/me/name",
                         [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"messageAr", "هذا الاسم غير مسموح"}}, 422); });
    testing_support::userClick(field.saveButton());
    ASSERT_TRUE(GamesWorld::until([&] { return field.notice()->isVisible(); }));
    EXPECT_EQ(field.notice()->text(), "هذا الاسم غير مسموح");
    // Typing clears the notice; the text is still what was typed.
    QTest::keyClick(field.edit(), Qt::Key_A);
    // The notice has to be hidden again here, because the next refusal is detected by waiting for
    // it to become visible.
    EXPECT_FALSE(field.notice()->isVisible());
    // Removes the extra letter, so the text compared is exactly what was typed before the refusal,
    // which did not reset it.
    QTest::keyClick(field.edit(), Qt::Key_Backspace);
    EXPECT_EQ(field.edit()->text(), "Sara Lina");
    w.session.service.on("PATCH", "/v2/challenges/me/name",
                         [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "name not allowed"}}, 422); });
    testing_support::userClick(field.saveButton());
    ASSERT_TRUE(GamesWorld::until([&] { return field.notice()->isVisible(); }));
    EXPECT_EQ(field.notice()->text(), "تعذّر تغيير الاسم — حاول مرة أخرى");
    // Saved: the name is committed and the field locks.
    w.server.install(w.session.service);
    // Return starts the same save as the button, through the same confirmation.
    QTest::keyClick(field.edit(), Qt::Key_Return);
    // Waits on the text and not on visibility: the previous refusal is still showing, so a
    // visibility check could pass before the save finishes.
    ASSERT_TRUE(GamesWorld::until([&] { return field.notice()->text() == "تم حفظ الاسم الجديد"; }));
    EXPECT_EQ(field.committedName(), "Sara Lina");
    EXPECT_EQ(profile->mode(), PlayerNameMode::locked);
    w.settle();
    // A locked name leaves nothing to save, so the edit turns read-only and the button disappears.
    EXPECT_TRUE(field.edit()->isReadOnly());
    EXPECT_FALSE(field.saveButton()->isVisible());
}

TEST(GamesSettingsSheetTest, LocalTypingIsStoredAsItGoes) {
    GamesWorld w;
    w.start(std::nullopt);
    GamePlayerProfile* profile = w.profile();
    w.nav();
    PlayerNameField field;
    field.show();
    w.settle();
    // Types 40 characters against a limit of 28. The field drops the last 12, and the profile must
    // hold the same 28, not the raw input.
    QTest::keyClicks(field.edit(), QString("x").repeated(40));
    EXPECT_EQ(field.edit()->text().size(), 28);
    EXPECT_EQ(profile->localName.peek().size(), 28);
    // Local names reach the profile while typing, so there is no save step to offer.
    EXPECT_FALSE(field.saveButton()->isVisible());
}

TEST(GamesSettingsSheetTest, TheSheetInEachNameMode) {
    // local
    {
        // The inner scope ends this world before the loop below builds others and replaces the
        // registered services.
        GamesWorld w;
        putSoundAndHaptics(w);
        w.start(std::nullopt);
        w.profile()->setLocalName("نور");
        w.nav();
        const QImage shot = sheetShot(w);
        EXPECT_TRUE(testing_support::saveShot(shot, "settings_local.png"));
    }
    // pending, editable, locked
    const struct {
        const char* name;
        // An empty record means the name request is never answered, which keeps the profile
        // pending.
        std::optional<QJsonObject> record;
        PlayerNameMode mode;
    } modes[] = {{"settings_pending.png", std::nullopt, PlayerNameMode::pending},
                 {"settings_editable.png", QJsonObject{{"name", "Sara"}, {"can_change", true}}, PlayerNameMode::editable},
                 {"settings_locked.png", lockedName(true), PlayerNameMode::locked}};
    for (const auto& m : modes) {
        GamesWorld w;
        putSoundAndHaptics(w);
        // The reply is chosen before w.start, since starting signed in triggers the fetch.
        if (m.record) w.server.name = *m.record;
        else w.session.service.onDeferred("GET", "/v2/challenges/me/name", [](testing_support::FakeExchange*) {});
        w.start(7);
        GamePlayerProfile* profile = w.profile();
        // A pending profile has no later state to wait for, so just the rows with a record wait;
        // the mode is checked for all three rows below.
        if (m.record) {
            ASSERT_TRUE(GamesWorld::until([&] { return profile->mode() == m.mode; }));
        }
        w.nav();
        EXPECT_EQ(profile->mode(), m.mode) << m.name;
        // The picture is for looking at; the check covers only that it could be saved.
        EXPECT_TRUE(testing_support::saveShot(sheetShot(w), m.name));
    }
}

TEST(GamesSettingsSheetTest, TheSheetKeepsTheGamesDarkLookUnderEitherAppTheme) {
    // Opened as the games open it, over a page in the app's light or dark theme, narrow (a bottom
    // sheet) and wide (a dialog); a local and a locked name.
    for (const bool dark : {false, true}) {
        for (const bool locked : {false, true}) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (locked ? " locked" : " local"));
            GamesWorld w;
            putSoundAndHaptics(w);
            if (locked) w.server.name = lockedName(true);
            // The explicit optional type gives both branches of the conditional a common type; a
            // plain 7 and std::nullopt have none.
            w.start(locked ? std::optional<qint64>(7) : std::nullopt);
            GamePlayerProfile* profile = w.profile();
            if (locked) ASSERT_TRUE(GamesWorld::until([&] { return profile->mode() == PlayerNameMode::locked; }));
            else profile->setLocalName("نور");
            // Both sizes share one world, so the first sheet is closed at the end of each pass;
            // otherwise findChild could return the old one.
            for (const QSize size : {QSize(480, 800), QSize(1200, 800)}) {
                GamesSettingsSheet* sheet = openSettingsIn(w, size, dark);
                ASSERT_TRUE(sheet);
                const QImage shot = w.root->grab().toImage();
                // The panel is the games' night surface, not the app's light sheet.
                const QPoint inside = sheet->mapTo(w.root.get(), QPoint(sheet->width() / 2, 6));
                // Samples 6 pixels below the sheet's top edge at its middle, mapped to root
                // coordinates because the picture is of the root. Lightness runs from 0 to 255, so
                // a light surface lands far above 80.
                EXPECT_LT(shot.pixelColor(inside).lightness(), 80);
                EXPECT_TRUE(testing_support::saveShot(
                    shot, QString("settings_%1_%2_%3.png").arg(dark ? "dark" : "light", locked ? "locked" : "local").arg(size.width())));
                auto* field = sheet->findChild<PlayerNameField*>();
                ASSERT_TRUE(field);
                // Either read-only or disabled counts as locked, while a local name must be
                // neither.
                EXPECT_EQ(field->edit()->isReadOnly() || !field->edit()->isEnabled(), locked);
                closeAppSheet(sheet);
                w.settle();
            }
        }
    }
}

TEST(GamesSettingsSheetTest, ItsDividersShowOverAPageThatStylesEveryBackground) {
    // A page in the app's light or dark theme whose style sheet gives every widget inside it a
    // background, as the games' pages do: the two dividers still stand out from the sheet.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        GamesWorld w;
        putSoundAndHaptics(w);
        w.start(std::nullopt);
        w.profile()->setLocalName("نور");
        w.nav();
        const ThemeData& look = dark ? AppTheme::dark() : AppTheme::light();
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        page.setPalette(look.palette());
        // The added rule comes last, so it wins over earlier rules of equal specificity, and it
        // reaches the sheet's children too. A divider relying on an inherited or default
        // background would vanish into the page colour.
        page.setStyleSheet(look.styleSheet() + "QWidget { background: #0F0D1F; }");
        page.resize(480, 760);
        auto* sheet = new GamesSettingsSheet(&page);
        sheet->setGeometry(0, 120, 480, 640);
        page.show();
        w.settle();
        const QImage shot = page.grab().toImage();
        testing_support::saveShot(shot, QString("settings_dividers_%1.png").arg(dark ? "dark" : "light"));
        // Dividers are recognised by shape: visible, exactly one pixel high and wider than half
        // the sheet, so over 240 of 480. Adding or restyling a divider affects the count of two
        // below.
        QList<QWidget*> lines;
        for (QWidget* child : sheet->findChildren<QWidget*>())
            if (child->isVisible() && child->height() == 1 && child->width() > sheet->width() / 2) lines << child;
        ASSERT_EQ(lines.size(), 2);
        for (QWidget* line : lines) {
            const QPoint on = line->mapTo(&page, QPoint(line->width() / 2, 0));
            const QColor lineColour = shot.pixelColor(on);
            // Three pixels above the line lies the surface it must stand out from.
            const QColor around = shot.pixelColor(on - QPoint(0, 3));
            // The difference is signed, so the line must be lighter: over a surface of lightness
            // 30 it needs at least 42, and a darker line fails.
            EXPECT_GE(lineColour.lightness() - around.lightness(), 12) << on.x() << "," << on.y();
        }
    }
}

TEST(GamesSettingsSheetTest, OnAWideWindowTheDialogHoldsEveryRowDownToTheVibrationSwitch) {
    // As a dialog the sheet takes the height its rows need: nothing is hidden behind a scroll bar,
    // and a scroll bar that does show (a short window) keeps the games' dark look.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        GamesWorld w;
        putSoundAndHaptics(w);
        w.server.name = lockedName(true);
        w.start(7);
        ASSERT_TRUE(GamesWorld::until([&] { return w.profile()->mode() == PlayerNameMode::locked; }));
        // The same width at two heights: 800 has room for every row, while 420 forces the content
        // to scroll.
        for (const QSize size : {QSize(1200, 800), QSize(1200, 420)}) {
            SCOPED_TRACE(size.height());
            GamesSettingsSheet* sheet = openSettingsIn(w, size, dark);
            ASSERT_TRUE(sheet);
            auto* scroll = sheet->findChild<QScrollArea*>();
            ASSERT_TRUE(scroll);
            QWidget* haptics = sheet->findChild<QWidget*>("hapticsToggle");
            ASSERT_TRUE(haptics);
            // The switch's rectangle in viewport coordinates, so containment in the viewport's own
            // rectangle means it is fully visible.
            const QRect inView = QRect(haptics->mapTo(scroll->viewport(), QPoint()), haptics->size());
            QScrollBar* bar = scroll->verticalScrollBar();
            const QImage shot = w.root->grab().toImage();
            testing_support::saveShot(shot, QString("settings_wide_%1_%2.png").arg(dark ? "dark" : "light").arg(size.height()));
            if (size.height() == 800) {
                EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
                EXPECT_FALSE(bar->isVisible());
            } else {
                // Asserted, because the scrolling and groove checks below mean nothing without a
                // visible bar.
                ASSERT_TRUE(bar->isVisible());
                bar->setValue(bar->maximum());
                w.settle();
                // Computed again because scrolling moves the content under the viewport; the
                // earlier rectangle is out of date.
                const QRect scrolled = QRect(haptics->mapTo(scroll->viewport(), QPoint()), haptics->size());
                EXPECT_TRUE(scroll->viewport()->rect().contains(scrolled));
                // The bar's groove reads as the night panel, not the light system track.
                const QImage barShot = bar->grab().toImage();
                EXPECT_LT(barShot.pixelColor(barShot.width() / 2, barShot.height() - 2).lightness(), 90);
            }
            // The next height reuses this world, so the sheet must be gone before another is
            // opened and searched for.
            closeAppSheet(sheet);
            w.settle();
        }
    }
}
