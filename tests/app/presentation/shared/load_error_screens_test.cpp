// Every screen that loads from the service, opened with the service answering 503 and with it out
// of reach: each shows the app's one error state (the cause, the failure's text, a retry) and
// never its empty text; a retry once the service answers fills it, and a load that succeeded
// with nothing keeps the empty text.

#include "tests/app/presentation/groups/group_learning_fixture.h"

#include "app/data/repositories/learning_path.repository.h"
#include "app/data/repositories/note.repository.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/note.service.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_path/learning_path.binding.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/presentation/learning_path/widgets/topic_picker_sheet.h"
#include "app/presentation/notes/notes.screen.h"
#include "app/presentation/settings/settings.binding.h"
#include "app/presentation/tools/screens/groups_learning_hub.screen.h"
#include "app/presentation/tools/widgets/topic_index_learning_picker_sheet.h"
#include "tests/support/user_input.h"

#include <QPushButton>
#include <QScrollArea>

namespace load_error_testing {

using namespace app;
using groups_testing::GroupLearningTest;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

enum class Down { answers503, unreachable };

struct Endpoint {
    QByteArray method;
    QString path;
};

struct ScreenRow {
    QString name;
    QList<Endpoint> loads;                   // what the screen asks of the service
    std::function<QWidget*()> open;          // opens the screen; the widget to look into
    std::function<void()> serve;             // the service answering again
    std::function<bool(QWidget*)> filled;    // the screen shows what it loaded
    QStringList emptyTexts;                  // the Part's texts for a load that found nothing
};

// Every text a user can read under w: labels and the learning path's painted texts.
QStringList visibleTexts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) out << l->text();
    for (PathText* t : w->findChildren<PathText*>())
        if (t->isVisibleTo(w)) out << t->text();
    return out;
}

// Scrolls every scroll area around w so that w is in view, as a user would before clicking it.
void bringIntoView(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
    navtest::settle();
}

QList<LoadErrorState*> shownErrors(QWidget* w) {
    QList<LoadErrorState*> out;
    for (LoadErrorState* s : w->findChildren<LoadErrorState*>())
        if (s->isVisibleTo(w)) out << s;
    return out;
}

