/*
 * Opens an HTTP GET, checks its head and turns the body into events as bytes arrive. connect()
 * waits for a 200 and hands the reply to the connection object, where incoming data passes through
 * consume(), handleText(), handleLine() and deliver(). The unfinished byte sequence, line and
 * event live in members between chunks, so a chunk may end anywhere. Callbacks run inside these
 * steps and may close the stream, so closed_ is tested again afterwards. end() and close() both
 * set it and release the reply; events that come before listen() wait in a queue.
 */
#include "app/infrastructure/helpers/sse_connection.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/time/clock.h"

#include <QFutureInterface>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroFuture>

namespace app {

SseConnectionException::SseConnectionException(int statusCode, QString body)
    : statusCode_(statusCode), body_(std::move(body)) {
    // Kept as a member because what() returns a pointer into it, which must stay valid as long as
    // the exception.
    what_ = toString().toUtf8();
}

QString SseConnectionException::toString() const {
    return QStringLiteral("SseConnectionException(") + QString::number(statusCode_) + QStringLiteral("): ") + body_;
}

namespace {

// Waits until done() is called or ms pass on the process clock; true when done() came first.
class Deadline {
public:
    explicit Deadline(QObject* context, qint64 ms) {
        promise_.reportStarted();
        // The copies share their state with the members, so the timer callback needs no pointer to
        // this object.
        auto promise = promise_;
        auto timedOut = timedOut_;
        timer_ = platform::Clock::current().singleShot(ms, context, [promise, timedOut]() mutable {
            // Whichever comes first wins: a timer that fires after done() leaves timedOut false.
            if (promise.isFinished()) return;
            *timedOut = true;
            promise.reportFinished();
        });
    }
    ~Deadline() {
        platform::Clock::current().cancel(timer_);
        // Finishes the future even when neither event came, so no waiter hangs on it.
        if (!promise_.isFinished()) promise_.reportFinished();
    }
    void done() {
        if (!promise_.isFinished()) promise_.reportFinished();
    }
    QFuture<void> future() { return promise_.future(); }
    bool timedOut() const { return *timedOut_; }

private:
    QFutureInterface<void> promise_;
    std::shared_ptr<bool> timedOut_ = std::make_shared<bool>(false);
    quint64 timer_ = 0;
};

bool hasStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

}  // namespace

QCoro::Task<std::unique_ptr<SseConnection>> SseConnection::connect(QUrl url, QMap<QString, QString> headers,
                                                                   Options options) {
    std::unique_ptr<platform::AppBoundNetwork> own;
    QNetworkAccessManager* network = options.network;
    if (!network) {
        // Moved into the connection on success, because the reply depends on its network manager
        // for as long as the stream runs.
        own = std::make_unique<platform::AppBoundNetwork>();
        network = own->get();
    }
    // Gone with the application: nothing is opened on the way out.
    if (!network) throw SseTimeoutError(QStringLiteral("TimeoutException: the connection went away"));
    // A redirect is not followed: a 302 arrives as a non-200 status and ends in
    // SseConnectionException, and the headers do not travel on to another host.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QList<QPair<QByteArray, QByteArray>> built;
    built.append(QPair<QByteArray, QByteArray>("Accept", "text/event-stream"));
    built.append(QPair<QByteArray, QByteArray>("Cache-Control", "no-cache"));
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        // Header names ignore case, so a caller's "accept" replaces the default "Accept" instead
        // of being sent beside it.
        built.removeIf([&](const auto& h) { return h.first.compare(key, Qt::CaseInsensitive) == 0; });
        built.append(QPair<QByteArray, QByteArray>(key, it.value().toUtf8()));
    }
    const bool mayReceiveToken = options.settings.mayReceiveToken(url);
    if (!mayReceiveToken) {
        // Credentials never travel to a host that may not have them, whoever added them.
        built.removeIf([](const auto& h) { return http_log::isCredentialHeader(QString::fromLatin1(h.first)); });
    } else if (options.bearerToken && !options.bearerToken->isEmpty()) {
        // An Authorization header passed by the caller wins over options.bearerToken.
        const bool callerSetIt = std::any_of(built.begin(), built.end(), [](const auto& h) {
            return h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
        });
        if (!callerSetIt)
            built.append(QPair<QByteArray, QByteArray>("Authorization", "Bearer " + options.bearerToken->toUtf8()));
    }
    AppLog::debug(QStringLiteral("SseConnection.connect"), http_log::maskedUrl(url));
    AppLog::debug(QStringLiteral("SseConnection.connect.headers"), http_log::maskedHeaders(built));

