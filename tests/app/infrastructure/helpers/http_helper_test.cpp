/*
 * Drives the real HTTP client against a local fake service and checks both sides: what the service
 * received and what the caller got back or caught. The fixture's client reads its tokens from an
 * in-memory storage, and an optional session authority refreshes them through that same client, so
 * a 401 can lead to a refresh, a new stored token and one retry. Tests that need calls to overlap
 * hold the refresh answer back and release it by hand. The last two tests work as a pair, one
 * running the other in a child process to see how it ends.
 */
#include "app/infrastructure/helpers/http_helper.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTcpServer>

using app::HttpHelperImpl;
using app::HttpOptions;
using app::ServerException;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The text a caller gets in place of the server's own message once a refresh has ended the
// session. RefreshOutcomesByStatus compares against it.
const QString kSessionEnded = QStringLiteral("انتهت الجلسة، يرجى تسجيل الدخول مرة أخرى");

// Runs a call that is expected to fail and hands back its exception for inspection. If the call
// succeeds, the failure is recorded and a stand-alone exception with status 0 is returned, so the
// caller's checks still have an object to read. Exceptions of other types pass through.
template <typename T>
ServerException serverError(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ServerException& e) {
        return e;
    }
    ADD_FAILURE() << "no ServerException";
    return ServerException("none", 0);
}

// Member order matters: the client is built from service.port() and a pointer to storage, so both
// are declared before it and outlive it. No session authority is set until a test calls
// installSession.
class HttpHelperTest : public ::testing::Test {
protected:
    HttpHelperTest() : http(app::BuildSettingsObject::local(service.port()), &storage) {}

    // A session whose refresh posts the refresh token and stores the new access token.
    void installSession(std::function<FakeResponse(const FakeRequest&)> refreshAnswer = nullptr) {
        storage.setString("access_token", "old");
        storage.setString("refresh_token", "r1");
        if (!refreshAnswer)
            refreshAnswer = [](const FakeRequest&) {
                return FakeResponse::json(QJsonObject{{"access_token", "new"}});
            };
        // Tests override this answer by registering the same method and path again after
        // installSession, so they depend on the later registration taking effect.
        service.on("POST", "/v2/auth/refresh", refreshAnswer);
        // The authority gets two callbacks: one performs the refresh, the other reports that the
        // session is over. Both capture the fixture, which owns the client holding the authority.
        auto authority = std::make_shared<app::AuthSessionAuthority>(
            [this]() -> QCoro::Task<> {
                HttpOptions o;
                o.headers = {{"Authorization", "Bearer " + storage.getString("refresh_token").value_or("")}};
                // Marks this post as part of the refresh itself, because it goes through the same
                // client whose 401 handling started it.
                o.inRefreshFlow = true;
                auto t = http.post("/v2/auth/refresh", o);
                const QJsonValue answer = co_await std::move(t);
                // Reached only when the post succeeded. A failed or malformed answer throws at the
                // co_await above, so the old access token stays in storage.
                storage.setString("access_token", answer.toObject().value("access_token").toString());
            },
            [this] { ++sessionsEnded; });
        http.setSessionAuthority(authority);
    }
    // Answers 200 to the new token and 401 to anything else.
    void protectedEndpoint(const QString& p) {
        // With the tokens from installSession the first request carries "Bearer old" and gets 401.
        // Only a request sent after the refresh has stored "new" succeeds.
        service.on("GET", p, [](const FakeRequest& r) {
            if (r.header("Authorization") == "Bearer new") return FakeResponse::json(QJsonObject{{"ok", true}});
            return FakeResponse::json(QJsonObject{{"message", "expired token"}}, 401);
        });
    }

    FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http;
    int sessionsEnded = 0;
};

}  // namespace

