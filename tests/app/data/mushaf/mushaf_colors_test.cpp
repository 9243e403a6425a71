// Word colours, page themes and the colour configuration loaded from the key-value store.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/models/mushaf/word_color_resolver.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// fromRgba takes 0xAARRGGBB, so the leading FF makes each colour opaque. The tests below store the
// same number, read back with rgba().
const QColor kRed = QColor::fromRgba(0xFFFF0000);
const QColor kBlue = QColor::fromRgba(0xFF0000FF);
const QColor kGreen = QColor::fromRgba(0xFF00AA00);
const QColor kInk = QColor::fromRgba(0xFF111111);
const QColor kEnd = QColor::fromRgba(0xFF777777);

// The entries overlap on purpose: one root has both its own colour and a group colour, and count 7
// lies in both ranges. A wrong order of precedence therefore shows up as a wrong colour instead of
// passing by chance.
WordColorResolver resolver() {
    WordColorResolver r;
    r.defaultColor = kInk;
    r.endColor = kEnd;
    r.rootColors = {{"كتب", kRed}};
    r.groupRootColors = {{"كتب", kBlue}, {"علم", kBlue}};
    r.exactOccurrenceColors = {{3, kGreen}};
    r.occurrenceRanges = {{5, 9, kRed}, {7, 8, kBlue}};
    return r;
}

}  // namespace

// The order of precedence is ayah end, own root, group root, exact count, first matching range,
// then the foreground. A function-word colour, once set, goes before the root colours, but only
// for words such as harf and not for root words. Count 3 has an exact colour, so the cases that
// use it prove that the earlier rule won.
TEST(WordColorResolver, FirstMatchWins) {
    struct Case {
        const char* name;
        WordType type;
        std::optional<QString> base;
        std::optional<int> count;
        bool functional;
        QColor expected;
    };
    const Case cases[] = {
        {"ayah end beats an occurrence colour", WordType::end, std::nullopt, 3, false, kEnd},
        {"own root colour beats its group", WordType::root, "كتب", 3, false, kRed},
        {"group colour", WordType::root, "علم", 3, false, kBlue},
        {"empty base falls to the exact count", WordType::root, "", 3, false, kGreen},
        {"first range wins among overlaps", WordType::root, std::nullopt, 7, false, kRed},
        {"no count gives the foreground", WordType::root, "قول", std::nullopt, false, kInk},
        {"uncoloured count gives the foreground", WordType::root, std::nullopt, 42, false, kInk},
        {"function words take their colour over a coloured root", WordType::harf, "كتب", 3, true, kGreen.darker()},
        {"root words ignore the function-word colour", WordType::root, "كتب", 3, true, kRed},
    };
    // Each case gets a new resolver, because a functionalColor set for one case would otherwise
    // carry over into the next.
    for (const Case& c : cases) {
        WordColorResolver r = resolver();
        // The darker shade differs from kGreen, which count 3 would give, so a match can only come
        // from the function-word rule.
        if (c.functional) r.functionalColor = kGreen.darker();
        EXPECT_EQ(r.colorFor(c.type, c.base, c.count), c.expected) << c.name;
    }
}

TEST(MushafThemes, PresetLookups) {
    // The lookup by id finds "black" even when asked for light, while isMushafPresetId is strict
    // about brightness and refuses the same pair.
    EXPECT_EQ(mushafPresetById("black", MushafBrightness::light).id, "black");
    EXPECT_FALSE(isMushafPresetId("black", MushafBrightness::light));
    // An unknown id does not fail; it falls back to the default of the brightness asked for.
    EXPECT_EQ(mushafPresetById("nothing", MushafBrightness::dark).id, "darkMint");
    EXPECT_EQ(mushafDefaultPreset(MushafBrightness::light).id, "mint");
    EXPECT_EQ(mushafThemePresets().size(), 12);
    MushafPageTheme mint{mushafPresetById("mint", MushafBrightness::light)};
    MushafPageTheme darkMint{mushafPresetById("darkMint", MushafBrightness::dark)};
    EXPECT_EQ(mint.onAccent(), QColor(Qt::white));
    EXPECT_EQ(darkMint.onAccent(), QColor::fromRgba(0xFF14181A));
}

