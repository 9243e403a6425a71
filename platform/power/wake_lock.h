#pragma once
// Keeps the display awake while something the user watches is open (the mushaf reader). Holds
// are counted, so two holders never release each other's. On Linux the desktop's screen-saver
// inhibit is asked over the session bus, on Windows the thread's execution state; where neither
// answers the calls keep their place and do nothing.

#include <QString>

#include <memory>

namespace platform {

class WakeLock {
public:
    // What actually keeps the screen on; replaced in tests.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void inhibit(const QString& reason) = 0;
        virtual void release() = 0;
    };

    explicit WakeLock(std::unique_ptr<Backend> backend = {});
    virtual ~WakeLock();

    // Starts a hold; the first one asks the system.
    virtual void enable(const QString& reason = QStringLiteral("Reading"));
    // Ends a hold; the last one lets the screen sleep again. Extra calls do nothing.
    virtual void disable();
    bool enabled() const { return holds_ > 0; }
    int holds() const { return holds_; }

    // The system's own way for this platform.
    static std::unique_ptr<Backend> systemBackend();

private:
    std::unique_ptr<Backend> backend_;
    int holds_ = 0;
};

}  // namespace platform