TEST(HttpPath, EachSegmentIsEncodedSlashIncluded) {
    EXPECT_EQ(app::path({"v2", "root", "a/b", "view"}), "/v2/root/a%2Fb/view");
    // Three dots are an ordinary name and stay as they are, while ? and # are escaped, as they
    // would otherwise start the query or the fragment.
    EXPECT_EQ(app::path({"v2", "root", "...", "x?y#z"}), "/v2/root/.../x%3Fy%23z");
    // Dot segments are resolved by the URL layer and would climb out of the endpoint.
    for (const char* s : {"..", ".", "", ".a", ".n", ". ", ".%", ".\t", ".\xd9\x83"})
        EXPECT_THROW(app::path({"v2", "root", QString::fromUtf8(s), "view"}), app::ParsingException) << s;
    // The refused samples above are the empty segment, a lone dot, and a dot followed by exactly
    // one character; the Arabic letter there is two bytes but one character. Here the dot is
    // followed by two characters or does not come first, so the segment passes.
    for (const char* s : {"..a", ".a.", "a.", "...", ".ab"})
        EXPECT_NO_THROW(app::path({"v2", "root", QString::fromUtf8(s), "view"})) << s;
    EXPECT_EQ(app::path({"v2", "root", QString::fromUtf8("كتب")}), "/v2/root/%D9%83%D8%AA%D8%A8");
    // The percent sign itself becomes %25, so text that looks like an escape is not decoded into
    // something else by the server.
    EXPECT_EQ(app::path({"v2", "note", "1 2%"}), "/v2/note/1%202%25");
}

TEST_F(HttpHelperTest, EncodedSegmentsReachTheServerAsOneSegment) {
    service.on("GET", "*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
    // The slashes inside the segment go out as %2F, so the leading dots are part of a longer name
    // and the request stays below /v2/root.
    runTask(http.get(app::path({"v2", "root", "../auth/login", "view"})));
    runTask(http.get(app::path({"v2", "root", QString::fromUtf8("كتب")}),
                     {.queryParameters = {{"q", QString::fromUtf8("ب&c")}, {"tag", QStringList{"a", "b"}}}}));
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[0].rawPath, "/v2/root/..%2Fauth%2Flogin/view");
    EXPECT_EQ(service.requests()[1].rawPath, "/v2/root/%D9%83%D8%AA%D8%A8");
    const QUrlQuery q = service.requests()[1].query();
    // The & inside the value must be escaped on the wire, or the value would end at the first
    // letter and "c" would become a key of its own. The string list is sent as one tag pair per
    // element.
    EXPECT_EQ(q.queryItemValue("q", QUrl::FullyDecoded), QString::fromUtf8("ب&c"));
    EXPECT_EQ(q.allQueryItemValues("tag"), (QStringList{"a", "b"}));
    // Segments near the refused ones reach the server whole.
    service.clearRequests();
    for (const char* s : {"..a", ".a.", "a.", ".ab", "..."}) {
        runTask(http.get(app::path({"v2", "root", QString::fromLatin1(s), "view"})));
        // back() needs a non-empty list, and the list was cleared before the loop.
        ASSERT_FALSE(service.requests().isEmpty());
        EXPECT_EQ(service.requests().back().rawPath, QStringLiteral("/v2/root/%1/view").arg(QLatin1String(s))) << s;
    }
}

TEST_F(HttpHelperTest, BuildsHeadersAndSendsTheTokenOnlyToTrustedHosts) {
    storage.setString("access_token", "tok");
    // A second service on the same machine differs from the first only by port, which shows that
    // the port is part of what makes a host trusted.
    FakeService other;
    for (FakeService* s : {&service, &other})
        s->on("*", "*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });

    // No Accept, Content-Type or Authorization is passed here, so those seen below were built by
    // the client. The token comes straight from storage, with no session authority installed.
    runTask(http.post("/v2/note", {.body = QJsonObject{{"text", "x"}}, .headers = {{"x-extra", "1"}}}));
    const FakeRequest sent = service.requests().last();
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
    EXPECT_EQ(sent.header("x-extra"), "1");
    EXPECT_EQ(sent.jsonObject().value("text").toString(), "x");

    // A caller's header replaces the built one, whatever its case.
    runTask(http.get("/v2/auth/me", {.headers = {{"authorization", "Bearer mine"}}}));
    EXPECT_EQ(service.requests().last().header("Authorization"), "Bearer mine");

    // Another host never sees the token, even when signed in.
    runTask(http.get("/v1/x", {.host = QStringLiteral("127.0.0.1:%1").arg(other.port())}));
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests().first().hasHeader("Authorization"));

    // A GET carries no body; a raw body goes as it is.
    runTask(http.post("/v2/raw", {.body = QJsonObject{{"ignored", 1}}, .rawBody = QByteArray("a=b")}));
    // When both bodies are given the raw one wins and the JSON one is not sent.
    EXPECT_EQ(service.requests().last().body, "a=b");
}

