/*
 * Signs a user in to Google through the system browser and hands back the tokens or a typed
 * failure. signIn() binds a loopback listener, starts Qt's authorisation-code flow and suspends
 * until the attempt object holds an outcome. The browser's redirect reaches the listener, which
 * checks the state and passes the parameters to the flow; the flow exchanges the code and reports
 * back through its signals. Timeout, browser trouble and a rejected redirect end in the same
 * attempt object, so the cleanup after the wait is shared. The listener has to be bound before the
 * grant, because the redirect can come as soon as the browser opens.
 */
#include "app/infrastructure/auth/google_sign_in.h"

#include "platform/crypto/crypto.h"
#include "platform/time/clock.h"

#include <tavrel/build_settings.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDesktopServices>
#include <QNetworkReply>
#include <QNetworkAccessManager>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthOobReplyHandler>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>


#include <optional>

namespace app {

namespace {

// A request head still lacking its closing blank line may hold up to 16384 bytes; beyond that the
// connection is aborted, so a client cannot grow the buffer without end.
constexpr qsizetype _maxRequestHead = 16 * 1024;

// The URL-safe alphabet without padding can stand in a query unescaped. 32 bytes give 43
// characters and 24 bytes give 32.
QString _base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Ends the process when no randomness is available: a predictable state or verifier would make the
// checks built on them worthless.
QByteArray _random(int n) {
    const auto out = platform::crypto::randomBytes(n);
    if (!out) qFatal("no random source");
    return *out;
}

// The length is taken from the UTF-8 bytes, not from the text: Arabic letters take two bytes each,
// so a count of characters would cut the page short in the browser.
QByteArray _page(int status, const QString& text) {
    const QByteArray body = QStringLiteral(
        "<!doctype html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>Tavrel</title></head>"
        "<body style=\"font-family:sans-serif;text-align:center;margin-top:4em\"><p>%1</p></body></html>")
                                .arg(text.toHtmlEscaped())
                                .toUtf8();
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Receives the browser's one redirect on the loopback address and hands the token answer to the
// flow. Reports what the flow itself would pass over in silence (a wrong state, a failed
// exchange).
class _LoopbackReplyHandler final : public QOAuthOobReplyHandler {
    Q_OBJECT
public:
    // Binds nothing yet. The owner must call listen() and check its result before the browser is
    // sent to callback().
    _LoopbackReplyHandler(quint16 port, QString expectedState, QObject* parent)
        : QOAuthOobReplyHandler(parent), port_(port), expectedState_(std::move(expectedState)) {
        connect(&server_, &QTcpServer::newConnection, this, &_LoopbackReplyHandler::onConnection);
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, port_); }
    void close() { server_.close(); }
    bool isListening() const { return server_.isListening(); }

    QString callback() const override { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

signals:
    void failed(app::GoogleSignIn::Error error, QString detail);

protected:
    void networkReplyFinished(QNetworkReply* reply) override {
        // Zero when no HTTP answer came at all; the error test covers that case. The 3xx range is
        // tested separately because an unfollowed redirect finishes without a network error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The exchange carries the code, the verifier and the secret: never on to a redirect's target.
        if (reply->error() != QNetworkReply::NoError || (status >= 300 && status <= 399)) {
            emit failed(GoogleSignIn::Error::exchangeFailed,
                        QStringLiteral("token exchange answered %1 (%2)").arg(status).arg(int(reply->error())));
            return;
        }
        // The base class reads the tokens from the answer and passes them to the flow, which then
        // emits granted.
        QOAuthOobReplyHandler::networkReplyFinished(reply);
    }

private:
    void onConnection() {
        // One newConnection signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        }
    }

    void onReadyRead(QTcpSocket* socket) {
        // A request may arrive in pieces, such as "GET /?co" and then the rest, so bytes are
        // gathered per socket until the blank line shows up.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer.size() > _maxRequestHead) socket->abort();
            return;
        }
        // A copy, taken before the entry is removed: the removal ends the life of the string that
        // buffer refers to.
        const QByteArray head = buffer.left(end);
        buffers_.remove(socket);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        // "GET /?code=x&state=y HTTP/1.1" splits into exactly three parts, and the middle one is
        // the target.
        if (requestLine.size() < 3 || requestLine[0] != "GET") return answer(socket, 400, QStringLiteral("طلب غير صالح"));
        const QUrl target(QString::fromLatin1(requestLine[1]), QUrl::StrictMode);
        // Anything but the redirect itself (a favicon, say) does not count.
        if (target.path() != QLatin1String("/")) return answer(socket, 404, QStringLiteral("غير موجود"));
        // Closing the listener leaves connections that were already accepted open, so a second
        // redirect can still get here. It receives a page but emits nothing.
        if (handled_) return answer(socket, 400, QStringLiteral("انتهت هذه المحاولة"));
        handled_ = true;
        server_.close();  // one redirect only

        const QUrlQuery query(target);
        const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        // Compared before the error and the code are looked at, so neither is acted on unless the
        // redirect carries this attempt's state.
        if (state.isEmpty() || state != expectedState_) {
            answer(socket, 400, QStringLiteral("تعذّر التحقق من الطلب، أعد المحاولة من التطبيق"));
            emit failed(GoogleSignIn::Error::stateMismatch, QStringLiteral("redirect with a wrong state"));
            return;
        }
        if (query.hasQueryItem(QStringLiteral("error"))) {
            answer(socket, 200, QStringLiteral("لم يكتمل تسجيل الدخول، يمكنك العودة إلى التطبيق"));
            emit failed(GoogleSignIn::Error::denied, query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
            return;
        }
        if (query.queryItemValue(QStringLiteral("code")).isEmpty()) {
            answer(socket, 400, QStringLiteral("لم يكتمل تسجيل الدخول، يمكنك العودة إلى التطبيق"));
            emit failed(GoogleSignIn::Error::denied, QStringLiteral("redirect without a code"));
            return;
        }
        answer(socket, 200, QStringLiteral("تم تسجيل الدخول، يمكنك العودة إلى التطبيق"));
        // The flow decodes the values itself, so they go on still encoded.
        QVariantMap values;
        for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded)) values.insert(key, value);
        // The flow listens to this signal through its reply handler and starts the token exchange
        // from it.
        emit callbackReceived(values);
    }