class LoadErrorScreensTest : public GroupLearningTest {
protected:
    void SetUp() override {
        GroupLearningTest::SetUp();
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        if (!r.isRegistered<StorageProvider>()) r.put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        paths = std::make_shared<LearningPathService>(
            std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(httpShared())),
            std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        notes = std::make_shared<NoteService>(std::make_shared<NoteRepository>(http.get()), quranService.get());
        r.put<NoteService>(notes);
        nav->nav().setRoutes({navtest::page("/main"), navtest::page("/auth"), navtest::page("/learning-journey"),
                              navtest::page("/quick-learning"), learningPathPage(), LearningPathBuilderScreen::page(),
                              notesPage(), groupInfoPage(), userGroupsPage()});
        navtest::resultOf(nav->nav().offAll("/main"));
        navtest::settle();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            window.reset();
            for (int i = 0; i < 6 && nav->nav().stack().size() > 1; ++i) {
                nav->nav().pop();
                navtest::settle();
            }
            waitFor([&] { return !paths->isLoading.peek(); }, 3000);
            auto& r = platform::Registry::instance();
            r.remove<NoteService>({}, true);
            r.remove<LearningPathService>({}, true);
            navtest::settle();
        }
        GroupLearningTest::TearDown();
    }

    void goDown(const QList<Endpoint>& loads, Down how) {
        for (const Endpoint& e : loads) {
            if (how == Down::answers503)
                service.on(e.method, e.path, [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
                });
            else
                service.onDeferred(e.method, e.path, [](FakeExchange* x) { x->abort(); });
        }
    }
    QWidget* pushed(const char* route, QSize size) {
        nav->resize(size);
        nav->nav().push(QString::fromLatin1(route));
        navtest::settle();
        return nav.get();
    }
    template <typename W>
    QWidget* alone(W* widget, QSize size) {
        window.reset(widget);
        widget->setLayoutDirection(Qt::RightToLeft);
        widget->resize(size);
        widget->show();
        navtest::settle();
        return widget;
    }

    // Each row starts from services that remember nothing of an earlier answer.
    void freshServices() {
        auto& r = platform::Registry::instance();
        r.remove<LearningPathService>({}, true);
        paths = std::make_shared<LearningPathService>(
            std::make_shared<LearningPathRepository>(std::static_pointer_cast<HttpHelper>(httpShared())),
            std::static_pointer_cast<StorageProvider>(kv));
        r.put<LearningPathService>(paths);
        r.remove<LearningService>({}, true);
        learning = std::make_shared<LearningService>(learningRepository);
        r.put<LearningService>(learning);
    }

    std::vector<ScreenRow> rows() {
        std::vector<ScreenRow> out;
        out.push_back(ScreenRow{
            QStringLiteral("the learning path, signed out"),
            {{"GET", "/v2/learning-paths/defaults"}},
            [this] {
                auth->signOut();
                return pushed("/learning-path", {480, 800});
            },
            [this] {
                service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{
                                                                   {"id", 1}, {"name", "رحلة المنصة"}, {"type", "DEFAULT"}, {"purpose", "LEARN"}}}}});
                });
            },
            [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("pickerList")) != nullptr; },
            {QStringLiteral("لا توجد رحلات منشورة بعد"), QStringLiteral("ستظهر هنا رحلات التعلم فور توفرها")}});
        out.push_back(ScreenRow{
            QStringLiteral("the learning path, signed in"),
            {{"GET", "/v2/me/learning-paths"}, {"GET", "/v2/learning-paths/defaults"}},
            [this] {
                auth->signIn();
                return pushed("/learning-path", {480, 800});
            },
            [this] {
                service.on("GET", "/v2/me/learning-paths",
                           [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
                service.on("GET", "/v2/learning-paths/defaults",
                           [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
            },
            // Loaded and nothing published: the Part's empty text, and no error.
            [](QWidget* w) { return visibleTexts(w).contains(QStringLiteral("لا توجد رحلات منشورة بعد")); },
            {QStringLiteral("لا توجد رحلات منشورة بعد")}});
        out.push_back(ScreenRow{
            QStringLiteral("a new journey's topic column"),
            {{"GET", "/v2/learning-path-options/indexes"}},
            [this] {
                auth->signIn();
                return pushed("/learning-path/builder", {1200, 820});
            },
            [this] {
                service.on("GET", "/v2/learning-path-options/indexes", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}, {"name", "فهرس الموضوعات"}}}}});
                });
                service.on("GET", "/v2/learning-path-options/indexes/*", [](const FakeRequest&) {
                    const QJsonObject prayer{{"id", 501}, {"topic", "الصلاة"}, {"roots_count", 3}, {"type_id", 51}};
                    const QJsonObject worship{{"typeId", 51}, {"type", QJsonObject{{"name", "العبادات"}}}, {"count", 1},
                                              {"topics", QJsonArray{prayer}}};
                    return FakeResponse::json(QJsonObject{{"id", 5}, {"name", "فهرس الموضوعات"}, {"types", QJsonArray{worship}}});
                });
            },
            [](QWidget* w) {
                // The topics are painted rows: the picker's catalogue holds them.
                auto* screen = w->findChild<LearningPathBuilderScreen*>();
                return screen && screen->embeddedPicker() && screen->embeddedPicker()->isVisible() &&
                       screen->embeddedPicker()->catalog().browsableTopics().size() == 1;
            },
            {QStringLiteral("لا توجد مواضيع في هذا الفهرس")}});
        out.push_back(ScreenRow{
            QStringLiteral("notes"),
            {{"GET", "/v2/note"}},
            [this] {
                auth->signIn();
                return pushed("/notes", {480, 800});
            },
            [this] { service.on("GET", "/v2/note", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{}); }); },
            // Loaded and empty: the Part's empty text.
            [](QWidget* w) { return visibleTexts(w).contains(QStringLiteral("لا توجد ملاحظات قرآنية")); },
            {QStringLiteral("لا توجد ملاحظات قرآنية"), QStringLiteral("لا توجد ملاحظات على الجذور")}});
        out.push_back(ScreenRow{
            QStringLiteral("the groups hub's suggestions"),
            {{"GET", "/v2/suggestion"}},
            [this] {
                auth->signIn();
                return alone(new GroupsLearningHubScreen, {480, 900});
            },
            [this] {
                service.on("GET", "/v2/suggestion", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{
                        {"data", QJsonArray{QJsonObject{{"name", "مجموعة"}, {"unlearned_roots", QJsonArray{"كتب", "علم"}}}}}});
                });
            },
            [](QWidget* w) { return !static_cast<GroupsLearningHubScreen*>(w)->suggestionCards().isEmpty(); },
            {QStringLiteral("لا توجد مجموعات مقترحة حالياً")}});
        out.push_back(ScreenRow{
            QStringLiteral("the topic indexes beside the hub"),
            {{"GET", "/v2/topic-index"}},
            [this] {
                auth->signIn();
                return alone(new TopicIndexBrowser([](TopicLearningPickResult) {}, TopicIndexBrowserLayout::columns), {900, 700});
            },
            [this] {
                service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
                    return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 101}, {"name", "فهرس الصلاة"}}}}});
                });
                service.on("GET", "/v2/root-topics/by-index/*", [](const FakeRequest&) {
                    const QJsonObject patience{{"id", 1}, {"topic", "الصبر"}, {"roots", QJsonArray{QJsonArray{"صبر", "صبر", 1}}}, {"roots_count", 1}};
                    return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"id", 101},
                                                                               {"name", "فهرس الصلاة"},
                                                                               {"types", QJsonArray{}},
                                                                               {"topics", QJsonObject{{"count", 1}, {"items", QJsonArray{patience}}}}}}});
                });
            },
            [](QWidget* w) {
                auto* browser = static_cast<TopicIndexBrowser*>(w);
                int rows = 0;
                for (QAbstractButton* b : browser->findChildren<QAbstractButton*>())
                    if (b->objectName().startsWith(QLatin1String("indexRow-")) && b->isVisibleTo(browser)) ++rows;
                return browser->indexesLoaded() && rows == 1;
            },
            {QStringLiteral("لا توجد فهارس مواضيع"), QStringLiteral("اختر فهرسًا لعرض مواضيعه")}});
        out.push_back(ScreenRow{
            QStringLiteral("my groups"),
            {{"GET", "/v2/groups/with-stats"}},
            [this] {
                auth->signIn();
                // The tools tab fetches the groups when it starts; the screen shows what it got.
                runTask(tools->fetchGroups());
                return pushed("/user-groups", {480, 800});
            },
            [this] { serveGroups(QJsonArray{groups_testing::groupJson(1, 77, {QStringLiteral("كتب")})}); },
            [](QWidget* w) { return !w->findChildren<GroupCard*>().isEmpty(); },
            {QStringLiteral("ما من مجموعات حالياََ "), QStringLiteral("لديك 0 مجموعة حالياََ منها 0 على أنها هدف ")}});
        return out;
    }

    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<LearningPathService> paths;
    std::shared_ptr<NoteService> notes;
};