TEST_F(HttpHelperTest, CallerCredentialHeadersGoOnlyToTrustedHosts) {
    FakeService other;
    for (FakeService* s : {&service, &other})
        s->on("*", "*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });
    // The first four names are credentials in different guises; x-extra is the control that must
    // reach both hosts.
    const QMap<QString, QString> headers = {{"Authorization", "Bearer mine"}, {"Cookie", "sid=1"},
                                            {"X-Api-Key", "k"},            {"X-Refresh-Token", "r"},
                                            {"x-extra", "1"}};
    runTask(http.get("/v1/x", {.headers = headers, .host = QStringLiteral("127.0.0.1:%1").arg(other.port())}));
    runTask(http.get("/v1/x", {.headers = headers}));
    ASSERT_EQ(other.requests().size(), 1);
    ASSERT_EQ(service.requests().size(), 1);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const bool credential = it.key() != "x-extra";
        // For the other host, presence must be the exact opposite of being a credential. This
        // catches a leaked secret and also a client that drops all caller headers.
        EXPECT_EQ(other.requests().first().hasHeader(it.key().toUtf8()), !credential) << it.key().toStdString();
        EXPECT_EQ(service.requests().first().header(it.key().toUtf8()), it.value().toUtf8()) << it.key().toStdString();
    }
}

TEST_F(HttpHelperTest, AnswersAreReadOnlyUpToTheirBound) {
    // The quotes and brackets add four bytes: 904 in all here, under the limit of 1000 used below,
    // and 5004 for /big, over it.
    service.on("GET", "/small", [](const FakeRequest&) { return FakeResponse::text("[\"" + QByteArray(900, 'a') + "\"]"); });
    service.on("GET", "/big", [](const FakeRequest&) { return FakeResponse::text("[\"" + QByteArray(5000, 'a') + "\"]"); });
    service.on("GET", "/huge-error", [](const FakeRequest&) {
        return FakeResponse::text("{\"message\": \"" + QByteArray(3 << 20, 'x') + "\"}", 500);
    });
    EXPECT_NO_THROW(runTask(http.get("/small", {.maxAnswerBytes = 1000})));
    try {
        // Too long a successful answer is an error, not a shortened result, since cut JSON could
        // not be parsed. The message names the limit that was hit.
        runTask(http.get("/big", {.maxAnswerBytes = 1000}));
        ADD_FAILURE() << "no ParsingException";
    } catch (const app::ParsingException& e) {
        EXPECT_TRUE(e.message().contains("1000")) << e.message().toStdString();
    }
    // An error answer keeps its status; its body is cut at the bound.
    const ServerException e = serverError(http.get("/huge-error"));
    EXPECT_EQ(e.statusCode(), 500);
    ASSERT_TRUE(e.body());
    // The body sent is over 3 MiB. The upper check proves it was cut, and the lower one that a
    // useful part was kept and not thrown away whole.
    EXPECT_LE(e.body()->size(), app::kMaxErrorAnswerBytes);
    EXPECT_GT(e.body()->size(), 1000);
}

