/*
 * Sends HTTP requests, decodes JSON answers, and renews the session when a trusted host answers
 * 401. The verb methods go through request(), which calls send() for one exchange and may repeat
 * it once after a refresh; downloadFile() runs the same cycle but returns raw bytes. send()
 * decides which credentials travel, masks what is logged, and bounds the answer in time and size.
 * Concurrent 401s share one refresh through pending_, and refreshGeneration_ numbers the refreshes
 * so that each expired one signs the user out once. Failures reach the caller as exceptions.
 */
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/ordered_json.h"
#include "platform/async/frame.h"

#include <QFutureInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

namespace app {

namespace {

const QString kNoInternetText = QStringLiteral("لا يوجد اتصال بالانترنت");
const QString kUnreachableText = QStringLiteral("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت");
const QString kSessionEndedText = QStringLiteral("انتهت الجلسة، يرجى تسجيل الدخول مرة أخرى");

QString verbName(HttpHelperImpl::Verb verb) {
    switch (verb) {
    case HttpHelperImpl::Verb::Get: return QStringLiteral("get");
    case HttpHelperImpl::Verb::Post: return QStringLiteral("post");
    case HttpHelperImpl::Verb::Put: return QStringLiteral("put");
    case HttpHelperImpl::Verb::Patch: return QStringLiteral("patch");
    case HttpHelperImpl::Verb::Delete: return QStringLiteral("delete");
    }
    return {};
}

QByteArray verbMethod(HttpHelperImpl::Verb verb) { return verbName(verb).toUpper().toLatin1(); }

// A 401 from one of these paths is the answer to the sign-in or refresh itself, so shouldRefresh
// must not start a refresh for it. send() also keeps their bodies out of the log.
bool isAuthPath(const QString& path) {
    static const QStringList paths = {"/v2/auth/refresh", "/v2/auth/login", "/v2/auth/register",
                                      "/v2/auth/google-mobile", "/v2/auth/apple/redirect"};
    return paths.contains(path);
}

// Decodes any JSON value, scalars included.
QJsonValue decodeJson(const QByteArray& body, QString* error) {
    QJsonParseError parse;
    // The brackets let a scalar through: 5 is parsed as [5]. The size check then rejects what the
    // brackets would wrongly admit: "1,2" gives two elements and an empty body none.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        // The same text a direct decode would give.
        QJsonParseError direct;
        QJsonDocument::fromJson(body, &direct);
        *error = QStringLiteral("FormatException: ") +
                 (direct.error != QJsonParseError::NoError ? direct.errorString() : parse.errorString()) +
                 QStringLiteral(" at offset ") + QString::number(direct.offset);
        return QJsonValue(QJsonValue::Undefined);
    }
    return doc.array().at(0);
}

// Prefers "message", then "error.messageAr", then the bare status. A body that is not JSON, such
// as an HTML page sent with a 502, therefore yields "502".
QString errorMessage(const QByteArray& body, int status) {
    QString ignored;
    const QJsonValue v = decodeJson(body, &ignored);
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.contains("message") && !o.value("message").isNull()) return json::textOf(o.value("message"));
        const QJsonValue err = o.value("error");
        if (err.isObject() && err.toObject().contains("messageAr") && !err.toObject().value("messageAr").isNull())
            return json::textOf(err.toObject().value("messageAr"));
    }
    return QString::number(status);
}

// Without a status, the reply failed in transport. Name lookup and network-level failures read
// as "no internet"; a reachable name whose server refuses, resets or stalls as "unreachable".
[[noreturn]] void throwTransport(QNetworkReply::NetworkError error, const QString& text) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
        throw ServerException(kUnreachableText, ServerException::kServerUnreachable);
    case QNetworkReply::SslHandshakeFailedError:
        throw TransportError(QStringLiteral("Handshake error: ") + text);
    case QNetworkReply::OperationCanceledError:
        throw TransportError(QStringLiteral("Request cancelled: ") + text);
    default:
        throw ServerException(kNoInternetText, ServerException::kNoInternet);
    }
}

}  // namespace

