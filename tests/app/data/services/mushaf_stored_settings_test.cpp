// The player's and the page colours' settings: each under the key and in the text an earlier
// run wrote, read back from the container's file after a restart, and written the same way; an
// unreadable entry falls back to its default and leaves the others as they were.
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
using testing_support::reopenedAfter;
using testing_support::runTask;

namespace {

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
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        s.setString("playback_speed", "1.25");
        s.setString("selected_recitation", "qf:7");
        s.setString("audio_ts_order", R"(["audio_ts_qf:7_1"])");
        s.setString("audio_ts_qf:7_2", "{}");
    });
    auto audio = audioOver(storage.get());
    EXPECT_EQ(audio->speed.peek(), 1.25);
    EXPECT_EQ(audio->selectedReciter.peek(), ReciterRef::qf(7));
    // The stray surah joins the order as its oldest, in the same JSON text.
    EXPECT_EQ(storage->getString("audio_ts_order"), QStringLiteral(R"(["audio_ts_qf:7_2","audio_ts_qf:7_1"])"));

    runTask(audio->setSpeed(1.0));
    EXPECT_EQ(storage->getString("playback_speed"), QStringLiteral("1.0"));
    runTask(audio->setSpeed(0.75));
    EXPECT_EQ(storage->getString("playback_speed"), QStringLiteral("0.75"));
    runTask(audio->changeReciter(ReciterRef::qf(9)));
    EXPECT_EQ(storage->getString("selected_recitation"), QStringLiteral("qf:9"));
    EXPECT_EQ(MushafAudioSettings::playbackSpeed.fallback, 1.0);
    platform::storage::KeyValueContainer::closeAllForTests();
}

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

    storage->setString("selected_recitation", "nobody");
    storage->setString("playback_speed", "1.5");
    auto again = audioOver(storage.get());
    // Without the word-timed service the first reciter the user could pick stands in, unstored.
    EXPECT_EQ(again->selectedReciter.peek(), ReciterRef::mp3quran());
    EXPECT_EQ(again->speed.peek(), 1.5);
    EXPECT_EQ(storage->getString("selected_recitation"), QStringLiteral("nobody"));
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, ThePageColoursFromAnEarlierRunAreReadAndWrittenAsStored) {
    QTemporaryDir dir;
    const MushafCustomTheme mine = mineFrom("sepia");
    auto storage = reopenedAfter(dir, [&](StorageProvider& s) {
        s.setString("mushaf_theme_light", mine.preset.id);
        s.setString("mushaf_theme_dark", "darkBlue");
        s.setString("mushaf_custom_themes", MushafCustomTheme::encodeList({mine}));
        s.setString("mushaf_header_style", "doubleRule");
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
    colors.load(false, true);
    EXPECT_EQ(colors.pageTheme().preset.id, QStringLiteral("darkBlue"));

    runTask(colors.setPreset("white"));
    EXPECT_EQ(storage->getString("mushaf_theme_light"), QStringLiteral("white"));
    runTask(colors.setDigitColor(QColor::fromRgba(0xFF010203)));
    EXPECT_EQ(storage->getString("occurrence_numbers_text_color"), QString::number(0xFF010203u));
    runTask(colors.setColorFunctionalWords(false));
    EXPECT_EQ(storage->getString("color_functional_words"), QStringLiteral("false"));
    runTask(colors.setHeaderStyleOverride());
    EXPECT_FALSE(storage->getString("mushaf_header_style"));
    runTask(colors.deleteCustomTheme(mine.preset.id));
    EXPECT_EQ(storage->getString("mushaf_custom_themes"), MushafCustomTheme::encodeList({}));
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST(MushafStoredSettingsTest, AnUnreadablePageColourFallsBackAndLosesNothingElse) {
    QTemporaryDir dir;
    auto storage = reopenedAfter(dir, [](StorageProvider& s) {
        s.setString("mushaf_theme_light", "nonsense");
        s.setString("mushaf_theme_dark", "darkBlue");
        s.setString("mushaf_custom_themes", "{");
        s.setString("mushaf_header_style", "wavy");
        s.setString("occurrence_numbers_text_color", "red");
        s.setInt("ayah_endings_color", 0xFF445566);
    });
    MushafColorConfigService colors(storage.get(), [] { return false; });
    colors.load(false);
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