TEST_F(HttpHelperTest, TrustedHostsGetTheTokenOnlyOverHttpsOrLoopback) {
    app::BuildSettingsObject s;
    s.apiHost = "api.tavrel.example";
    // The loopback entry includes its port, because hosts are compared together with the port.
    s.trustedHosts = {"api.tavrel.example", "127.0.0.1:8080"};
    EXPECT_TRUE(s.mayReceiveToken(QUrl("https://api.tavrel.example/v2/x")));
    EXPECT_FALSE(s.mayReceiveToken(QUrl("http://api.tavrel.example/v2/x")));
    EXPECT_FALSE(s.mayReceiveToken(QUrl("https://evil.example/v2/x")));
    // A host that merely begins with the trusted name must fail, so a prefix comparison would not
    // do.
    EXPECT_FALSE(s.mayReceiveToken(QUrl("https://api.tavrel.example.evil.example/")));
    EXPECT_TRUE(s.mayReceiveToken(QUrl("http://127.0.0.1:8080/v2/x")));
    // The API host needs no listing of its own.
    s.trustedHosts.clear();
    EXPECT_TRUE(s.mayReceiveToken(QUrl("https://api.tavrel.example/v2/x")));
    // The host and scheme form: a null host with https is accepted, in line with calls that name
    // no host and go to the API host.
    EXPECT_TRUE(s.mayReceiveToken(QString(), "https"));
    // Being loopback is not enough by itself. It only lifts the need for https, and with the list
    // cleared this address is neither listed nor the API host.
    EXPECT_FALSE(s.mayReceiveToken(QUrl("http://127.0.0.1:8081/v2/x")));
}

TEST_F(HttpHelperTest, TwoConcurrent401sShareOneRefreshAndRetryWithTheNewToken) {
    installSession();
    protectedEndpoint("/v2/a");
    protectedEndpoint("/v2/b");
    // Hold the refresh until both requests have met their 401.
    QPointer<FakeExchange> refresh;
    // Replaces the immediate answer that installSession registered, so the refresh stays open as
    // long as the test wants.
    service.onDeferred("POST", "/v2/auth/refresh", [&](FakeExchange* e) { refresh = e; });
    // QCoro tasks start running when called, so both requests are under way before either is
    // awaited.
    auto a = http.get("/v2/a");
    auto b = http.get("/v2/b");
    // The counts rise when the service receives a request, which can be before the client has
    // handled the 401 sent back. That is why a short extra turn of the event loop follows.
    ASSERT_TRUE(FakeService::waitUntil([&] { return refresh && service.count("GET", "/v2/b") == 1 &&
                                                     service.count("GET", "/v2/a") == 1; }));
    // Let b's 401 arrive too, then answer the refresh.
    FakeService::waitUntil([] { return false; }, 50);
    refresh->respond(FakeResponse::json(QJsonObject{{"access_token", "new"}}));
    EXPECT_TRUE(runTask(std::move(a)).toObject().value("ok").toBool());
    EXPECT_TRUE(runTask(std::move(b)).toObject().value("ok").toBool());
    // A client that refreshed once per 401 would show 2 here.
    EXPECT_EQ(service.count("POST", "/v2/auth/refresh"), 1);
    EXPECT_EQ(service.requests("POST", "/v2/auth/refresh").first().header("Authorization"), "Bearer r1");
    for (const QString p : {"/v2/a", "/v2/b"}) {
        const auto sent = service.requests("GET", p);
        // Two sends for each path: the one refused with the old token and the single retry with
        // the new one.
        ASSERT_EQ(sent.size(), 2) << p.toStdString();
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer old");
        EXPECT_EQ(sent[1].header("Authorization"), "Bearer new");
    }
    EXPECT_EQ(sessionsEnded, 0);
}

TEST_F(HttpHelperTest, ARetryAnswered401AgainFailsWithTheServersMessage) {
    installSession();
    // The handler ignores the token, so the retry fails as well even though the refresh succeeded.
    service.on("GET", "/v2/a", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "still no"}}, 401);
    });
    const ServerException e = serverError(http.get("/v2/a"));
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(e.message(), "still no");
    // Exactly one retry. A client that treated the second 401 like the first would go on
    // refreshing and sending for as long as the server refused.
    EXPECT_EQ(service.count("GET", "/v2/a"), 2);
    EXPECT_EQ(service.count("POST", "/v2/auth/refresh"), 1);
}

