// Page themes over an in-memory store: choosing a theme files it under its own brightness,
// creating and updating custom themes, working copies, following the brightness, the two
// overrides and the word-colouring switches, each write raising the configuration version.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

// Keeps the store, the brightness answer and the service together, so a test can change the stored
// values or the appearance and see how the service responds.
class PageThemesTest : public ::testing::Test {
protected:
    // The callback reads the flag each time it is called, so a test can switch the appearance
    // later. Loading is finished here, which means the tests start from a loaded service on an
    // empty store.
    PageThemesTest() : colors(&storage, [this] { return dark; }) { runTask(colors.ensureLoaded()); }

    // Makes a custom theme from a built-in preset, with a fresh id unless one is given. The lookup
    // is made for the light brightness, so the presets named here are light ones.
    MushafCustomTheme customOf(const char* presetId, const QString& name, const QString& id = {}) {
        const MushafThemePreset& p = mushafPresetById(QString::fromLatin1(presetId), MushafBrightness::light);
        return MushafCustomTheme::from(p, id.isEmpty() ? newMushafCustomThemeId() : id, name);
    }
    std::optional<QString> stored(const char* key) const { return storage.getString(QString::fromLatin1(key)); }

    // Must stay above the service: members are built in declaration order and destroyed in
    // reverse, and the service holds a pointer to this store.
    testing_support::MemoryStorageProvider storage;
    bool dark = false;
    MushafColorConfigService colors;
};

}  // namespace

TEST_F(PageThemesTest, ADarkPresetChosenInTheLightAppearanceIsFiledUnderDark) {
    const QString lightBefore = colors.pageTheme().preset.id;
    const int version = colors.generation();
    // The theme is filed by its own brightness, not by the current one. The light page keeps its
    // theme, yet the version still rises by one because a stored choice has changed.
    runTask(colors.setPreset("darkBlue"));
    EXPECT_EQ(stored("mushaf_theme_dark"), "darkBlue");
    EXPECT_EQ(colors.pageTheme().preset.id, lightBefore);
    EXPECT_EQ(colors.generation(), version + 1);

    runTask(colors.setPreset("blue"));
    EXPECT_EQ(stored("mushaf_theme_light"), "blue");
    EXPECT_EQ(colors.pageTheme().preset.id, "blue");
    // An id that names nothing selects the default of the appearance in force.
    runTask(colors.setPreset("nowhere"));
    // The unknown id is not stored. The appearance is light, so the light default replaces "blue",
    // and the dark choice made earlier is left alone.
    EXPECT_EQ(stored("mushaf_theme_light"), "mint");
    EXPECT_EQ(stored("mushaf_theme_dark"), "darkBlue");
}

TEST_F(PageThemesTest, CreatingStoresAfterTheOthersWithAFreshIdOnCollision) {
    const MushafCustomTheme first = runTask(colors.createCustomTheme(customOf("sepia", "أولى", "custom:fixed")));
    EXPECT_EQ(first.preset.id, "custom:fixed");
    EXPECT_EQ(colors.pageTheme().preset.id, "custom:fixed");  // of the appearance in force: selected
    // The same id is offered a second time. The service has to return the theme under the id it
    // really stored, so callers should use the returned theme and not the one they passed in.
    const MushafCustomTheme second = runTask(colors.createCustomTheme(customOf("blue", "ثانية", "custom:fixed")));
    EXPECT_NE(second.preset.id, "custom:fixed");
    EXPECT_TRUE(second.preset.id.startsWith("custom:"));
    // Skips the seven characters of "custom:"; what follows must parse as a random UUID.
    EXPECT_EQ(QUuid::fromString(second.preset.id.mid(7)).version(), QUuid::Random);
    EXPECT_EQ(second.preset.nameAr, "ثانية");
    ASSERT_EQ(colors.customThemes().size(), 2);
    EXPECT_EQ(colors.customThemes()[0].preset.nameAr, "أولى");
    EXPECT_EQ(colors.customThemes()[1].preset.id, second.preset.id);
    // Creating a theme of the brightness in force also selects it, so the second theme has taken
    // the selection over from the first.
    EXPECT_EQ(stored("mushaf_theme_light"), second.preset.id);
    // The stored list reads back the same.
    EXPECT_EQ(MushafCustomTheme::decodeList(stored("mushaf_custom_themes")), colors.customThemes());
}

