#pragma once
// Finding the running main window of this user by class name and title, and talking to it: a
// per-user local socket named from both (a named pipe on Windows).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

namespace host {

// The one-instance claim: a lock on a file that the system drops with its holder, so a holder
// that died never blocks a start. Unlike QLockFile it writes nothing and syncs nothing to disk
// (that sync alone could hold a start for tens of milliseconds).
class InstanceLock {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool tryLock();
    bool isLocked() const;

private:
    QString path_;
#if defined(_WIN32)
    std::unique_ptr<QLockFile> file_;
#else
    int fd_ = -1;
#endif
};

QString instanceServerName(const QString& className, const QString& title);
// The lock file that makes one start the instance, next to the channel's name.
QString instanceLockPath(const QString& className, const QString& title);

// The running instance's window, as found by a second start.
class RunningWindow {
public:
    // nullptr when no window of that class and title answers.
    static std::unique_ptr<RunningWindow> find(const QString& className, const QString& title);
    ~RunningWindow();

    bool sendCopyData(quint32 tag, const QByteArray& data);
    // Restores it when minimized, keeps it maximized when maximized, and brings it to the front.
    void showAndActivate();

private:
    struct Impl;
    explicit RunningWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What a start's claim to be the only instance came to: it holds the claim, or the instance that
// holds it answered, or neither within the wait (then it runs on its own).
struct InstanceClaim {
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<RunningWindow> running;
};

// The claim is a lock file taken at once, so that a second start finds the first even while the
// first is still starting. Takes the lock without an application object; waiting for the holder's
// channel needs one, so `waitForInstance` is a second step.
std::unique_ptr<InstanceLock> tryClaimInstance(const QString& className, const QString& title);
InstanceClaim waitForInstance(std::unique_ptr<InstanceLock> lock, const QString& className, const QString& title, int waitMs);

// The running window's side: messages from later starts. It may listen long before the window
// shows; messages are held until `release`, then delivered in order.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    InstanceServer(QString className, QString title, QObject* parent = nullptr);
    ~InstanceServer() override;
    bool listen();
    bool isListening() const;
    void release();

signals:
    void copyData(quint32 tag, const QByteArray& data);
    void activateRequested();

private:
    void deliver(const QVariantMap& message);

    QString name_;
    QLocalServer* server_ = nullptr;
    bool held_ = true;
    std::vector<QVariantMap> pending_;
};

}  // namespace host