// ---- paths and logs ---------------------------------------------------------------------------

QString path(const QStringList& segments) {
    QString out;
    for (const QString& s : segments) {
        // Qt 6.4 also turns any two-character segment that begins with "." (".a", ". ") into an
        // empty one when it normalises the path, escaped or not.
        if (s.isEmpty() || s == u'.' || (s.size() == 2 && s.front() == u'.'))
            throw ParsingException(QStringLiteral("invalid path segment: \"") + s + u'"');
        // The slash is escaped too, so a segment "a/b" becomes "/a%2Fb" and cannot add a level to
        // the path.
        out += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(s));
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

namespace http_log {

// Serves three uses: masking headers in the log, masking query items by name, and withholding a
// caller's headers in send(). A name added here is therefore also no longer sent to hosts that may
// not receive credentials.
bool isCredentialHeader(const QString& name) {
    const QString n = name.toLower();
    return n == QLatin1String("authorization") || n == QLatin1String("proxy-authorization") ||
           n == QLatin1String("cookie") || n == QLatin1String("set-cookie") || n.contains(QLatin1String("token")) ||
           n.contains(QLatin1String("secret")) || n.contains(QLatin1String("api-key")) ||
           n.contains(QLatin1String("apikey")) || n.contains(QLatin1String("password")) ||
           n.contains(QLatin1String("client-id")) || n.contains(QLatin1String("client_id"));
}

QString maskedHeaders(const QList<QPair<QByteArray, QByteArray>>& headers) {
    QStringList parts;
    for (const auto& h : headers) {
        const QString name = QString::fromLatin1(h.first);
        parts << name + QStringLiteral(": ") +
                     (isCredentialHeader(name) ? QString::fromLatin1(kMask) : QString::fromUtf8(h.second));
    }
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString maskedUrl(const QUrl& url) {
    if (!url.hasQuery()) return url.toString(QUrl::FullyEncoded);
    QUrl copy = url;
    QUrlQuery query(url);
    QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    for (auto& item : items) {
        const QString n = item.first.toLower();
        // "code" and "key" are matched whole and only in queries; as header names they stay
        // readable.
        if (isCredentialHeader(n) || n == QLatin1String("code") || n == QLatin1String("key"))
            item.second = QString::fromLatin1(kMask);
    }
    QUrlQuery masked;
    masked.setQueryItems(items);
    copy.setQuery(masked);
    return copy.toString(QUrl::FullyEncoded);
}

// Decides only whether send() logs the bodies; the masked address and headers are logged for these
// paths as well.
bool isSensitivePath(const QString& path) {
    const QString p = path.toLower();
    return p.startsWith(QLatin1String("/v2/auth/")) || p.contains(QLatin1String("token")) ||
           p.contains(QLatin1String("oauth"));
}

}  // namespace http_log

// ---- the client ---------------------------------------------------------------------------------

using HeaderPair = QPair<QByteArray, QByteArray>;

// trusted travels with the answer because request() needs it to decide whether a 401 concerns the
// session at all.
struct HttpHelperImpl::Response {
    int status = 0;
    QByteArray body;
    bool trusted = false;
};

// One refresh in progress. Requests that join it hold their own shared_ptr, so the promise
// outlives the reset of pending_. The promise carries a RefreshOutcome cast to int.
struct HttpHelperImpl::PendingRefresh {
    QFutureInterface<int> promise;
    quint64 generation = 0;
};

HttpHelperImpl::HttpHelperImpl(BuildSettingsObject settings, StorageProvider* storage, QNetworkAccessManager* network)
    : settings_(std::move(settings)), storage_(storage), network_(network) {
    if (!network_) {
        ownedNetwork_ = std::make_unique<platform::AppBoundNetwork>();
        network_ = ownedNetwork_->get();
    }
    // Redirects are not followed: a token must never travel to where a redirect points.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Storage is read at every call, so a token stored by a refresh is picked up by the next
    // send() without telling this object.
    tokenReader_ = [this]() -> std::optional<QString> {
        if (!storage_) return std::nullopt;
        return storage_->getString(QStringLiteral("access_token"));
    };
}

// A promise left unfinished would keep the joined requests suspended for ever. TransientFailure
// wakes them without signing the user out.
HttpHelperImpl::~HttpHelperImpl() {
    if (pending_ && !pending_->promise.isFinished()) {
        pending_->promise.reportResult(int(RefreshOutcome::TransientFailure));
        pending_->promise.reportFinished();
    }
}

std::optional<QString> HttpHelperImpl::token() const { return tokenReader_ ? tokenReader_() : std::nullopt; }

QUrl HttpHelperImpl::buildUrl(const QString& p, const QString& host, const QVariantMap& query) const {
    QUrl url;
    url.setScheme(settings_.scheme);
    const QString authority = host.isEmpty() ? settings_.apiHost : host;
    url.setAuthority(authority);
    // Tolerant: escapes made by path() stay as they are, other text is encoded as needed.
    url.setPath(p.startsWith(u'/') ? p : u'/' + p, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        QUrlQuery q;
        for (auto it = query.begin(); it != query.end(); ++it) {
            const QString name = QString::fromLatin1(QUrl::toPercentEncoding(it.key()));
            auto add = [&](const QVariant& v) {
                q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(v.toString())));
            };
            // A list repeats its name: ids with the values 1 and 2 becomes ids=1&ids=2.
            if (it.value().typeId() == QMetaType::QStringList) {
                for (const QString& s : it.value().toStringList()) add(s);
            } else if (it.value().typeId() == QMetaType::QVariantList) {
                for (const QVariant& v : it.value().toList()) add(v);
            } else {
                add(it.value());
            }
        }
        // Names and values are escaped by now, so a value "a+b" stays a%2Bb and is not read as a
        // space by the server.
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

bool HttpHelperImpl::shouldRefresh(int status, bool isRetry, const QString& p, const HttpOptions& options,
                                   bool trusted) const {
    // Each test stops a pointless or endless refresh: only a 401 counts, a repeated request gets
    // no second chance, and a request made inside the refresh flow must not wait for the refresh
    // it belongs to.
    if (status != 401 || isRetry || options.inRefreshFlow) return false;
    const auto t = token();
    // Without a stored token there is no session to renew, so the 401 goes to the caller as it is.
    if (!t || t->isEmpty()) return false;
    if (!trusted) return false;
    return !isAuthPath(p);
}

// Performs one exchange and returns any HTTP status, leaving 401 and other error statuses to the
// caller. options is a reference used across suspensions, so the calling coroutine must keep it in
// its own frame until this task ends, as request() and downloadFile() do.
QCoro::Task<HttpHelperImpl::Response> HttpHelperImpl::send(Verb verb, QString p, const HttpOptions& options,
                                                           bool download) {
    const QString name = download ? QStringLiteral("downloadFile") : verbName(verb);
    const QString tag = QStringLiteral("HttpHelper.") + name;
    // A download ignores the host and query options and goes to the API host.
    QUrl url = buildUrl(p, download ? QString() : options.host, download ? QVariantMap() : options.queryParameters);
    // queryParameters is a map and comes out sorted by name. Pairs whose order matters go in
    // orderedQuery and are appended after it, unsorted and with duplicates kept.
    if (!download && !options.orderedQuery.isEmpty()) {
        QUrlQuery q(url);
        for (const auto& [name, value] : options.orderedQuery)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    if (!url.isValid()) throw ParsingException(QStringLiteral("invalid address: ") + url.errorString());
    // trusted looks at the host only and later allows a refresh; sendsToken also requires a
    // suitable scheme. An anonymous call is untrusted even on the API host, so it carries no
    // session token and its 401 starts no refresh.
    const bool trusted = !(options.anonymous && !download) &&
                         (download || options.host.isEmpty() ||
                          options.host.compare(settings_.apiHost, Qt::CaseInsensitive) == 0 ||
                          settings_.trustedHosts.contains(options.host.toLower()));
    const bool sendsToken = trusted && settings_.mayReceiveToken(url);
    const bool ownCredentials = options.sendsOwnCredentials &&
                                (url.scheme() == QLatin1String("https") || isLoopbackHost(url.host()));

    QList<QPair<QByteArray, QByteArray>> headers;
    headers.append(HeaderPair("Accept", "application/json"));
    headers.append(HeaderPair("Content-Type", "application/json"));
    if (const auto t = token(); t && sendsToken) headers.append(HeaderPair("Authorization", "Bearer " + t->toUtf8()));
    if (!download) {
        for (auto it = options.headers.begin(); it != options.headers.end(); ++it) {
            // A caller's credentials go only where the session token may go, or, when the caller
            // says they are its own, to its host over https or on this machine.
            if (!sendsToken && !ownCredentials && http_log::isCredentialHeader(it.key())) continue;
            const QByteArray key = it.key().toUtf8();
            // Header names ignore case, so a caller's "content-type" replaces the default
            // "Content-Type". Likewise a permitted Authorization header of the caller replaces the
            // session token.
            headers.removeIf([&](const auto& h) { return h.first.compare(key, Qt::CaseInsensitive) == 0; });
            headers.append(HeaderPair(key, it.value().toUtf8()));
        }
    }

    std::optional<QByteArray> body;
    if (verb != Verb::Get && !download) {
        // rawBody wins over body. An undefined body leaves this empty and the request goes out
        // with no content.
        if (options.rawBody) body = *options.rawBody;
        else if (!options.body.isUndefined()) body = compactJsonText(options.body).toUtf8();
    }

    const bool sensitive = http_log::isSensitivePath(p) || isAuthPath(p);
    AppLog::debug(tag, http_log::maskedUrl(url));
    AppLog::debug(tag + QStringLiteral(".headers"), http_log::maskedHeaders(headers));
    if (!download && !sensitive) AppLog::debug(tag + QStringLiteral(".body"), QString::fromUtf8(body.value_or(QByteArray())));

    // This may suspend the call. The address, headers and body are fixed before it, while network_
    // can disappear during it and is therefore tested afterwards.
    if (platform::firstFrameHeld()) {
        QCoro::Task<> painted = platform::afterFirstFrame();
        co_await painted;
    }
    // Gone with the application: a call made on the way out goes nowhere.
    if (!network_) throw TransportError(QStringLiteral("Request cancelled"));
    QNetworkRequest request(url);
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A guarded pointer, because the reply can be destroyed while this coroutine waits; it is
    // tested again after the wait.
    QPointer<QNetworkReply> reply =
        verb == Verb::Get || download ? network_->get(request)
                                      : network_->sendCustomRequest(request, verbMethod(verb), body.value_or(QByteArray()));
    // The body is taken as it arrives, so that an answer past its bound is dropped before it
    // is held whole.
    const qint64 okLimit = download ? kMaxDownloadAnswerBytes : options.maxAnswerBytes;
    // What the signal handlers leave for the code after the wait. overflowStatus keeps the status
    // seen when the answer was cut, so that later steps need not ask the aborted reply for it.
    struct Intake {
        QByteArray received;
        bool overflow = false;
        int overflowStatus = 0;
        bool timedOut = false;
    };
    // Shared with the connection: it may still fire if this call is dropped mid-way.
    const auto intake = std::make_shared<Intake>();
    // With a bounded buffer Qt stops reading from the socket until take() drains it, so a fast
    // server cannot pile up data ahead of the size check.
    reply->setReadBufferSize(kReplyReadBufferBytes);
    // The time limits live with the reply: a server that never answers, stops halfway or drips
    // its answer cannot hold the call.
    auto* head = new QTimer(reply.data());
    head->setSingleShot(true);
    QObject::connect(head, &QTimer::timeout, reply.data(), [intake, reply] {
        if (!reply || reply->isFinished()) return;
        intake->timedOut = true;
        reply->abort();
    });
    // This timer covers only the wait for the response headers. Once they arrive, the pace watch
    // below limits how slowly the body may come.
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, head, &QTimer::stop);
    head->start(limits_.headMs);
    platform::ReplyPace::watch(reply.data(), limits_.idleMs, [intake] { intake->timedOut = true; }, limits_.minBytesPerIdle);
    auto take = [intake, okLimit, reply] {
        // An aborted reply (a time limit, a bound) is closed: there is nothing more to read.
        if (!reply || intake->overflow || !reply->isOpen()) return;
        intake->received += reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Successful answers get the caller's bound, all others the error bound. A missing status
        // reads as 0 and so falls under the error bound.
        const qint64 limit = status >= 200 && status <= 299 ? okLimit : kMaxErrorAnswerBytes;
        // An answer of exactly the limit still passes; one byte more cuts it.
        if (intake->received.size() <= limit) return;
        intake->overflow = true;
        intake->overflowStatus = status;
        intake->received.truncate(limit);
        // Aborting makes the reply finish, which wakes the wait below. The flag is set first, so a
        // take() triggered by the abort returns at once.
        reply->abort();
    };
    const auto reading = QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), take);
    // A reply that has already finished will not emit finished again, so waiting for the signal
    // would never end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.data(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    if (!reply) throw TransportError(QStringLiteral("Request cancelled"));
    // Collects what arrived after the last readyRead; without this the tail of the body could be
    // lost.
    take();
    QObject::disconnect(reading);
    reply->deleteLater();
    const bool overflow = intake->overflow;
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the transport error: an aborted reply reports a cancelled operation, which
    // would otherwise hide that the server was too slow.
    if (intake->timedOut) {
        AppLog::debug(tag + QStringLiteral(".timeout"), http_log::maskedUrl(url));
        throw ServerException(kUnreachableText, ServerException::kServerUnreachable);
    }
    // Half of a successful answer is useless, so it is an error. An oversized error answer goes on
    // instead, with its status and the truncated body, and still reaches the caller as that
    // status.
    if (overflow && intake->overflowStatus >= 200 && intake->overflowStatus <= 299)
        throw ParsingException(QStringLiteral("answer larger than %1 bytes").arg(okLimit));
    // Only a reply without any status is a transport failure. Qt also reports an error for
    // statuses such as 404, and those must go on as ordinary answers.
    if (!overflow && !statusAttr.isValid()) throwTransport(reply->error(), reply->errorString());

    // A body cut short by the peer is not the answer: it must hold the length it announced.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // Qt unpacks compressed bodies itself, so their size cannot be compared with the announced
    // one. For a plain body, 500 bytes announced and 320 received is treated as a broken
    // connection.
    if (!overflow && announced.isValid() && (encoding.isEmpty() || encoding == "identity") &&
        intake->received.size() < announced.toLongLong())
        throw ServerException(kUnreachableText, ServerException::kServerUnreachable);

    Response response;
    response.status = overflow ? intake->overflowStatus : statusAttr.toInt();
    response.body = std::move(intake->received);
    response.trusted = trusted;
    if (download) {
        AppLog::debug(tag + QStringLiteral(".response"),
                      QStringLiteral("Received ") + QString::number(response.body.size()) + QStringLiteral(" bytes."));
    } else if (!sensitive) {
        // Cut from the bytes: converting a large body whole only to keep 100 characters costs twice its size.
        AppLog::debug(tag + QStringLiteral(".response"), QString::fromUtf8(response.body.left(400)).left(100));
    }
    co_return response;
}

