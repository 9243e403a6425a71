// The player's and the page colours' settings: each under the key and in the text an earlier
// run wrote, read back from the container's file after a restart, and written the same way, so
// that the next start reads them back; an unreadable entry falls back to its default and leaves
// the others as they were.
#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/async.h"
#include "tests/support/reopened_storage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace app;
using testing_support::reopened;
using testing_support::reopenedAfter;
using testing_support::runTask;

namespace {

// A service with nothing behind it but the storage: the first four collaborators are null, the
// player factory gives no player and the outlets do nothing. onInit is run here, so a caller gets
// the service with its settings already read. The service works on through the raw storage
// pointer, so the storage must outlive it.
std::unique_ptr<MushafAudioService> audioOver(StorageProvider* storage) {
    MushafAudioService::Outlets quiet{[](const QString&) {}, [](const QString&, const QVariantMap&) {}};
    auto audio = std::make_unique<MushafAudioService>(nullptr, nullptr, nullptr, nullptr, storage,
                                                      [] { return std::unique_ptr<platform::audio::AudioPlayer>(); }, quiet);
    audio->onInit();
    return audio;
}

MushafCustomTheme mineFrom(const char* presetId) {
    return MushafColorConfigService::draftFromPreset(mushafPresetById(presetId, MushafBrightness::light), QStringLiteral("Mine"));
}

}  // namespace

TEST(MushafStoredSettingsTest, ThePlayersChoicesFromAnEarlierRunAreReadAndWrittenAsStored) {
    QTemporaryDir dir;
    // The seeding writes raw keys and texts rather than going through the service, so the test
    // fails if the service changes its stored format.
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        s.setString("playback_speed", "1.25");
        s.setString("selected_recitation", "qf:7");
        // The order names the key ending in _1, which has no entry of its own here, and leaves out
        // the one ending in _2, which has.
        s.setString("audio_ts_order", R"(["audio_ts_qf:7_1"])");
        s.setString("audio_ts_qf:7_2", "{}");
    });
    auto audio = audioOver(storage.get());
    EXPECT_EQ(audio->speed.peek(), 1.25);
    EXPECT_EQ(audio->selectedReciter.peek(), ReciterRef::qf(7));
    // The stray surah joins the order as its oldest, in the same JSON text.
    EXPECT_EQ(storage->getString("audio_ts_order"), QStringLiteral(R"(["audio_ts_qf:7_2","audio_ts_qf:7_1"])"));

    // A whole speed must keep its decimal: QString::number(1.0) would give "1", which is not the
    // text expected here.
    runTask(audio->setSpeed(1.0));
    EXPECT_EQ(storage->getString("playback_speed"), QStringLiteral("1.0"));
    runTask(audio->setSpeed(0.75));
    EXPECT_EQ(storage->getString("playback_speed"), QStringLiteral("0.75"));
    runTask(audio->changeReciter(ReciterRef::qf(9)));
    EXPECT_EQ(storage->getString("selected_recitation"), QStringLiteral("qf:9"));
    EXPECT_EQ(MushafAudioSettings::playbackSpeed.fallback, 1.0);

    // The next start: a new player over the file finds the choices just made.
    audio.reset();
    // Comes after the service, which points at this storage, and before reopening, so that the
    // values below come from the file and not from the old object.
    storage.reset();
    storage = reopened(dir);
    auto restarted = audioOver(storage.get());
    EXPECT_EQ(restarted->speed.peek(), 0.75);
    EXPECT_EQ(restarted->selectedReciter.peek(), ReciterRef::qf(9));
    restarted.reset();
    // Runs while the temporary folder still exists, as dir removes it when the test ends, and
    // after the objects that used the container are gone.
    platform::storage::KeyValueContainer::closeAllForTests();
}