TEST_F(PageThemesTest, ADarkThemeMadeInTheLightAppearanceIsKeptNotSelected) {
    // The draft takes its dark brightness from the preset "black", while the appearance in force
    // is light.
    const MushafCustomTheme made = runTask(colors.createCustomTheme(
        MushafColorConfigService::draftFromPreset(mushafPresetById("black", MushafBrightness::dark))));
    EXPECT_EQ(colors.pageTheme().preset.id, "mint");
    // The dark key may be absent or name another theme; what must not happen is that it names the
    // new one.
    EXPECT_FALSE(stored("mushaf_theme_dark").has_value() && *stored("mushaf_theme_dark") == made.preset.id);
    EXPECT_TRUE(colors.customThemesFor(MushafBrightness::light).isEmpty());
    ASSERT_EQ(colors.customThemesFor(MushafBrightness::dark).size(), 1);
    EXPECT_EQ(colors.customThemesFor(MushafBrightness::dark)[0].preset.nameAr, "أسود (نسخة)");
}

TEST_F(PageThemesTest, UpdatingKeepsThePlaceAndAnUnknownIdChangesNothing) {
    const auto a = runTask(colors.createCustomTheme(customOf("sepia", "أ")));
    const auto b = runTask(colors.createCustomTheme(customOf("sepia", "ب")));
    // The stored text is compared as a whole, so even a rewrite that changed the order or the
    // formatting would be noticed.
    const QString before = *stored("mushaf_custom_themes");
    const int version = colors.generation();
    // This theme has a fresh id that was never created. The update must not add it, write the list
    // or raise the version.
    runTask(colors.updateCustomTheme(customOf("blue", "مجهول")));
    EXPECT_EQ(*stored("mushaf_custom_themes"), before);
    EXPECT_EQ(colors.generation(), version);

    // The copy changes one colour and the name but keeps the id, and the id is how the update
    // finds the entry to replace.
    const auto renamed = a.copyWith({{MushafThemeColorSlot::rule, QColor::fromRgba(0xFF123456)}}, {}, QString("أ٢"));
    runTask(colors.updateCustomTheme(renamed));
    EXPECT_EQ(colors.generation(), version + 1);
    ASSERT_EQ(colors.customThemes().size(), 2);
    // The first entry is replaced where it stands. Removing and appending would have swapped the
    // two.
    EXPECT_EQ(colors.customThemes()[0], renamed);
    EXPECT_EQ(colors.customThemes()[1], b);
}

TEST_F(PageThemesTest, ABrightnessChangeRepointsTheOldSelection) {
    const auto made = runTask(colors.createCustomTheme(customOf("sepia", "ليلي")));
    ASSERT_EQ(stored("mushaf_theme_light"), made.preset.id);
    // The id stays the same and only the brightness changes, so the light selection now names a
    // theme that is no longer light.
    MushafCustomTheme darker = made;
    darker.preset.brightness = MushafBrightness::dark;
    runTask(colors.updateCustomTheme(darker));
    // The light key has to move to the light default, since a dark theme cannot serve the light
    // appearance. The theme itself stays in the list, now among the dark ones.
    EXPECT_EQ(stored("mushaf_theme_light"), "mint");
    EXPECT_EQ(colors.pageTheme().preset.id, "mint");
    EXPECT_EQ(colors.customThemesFor(MushafBrightness::dark).size(), 1);
}

