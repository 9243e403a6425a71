/*
 * An HTTP/1.1 server on the loopback address that answers from handlers set by the test. Bytes
 * from a socket gather in its Connection until onReadyRead can cut out a whole request; dispatch
 * then records it, wraps it in a FakeExchange and calls the matching route or the fallback. A
 * plain handler returns a FakeResponse at once, while a deferred one gets the exchange and answers
 * later. Everything runs on the event loop of the service's thread, so a test must keep that loop
 * turning, for instance with waitUntil.
 */
#include "tests/support/fake_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace testing_support {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

QPair<QByteArray, QByteArray> header(const QByteArray& name, const QByteArray& value) { return {name, value}; }

// TAVREL_FAKE_SERVICE_DELAY_MS holds every request back that long before its handler sees it, as
// a slow link would: a test that assumes a request or its answer beats some local work then
// fails on any machine.
int requestDelayMs() {
    // Read once per process; unset or not a number gives 0, which means no delay.
    static const int ms = qEnvironmentVariableIntValue("TAVREL_FAKE_SERVICE_DELAY_MS");
    return ms;
}

// Header names are compared without regard to case, as HTTP has it.
bool hasHeaderNamed(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray headText(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& h : headers) out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    return out;
}

// Percent-encodes each segment of a path, keeping the "/" between segments.
QByteArray encodePath(const QString& path) {
    // "/a b/c" becomes "/a%20b/c". The empty part before the leading slash keeps that slash in the
    // join.
    const QStringList parts = path.split(u'/');
    QByteArrayList out;
    for (const QString& p : parts) out << QUrl::toPercentEncoding(p);
    return out.join('/');
}

}  // namespace

// ---- FakeRequest ----------------------------------------------------------------------------

QString FakeRequest::path() const { return QUrl::fromPercentEncoding(rawPath); }

QUrlQuery FakeRequest::query() const { return QUrlQuery(QString::fromUtf8(rawQuery)); }

QByteArray FakeRequest::header(const QByteArray& name) const {
    // The first match wins if a header is repeated.
    for (const auto& h : headerList)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

bool FakeRequest::hasHeader(const QByteArray& name) const { return hasHeaderNamed(headerList, name); }

QJsonValue FakeRequest::json() const {
    QJsonParseError error;
    // Wrap so that scalars decode too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    // An empty body gives "[]" and "1,2" gives two elements; both count as undefined, as does a
    // syntax error.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

// ---- FakeResponse ---------------------------------------------------------------------------

FakeResponse FakeResponse::json(const QJsonValue& value, int status) {
    FakeResponse r;
    r.status = status;
    r.headers.append(header("Content-Type", "application/json; charset=utf-8"));
    if (value.isObject()) r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray()) r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A document holds an object or an array, so a scalar is written inside an array and the
        // brackets are cut off: [5] becomes 5.
        QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return r;
}

FakeResponse FakeResponse::text(const QByteArray& body, int status, const QByteArray& contentType) {
    FakeResponse r;
    r.status = status;
    r.headers.append(header("Content-Type", contentType));
    r.body = body;
    return r;
}

FakeResponse FakeResponse::empty(int status) {
    FakeResponse r;
    r.status = status;
    return r;
}

FakeResponse FakeResponse::stream(std::vector<QByteArray> chunks, bool keepOpen, int status,
                                  const QByteArray& contentType) {
    FakeResponse r;
    r.status = status;
    r.headers.append(header("Content-Type", contentType));
    r.headers.append(header("Cache-Control", "no-cache"));
    r.chunks = std::move(chunks);
    r.streamed = true;
    // With keepOpen the connection stays up after the chunks, and the test can write more through
    // the exchange.
    r.keepOpen = keepOpen;
    return r;
}

FakeResponse FakeResponse::file(const FakeRequest& request, const QByteArray& body, const QByteArray& contentType,
                                const QByteArray& etag) {
    FakeResponse r;
    r.headers.append(header("Content-Type", contentType));
    r.headers.append(header("Accept-Ranges", "bytes"));
    r.headers.append(header("ETag", etag));
    const QByteArray range = request.header("Range").trimmed();
    const QByteArray ifRange = request.header("If-Range").trimmed();
    // Open-ended ranges such as "bytes=4-" are served, which is what resuming a download needs;
    // "bytes=0-99" gets the whole body. An If-Range that differs from etag also gets the whole
    // body, since the client's part belongs to another version.
    if (range.startsWith("bytes=") && range.endsWith('-') && (ifRange.isEmpty() || ifRange == etag)) {
        bool ok = false;
        const qint64 from = range.mid(6, range.size() - 7).toLongLong(&ok);
        if (ok && from >= body.size()) {
            r.status = 416;
            r.headers.append(header("Content-Range", "bytes */" + QByteArray::number(body.size())));
            return r;
        }
        // "bytes=4-" on 10 bytes gives 206, "bytes 4-9/10" and 6 bytes. From 0, or with a number
        // that does not parse, the answer is a plain 200.
        if (ok && from > 0) {
            r.status = 206;
            r.headers.append(header("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                        QByteArray::number(body.size() - 1) + '/' +
                                                        QByteArray::number(body.size())));
            r.body = body.mid(from);
            return r;
        }
    }
    r.status = 200;
    r.body = body;
    return r;
}

FakeResponse FakeResponse::gzipped(const QByteArray& body, const QByteArray& contentType) {
    // A gzip member around zlib's deflate stream: header, raw deflate data, CRC-32 and length.
    const QByteArray z = qCompress(body, 9).mid(4);  // drop Qt's length prefix: a zlib stream
    // Two bytes go at the front and four at the end, hence size minus 6.
    const QByteArray deflate = z.mid(2, z.size() - 6);  // drop the zlib header and Adler-32
    quint32 crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
        crc ^= c;
        // One bit per round: 0u minus the low bit is all ones or all zeros, so the polynomial is
        // applied just when that bit is set.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    auto le32 = [](quint32 v) {
        QByteArray out(4, '\0');
        // Lowest byte first, as gzip stores both numbers: 0x01020304 is written 04 03 02 01.
        for (int i = 0; i < 4; ++i) out[i] = char((v >> (8 * i)) & 0xFF);
        return out;
    };
    // The length is given because the header holds zero bytes.
    QByteArray gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gz += deflate + le32(crc) + le32(quint32(body.size()));
    FakeResponse r;
    r.status = 200;
    r.headers.append(header("Content-Type", contentType));
    r.headers.append(header("Content-Encoding", "gzip"));
    r.body = gz;
    return r;
}