// Sends once, and after a 401 that concerns the session sends at most once more. The repeat passes
// isRetry as true, so a second 401 is thrown instead of starting another refresh.
QCoro::Task<QJsonValue> HttpHelperImpl::request(Verb verb, QString p, HttpOptions options, bool isRetry) {
    // Remembered so that a late 401 can be told from a current one: if the stored token has
    // changed since, the rejected one was already out of date.
    const std::optional<QString> sentToken = token();
    // Tasks are named before co_await here and below for the reason given in
    // DatabaseProviderImpl::init.
    auto sent = send(verb, p, options, false);
    Response response = co_await std::move(sent);
    if (shouldRefresh(response.status, isRetry, p, options, response.trusted)) {
        // Sent before a refresh that has ended since: the new token answers, no second refresh.
        if (!pending_ && token() != sentToken) {
            auto retry = request(verb, p, options, true);
            co_return co_await std::move(retry);
        }
        // Must be computed before sharedRefresh(), which raises the counter. With the counter at 4
        // and nothing pending, the refresh about to start is 5. A request arriving during it finds
        // the counter at 5 and adds 0, so both pass 5 to endSession().
        const quint64 generation = refreshGeneration_ + (pending_ ? 0 : 1);
        auto refresh = sharedRefresh();
        const RefreshOutcome outcome = co_await std::move(refresh);
        if (outcome == RefreshOutcome::Refreshed) {
            auto retry = request(verb, p, options, true);
            co_return co_await std::move(retry);
        }
        // A transient failure takes neither branch: the original 401 is thrown below and the user
        // stays signed in.
        if (outcome == RefreshOutcome::SessionExpired) {
            endSession(generation);
            throw ServerException(kSessionEndedText, 401);
        }
    }
    if (response.status >= 200 && response.status <= 299) {
        // A success without content, such as a 204, gives JSON null; decodeJson would reject the
        // empty text.
        if (response.body.isEmpty()) co_return QJsonValue(QJsonValue::Null);
        QString error;
        QJsonValue value = decodeJson(response.body, &error);
        if (value.isUndefined()) throw ParsingException(error);
        co_return value;
    }
    // Redirects end here too, since they are not followed: a 302 is thrown with status 302. The
    // whole received body goes along as the third argument.
    throw ServerException(errorMessage(response.body, response.status), response.status,
                          QString::fromUtf8(response.body));
}