TEST_F(HttpHelperTest, NoRefreshForAuthPathsUntrustedHostsOrWithoutToken) {
    installSession();
    FakeService other;
    const auto unauthorized = [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "bad credentials"}}, 401);
    };
    service.on("POST", "/v2/auth/login", unauthorized);
    other.on("GET", "/v1/x", unauthorized);
    // The old access token is stored and the host is trusted, so the path alone must keep this 401
    // from starting a refresh. The user sees the server's reason, not a message about an ended
    // session.
    EXPECT_EQ(serverError(http.post("/v2/auth/login", {.body = QJsonObject{{"password", "p"}}})).message(),
              "bad credentials");
    EXPECT_EQ(serverError(http.get("/v1/x", {.host = QStringLiteral("127.0.0.1:%1").arg(other.port())})).message(),
              "bad credentials");
    // The refresh token stays in storage. The missing access token alone is enough to rule out a
    // refresh.
    storage.remove("access_token");
    service.on("GET", "/v2/a", unauthorized);
    EXPECT_EQ(serverError(http.get("/v2/a")).statusCode(), 401);
    EXPECT_EQ(service.count("POST", "/v2/auth/refresh"), 0);
}

TEST_F(HttpHelperTest, RefreshOutcomesByStatus) {
    // -1: the refresh answers 200 with a body that is not JSON (a malformed answer).
    const struct {
        // The status the refresh itself answers with, and whether the client must then treat the
        // session as over. A 500 says nothing about the credentials, so the session survives it.
        int refreshStatus;
        bool ends;
    } cases[] = {{500, false}, {-1, true}, {403, true}, {401, true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.refreshStatus);
        // The fixture lives through the whole loop, so the counter and the recorded requests are
        // reset for each row. installSession puts the old tokens back and sets a fresh authority.
        sessionsEnded = 0;
        service.clearRequests();
        if (tc.refreshStatus == -1) {
            // The body cannot be parsed, so the post inside the refresh throws before any token is
            // stored.
            installSession([](const FakeRequest&) { return FakeResponse::text("<html>"); });
        } else {
            installSession([&](const FakeRequest&) {
                return FakeResponse::json(QJsonObject{{"message", "refresh failed"}}, tc.refreshStatus);
            });
        }
        service.on("GET", "/v2/a", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "own 401"}}, 401);
        });
        const ServerException e = serverError(http.get("/v2/a"));
        EXPECT_EQ(e.statusCode(), 401);
        const bool ends = tc.ends;
        // With the 500 row the caller gets the original 401 and its own message. In the other rows
        // that message is replaced by the session text.
        EXPECT_EQ(e.message(), ends ? kSessionEnded : QString("own 401"));
        // Binds only the rows that end the session: there the exception must carry no body. In the
        // 500 row the condition is false either way.
        EXPECT_FALSE(e.body().has_value() && ends);
        EXPECT_EQ(sessionsEnded, ends ? 1 : 0);
        // No retry in any row, since no new token was obtained.
        EXPECT_EQ(service.count("GET", "/v2/a"), 1);
    }
}

TEST_F(HttpHelperTest, AnswersBecomeJsonNullOrExceptions) {
    service.on("GET", "/empty", [](const FakeRequest&) { return FakeResponse::empty(204); });
    service.on("GET", "/html", [](const FakeRequest&) { return FakeResponse::text("<html>hi</html>"); });
    // A bare number is a complete JSON document, so the client must accept more than objects and
    // arrays at the top level.
    service.on("GET", "/scalar", [](const FakeRequest&) { return FakeResponse::text("42", 200, "application/json"); });
    service.on("GET", "/ar", [](const FakeRequest&) {
        // The message sits one level down, under error, and in a key other than the plain message
        // one.
        return FakeResponse::json(QJsonObject{{"error", QJsonObject{{"messageAr", "رسالة"}}}}, 422);
    });
    service.on("GET", "/plain500", [](const FakeRequest&) { return FakeResponse::text("oops", 500); });
    service.on("GET", "/nullmsg", [](const FakeRequest&) {
        // The key is present but null, which must count as no message. The status then serves as
        // the text, as it does for an error body that is not JSON.
        return FakeResponse::json(QJsonObject{{"message", QJsonValue::Null}}, 404);
    });
    EXPECT_TRUE(runTask(http.get("/empty")).isNull());
    EXPECT_EQ(runTask(http.get("/scalar")).toInt(), 42);
    // Status 200 with a body that is not JSON is a parsing error, not a server error, so callers
    // can tell the two apart.
    EXPECT_THROW(runTask(http.get("/html")), app::ParsingException);
    const ServerException ar = serverError(http.get("/ar"));
    EXPECT_EQ(ar.statusCode(), 422);
    EXPECT_EQ(ar.message(), QString::fromUtf8("رسالة"));
    EXPECT_TRUE(ar.body().has_value());
    const ServerException plain = serverError(http.get("/plain500"));
    EXPECT_EQ(plain.message(), "500");
    // The unparsed text is still kept as the body, although the message fell back to the status.
    EXPECT_EQ(plain.body(), QString("oops"));
    EXPECT_EQ(serverError(http.get("/nullmsg")).message(), "404");
}

