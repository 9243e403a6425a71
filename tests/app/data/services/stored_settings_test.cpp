// The settings the screens keep through their services: each under the key and in the text an
// earlier run wrote, read back from the container's file after a restart, and written the same way.
#include "app/data/services/achievements.service.h"
#include "app/data/services/coach.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/game_preferences.service.h"
#include "app/data/services/mushaf_view_settings.service.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/helpers/setting.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/app_review_prompt.service.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"
#include "platform/registry/registry.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reopened_storage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace app;

using testing_support::reopenedAfter;

// Every case goes through a real file: the text is written, the container is reopened, and the
// service reads it under its declared setting. This pins both the key and the exact text, since a
// change to either would show users a tutorial they have already finished.
TEST(StoredSettingsTest, FlagsWrittenByAnEarlierRunAreReadAsShown) {
    struct Case {
        const char* key;
        const char* text;  // as stored
        std::function<bool(const CoachService&)> seen;
    };
    // Settings with an argument build their key in different ways: "player" is appended to
    // mushaf_tut_ and "42" to confirmed_name_, while a flow tutorial step is itself the whole key.
    const std::vector<Case> cases = {
        {"finished_onboarding", "true", [](const CoachService& c) { return c.seen(CoachSettings::finishedOnboarding); }},
        {"seen_single_journey_tutorial", "true", [](const CoachService& c) { return c.seen(CoachSettings::journeyTutorialSeen); }},
        {"seen_familiar_vocabulary", "true", [](const CoachService& c) { return c.seen(CoachSettings::familiarVocabularySeen); }},
        {"seen_membership_intro", "true", [](const CoachService& c) { return c.seen(CoachSettings::membershipIntroSeen); }},
        {"seen_practice_hub_welcome", "true", [](const CoachService& c) { return c.seen(CoachSettings::practiceHubWelcomeSeen); }},
        {"mushaf_tut_player", "true", [](const CoachService& c) { return c.seen(CoachSettings::readerTourStepSeen, "player"); }},
        {"tools.tour.heatmap", "true", [](const CoachService& c) { return c.seen(CoachSettings::flowTutorialStepSeen, "tools.tour.heatmap"); }},
        {"confirmed_name_42", "true", [](const CoachService& c) { return c.seen(CoachSettings::nameConfirmed, "42"); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The lambda plays the earlier run; what it returns is a provider that has to find the
        // value in the file again.
        auto storage = reopenedAfter(dir, [&](StorageProvider& s) { s.setString(QString::fromLatin1(c.key), QString::fromLatin1(c.text)); });
        CoachService coach(storage.get());
        EXPECT_TRUE(c.seen(coach)) << c.key;
        // Anything but the exact text is not shown yet.
        storage->setString(QString::fromLatin1(c.key), QStringLiteral("True"));
        EXPECT_FALSE(c.seen(coach)) << c.key;
        // An absent key must read the same as a wrong text: not seen.
        storage->remove(QString::fromLatin1(c.key));
        EXPECT_FALSE(c.seen(coach)) << c.key;
        // Containers are closed before the temporary folder is removed at the end of the round, so
        // that no open one carries over into the next case.
        platform::storage::KeyValueContainer::closeAllForTests();
    }
    // Marked by the service: the same key and text.
    testing_support::MemoryStorageProvider memory;
    // The in-memory provider exposes its raw map, so these checks see the stored text itself and
    // not a value that went back through the service's own reading.
    CoachService coach(&memory);
    coach.markSeen(CoachSettings::membershipIntroSeen);
    coach.markSeen(CoachSettings::readerTourStepSeen, "minimap");
    // The argument goes into the key unchanged, including characters such as @ and the dot.
    coach.markSeen(CoachSettings::nameConfirmed, "a@example.org");
    EXPECT_EQ(memory.values.value("seen_membership_intro"), "true");
    EXPECT_EQ(memory.values.value("mushaf_tut_minimap"), "true");
    EXPECT_EQ(memory.values.value("confirmed_name_a@example.org"), "true");
    // Without a container nothing is shown as seen and nothing is kept.
    CoachService none(nullptr);
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.seen(CoachSettings::finishedOnboarding));
    // Marking without storage is silently dropped, so callers need no check of their own before
    // they mark.
    EXPECT_NO_THROW(none.markSeen(CoachSettings::finishedOnboarding));
}

// One file is filled with the raw values of several services, then each service reads its own. The
// values are chosen to show where reading tidies the stored text and where it hands the text back
// as it is.
TEST(StoredSettingsTest, ChoicesWrittenByAnEarlierRunAreReadBackAsStored) {
    QTemporaryDir dir;
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        s.setString("last_tafsir_book", "wajiz");
        s.setString("last_i3rab_book", "muyassar");
        // The spaces are part of the test: the default source comes back trimmed, as "lisan".
        s.setString("default_definition_source", " lisan ");
        // The repeated "a" is dropped on reading and the order of first appearance is kept, which
        // gives a, b.
        s.setString("favorite_tafsir_books", R"(["a","b","a"])");
        s.setString("games_player_name", "Sara");
        s.setString("games_server_player_name_v1", R"({"user_id":1,"name":{"name":"S"}})");
        s.setString("games_setup_anagram_difficulty", "hard");
        s.setInt("games_setup_anagram_players", 3);
        s.setBool("games_setup_anagram_meaning", true);
        // An option is stored under the game's prefix, then opt_ and the option's name, so "mode"
        // of the game anagram is found here.
        s.setString("games_setup_anagram_opt_mode", "square");
        s.setString("mushaf_view_mode", "continuous");
        s.setBool("mushaf_two_page_landscape", false);
        s.setString("mushaf_last_range_config", R"({"from":"1:1"})");
        s.setInt("membership_stars_7", 12);
        s.setInt("membership_stars_anon", 3);
    });
    const SourceFavoritesService favorites(storage.get());
    EXPECT_EQ(favorites.lastBook(SourceFavoriteSettings::lastTafsirBook), QStringLiteral("wajiz"));
    EXPECT_EQ(favorites.lastBook(SourceFavoriteSettings::lastI3rabBook), QStringLiteral("muyassar"));
    EXPECT_EQ(favorites.getDefault(), QStringLiteral("lisan"));
    EXPECT_EQ(favorites.getFavorites(SourceFavoriteKind::tafsir), (QStringList{"a", "b"}));

    // This service takes the shared pointer, while the ones around it take the bare one; for
    // those, storage has to stay alive as long as they are used.
    const GamePreferencesService games(storage);
    EXPECT_EQ(games.localPlayerName(), QStringLiteral("Sara"));
    // The record is returned as the stored JSON text, unparsed.
    EXPECT_EQ(games.serverPlayerNameRecord(), QStringLiteral(R"({"user_id":1,"name":{"name":"S"}})"));
    // The caller names the options it wants. "mode" is stored and returned, while "absent" has no
    // key and is left out instead of coming back with an empty value.
    const StoredGameSetup setup = games.setup("anagram", {"mode", "absent"});
    EXPECT_EQ(setup.difficulty, QStringLiteral("hard"));
    EXPECT_EQ(setup.players, 3);
    EXPECT_EQ(setup.askMeaning, true);
    EXPECT_EQ(setup.options, (QList<std::pair<QString, QString>>{{"mode", "square"}}));
    EXPECT_EQ(games.setup("crossword", {}).players, std::nullopt) << "another game's fields are its own";

    const MushafViewSettingsService view(storage.get());
    EXPECT_EQ(view.option(MushafViewSettings::viewMode), QStringLiteral("continuous"));
    // A view option that was not stored is nullopt, which a caller can tell apart from a stored
    // text.
    EXPECT_EQ(view.option(MushafViewSettings::axis), std::nullopt);
    EXPECT_FALSE(view.twoPageLandscape());
    EXPECT_EQ(view.option(MushafViewSettings::lastPlayerRange), QStringLiteral(R"({"from":"1:1"})"));

    // The star functions are static and find their storage through the registry, so it is emptied
    // first and given this test's provider alone.
    platform::Registry::instance().reset();
    platform::Registry::instance().put<StorageProvider>(storage);
    EXPECT_EQ(AchievementsService::shownStars(7), 12);
    // Without a user id the count is kept under the suffix "anon", separate from the numbered
    // users.
    EXPECT_EQ(AchievementsService::shownStars(std::nullopt), 3);
    // No count stored is nullopt and not 0.
    EXPECT_EQ(AchievementsService::shownStars(8), std::nullopt);
    AchievementsService::keepShownStars(8, 5);
    // The number is kept as decimal text, so it can be read as a string too.
    EXPECT_EQ(storage->getString("membership_stars_8"), QStringLiteral("5"));
    // Resetting takes the storage away again, both for the check below and so that later tests do
    // not find this provider.
    platform::Registry::instance().reset();
    EXPECT_EQ(AchievementsService::shownStars(7), std::nullopt) << "no container, nothing claimed";
    platform::storage::KeyValueContainer::closeAllForTests();
}

