#pragma once
// The learning plans on a real navigator offscreen, laid out right to left: the fake service
// behind the learning-path, progress and revision requests, a session whose signed-in flag the
// test sets, a key-value store in memory, and haptics recorded instead of felt.

#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "tests/app/infrastructure/support.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QTest>

#include <memory>

namespace path_testing {

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;
using navtest::settle;

using testing_support::progressRow;
using testing_support::RecordingHaptics;
using testing_support::TestAuth;

// A plan as the server lists it, without topics. The id is turned into a double because JSON
// numbers are doubles in Qt, exact up to 2^53.
inline QJsonObject planJson(qint64 id, const QString& purpose = QStringLiteral("LEARN"), bool primary = false,
                            const QString& type = QStringLiteral("DEFAULT")) {
    return QJsonObject{{"id", double(id)}, {"name", QStringLiteral("خطة ") + QString::number(id)}, {"purpose", purpose},
                       {"isPrimary", primary}, {"type", type}};
}

class PathTest : public ::testing::Test {
protected:
    // Runs once for the whole suite: the fonts and the theme are process-wide and need no
    // reloading for each test.
    static void SetUpTestSuite() {
        app::test::useBuildDataDir();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }

    void SetUp() override {
        // Comes first so that no service from an earlier test can be found by this one.
        platform::Registry::instance().reset();
        AppTheme::instance().mode = ThemeMode::light;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(480, 800);
        // Without animations a route change is complete once the events are settled, so tests can
        // look at the stack right away.
        root->nav().setAnimationsEnabled(false);
        QList<platform::Page> pages{navtest::page("/main")};
        for (const char* r : {"/auth", "/learning-journey", "/learning-path", "/learning-path/builder", "/quick-learning"})
            pages << navtest::page(QString::fromLatin1(r));
        root->nav().setRoutes(pages);
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        settle();

        auto& r = platform::Registry::instance();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        haptics = std::make_shared<RecordingHaptics>();
        r.put<HapticBackend>(std::static_pointer_cast<HapticBackend>(haptics));
        // The helper gets the bare pointer to the storage, so `kv` has to outlive it. It is
        // declared before `http` and is therefore destroyed after it.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), kv.get());
        auth = std::make_shared<TestAuth>();
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        learning = std::make_shared<LearningService>(
            std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(http)));
        r.put<LearningService>(learning);
        paths = std::make_shared<LearningPathService>(
            std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(http)),
            std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        // Passes the address of the rows, not a copy, so rows a test sets later can still be
        // served.
        testing_support::serveProgress(service, &progressRows);
    }

    void TearDown() override {
        // The screens go while their services are still registered, and settling lets pending
        // deletions run before the registry is emptied.
        root.reset();
        settle();
        platform::Registry::instance().reset();
        // A controller's request still on its way keeps the controller and these services alive:
        // let it end here, not while the process exits.
        const bool ended = FakeService::waitUntil([&] {
            // Qt makes each reply a child of its network manager, so this finds the requests still
            // open. With no replies the condition holds at once.
            const auto replies = http->network()->findChildren<QNetworkReply*>();
            return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); });
        });
        // Records the failure without leaving TearDown, so the clean-up below still runs.
        if (!ended) ADD_FAILURE() << "a request outlived its screen";
        settle();
        AppTheme::instance().mode = ThemeMode::light;
    }

    platform::Nav& nav() { return root->nav(); }
    platform::Route top() const { return root->nav().stack().back(); }
    QStringList routeNames() const {
        QStringList names;
        for (const auto& r : root->nav().stack()) names << r.name;
        return names;
    }
    // Searches everything under the navigator's root at any depth, and gives null when nothing of
    // the type is there; tests use that to check that a sheet is absent.
    template <typename T>
    T* find(const QString& name = {}) const { return root->findChild<T*>(name); }
    // The messages of the snack bars shown or waiting, each closed once read.
    QStringList snackMessages() {
        QStringList out;
        settle();
        // Closing a bar lets the next one waiting come up, and settling in between makes the loop
        // see that one instead of the bar just read. It ends when none is left.
        while (QWidget* bar = root->nav().currentSnackBar()) {
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            root->nav().closeSnackBar();
            settle();
        }
        return out;
    }
    // Clicks the middle of the widget and settles. A null widget fails the test but ends just this
    // helper, so the caller goes on; assert in the test first where the rest depends on it.
    void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }

    // Declared first and so destroyed last: the server outlives the helper and services that talk
    // to it.
    FakeService service;
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<RecordingHaptics> haptics;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<TestAuth> auth;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<LearningPathService> paths;
    QJsonArray progressRows;
};

}  // namespace path_testing