// The .invalid top-level domain is reserved and never resolves, so the lookup failure does not
// depend on the network the test runs in.
TEST_F(HttpHelperTest, TransportFailuresGiveTheClientsOwnCodes) {
    // A name that cannot be looked up: no internet.
    EXPECT_EQ(serverError(http.get("/v1/x", {.host = "nohost.invalid"})).statusCode(), -1000);
    // A reachable machine with nothing listening: the server is unreachable.
    quint16 closedPort;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, which
        // leaves a port number where a connection should be refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const ServerException e = serverError(http.get("/v1/x", {.host = QStringLiteral("127.0.0.1:%1").arg(closedPort)}));
    EXPECT_EQ(e.statusCode(), -1001);
    EXPECT_EQ(e.message(), QString::fromUtf8("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"));
    // A server that drops the connection mid-answer.
    service.onDeferred("GET", "/drop", [](FakeExchange* x) { x->abort(); });
    // Here the connection was made and then lost, and the client gives the same code as for one
    // that never came about.
    EXPECT_EQ(serverError(http.get("/drop")).statusCode(), -1001);
}

TEST_F(HttpHelperTest, LogsMaskCredentialsAndHideAuthBodies) {
    installSession();
    // The answer is 158 characters long, 150 of them the padding, so the cut at 100 below can be
    // seen.
    service.on("*", "*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"k", QString(150, 'x')}}); });
    // Must exist before the calls, as it is what collects their log lines.
    app::AppLog::Capture log;
    runTask(http.post("/v2/note", {.body = QJsonObject{{"text", "visible"}},
                                   .headers = {{"x-auth-token", "s3cret1"}, {"Cookie", "sid=s3cret2"},
                                               {"X-Client-Secret", "s3cret3"}}}));
    runTask(http.post("/v2/auth/login", {.body = QJsonObject{{"password", "hunter2"}}}));
    runTask(http.get("/v1/oauth2/token", {.queryParameters = {{"access_token", "s3cret4"}}}));
    const QString all = log.allText();
    // The first two are header values made from the stored tokens; the others were passed in as
    // headers, a query value and a body, so each route into the log is covered.
    for (const char* secret : {"Bearer old", "Bearer r1", "s3cret1", "s3cret2", "s3cret3", "s3cret4", "hunter2"})
        EXPECT_FALSE(all.contains(secret)) << secret;
    EXPECT_TRUE(log.withTag("HttpHelper.post.headers").first().message.contains("Authorization: ***"));
    EXPECT_EQ(log.withTag("HttpHelper.post.body").first().message, R"({"text":"visible"})");
    // The answer is logged as its first 100 characters, but not for the auth path.
    const auto responses = log.withTag("HttpHelper.post.response");
    // Two posts were made but only one response is logged, because the login's answer could hold
    // tokens.
    ASSERT_EQ(responses.size(), 1);
    EXPECT_EQ(responses.first().message.size(), 100);
    // The only get went to the oauth2 token path, so that path is treated as an auth path too.
    EXPECT_TRUE(log.withTag("HttpHelper.get.response").isEmpty());
    EXPECT_EQ(log.withTag("HttpHelper.post.body").size(), 1);  // none for the login
    // The address is still logged, host included, although the token in its query must not appear.
    EXPECT_TRUE(log.withTag("HttpHelper.get").first().message.contains("127.0.0.1"));
}

TEST_F(HttpHelperTest, DownloadFileReturnsBytesAndRefreshesOnce) {
    installSession();
    service.on("GET", "/files/a.bin", [](const FakeRequest& r) {
        if (r.header("Authorization") != "Bearer new") return FakeResponse::json(QJsonObject{}, 401);
        // The length is given because the data begins with a zero byte, and a plain C string would
        // end there and be empty.
        return FakeResponse::text(QByteArray("\x00\x01\x02", 3), 200, "application/octet-stream");
    });
    app::AppLog::Capture log;
    EXPECT_EQ(runTask(http.downloadFile("/files/a.bin")), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(service.count("POST", "/v2/auth/refresh"), 1);
    // last() takes the entry of the final attempt, as this download was first refused with 401 and
    // then sent again.
    EXPECT_EQ(log.withTag("HttpHelper.downloadFile.response").last().message, "Received 3 bytes.");
    service.on("GET", "/files/missing", [](const FakeRequest&) { return FakeResponse::text("nope", 404); });
    EXPECT_EQ(serverError(http.downloadFile("/files/missing")).statusCode(), 404);
}

TEST_F(HttpHelperTest, TryRefreshTokenJoinsOrStartsOneRefresh) {
    // Without an authority the answer is a plain false, not an exception.
    EXPECT_FALSE(runTask(http.tryRefreshToken()));  // no session authority yet
    installSession();
    QPointer<FakeExchange> held;
    service.onDeferred("POST", "/v2/auth/refresh", [&](FakeExchange* e) { held = e; });
    // Both calls start before the refresh has been answered, so the second has to join the first
    // one's refresh. Started after the answer, it could rightly begin a new one.
    auto first = http.tryRefreshToken();
    auto second = http.tryRefreshToken();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isNull(); }));
    held->respond(FakeResponse::json(QJsonObject{{"access_token", "new"}}));
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    EXPECT_EQ(service.count("POST", "/v2/auth/refresh"), 1);
    // The client reports the token that the refresh callback wrote to storage.
    EXPECT_EQ(http.token(), QString("new"));
}