// The setup is filled by position: difficulty, players, the meaning question, then the options as
// pairs of name and value. Each part gets a key of its own under games_setup_root_grid_, and
// numbers and flags are stored as plain text, so 2 becomes "2" and false becomes "false".
TEST(StoredSettingsTest, AGameSetupIsWrittenFieldByFieldInTheOldText) {
    auto memory = std::make_shared<testing_support::MemoryStorageProvider>();
    GamePreferencesService games(memory);
    games.storeSetup("root_grid", {QStringLiteral("medium"), 2, false, {{"size", "5"}, {"hint", "on"}}});
    EXPECT_EQ(memory->values.value("games_setup_root_grid_difficulty"), "medium");
    EXPECT_EQ(memory->values.value("games_setup_root_grid_players"), "2");
    EXPECT_EQ(memory->values.value("games_setup_root_grid_meaning"), "false");
    EXPECT_EQ(memory->values.value("games_setup_root_grid_opt_size"), "5");
    EXPECT_EQ(memory->values.value("games_setup_root_grid_opt_hint"), "on");
    games.setServerPlayerNameRecord("x");
    games.forgetServerPlayerName();
    // Forgetting removes the key itself; an empty text left in its place would fail this check.
    EXPECT_FALSE(memory->values.contains("games_server_player_name_v1"));
    GamePreferencesService none(nullptr);
    // Without storage a read gives an empty name and a write does nothing, so screens work with no
    // container open.
    EXPECT_EQ(none.localPlayerName(), QString());
    EXPECT_NO_THROW(none.storeSetup("root_grid", {QStringLiteral("easy"), 1, true, {}}));
}