// Two rounds with the roles swapped: first the speed is unreadable and the reciter good, then the
// reciter is unreadable and the speed good. Each round checks that the good setting still comes
// through.
TEST(MushafStoredSettingsTest, AnUnreadableSpeedOrReciterFallsBackAndLosesNothingElse) {
    QTemporaryDir dir;
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        s.setString("playback_speed", "fast");
        s.setString("selected_recitation", "qf:11");
        s.setString("audio_ts_order", R"(["audio_ts_qf:11_3"])");
        s.setString("audio_ts_qf:11_3", "{}");
    });
    auto audio = audioOver(storage.get());
    EXPECT_EQ(audio->speed.peek(), 1.0);
    EXPECT_EQ(audio->selectedReciter.peek(), ReciterRef::qf(11));
    EXPECT_EQ(storage->getString("playback_speed"), QStringLiteral("fast")) << "kept until the user picks a speed";
    EXPECT_EQ(storage->getString("audio_ts_order"), QStringLiteral(R"(["audio_ts_qf:11_3"])"));

    // Written straight to the storage and not through the service, so the bad text is what the
    // next start finds.
    storage->setString("selected_recitation", "nobody");
    storage->setString("playback_speed", "1.5");
    audio.reset();
    storage.reset();
    storage = reopened(dir);
    auto again = audioOver(storage.get());
    // Without the word-timed service the first reciter the user could pick stands in, unstored.
    EXPECT_EQ(again->selectedReciter.peek(), ReciterRef::mp3quran());
    EXPECT_EQ(again->speed.peek(), 1.5);
    EXPECT_EQ(storage->getString("selected_recitation"), QStringLiteral("nobody"));
    again.reset();
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, ThePageColoursFromAnEarlierRunAreReadAndWrittenAsStored) {
    QTemporaryDir dir;
    // Made before the storage, because its id and its encoded form go into the seed. The light
    // choice names this custom theme and not a built-in one, so finding it needs the list of
    // custom themes too.
    const MushafCustomTheme mine = mineFrom("sepia");
    auto storage = reopenedAfter(dir, [&](StorageProvider& s) {
        s.setString("mushaf_theme_light", mine.preset.id);
        s.setString("mushaf_theme_dark", "darkBlue");
        s.setString("mushaf_custom_themes", MushafCustomTheme::encodeList({mine}));
        s.setString("mushaf_header_style", "doubleRule");
        // Colours are kept as one number with alpha in the top byte: 0xFF112233 is 4279312947,
        // which is beyond a signed 32-bit int.
        s.setInt("occurrence_numbers_text_color", 0xFF112233);
        s.setInt("ayah_endings_color", 0xFF445566);
        s.setBool("color_functional_words", true);
        s.setInt("functional_words_color", 0xFF778899);
        s.setBool("show_occurrence_numbers", true);
        s.setBool("show_occurrence_numbers_for_functional", true);
    });
    MushafColorConfigService colors(storage.get(), [] { return false; });
    colors.load(false);
    ASSERT_EQ(colors.customThemes().size(), 1);
    EXPECT_EQ(colors.customThemes().first().preset.id, mine.preset.id);
    EXPECT_EQ(colors.pageTheme().preset.id, mine.preset.id);
    EXPECT_EQ(colors.headerStyleOverride(), MushafSurahHeaderStyle::doubleRule);
    EXPECT_EQ(colors.ayahEndingsOverride(), QColor::fromRgba(0xFF445566));
    EXPECT_EQ(colors.digitStyle().color, QColor::fromRgba(0xFF112233));
    EXPECT_EQ(colors.resolver()->functionalColor, QColor::fromRgba(0xFF778899));
    EXPECT_TRUE(colors.resolver()->showOccurrenceNumbers);
    EXPECT_TRUE(colors.showDigitsForFunctional());
    // The second argument switches to the dark page: the same service then gives the theme stored
    // under the dark key.
    colors.load(false, true);
    EXPECT_EQ(colors.pageTheme().preset.id, QStringLiteral("darkBlue"));

    // The dark page is the one loaded now, yet white has to land under the light key; after the
    // restart the dark choice is still darkBlue.
    runTask(colors.setPreset("white"));
    EXPECT_EQ(storage->getString("mushaf_theme_light"), QStringLiteral("white"));
    runTask(colors.setDigitColor(QColor::fromRgba(0xFF010203)));
    // A colour is written as decimal text, here 4278256131.
    EXPECT_EQ(storage->getString("occurrence_numbers_text_color"), QString::number(0xFF010203u));
    runTask(colors.setColorFunctionalWords(false));
    EXPECT_EQ(storage->getString("color_functional_words"), QStringLiteral("false"));
    // Without a style the override is cleared by removing its key, so getString finds nothing and
    // the restarted service reports nullopt.
    runTask(colors.setHeaderStyleOverride());
    EXPECT_FALSE(storage->getString("mushaf_header_style"));
    // White is already the light choice, so the theme being deleted is not the selected one. The
    // key stays and holds the encoding of an empty list.
    runTask(colors.deleteCustomTheme(mine.preset.id));
    EXPECT_EQ(storage->getString("mushaf_custom_themes"), MushafCustomTheme::encodeList({}));

    // The next start: a new service over the file reads the colours just chosen, and the ones
    // left alone as they were.
    const auto next = reopened(dir);
    MushafColorConfigService restarted(next.get(), [] { return false; });
    restarted.load(false);
    EXPECT_EQ(restarted.pageTheme().preset.id, QStringLiteral("white"));
    EXPECT_TRUE(restarted.customThemes().isEmpty());
    EXPECT_EQ(restarted.digitStyle().color, QColor::fromRgba(0xFF010203));
    EXPECT_FALSE(restarted.colorFunctionalWords());
    EXPECT_EQ(restarted.headerStyleOverride(), std::nullopt);
    EXPECT_EQ(restarted.ayahEndingsOverride(), QColor::fromRgba(0xFF445566));
    EXPECT_EQ(restarted.functionalWordsColor(), QColor::fromRgba(0xFF778899));
    restarted.load(false, true);
    EXPECT_EQ(restarted.pageTheme().preset.id, QStringLiteral("darkBlue"));
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, AnUnreadablePageColourFallsBackAndLosesNothingElse) {
    QTemporaryDir dir;
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        // Each bad entry fails in its own way: an id of no theme, JSON cut short, a style name
        // that does not exist, a word in place of a number. The dark theme and the ayah-ending
        // colour are good and must survive.
        s.setString("mushaf_theme_light", "nonsense");
        s.setString("mushaf_theme_dark", "darkBlue");
        s.setString("mushaf_custom_themes", "{");
        s.setString("mushaf_header_style", "wavy");
        s.setString("occurrence_numbers_text_color", "red");
        s.setInt("ayah_endings_color", 0xFF445566);
    });
    MushafColorConfigService colors(storage.get(), [] { return false; });
    colors.load(false);
    // The expected defaults come from the app's own functions and types, so choosing another
    // default does not break the test.
    EXPECT_EQ(colors.pageTheme().preset.id, mushafDefaultPreset(MushafBrightness::light).id);
    EXPECT_TRUE(colors.customThemes().isEmpty());
    EXPECT_EQ(colors.headerStyleOverride(), std::nullopt);
    EXPECT_EQ(colors.digitStyle().color, MushafDigitStyle{}.color);
    EXPECT_EQ(colors.ayahEndingsOverride(), QColor::fromRgba(0xFF445566));
    EXPECT_EQ(storage->getString("mushaf_theme_dark"), QStringLiteral("darkBlue"));
    EXPECT_EQ(storage->getString("mushaf_custom_themes"), QStringLiteral("{"));
    EXPECT_EQ(storage->getString("occurrence_numbers_text_color"), QStringLiteral("red"));
    colors.load(false, true);
    EXPECT_EQ(colors.pageTheme().preset.id, QStringLiteral("darkBlue"));
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, TheWordColourMapsFromAnEarlierRunAreReadAndWrittenAsStoredInTheirOrder) {
    QTemporaryDir dir;
    // Keys out of sorted order, an Arabic root and one that needs escaping, as an earlier run
    // wrote them.
    const QString rootColors = QString::fromUtf8(R"({"ملك":4294901760,"zeta":4282664004,"a\"b":4278190335})");
    const QString rootEnabled = QString::fromUtf8(R"({"ملك":true,"zeta":false,"a\"b":true})");
    const QString flags = QStringLiteral(R"({"7":true,"1":false,"2-4":true})");
    const QString occurrenceColors = QStringLiteral(R"({"7":4294901760,"1":4282664004,"2-4":4278190335})");
    auto storage = reopenedAfter(dir, [&](StorageProvider& s) {
        s.setString("root_colors", rootColors);
        s.setString("root_enabled", rootEnabled);
        s.setString("color_occurences", flags);
        s.setString("occurrences_colors", occurrenceColors);
    });
    MushafColorConfigService colors(storage.get(), [] { return false; });
    colors.load(false);
    // The maps are read as lists of pairs and checked by position. A QJsonObject sorts its keys
    // and would give 1, 2-4, 7 for the occurrences instead of 7, 1, 2-4.
    ASSERT_EQ(colors.rootColors().size(), 3u);
    EXPECT_EQ(colors.rootColors()[0].first, QString::fromUtf8("ملك"));
    EXPECT_EQ(colors.rootColors()[1].first, QStringLiteral("zeta"));
    EXPECT_EQ(colors.rootColors()[2].first, QStringLiteral("a\"b"));
    EXPECT_EQ(colors.rootColors()[0].second, QColor::fromRgba(0xFFFF0000));
    ASSERT_EQ(colors.rootEnabled().size(), 3u);
    EXPECT_FALSE(colors.rootEnabled()[1].second);
    ASSERT_EQ(colors.occurrenceEnabled().size(), 3u);
    EXPECT_EQ(colors.occurrenceEnabled()[0].first, QStringLiteral("7"));
    EXPECT_FALSE(colors.occurrenceEnabled()[1].second);
    ASSERT_EQ(colors.occurrenceColors().size(), 3u);
    EXPECT_EQ(colors.occurrenceColors()[2].first, QStringLiteral("2-4"));
    EXPECT_EQ(colors.resolver()->rootColors.value(QString::fromUtf8("ملك")), QColor::fromRgba(0xFFFF0000));
    // zeta has a colour but its flag is false, so the resolver leaves it out while rootColors()
    // still lists it.
    EXPECT_FALSE(colors.resolver()->rootColors.contains(QStringLiteral("zeta")));
    EXPECT_EQ(colors.resolver()->exactOccurrenceColors.value(7), QColor::fromRgba(0xFFFF0000));

    // Setting an entry to the colour it has rewrites both maps of its kind in the text they had.
    runTask(colors.setRootColor(QString::fromUtf8("ملك"), QColor::fromRgba(0xFFFF0000)));
    // Both keys are compared as whole texts, so a changed order, a lost escape or a different
    // number format would show.
    EXPECT_EQ(storage->getString("root_colors"), rootColors);
    EXPECT_EQ(storage->getString("root_enabled"), rootEnabled);
    runTask(colors.updateOccurrenceColor(QStringLiteral("7"), QColor::fromRgba(0xFFFF0000)));
    EXPECT_EQ(storage->getString("color_occurences"), flags);
    EXPECT_EQ(storage->getString("occurrences_colors"), occurrenceColors);

    // A new entry goes last; the others keep their places.
    runTask(colors.addCustomOccurrence(QStringLiteral("9"), 0));
    // One call adds to both maps: true among the flags, and 0xFFFF6F61, or 4294930273 in decimal,
    // among the colours.
    EXPECT_EQ(storage->getString("color_occurences"), QStringLiteral(R"({"7":true,"1":false,"2-4":true,"9":true})"));
    EXPECT_EQ(storage->getString("occurrences_colors"),
              QStringLiteral(R"({"7":4294901760,"1":4282664004,"2-4":4278190335,"9":%1})").arg(0xFFFF6F61u));

    // The next start: a new service over the file reads the maps in the order they were kept.
    const auto next = reopened(dir);
    MushafColorConfigService restarted(next.get(), [] { return false; });
    restarted.load(false);
    ASSERT_EQ(restarted.rootColors().size(), 3u);
    EXPECT_EQ(restarted.rootColors()[0].first, QString::fromUtf8("ملك"));
    EXPECT_EQ(restarted.rootColors()[2].first, QStringLiteral("a\"b"));
    ASSERT_EQ(restarted.occurrenceEnabled().size(), 4u);
    EXPECT_EQ(restarted.occurrenceEnabled()[0].first, QStringLiteral("7"));
    EXPECT_EQ(restarted.occurrenceEnabled()[3].first, QStringLiteral("9"));
    EXPECT_TRUE(restarted.occurrenceEnabled()[3].second);
    ASSERT_EQ(restarted.occurrenceColors().size(), 4u);
    EXPECT_EQ(restarted.occurrenceColors()[3].first, QStringLiteral("9"));
    EXPECT_EQ(restarted.resolver()->exactOccurrenceColors.value(9), QColor::fromRgba(0xFFFF6F61));
    platform::storage::KeyValueContainer::closeAllForTests();
}