TEST_F(PageThemesTest, ADeletedDarkSelectionFallsBackToDarkMint) {
    dark = true;
    // Changing the flag alters only what the callback answers. This call makes the service load
    // the dark selection, so the theme created next is of the brightness in force and becomes
    // selected.
    runTask(colors.refreshForBrightness(MushafBrightness::dark));
    const auto made = runTask(colors.createCustomTheme(
        MushafColorConfigService::draftFromPreset(mushafPresetById("darkSepia", MushafBrightness::dark), "سمتي")));
    EXPECT_EQ(colors.pageTheme().preset.id, made.preset.id);
    runTask(colors.deleteCustomTheme(made.preset.id));
    // The stored selection is rewritten as well, so no key is left naming a deleted theme. The
    // fallback is the default of the dark side, not the light "mint".
    EXPECT_EQ(stored("mushaf_theme_dark"), "darkMint");
    EXPECT_EQ(colors.pageTheme().preset.id, "darkMint");
}

TEST_F(PageThemesTest, WorkingCopiesAreNamedAfterThePresetAndStoreNothing) {
    const auto copy = MushafColorConfigService::draftFromPreset(mushafPresetById("mint", MushafBrightness::light));
    // Without a name of its own the copy takes the preset's Arabic name followed by the word for
    // "copy" in brackets. A name passed in is used as it is.
    EXPECT_EQ(copy.preset.nameAr, "أخضر (نسخة)");
    EXPECT_TRUE(isMushafCustomThemeId(copy.preset.id));
    EXPECT_EQ(copy.preset.colors, mushafPresetById("mint", MushafBrightness::light).colors);
    EXPECT_EQ(MushafColorConfigService::draftFromPreset(mushafDefaultPreset(MushafBrightness::light), "سمتي").preset.nameAr,
              "سمتي");
    // A copy of a copy also gets a new id, so storing it cannot overwrite the theme it came from.
    EXPECT_NE(MushafColorConfigService::draftFromPreset(copy.preset).preset.id, copy.preset.id);
    EXPECT_FALSE(stored("mushaf_custom_themes").has_value());
    // Built-in and custom ids must not overlap, because the form of the id is what marks a theme
    // as custom.
    for (const auto& p : mushafThemePresets()) EXPECT_FALSE(isMushafCustomThemeId(p.id)) << p.id.toStdString();
}

TEST_F(PageThemesTest, FollowingTheBrightnessReloadsOnlyOnAChange) {
    const int version = colors.generation();
    runTask(colors.refreshForBrightness(MushafBrightness::light));
    // The light configuration is already loaded, so the call does nothing. A needless version
    // change would make pages rebuild their models.
    EXPECT_EQ(colors.generation(), version);
    runTask(colors.refreshForBrightness(MushafBrightness::dark));
    EXPECT_EQ(colors.generation(), version + 1);
    EXPECT_TRUE(colors.loadedDark());
    EXPECT_EQ(colors.pageTheme().preset.id, "darkMint");
    runTask(colors.refreshForBrightness(MushafBrightness::dark));
    EXPECT_EQ(colors.generation(), version + 1);

    // Never loaded: the first call reloads whatever the brightness.
    testing_support::MemoryStorageProvider other;
    // Unlike the fixture, this service has not been loaded. Comparing brightness alone would find
    // light equal to light and skip the first load.
    MushafColorConfigService fresh(&other, [] { return false; });
    runTask(fresh.refreshForBrightness(MushafBrightness::light));
    EXPECT_EQ(fresh.generation(), 1);
}

