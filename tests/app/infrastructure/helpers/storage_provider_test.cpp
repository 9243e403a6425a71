/*
 * Checks the typed key-value access of StorageProviderImpl on real files in a temporary directory.
 * Values are kept as text, and the typed getters parse that text, giving none when it does not
 * fit. Providers opened under one name share a container, so the fixture closes all containers
 * after each test to keep state from leaking into the next.
 */
#include "app/infrastructure/helpers/storage_provider.h"

#include "platform/storage/key_value_container.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using app::StorageProviderImpl;

namespace {

class StorageProviderTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the directory still exists while pending
    // writes are flushed.
    void TearDown() override { platform::storage::KeyValueContainer::closeAllForTests(); }
    // Each call makes a provider over the same directory, so two calls with one name reach the
    // same data.
    std::shared_ptr<StorageProviderImpl> open(const QString& name = app::kMainStorageName) {
        return testing_support::runTask(StorageProviderImpl::init(name, dir.path()));
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(StorageProviderTest, TypedAccessConvertsThroughText) {
    auto s = open();
    s->setInt("n", 42);
    EXPECT_EQ(s->getString("n"), QString("42"));
    EXPECT_EQ(s->getInt("n"), 42);
    s->setBool("b", true);
    EXPECT_EQ(s->getString("b"), QString("true"));
    // The flag is stored as the word "true", so it does not read as the integer 1.
    EXPECT_EQ(s->getInt("b"), std::nullopt);
    EXPECT_EQ(s->getBool("b"), true);
    s->setBool("b", false);
    EXPECT_EQ(s->getBool("b"), false);
    EXPECT_EQ(s->getInt("absent"), std::nullopt);
    EXPECT_EQ(s->getBool("absent"), std::nullopt);
    EXPECT_EQ(s->getString("absent"), std::nullopt);
}

// The whole text has to match: "12abc" does not give 12, and "4.5" is not cut to 4. "1" is an
// integer but not a flag, and "TRUE" fails because case counts.
TEST_F(StorageProviderTest, GetBoolAndGetIntAcceptOnlyExactForms) {
    auto s = open();
    const struct {
        const char* text;
        std::optional<bool> asBool;
        std::optional<qint64> asInt;
    } cases[] = {{"true", true, std::nullopt}, {"false", false, std::nullopt}, {"TRUE", std::nullopt, std::nullopt},
                 {"1", std::nullopt, 1},       {"-7", std::nullopt, -7},       {"4.5", std::nullopt, std::nullopt},
                 {"", std::nullopt, std::nullopt}, {"12abc", std::nullopt, std::nullopt}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        s->setString("k", tc.text);
        EXPECT_EQ(s->getBool("k"), tc.asBool);
        EXPECT_EQ(s->getInt("k"), tc.asInt);
    }
}

TEST_F(StorageProviderTest, ContainsAndRemove) {
    auto s = open();
    // An empty text is a stored value, so contains has to tell it from a missing key.
    s->setString("empty", "");
    EXPECT_TRUE(s->contains("empty"));
    s->remove("empty");
    EXPECT_FALSE(s->contains("empty"));
    s->remove("never_there");  // no error
}

TEST_F(StorageProviderTest, TwoProvidersOfOneNameSeeEachOthersWrites) {
    auto a = open();
    auto b = open();
    a->setString("finished_onboarding", "true");
    EXPECT_EQ(b->getBool("finished_onboarding"), true);
    // A different name means a separate container, even in the same directory.
    auto outbox = open(app::kRevisionOutboxStorageName);
    EXPECT_FALSE(outbox->contains("finished_onboarding"));
}

TEST_F(StorageProviderTest, ValuesSurviveARestart) {
    // The provider is a temporary, gone at the end of this statement, so the value has to be kept
    // by the container and reach the disk when that closes.
    open()->setString("theme_mode", "dark");
    platform::storage::KeyValueContainer::closeAllForTests();  // flushes, then forgets
    EXPECT_EQ(open()->getString("theme_mode"), QString("dark"));
}
