#pragma once
// A process-wide registry of long-lived objects by type, or by type and tag.
//
// Three modes:
//  - permanent: an existing object (put); never removed by routes, its onClose never runs
//    unless removed with force;
//  - lazy: made by its factory at the first lookup; removed (and closed) with the route that was
//    current when it was made;
//  - re-creatable: lazy, but the factory stays after removal, so the next lookup makes a new one.
//
// Objects are held through shared_ptr so that a coroutine can keep its controller alive while it
// is suspended (see Controller::keepAlive).

#include "platform/registry/lifecycle.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

namespace platform {

class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Registry {
public:
    enum class Mode { Permanent, Lazy, Recreatable };

    static Registry& instance();

    // Registers an existing object and runs its onInit at once. Replaces an earlier registration
    // of the same key (which is closed).
    template <typename T>
    T* put(std::shared_ptr<T> object, const QString& tag = {}, bool permanent = true) {
        T* raw = object.get();
        Entry entry;
        entry.mode = permanent ? Mode::Permanent : Mode::Lazy;
        entry.object = std::static_pointer_cast<void>(object);
        entry.lifecycle = lifecycleOf(raw);
        entry.typeName = typeid(T).name();
        entry.route = permanent ? QString() : activeRoute_;
        insert(keyOf<T>(tag), std::move(entry), /*initNow=*/true);
        return raw;
    }
    template <typename T>
    T* put(std::unique_ptr<T> object, const QString& tag = {}, bool permanent = true) {
        return put<T>(std::shared_ptr<T>(std::move(object)), tag, permanent);
    }

    // Registers a factory; the object is made at its first lookup. With recreatable, the factory
    // outlives the object's removal. Registering again while the object exists (or over a
    // permanent object) keeps what is there; over a factory that has not run, the newer one wins.
    template <typename T>
    void lazyPut(std::function<std::shared_ptr<T>()> factory, const QString& tag = {}, bool recreatable = false) {
        Entry entry;
        entry.mode = recreatable ? Mode::Recreatable : Mode::Lazy;
        entry.typeName = typeid(T).name();
        entry.factory = [factory = std::move(factory)]() -> Made {
            std::shared_ptr<T> made = factory();
            Lifecycle* lc = lifecycleOf(made.get());
            return {std::static_pointer_cast<void>(made), lc};
        };
        insertFactory(keyOf<T>(tag), std::move(entry));
    }

    // Looks the object up, making it if it is lazy and not made yet. An unregistered key is an
    // error (RegistryError), as in the rest of the app.
    template <typename T>
    T* find(const QString& tag = {}) {
        void* p = lookup(keyOf<T>(tag), /*required=*/true, typeid(T).name());
        return static_cast<T*>(p);
    }
    // Same, but nullptr when nothing is registered.
    template <typename T>
    T* tryFind(const QString& tag = {}) {
        return static_cast<T*>(lookup(keyOf<T>(tag), /*required=*/false, typeid(T).name()));
    }
    // Shared ownership, for coroutines that must keep the object alive.
    template <typename T>
    std::shared_ptr<T> findShared(const QString& tag = {}) {
        lookup(keyOf<T>(tag), true, typeid(T).name());
        return std::static_pointer_cast<T>(sharedOf(keyOf<T>(tag)));
    }

    // Registered: made, or a factory waiting to make it.
    template <typename T>
    bool isRegistered(const QString& tag = {}) const { return entries_.contains(keyOf<T>(tag)); }
    // Made already (a lazy factory that has not run yet does not count).
    template <typename T>
    bool isMade(const QString& tag = {}) const {
        auto it = entries_.constFind(keyOf<T>(tag));
        return it != entries_.cend() && it->object != nullptr;
    }

    // Removes the object and runs its onClose. Permanent objects stay unless force is set.
    // Re-creatable factories stay unless force is set. Returns whether something was removed.
    template <typename T>
    bool remove(const QString& tag = {}, bool force = false) { return removeKey(keyOf<T>(tag), force); }