void HttpHelperImpl::endSession(quint64 generation) {
    // One sign-out per failed refresh, however many requests waited for it.
    if (expiredGeneration_ == generation) return;
    // Recorded before the call, so a request that fails while the authority is signing out does
    // not trigger it again for the same refresh.
    expiredGeneration_ = generation;
    if (authority_) authority_->onSessionExpired();
}

// Runs the refresh or joins the one in progress, and turns its exceptions into an outcome. It does
// not end the session itself; that is left to the callers.
QCoro::Task<HttpHelperImpl::RefreshOutcome> HttpHelperImpl::sharedRefresh() {
    // With nobody to refresh, the caller simply sees its 401 and no session is ended.
    if (!authority_) co_return RefreshOutcome::TransientFailure;
    if (pending_) {
        // The local copy keeps the promise alive, because the request that started the refresh
        // clears pending_ before it finishes the promise.
        std::shared_ptr<PendingRefresh> joined = pending_;
        QFuture<int> future = joined->promise.future();
        const int result = co_await future;
        co_return RefreshOutcome(result);
    }
    auto pending = std::make_shared<PendingRefresh>();
    pending->generation = ++refreshGeneration_;
    pending->promise.reportStarted();
    // Set before the refresh starts, so a 401 that arrives during it joins instead of starting a
    // second one.
    pending_ = pending;
    // Keeps the authority alive until its refresh has returned, even if authority_ changes
    // meanwhile.
    std::shared_ptr<AuthSessionAuthority> authority = authority_;
    RefreshOutcome outcome;
    try {
        auto refresh = authority->refresh();
        co_await std::move(refresh);
        outcome = RefreshOutcome::Refreshed;
    } catch (const ServerException& e) {
        // A 401 or 403 means the server refused the refresh itself. Other codes, such as a 500 or
        // a missing connection, say nothing about the session, so it is kept.
        outcome = (e.statusCode() == 401 || e.statusCode() == 403) ? RefreshOutcome::SessionExpired
                                                                   : RefreshOutcome::TransientFailure;
    } catch (...) {
        outcome = RefreshOutcome::SessionExpired;
    }
    // Cleared before anyone hears the outcome, so a later 401 starts a new refresh.
    if (pending_ == pending) pending_.reset();
    // The result must be in place before the promise finishes, because finishing wakes the joined
    // requests and they read it.
    pending->promise.reportResult(int(outcome));
    pending->promise.reportFinished();
    co_return outcome;
}