TEST(MushafThemes, StoredCustomThemesFallBackFieldByField) {
    const auto dark = MushafCustomTheme::tryFromJson(QJsonObject{
        {"id", "custom:1"}, {"name", ""}, {"colors", QJsonObject{{"background", qint64(0xFF111111)}}}});
    ASSERT_TRUE(dark);
    EXPECT_EQ(dark->preset.brightness, MushafBrightness::dark);
    EXPECT_EQ(dark->preset.nameAr, QString::fromUtf8("سمة مخصصة"));
    EXPECT_EQ(dark->preset.foreground(), mushafPresetById("darkMint", MushafBrightness::dark).foreground());
    // Colours may also be stored as text, in decimal ("4294967295") or with a 0x prefix, and both
    // forms here give opaque white. A colour name such as "white" is not read, so rule keeps the
    // value of the default light preset.
    const auto texts = MushafCustomTheme::tryFromJson(QJsonObject{
        {"id", "custom:2"},
        {"brightness", "light"},
        {"colors", QJsonObject{{"background", QString::number(0xFFFFFFFFu)}, {"foreground", "0xFFFFFFFF"}, {"rule", "white"}}}});
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->preset.background(), QColor(Qt::white));
    EXPECT_EQ(texts->preset.foreground(), QColor(Qt::white));
    EXPECT_EQ(texts->preset.rule(), mushafDefaultPreset(MushafBrightness::light).rule());
    // The id is the one field without a fallback: without it there is no theme.
    EXPECT_FALSE(MushafCustomTheme::tryFromJson(QJsonObject{{"name", "x"}}));
    // Round trip and copyWith.
    const auto list = MushafCustomTheme::decodeList(MushafCustomTheme::encodeList({*texts}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front(), *texts);
    // copyWith replaces just the slots it is given; the background has to come through unchanged.
    const auto changed = texts->copyWith({{MushafThemeColorSlot::rule, kRed}});
    EXPECT_EQ(changed.preset.rule(), kRed);
    EXPECT_EQ(changed.preset.background(), texts->preset.background());
    // Unreadable stored text gives an empty list, so a damaged entry costs the custom themes but
    // does not stop the load.
    EXPECT_TRUE(MushafCustomTheme::decodeList(QString("not json")).isEmpty());
}

TEST(MushafColorConfig, ChoosesAndMigratesThePagePreset) {
    struct Case {
        const char* name;
        bool dark;
        std::optional<QString> stored;
        std::optional<qint64> legacy;
        QString expected;
    };
    // The brightness decides both the storage key and the fallback. "cream" is an older id for
    // sepia in light mode, but under the dark key it matches nothing and gives darkMint. Legacy
    // numbers are also read per brightness: 1 in dark gives darkBlue, 2 in light gives sepia, and
    // 7 ends at the default.
    const Case cases[] = {
        {"first start light", false, std::nullopt, std::nullopt, "mint"},
        {"first start dark", true, std::nullopt, std::nullopt, "darkMint"},
        {"old light id", false, "cream", std::nullopt, "sepia"},
        {"light id in dark mode", true, "cream", std::nullopt, "darkMint"},
        {"legacy 1 dark", true, std::nullopt, 1, "darkBlue"},
        {"legacy 2 light", false, std::nullopt, 2, "sepia"},
        {"legacy 7", false, std::nullopt, 7, "mint"},
    };
    for (const Case& c : cases) {
        testing_support::MemoryStorageProvider storage;
        const QString key = c.dark ? "mushaf_theme_dark" : "mushaf_theme_light";
        if (c.stored) storage.setString(key, *c.stored);
        if (c.legacy) storage.setInt(c.dark ? "quran_theme_dark" : "quran_theme_light", *c.legacy);
        MushafColorConfigService config(&storage, [&] { return c.dark; });
        testing_support::runTask(config.ensureLoaded());
        EXPECT_EQ(config.pageTheme().preset.id, c.expected) << c.name;
        // Loading writes the chosen id under the newer key, even on a first start with nothing
        // stored, so the next load finds a current id.
        EXPECT_EQ(storage.getString(key), c.expected) << c.name;
        // The first load is not an edit, so the version stays at 0 even when a preset was
        // migrated.
        EXPECT_EQ(config.configVersion.peek(), 0) << c.name;
    }
}

