/*
 * Carries plain values between native code and the app as CBOR bytes on named channels. The hub
 * joins two ends: a message sent at one is queued and handled at the other on a later turn, and
 * the answer returns the same way. Method calls and event streams are layered on that link. A
 * stream is started and stopped by method calls, while its events travel back as messages under
 * the same channel name. Queued work is dropped with the hub, and the stream classes check the
 * messenger's lifetime object before they use a messenger that may be gone.
 */
#include "engine/channels.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QHash>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace engine {

namespace {

// Depth counts the containers around a value, starting at 0, which bounds the recursion. A number
// inside 64 nested lists is at depth 64 and passes; inside 65 it is refused, and one refused
// element refuses the whole value.
bool plain(const QVariant& v, int depth) {
    if (depth > 64) return false;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        for (const QVariant& e : v.toList())
            if (!plain(e, depth + 1)) return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (!plain(it.value(), depth + 1)) return false;
        return true;
    }
    default:
        return false;
    }
}

// Expects a value that plain() has accepted, as neither depth nor type is checked here.
QCborValue toCbor(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QCborValue(QCborValue::Null);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QCborArray a;
        for (const QVariant& e : v.toList()) a.append(toCbor(e));
        return a;
    }
    case QMetaType::QVariantMap: {
        QCborMap m;
        const QVariantMap src = v.toMap();
        for (auto it = src.cbegin(); it != src.cend(); ++it) m.insert(it.key(), toCbor(it.value()));
        return m;
    }
    default:
        return QCborValue::fromVariant(v);
    }
}

// Types do not survive exactly: an int 5 comes back as a 64-bit integer, a string list as a
// variant list, and null as an invalid QVariant. A map key that is not text becomes an empty
// string.
QVariant fromCbor(const QCborValue& c) {
    if (c.isNull() || c.isUndefined()) return {};
    if (c.isArray()) {
        QVariantList l;
        for (const QCborValue& e : c.toArray()) l.append(fromCbor(e));
        return l;
    }
    if (c.isMap()) {
        QVariantMap m;
        const QCborMap src = c.toMap();
        for (auto it = src.cbegin(); it != src.cend(); ++it) m.insert(it.key().toString(), fromCbor(it.value()));
        return m;
    }
    if (c.isInteger()) return QVariant::fromValue<qint64>(c.toInteger());
    if (c.isDouble()) return c.toDouble();
    if (c.isBool()) return c.toBool();
    if (c.isString()) return c.toString();
    if (c.isByteArray()) return c.toByteArray();
    return {};
}

// Queues fn on a later turn; nothing runs once context is gone.
void later(QObject* context, std::function<void()> fn) {
    QTimer::singleShot(0, context, std::move(fn));
}

}  // namespace

bool isPlainData(const QVariant& v) {
    return plain(v, 0);
}

std::optional<QByteArray> encodeValue(const QVariant& v) {
    if (!isPlainData(v)) return std::nullopt;
    return toCbor(v).toCbor();
}

// Bytes that cannot be parsed and a well-formed null both give an invalid QVariant, so only ok
// tells them apart.
QVariant decodeValue(const QByteArray& bytes, bool* ok) {
    QCborParserError error;
    const QCborValue c = QCborValue::fromCbor(bytes, &error);
    const bool good = error.error == QCborError::NoError;
    if (ok) *ok = good;
    return good ? fromCbor(c) : QVariant();
}

// ---- MessageHub

