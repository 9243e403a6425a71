/*
 * These tests follow a setting from its stored text through onInit into the service's observable
 * fields, and back to the store through the save methods. Theme settings go one step further:
 * bindThemeMode carries them to the AppTheme singleton and brings requested modes back to the
 * service. Most tests use a store in memory, one uses a real container file to imitate a restart,
 * and one store refuses writes to show what each save does on failure. AppTheme outlives every
 * test, so the tests that change it leave it at its system mode.
 */
#include "app/composition/theme_mode.binding.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/storage/key_value_container.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace app;
using testing_support::MemoryStorageProvider;

namespace {

// start() is separate from construction so that a test can fill storage->values first; onInit is
// what loads them. The fixture also keeps the service alive, and with it any binding made to it.
struct SettingsFixture {
    std::shared_ptr<MemoryStorageProvider> storage = std::make_shared<MemoryStorageProvider>();
    std::shared_ptr<SettingsService> service;
    SettingsService& start() {
        service = std::make_shared<SettingsService>(std::make_shared<SettingsRepository>(storage));
        service->onInit();
        return *service;
    }
};

// A store whose writes fail, for the failure paths of the saves.
class RefusingStorage final : public StorageProvider {
public:
    // Reads answer that nothing is stored, so onInit succeeds with the defaults and only the later
    // saves run into the error.
    std::optional<QString> getString(const QString&) const override { return std::nullopt; }
    void setString(const QString&, const QString&) override { throw std::runtime_error("disk full"); }
    std::optional<qint64> getInt(const QString&) const override { return std::nullopt; }
    void setInt(const QString&, qint64) override { throw std::runtime_error("disk full"); }
    std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
    void setBool(const QString&, bool) override { throw std::runtime_error("disk full"); }
    void remove(const QString&) override {}
    bool contains(const QString&) const override { return false; }
    QStringList keys() const override { return {}; }
};

}  // namespace

// Because loading does not write the defaults back, a store without a value keeps following
// whatever default the code has.
TEST(SettingsServiceTest, AnEmptyStoreGivesTheDefaults) {
    SettingsFixture s;
    SettingsService& service = s.start();
    EXPECT_EQ(service.themeMode.peek(), ThemeMode::system);
    EXPECT_FALSE(service.removeTransparency.peek());
    EXPECT_EQ(service.launcherIconVariant.peek().value(), LauncherIconVariant::defaultIcon);
    EXPECT_EQ(service.widgetTint.peek().value(), WidgetTint::navy);
    EXPECT_EQ(service.readingFontSize.peek(), 18.0);
    EXPECT_TRUE(s.storage->values.isEmpty()) << "loading writes nothing";
}

