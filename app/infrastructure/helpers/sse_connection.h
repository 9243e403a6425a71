#pragma once
// A server-sent event stream (text/event-stream) over one HTTP GET. connect() waits at most 10
// seconds for the response head; a non-200 answer becomes SseConnectionException with its body.
// Once connected there is no time-out: messages flow until the server ends the body or the
// caller closes the connection. What it holds is bounded: the reply's read buffer, one line, one
// event, the messages waiting for their listener, the excerpt of an error body. The bearer token goes only to trusted hosts over https (or this
// machine's loopback address), as with the REST client.

#include "app/infrastructure/helpers/build_settings_object.h"
#include "platform/net/app_bound_network.h"

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace app {

struct SseMessage {
    QString event;  // empty when the event had no "event" field
    QString data;   // the data lines joined by "\n"
    bool operator==(const SseMessage&) const = default;
};

class SseConnectionException final : public std::exception {
public:
    SseConnectionException(int statusCode, QString body);
    int statusCode() const { return statusCode_; }
    const QString& body() const { return body_; }
    // "SseConnectionException(" + code + "): " + body
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    int statusCode_;
    QString body_;
    QByteArray what_;
};

// A stalled connect or error body.
class SseTimeoutError final : public std::runtime_error {
public:
    explicit SseTimeoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct SseOptions {
    // Sent as "Authorization: Bearer ..." when the host may receive it.
    std::optional<QString> bearerToken;
    BuildSettingsObject settings = BuildSettingsObject::fromBuild();
    // The client to use; the connection makes its own when none is given, ending with the
    // application at the latest (a stream still connecting at the end holds it).
    QNetworkAccessManager* network = nullptr;
};

struct Utf8Scan {
    qsizetype complete = 0;  // length of the prefix made of whole, valid sequences
    qsizetype errorAt = -1;  // first byte that no valid sequence can hold there; -1 when none
};
// How much of `bytes` is well-formed UTF-8; an unfinished last sequence is neither complete nor
// an error.
Utf8Scan scanUtf8(const QByteArray& bytes);

class SseConnection final : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeadTimeoutMs = 10000;
    // What the stream keeps at most: one line, the data of one event, an error answer's body.
    static constexpr qsizetype kMaxLineChars = 1 << 20;
    static constexpr qsizetype kMaxEventChars = 4 << 20;
    static constexpr qint64 kMaxErrorBodyBytes = 1 << 20;
    // Messages kept for a listener that has not come yet; past either bound the stream fails.
    static constexpr qsizetype kMaxQueuedMessages = 4096;
    static constexpr qsizetype kMaxQueuedChars = 4 << 20;

    using Options = SseOptions;

    // Opens the stream. Throws SseConnectionException, SseTimeoutError, or the transport's
    // ServerException (-1000 / -1001).
    static QCoro::Task<std::unique_ptr<SseConnection>> connect(QUrl url, QMap<QString, QString> headers = {},
                                                               Options options = {});
    ~SseConnection() override;

    // The single listener. Messages that arrived before it are delivered first. onError gets the
    // body's error (then the stream ends); onDone runs once when the stream ends for any reason.
    void listen(std::function<void(const SseMessage&)> onMessage, std::function<void(const QString&)> onError = {},
                std::function<void()> onDone = {});
    // Closes the connection; a second call does nothing. No message is delivered afterwards.
    void close();
    bool isClosed() const { return closed_; }

private:
    SseConnection(QNetworkReply* reply, std::unique_ptr<platform::AppBoundNetwork> network);
    void consume();
    void handleText(const QString& text);
    void onFinished();
    void handleLine(const QString& line);
    void deliver(const SseMessage& message);
    void fail(const QString& error);
    void failMalformed(qint64 offset);
    void end();

    std::unique_ptr<platform::AppBoundNetwork> ownNetwork_;
    QPointer<QNetworkReply> reply_;
    QByteArray pendingBytes_;  // the start of a UTF-8 sequence cut by the end of a chunk
    qint64 bytesSeen_ = 0;     // body bytes decoded so far, for the error's offset
    QString partial_;      // text after the last line break
    bool afterCR_ = false;  // the last character seen was "\r"
    QString eventName_;
    QStringList dataLines_;
    qsizetype dataChars_ = 0;
    bool closed_ = false;
    bool ended_ = false;
    QList<SseMessage> queued_;
    qsizetype queuedChars_ = 0;
    std::optional<QString> queuedError_;
    std::function<void(const SseMessage&)> onMessage_;
    std::function<void(const QString&)> onError_;
    std::function<void()> onDone_;
};

}  // namespace app