TEST_F(PageThemesTest, ClearingTheOverridesReloadsEvenWhenNoneIsStored) {
    // Written straight to the store, behind the service's back. The values take effect once
    // bumpColorConfig makes the service read the store again.
    storage.setString("mushaf_header_style", "doubleRule");
    storage.setInt("ayah_endings_color", 0xFF112233);
    runTask(colors.bumpColorConfig());
    EXPECT_EQ(colors.headerStyleOverride(), MushafSurahHeaderStyle::doubleRule);
    EXPECT_EQ(colors.ayahEndingsOverride(), QColor::fromRgba(0xFF112233));
    // The override wins over the preset's own verse mark colour. Once it is cleared, the theme
    // goes back to the preset's colour.
    EXPECT_EQ(colors.pageTheme().ayahMarkColor(), QColor::fromRgba(0xFF112233));
    // Called without an argument, an override setter removes the override.
    runTask(colors.setHeaderStyleOverride());
    runTask(colors.setAyahEndingsOverride());
    EXPECT_FALSE(colors.headerStyleOverride());
    EXPECT_FALSE(colors.ayahEndingsOverride());
    EXPECT_EQ(colors.pageTheme().ayahMarkColor(), colors.pageTheme().preset.ayahMark());
    const int version = colors.generation();
    // There is nothing left to clear, but the call still reloads and raises the version by one.
    runTask(colors.setHeaderStyleOverride());
    EXPECT_EQ(colors.generation(), version + 1);
}

TEST_F(PageThemesTest, WordColouringSwitchesReachTheResolver) {
    // The first four checks fix the defaults that apply when nothing is stored.
    EXPECT_FALSE(colors.showOccurrenceNumbers());
    EXPECT_FALSE(colors.colorFunctionalWords());
    EXPECT_FALSE(colors.showDigitsForFunctional());
    EXPECT_EQ(colors.functionalWordsColor(), QColor::fromRgba(0xFF3CB44B));
    const int version = colors.generation();
    runTask(colors.setShowOccurrenceNumbers(true));
    runTask(colors.setColorFunctionalWords(true));
    runTask(colors.setShowDigitsForFunctional(true));
    runTask(colors.setFunctionalWordsColor(QColor::fromRgba(0xFFAA0000)));
    runTask(colors.setDigitColor(QColor::fromRgba(0xFF0000AA)));
    // Each of the five setters raises the version once, so a caller that changes several settings
    // triggers several reloads.
    EXPECT_EQ(colors.generation(), version + 5);
    EXPECT_TRUE(colors.showOccurrenceNumbers());
    EXPECT_EQ(stored("show_occurrence_numbers_for_functional"), "true");
    // The resolver must carry the new values too, not just the getters.
    EXPECT_TRUE(colors.resolver()->showOccurrenceNumbers);
    EXPECT_TRUE(colors.resolver()->showDigitsForFunctional);
    EXPECT_EQ(colors.resolver()->functionalColor, QColor::fromRgba(0xFFAA0000));
    EXPECT_EQ(colors.digitStyle().color, QColor::fromRgba(0xFF0000AA));
    // The colour is kept as a positive 64-bit number: 0xFF0000AA is 4278190250, which would not
    // fit a signed 32-bit integer.
    EXPECT_EQ(storage.getInt("occurrence_numbers_text_color"), qint64(0xFF0000AA));
}

TEST_F(PageThemesTest, ReloadingGroupsKeepsHeldFlagsWhenNoneIsStored) {
    // Creates a group with one root, which the next line switches off. The legend leaves out
    // disabled groups, so it is empty although the group exists.
    runTask(colors.setIndexGroupColor("user_group_1", "userGroup", "1", "أ", {"كتب"}, QColor::fromRgba(0xFF00FF00)));
    runTask(colors.toggleIndexGroupEnabled("user_group_1"));
    ASSERT_TRUE(colors.legend().groups.isEmpty());
    // Another writer leaves the groups without flags.
    QJsonObject g{{"c", qint64(0xFF00FF00)}, {"r", QJsonArray{"كتب", "علم"}}, {"n", "ب"}, {"t", "userGroup"}, {"i", "1"}};
    storage.setString("index_groups", QString::fromUtf8(QJsonDocument(QJsonObject{{"user_group_1", g}}).toJson()));
    const int version = colors.generation();
    runTask(colors.reloadIndexGroupsFromStorage());
    // Reloading the groups does not raise the version by itself.
    EXPECT_EQ(colors.generation(), version);
    // The held flag (off) survives the next write of the groups.
    runTask(colors.updateIndexGroupColor("user_group_1", QColor::fromRgba(0xFF0000FF)));
    // The colour update must not switch the group on again as a side effect.
    EXPECT_TRUE(colors.legend().groups.isEmpty());
    const QJsonObject saved = QJsonDocument::fromJson(stored("index_groups")->toUtf8()).object();
    // The name from the other writer shows that the reload took the new content. Had the old group
    // been written back, the name would still be the first one.
    EXPECT_EQ(saved.value("user_group_1").toObject().value("n").toString(), "ب");
    // The default of true makes a missing flag fail the check, so the flag must really have been
    // written as false.
    EXPECT_FALSE(saved.value("user_group_1").toObject().value("e").toBool(true));
}