TEST(MushafColorConfig, BuildsTheResolverFromTheStoredColouring) {
    testing_support::MemoryStorageProvider storage;
    // The colours go in as qint64 because an opaque ARGB value does not fit a signed int; kRed is
    // written as 4294901760.
    storage.setString("root_colors", QString(R"({"كتب": %1, "قول": %2})").arg(qint64(kRed.rgba())).arg(qint64(kBlue.rgba())));
    // Only the switched-off root is listed. The other one has no entry and is still coloured
    // below, so a missing entry means on.
    storage.setString("root_enabled", R"({"قول": false})");
    // g2 is written before g1, the reverse of sorted order. A reader that went through QJsonObject
    // would sort the keys and give the shared root to g1.
    storage.setString("index_groups", QString(R"({"g2": {"c": %1, "r": ["علم"], "n": "second"}, "g1": {"c": %2, "r": ["علم", "سمع"]}})")
                                          .arg(qint64(kGreen.rgba())).arg(qint64(kBlue.rgba())));
    // "1" is an exact count, "2" is switched off, "5 - 9" is a range with both ends included in
    // the stored text, and "x" is neither, so it must not add a second range.
    storage.setString("color_occurences", R"({"1": true, "2": false, "5 - 9": true, "x": true})");
    // arg() replaces each occurrence of a marker, so "1" and "x" both get red from the single
    // first argument.
    storage.setString("occurrences_colors", QString(R"({"1": %1, "5 - 9": %2, "x": %1})").arg(qint64(kRed.rgba())).arg(qint64(kGreen.rgba())));
    storage.setBool("show_occurrence_numbers", true);
    MushafColorConfigService config(&storage, [] { return false; });
    testing_support::runTask(config.ensureLoaded());
    const auto r = config.resolver();
    EXPECT_EQ(r->rootColors.value("كتب"), kRed);
    EXPECT_FALSE(r->rootColors.contains("قول"));
    // Stored group order holds: g2 comes first and wins the shared root.
    EXPECT_EQ(r->groupRootColors.value("علم"), kGreen);
    EXPECT_EQ(r->groupRootColors.value("سمع"), kBlue);
    EXPECT_EQ(r->exactOccurrenceColors.value(1), kRed);
    EXPECT_FALSE(r->exactOccurrenceColors.contains(2));
    // An ASSERT, because front() on an empty list is undefined and the test must stop before it.
    ASSERT_EQ(r->occurrenceRanges.size(), 1);
    EXPECT_EQ(r->occurrenceRanges.front().from, 5);
    EXPECT_EQ(r->occurrenceRanges.front().to, 9);
    EXPECT_TRUE(r->showOccurrenceNumbers);
    EXPECT_FALSE(r->showDigitsForFunctional);
    EXPECT_EQ(config.legend().groups.front().label, "second");
    // Words without a colour of their own follow the page theme, so the resolver has to be built
    // after the theme is chosen.
    EXPECT_EQ(r->defaultColor, config.pageTheme().foreground());
}

