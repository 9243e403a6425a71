/*
 * Exercises the value codec, then method and event channels that talk through a MessageHub between
 * its native end and its app end. Two channel objects meet when they use the same name on opposite
 * ends. Answers and events arrive on later turns of the event loop, so the tests capture them in
 * locals and spin the loop until these change. The hub carries the pending traffic, and two tests
 * destroy it early to pin down what happens to a waiting call and to a live subscription.
 */
#include "engine/channels.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDateTime>
#include <QTest>
#include "tests/support/event_loop.h"

using testing_support::spinUntil;

using namespace engine;

namespace {

}  // namespace

TEST(Codec, PlainValuesRoundTrip) {
    // The values probe edges: 1 << 40 does not fit in 32 bits, and the byte array is given its
    // length 2 because a plain C string would end at the leading zero byte.
    const QVariant cases[] = {
        QVariant(), QVariant(true), QVariant(42), QVariant(qint64(1) << 40), QVariant(-1.5),
        QVariant(QStringLiteral("كتب")), QVariant(QByteArray("\x00\xff", 2)),
        QVariant(QVariantList{1, QStringLiteral("a"), QVariantList{}}),
        QVariant(QVariantMap{{"root", QStringLiteral("رحم")}, {"n", 3}, {"inner", QVariantMap{{"x", false}}}}),
    };
    for (const QVariant& v : cases) {
        const auto bytes = encodeValue(v);
        ASSERT_TRUE(bytes) << v.typeName();
        bool ok = false;
        const QVariant back = decodeValue(*bytes, &ok);
        EXPECT_TRUE(ok);
        if (v.typeId() == QMetaType::Int) {
            EXPECT_EQ(back.toLongLong(), v.toLongLong());
        } else if (!v.isValid()) {
            // An invalid variant is a legitimate value: ok is true although the result is invalid,
            // so callers must test the flag and not the variant.
            EXPECT_FALSE(back.isValid());
        } else {
            EXPECT_EQ(back, v) << v.typeName();
        }
    }
}

TEST(Codec, OnlyPlainDataCrosses) {
    QObject object;
    // The last two cases hide the refused value inside a list and a map, so one bad element must
    // make the whole container fail to encode.
    const QVariant refused[] = {
        QVariant(QDateTime::currentDateTimeUtc()), QVariant(QColor(Qt::red)), QVariant::fromValue(&object),
        QVariant(QVariantList{1, QVariant(QColor(Qt::red))}), QVariant(QVariantMap{{"k", QVariant::fromValue(&object)}}),
    };
    for (const QVariant& v : refused) EXPECT_FALSE(encodeValue(v)) << v.typeName();
    // Starts as true so that the check below proves decodeValue cleared it.
    bool ok = true;
    decodeValue(QByteArray("\xff\xff\xff", 3), &ok);
    EXPECT_FALSE(ok);
}