    QNetworkRequest request(url);
    for (const auto& h : built) request.setRawHeader(h.first, h.second);
    // The reply can be destroyed while this coroutine is suspended, so a QPointer is used and
    // tested after the wait.
    QPointer<QNetworkReply> reply = network->get(request);
    // A slow reader holds the transport back instead of letting the body pile up unread.
    reply->setReadBufferSize(kReplyReadBufferBytes);

    // The head, within the bound.
    bool timedOut = false;
    {
        // The lambdas below refer to head, a local of this block; destroying context at its end
        // removes their connections.
        QObject context;
        Deadline head(&context, kHeadTimeoutMs);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [&head, reply] {
            if (reply && hasStatus(reply)) head.done();
        });
        QObject::connect(reply, &QNetworkReply::finished, &context, [&head] { head.done(); });
        // A signal emitted before the connections were made would be missed, so the current state
        // is checked as well.
        if (hasStatus(reply) || reply->isFinished()) head.done();
        auto wait = head.future();
        co_await wait;
        timedOut = head.timedOut();
    }
    auto discard = [&] {
        if (reply) {
            // Disconnected first, since abort() can emit finished() and run slots that are still
            // attached.
            reply->disconnect();
            reply->abort();
            reply->deleteLater();
        }
    };
    if (!reply) throw SseTimeoutError(QStringLiteral("TimeoutException: the connection went away"));
    if (timedOut) {
        discard();
        throw SseTimeoutError(QStringLiteral("TimeoutException after 0:00:10.000000: no response head"));
    }
    // No time-out and still no status means the request finished without an HTTP answer, so this
    // is a transport failure. The error is copied before the reply is discarded.
    if (!hasStatus(reply)) {
        const auto error = reply->error();
        discard();
        if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::RemoteHostClosedError ||
            error == QNetworkReply::TimeoutError)
            throw ServerException(QStringLiteral("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"),
                                  ServerException::kServerUnreachable);
        throw ServerException(QStringLiteral("لا يوجد اتصال بالانترنت"), ServerException::kNoInternet);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // The error body, within the bound; on time-out it counts as empty. Only the excerpt is
        // read: an endless error body ends there.
        bool bodyTimedOut = false;
        QByteArray excerpt;
        {
            QObject context;
            Deadline body(&context, kHeadTimeoutMs);
            auto take = [&body, &excerpt, reply] {
                if (!reply) return;
                // Reads no more than the room left: with 1,000,000 bytes held, at most 48,576 more
                // reach the bound of 1,048,576.
                excerpt += reply->read(kMaxErrorBodyBytes - excerpt.size());
                if (reply->isFinished() || excerpt.size() >= kMaxErrorBodyBytes) body.done();
            };
            QObject::connect(reply, &QNetworkReply::finished, &context, take);
            QObject::connect(reply, &QNetworkReply::readyRead, &context, take);
            // Part or all of the body may have come with the head, in which case no further signal
            // is certain.
            take();
            auto wait = body.future();
            co_await wait;
            bodyTimedOut = body.timedOut();
        }
        const QString text = !bodyTimedOut ? QString::fromUtf8(excerpt) : QString();
        discard();
        throw SseConnectionException(status, text);
    }
    // From here the connection object is responsible for aborting and releasing the reply.
    std::unique_ptr<SseConnection> connection(new SseConnection(reply, std::move(own)));
    co_return connection;
}