    void answer(QTcpSocket* socket, int status, const QString& text) {
        socket->write(_page(status, text));
        // Pending bytes are still written before the socket closes; its disconnected signal then
        // deletes it.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    quint16 port_;
    QString expectedState_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    bool handled_ = false;
};

// One sign-in attempt: the first outcome wins.
class _Attempt final : public QObject {
    Q_OBJECT
public:
    // Empty while the attempt runs. signIn() also reads it to learn whether there is anything left
    // to wait for.
    std::optional<GoogleSignIn::Outcome> outcome;
    void finish(GoogleSignIn::Outcome o) {
        if (outcome) return;
        // Stored before the signal, because the coroutine woken by done() reads it at once.
        outcome = std::move(o);
        emit done();
    }
    void fail(GoogleSignIn::Error e, const QString& detail) {
        finish(std::unexpected(GoogleSignIn::Failure{e, detail}));
    }
signals:
    void done();
};

}  // namespace

// Only the client's identifier and secret come from the build; endpoints, port, scopes and timeout
// keep the struct's defaults. With an empty identifier signIn() ends in notConfigured.
GoogleSignInConfig GoogleSignInConfig::fromBuild() {
    GoogleSignInConfig config;
    config.clientId = QString::fromLatin1(tavrel::build::kGoogleClientId);
    config.clientSecret = QString::fromLatin1(tavrel::build::kGoogleClientSecret);
    return config;
}

GoogleSignIn::GoogleSignIn(GoogleSignInConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
    openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

GoogleSignIn::~GoogleSignIn() = default;

QString GoogleSignIn::makeCodeVerifier() { return _base64Url(_random(32)); }

// The hash runs over the verifier's characters, not over the random bytes behind them, and the raw
// 32-byte digest is encoded rather than its hex form. Google repeats this computation on the
// verifier, so any deviation fails the exchange.
QString GoogleSignIn::codeChallenge(const QString& verifier) {
    return _base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QString GoogleSignIn::makeState() { return _base64Url(_random(24)); }

void GoogleSignIn::signOut() {
    // Nothing of Google's session outlives the sign-in that made it.
}

QCoro::Task<GoogleSignIn::Outcome> GoogleSignIn::signIn() {
    if (!config_.isConfigured())
        co_return std::unexpected(Failure{Error::notConfigured, QStringLiteral("no Google client in this build")});
    if (running_) co_return std::unexpected(Failure{Error::busy, QStringLiteral("a sign-in is already running")});
    // The object may be destroyed while the coroutine is suspended. From here on it is reached
    // only through this guard, and the settings and browser function are copied for the same
    // reason.
    QPointer<GoogleSignIn> self(this);
    running_ = true;
    const GoogleSignInConfig config = config_;
    const auto openBrowserFn = openBrowser;

    const QString state = makeState();
    const QString verifier = makeCodeVerifier();
    auto attempt = std::make_unique<_Attempt>();
    auto handler = std::make_unique<_LoopbackReplyHandler>(config.port, state, nullptr);
    // Tried before the flow exists, so a taken port fails without a browser window opening.
    if (!handler->listen()) {
        if (self) self->running_ = false;
        co_return std::unexpected(Failure{Error::portInUse, QStringLiteral("port %1 is in use").arg(config.port)});
    }

    auto flow = std::make_unique<QOAuth2AuthorizationCodeFlow>();
    flow->setAuthorizationUrl(config.authorizationUrl);
    flow->setAccessTokenUrl(config.tokenUrl);
    flow->setClientIdentifier(config.clientId);
    flow->setClientIdentifierSharedKey(config.clientSecret);
    flow->setScope(config.scopes.join(u' '));
    // The same value the listener compares with, so both sides agree on one state.
    flow->setState(state);
    flow->setReplyHandler(handler.get());
    auto* network = new QNetworkAccessManager(flow.get());
    // Redirects are not followed, so a 3xx answer from the token address reaches
    // networkReplyFinished(), which refuses it.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    flow->setNetworkAccessManager(network);
    const QString challenge = codeChallenge(verifier);
    // Runs once per stage. The challenge goes out with the browser and the verifier only with the
    // exchange, which ties the two requests together. The map can hold several values per key, so
    // replace() is used to avoid a second entry beside one already set.
    flow->setModifyParametersFunction([challenge, verifier](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* p) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            p->replace(QStringLiteral("code_challenge"), challenge);
            p->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            // Offline access asks for a refresh token; forcing the consent page makes Google issue
            // one again to a user who agreed before.
            p->replace(QStringLiteral("access_type"), QStringLiteral("offline"));
            p->replace(QStringLiteral("prompt"), QStringLiteral("consent"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            p->replace(QStringLiteral("code_verifier"), verifier);
            // The flow percent-encodes the code and the form encoder encodes it again, which
            // would turn Google's "4/..." codes into "4%2F...": hand the encoder the plain code.
            const QString code = p->value(QStringLiteral("code")).toString();
            p->replace(QStringLiteral("code"), QUrl::fromPercentEncoding(code.toLatin1()));
        }
    });

    _Attempt* a = attempt.get();
    QObject::connect(handler.get(), &_LoopbackReplyHandler::failed, a, &_Attempt::fail);
    QObject::connect(flow.get(), &QAbstractOAuth2::error, a,
                     [a](const QString& error, const QString&, const QUrl&) { a->fail(Error::denied, error); });
    QObject::connect(flow.get(), &QAbstractOAuth::granted, a, [a, f = flow.get()]() {
        const QString idToken = f->extraTokens().value(QStringLiteral("id_token")).toString();
        // Only the ID token is required; the refresh token is passed on even when empty.
        if (idToken.isEmpty()) return a->fail(Error::exchangeFailed, QStringLiteral("no ID token in the answer"));
        a->finish(GoogleCredentials{idToken, f->token(), f->refreshToken()});
    });
    QObject::connect(flow.get(), &QAbstractOAuth::authorizeWithBrowser, a, [a, openBrowserFn](const QUrl& url) {
        if (!openBrowserFn || !openBrowserFn(url)) a->fail(Error::browserFailed, QStringLiteral("the browser did not open"));
    });
    // The limit covers the browser and the exchange together: with the default 60,000 ms, consent
    // given after 59 seconds leaves one second for the token request.
    platform::Clock::current().singleShot(config.timeoutMs, a,
                                          [a]() { a->fail(Error::timedOut, QStringLiteral("no answer from the browser")); });

    flow->grant();
    // grant() can fail at once when the browser does not open. done() has then already been
    // emitted, and waiting for it would never end.
    if (!attempt->outcome) co_await qCoro(a, &_Attempt::done);

    // After a timeout the listener is still bound; closing it frees the port for the next attempt.
    handler->close();
    Outcome outcome = std::move(*attempt->outcome);
    if (self) self->running_ = false;
    if (!outcome) qDebug().noquote() << "GoogleSignIn:" << outcome.error().detail;
    // The flow may still be answering the browser or the token request: let it end first.
    flow.release()->deleteLater();
    // The attempt object dies when this coroutine returns, which cuts its connections, so late
    // signals from the flow or the handler reach nothing.
    handler.release()->deleteLater();
    co_return outcome;
}

}  // namespace app

#include "google_sign_in.moc"
