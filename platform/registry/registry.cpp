#include "platform/registry/registry.h"

#include "platform/async/frame.h"

#include <QDebug>

#include <algorithm>

namespace platform {

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

void Registry::init(Lifecycle* lc) {
    if (!lc || lc->initialized_) return;
    lc->initialized_ = true;
    lc->onInit();
    // onReady follows the first frame after init. The object may be gone by then, so the
    // frame callback checks a weak flag held by the lifecycle itself.
    std::weak_ptr<int> alive = lc->alive_;
    afterNextFrame([lc, alive]() {
        if (alive.lock() && !lc->closed_) lc->onReady();
    });
}

void Registry::insert(const Key& key, Entry entry, bool initNow) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        Entry old = std::move(*it);
        entries_.erase(it);
        close(old);
    }
    entry.order = nextOrder_++;
    Lifecycle* lc = entry.lifecycle;
    entries_.insert(key, std::move(entry));
    if (initNow) init(lc);
}

void Registry::insertFactory(const Key& key, Entry entry) {
    entry.factoryRoute = activeRoute_;
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Running a binding again while its objects live is harmless.
        if (it->object || it->mode == Mode::Permanent) return;
        // A factory that never ran: the newer binding's one, with what it captured, wins.
        entry.order = it->order;
        *it = std::move(entry);
        return;
    }
    entries_.insert(key, std::move(entry));
}

void* Registry::lookup(const Key& key, bool required, const char* typeName) {
    auto it = entries_.find(key);
    if (it == entries_.end() || (!it->object && !it->factory)) {
        if (!required) return nullptr;
        throw RegistryError(std::string("not registered: ") + typeName +
                            (key.tag.isEmpty() ? std::string() : " tagged " + key.tag.toStdString()));
    }
    if (it->object) return it->object.get();
    if (making_.contains(key)) throw RegistryError(std::string("dependency cycle while making ") + typeName);
    // Make it. The factory may look up other objects, which can rehash the table: copy first.
    auto factory = it->factory;
    making_.append(key);
    Made made;
    try {
        made = factory();
    } catch (...) {
        making_.removeOne(key);
        throw;
    }
    making_.removeOne(key);
    it = entries_.find(key);
    if (it == entries_.end() || !it->factory) {
        // Removed while being made: nobody would own it.
        if (!required) return nullptr;
        throw RegistryError(std::string("removed while being made: ") + typeName);
    }
    if (it->object) return it->object.get();  // made by a nested lookup
    if (!made.object) {
        if (!required) return nullptr;
        throw RegistryError(std::string("factory made nothing: ") + typeName);
    }
    it->object = made.object;
    it->lifecycle = made.lifecycle;
    it->route = activeRoute_;
    it->order = nextOrder_++;
    init(made.lifecycle);
    return made.object.get();
}

std::shared_ptr<void> Registry::sharedOf(const Key& key) const {
    auto it = entries_.constFind(key);
    return it == entries_.cend() ? nullptr : it->object;
}

void Registry::close(Entry& entry) {
    if (entry.lifecycle) entry.lifecycle->closeNow();
    entry.lifecycle = nullptr;
    entry.object.reset();  // the last coroutine holding it keeps it alive until it ends
}

bool Registry::removeKey(const Key& key, bool force) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    if (it->mode == Mode::Permanent && !force) return false;
    Entry entry = *it;
    if (entry.mode == Mode::Recreatable && !force) {
        // Keep the factory for the next lookup.
        it->object.reset();
        it->lifecycle = nullptr;
        it->route.clear();
    } else {
        entries_.erase(it);
    }
    close(entry);
    return true;
}

std::vector<Registry::Key> Registry::routeKeys(const QString& routeId) const {
    std::vector<std::pair<quint64, Key>> owned;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it->mode == Mode::Permanent) continue;
        const bool made = it->object && it->route == routeId;
        const bool unusedFactory = !it->object && it->mode == Mode::Lazy && it->factoryRoute == routeId;
        if (made || unusedFactory) owned.push_back({it->order, it.key()});
    }
    // Newest first, so a controller closes before the ones it was given.
    std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Key> keys;
    keys.reserve(owned.size());
    for (auto& [order, key] : owned) keys.push_back(std::move(key));
    return keys;
}

void Registry::removeRouteObjects(const QString& routeId) {
    if (routeId.isEmpty()) return;
    // onClose may touch the registry: check each key again before removing it.
    for (const Key& key : routeKeys(routeId)) {
        auto it = entries_.find(key);
        if (it == entries_.end()) continue;
        if (it->object ? it->route != routeId : it->factoryRoute != routeId) continue;
        removeKey(key, false);
    }
}

Registry::Detached Registry::detachRouteObjects(const QString& routeId) {
    Detached detached;
    if (routeId.isEmpty()) return detached;
    for (const Key& key : routeKeys(routeId)) {
        auto it = entries_.find(key);
        if (it == entries_.end()) continue;
        if (it->object) detached.items_.push_back({key, *it});
        if (it->mode == Mode::Recreatable) {
            it->object.reset();
            it->lifecycle = nullptr;
            it->route.clear();
        } else {
            entries_.erase(it);
        }
    }
    return detached;
}

void Registry::reattach(Detached& detached) {
    std::vector<Detached::Item> kept;
    for (auto& item : detached.items_) {
        auto it = entries_.find(item.key);
        if (it == entries_.end()) {
            entries_.insert(item.key, std::move(item.entry));
        } else if (!it->object && it->mode == Mode::Recreatable) {
            it->object = std::move(item.entry.object);
            it->lifecycle = item.entry.lifecycle;
            it->route = item.entry.route;
        } else {
            kept.push_back(std::move(item));  // taken meanwhile: this one closes with the value
        }
    }
    detached.items_ = std::move(kept);
}

void Registry::Detached::close() {
    auto items = std::move(items_);
    items_.clear();
    for (auto& item : items) {
        Lifecycle* lc = item.entry.lifecycle;
        if (lc) lc->closeNow();
        item.entry.object.reset();
    }
}

void Registry::reset() {
    std::vector<std::pair<quint64, Key>> all;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) all.push_back({it->order, it.key()});
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [order, key] : all) removeKey(key, true);
    entries_.clear();
    activeRoute_.clear();
}

}  // namespace platform
