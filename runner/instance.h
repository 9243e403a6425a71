#pragma once
// Finding the running main window of this user by class name and title, and talking to it: a
// per-user local socket named from both (a named pipe on Windows).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace host {

QString instanceServerName(const QString& className, const QString& title);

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

// The running window's side: messages from later starts.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    InstanceServer(QString className, QString title, QObject* parent = nullptr);
    ~InstanceServer() override;
    bool listen();
    bool isListening() const;

signals:
    void copyData(quint32 tag, const QByteArray& data);
    void activateRequested();

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace host
