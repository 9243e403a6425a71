// The screen stays awake while any hold lasts, and the system is asked once each way.
#include "platform/power/wake_lock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Kept outside the backend, which the lock owns and destroys, so the counts can still be read once
// the lock is gone.
struct Calls {
    int inhibits = 0;
    int releases = 0;
    QString reason;
};

// Counts the requests that reach the system side. It only borrows the Calls, which must outlive
// the lock.
class RecordingBackend final : public platform::WakeLock::Backend {
public:
    explicit RecordingBackend(Calls* calls) : calls_(calls) {}
    void inhibit(const QString& reason) override {
        ++calls_->inhibits;
        calls_->reason = reason;
    }
    void release() override { ++calls_->releases; }

private:
    Calls* calls_;
};

}  // namespace

TEST(WakeLock, HoldsAreCountedAndTheSystemIsAskedOnceEachWay) {
    Calls calls;
    {
        platform::WakeLock lock(std::make_unique<RecordingBackend>(&calls));
        EXPECT_FALSE(lock.enabled());
        lock.enable(QStringLiteral("Reading"));
        // The holds go 1, 2, then 1, 0 with the two disables below. Only the step from 0 to 1
        // inhibits and only the step from 1 to 0 releases, so the second enable changes neither
        // count nor reason.
        lock.enable();
        EXPECT_EQ(calls.inhibits, 1);
        EXPECT_EQ(calls.reason, QStringLiteral("Reading"));
        lock.disable();
        EXPECT_TRUE(lock.enabled());
        EXPECT_EQ(calls.releases, 0);
        lock.disable();
        lock.disable();  // one too many: nothing
        EXPECT_FALSE(lock.enabled());
        EXPECT_EQ(calls.releases, 1);
        lock.enable();
        EXPECT_EQ(calls.inhibits, 2);
    }
    // Destroyed while held: the hold is given back.
    EXPECT_EQ(calls.releases, 2);
}

TEST(WakeLock, WithoutASessionBusTheSystemLockIsQuiet) {
    platform::WakeLock lock;
    lock.enable();
    // Gives queued work a turn before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lock.enabled());
    lock.disable();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lock.enabled());
}
