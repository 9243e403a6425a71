#pragma once
// The one REST client. Every repository talks JSON to the maker's service (and to outside
// services that take a per-call host) through HttpHelper. Answers become decoded JSON (null for an
// empty body), a ServerException or a ParsingException; a 401 refreshes the session once for all
// waiting callers and repeats the request once.
//
// Paths: text from outside (a root, a name, an id) goes into a path only through path(), which
// percent-encodes each segment, "/" included, so that it cannot change the endpoint:
//     co_await http->get(path({"v2", "root", root, "view"}));

#include "app/infrastructure/helpers/build_settings_object.h"
#include "platform/net/app_bound_network.h"
#include "platform/net/reply_pace.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace app {

class StorageProvider;

// "/" + each segment percent-encoded (UTF-8), joined by "/". path({"v2", "root", "a/b"}) gives
// "/v2/root/a%2Fb". An empty, "." or ".." segment throws ParsingException: the URL layer resolves
// dot segments (encoded or not), so they would climb to another endpoint.
QString path(const QStringList& segments);

// A failure of the transport that is neither "no internet" nor "server unreachable" (a TLS
// handshake failure, for example). Its text names the cause the way the user texts expect.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Answer bounds: a JSON answer costs several times its size once decoded.
inline constexpr qint64 kMaxJsonAnswerBytes = 32ll << 20;
inline constexpr qint64 kMaxDownloadAnswerBytes = 128ll << 20;
inline constexpr qint64 kMaxErrorAnswerBytes = 1ll << 20;

// How long a call waits: for the answer's head, and for each further minBytesPerIdle of it (a
// peer dripping a byte at a time is as stalled as a silent one). Past either the call fails as
// the server being unreachable (ServerException -1001).
struct HttpTimeLimits {
    int headMs = 30000;
    int idleMs = 30000;
    qint64 minBytesPerIdle = platform::ReplyPace::kMinBytesPerWindow;
};

// What a reply read in pieces may hold unread before the transport waits for the reader.
inline constexpr qint64 kReplyReadBufferBytes = 1ll << 20;

struct HttpOptions {
    // Sent JSON-encoded; undefined means no body. Ignored by GET.
    QJsonValue body = QJsonValue(QJsonValue::Undefined);
    // Sent as it is, in place of body.
    std::optional<QByteArray> rawBody;
    // Added on top of the built headers; a header of the same name (any case) replaces it.
    QMap<QString, QString> headers;
    // Replaces the API host for this call ("name" or "name:port").
    QString host;
    // Name to text, or to a list of texts (repeated parameter).
    QVariantMap queryParameters;
    // Parameters whose order the service fixes, sent in this order after queryParameters.
    QList<QPair<QString, QString>> orderedQuery;
    // A public outside service: the session token and credential headers never go with the
    // call, whatever its host, and a 401 starts no session refresh.
    bool anonymous = false;
    // Set by the session refresh for the requests it makes, so that their 401 never starts or
    // waits for a refresh.
    bool inRefreshFlow = false;
    // The caller's own credential headers (an outside service's client credentials) go to this
    // call's host although it is not trusted with the session token; only over https or to this
    // machine. The session token itself still goes only to trusted hosts.
    bool sendsOwnCredentials = false;
    // Largest 2xx answer this call reads; a longer one fails with ParsingException. Error
    // answers are read up to kMaxErrorAnswerBytes and cut there.
    qint64 maxAnswerBytes = kMaxJsonAnswerBytes;
};

class HttpHelper {
public:
    virtual ~HttpHelper() = default;

    virtual QCoro::Task<QJsonValue> get(QString path, HttpOptions options = {}) = 0;
    virtual QCoro::Task<QJsonValue> post(QString path, HttpOptions options = {}) = 0;
    virtual QCoro::Task<QJsonValue> put(QString path, HttpOptions options = {}) = 0;
    virtual QCoro::Task<QJsonValue> patch(QString path, QJsonValue body, HttpOptions options = {}) = 0;
    virtual QCoro::Task<QJsonValue> del(QString path, HttpOptions options = {}) = 0;
    // GET on the API host; the body bytes of a 2xx answer.
    virtual QCoro::Task<QByteArray> downloadFile(QString path) = 0;
    // Joins a running refresh or starts one; true only when it succeeded.
    virtual QCoro::Task<bool> tryRefreshToken() = 0;
    // The stored access token, or nullopt.
    virtual std::optional<QString> token() const = 0;
};

