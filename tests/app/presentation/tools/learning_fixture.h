/*
 * Backs launcher tests with a fake learning backend whose answers come from plain JSON members.
 * The handlers capture the fixture and read those members on each request, so rows can be filled
 * before open() or changed between two fetches. SetUp builds the service on the fake transport and
 * registers it before a test creates a screen. open() returns once the screen's fetches have
 * ended, and TearDown deletes the screen before the fixture lets go of the service.
 */
#pragma once
// The learning launcher over the fake service: the learning service's pairs, photos, difference
// groups and progress served from per-test rows, and the routes the cards open.

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/presentation/tools/screens/learning.screen.h"
#include "tests/app/presentation/tools/tools_fixture.h"

#include <QTest>

namespace tools_testing {

// Root ids are derived from the pair id so that they stay distinct between pairs: pair 2 gets
// roots 20 and 21.
inline QJsonObject pair(qint64 id, const QString& a, const QString& b, bool learned = false) {
    return QJsonObject{{"id", id}, {"first_root", QJsonObject{{"id", id * 10}, {"root", a}}},
                       {"second_root", QJsonObject{{"id", id * 10 + 1}, {"root", b}}}, {"learned", learned}};
}
// Every root gets the same root_id and no items, so tests can tell roots apart only by their text.
inline QJsonObject differenceGroup(const QString& domain, const QStringList& roots, bool learned = false) {
    QJsonArray entries;
    for (const QString& r : roots) entries.append(QJsonObject{{"root_id", 1}, {"root", r}, {"items", QJsonArray{}}});
    return QJsonObject{{"Common_semantic_domain", domain}, {"learned", learned}, {"roots", entries}};
}
inline QJsonObject photo(const QString& word, const QString& root, const QString& url = {}, int ayah = 0) {
    return QJsonObject{{"word", word}, {"root", root}, {"photo", url}, {"ayah", ayah}, {"description", "معنى " + word}};
}

class LearningTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The empty deleter leaves ownership with http. The repository shares this pointer, so
        // neither may be used once http is gone.
        sharedHttp = std::shared_ptr<HttpHelper>(http.get(), [](HttpHelper*) {});
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(sharedHttp));
        platform::Registry::instance().put<LearningService>(learning);
        root->nav().setRoutes({navtest::page("/main"), navtest::page("/learning-journey"), navtest::page("/quick-learning"),
                               navtest::page("/practice-hub")});
        SetUpHandlers();
    }
    // The learning endpoints answered from the rows (again after a test held them).
    void SetUpHandlers() {
        service.on("GET", "/v2/duo", [this](const FakeRequest&) {
            QJsonObject body{{"data", pairRows}};
            // Without pairTotal the body has no meta at all, which differs from sending a total of
            // 0.
            if (pairTotal) body.insert("meta", QJsonObject{{"total", *pairTotal}});
            return FakeResponse::json(body);
        });
        service.on("GET", "/v2/root-photo", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", photoRows}}); });
        service.on("GET", "/v2/difference", [this](const FakeRequest& r) {
            // A type with no rows reads as an undefined value, and toArray() turns that into an
            // empty list, so the answer is still a success.
            const QString type = r.query().queryItemValue("type");
            return FakeResponse::json(QJsonObject{{"data", differenceRows.value(type).toArray()}});
        });
        service.on("GET", "/v2/progress", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", progressRows}}); });
        service.on("POST", "/v2/progress/bulk", [this](const FakeRequest&) {
            if (bulkFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        service.on("GET", "/v2/progress/history", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
    }
    void TearDown() override {
        closeScreen();
        learning.reset();
        ToolsTest::TearDown();
    }
    // The request count is checked as well as idle(), because idle() is also true before the first
    // fetch has begun. The count covers the whole test, so after a second open() it proves nothing
    // about the new screen.
    LearningScreen& open(QSize size = {480, 900}) {
        root->resize(size);
        screen = new LearningScreen(56);
        screen->resize(size);
        screen->show();
        // The fetches start after the first frame.
        EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/duo") > 0 && idle(); }));
        navtest::settle();
        return *screen;
    }
    // Calling this twice is harmless: the QPointer is null after the first delete, and deleting
    // null does nothing.
    void closeScreen() {
        delete screen.data();
        navtest::settle();
    }
    bool idle() const {
        if (!learning) return true;
        if (screen && screen->isLoadingProgress()) return false;
        for (DifferenceType t : kDifferenceTypes)
            if (learning->isLoadingDifferenceOf(t).peek()) return false;
        return !learning->isLoadingDuos.peek() && !learning->isLoadingRootPhotos.peek();
    }
    QWidget* sheet() const { return root->findChild<QWidget*>("learningJourneyScopeSheet"); }
    // A missing widget fails the test, but ASSERT_TRUE returns only from this helper, so the
    // caller carries on.
    void tapNamed(const char* name) {
        navtest::settle();
        auto* w = root->findChild<QWidget*>(name);
        ASSERT_TRUE(w) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        navtest::settle();
    }
    platform::Route top() const { return root->nav().stack().back(); }

    std::shared_ptr<HttpHelper> sharedHttp;
    std::shared_ptr<LearningService> learning;
    QPointer<LearningScreen> screen;
    QJsonArray pairRows, photoRows, progressRows;
    std::optional<int> pairTotal;
    QJsonObject differenceRows;  // wire type to rows
    bool bulkFails = false;
};

}  // namespace tools_testing
