#pragma once
// Observable values. Views read them and are updated when they change: through the changed()
// signal, through workers (ever, once, debounce, interval), or by reading them inside an Effect
// or a RebuildBox, which track what they read.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <concepts>
#include <functional>
#include <utility>

namespace platform {

class RxBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Notifies the observers even though the value did not change (after an in-place edit).
    void refresh() { emit changed(); }

signals:
    void changed();

protected:
    // Records this observable as read by the tracking scope that is running, if any.
    void reportRead() const;
};

// Collects the observables read while it is installed (used by Effect and RebuildBox).
class ReadTracker {
public:
    ReadTracker();
    ~ReadTracker();
    ReadTracker(const ReadTracker&) = delete;
    ReadTracker& operator=(const ReadTracker&) = delete;
    const QSet<const RxBase*>& reads() const { return reads_; }

private:
    friend class RxBase;
    QSet<const RxBase*> reads_;
    ReadTracker* previous_;
};

template <typename T>
class Rx : public RxBase {
public:
    Rx() = default;
    Rx(T initial) : value_(std::move(initial)) {}  // NOLINT: lets members read `Rx<bool> busy = false;`
    // `Rx<QString> name = "...";` and the like.
    template <typename U>
        requires(!std::same_as<std::decay_t<U>, T> && !std::derived_from<std::decay_t<U>, RxBase> &&
                 std::constructible_from<T, U &&>)
    Rx(U&& initial) : value_(std::forward<U>(initial)) {}  // NOLINT

    const T& get() const {
        reportRead();
        return value_;
    }
    const T& operator()() const { return get(); }
    operator const T&() const { return get(); }  // NOLINT
    const T* operator->() const { return &get(); }
    // Reads without being tracked.
    const T& peek() const { return value_; }

    // Notifies only when the value differs (types without == always notify).
    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value_ == value) return;
        }
        value_ = std::move(value);
        emit changed();
    }
    Rx& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    template <typename U>
        requires(!std::same_as<std::decay_t<U>, T> && !std::derived_from<std::decay_t<U>, RxBase> &&
                 std::constructible_from<T, U &&>)
    Rx& operator=(U&& value) {
        set(T(std::forward<U>(value)));
        return *this;
    }
    // Edits in place and always notifies.
    template <typename F>
    void update(F&& edit) {
        edit(value_);
        emit changed();
    }

private:
    T value_{};
};

template <typename T>
class RxList : public RxBase {
public:
    RxList() = default;
    RxList(QList<T> initial) : items_(std::move(initial)) {}  // NOLINT

    const QList<T>& get() const {
        reportRead();
        return items_;
    }
    const QList<T>& operator()() const { return get(); }
    const QList<T>& peek() const { return items_; }
    qsizetype size() const { return get().size(); }
    bool isEmpty() const { return get().isEmpty(); }
    const T& at(qsizetype i) const { return get().at(i); }
    const T& operator[](qsizetype i) const { return at(i); }
    auto begin() const { return get().cbegin(); }
    auto end() const { return items_.cend(); }

    void add(T item) {
        items_.append(std::move(item));
        emit changed();
    }
    void addAll(const QList<T>& items) {
        if (items.isEmpty()) return;
        items_.append(items);
        emit changed();
    }
    void insert(qsizetype i, T item) {
        items_.insert(i, std::move(item));
        emit changed();
    }
    void removeAt(qsizetype i) {
        items_.removeAt(i);
        emit changed();
    }
    bool removeOne(const T& item) {
        if (!items_.removeOne(item)) return false;
        emit changed();
        return true;
    }
    template <typename Pred>
    qsizetype removeWhere(Pred pred) {
        const qsizetype n = items_.removeIf(pred);
        if (n) emit changed();
        return n;
    }
    void replace(qsizetype i, T item) {
        items_[i] = std::move(item);
        emit changed();
    }
    void clear() {
        if (items_.isEmpty()) return;
        items_.clear();
        emit changed();
    }
    // Replaces the whole list; notifies only on change when T has ==.
    void assignAll(QList<T> items) {
        if constexpr (std::equality_comparable<T>) {
            if (items_ == items) return;
        }
        items_ = std::move(items);
        emit changed();
    }
    template <typename F>
    void update(F&& edit) {
        edit(items_);
        emit changed();
    }

private:
    QList<T> items_;
};

template <typename K, typename V>
class RxMap : public RxBase {
public:
    RxMap() = default;
    RxMap(QHash<K, V> initial) : map_(std::move(initial)) {}  // NOLINT

    const QHash<K, V>& get() const {
        reportRead();
        return map_;
    }
    const QHash<K, V>& operator()() const { return get(); }
    const QHash<K, V>& peek() const { return map_; }
    bool contains(const K& k) const { return get().contains(k); }
    V value(const K& k, const V& fallback = V()) const { return get().value(k, fallback); }
    qsizetype size() const { return get().size(); }

    void insert(const K& k, V v) {
        if constexpr (std::equality_comparable<V>) {
            auto it = map_.constFind(k);
            if (it != map_.cend() && *it == v) return;
        }
        map_.insert(k, std::move(v));
        emit changed();
    }
    bool remove(const K& k) {
        if (!map_.remove(k)) return false;
        emit changed();
        return true;
    }
    void clear() {
        if (map_.isEmpty()) return;
        map_.clear();
        emit changed();
    }
    void assignAll(QHash<K, V> m) {
        if constexpr (std::equality_comparable<V>) {
            if (map_ == m) return;
        }
        map_ = std::move(m);
        emit changed();
    }
    template <typename F>
    void update(F&& edit) {
        edit(map_);
        emit changed();
    }

private:
    QHash<K, V> map_;
};

// Workers. Each connection is owned by `context` and ends with it.

// Runs fn on every change.
QMetaObject::Connection ever(const RxBase& rx, QObject* context, std::function<void()> fn);
// Runs fn on the first change only.
void once(const RxBase& rx, QObject* context, std::function<void()> fn);
// Runs fn once changes have stopped for ms milliseconds (on the current Clock).
void debounce(const RxBase& rx, QObject* context, qint64 ms, std::function<void()> fn);
// Runs fn at most once per ms milliseconds, on the first change of each window.
void interval(const RxBase& rx, QObject* context, qint64 ms, std::function<void()> fn);

// Runs fn now and again whenever an observable it read changes (re-runs are coalesced to one per
// event-loop turn). Ends with its context.
class Effect : public QObject {
    Q_OBJECT
public:
    Effect(QObject* context, std::function<void()> fn);
    // Re-runs now, tracking afresh.
    void run();
    int runCount() const { return runs_; }

private:
    void schedule();
    std::function<void()> fn_;
    QList<QMetaObject::Connection> connections_;
    bool scheduled_ = false;
    int runs_ = 0;
};

// Shorthand: new Effect owned by context.
Effect* observe(QObject* context, std::function<void()> fn);

}  // namespace platform