    // Route scoping, driven by the navigator: objects made while a route is active belong to it.
    void setActiveRoute(const QString& routeId) { activeRoute_ = routeId; }
    const QString& activeRoute() const { return activeRoute_; }
    // Removes (and closes) the objects that the route made; re-creatable factories stay. Lazy
    // factories that the route registered and that were never used go too.
    void removeRouteObjects(const QString& routeId);

private:
    struct Key {
        std::type_index type;
        QString tag;
        bool operator==(const Key& o) const { return type == o.type && tag == o.tag; }
    };
    friend size_t qHash(const Key& k, size_t seed) noexcept {
        return qHashMulti(seed, k.type.hash_code(), k.tag);
    }
    struct Made {
        std::shared_ptr<void> object;
        Lifecycle* lifecycle = nullptr;
    };
    struct Entry {
        Mode mode = Mode::Lazy;
        std::shared_ptr<void> object;
        Lifecycle* lifecycle = nullptr;
        std::function<Made()> factory;
        QString route;         // the route that was active when the object was made
        QString factoryRoute;  // the route whose binding registered the factory
        const char* typeName = "";
        quint64 order = 0;  // creation order, so route removal closes newest first
    };

public:
    // Objects taken out of the registry but not closed yet. A route that leaves the stack gives
    // up its objects at once (so that the next route's binding makes fresh ones), while its
    // screen, still on its way out, keeps using them; they close when this is closed or dropped.
    class Detached {
    public:
        Detached() = default;
        Detached(Detached&&) noexcept = default;
        Detached& operator=(Detached&& o) noexcept {
            if (this != &o) {
                close();
                items_ = std::move(o.items_);
            }
            return *this;
        }
        ~Detached() { close(); }
        // Runs onClose, newest first, and drops the registry's hold on them.
        void close();
        bool isEmpty() const { return items_.empty(); }
        int size() const { return int(items_.size()); }

    private:
        friend class Registry;
        struct Item {
            Key key;
            Entry entry;
        };
        std::vector<Item> items_;  // newest first
    };
    // Like removeRouteObjects, but the objects are closed later, by the returned value.
    Detached detachRouteObjects(const QString& routeId);
    // Puts detached objects back under their keys, unclosed, as if they had never left (a route
    // that could not be replaced stays). What has been registered again meanwhile keeps its place.
    void reattach(Detached& detached);

    // Drops everything, closing what was made (tests).
    void reset();

    int size() const { return int(entries_.size()); }

private:
    template <typename T>
    static Key keyOf(const QString& tag) { return Key{std::type_index(typeid(T)), tag}; }

    template <typename T>
    static Lifecycle* lifecycleOf(T* p) {
        if constexpr (std::is_base_of_v<Lifecycle, T>) return static_cast<Lifecycle*>(p);
        // Registered by interface: the implementation may still have hooks.
        else if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<Lifecycle*>(p);
        else return nullptr;
    }

    void insert(const Key& key, Entry entry, bool initNow);
    void insertFactory(const Key& key, Entry entry);
    void* lookup(const Key& key, bool required, const char* typeName);
    std::shared_ptr<void> sharedOf(const Key& key) const;
    bool removeKey(const Key& key, bool force);
    void close(Entry& entry);
    static void init(Lifecycle* lc);

    std::vector<Key> routeKeys(const QString& routeId) const;

    QHash<Key, Entry> entries_;
    QList<Key> making_;  // keys whose factories are running, to catch cycles
    QString activeRoute_;
    quint64 nextOrder_ = 1;
};

// Shorthands used throughout the app.
template <typename T>
T* find(const QString& tag = {}) { return Registry::instance().find<T>(tag); }
template <typename T>
T* tryFind(const QString& tag = {}) { return Registry::instance().tryFind<T>(tag); }

}  // namespace platform