// Joins a running refresh like any request does. False covers both an expired session and a
// passing failure, and neither signs the user out here.
QCoro::Task<bool> HttpHelperImpl::tryRefreshToken() {
    auto refresh = sharedRefresh();
    const RefreshOutcome outcome = co_await std::move(refresh);
    co_return outcome == RefreshOutcome::Refreshed;
}

QCoro::Task<QJsonValue> HttpHelperImpl::get(QString p, HttpOptions options) {
    auto t = request(Verb::Get, std::move(p), std::move(options), false);
    co_return co_await std::move(t);
}

QCoro::Task<QJsonValue> HttpHelperImpl::post(QString p, HttpOptions options) {
    auto t = request(Verb::Post, std::move(p), std::move(options), false);
    co_return co_await std::move(t);
}

QCoro::Task<QJsonValue> HttpHelperImpl::put(QString p, HttpOptions options) {
    auto t = request(Verb::Put, std::move(p), std::move(options), false);
    co_return co_await std::move(t);
}

// The body argument overwrites options.body, but a rawBody in the options still takes precedence
// in send().
QCoro::Task<QJsonValue> HttpHelperImpl::patch(QString p, QJsonValue body, HttpOptions options) {
    options.body = std::move(body);
    auto t = request(Verb::Patch, std::move(p), std::move(options), false);
    co_return co_await std::move(t);
}