class MessageHub::End final : public BinaryMessenger {
public:
    End(MessageHub* hub) : hub_(hub) {}
    // The handler is looked up on delivery, not here, so one set after this call but before that
    // turn still gets the message. With none set, the sender gets empty bytes, which
    // MethodResult::decode reads as not implemented.
    void send(const QString& channel, const QByteArray& message, BinaryReply reply) override {
        End* peer = peer_;
        later(hub_, [peer, channel, message, reply = std::move(reply), hub = hub_]() {
            auto it = peer->handlers_.find(channel);
            // The answer is queued too, so a handler that replies at once does not run the
            // sender's callback inside itself.
            BinaryReply answer = [hub, reply](const QByteArray& bytes) {
                if (!reply) return;
                later(hub, [reply, bytes]() { reply(bytes); });
            };
            if (it == peer->handlers_.end() || !it.value()) {
                answer({});
                return;
            }
            // A copy: the handler may replace itself while it runs.
            BinaryMessageHandler handler = it.value();
            handler(message, std::move(answer));
        });
    }
    // Each end keeps one handler per channel name; a new one replaces the old.
    void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
        if (handler) handlers_.insert(channel, std::move(handler));
        else handlers_.remove(channel);
    }
    QObject* lifetime() override { return hub_; }

    MessageHub* hub_;
    End* peer_ = nullptr;
    QHash<QString, BinaryMessageHandler> handlers_;
};

MessageHub::MessageHub(QObject* parent)
    : QObject(parent), native_(std::make_unique<End>(this)), app_(std::make_unique<End>(this)) {
    // The ends need each other's address, so they are linked once both exist; send() relies on
    // peer_ being set.
    native_->peer_ = app_.get();
    app_->peer_ = native_.get();
}

// Defined here, where End is a complete type, because the unique_ptr members must be able to
// delete it.
MessageHub::~MessageHub() = default;

BinaryMessenger& MessageHub::nativeEnd() { return *native_; }
BinaryMessenger& MessageHub::appEnd() { return *app_; }

// ---- MethodResult

MethodResult MethodResult::success(QVariant value) {
    MethodResult r;
    r.kind_ = Kind::Success;
    r.value_ = std::move(value);
    return r;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult r;
    r.kind_ = Kind::Error;
    r.error_ = {std::move(code), std::move(message), std::move(details)};
    return r;
}

MethodResult MethodResult::notImplemented() {
    return MethodResult();
}

QByteArray MethodResult::encode() const {
    switch (kind_) {
    case Kind::NotImplemented:
        return {};
    case Kind::Success:
        // Wrapping adds a level of nesting, so a value that just fits the depth limit on its own
        // is refused here. A refused value becomes an error without details, which does encode, so
        // the recursion ends after one step.
        if (auto bytes = encodeValue(QVariantMap{{"ok", value_}})) return *bytes;
        return error("not_plain_data", "The answer is not plain data").encode();
    case Kind::Error: {
        QVariantMap e{{"code", error_.code}, {"message", error_.message}, {"details", error_.details}};
        if (!isPlainData(error_.details)) e.remove("details");
        return *encodeValue(QVariantMap{{"error", e}});
    }
    }
    return {};
}

MethodResult MethodResult::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return notImplemented();
    bool ok = false;
    const QVariantMap m = decodeValue(bytes, &ok).toMap();
    if (!ok) return error("bad_reply", "The answer is not CBOR");
    // Tests for the key, not the value: a success without a value arrives as a map whose "ok" is
    // null and must stay a success.
    if (m.contains("ok")) return success(m.value("ok"));
    if (m.contains("error")) {
        const QVariantMap e = m.value("error").toMap();
        return error(e.value("code").toString(), e.value("message").toString(), e.value("details"));
    }
    return error("bad_reply", "The answer has neither a value nor an error");
}

// ---- MethodReply

MethodReply::MethodReply(BinaryReply reply) : reply_(std::make_shared<BinaryReply>(std::move(reply))) {}

void MethodReply::send(const MethodResult& result) const {
    if (!*reply_) return;
    // The shared callback is emptied before it runs, so an answer given from inside it, through
    // any copy, is ignored. A moved-from std::function has no guaranteed state, hence the explicit
    // null.
    BinaryReply reply = std::move(*reply_);
    *reply_ = nullptr;
    reply(result.encode());
}