// How the client reaches the session without depending on it. Both hooks are looked up when
// used: refresh runs the auth repository's token refresh (it throws ServerException and others
// as that call does); onSessionExpired signs the user out locally (offline logout).
class AuthSessionAuthority {
public:
    using RefreshFn = std::function<QCoro::Task<>()>;
    using ExpireFn = std::function<void()>;
    AuthSessionAuthority(RefreshFn refresh, ExpireFn onSessionExpired)
        : refresh_(std::move(refresh)), onSessionExpired_(std::move(onSessionExpired)) {}
    virtual ~AuthSessionAuthority() = default;

    virtual QCoro::Task<> refresh() { return refresh_(); }
    virtual void onSessionExpired() {
        if (onSessionExpired_) onSessionExpired_();
    }

private:
    RefreshFn refresh_;
    ExpireFn onSessionExpired_;
};

class HttpHelperImpl final : public HttpHelper {
public:
    // storage: where "access_token" is read at every request. network: the process's client
    // (one is made when none is given, ending with the application at the latest).
    HttpHelperImpl(BuildSettingsObject settings, StorageProvider* storage, QNetworkAccessManager* network = nullptr);
    ~HttpHelperImpl() override;

    QCoro::Task<QJsonValue> get(QString path, HttpOptions options = {}) override;
    QCoro::Task<QJsonValue> post(QString path, HttpOptions options = {}) override;
    QCoro::Task<QJsonValue> put(QString path, HttpOptions options = {}) override;
    QCoro::Task<QJsonValue> patch(QString path, QJsonValue body, HttpOptions options = {}) override;
    QCoro::Task<QJsonValue> del(QString path, HttpOptions options = {}) override;
    QCoro::Task<QByteArray> downloadFile(QString path) override;
    QCoro::Task<bool> tryRefreshToken() override;
    std::optional<QString> token() const override;

    // Start-up sets it once the session service exists; until then no request refreshes.
    void setSessionAuthority(std::shared_ptr<AuthSessionAuthority> authority) { authority_ = std::move(authority); }
    // The stored token is kept protected by the session; it installs how to read it. The
    // default reads "access_token" as it is.
    void setTokenReader(std::function<std::optional<QString>()> reader) { tokenReader_ = std::move(reader); }

    void setTimeLimits(HttpTimeLimits limits) { limits_ = limits; }
    const HttpTimeLimits& timeLimits() const { return limits_; }

    const BuildSettingsObject& settings() const { return settings_; }
    QNetworkAccessManager* network() const { return network_; }

    // The address of a call (exposed for the download and event clients).
    QUrl buildUrl(const QString& path, const QString& host, const QVariantMap& query) const;

    enum class Verb { Get, Post, Put, Patch, Delete };
    enum class RefreshOutcome { Refreshed, SessionExpired, TransientFailure };

private:
    struct Response;
    QCoro::Task<QJsonValue> request(Verb verb, QString path, HttpOptions options, bool isRetry);
    QCoro::Task<Response> send(Verb verb, QString path, const HttpOptions& options, bool download);
    QCoro::Task<RefreshOutcome> sharedRefresh();
    bool shouldRefresh(int status, bool isRetry, const QString& path, const HttpOptions& options, bool trusted) const;
    void endSession(quint64 generation);

    struct PendingRefresh;
    BuildSettingsObject settings_;
    StorageProvider* storage_;
    QPointer<QNetworkAccessManager> network_;
    std::unique_ptr<platform::AppBoundNetwork> ownedNetwork_;
    std::shared_ptr<AuthSessionAuthority> authority_;
    std::function<std::optional<QString>()> tokenReader_;
    std::shared_ptr<PendingRefresh> pending_;
    HttpTimeLimits limits_;
    quint64 refreshGeneration_ = 0;
    quint64 expiredGeneration_ = 0;
};

// Log helpers, shared with the event-stream client.
namespace http_log {
// Credential headers (Authorization, Cookie, x-auth-token, x-client-id, any name holding
// "token", "secret" or "api-key") keep their name and lose their value.
QString maskedHeaders(const QList<QPair<QByteArray, QByteArray>>& headers);
bool isCredentialHeader(const QString& name);
// An address with the values of credential-like query parameters masked.
QString maskedUrl(const QUrl& url);
// Paths whose bodies and answers never reach the log: "/v2/auth/..." and token endpoints.
bool isSensitivePath(const QString& path);
inline constexpr const char kMask[] = "***";
}  // namespace http_log

}  // namespace app
