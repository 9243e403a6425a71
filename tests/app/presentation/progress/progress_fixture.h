/*
 * Builds a fresh app around each test and takes it apart in an order that loads still running can
 * survive. SetUp shows the navigator, lets the base fixture prepare its databases and fake
 * service, then wires the services by hand and puts them in the global registry. The fake answers
 * are read from the fixture's fields at the time of a request, so a test fills those fields before
 * it mounts the card that asks. The helpers change state or send input, and most then let the
 * event loop settle. TearDown removes the widgets, waits for the loads, clears the registry and
 * hands over to the base fixture last.
 */
#pragma once

#include <QThreadPool>
// The progress cards on a real navigator offscreen, right to left, over the shipped databases
// and the fake service: the learning, learning-path and roots services wired as start-up wires
// them, the root index controller, the tools controller and the group service, and a session whose
// signed-in flag the test sets.

#include "app/data/repositories/learning.repository.h"
#include "app/data/repositories/learning_path.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/data/services/group.service.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/app/infrastructure/support.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace progress_testing {

using namespace app;
using navtest::settle;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// Wraps an object owned elsewhere for constructors that take a shared_ptr: the deleter does
// nothing, so dropping the last copy frees nothing. The object must outlive each use of the
// copies; http and roots come from the base fixture, whose members go after this class's own.
template <typename T>
std::shared_ptr<T> borrowed(T* p) {
    return std::shared_ptr<T>(p, [](T*) {});
}

// The time is sent in UTC, so the calendar day in the text can differ from the local one: 00:30 at
// two hours ahead of UTC becomes 22:30 on the day before.
inline QJsonObject historyRow(qint64 id, const QString& root, double level, const QDateTime& at) {
    return QJsonObject{{"id", double(id)}, {"level", level}, {"root", QJsonObject{{"root", root}}},
                       {"learned_at", at.toUTC().toString(Qt::ISODate)}};
}

inline QJsonObject groupJson(const QString& name, bool system, qint64 roots, qint64 progress, const QString& icon = {}) {
    QJsonObject o{{"name", name}, {"is_system", system}, {"roots_count", double(roots)},
                  {"user_progress_count", double(progress)}, {"roots", QJsonArray{}}};
    // Without an icon the key is left out altogether instead of being sent as an empty text.
    if (!icon.isEmpty()) o.insert("icon", icon);
    return o;
}

class ProgressTest : public roots_testing::RootsTest {
protected:
    // A static function of the same name hides the base's, and the test framework calls only this
    // one, so the base's set-up must be called by hand.
    static void SetUpTestSuite() {
        roots_testing::RootsTest::SetUpTestSuite();
        app::test::useBuildDataDir();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }

    void SetUp() override {
        // The registry and the theme are global and outlive a test, so each test starts by putting
        // them back to a known state.
        platform::Registry::instance().reset();
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(900, 900);
        // Without page animations a route change is finished once the event loop has settled.
        root->nav().setAnimationsEnabled(false);
        QList<platform::Page> pages{navtest::page("/main")};
        for (const char* r : {"/levels-roadmap", "/group-info", "/learning-path", "/learning-journey", "/auth"})
            pages << navtest::page(QString::fromLatin1(r));
        // The routes must be known before the first navigation below asks for "/main".
        root->nav().setRoutes(pages);
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        settle();

        RootsTest::SetUp();
        // A skip in the base's SetUp returns only from that function. Without this check the
        // wiring would go on with a base that is not ready.
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        auth = std::make_shared<testing_support::TestAuth>();
        r.put<AuthService>(std::static_pointer_cast<AuthService>(auth));
        // The repositories share the base fixture's HTTP helper without owning it.
        std::shared_ptr<HttpHelper> rest = borrowed<HttpHelper>(http.get());
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(rest));
        r.put<LearningService>(learning);
        paths = std::make_shared<LearningPathService>(std::make_shared<LearningPathRepository>(rest),
                                                      std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        r.put<RootsRepository>(borrowed(roots.get()));
        search = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        r.put<SearchService>(search);
        quranService = std::make_shared<QuranService>(quran.get());
        topics = std::make_unique<TopicRepository>(http.get());
        indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
        r.put<RootIndexService>(indexService);
        // The controller gets the same service objects that the registry holds, so a change made
        // through the fixture's members reaches the widgets as well.
        index = std::make_shared<RootIndexController>(indexService, quranService, learning, nullptr, auth);
        r.put<RootIndexController>(index);
        tools = std::make_shared<ToolsController>(nullptr, auth);
        r.put<ToolsController>(tools);
        // The user's groups, which the tests set themselves: no repository, nothing fetched.
        groupService = std::make_shared<GroupService>(nullptr, nullptr);
        groupService->followSession(auth);
        r.put<GroupService>(groupService);

        // The handler reads progressRows on each request, so rows added after SetUp are still
        // sent.
        service.on("GET", "/v2/progress", [this](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", progressRows}});
        });
        service.on("GET", "/v2/progress/history", [this](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", historyRows}, {"meta", QJsonObject{{"total", historyRows.size()}}}});
        });
        // Counts the requests and keeps the latest body, so that a test can check both how often
        // and what the card asked.
        service.on("POST", "/v2/root/occurrences-aggregation", [this](const FakeRequest& req) {
            ++heatmapRequests;
            heatmapBody = req.json().toObject();
            return FakeResponse::json(heatmapAnswer);
        });
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        });
    }

    void TearDown() override {
        // The widgets go first, while the services they listen to are still alive.
        root.reset();
        settle();
        // The root index's own loads read this test's repositories: they end before the test does.
        if (index) {
            // The controller is null when the set-up was skipped, because TearDown runs even then.
            RootIndexController* c = index.get();
            // Waits until the index list is loaded, no index data is on its way, and the data has
            // arrived, failed or was never needed because no index is open. After ten seconds the
            // teardown goes on regardless.
            testing_support::FakeService::waitUntil([c] {
                return c->topicIndexesLoaded.peek() && !c->topicIndexDataLoading.peek() &&
                       (c->topicIndexDataLoaded.peek() || c->topicIndexDataFailed.peek() || !c->openTopicIndex.peek());
            }, 10000);
            settle();
        }
        // Loads still on the database workers come back before the services they answer go.
        for (int i = 0; i < 100; ++i) {
            // A finished worker may queue a result whose handling starts new work, so waiting and
            // event handling take turns. At least five passes run before an idle pool is believed,
            // and at most a hundred.
            QThreadPool::globalInstance()->waitForDone(20);
            QCoreApplication::processEvents();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0 && i > 3) break;
        }
        platform::Registry::instance().reset();
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        RootsTest::TearDown();
    }

    // Puts a widget on the navigator's current screen, laid out at a width.
    template <typename W>
    W* mount(W* w, int width = 600) {
        // The root takes ownership, so a test need not delete the widget. A change of parent hides
        // a widget, hence the show() below.
        w->setParent(root.get());
        w->setLayoutDirection(Qt::RightToLeft);
        w->resize(width, w->sizeHint().height());
        w->show();
        settle();
        return w;
    }
    // Replaces the whole progress list in the learning service directly, without a request; roots
    // left out of rows lose their level.
    void setProgress(const QList<std::pair<QString, double>>& rows) {
        QList<ProgressLevel> list;
        // Inside this loop root is the word, not the navigator member of the same name.
        for (const auto& [root, level] : rows) {
            ProgressLevel p;
            p.root = root;
            p.level = level;
            list.append(p);
        }
        learning->progress = list;
    }
    // Signing out makes the root index load its indexes again; that load ends (on the database
    // workers too) before the test goes on, so that it never resumes into the next test.
    void signOut() {
        // The count is taken before signing out, so that the wait below sees the new request and
        // not one made at start-up.
        const int before = service.count("GET", "/v2/topic-index");
        auth->signOut();
        FakeService::waitUntil([&] { return service.count("GET", "/v2/topic-index") > before; }, 5000);
        RootIndexController* c = index.get();
        FakeService::waitUntil([c] { return c->topicIndexesLoaded.peek() && !c->topicIndexDataLoading.peek(); }, 5000);
        // At least 200 ms of further turns for what the database workers still send back.
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(20);
            settle();
        }
    }
    // Lists the stack from the bottom up: the first name is the page that was opened first.
    QStringList routeNames() const {
        QStringList names;
        for (const auto& r : root->nav().stack()) names << r.name;
        return names;
    }
    // A null point means the centre. QPoint(0, 0) is null too, so the top left corner itself
    // cannot be clicked this way.
    void click(QWidget* w, QPoint at = {}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        settle();
    }

    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<testing_support::TestAuth> auth;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<LearningPathService> paths;
    std::shared_ptr<SearchService> search;
    std::shared_ptr<QuranService> quranService;
    // Declared before indexService, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the service goes first.
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<RootIndexService> indexService;
    std::shared_ptr<RootIndexController> index;
    std::shared_ptr<ToolsController> tools;
    std::shared_ptr<GroupService> groupService;
    QJsonArray progressRows;
    QJsonArray historyRows;
    // Sent as the whole body, without a "data" wrapper; the default is an empty list of counts.
    QJsonValue heatmapAnswer = QJsonArray{};
    QJsonObject heatmapBody;
    int heatmapRequests = 0;
};

// Changes the time zone of the whole process while it lives, so it must be created before the
// local times that depend on it.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied, because the pointer from getenv may no longer hold once the
        // variable is set.
        if (const char* old = std::getenv("TZ")) previous_ = QByteArray(old);
        qputenv("TZ", tz);
        // Makes the C library read the variable again; a changed TZ alone may go unnoticed.
        tzset();
    }
    ~ScopedTimeZone() {
        // A variable that was not set is removed again, which is not the same as leaving it empty.
        if (previous_) qputenv("TZ", *previous_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> previous_;
};

}  // namespace progress_testing