void MethodReply::success(const QVariant& value) const { send(MethodResult::success(value)); }
void MethodReply::error(const QString& code, const QString& message, const QVariant& details) const {
    send(MethodResult::error(code, message, details));
}
void MethodReply::notImplemented() const { send(MethodResult::notImplemented()); }

// ---- MethodChannel

MethodChannel::MethodChannel(BinaryMessenger& messenger, QString name)
    : messenger_(&messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    // The stored closure holds the handler but not this channel, so a temporary MethodChannel can
    // set it, as setStreamHandler does.
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
        MethodReply answer(std::move(reply));
        bool ok = false;
        const QVariantMap m = decodeValue(message, &ok).toMap();
        if (!ok || !m.contains("method")) {
            answer.error("bad_call", "The call is not a method call");
            return;
        }
        handler(MethodCall{m.value("method").toString(), m.value("args")}, answer);
    });
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments,
                                 std::function<void(const MethodResult&)> onResult) {
    const auto bytes = encodeValue(QVariantMap{{"method", method}, {"args", arguments}});
    if (!bytes) {
        if (onResult) {
            // The failure is queued so that onResult runs after this method has returned, as with
            // a real reply. Without a lifetime object there is no context to queue on, and it runs
            // at once.
            QObject* context = messenger_->lifetime();
            auto fail = [onResult]() { onResult(MethodResult::error("not_plain_data", "The arguments are not plain data")); };
            if (context) later(context, fail);
            else fail();
        }
        return;
    }
    messenger_->send(name_, *bytes, [onResult = std::move(onResult)](const QByteArray& reply) {
        if (onResult) onResult(MethodResult::decode(reply));
    });
}

namespace {
// Joins the result callback to the waiting coroutine; both share ownership of it. The flag records
// a result that came before anyone waited, which the signal alone would lose.
class PendingCall : public QObject {
    Q_OBJECT
public:
    MethodResult result;
    bool finished = false;
signals:
    void done();
};
}  // namespace

QCoro::Task<MethodResult> MethodChannel::call(QString method, QVariant arguments) {
    auto pending = std::make_shared<PendingCall>();
    invokeMethod(method, arguments, [pending](const MethodResult& r) {
        pending->result = r;
        pending->finished = true;
        emit pending->done();
    });
    // invokeMethod can report a failure before it returns; done() has then fired already, and
    // waiting for it would not end. Nothing from here on uses the channel object, so it may be
    // gone by the time the result arrives.
    if (!pending->finished) co_await qCoro(pending.get(), &PendingCall::done);
    co_return pending->result;
}

// ---- EventChannel

namespace {
// Serves one "listen". The stream handler clears active when the app cancels or listens again,
// which silences the sink even if native code still holds it.
class ChannelSink final : public EventSink {
public:
    ChannelSink(BinaryMessenger* messenger, QPointer<QObject> lifetime, bool hasLifetime, QString name)
        : messenger_(messenger), lifetime_(std::move(lifetime)), hasLifetime_(hasLifetime), name_(std::move(name)) {}
    void success(const QVariant& event) override {
        if (auto bytes = encodeValue(QVariantMap{{"event", event}})) post(*bytes);
        else error("not_plain_data", "The event is not plain data", {});
    }
    void error(const QString& code, const QString& message, const QVariant& details) override {
        post(*encodeValue(QVariantMap{{"error", QVariantMap{{"code", code}, {"message", message},
                                                              {"details", isPlainData(details) ? details : QVariant()}}}}));
    }
    void endOfStream() override {
        // Posted before ended_ is set, since post() drops whatever comes after the end.
        post(*encodeValue(QVariantMap{{"end", true}}));
        ended_ = true;
    }
    bool active = true;

private:
    void post(const QByteArray& bytes) {
        if (!active || ended_) return;
        // A null lifetime_ can mean that the messenger is gone or that it never had such an
        // object; hasLifetime_ tells the two apart. Only the first must stop the send.
        if (hasLifetime_ && !lifetime_) return;
        messenger_->send(name_, bytes);
    }
    BinaryMessenger* messenger_;
    QPointer<QObject> lifetime_;
    bool hasLifetime_;
    QString name_;
    bool ended_ = false;
};
}  // namespace