TEST_F(LoadErrorScreensTest, EachScreenShowsTheErrorStateWithARetryAndNeverItsEmptyText) {
    const struct {
        Down how;
        const char* name;
        FailureCause cause;
    } modes[] = {{Down::answers503, "503", FailureCause::service}, {Down::unreachable, "unreachable", FailureCause::unreachable}};
    for (const auto& mode : modes) {
        std::vector<ScreenRow> table = rows();
        for (ScreenRow& row : table) {
            SCOPED_TRACE((row.name + QStringLiteral(" / ") + QString::fromLatin1(mode.name)).toStdString());
            freshServices();
            goDown(row.loads, mode.how);
            QWidget* screen = row.open();
            ASSERT_TRUE(waitFor([&] {
                navtest::settle();
                return !shownErrors(screen).isEmpty();
            }));
            LoadErrorState* error = shownErrors(screen).first();
            EXPECT_EQ(error->cause(), mode.cause);
            EXPECT_FALSE(error->text().isEmpty());
            for (const QString& empty : row.emptyTexts) EXPECT_FALSE(visibleTexts(screen).contains(empty)) << empty.toStdString();
            ASSERT_TRUE(error->retryButton());

            row.serve();
            bringIntoView(error->retryButton());
            // The state shown is the one to press, should the screen have drawn it anew meanwhile.
            ASSERT_FALSE(shownErrors(screen).isEmpty());
            testing_support::userClick(shownErrors(screen).first()->retryButton());
            EXPECT_TRUE(waitFor([&] {
                navtest::settle();
                return shownErrors(screen).isEmpty() && row.filled(screen);
            })) << visibleTexts(screen).join(u'|').toStdString();

            // Back to the start for the next row.
            window.reset();
            while (nav->nav().stack().size() > 1) {
                nav->nav().pop();
                navtest::settle();
            }
            waitFor([&] { return !paths->isLoading.peek(); }, 3000);
            navtest::settle();
        }
    }
}

}  // namespace load_error_testing
