/*
 * Checks that the review store holds a list of distinct roots and writes it to storage as a JSON
 * array. One test counts writes through a wrapper around the in-memory storage, to show that calls
 * without effect do not write. The other starts the store from various stored texts and then opens
 * a second store on the same storage, as a restart would.
 */
#include "app/data/services/needs_review_store.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Counts the writes of the key.
class CountingStorage final : public StorageProvider {
public:
    std::optional<QString> getString(const QString& key) const override { return inner.getString(key); }
    void setString(const QString& key, const QString& value) override {
        // Only text writes are counted, because the store saves its list as one string.
        ++writes;
        inner.setString(key, value);
    }
    std::optional<qint64> getInt(const QString& key) const override { return inner.getInt(key); }
    void setInt(const QString& key, qint64 value) override { inner.setInt(key, value); }
    std::optional<bool> getBool(const QString& key) const override { return inner.getBool(key); }
    void setBool(const QString& key, bool value) override { inner.setBool(key, value); }
    void remove(const QString& key) override { inner.remove(key); }
    bool contains(const QString& key) const override { return inner.contains(key); }
    QStringList keys() const override { return inner.keys(); }
    testing_support::MemoryStorageProvider inner;
    int writes = 0;
};

}  // namespace

TEST(NeedsReviewStore, AddsAndRemovesOnlyWhatChanges) {
    auto storage = std::make_shared<CountingStorage>();
    NeedsReviewStore store(storage);
    store.add(QStringLiteral("كتب"));
    store.add(QStringLiteral("كتب"));
    EXPECT_EQ(storage->writes, 1);
    EXPECT_EQ(store.roots.peek(), QStringList{QStringLiteral("كتب")});
    // Removing a root that is not in the list writes nothing, just like adding one twice.
    store.remove(QStringLiteral("قول"));
    EXPECT_EQ(storage->writes, 1);
    store.add(QStringLiteral(" قول"));  // kept exactly as given
    store.remove(QStringLiteral("كتب"));
    // Three calls changed the list: the first add, the add with the leading space, and the
    // removal.
    EXPECT_EQ(storage->writes, 3);
    EXPECT_EQ(storage->getString(QString::fromLatin1(NeedsReviewStore::kStorageKey)), QStringLiteral("[\" قول\"]"));
}

TEST(NeedsReviewStore, LoadsWhatIsStoredWhoeverIsSignedIn) {
    struct Case {
        const char* stored;
        QStringList roots;
    };
    // The 3 is skipped because it is not text, and the repeated root is kept once. Text that is
    // not a JSON array gives an empty list instead of an error.
    const Case cases[] = {
        {R"(["كتب", 3, "قول", "كتب"])", {"كتب", "قول"}},
        {"{not json", {}},
        {R"({"roots": ["كتب"]})", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
        storage->setString(QString::fromLatin1(NeedsReviewStore::kStorageKey), QString::fromUtf8(c.stored));
        NeedsReviewStore store(storage);
        EXPECT_EQ(store.roots.peek(), c.roots) << c.stored;
        // A restart reads back what was written.
        store.add(QStringLiteral("رحم"));
        NeedsReviewStore again(storage);
        EXPECT_EQ(again.roots.peek(), store.roots.peek()) << c.stored;
    }
}
