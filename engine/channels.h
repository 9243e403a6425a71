#pragma once
// Message channels between the app and native code. Every message is plain data (null, booleans,
// numbers, text, bytes, lists and string-keyed maps held in QVariant) encoded as CBOR, so nothing
// but values crosses: no pointers, no objects.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace engine {

// True when v holds only plain data.
bool isPlainData(const QVariant& v);
// CBOR form of a plain value; nullopt when v is not plain data.
std::optional<QByteArray> encodeValue(const QVariant& v);
// The value of a CBOR message; an invalid QVariant for bytes that are not CBOR.
QVariant decodeValue(const QByteArray& bytes, bool* ok = nullptr);

// One side of the binary link. send() delivers to the other side's handler on a later turn of the
// event loop; the reply comes back on a later turn too. An empty reply means nobody listens.
using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
    // An object that lives exactly as long as this messenger, for callers that may outlive it.
    virtual QObject* lifetime() { return nullptr; }
};

// The two ends of one engine's channels: the native end (plugins) and the app end.
class MessageHub : public QObject {
    Q_OBJECT
public:
    explicit MessageHub(QObject* parent = nullptr);
    ~MessageHub() override;

    BinaryMessenger& nativeEnd();
    BinaryMessenger& appEnd();

private:
    class End;
    std::unique_ptr<End> native_;
    std::unique_ptr<End> app_;
};

struct MethodError {
    QString code;
    QString message;
    QVariant details;
};

class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };
    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::Success; }
    const QVariant& value() const { return value_; }
    const MethodError& errorInfo() const { return error_; }

    QByteArray encode() const;
    static MethodResult decode(const QByteArray& bytes);

private:
    Kind kind_ = Kind::NotImplemented;
    QVariant value_;
    MethodError error_;
};

struct MethodCall {
    QString method;
    QVariant arguments;
    // A map argument's entry, or an invalid QVariant.
    QVariant argument(const QString& key) const { return arguments.toMap().value(key); }
};

// Answers one call, once; later answers are ignored. Copies share the answer.
class MethodReply {
public:
    explicit MethodReply(BinaryReply reply);
    void success(const QVariant& value = {}) const;
    void error(const QString& code, const QString& message = {}, const QVariant& details = {}) const;
    void notImplemented() const;
    void send(const MethodResult& result) const;

private:
    std::shared_ptr<BinaryReply> reply_;
};

class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall& call, MethodReply reply)>;

    MethodChannel(BinaryMessenger& messenger, QString name);
    const QString& name() const { return name_; }

    void setMethodCallHandler(Handler handler);
    void invokeMethod(const QString& method, const QVariant& arguments = {},
                      std::function<void(const MethodResult&)> onResult = {});
    // co_await channel.call("method", args)
    QCoro::Task<MethodResult> call(QString method, QVariant arguments = {});

private:
    BinaryMessenger* messenger_;
    QString name_;
};

// The native end of an event stream.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const QVariant& event) = 0;
    virtual void error(const QString& code, const QString& message = {}, const QVariant& details = {}) = 0;
    virtual void endOfStream() = 0;
};

// Native side: the app listens with the method "listen" and stops with "cancel" on the channel.
class EventChannel {
public:
    using OnListen = std::function<void(const QVariant& arguments, std::shared_ptr<EventSink> sink)>;
    using OnCancel = std::function<void(const QVariant& arguments)>;

    EventChannel(BinaryMessenger& messenger, QString name);
    void setStreamHandler(OnListen onListen, OnCancel onCancel = {});

private:
    BinaryMessenger* messenger_;
    QString name_;
};

// App side: a subscription to an event channel. Deleting it cancels the stream.
class EventSubscription : public QObject {
    Q_OBJECT
public:
    EventSubscription(BinaryMessenger& messenger, QString name, QVariant arguments = {},
                      QObject* parent = nullptr);
    ~EventSubscription() override;

signals:
    void event(const QVariant& value);
    void failed(const QString& code, const QString& message);
    void done();

private:
    BinaryMessenger* messenger_;
    QPointer<QObject> lifetime_;
    bool hasLifetime_ = false;
    QString name_;
    QVariant arguments_;
};

}  // namespace engine
