// A fixed place for an object whose coroutines may outlive it. replace() destroys the object and
// makes another at the same address, so a late resume into the first one lands in the second,
// where a test can see it, rather than in freed memory where it may or may not crash.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace testing_support {

template <typename T>
class ReusedPlace {
public:
    template <typename... Args>
    explicit ReusedPlace(Args&&... args) {
        new (place_) T(std::forward<Args>(args)...);
    }
    ~ReusedPlace() { get().~T(); }
    ReusedPlace(const ReusedPlace&) = delete;
    ReusedPlace& operator=(const ReusedPlace&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(place_)); }
    T* operator->() { return &get(); }
    T& operator*() { return get(); }

    template <typename... Args>
    T& replace(Args&&... args) {
        get().~T();
        new (place_) T(std::forward<Args>(args)...);
        return get();
    }

private:
    alignas(T) std::byte place_[sizeof(T)];
};

}  // namespace testing_support
