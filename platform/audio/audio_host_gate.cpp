/*
 * Serves as a small HTTP proxy on the loopback interface. Each pending client goes from accept to
 * serve, which gathers the request head, checks the host against the allowed set, and ends in
 * either deny or tunnel. A CONNECT request becomes a blind two-way relay, while a plain http
 * request is first rewritten into the form an origin server expects. The allowed hosts are filled
 * in once, in the constructor; what belongs to one request lives in its sockets and in the lambdas
 * connected to them.
 */
#include "platform/audio/audio_host_gate.h"

#include "platform/time/clock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace platform::audio {

namespace {

// A request head longer than this is not a player's.
constexpr qsizetype kMaxHead = 16 * 1024;

// Gives a host one spelling, so that the allowed set and the requests compare equal: "[::1]"
// becomes "::1" and "Example.COM" becomes "example.com".
QString bareHost(QString host) {
    host = host.trimmed().toLower();
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    return host;
}

// The head of a plain http request for the origin server: the path alone on the request line,
// no proxy headers, one request per connection.
QByteArray originRequest(const QByteArray& method, const QUrl& url, const QByteArray& version,
                         const QList<QByteArray>& headerLines) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray out = method + ' ' + target + ' ' + version + "\r\n";
    for (const QByteArray& line : headerLines) {
        // A line without a colon gives an empty name and is dropped.
        const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
        if (name.isEmpty() || name.startsWith("proxy-") || name == "connection" || name == "keep-alive") continue;
        out += line + "\r\n";
    }
    // Asks the origin to close after one answer, because serve parses only the first head of a
    // connection.
    out += "Connection: close\r\n\r\n";
    return out;
}

}  // namespace

AudioHostGate::AudioHostGate(QSet<QString> allowedHosts, bool allowPlainHttp, QObject* parent)
    : QObject(parent), allowPlainHttp_(allowPlainHttp), server_(new QTcpServer(this)) {
    for (const QString& host : allowedHosts) allowedHosts_.insert(bareHost(host));
    connect(server_, &QTcpServer::newConnection, this, &AudioHostGate::accept);
    // Port 0 lets the system pick a free port, which proxyUrl reads back. A failed listen shows
    // only through isListening.
    server_->listen(QHostAddress::LocalHost, 0);
}

AudioHostGate::~AudioHostGate() = default;

bool AudioHostGate::isListening() const { return server_->isListening(); }

QString AudioHostGate::proxyUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort());
}

void AudioHostGate::accept() {
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        serve(client);
    }
}

void AudioHostGate::serve(QTcpSocket* client) {
    // A head may arrive in several pieces, so the buffer outlives each readyRead. The connection
    // handle is shared because the lambda needs it before connect has returned it.
    auto head = std::make_shared<QByteArray>();
    auto reading = std::make_shared<QMetaObject::Connection>();
    *reading = connect(client, &QTcpSocket::readyRead, this, [this, client, head, reading] {
        head->append(client->readAll());
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0) {
            if (head->size() > kMaxHead) {
                disconnect(*reading);
                deny(client, {}, 400);
            }
            return;
        }
        // From here tunnel reads the client; with this handler still connected, both would take
        // bytes from the same socket.
        disconnect(*reading);
        // Bytes that came in behind the head, such as the start of a body, are passed on and not
        // lost.
        const QByteArray rest = head->mid(end + 4);
        QList<QByteArray> lines = head->left(end).split('\n');
        for (QByteArray& line : lines) line = line.trimmed();
        const QList<QByteArray> request = lines.isEmpty() ? QList<QByteArray>{} : lines.takeFirst().split(' ');
        if (request.size() != 3) return deny(client, {}, 400);
        const QByteArray& method = request[0];
        if (method == "CONNECT") {
            const QString authority = QString::fromLatin1(request[1]);
            // The last colon splits off the port, since an IPv6 host has colons of its own:
            // "[::1]:443" gives "::1" and 443. A missing port, or one above 65535, leaves ok false
            // and is refused.
            const qsizetype colon = authority.lastIndexOf(u':');
            bool ok = false;
            const quint16 port = colon > 0 ? authority.mid(colon + 1).toUShort(&ok) : 0;
            const QString host = bareHost(authority.left(colon));
            if (!ok || !allowedHosts_.contains(host)) return deny(client, host, 403);
            return tunnel(client, host, port, rest, true);
        }
        const QUrl url(QString::fromLatin1(request[1]), QUrl::StrictMode);
        const QString host = bareHost(url.host());
        if (!url.isValid() || url.scheme() != u"http" || !allowPlainHttp_ || !allowedHosts_.contains(host))
            return deny(client, host, 403);
        tunnel(client, host, quint16(url.port(80)), originRequest(method, url, request[2], lines) + rest, false);
    });
}

void AudioHostGate::deny(QTcpSocket* client, const QString& host, int code) {
    client->write(QByteArray("HTTP/1.1 ") + QByteArray::number(code) +
                  (code == 403 ? " Forbidden" : " Bad Request") + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Closes only after the pending reply has been written.
    client->disconnectFromHost();
    if (code == 403) emit refused(host);
}

void AudioHostGate::tunnel(QTcpSocket* client, const QString& host, quint16 port, const QByteArray& firstBytes,
                           bool connectReply) {
    // The upstream socket lives and dies with its client.
    auto* upstream = new QTcpSocket(client);
    // What the client sends before the upstream is connected stays in its socket's buffer. It is
    // written right after firstBytes, and only then does the steady relay start, so the order is
    // kept.
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, firstBytes, connectReply] {
        // Marks that the client has its answer under way, so neither the error handler nor the
        // timeout writes a second status line into the stream.
        upstream->setProperty("opened", true);
        if (connectReply) client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        upstream->write(firstBytes + client->readAll());
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
    });
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
        // Passes on what is still unread before the client is closed, so the end of an answer is
        // not cut off.
        client->write(upstream->readAll());
        client->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream](QAbstractSocket::SocketError) {
        if (upstream->property("opened").toBool()) return;  // a close after the answer began
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    });
    connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
    Clock::current().singleShot(connectTimeoutMs_, upstream, [client, upstream] {
        if (upstream->property("opened").toBool()) return;
        upstream->setProperty("opened", true);  // answered here: no 502 after the 504
        upstream->abort();
        client->write("HTTP/1.1 504 Gateway Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    });
    upstream->connectToHost(host, port);
}

}  // namespace platform::audio
