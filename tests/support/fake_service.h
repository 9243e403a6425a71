#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests of code that talks to a
// web service. Handlers are registered per method and path; every request is recorded (method,
// raw path, query, headers, body). Replies can be whole, streamed in chunks, or held open and
// answered later by the test (server-sent events, time-outs).
//
//   testing_support::FakeService service;
//   service.on("GET", "/v2/auth/me", [](const FakeRequest&) { return FakeResponse::json(obj); });
//   ... point the client at service.host() / service.port() over http ...
//   EXPECT_EQ(service.requests("GET", "/v2/auth/me").size(), 1);
//
// TAVREL_FAKE_SERVICE_DELAY_MS=N in the environment hands every request to its handler N ms
// late, to find tests that race the service against local work.

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

struct FakeRequest {
    QByteArray method;       // "GET", "POST", ...
    QByteArray rawPath;      // the path exactly as sent, still percent-encoded, without the query
    QByteArray rawQuery;     // the text after "?", as sent (empty when none)
    QList<QPair<QByteArray, QByteArray>> headerList;  // in the order received, names as sent
    QByteArray body;

    // The path with percent-escapes decoded (UTF-8).
    QString path() const;
    QUrlQuery query() const;
    // Header lookup ignores case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QJsonValue json() const;  // the body decoded as JSON (undefined when it is not JSON)
    QJsonObject jsonObject() const { return json().toObject(); }
};

struct FakeResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Streamed: the head is sent without a length and the body follows in these chunks, then the
    // connection closes (unless keepOpen, in which case the test goes on through the exchange).
    std::vector<QByteArray> chunks;
    bool streamed = false;
    bool keepOpen = false;

    static FakeResponse json(const QJsonValue& value, int status = 200);
    static FakeResponse text(const QByteArray& body, int status = 200,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
    static FakeResponse empty(int status = 204);
    // A text/event-stream reply sent in chunks; keepOpen leaves the stream open afterwards.
    static FakeResponse stream(std::vector<QByteArray> chunks, bool keepOpen = false, int status = 200,
                               const QByteArray& contentType = "text/event-stream");
    // A file host's answer: the whole body, or with "Range: bytes=N-" the rest from N (206 with
    // Content-Range; 416 past the end). Accept-Ranges and the ETag are always sent.
    static FakeResponse file(const FakeRequest& request, const QByteArray& body,
                             const QByteArray& contentType = "application/octet-stream",
                             const QByteArray& etag = "\"v1\"");
    // The body gzip-compressed, with "Content-Encoding: gzip" and the compressed length.
    static FakeResponse gzipped(const QByteArray& body, const QByteArray& contentType);
    FakeResponse& withHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(QPair<QByteArray, QByteArray>(name, value));
        return *this;
    }
};

// One request on one connection; a deferred handler keeps it and answers when the test decides.
class FakeExchange : public QObject {
    Q_OBJECT
public:
    FakeExchange(QTcpSocket* socket, FakeRequest request, QObject* parent);

    const FakeRequest& request() const { return request_; }
    // The whole reply at once.
    void respond(const FakeResponse& response);
    // A streamed reply: the head now, chunks later, then finish() closes the connection.
    void writeHead(int status, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    void write(const QByteArray& chunk);
    void finish();
    // Drops the connection without an answer (or in the middle of one).
    void abort();

    bool answered() const { return headSent_; }
    bool isOpen() const;

signals:
    // The client went away (closed the connection).
    void clientClosed();

private:
    QPointer<QTcpSocket> socket_;
    FakeRequest request_;
    bool headSent_ = false;
    bool finished_ = false;
};

class FakeService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;
    using DeferredHandler = std::function<void(FakeExchange*)>;

    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;

    // Registers a handler for method and path. The path is matched against the raw path as sent;
    // a path given with text that needs escaping also matches its percent-encoded form. A path
    // ending in "*" matches every path with that prefix. A later registration of the same
    // method and path replaces the earlier one. Method "*" matches every method.
    void on(const QByteArray& method, const QString& path, Handler handler);
    // The handler gets the exchange and answers it whenever it likes (or never).
    void onDeferred(const QByteArray& method, const QString& path, DeferredHandler handler);
    // Used when no handler matches; the default answers 404 with {"message": "not found"}.
    void setFallback(Handler handler);
    void clearHandlers();

    // Everything received so far, in order of arrival.
    const QList<FakeRequest>& requests() const { return requests_; }
    // The requests for one method and raw path (path matching as for handlers).
    QList<FakeRequest> requests(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const { return int(requests(method, path).size()); }
    void clearRequests() { requests_.clear(); }

    // Exchanges that are still open (deferred or streaming).
    QList<FakeExchange*> openExchanges() const;
    // Stops listening; later connections are refused.
    void close();

    // Waits on a nested event loop, at most timeoutMs of real time, until pred holds. For
    // tests that must let a request reach the server; it never sleeps longer than needed.
    static bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

signals:
    void requestReceived(const testing_support::FakeRequest& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
        DeferredHandler deferred;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, FakeRequest request);
    const Route* findRoute(const FakeRequest& request) const;
    static bool pathMatches(const QString& pattern, const QByteArray& rawPath);

    QTcpServer server_;
    std::vector<Route> routes_;
    Handler fallback_;
    QList<FakeRequest> requests_;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> connections_;
    QList<QPointer<FakeExchange>> exchanges_;
};

}  // namespace testing_support