TEST(MushafColorConfig, EditsReloadWithANewGenerationAndRespectTheCap) {
    testing_support::MemoryStorageProvider storage;
    MushafColorConfigService config(&storage, [] { return false; });
    QString message;
    config.onCapReached = [&](const QString& m) { message = m; };
    testing_support::runTask(config.ensureLoaded());
    const auto before = config.resolver();
    testing_support::runTask(config.setRootColor("كتب", kRed));
    // The edit takes the version from 0 to 1, and the new resolver carries the same number as its
    // generation. It is a new object, not the old one changed in place, so a holder of the old one
    // can tell the two apart.
    EXPECT_EQ(config.configVersion.peek(), 1);
    EXPECT_EQ(config.resolver()->generation, 1);
    EXPECT_NE(config.resolver(), before);
    EXPECT_EQ(config.resolver()->rootColors.value("كتب"), kRed);
    // Five buckets and one root on: four more roots reach the cap of ten.
    for (const char* root : {"a", "b", "c", "d"}) testing_support::runTask(config.setRootColor(root, kBlue));
    // Five buckets, the first root and a to d make ten, so this root would be the eleventh. Its
    // colour is stored, but switched off.
    testing_support::runTask(config.setRootColor("e", kBlue));
    EXPECT_FALSE(config.resolver()->rootColors.contains("e")) << "stored switched off at the cap";
    // Switching it on by hand is refused as well, and by now the callback must have delivered its
    // message.
    testing_support::runTask(config.toggleRootEnabled("e"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(config.resolver()->rootColors.contains("e"));
    // At the cap a new occurrence key is kept switched off; below it, it comes on.
    message.clear();
    testing_support::runTask(config.addCustomOccurrence("7", 7));
    EXPECT_FALSE(config.resolver()->exactOccurrenceColors.contains(7));
    testing_support::runTask(config.addCustomOccurrence("20 - 30", 20));
    EXPECT_TRUE(config.resolver()->occurrenceRanges.isEmpty());
    // Switching "a" off brings the count from ten to nine, and "7" then takes the tenth place.
    // Without this step the toggle would be refused like the one for "e".
    testing_support::runTask(config.toggleRootEnabled("a"));
    testing_support::runTask(config.toggleColorOccurences("7"));
    EXPECT_TRUE(config.resolver()->exactOccurrenceColors.contains(7));
    // Built-in buckets are never removed.
    testing_support::runTask(config.removeCustomOccurrence("3"));
    EXPECT_TRUE(config.resolver()->exactOccurrenceColors.contains(3));
    testing_support::runTask(config.removeCustomOccurrence("7"));
    EXPECT_FALSE(config.resolver()->exactOccurrenceColors.contains(7));
}

TEST(MushafColorConfig, GroupsKeepTheirOrderAndStatesAndCustomThemesCanGo) {
    testing_support::MemoryStorageProvider storage;
    MushafColorConfigService config(&storage, [] { return true; });
    // No ensureLoaded comes first: edits must also work on a service that was not loaded
    // explicitly.
    testing_support::runTask(config.setIndexGroupColor("user_group_1", "user", "1", "first", {"علم"}, kRed));
    testing_support::runTask(config.setIndexGroupColor("user_group_2", "user", "2", "second", {"علم", "سمع"}, kBlue));
    EXPECT_EQ(config.resolver()->groupRootColors.value("علم"), kRed) << "the first group wins";
    // Switching the first group off uncovers the second one's colour for the shared root, so a
    // disabled group must not keep its claim.
    testing_support::runTask(config.toggleIndexGroupEnabled("user_group_1"));
    EXPECT_EQ(config.resolver()->groupRootColors.value("علم"), kBlue);
    testing_support::runTask(config.removeIndexGroupColor("user_group_2"));
    EXPECT_FALSE(config.resolver()->groupRootColors.contains("سمع"));
    // The first group is still switched off after the rewrite.
    EXPECT_FALSE(config.resolver()->groupRootColors.contains("علم"));
    // The colour is changed while the group is off. Switching it on then shows green, so the edit
    // was kept and did not switch the group on by itself.
    testing_support::runTask(config.updateIndexGroupColor("user_group_1", kGreen));
    testing_support::runTask(config.toggleIndexGroupEnabled("user_group_1"));
    EXPECT_EQ(config.resolver()->groupRootColors.value("علم"), kGreen);

    MushafCustomTheme custom = *MushafCustomTheme::tryFromJson(QJsonObject{{"id", "custom:dark"}, {"brightness", "dark"}});
    storage.setString("mushaf_custom_themes", MushafCustomTheme::encodeList({custom}));
    storage.setString("mushaf_theme_dark", "custom:dark");
    storage.setString("mushaf_theme_light", "sepia");
    // The three keys above were written straight to storage, past the service, so it has to reload
    // before it can see them.
    testing_support::runTask(config.bumpColorConfig());
    EXPECT_EQ(config.pageTheme().preset.id, "custom:dark");
    // Deleting the theme in use must also clear its id from the dark key, which goes back to
    // darkMint. The light key names another theme and stays as it is.
    testing_support::runTask(config.deleteCustomTheme("custom:dark"));
    EXPECT_EQ(storage.getString("mushaf_theme_dark"), "darkMint");
    EXPECT_EQ(storage.getString("mushaf_theme_light"), "sepia");
    EXPECT_EQ(config.pageTheme().preset.id, "darkMint");
    EXPECT_TRUE(config.customThemes().isEmpty());
}

// Keys that sort otherwise than they were added: the first-added group and range come first,
// in memory, in the stored text and after a fresh load.
TEST(MushafColorConfig, ColouringsKeepTheOrderTheyWereAdded) {
    // The storage lives outside the inner block, so the second service starts from the written
    // text alone, with nothing left in memory from the first.
    testing_support::MemoryStorageProvider storage;
    {
        MushafColorConfigService config(&storage, [] { return false; });
        // As text, "user_group_10" sorts before "user_group_9" because '1' comes before '9'. A
        // sorted container anywhere on the way would make blue win the shared root.
        testing_support::runTask(config.setIndexGroupColor("user_group_9", "user", "9", "red", {"علم"}, kRed));
        testing_support::runTask(config.setIndexGroupColor("user_group_10", "user", "10", "blue", {"علم", "سمع"}, kBlue));
        testing_support::runTask(config.addCustomOccurrence("10", 10));
        testing_support::runTask(config.toggleColorOccurences("5"));
        testing_support::runTask(config.addCustomOccurrence("6 - 9", 6));
        EXPECT_EQ(config.resolver()->groupRootColors.value("علم"), kRed);
    }
    MushafColorConfigService fresh(&storage, [] { return false; });
    testing_support::runTask(fresh.ensureLoaded());
    EXPECT_EQ(fresh.resolver()->groupRootColors.value("علم"), kRed);
    EXPECT_EQ(fresh.resolver()->groupRootColors.value("سمع"), kBlue);
    QStringList groups, occurrences;
    for (const auto& e : fresh.legend().groups) groups << e.label;
    for (const auto& e : fresh.legend().occurrences) occurrences << e.label;
    EXPECT_EQ(groups, (QStringList{"red", "blue"}));
    // "5" was switched off and so is missing. The added keys follow the buckets in the order they
    // were added, which puts "10" before "6 - 9".
    EXPECT_EQ(occurrences, (QStringList{"1", "2", "3", "4", "10", "6 - 9"}));
    // The raw text is compared because parsing it into a QJsonObject would sort the keys and hide
    // a wrong order.
    EXPECT_TRUE(storage.getString("index_groups")->startsWith(QStringLiteral("{\"user_group_9\"")));
}

// Only the older keys stored: the first load migrates them, in their stored order.
TEST(MushafColorConfig, OlderGroupKeysAreMigratedByTheFirstLoad) {
    testing_support::MemoryStorageProvider storage;
    // The numbers are kRed (0xFFFF0000) and kBlue (0xFF0000FF) in decimal. Colours and roots sit
    // under two separate keys and are joined by group id.
    storage.setString("index_group_colors", QStringLiteral(R"({"user_group_9": 4294901760, "user_group_10": 4278190335})"));
    storage.setString("index_group_roots", QStringLiteral(R"({"user_group_9": ["علم"], "user_group_10": ["علم", "سمع"]})"));
    MushafColorConfigService config(&storage, [] { return false; });
    testing_support::runTask(config.ensureLoaded());
    EXPECT_EQ(config.resolver()->groupRootColors.value("علم"), kRed);
    EXPECT_EQ(config.resolver()->groupRootColors.value("سمع"), kBlue);
    // Checked first because the next line dereferences the optional.
    ASSERT_TRUE(storage.getString("index_groups"));
    EXPECT_TRUE(storage.getString("index_groups")->startsWith(QStringLiteral("{\"user_group_9\"")));
}
