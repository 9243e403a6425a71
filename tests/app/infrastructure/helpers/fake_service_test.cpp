// The fake service itself: requests are recorded as sent and replies arrive whole or streamed.
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

TEST(FakeServiceTest, RecordsRequestsAndAnswersByPath) {
    FakeService service;
    service.on("POST", "/v2/events", [](const FakeRequest& r) {
        return FakeResponse::json(QJsonObject{{"echo", r.jsonObject().value("eventName")}}, 201);
    });
    QNetworkAccessManager nam;
    // The handler is registered for the path alone, so the query must not take part in the match.
    // It carries %D8%A8, the UTF-8 bytes of one Arabic letter, to tell the raw form from the
    // decoded one below.
    QNetworkRequest request(service.url("/v2/events?a=1&b=%D8%A8"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("X-Test", "yes");
    QNetworkReply* reply = nam.post(request, QByteArray(R"({"eventName":"screen_view"})"));
    // The reply advances only while the event loop turns. The ASSERT stops the test here, so an
    // unfinished reply is never read.
    ASSERT_TRUE(FakeService::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(QJsonDocument::fromJson(reply->readAll()).object().value("echo").toString(), "screen_view");
    reply->deleteLater();

    // An ASSERT, because first() on an empty list is undefined.
    ASSERT_EQ(service.count("POST", "/v2/events"), 1);
    const FakeRequest r = service.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.rawPath, "/v2/events");
    EXPECT_EQ(r.rawQuery, "a=1&b=%D8%A8");
    EXPECT_EQ(r.query().queryItemValue("b", QUrl::FullyDecoded), QString::fromUtf8("ب"));
    // The lookup is in lower case though the header was set as X-Test: header names compare
    // without regard to case.
    EXPECT_EQ(r.header("x-test"), "yes");
    EXPECT_EQ(r.body, R"({"eventName":"screen_view"})");

    // Unknown paths get 404.
    QNetworkReply* missing = nam.get(QNetworkRequest(service.url("/nope")));
    ASSERT_TRUE(FakeService::waitUntil([&] { return missing->isFinished(); }));
    EXPECT_EQ(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    missing->deleteLater();
}

TEST(FakeServiceTest, ArabicPathsMatchTheirEncodedForm) {
    FakeService service;
    // Registered in decoded form while the client asks in percent-encoded form, so the service has
    // to bring both to one form before matching.
    service.on("GET", QString::fromUtf8("/v2/root/كتب"), [](const FakeRequest&) { return FakeResponse::empty(204); });
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(service.url("/v2/root/%D9%83%D8%AA%D8%A8")));
    ASSERT_TRUE(FakeService::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    EXPECT_EQ(service.requests().first().path(), QString::fromUtf8("/v2/root/كتب"));
    reply->deleteLater();
}

TEST(FakeServiceTest, DeferredExchangesStreamInChunks) {
    FakeService service;
    QPointer<FakeExchange> held;
    // The handler only keeps the exchange and answers nothing, which leaves the test to choose
    // when each part is sent. The QPointer turns null if the exchange is deleted.
    service.onDeferred("GET", "/stream", [&](FakeExchange* e) { held = e; });
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(service.url("/stream")));
    QByteArray got;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { got += reply->readAll(); });
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isNull(); }));
    held->writeHead(200, {{"Content-Type", "text/event-stream"}});
    held->write("data: a\n\n");
    // The first chunk must arrive alone before the second is written. Without this wait, a service
    // that held everything until finish() would pass too.
    ASSERT_TRUE(FakeService::waitUntil([&] { return got == "data: a\n\n"; }));
    held->write("data: b\n\n");
    held->finish();
    ASSERT_TRUE(FakeService::waitUntil([&] { return reply->isFinished(); }));
    // Takes what no readyRead has drained. readAll() consumes, so bytes already in got are not
    // added twice.
    got += reply->readAll();
    EXPECT_EQ(got, "data: a\n\ndata: b\n\n");
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
}

TEST(FakeServiceTest, KeepAliveConnectionsCarryManyRequests) {
    FakeService service;
    int n = 0;
    // The body is the running count, so reply i reads as i only if each earlier request reached
    // the handler exactly once.
    service.on("GET", "/n", [&](const FakeRequest&) { return FakeResponse::json(++n); });
    // One manager serves the whole loop, since Qt can reuse a connection only within the same
    // manager.
    QNetworkAccessManager nam;
    for (int i = 1; i <= 3; ++i) {
        QNetworkReply* reply = nam.get(QNetworkRequest(service.url("/n")));
        ASSERT_TRUE(FakeService::waitUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->readAll(), QByteArray::number(i));
        reply->deleteLater();
    }
}
