// The user hears when a change cannot be saved: a store opened where nothing can be written says
// so once the first screen is up, a rewrite the disk refuses says so at once, and a change saved
// after all says that too.

#include "app/infrastructure/helpers/storage_notices.h"

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/navigation/nav_root.h"
#include "platform/storage/key_value_container.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/fake_service.h"

#include "tests/support/file_size_limit.h"
#include "tests/support/snack_bar_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>


namespace {

class StorageNoticesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 700);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override { platform::storage::KeyValueContainer::closeAllForTests(); }
    QString snack() const { return testing_support::snackBarText(root->nav()); }
    // Bars queue one after the other (the notice stays 8 s).
    bool snackSays(const char* text) {
        return testing_support::FakeService::waitUntil([&] { return snack().contains(QString::fromUtf8(text)); }, 12000);
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace

TEST_F(StorageNoticesTest, AStoreThatCannotBeWrittenSaysSoAfterTheStart) {
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto storage = app::StorageProviderImpl::open(QString::fromLatin1(app::kMainStorageName), dir.filePath("file/sub"));
    app::followUnsavedChanges(storage);
    EXPECT_TRUE(snackSays(app::kUnsavedChangesText)) << snack().toStdString();
}

TEST_F(StorageNoticesTest, ARefusedRewriteIsToldAtOnceAndItsLaterSaveToo) {
    auto storage = app::StorageProviderImpl::open(QString::fromLatin1(app::kMainStorageName), dir.path());
    app::followUnsavedChanges(storage);
    navtest::settle();
    EXPECT_FALSE(snack().contains(QString::fromUtf8(app::kUnsavedChangesText)));
    {
        testing_support::FileSizeLimit full(8);
        storage->setString("theme", QString(4096, u'x'));
        storage->container().flush();
    }
    EXPECT_TRUE(snackSays(app::kUnsavedChangesText)) << snack().toStdString();
    EXPECT_TRUE(storage->container().hasPendingWrite());
    // The retry finds room.
    EXPECT_TRUE(snackSays(app::kChangesSavedText)) << snack().toStdString();
    EXPECT_FALSE(storage->container().hasPendingWrite());
}

// Once the first screen is up, the notice waits for the splash to go, on the platform clock.
TEST_F(StorageNoticesTest, ANoticeAfterTheStartWaitsOutTheSplashOnTheClock) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    app::noticeAfterStart(QString::fromUtf8(app::kOfflineReadOnlyText));
    navtest::settle();
    clock.advance(2499);
    navtest::settle();
    EXPECT_FALSE(snack().contains(QString::fromUtf8(app::kOfflineReadOnlyText)));
    clock.advance(1);
    navtest::settle();
    EXPECT_TRUE(snack().contains(QString::fromUtf8(app::kOfflineReadOnlyText))) << snack().toStdString();
}