// ---- FakeExchange ---------------------------------------------------------------------------

FakeExchange::FakeExchange(QTcpSocket* socket, FakeRequest request, QObject* parent)
    : QObject(parent), socket_(socket), request_(std::move(request)) {
    // Also fires when this side closes the connection.
    connect(socket, &QTcpSocket::disconnected, this, &FakeExchange::clientClosed);
}

bool FakeExchange::isOpen() const {
    // False once a whole answer is sent, even though the socket stays connected for the next
    // request.
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState && !finished_;
}

void FakeExchange::respond(const FakeResponse& response) {
    // The first answer counts; a second call, or one after the client's socket is gone, does
    // nothing.
    if (!socket_ || headSent_) return;
    if (response.streamed) {
        writeHead(response.status, response.headers);
        for (const QByteArray& c : response.chunks) write(c);
        if (!response.keepOpen) finish();
        return;
    }
    auto headers = response.headers;
    // On a connection that stays open the client needs the length to find the body's end. A
    // handler may set its own, for example to promise more than it sends.
    if (!hasHeaderNamed(headers, "Content-Length"))
        headers.append(header("Content-Length", QByteArray::number(response.body.size())));
    headSent_ = true;
    finished_ = true;
    socket_->write(headText(response.status, headers));
    socket_->write(response.body);
    socket_->flush();
    // Keep-alive: the connection may carry the next request.
    QMetaObject::invokeMethod(socket_, "readyRead", Qt::QueuedConnection);
}

void FakeExchange::writeHead(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
    if (!socket_ || headSent_) return;
    headSent_ = true;
    auto all = headers;
    // No length: the body runs until the connection closes.
    all.append(header("Connection", "close"));
    socket_->write(headText(status, all));
    socket_->flush();
}

void FakeExchange::write(const QByteArray& chunk) {
    if (!socket_ || finished_) return;
    // A test may start with write(); the head of an event stream then goes out first.
    if (!headSent_) writeHead(200, {{"Content-Type", "text/event-stream"}});
    socket_->write(chunk);
    socket_->flush();
}

