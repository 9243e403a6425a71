#pragma once
// The one interface through which features read and write the key-value containers.
// Every value is stored as text; the typed setters convert before storing and the typed getters
// after reading. A change is in memory when the call returns; it reaches the disk at the end of
// the event-loop turn (one rewrite per turn), and at the latest when the application quits.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace platform::storage {
class KeyValueContainer;
}

namespace app {

// The app's main container and the revision outbox's own container.
inline constexpr const char kMainStorageName[] = "tavrel";
inline constexpr const char kRevisionOutboxStorageName[] = "revision_outbox";

class StorageProvider {
public:
    StorageProvider() = default;
    // A copy is another store: it has its own lifetime.
    StorageProvider(const StorageProvider&) {}
    StorageProvider& operator=(const StorageProvider&) { return *this; }
    virtual ~StorageProvider() = default;

    // Expires when this provider is destroyed, so that a holder that may outlive it (work that
    // resumes later) can tell before touching it.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    // The stored text parsed as a decimal integer; nullopt when absent or not an integer.
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    // True for exactly "true", false for exactly "false", nullopt otherwise.
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    // Removing an absent key is no error.
    virtual void remove(const QString& key) = 0;
    // True when the key holds a value (an empty text counts).
    virtual bool contains(const QString& key) const = 0;
    // The keys that hold a value, in no particular order.
    virtual QStringList keys() const = 0;

private:
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};

class StorageProviderImpl final : public StorageProvider {
public:
    // Opens (creating if missing) the container of that name and loads it. folder defaults to
    // the user's documents folder. A folder or file that cannot be written (a read-only or full
    // disk) throws nothing: what could be read is held and changes wait in memory for room (see
    // KeyValueContainer::openOrKeepInMemory). Two providers of one name share one container.
    static QCoro::Task<std::shared_ptr<StorageProviderImpl>> init(QString name, QString folder = {});
    // The same, without a coroutine (start-up code and tests that need no event loop).
    static std::shared_ptr<StorageProviderImpl> open(const QString& name, const QString& folder = {});

    explicit StorageProviderImpl(std::shared_ptr<platform::storage::KeyValueContainer> container);

    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    std::optional<qint64> getInt(const QString& key) const override;
    void setInt(const QString& key, qint64 value) override;
    std::optional<bool> getBool(const QString& key) const override;
    void setBool(const QString& key, bool value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    QStringList keys() const override;

    platform::storage::KeyValueContainer& container() const { return *container_; }

private:
    std::shared_ptr<platform::storage::KeyValueContainer> container_;
};

}  // namespace app
