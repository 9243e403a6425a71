#pragma once
// Learning in groups over the shipped offline seed and Quran text and the fake service: the
// learning service and the search service as start-up makes them, the learner's progress and
// the save endpoints answered from per-test rows, the detail views' verses pinned, and keys sent
// to the focused widget as the window would.

#include "app/data/services/search.service.h"
#include "app/presentation/groups/root_group_detail.screen.h"
#include "app/presentation/groups/root_groups_browse.screen.h"
#include "tests/app/presentation/groups/groups_fixture.h"

#include <QApplication>
#include <QJsonObject>
#include <QJsonArray>
#include <QKeyEvent>
#include <QTest>

namespace groups_testing {

// A topic of the shared index as the service sends it: each root once, counted once.
inline QJsonObject topicJson(int id, const QString& name, const QStringList& roots) {
    QJsonArray rs;
    for (const QString& r : roots) rs.append(QJsonArray{r, r, 1});
    return {{"id", id}, {"topic", name}, {"roots", rs}, {"roots_count", rs.size()}};
}

inline QJsonObject progressRow(const QString& root, double level) { return QJsonObject{{"root", root}, {"level", level}}; }

class GroupLearningTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        r.remove<LearningService>({}, true);
        learning = std::make_shared<LearningService>(learningRepository);
        r.put<LearningService>(learning);
        search = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        r.put<SearchService>(search);
        RootGroupDetailView::setRandomSource([](int) { return 0; });
        service.on("GET", "/v2/progress", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", progressRows}}); });
        service.on("GET", "/v2/progress/history",
                   [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        service.on("POST", "/v2/progress/bulk", [this](const FakeRequest&) {
            if (saveFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        service.on("POST", "/v2/progress/group", [this](const FakeRequest&) {
            if (saveFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
    }
    void TearDown() override {
        if (!IsSkipped()) {
            window.reset();
            // Reads of the offline data still on their worker end before the services go.
            QTest::qWait(400);
            navtest::settle();
            RootGroupDetailView::setRandomSource({});
            platform::Registry::instance().remove<SearchService>({}, true);
        }
        GroupsTest::TearDown();
    }
    // A top-level window of its own, active, so that focus and keys behave as on screen.
    template <typename W>
    W* showAlone(W* widget, QSize size) {
        window.reset(widget);
        widget->resize(size);
        widget->show();
        widget->activateWindow();
        QApplication::setActiveWindow(widget);
        navtest::settle();
        return widget;
    }
    // Sent to the focused widget (the window without one); it bubbles up as a real key does.
    bool key(int k, Qt::KeyboardModifiers mods = {}, quint32 native = 0, const QString& text = {}) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent e(QEvent::KeyPress, k, mods, native, native, 0, text);
        QApplication::sendEvent(to, &e);
        navtest::settle();
        return e.isAccepted();
    }
    void loadProgress() { runTask(learning->fetchProgress()); }
    static RootGroupBrowseEntry titled(const QString& title, QStringList roots, std::optional<DifferenceType> type = DifferenceType::diff) {
        RootGroupBrowseEntry e;
        e.title = title;
        e.roots = std::move(roots);
        if (type) e.groupRef = LearningGroupRef::difference(title, *type);
        return e;
    }
    static RootGroupBrowseEntry pair(QStringList roots, std::optional<qint64> duo = std::nullopt) {
        RootGroupBrowseEntry e;
        e.roots = std::move(roots);
        if (duo) e.groupRef = LearningGroupRef::duo(*duo);
        return e;
    }
    static bool waitFor(const std::function<bool()>& pred, int ms = 8000) { return FakeService::waitUntil(pred, ms); }

    std::shared_ptr<SearchService> search;
    std::unique_ptr<QWidget> window;
    QJsonArray progressRows;
    bool saveFails = false;
};

}  // namespace groups_testing