// The mode is stored as a number in text form, where 1 is light and 2 is dark; 3, -1 and the word
// "dark" all fall back to system. The flag is true only for the exact text "true", and ids are
// case-sensitive, so "Violet" gives navy.
TEST(SettingsServiceTest, StoredValuesLoadWithFallbacksForWrongForms) {
    struct Case {
        QHash<QString, QString> stored;
        ThemeMode mode;
        bool transparency;
        LauncherIconVariant::Value icon;
        WidgetTint::Value tint;
        // Sizes outside 12 to 32 are clamped, so 40 loads as 32 and 8.5 as 12, while text that is
        // no usable number gives the default 18. The text "nan" is a case of its own: it can parse
        // as a double, and its comparisons with both bounds are false, so clamping alone would not
        // catch it.
        double size;
    };
    const Case cases[] = {
        {{{"theme_mode", "2"}}, ThemeMode::dark, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"theme_mode", "1"}, {"remove_transparency", "true"}}, ThemeMode::light, true, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"theme_mode", "3"}, {"remove_transparency", "TRUE"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"theme_mode", "-1"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"theme_mode", "dark"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"reading_font_size", "40"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 32},
        {{{"reading_font_size", "8.5"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 12},
        {{{"reading_font_size", "21.5"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 21.5},
        {{{"reading_font_size", "abc"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"reading_font_size", "nan"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
        {{{"widget_tint", "violet"}, {"launcher_icon_variant", "crystal"}}, ThemeMode::system, false, LauncherIconVariant::crystal, WidgetTint::violet, 18},
        {{{"widget_tint", "Violet"}, {"launcher_icon_variant", "nope"}}, ThemeMode::system, false, LauncherIconVariant::defaultIcon, WidgetTint::navy, 18},
    };
    for (const Case& c : cases) {
        SettingsFixture s;
        // Filled before start(), since the service reads the store in onInit.
        s.storage->values = c.stored;
        SettingsService& service = s.start();
        const auto label = QStringList(c.stored.values()).join(",").toStdString();
        // Every row checks all five settings, which also shows that a bad value under one key does
        // not disturb the others.
        EXPECT_EQ(service.themeMode.peek(), c.mode) << label;
        EXPECT_EQ(service.removeTransparency.peek(), c.transparency) << label;
        EXPECT_EQ(service.launcherIconVariant.peek().value(), c.icon) << label;
        EXPECT_EQ(service.widgetTint.peek().value(), c.tint) << label;
        EXPECT_EQ(service.readingFontSize.peek(), c.size) << label;
    }
}

TEST(SettingsServiceTest, BawabaLoadsAsItselfButIsOfferedAsTheDefault) {
    SettingsFixture s;
    // The id comes from the variant itself, so this test does not pin its text.
    s.storage->values = {{"launcher_icon_variant", LauncherIconVariant(LauncherIconVariant::bawaba).storageId()}};
    SettingsService& service = s.start();
    EXPECT_EQ(service.launcherIconVariant.peek().value(), LauncherIconVariant::bawaba);
    // The loaded choice stays what the user stored; only the form used for offering choices is
    // mapped to the default icon.
    EXPECT_EQ(service.launcherIconVariant.peek().asOffered().value(), LauncherIconVariant::defaultIcon);
    QStringList ids;
    for (auto v : LauncherIconVariant::values()) ids << v.storageId();
    // Two variants with the same id would shrink the set, and one of them could not be loaded
    // back. A new variant also means a new count here.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 7) << "ids are distinct";
}

// The comparison with the current size comes after clamping. From 18, a request for 8 becomes 12
// and is stored; 11 also becomes 12 and changes nothing; 99 becomes 32, and 17.5 is kept. That
// makes three notifications for four calls.
TEST(SettingsServiceTest, ReadingSizeIsClampedAndUnchangedSizesStoreNothing) {
    SettingsFixture s;
    SettingsService& service = s.start();
    QSignalSpy spy(&service.readingFontSize, &platform::RxBase::changed);
    service.saveReadingFontSize(8);
    EXPECT_EQ(service.readingFontSize.peek(), 12.0);
    EXPECT_EQ(s.storage->values.value("reading_font_size"), "12.0");
    EXPECT_EQ(spy.count(), 1);
    // Emptying the store makes a write visible: if the next call stored anything, the key would be
    // back. The service still holds 12 in memory.
    s.storage->values.clear();
    service.saveReadingFontSize(11);  // clamps to the current 12
    EXPECT_FALSE(s.storage->values.contains("reading_font_size"));
    EXPECT_EQ(spy.count(), 1);
    service.saveReadingFontSize(99);
    EXPECT_EQ(s.storage->values.value("reading_font_size"), "32.0");
    service.saveReadingFontSize(17.5);
    EXPECT_EQ(s.storage->values.value("reading_font_size"), "17.5");
    EXPECT_EQ(spy.count(), 3);
}

TEST(SettingsServiceTest, ChangesPersistAcrossARestartAndNotify) {
    QTemporaryDir dir;
    {
        // This block ends the first run: the service and its storage are gone before the
        // containers are closed below.
        auto storage = StorageProviderImpl::open(kMainStorageName, dir.path());
        SettingsService service(std::make_shared<SettingsRepository>(storage));
        service.onInit();
        // Bound before the saves, so that the checks on AppTheme at the end of the block see them
        // arrive.
        bindThemeMode(service);
        QSignalSpy mode(&service.themeMode, &platform::RxBase::changed);
        QSignalSpy glass(&service.removeTransparency, &platform::RxBase::changed);
        QSignalSpy tint(&service.widgetTint, &platform::RxBase::changed);
        QSignalSpy icon(&service.launcherIconVariant, &platform::RxBase::changed);
        service.saveThemeMode(ThemeMode::dark);
        service.saveRemoveTransparency(true);
        service.saveWidgetTint(WidgetTint::rose);
        // Saving the icon is a coroutine and has to be run to its end, while the other saves are
        // plain calls.
        testing_support::runTask(service.saveLauncherIconVariant(LauncherIconVariant::tile));
        service.saveReadingFontSize(24);
        // One notification for each save. For the two bound settings it also shows that the theme
        // does not echo the change back as a second one.
        EXPECT_EQ(mode.count(), 1);
        EXPECT_EQ(glass.count(), 1);
        EXPECT_EQ(tint.count(), 1);
        EXPECT_EQ(icon.count(), 1);
        // The app's theme follows at once.
        EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::dark);
        EXPECT_TRUE(AppTheme::instance().removeTransparency.peek());
    }
    // Without this the second open could be served by the container still in memory, and the test
    // would not prove that anything reached the disk.
    platform::storage::KeyValueContainer::closeAllForTests();

    // Existing installations depend on this file name and on these text forms, so they are written
    // out literally. Every value is a JSON string; toString() gives an empty string for a real
    // number or boolean, so a change of type would fail here too.
    QFile file(dir.filePath("tavrel.gs"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject onDisk = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(onDisk.value("theme_mode").toString(), "2");
    EXPECT_EQ(onDisk.value("remove_transparency").toString(), "true");
    EXPECT_EQ(onDisk.value("widget_tint").toString(), "rose");
    EXPECT_EQ(onDisk.value("reading_font_size").toString(), "24.0");

    auto storage = StorageProviderImpl::open(kMainStorageName, dir.path());
    // A second service over the reopened file stands for the next run. It is not bound, so it
    // leaves AppTheme alone.
    SettingsService again(std::make_shared<SettingsRepository>(storage));
    again.onInit();
    EXPECT_EQ(again.themeMode.peek(), ThemeMode::dark);
    EXPECT_TRUE(again.removeTransparency.peek());
    EXPECT_EQ(again.widgetTint.peek().value(), WidgetTint::rose);
    EXPECT_EQ(again.launcherIconVariant.peek().value(), LauncherIconVariant::tile);
    EXPECT_EQ(again.readingFontSize.peek(), 24.0);
    platform::storage::KeyValueContainer::closeAllForTests();
    // The first service left dark and reduced transparency in the singleton; both are put back for
    // the tests that follow.
    AppTheme::instance().mode = ThemeMode::system;
    AppTheme::instance().removeTransparency = false;
}

// The request makes a full round: the signal reaches the bound service, which stores "1" and
// publishes light, and the binding then sets AppTheme's mode. The control that asks never sets the
// mode itself.
TEST(SettingsServiceTest, AModeRequestedByASharedControlIsStored) {
    SettingsFixture s;
    SettingsService& service = s.start();
    bindThemeMode(service);
    emit AppTheme::instance().modeRequested(ThemeMode::light);
    EXPECT_EQ(service.themeMode.peek(), ThemeMode::light);
    EXPECT_EQ(s.storage->values.value("theme_mode"), "1");
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::light);
    // Saving through the service reaches the theme as well, and system is the mode other tests
    // expect to find.
    service.saveThemeMode(ThemeMode::system);
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::system);
}

TEST(SettingsServiceTest, TheThemeTakesItsModeFromTheStoredSettingOnly) {
    struct Case {
        const char* name;
        std::optional<QString> stored;  // as an older run wrote it
        ThemeMode expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, ThemeMode::system},
        {"light", QStringLiteral("1"), ThemeMode::light},
        {"dark", QStringLiteral("2"), ThemeMode::dark},
        {"an unknown number", QStringLiteral("7"), ThemeMode::system},
    };
    for (const Case& c : cases) {
        // The fixture ends with each pass and takes its binding along, so a later case is not
        // answered by an earlier service.
        SettingsFixture s;
        if (c.stored) s.storage->values.insert("theme_mode", *c.stored);
        // The theme starts from a mode that differs from the expected one: light when dark is
        // expected, otherwise dark. Without that, a binding that did nothing could still pass.
        AppTheme::instance().mode = ThemeMode::dark == c.expected ? ThemeMode::light : ThemeMode::dark;
        SettingsService& service = s.start();
        EXPECT_NE(AppTheme::instance().mode.peek(), c.expected) << c.name << ": the service alone writes no mode";
        // Binding hands over the current mode at once and does not wait for the next change.
        bindThemeMode(service);
        EXPECT_EQ(AppTheme::instance().mode.peek(), c.expected) << c.name;
    }
    {
        // A store that refuses the write keeps the mode as it was, and says so in the log.
        SettingsService service(std::make_shared<SettingsRepository>(std::make_shared<RefusingStorage>()));
        service.onInit();
        bindThemeMode(service);
        // Captures from here on, so the text checked below comes from the refused request and not
        // from loading or binding.
        AppLog::Capture log;
        // The store throws during this emit. The binding has to catch that and log it, since an
        // exception must not travel through a signal's slots.
        emit AppTheme::instance().modeRequested(ThemeMode::dark);
        EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::system);
        EXPECT_TRUE(log.allText().contains("could not store the theme mode"));
    }
    // Once the service is gone a choice goes nowhere, and nothing else writes the mode.
    emit AppTheme::instance().modeRequested(ThemeMode::dark);
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::system);
    // requestMode goes the same way as the signal, so without a bound service it changes nothing
    // either.
    AppTheme::instance().requestMode(ThemeMode::light);
    EXPECT_EQ(AppTheme::instance().mode.peek(), ThemeMode::system);
    AppTheme::instance().mode = ThemeMode::system;
}

// The order of storing and publishing differs between the saves. Mode and transparency are stored
// first, so a failure leaves the old value showing. The tint is published first and stays changed
// although the call throws. The reading size is published too, but its error is logged instead of
// thrown.
TEST(SettingsServiceTest, FailingStoresKeepOrPublishAsEachSaveSays) {
    SettingsService service(std::make_shared<SettingsRepository>(std::make_shared<RefusingStorage>()));
    service.onInit();
    EXPECT_THROW(service.saveThemeMode(ThemeMode::dark), std::runtime_error);
    EXPECT_EQ(service.themeMode.peek(), ThemeMode::system);
    EXPECT_THROW(service.saveRemoveTransparency(true), std::runtime_error);
    EXPECT_FALSE(service.removeTransparency.peek());
    EXPECT_THROW(service.saveWidgetTint(WidgetTint::green), std::runtime_error);
    EXPECT_EQ(service.widgetTint.peek().value(), WidgetTint::green) << "the tint is published first";
    AppLog::Capture log;
    // The new size holds for this run even though it was not stored, so reading goes on
    // undisturbed.
    EXPECT_NO_THROW(service.saveReadingFontSize(20));
    EXPECT_EQ(service.readingFontSize.peek(), 20.0);
    EXPECT_TRUE(log.allText().contains("could not store the reading size"));
}