SseConnection::SseConnection(QNetworkReply* reply, std::unique_ptr<platform::AppBoundNetwork> network)
    : ownNetwork_(std::move(network)), reply_(reply) {
    QObject::connect(reply, &QNetworkReply::readyRead, this, &SseConnection::consume);
    QObject::connect(reply, &QNetworkReply::finished, this, &SseConnection::onFinished);
    // What arrived with the head is handled in the next turn, once the caller holds the stream.
    QTimer::singleShot(0, this, [this] {
        consume();
        // finished() may have been emitted before the constructor connected to it, so the end is
        // checked by hand. consume() can fail the stream and clear reply_, hence the null test.
        if (reply_ && reply_->isFinished()) onFinished();
    });
}

SseConnection::~SseConnection() {
    closed_ = true;
    if (reply_) {
        // Without this, abort() could call onFinished() on an object being destroyed. Unlike
        // close(), destruction does not call onDone_.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void SseConnection::listen(std::function<void(const SseMessage&)> onMessage,
                           std::function<void(const QString&)> onError, std::function<void()> onDone) {
    onMessage_ = std::move(onMessage);
    onError_ = std::move(onError);
    onDone_ = std::move(onDone);
    // Emptied before the callbacks run, so a nested call to listen() does not see the same
    // messages again.
    const QList<SseMessage> queued = std::exchange(queued_, {});
    queuedChars_ = 0;
    for (const SseMessage& m : queued) {
        if (closed_ && !ended_) break;
        if (onMessage_) onMessage_(m);
    }
    // An error from before the listener is reported after the queued messages and taken out, so a
    // later listen() does not repeat it.
    if (queuedError_ && onError_) onError_(*std::exchange(queuedError_, std::nullopt));
    if (ended_ && onDone_) onDone_();
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, surrogates or values past U+10FFFF.
Utf8Scan scanUtf8(const QByteArray& b) {
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned lo = 0x80, hi = 0xBF;  // bounds of the second byte
        // C0, C1, F5 and above, and a stray continuation byte match no branch and are errors at
        // their own position.
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c == 0xE0) len = 3, lo = 0xA0;
        else if (c == 0xED) len = 3, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) len = 3;
        else if (c == 0xF0) len = 4, lo = 0x90;
        else if (c == 0xF4) len = 4, hi = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3) len = 4;
        else return {i, i};
        for (int k = 1; k < len; ++k) {
            // The input ends inside a sequence that is valid so far: 41 E2 82 gives complete 1 and
            // no error, leaving two bytes for the caller to hold back.
            if (i + k >= n) return {i, -1};
            const auto d = static_cast<unsigned char>(b[i + k]);
            // The narrowed bounds apply to the second byte alone. E0 80 fails at its second byte,
            // because 80 is below A0 and would make an overlong form.
            if (d < (k == 1 ? lo : 0x80u) || d > (k == 1 ? hi : 0xBFu)) return {i, i + k};
        }
        i += len;
    }
    return {n, -1};
}

void SseConnection::consume() {
    if (closed_ || !reply_) return;
    QByteArray bytes = reply_->readAll();
    if (bytes.isEmpty()) return;
    // A sequence cut between two chunks waits for the rest; a real U+FFFD is text like any other.
    bytes.prepend(std::exchange(pendingBytes_, QByteArray()));
    const Utf8Scan scan = scanUtf8(bytes);
    // The valid prefix is handled before the error is reported, so events ahead of a bad byte are
    // still delivered.
    handleText(QString::fromUtf8(bytes.constData(), scan.complete));
    if (closed_) return;
    if (scan.errorAt >= 0) {
        // Held-back bytes are not yet in bytesSeen_, and they lead this buffer. With 100 bytes
        // decoded, one held back and the next one bad, errorAt is 1 and the offset 101.
        failMalformed(bytesSeen_ + scan.errorAt);
        return;
    }
    bytesSeen_ += scan.complete;
    pendingBytes_ = bytes.mid(scan.complete);
}

void SseConnection::failMalformed(qint64 offset) {
    fail(QStringLiteral("FormatException: Invalid UTF-8 byte at offset %1 of the event stream").arg(offset));
}

