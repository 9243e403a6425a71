/*
 * These tests run the settings service and its repository through the real HTTP helper against a
 * fake server. They check how status codes and failures turn into an update decision, how the
 * offline data version is read from the reply, and that the build's version reaches both the
 * request header and the Windows version resource. A fresh Rest for each case keeps handlers and
 * request counts apart, and runTask drives each coroutine to its end.
 */
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QFile>

#include <tavrel/build_settings.h>
#include "test_dirs.h"

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The members depend on each other in declaration order: the client needs the port of the running
// service and the storage, the repository needs both, and the settings service needs the
// repository. Reordering them would use members before they are built.
struct Rest {
    FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage = std::make_shared<testing_support::MemoryStorageProvider>();
    std::shared_ptr<HttpHelperImpl> http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
    std::shared_ptr<SettingsRepository> repository = std::make_shared<SettingsRepository>(storage, http);
    SettingsService settings{repository};
};

}  // namespace

// The body is the same for every status, so the status code alone must decide. An ordinary server
// error or a refused login must not lock the user behind an update request.
TEST(SettingsUpdateCheckTest, OnlyStatus426MeansUpdateRequired) {
    struct Case { int status; bool required; };
    const Case cases[] = {{426, true}, {200, false}, {204, false}, {500, false}, {401, false}, {403, false}, {404, false}};
    for (const Case& c : cases) {
        Rest r;
        // Replaces the source of the version, so the header check below does not depend on the
        // build.
        r.settings.packageVersion = [] { return std::optional<QString>("3.0.0"); };
        r.service.on("GET", "/v2/check-update", [&](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "x"}}, c.status);
        });
        EXPECT_EQ(runTask(r.settings.isUpdateRequired()), c.required) << c.status;
        // Exactly one request also means that 500 and 401 are not retried here. The assertion has
        // to stop the test on an empty list, since first() may not be called on one.
        ASSERT_EQ(r.service.count("GET", "/v2/check-update"), 1);
        const FakeRequest& sent = r.service.requests().first();
        EXPECT_EQ(sent.header("x-app-version"), "3.0.0");
        EXPECT_EQ(sent.header("x-app-client"), "windows");
    }
}

TEST(SettingsUpdateCheckTest, NoNetworkAnUnreadableAnswerOrNoVersionMeanNoUpdate) {
    {
        Rest r;
        r.service.on("GET", "/v2/check-update", [](const FakeRequest&) { return FakeResponse::text("<html>", 426, "text/html"); });
        EXPECT_TRUE(runTask(r.settings.isUpdateRequired())) << "426 counts whatever its body";
    }
    {
        Rest r;
        // With the server closed the request itself fails, and the service answers false instead
        // of letting the error out.
        r.service.close();
        EXPECT_FALSE(runTask(r.settings.isUpdateRequired()));
    }
    {
        Rest r;
        r.service.on("GET", "/v2/check-update", [](const FakeRequest&) { return FakeResponse::text("not json", 200); });
        EXPECT_FALSE(runTask(r.settings.isUpdateRequired()));
    }
    {
        Rest r;
        // A version source that throws and one that returns nothing are treated alike: the answer
        // is false, and the count of 0 after both calls shows that no request was sent.
        r.settings.packageVersion = []() -> std::optional<QString> { throw std::runtime_error("no package info"); };
        EXPECT_FALSE(runTask(r.settings.isUpdateRequired()));
        r.settings.packageVersion = [] { return std::optional<QString>(); };
        EXPECT_FALSE(runTask(r.settings.isUpdateRequired()));
        EXPECT_EQ(r.service.requests().size(), 0);
    }
}

// Numbers become text without a needless fraction, so 7 gives "7" and 7.5 gives "7.5". A missing,
// null or blank value gives nullopt, and so does a reply whose top level is an array.
TEST(SettingsOfflineDataVersionTest, ReadsTheRootDataVersionAsTrimmedText) {
    struct Case { QByteArray body; std::optional<QString> expected; };
    const Case cases[] = {
        {R"({"root_data_version": "  2026.11.3 \n"})", QString("2026.11.3")},
        {R"({"root_data_version": 7})", QString("7")},
        {R"({"root_data_version": 7.5})", QString("7.5")},
        {R"({"other": 1})", std::nullopt},
        {R"({"root_data_version": null})", std::nullopt},
        {R"({"root_data_version": ""})", std::nullopt},
        {R"({"root_data_version": "   "})", std::nullopt},
        {R"([{"root_data_version": "1"}])", std::nullopt},
    };
    for (const Case& c : cases) {
        Rest r;
        r.service.on("GET", "/v2/offline/data-versions", [&](const FakeRequest&) {
            return FakeResponse::text(c.body, 200, "application/json");
        });
        EXPECT_EQ(runTask(r.repository->fetchOfflineRootDataVersion()), c.expected) << c.body.toStdString();
    }
    // Unlike the update check, this fetch passes the failure on, so a caller can tell a 503 from a
    // reply that names no version.
    Rest failing;
    failing.service.on("GET", "/v2/offline/data-versions", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    EXPECT_THROW(runTask(failing.repository->fetchOfflineRootDataVersion()), ServerException);
}

// Raising the version means changing the literals here together: the name 3.0.0 goes into the
// header, the name and build number form 3.0.0+101, and the resource needs the four numbers
// 3,0,0,101.
TEST(AppVersionTest, OneVersionFeedsTheUpdateCheckAndTheVersionBlock) {
    // The update check sends the version name as the build gives it, with nothing set by hand.
    Rest r;
    r.service.on("GET", "/v2/check-update", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 200); });
    EXPECT_FALSE(runTask(r.settings.isUpdateRequired()));
    ASSERT_EQ(r.service.count("GET", "/v2/check-update"), 1);
    EXPECT_EQ(r.service.requests().first().header("x-app-version"), "3.0.0");
    EXPECT_EQ(QString::fromLatin1(tavrel::build::kAppFullVersion), QStringLiteral("3.0.0+101"));
    EXPECT_EQ(QString::fromLatin1(tavrel::build::kAppBuildNumber), QStringLiteral("101"));

    // The resource script is read from the build folder, so the build has to have generated it
    // before this test runs.
    QFile rc((testdirs::binary() + QStringLiteral("/generated/tavrel/tavrel.rc")));
    ASSERT_TRUE(rc.open(QIODevice::ReadOnly));
    const QByteArray block = rc.readAll();
    EXPECT_TRUE(block.contains("FILEVERSION 3,0,0,101")) << block.constData();
    EXPECT_TRUE(block.contains("PRODUCTVERSION 3,0,0,101"));
    EXPECT_TRUE(block.contains("VALUE \"FileVersion\", \"3.0.0+101\""));
    EXPECT_TRUE(block.contains("VALUE \"ProductVersion\", \"3.0.0+101\""));
    EXPECT_FALSE(block.contains('@')) << "every value was filled in";
}
