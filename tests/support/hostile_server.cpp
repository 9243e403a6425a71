/*
 * Serves scripted bad replies on a loopback port and measures the memory of the process under
 * test. A plan supplies an optional opening and a function that yields further pieces; accept
 * waits for a full request head, sends the opening, then lets pump send pieces on a timer or as
 * fast as the socket drains. Peers live in a shared list until stop clears it, and the socket
 * callbacks hold plain pointers into that list. The memory readings are in KiB, taken from the
 * live heap under the address sanitizer and from /proc otherwise.
 */
#include "tests/support/hostile_server.h"

#include <QFile>
#include <QHostAddress>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

// The address sanitizer's runtime: the bytes of the blocks the program holds now.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

namespace {

// Refill while less than this is waiting in the socket: keeps the peer's own memory small.
constexpr qint64 kSocketBacklogBytes = 256 << 10;
constexpr qint64 kMaxRequestHeadBytes = 64 << 10;

#if !defined(__SANITIZE_ADDRESS__)
// Reads one numeric field: "VmHWM:   1234 kB" gives 1234. Returns -1 when the file can't be opened
// or the field is absent.
qint64 statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
#endif

}  // namespace

// With no opening and no next function, the request is read and never answered.
HostilePlan HostilePlan::silent() { return HostilePlan{}; }

HostilePlan HostilePlan::endless(QByteArray opening, QByteArray piece, qint64 maxBytes) {
    HostilePlan plan;
    plan.opening = std::move(opening);
    plan.next = [piece](qint64) { return piece; };
    plan.maxBytes = maxBytes;
    return plan;
}

// The offset drives the slicing: 10 bytes with step 4 go out as 4, 4 and 2, then mid() past the
// end gives an empty piece, which ends the reply.
HostilePlan HostilePlan::drip(QByteArray text, int step, int everyMs) {
    HostilePlan plan;
    plan.dripMs = everyMs;
    plan.next = [text, step](qint64 sent) { return text.mid(sent, step); };
    return plan;
}

struct HostileServer::Peer {
    QPointer<QTcpSocket> socket;
    QByteArray request;
    bool answering = false;
    bool done = false;
    // Counts only bytes from next, not the opening, so it serves as the offset passed to next.
    qint64 sent = 0;
    std::unique_ptr<QTimer> drip;
};

HostileServer::HostileServer(HostilePlan plan, int maxConnections, int lifetimeMs)
    : plan_(std::move(plan)), maxConnections_(maxConnections) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &HostileServer::accept);
    lifetime_.setSingleShot(true);
    connect(&lifetime_, &QTimer::timeout, this, &HostileServer::stop);
    lifetime_.start(lifetimeMs);
}

HostileServer::~HostileServer() { stop(); }

QString HostileServer::authority() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }

void HostileServer::stop() {
    stopped_ = true;
    server_.close();
    lifetime_.stop();
    for (const auto& peer : std::as_const(peers_)) {
        peer->drip.reset();
        if (peer->socket) {
            // Disconnect before abort, so that no callback runs with a pointer to a peer that is
            // about to be freed.
            peer->socket->disconnect(this);
            peer->socket->abort();
            peer->socket->deleteLater();
        }
    }
    peers_.clear();
}

void HostileServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Counts every connection accepted so far, not those open now; closing one does not make
        // room for another.
        if (connections_ >= maxConnections_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        peers_.append(peer);
        Peer* raw = peer.get();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] {
            if (!raw->socket) return;
            const QByteArray bytes = raw->socket->readAll();
            // Later bytes are still read, then dropped, so the client's upload keeps draining. The
            // size is tested before appending, so the last read may pass the limit.
            if (raw->answering || raw->request.size() > kMaxRequestHeadBytes) return;
            raw->request += bytes;
            // The blank line may be split between reads, so the search covers all the text
            // gathered so far.
            if (!raw->request.contains("\r\n\r\n")) return;
            raw->answering = true;
            if (!plan_.opening.isEmpty()) {
                raw->socket->write(plan_.opening);
                bytesSent_ += plan_.opening.size();
            }
            if (!plan_.next) return;
            if (plan_.dripMs > 0) {
                raw->drip = std::make_unique<QTimer>();
                connect(raw->drip.get(), &QTimer::timeout, this, [this, raw] { pump(raw); });
                raw->drip->start(plan_.dripMs);
            } else {
                pump(raw);
            }
        });
        // Resumes a fast reply once the client has taken some data; a dripped one moves only on
        // its timer.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] {
            if (plan_.dripMs <= 0) pump(raw);
        });
    }
}

void HostileServer::pump(Peer* peer) {
    if (!peer->socket || peer->done) return;
    do {
        // The limit is checked before each piece, so the total can pass it: with maxBytes 10 and
        // pieces of 4, 12 bytes are sent.
        const QByteArray piece = peer->sent < plan_.maxBytes ? plan_.next(peer->sent) : QByteArray();
        if (piece.isEmpty()) {
            peer->done = true;
            peer->drip.reset();
            // Data already queued is still sent before the close. Without closeAtEnd the
            // connection stays open and idle.
            if (plan_.closeAtEnd) peer->socket->disconnectFromHost();
            return;
        }
        peer->socket->write(piece);
        peer->sent += piece.size();
        bytesSent_ += piece.size();
    } while (plan_.dripMs <= 0 && peer->socket->bytesToWrite() < kSocketBacklogBytes);
}

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Under the address sanitizer a freed block waits in its quarantine (hundreds of MiB) and still
// counts in the resident size, so that size says little of what a client keeps. The bounds are
// about what the program holds: the live heap, sampled by a thread, stands in for it.
class LiveHeapWatch {
public:
    LiveHeapWatch() : sampler_([this] { run(); }) {}
    ~LiveHeapWatch() {
        stop_ = true;
        sampler_.join();
    }
    static LiveHeapWatch& instance() {
        static LiveHeapWatch watch;
        return watch;
    }
    qint64 nowKiB() const { return qint64(__sanitizer_get_current_allocated_bytes() >> 10); }
    qint64 peakKiB() {
        // Samples once more, to include growth since the thread's last pass.
        sample();
        return peak_;
    }
    void reset() { peak_ = nowKiB(); }

private:
    void sample() {
        const qint64 now = nowKiB();
        qint64 seen = peak_;
        // A failed exchange reloads seen, so the loop ends once another thread has stored a peak
        // at least as high.
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
    }
    void run() {
        while (!stop_) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<qint64> peak_{0};
    std::atomic<bool> stop_{false};
    // Declared last: the thread starts in the constructor and uses peak_ and stop_, which must be
    // initialised first.
    std::thread sampler_;
};

}  // namespace

qint64 peakMemoryKiB() { return LiveHeapWatch::instance().peakKiB(); }
qint64 residentMemoryKiB() { return LiveHeapWatch::instance().nowKiB(); }
void resetPeakMemory() { LiveHeapWatch::instance().reset(); }
#else
qint64 peakMemoryKiB() { return statusField("VmHWM"); }
qint64 residentMemoryKiB() { return statusField("VmRSS"); }

void resetPeakMemory() {
    // "5" resets the peak resident size to the present one.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}
#endif

}  // namespace testing_support