EventChannel::EventChannel(BinaryMessenger& messenger, QString name)
    : messenger_(&messenger), name_(std::move(name)) {}

void EventChannel::setStreamHandler(OnListen onListen, OnCancel onCancel) {
    if (!onListen) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    // The hub copies the handler for each delivery, so the current sink sits in a slot that the
    // copies share; otherwise "cancel" would not find the sink that "listen" made.
    auto current = std::make_shared<std::shared_ptr<ChannelSink>>();
    BinaryMessenger* messenger = messenger_;
    const QString name = name_;
    MethodChannel(*messenger_, name_).setMethodCallHandler(
        [=](const MethodCall& call, MethodReply reply) {
            if (call.method == "listen") {
                // A second "listen" replaces the stream: the old sink goes silent and onCancel
                // runs first, with the new call's arguments.
                if (*current) {
                    (*current)->active = false;
                    if (onCancel) onCancel(call.arguments);
                }
                QObject* life = messenger->lifetime();
                *current = std::make_shared<ChannelSink>(messenger, QPointer<QObject>(life), life != nullptr, name);
                // Answered before onListen runs, so the reply is queued ahead of any event that
                // onListen sends at once.
                reply.success();
                onListen(call.arguments, *current);
            } else if (call.method == "cancel") {
                // endOfStream leaves the slot filled, so a "cancel" after the end still runs
                // onCancel and succeeds. A "cancel" before any "listen", or a repeated one, gets
                // the error.
                if (!*current) {
                    reply.error("no_stream", "No stream is active");
                    return;
                }
                (*current)->active = false;
                current->reset();
                if (onCancel) onCancel(call.arguments);
                reply.success();
            } else {
                reply.notImplemented();
            }
        });
}

// ---- EventSubscription

EventSubscription::EventSubscription(BinaryMessenger& messenger, QString name, QVariant arguments, QObject* parent)
    : QObject(parent), messenger_(&messenger), lifetime_(messenger.lifetime()),
      hasLifetime_(messenger.lifetime() != nullptr), name_(std::move(name)), arguments_(std::move(arguments)) {
    // The handler goes in before "listen" is sent, so the first event finds it. The closures hold
    // a QPointer because a queued message or reply can arrive after this object is deleted.
    QPointer<EventSubscription> self(this);
    messenger_->setMessageHandler(name_, [self](const QByteArray& message, BinaryReply reply) {
        if (reply) reply({});
        if (!self) return;
        const QVariantMap m = decodeValue(message).toMap();
        if (m.contains("event")) {
            emit self->event(m.value("event"));
        } else if (m.contains("error")) {
            const QVariantMap e = m.value("error").toMap();
            emit self->failed(e.value("code").toString(), e.value("message").toString());
        } else if (m.contains("end")) {
            emit self->done();
        }
    });
    MethodChannel(*messenger_, name_).invokeMethod("listen", arguments_, [self](const MethodResult& r) {
        // A not-implemented result carries no error code, so one is supplied here.
        if (self && !r.isSuccess())
            emit self->failed(r.kind() == MethodResult::Kind::NotImplemented ? QStringLiteral("not_implemented")
                                                                             : r.errorInfo().code,
                              r.errorInfo().message);
    });
}

EventSubscription::~EventSubscription() {
    // The messenger may be used only while its lifetime object exists. The handler is removed
    // first, so events still on their way are dropped, and "cancel" then repeats the arguments of
    // "listen".
    if (hasLifetime_ && !lifetime_) return;
    messenger_->setMessageHandler(name_, {});
    MethodChannel(*messenger_, name_).invokeMethod("cancel", arguments_);
}

}  // namespace engine

#include "channels.moc"