TEST(PageThemeRecords, EqualValuesAreEqualAndHashAlike) {
    const MushafThemePreset& p = mushafPresetById("pink", MushafBrightness::light);
    const auto a = MushafCustomTheme::from(p, "custom:x", "س");
    // Copies the preset and builds new strings, so the two themes share no object and must compare
    // by value.
    const auto b = MushafCustomTheme::from(MushafThemePreset(p), QString("custom:x"), QString("س"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, a.copyWith({{MushafThemeColorSlot::rule, Qt::red}}));
    const MushafPageTheme plain{p, std::nullopt, std::nullopt};
    const MushafPageTheme ruled{p, std::nullopt, MushafSurahHeaderStyle::doubleRule};
    EXPECT_NE(plain, ruled);
    // Unequal values may legally share a hash. The check is there to show that the header style
    // takes part in it.
    EXPECT_NE(qHash(plain), qHash(ruled));
    EXPECT_EQ(qHash(MushafDigitStyle{true, Qt::red}), qHash(MushafDigitStyle{true, Qt::red}));
    // The set needs equality and hash to agree; otherwise it would keep both copies.
    QSet<MushafCustomTheme> set{a, b};
    EXPECT_EQ(set.size(), 1);
}

// The analytics events reach the events endpoint with "custom" in place of a custom id.
TEST(PageThemeEvents, ChoosingAndCreatingAreReported) {
    testing_support::FakeService service;
    service.on("POST", "/v2/events",
               [](const testing_support::FakeRequest&) { return testing_support::FakeResponse::json(QJsonObject{}, 201); });
    testing_support::MemoryStorageProvider storage;
    // The client is pointed at the local fake service's port, so the events go through real HTTP
    // requests.
    HttpHelperImpl http(BuildSettingsObject::local(service.port()), &storage);
    EventsRepository repository(&http);
    EventsService events(&repository);
    // The colour service is given no analytics object; it finds this one through the registry, so
    // the registration must come before the first theme change.
    platform::Registry::instance().put(std::make_shared<AnalyticsService>(&events));
    MushafColorConfigService colors(&storage, [] { return false; });
    runTask(colors.setPreset("blue"));
    // The new theme is light in a light appearance and so is selected at once, but that selection
    // is not reported separately. Only the creation event is sent here.
    const auto made = runTask(colors.createCustomTheme(
        MushafColorConfigService::draftFromPreset(mushafPresetById("blue", MushafBrightness::light))));
    runTask(colors.setPreset(made.preset.id));
    // Events are sent in the background, so the test waits until three have arrived: the preset,
    // the creation and the custom choice.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return service.count("POST", "/v2/events") >= 3; }));
    QStringList sent;
    for (const auto& r : service.requests("POST", "/v2/events")) {
        const QJsonObject e = r.jsonObject();
        // The creation event carries no id, which leaves a trailing space for trimmed to remove.
        sent << (e.value("eventName").toString() + " " + e.value("properties").toObject().value("id").toString()).trimmed();
    }
    // Sorting keeps the comparison independent of the order in which the requests arrive.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"mushaf_custom_theme_created", "mushaf_theme_preset_changed blue",
                                 "mushaf_theme_preset_changed custom"}));
    // The registry outlives this test, and the service in it points at a local object, so the
    // entry is taken out while that object still exists.
    platform::Registry::instance().remove<AnalyticsService>(QString(), true);
}