// One map of each pair is bad and its partner good: the root colours and the occurrence flags
// fail, the root flags and the occurrence colours do not.
TEST(MushafStoredSettingsTest, AnUnreadableWordColourMapFallsBackAndLosesNothingElse) {
    QTemporaryDir dir;
    const QString rootEnabled = QStringLiteral(R"({"zeta":false,"alpha":true})");
    const QString occurrenceColors = QStringLiteral(R"({"3":4294901760,"1":4282664004})");
    auto storage = reopenedAfter(dir, [&](StorageProvider& s) {
        s.setString("root_colors", "{");
        s.setString("root_enabled", rootEnabled);
        // Valid JSON, but a list and not an object, so it fails by its shape where "{" fails to
        // parse.
        s.setString("color_occurences", "[true]");
        s.setString("occurrences_colors", occurrenceColors);
    });
    MushafColorConfigService colors(storage.get(), [] { return false; });
    colors.load(false);
    // The two fallbacks differ: the root colours become empty, while the occurrence flags below
    // get a built-in set.
    EXPECT_TRUE(colors.rootColors().empty());
    ASSERT_EQ(colors.rootEnabled().size(), 2u);
    EXPECT_EQ(colors.rootEnabled()[0].first, QStringLiteral("zeta"));
    // The built-in counts one to five, all on.
    ASSERT_EQ(colors.occurrenceEnabled().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(colors.occurrenceEnabled()[i].first, QString::number(i + 1));
        EXPECT_TRUE(colors.occurrenceEnabled()[i].second);
    }
    ASSERT_EQ(colors.occurrenceColors().size(), 2u);
    EXPECT_EQ(colors.occurrenceColors()[0].first, QStringLiteral("3"));
    // The two sources meet here: 3 is on through the built-in flags, and its red comes from the
    // stored colours that were left intact.
    EXPECT_EQ(colors.resolver()->exactOccurrenceColors.value(3), QColor::fromRgba(0xFFFF0000));
    // Reading writes nothing: the unreadable texts stay until the user changes that map.
    EXPECT_EQ(storage->getString("root_colors"), QStringLiteral("{"));
    EXPECT_EQ(storage->getString("root_enabled"), rootEnabled);
    EXPECT_EQ(storage->getString("color_occurences"), QStringLiteral("[true]"));
    EXPECT_EQ(storage->getString("occurrences_colors"), occurrenceColors);
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, TheOldThemeNumbersFromAnEarlierRunAreMigratedOnce) {
    QTemporaryDir dir;
    // Each run: the old numbers as given, then the light and the dark page theme chosen.
    auto run = [&](qint64 light, qint64 dark) {
        // The folder is captured and shared, so the second call finds what the first left in the
        // file. Each call has its own storage and service, and both are gone when it returns, the
        // service first.
        auto storage = reopenedAfter(dir, [&](StorageProvider& s) {
            s.setInt("quran_theme_light", light);
            s.setInt("quran_theme_dark", dark);
        });
        MushafColorConfigService colors(storage.get(), [] { return false; });
        colors.load(false);
        EXPECT_EQ(colors.pageTheme().preset.id, QStringLiteral("sepia"));
        colors.load(false, true);
        EXPECT_EQ(colors.pageTheme().preset.id, QStringLiteral("darkBlue"));
        // The migrated names must also be stored under the new keys, since a later start depends
        // on them.
        EXPECT_EQ(storage->getString("mushaf_theme_light"), QStringLiteral("sepia"));
        EXPECT_EQ(storage->getString("mushaf_theme_dark"), QStringLiteral("darkBlue"));
    };
    // The first run turns 2 and 1 into sepia and darkBlue. The second writes 0 and 2 over the old
    // numbers, yet its checks are the same, because the new keys from the first run must win over
    // them.
    run(2, 1);
    // After a restart the old numbers no longer count: the migrated choice stands.
    run(0, 2);
    platform::storage::KeyValueContainer::closeAllForTests();
}