void FakeExchange::finish() {
    if (!socket_ || finished_) return;
    finished_ = true;
    socket_->flush();
    // Closing marks the end of a body without a length. Data still waiting is written before the
    // socket disconnects.
    socket_->disconnectFromHost();
}

void FakeExchange::abort() {
    // Set before the socket drops, so slots that run on the disconnect already see the exchange as
    // closed.
    finished_ = true;
    if (socket_) socket_->abort();
}

// ---- FakeService ----------------------------------------------------------------------------

struct FakeService::Connection {
    // Bytes not yet used: part of a request, or the start of the next one.
    QByteArray buffer;
    bool busy = false;  // a request is being answered
    // The exchange is a child of its socket and goes with it, hence the guarded pointer.
    QPointer<FakeExchange> current;
};

FakeService::FakeService(QObject* parent) : QObject(parent) {
    fallback_ = [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
    };
    connect(&server_, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    // Port 0 lets the system pick a free one, so services in parallel test runs do not collide;
    // port() tells which.
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("fake service: cannot listen on 127.0.0.1");
}

FakeService::~FakeService() {
    server_.close();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        // Disconnected first because abort() emits disconnected at once, and that handler would
        // remove the entry from connections_ during this loop.
        it.key()->disconnect(this);
        it.key()->abort();
    }
}

quint16 FakeService::port() const { return server_.serverPort(); }

QUrl FakeService::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeService::url(const QString& pathAndQuery) const {
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeService::on(const QByteArray& method, const QString& path, Handler handler) {
    // Setting the same method and path again replaces the handler in place, so the route keeps its
    // rank among later registrations. Of handler and deferred, one is set and the other cleared.
    for (auto& r : routes_)
        if (r.method == method && r.path == path) {
            r.handler = std::move(handler);
            r.deferred = nullptr;
            return;
        }
    routes_.push_back(Route{method, path, std::move(handler), nullptr});
}

void FakeService::onDeferred(const QByteArray& method, const QString& path, DeferredHandler handler) {
    for (auto& r : routes_)
        if (r.method == method && r.path == path) {
            r.handler = nullptr;
            r.deferred = std::move(handler);
            return;
        }
    routes_.push_back(Route{method, path, nullptr, std::move(handler)});
}

void FakeService::setFallback(Handler handler) { fallback_ = std::move(handler); }

// The record of requests and the fallback stay.
void FakeService::clearHandlers() { routes_.clear(); }

bool FakeService::pathMatches(const QString& pattern, const QByteArray& rawPath) {
    if (pattern.endsWith(u'*')) {
        const QString prefix = pattern.chopped(1);
        // Clients may send the path raw or percent-encoded, so both forms of the pattern are tried
        // against the bytes received. A trailing "*" matches whatever follows, nothing included.
        return rawPath.startsWith(prefix.toUtf8()) || rawPath.startsWith(encodePath(prefix));
    }
    return rawPath == pattern.toUtf8() || rawPath == encodePath(pattern);
}

QList<FakeRequest> FakeService::requests(const QByteArray& method, const QString& path) const {
    QList<FakeRequest> out;
    for (const auto& r : requests_)
        if ((method == "*" || r.method == method) && pathMatches(path, r.rawPath)) out << r;
    return out;
}

QList<FakeExchange*> FakeService::openExchanges() const {
    QList<FakeExchange*> out;
    for (const auto& e : exchanges_)
        if (e && e->isOpen()) out << e.data();
    return out;
}

// Stops new connections; those already open go on.
void FakeService::close() { server_.close(); }

bool FakeService::waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The predicate is asked before the deadline, so a condition that already holds succeeds even
    // with a timeout of 0.
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

const FakeService::Route* FakeService::findRoute(const FakeRequest& request) const {
    // Exact paths win over prefixes; later registrations over earlier ones.
    const Route* prefixMatch = nullptr;
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if (it->method != "*" && it->method != request.method) continue;
        if (!pathMatches(it->path, request.rawPath)) continue;
        if (!it->path.endsWith(u'*')) return &*it;
        if (!prefixMatch) prefixMatch = &*it;
    }
    return prefixMatch;
}

void FakeService::onNewConnection() {
    // One signal may stand for several waiting connections.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connections_.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            // Deleted later because the socket is still emitting its own signal here.
            socket->deleteLater();
        });
    }
}

