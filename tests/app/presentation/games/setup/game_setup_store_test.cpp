// The set-up options and the stored choice of each game: defaults, keys, fallbacks and saving.
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

// Checks the list of set-up specs, then how a game's choice is written to storage and read back.
// Both directions go through the StorageProvider in the registry, so the fixture puts an in-memory
// one there, and the tests read or plant raw values under the game's keys. save is a task that
// runTask runs, while load answers directly. The stored choices are those of the letter matrix,
// the one game with an option of its own, so the option's key is covered along with the common
// ones.
class SetupStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is shared by the whole program, so it is emptied before the put and again
        // after each test.
        platform::Registry::instance().reset();
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(storage);
    }
    void TearDown() override { platform::Registry::instance().reset(); }
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
};

// The dereference needs a known id: of gives nothing for others, as the guess_root check below
// shows.
const GameSetupSpec& matrix() { return *GameSetupSpec::of("letter_matrix"); }

}  // namespace

TEST(GameSetupSpecs, TwelveGamesWithTheirOptions) {
    // Compared place by place with the specs, so the order of the games is checked too.
    const QStringList ids = {"crossword", "word_wheel", "root_grid", "letter_matrix", "root_builder", "letter_cards",
                             "anagram", "letter_swap", "root_seek", "memory_pairs", "odd_one_out", "quranic_sort"};
    ASSERT_EQ(GameSetupSpec::all().size(), 12);
    for (int i = 0; i < ids.size(); ++i) {
        const GameSetupSpec& spec = GameSetupSpec::all()[i];
        EXPECT_EQ(spec.id, ids[i]);
        EXPECT_EQ(spec.defaultDifficulty, GameDifficulty::easy);
        EXPECT_EQ(spec.showDifficulty, spec.id != "anagram");
        EXPECT_GE(spec.howToPlay.size(), 3);
        EXPECT_EQ(spec.options.isEmpty(), spec.id != "letter_matrix");
    }
    EXPECT_EQ(GameSetupSpec::of("anagram")->howToPlay.size(), 4);
    EXPECT_FALSE(GameSetupSpec::of("guess_root"));
    const GameSetupResult defaults = GameSetupResult::fromSpec(matrix());
    EXPECT_EQ(defaults.difficulty, GameDifficulty::easy);
    EXPECT_EQ(defaults.playerCount, 1);
    EXPECT_FALSE(defaults.askMeaning);
    // The spec's own default wins over the fallback "x"; only an option that the result does not
    // hold, such as "other", gives the fallback.
    EXPECT_EQ(defaults.choice("matrix_mode", "x"), QStringLiteral("rows"));
    EXPECT_EQ(defaults.choice("other", "fallback"), QStringLiteral("fallback"));
    // Only the fields named in the braces change. C++ wants them in the order in which they are
    // declared.
    const GameSetupResult changed = defaults.copyWith({.playerCount = 3, .askMeaning = true});
    EXPECT_EQ(changed.playerCount, 3);
    EXPECT_TRUE(changed.askMeaning);
    EXPECT_EQ(changed.values, defaults.values);
}

TEST_F(SetupStoreTest, AFirstVisitStartsFromTheDefaults) {
    EXPECT_EQ(GameSetupStore::load(matrix()), GameSetupResult::fromSpec(matrix()));
    // An empty registry has no storage at all: load must still give the defaults, and save must
    // come to its end.
    platform::Registry::instance().reset();
    EXPECT_EQ(GameSetupStore::load(matrix()), GameSetupResult::fromSpec(matrix()));
    runTask(GameSetupStore::save(matrix(), GameSetupResult::fromSpec(matrix()).copyWith({.playerCount = 2})));  // nowhere to write
}