// The child: started by the test below. A request is on its way when the process ends, and the
// coroutine waiting for it holds the client, as a service's refresh still running at a quit does.
TEST(HttpHelperChild, EndsWithARequestOnItsWay) {
    // The variable is set only for the child process, so an ordinary run of the suite skips this
    // test and is not left with a pending request.
    if (!qEnvironmentVariableIsSet("TAVREL_HTTP_CHILD")) GTEST_SKIP() << "child process only";
    testing_support::exitThreeIfANetworkThreadOutlivesTheApplication();
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    // Neither answers nor keeps the exchange, so the request stays open until the process ends.
    service.onDeferred("GET", "/held", [](FakeExchange*) {});
    auto http = std::make_shared<HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), &storage);
    // The client is a by-value parameter, which is copied into the coroutine frame and so lives as
    // long as the wait does.
    auto waiting = [](std::shared_ptr<HttpHelperImpl> client) -> QCoro::Task<> {
        auto get = client->get(QStringLiteral("/held"));
        co_await std::move(get);
    };
    // The returned task is dropped on purpose. A QCoro coroutine goes on running without it.
    waiting(http);
    // Gives up the test's own reference, leaving the suspended coroutine as the one that holds the
    // client.
    http.reset();
    // Makes sure the request has really reached the service before the test returns; otherwise the
    // process might end with nothing on its way.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/held") == 1; }));
}

TEST(HttpHelper, AProcessEndingWithARequestOnItsWayLeavesNoNetworkThreadRunning) {
    // The name has to match the suite and test above exactly, and the variable the one checked
    // there. If either is renamed alone, the child no longer runs the case.
    testing_support::expectChildEndsCleanly("TAVREL_HTTP_CHILD", QStringLiteral("HttpHelperChild.EndsWithARequestOnItsWay"));
}