void SseConnection::handleText(const QString& text) {
    for (const QChar c : text) {
        if (closed_) return;
        if (c == u'\n') {
            if (afterCR_) {
                // The line was already handled at the "\r". The flag outlives the call, so a pair
                // split between two chunks still counts as one break.
                afterCR_ = false;  // the "\n" of a "\r\n"
                continue;
            }
            // The exchange empties partial_ before the line is handled, so the next line starts
            // clean.
            handleLine(std::exchange(partial_, QString()));
        } else if (c == u'\r') {
            afterCR_ = true;
            handleLine(std::exchange(partial_, QString()));
        } else {
            afterCR_ = false;
            partial_ += c;
            // A line of exactly 1,048,576 characters passes; one more fails the stream.
            if (partial_.size() > kMaxLineChars) {
                fail(QStringLiteral("event stream line longer than %1 characters").arg(kMaxLineChars));
                return;
            }
        }
    }
}

void SseConnection::handleLine(const QString& line) {
    if (line.isEmpty()) {
        // An empty line closes the event: "event: a", "data: x", "data: y" give event "a" with
        // data "x\ny". A name without data is delivered too, but two empty lines in a row produce
        // nothing for the second.
        if (!dataLines_.isEmpty() || !eventName_.isEmpty()) deliver(SseMessage{eventName_, dataLines_.join(u'\n')});
        eventName_.clear();
        dataLines_.clear();
        dataChars_ = 0;
        return;
    }
    // A line starting with a colon is a comment, which servers often send to keep the connection
    // open.
    if (line.startsWith(u':')) return;
    const qsizetype colon = line.indexOf(u':');
    const QString field = colon < 0 ? line : line.left(colon);
    QString value = colon < 0 ? QString() : line.mid(colon + 1);
    // One space at most is dropped: "data:x" and "data: x" both give "x", while "data:  x" keeps a
    // leading space. A bare "data" adds an empty line.
    if (value.startsWith(u' ')) value.remove(0, 1);
    if (field == QLatin1String("event")) eventName_ = value;
    else if (field == QLatin1String("data")) {
        // The extra 1 stands for the joining line break, so a flood of empty data lines also
        // reaches the bound.
        dataChars_ += value.size() + 1;
        if (dataChars_ > kMaxEventChars) {
            fail(QStringLiteral("event stream event longer than %1 characters").arg(kMaxEventChars));
            return;
        }
        dataLines_.append(value);
    }
}

void SseConnection::deliver(const SseMessage& message) {
    if (closed_) return;
    if (onMessage_) {
        onMessage_(message);
        return;
    }
    queuedChars_ += message.event.size() + message.data.size();
    // The 4096th message is still kept and the 4097th fails the stream. Messages already queued
    // stay there for listen().
    if (queued_.size() >= kMaxQueuedMessages || queuedChars_ > kMaxQueuedChars) {
        fail(QStringLiteral("event stream backlog past %1 messages with no listener").arg(queued_.size()));
        return;
    }
    queued_.append(message);
}

void SseConnection::onFinished() {
    if (closed_ || !reply_) return;
    // Takes what is still unread before looking at the result, so events that arrived ahead of a
    // transport error are not lost.
    consume();
    if (closed_) return;
    // The body ended inside a UTF-8 sequence.
    if (!pendingBytes_.isEmpty()) {
        // bytesSeen_ is where the unfinished sequence starts, since its bytes were held back and
        // not counted.
        failMalformed(bytesSeen_);
        return;
    }
    const auto error = reply_->error();
    if (error != QNetworkReply::NoError) {
        fail(reply_->errorString());
        return;
    }
    // An event without its closing empty line is dropped.
    end();
}

void SseConnection::fail(const QString& error) {
    if (closed_) return;
    if (onError_) onError_(error);
    else queuedError_ = error;
    // onError_ may already have called close(); end() then returns at its guard.
    end();
}

void SseConnection::end() {
    if (closed_) return;
    // The flags are set before the abort and the callback, so calls made from within them return
    // early. The queue is left alone, and ended_ tells a later listen() to report the end.
    closed_ = true;
    ended_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    if (onDone_) onDone_();
}

void SseConnection::close() {
    if (closed_) return;
    closed_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    // Unlike end(), a close by the caller discards messages still waiting for a listener.
    queued_.clear();
    queuedChars_ = 0;
    ended_ = true;
    if (onDone_) onDone_();
}

}  // namespace app
