#pragma once
// An insertion-ordered map used in least-recently-used order: a touch moves an entry to the end,
// trimming removes from the oldest end.

#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace app {

template <typename K, typename V, typename Hash = std::hash<K>>
class LruMap {
public:
    using Entry = std::pair<K, V>;

    V* find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    bool contains(const K& key) const { return index_.count(key) > 0; }
    // Removes and re-inserts at the newest end.
    V& touch(const K& key, V value) {
        remove(key);
        items_.emplace_back(key, std::move(value));
        index_[key] = std::prev(items_.end());
        return items_.back().second;
    }
    // Moves an existing entry to the newest end; false when absent.
    bool promote(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        items_.splice(items_.end(), items_, it->second);
        return true;
    }
    std::optional<V> take(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        V v = std::move(it->second->second);
        items_.erase(it->second);
        index_.erase(it);
        return v;
    }
    void remove(const K& key) { take(key); }
    // Drops the oldest entries beyond `limit`, never the one just touched (`keep`).
    template <typename OnDrop = void (*)(Entry&)>
    void trim(std::size_t limit, const K& keep, OnDrop onDrop = [](Entry&) {}) {
        while (items_.size() > limit) {
            auto& oldest = items_.front();
            if (oldest.first == keep) return;
            onDrop(oldest);
            index_.erase(oldest.first);
            items_.pop_front();
        }
    }
    void clear() {
        items_.clear();
        index_.clear();
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const Entry& oldest() const { return items_.front(); }

private:
    std::list<Entry> items_;
    std::unordered_map<K, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace app