TEST_F(SetupStoreTest, SavesUnderTheGamesKeysAndLoadsThemBack) {
    // All four fields differ from their defaults (easy, 1, false, rows), so one that is not saved
    // or not loaded shows in the last comparison.
    GameSetupResult chosen = GameSetupResult::fromSpec(matrix()).copyWith(
        {.difficulty = GameDifficulty::hard, .playerCount = 3, .askMeaning = true, .values = QMap<QString, QString>{{"matrix_mode", "square"}}});
    runTask(GameSetupStore::save(matrix(), chosen));
    EXPECT_EQ(storage->values.value("games_setup_letter_matrix_difficulty"), QStringLiteral("hard"));
    EXPECT_EQ(storage->values.value("games_setup_letter_matrix_players"), QStringLiteral("3"));
    EXPECT_EQ(storage->values.value("games_setup_letter_matrix_meaning"), QStringLiteral("true"));
    EXPECT_EQ(storage->values.value("games_setup_letter_matrix_opt_matrix_mode"), QStringLiteral("square"));
    EXPECT_EQ(GameSetupStore::load(matrix()), chosen);
}

TEST_F(SetupStoreTest, EachFieldFallsBackOnItsOwn) {
    // The first four texts are planted in storage as they stand; the rest is what load should make
    // of them.
    struct Case {
        QString difficulty, players, meaning, mode;
        GameDifficulty d;
        int p;
        bool m;
        QString loadedMode;
    };
    // The player count is held between 1 and 4: "0" and "-3" give 1, "7" gives 4, and "two", being
    // no number, gives the default 1. An unknown difficulty gives easy, an unknown mode gives
    // rows, and "yes" does not count as true. The first and third rows show that a bad player
    // count leaves the other fields as stored.
    const std::vector<Case> cases = {
        {"medium", "0", "true", "square", GameDifficulty::medium, 1, true, "square"},
        {"extreme", "7", "yes", "columns", GameDifficulty::easy, 4, false, "rows"},
        {"hard", "two", "false", "rows", GameDifficulty::hard, 1, false, "rows"},
        {"", "-3", "", "", GameDifficulty::easy, 1, false, "rows"},
    };
    for (const Case& c : cases) {
        // insert replaces the value under a key, so nothing of the previous case is left and the
        // store needs no reset.
        storage->values.insert("games_setup_letter_matrix_difficulty", c.difficulty);
        storage->values.insert("games_setup_letter_matrix_players", c.players);
        storage->values.insert("games_setup_letter_matrix_meaning", c.meaning);
        storage->values.insert("games_setup_letter_matrix_opt_matrix_mode", c.mode);
        const GameSetupResult r = GameSetupStore::load(matrix());
        EXPECT_EQ(r.difficulty, c.d) << c.difficulty.toStdString();
        EXPECT_EQ(r.playerCount, c.p) << c.players.toStdString();
        EXPECT_EQ(r.askMeaning, c.m);
        EXPECT_EQ(r.choice("matrix_mode", "rows"), c.loadedMode);
    }
}

TEST_F(SetupStoreTest, AFailingWriteEndsTheSaveQuietly) {
    // Integers cannot be written; texts can.
    struct Failing : StorageProvider {
        QHash<QString, QString> values;
        std::optional<QString> getString(const QString& k) const override {
            return values.contains(k) ? std::optional<QString>(values.value(k)) : std::nullopt;
        }
        void setString(const QString& k, const QString& v) override { values.insert(k, v); }
        std::optional<qint64> getInt(const QString&) const override { return std::nullopt; }
        // The one write that fails. The player count is saved as an integer, so the save breaks
        // off there.
        void setInt(const QString&, qint64) override { throw std::runtime_error("disk full"); }
        std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
        void setBool(const QString& k, bool v) override { values.insert(k, v ? "true" : "false"); }
        void remove(const QString& k) override { values.remove(k); }
        bool contains(const QString& k) const override { return values.contains(k); }
        QStringList keys() const override { return values.keys(); }
    };
    auto failing = std::make_shared<Failing>();
    // Takes the place of the fixture's store for this test.
    platform::Registry::instance().put<StorageProvider>(failing);
    runTask(GameSetupStore::save(matrix(), GameSetupResult::fromSpec(matrix()).copyWith({.difficulty = GameDifficulty::medium})));
    // The difficulty is written before the player count and stays; the meaning would come after it
    // and is not reached. The exception must not leave save, and what was written before it is not
    // taken back, so this check depends on the order of the writes.
    EXPECT_EQ(failing->values.value("games_setup_letter_matrix_difficulty"), QStringLiteral("medium"));
    EXPECT_FALSE(failing->values.contains("games_setup_letter_matrix_meaning"));
}