void FakeService::onReadyRead(QTcpSocket* socket) {
    auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    // The copy keeps the state alive if the connection drops, and its entry goes, while this runs.
    std::shared_ptr<Connection> conn = *it;
    conn->buffer += socket->readAll();
    if (conn->busy) {
        // One request at a time: bytes that come early wait in the buffer. respond() queues
        // another readyRead, which brings us back here to parse them.
        if (conn->current && !conn->current->answered()) return;
        if (conn->current && conn->current->isOpen() && conn->current->answered()) {
            // A whole reply was sent; the connection is free again.
        }
        conn->busy = false;
    }
    const int headEnd = int(conn->buffer.indexOf("\r\n\r\n"));
    // The head is incomplete; nothing has been taken from the buffer, so the next readyRead starts
    // over with more bytes.
    if (headEnd < 0) return;
    const QByteArray head = conn->buffer.left(headEnd);
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return;
    // Splitting at the line feed leaves a carriage return at each line's end, which trimmed()
    // removes.
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    // Without a method and a target there is nothing to answer.
    if (first.size() < 2) {
        socket->abort();
        return;
    }
    FakeRequest request;
    request.method = first.at(0);
    const QByteArray target = first.at(1);
    const int q = int(target.indexOf('?'));
    request.rawPath = q < 0 ? target : target.left(q);
    request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    // Stays 0 without a Content-Length, so such a request has an empty body.
    qsizetype length = 0;
    bool chunked = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = int(line.indexOf(':'));
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headerList.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 && value.contains("chunked"))
            chunked = true;
    }
    qsizetype consumed = headEnd + 4;
    if (chunked) {
        QByteArray body;
        // Chunks are walked from the start on each call, and the buffer is cut only after the last
        // one, so returning halfway loses nothing.
        qsizetype pos = consumed;
        for (;;) {
            const qsizetype eol = conn->buffer.indexOf("\r\n", pos);
            if (eol < 0) return;
            bool ok = false;
            // Chunk sizes are hexadecimal: "1a" means 26 bytes.
            const qsizetype size = conn->buffer.mid(pos, eol - pos).trimmed().toLongLong(&ok, 16);
            if (!ok) {
                socket->abort();
                return;
            }
            // Needs the size line's break, the data and the break after it.
            if (conn->buffer.size() < eol + 2 + size + 2) return;
            if (size == 0) {
                // The closing chunk is "0", a line break and an empty line, so the request ends
                // four bytes after the zero.
                pos = eol + 4;
                break;
            }
            body += conn->buffer.mid(eol + 2, size);
            pos = eol + 2 + size + 2;
        }
        request.body = body;
        consumed = pos;
    } else {
        // With the head ending at 60 and a length of 5, the body starts at 64 and 69 bytes are
        // needed.
        if (conn->buffer.size() < consumed + length) return;
        request.body = conn->buffer.mid(consumed, length);
        consumed += length;
    }
    // What remains belongs to the next request on this connection.
    conn->buffer.remove(0, consumed);
    conn->busy = true;
    if (const int ms = requestDelayMs(); ms > 0) {
        // With the socket as context, the delayed call is dropped if the socket is deleted first.
        QTimer::singleShot(ms, socket, [this, socket, request = std::move(request)]() mutable { dispatch(socket, std::move(request)); });
        return;
    }
    dispatch(socket, std::move(request));
}

void FakeService::dispatch(QTcpSocket* socket, FakeRequest request) {
    // Recorded before the handler runs, so a handler that looks at requests() finds its own
    // request there.
    requests_.append(request);
    emit requestReceived(request);
    // The socket owns the exchange: a deferred handler that keeps the pointer must not use it
    // after the socket is gone.
    auto* exchange = new FakeExchange(socket, request, socket);
    exchanges_.append(exchange);
    // Set before the handler answers, so that onReadyRead can tell when the connection is free.
    // The lookup guards against an entry that has been removed.
    if (auto it = connections_.find(socket); it != connections_.end()) (*it)->current = exchange;
    const Route* route = findRoute(request);
    if (route && route->deferred) {
        // The connection takes no further request until this exchange is answered.
        route->deferred(exchange);
        return;
    }
    const FakeResponse response = route ? route->handler(request) : fallback_(request);
    exchange->respond(response);
}

}  // namespace testing_support
