#pragma once

#include <memory>
// Hooks that the registry runs on the objects it holds. Services may implement them; controllers
// always do (see controller.h).

namespace platform {

class Lifecycle {
public:
    virtual ~Lifecycle() = default;
    // Runs once, as soon as the object is registered (put) or first made (lazy).
    virtual void onInit() {}
    // Runs once, after the first frame that follows onInit.
    virtual void onReady() {}
    // Runs once, when the registry removes the object.
    virtual void onClose() {}

private:
    friend class Registry;
    bool initialized_ = false;
    bool closed_ = false;
    // Expires with the object, so that deferred hooks can tell it is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

public:
    bool isInitialized() const { return initialized_; }
    bool isClosed() const { return closed_; }
    // Marks the object closed and runs onClose, once: what the registry does when it removes it.
    // Owners of objects held outside the registry call this, never onClose itself, so that a
    // coroutine resuming later sees isClosed().
    void closeNow() {
        if (closed_) return;
        closed_ = true;
        onClose();
    }
};

}  // namespace platform