// A body in the options is sent with a DELETE too; send() leaves it out only for GET and
// downloads.
QCoro::Task<QJsonValue> HttpHelperImpl::del(QString p, HttpOptions options) {
    auto t = request(Verb::Delete, std::move(p), std::move(options), false);
    co_return co_await std::move(t);
}

// Returns the bytes undecoded. It repeats the refresh steps of request() because that method
// decodes every successful answer as JSON.
QCoro::Task<QByteArray> HttpHelperImpl::downloadFile(QString p) {
    HttpOptions options;
    // At most two rounds: a continue in the first leads to the repeat, and the second skips the
    // refresh block, so it ends in a return or a throw.
    for (bool isRetry : {false, true}) {
        const std::optional<QString> sentToken = token();
        auto sent = send(Verb::Get, p, options, true);
        Response response = co_await std::move(sent);
        // Passes true for trusted because send() treats every download as trusted: it goes to the
        // API host.
        if (!isRetry && shouldRefresh(response.status, false, p, options, true)) {
            if (!pending_ && token() != sentToken) continue;  // refreshed since it was sent
            const quint64 generation = refreshGeneration_ + (pending_ ? 0 : 1);
            auto refresh = sharedRefresh();
            const RefreshOutcome outcome = co_await std::move(refresh);
            if (outcome == RefreshOutcome::Refreshed) continue;
            if (outcome == RefreshOutcome::SessionExpired) {
                endSession(generation);
                throw ServerException(kSessionEndedText, 401);
            }
        }
        if (response.status >= 200 && response.status <= 299) co_return response.body;
        throw ServerException(errorMessage(response.body, response.status), response.status,
                              QString::fromUtf8(response.body));
    }
    throw ServerException(kSessionEndedText, 401);
}

}  // namespace app