TEST(MethodChannels, CallsReachTheOtherEndAndAnswersComeBack) {
    MessageHub hub;
    MethodChannel native(hub.nativeEnd(), "test/m");
    int calls = 0;
    native.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
        ++calls;
        if (call.method == "echo") {
            reply.success(call.arguments);
            // Only the first answer counts: the echo case still expects its own arguments back.
            reply.success(QStringLiteral("ignored second answer"));
        } else if (call.method == "fail") {
            reply.error("bad", "it failed", QVariantMap{{"n", 1}});
        } else if (call.method == "object") {
            // The handler's answer cannot be encoded, so the caller gets a not_plain_data error
            // instead of waiting without end.
            reply.success(QVariant(QColor(Qt::red)));
        } else {
            reply.notImplemented();
        }
    });
    MethodChannel app(hub.appEnd(), "test/m");

    struct Case { QString method; QVariant args; MethodResult::Kind kind; QVariant value; QString code; };
    const Case cases[] = {
        {"echo", QVariantMap{{"t", QStringLiteral("سلام")}}, MethodResult::Kind::Success, QVariantMap{{"t", QStringLiteral("سلام")}}, {}},
        {"fail", {}, MethodResult::Kind::Error, {}, "bad"},
        {"object", {}, MethodResult::Kind::Error, {}, "not_plain_data"},
        {"unknown", {}, MethodResult::Kind::NotImplemented, {}, {}},
        {"echo", QVariant(QColor(Qt::blue)), MethodResult::Kind::Error, {}, "not_plain_data"},
    };
    for (const Case& c : cases) {
        std::optional<MethodResult> result;
        app.invokeMethod(c.method, c.args, [&](const MethodResult& r) { result = r; });
        // This covers the last case too: its arguments are refused before sending, yet the error
        // still comes on a later turn.
        EXPECT_FALSE(result) << "answers never arrive in the same turn";
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); })) << c.method.toStdString();
        EXPECT_EQ(result->kind(), c.kind) << c.method.toStdString();
        if (c.kind == MethodResult::Kind::Success) {
            EXPECT_EQ(result->value(), c.value);
        }
        if (c.kind == MethodResult::Kind::Error) {
            EXPECT_EQ(result->errorInfo().code, c.code);
        }
    }
    // Of the five cases, echo, fail, object and unknown each reached the handler once. The count
    // is checked before the extra echo below, which would raise it.
    EXPECT_EQ(calls, 4);  // the non-plain call never left the app's end

    // No handler is set under this name, and the call still completes, with NotImplemented.
    MethodChannel nobody(hub.appEnd(), "test/nobody");
    const MethodResult r = QCoro::waitFor(nobody.call("x"));
    EXPECT_EQ(r.kind(), MethodResult::Kind::NotImplemented);
    const MethodResult echoed = QCoro::waitFor(app.call("echo", QVariantList{1, 2}));
    EXPECT_EQ(echoed.value().toList().size(), 2);
}

TEST(MethodChannels, NothingIsDeliveredAfterTheHubIsGone) {
    // Lives outside the hub's scope, so a late callback would still write to a valid variable and
    // be noticed.
    bool answered = false;
    {
        MessageHub hub;
        MethodChannel(hub.nativeEnd(), "c").setMethodCallHandler([](const MethodCall&, MethodReply r) { r.success(1); });
        MethodChannel(hub.appEnd(), "c").invokeMethod("m", {}, [&](const MethodResult&) { answered = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST(EventChannels, EventsArriveInOrderAndCancelStopsThem) {
    MessageHub hub;
    EventChannel channel(hub.nativeEnd(), "test/events");
    std::shared_ptr<EventSink> sink;
    int cancels = 0;
    channel.setStreamHandler([&](const QVariant&, std::shared_ptr<EventSink> s) { sink = std::move(s); },
                             [&](const QVariant&) { ++cancels; });
    // A raw pointer, because deleting the subscription is what cancels the stream. The signal can
    // be connected after construction, since nothing is sent until the sink has arrived.
    auto* subscription = new EventSubscription(hub.appEnd(), "test/events");
    QVariantList seen;
    QObject::connect(subscription, &EventSubscription::event, [&](const QVariant& v) { seen << v; });
    ASSERT_TRUE(spinUntil([&] { return sink != nullptr; }));
    sink->success(QStringLiteral("tavrel://roots/كتب"));
    sink->success(2);
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].toString(), QStringLiteral("tavrel://roots/كتب"));
    EXPECT_EQ(seen[1].toInt(), 2);

    delete subscription;
    ASSERT_TRUE(spinUntil([&] { return cancels == 1; }));
    sink->success(3);  // dropped: the stream was cancelled
    // Gives a wrongly forwarded event its chance to arrive before the size is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2);
}

TEST(EventChannels, ASubscriptionMayOutliveItsHub) {
    auto hub = std::make_unique<MessageHub>();
    auto subscription = std::make_unique<EventSubscription>(hub->appEnd(), "e");
    hub.reset();
    subscription.reset();  // must not touch the dead hub
    SUCCEED();
}
