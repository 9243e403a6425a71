#pragma once
// A hostile HTTP peer on 127.0.0.1 for tests of time limits and memory bounds: it reads a
// request head, then answers by its plan: never, dripping, or without end. It bounds itself in
// every way (connections, bytes sent, lifetime), so a client that never gives up cannot keep a
// test or the machine busy for long.
//
//   HostileServer server(HostilePlan::silent());
//   ... point the client at server.authority() over http ...
//
// Peak memory of a case: resetPeakMemory() before it, peakMemoryKiB() after.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace testing_support {

struct HostilePlan {
    // Sent at once when the request head has arrived.
    QByteArray opening;
    // The next piece to send; called as the socket drains (or at each drip tick). An empty piece
    // ends the sending and the connection stays open (or closes, when closeAtEnd).
    std::function<QByteArray(qint64 sentSoFar)> next;
    int dripMs = 0;                   // > 0: one piece per tick instead of as fast as it drains
    qint64 maxBytes = 256ll << 20;    // never sends more than this on one connection
    bool closeAtEnd = false;

    // Accepts and reads, never answers.
    static HostilePlan silent();
    // `opening`, then `piece` again and again (at most maxBytes).
    static HostilePlan endless(QByteArray opening, QByteArray piece, qint64 maxBytes = 256ll << 20);
    // `text` one `step` of bytes every `everyMs`.
    static HostilePlan drip(QByteArray text, int step, int everyMs);
};

class HostileServer : public QObject {
    Q_OBJECT
public:
    // Stops by itself after lifetimeMs, refuses connections past maxConnections.
    explicit HostileServer(HostilePlan plan, int maxConnections = 8, int lifetimeMs = 20000);
    ~HostileServer() override;

    quint16 port() const { return server_.serverPort(); }
    // "127.0.0.1:port"
    QString authority() const;
    QString url(const QString& path) const { return QStringLiteral("http://") + authority() + path; }
    int connections() const { return connections_; }
    qint64 bytesSent() const { return bytesSent_; }
    void stop();
    // It stopped, by stop() or at the end of its life.
    bool stopped() const { return stopped_; }

private:
    struct Peer;
    void accept();
    void pump(Peer* peer);

    HostilePlan plan_;
    int maxConnections_;
    int connections_ = 0;
    qint64 bytesSent_ = 0;
    bool stopped_ = false;
    QTcpServer server_;
    QTimer lifetime_;
    QList<std::shared_ptr<Peer>> peers_;
};

// The process's peak resident size (VmHWM) in KiB, and its reset to the current size. Under the
// address sanitizer, whose quarantine keeps freed blocks resident, the live heap's instead.
qint64 peakMemoryKiB();
void resetPeakMemory();
qint64 residentMemoryKiB();

}  // namespace testing_support