// Writing uses literal keys and reading uses the declared settings, so a declaration whose key or
// type drifts away from the stored form fails here.
TEST(StoredSettingsTest, ValuesAnEarlierRunStoredUnderTheirOldNamesAreReadThroughTheirDeclarations) {
    // The names are the ones earlier versions wrote: a renamed declaration would lose them.
    QTemporaryDir dir;
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        // False is stored for both switches, so the expected value has to be read from a key that
        // is present and cannot come from a missing one taken as true.
        s.setBool("games_sound_enabled", false);
        s.setBool("games_haptics_enabled", false);
        s.setInt("app_review:last_prompt_ms", 1234);
        s.setBool("app_review:pending_root_prompt", true);
        s.setInt("daily_roots_goal", 25);
    });
    const SettingStore store(storage.get());
    EXPECT_EQ(store.get(GameSoundSettings::enabled), false);
    EXPECT_EQ(store.get(GameHapticsSettings::enabled), false);
    EXPECT_EQ(store.get(AppReviewSettings::lastPrompt), 1234);
    EXPECT_EQ(store.get(AppReviewSettings::pendingRootPrompt), true);
    EXPECT_EQ(store.get(LearningPathSettings::dailyGoal), 25);
    platform::storage::KeyValueContainer::closeAllForTests();
}
