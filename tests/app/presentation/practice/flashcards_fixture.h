/*
 * Extends the roots fixture with the learning and group services and with answers for the
 * endpoints a session calls. The answers read the fixture's flags and rows when a request comes
 * in, so a test can change them between sessions or before a retry. start() makes a controller,
 * runs its onInit and waits for the deck, after which the small helpers read the cards and the
 * requests received. TearDown lets running look-ups end, closes the controllers and only then
 * removes the services they use.
 */
#pragma once
// A flashcards session over the shipped offline seed and Quran text, with the fake service
// behind progress, groups and the root look-ups of roots the seed does not hold.

#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/presentation/practice/flashcards/flashcards.controller.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace flashcards_testing {

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// Roots that the shipped seed does not hold, so that their look-ups reach the fake service.
inline QStringList unknownRoots(int n) {
    static const QStringList all = {QStringLiteral("ظظظ"), QStringLiteral("غغغ"), QStringLiteral("ثثث"),
                                    QStringLiteral("ذذذ"), QStringLiteral("ضضض"), QStringLiteral("خخخ"),
                                    QStringLiteral("ححح"), QStringLiteral("ججج")};
    // The list has eight roots without repeats; a larger n gives just those eight.
    return all.mid(0, n);
}

class FlashcardsTest : public roots_testing::RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked here before
        // anything the base would have made is used.
        if (IsSkipped()) return;
        controller->closeNow();
        auto& r = platform::Registry::instance();
        r.put<SearchService>(searchService);
        r.put<QuranService>(quranService);
        learningHttp = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(learningHttp));
        r.put<LearningService>(learning);
        // The repository is handed the base fixture's HTTP helper as a raw pointer and does not
        // own it.
        groupRepository = std::make_shared<GroupRepository>(http.get());
        r.put<GroupService>(std::make_shared<GroupService>(groupRepository, nullptr));
        service.on("GET", "/v2/progress", [this](const FakeRequest&) {
            if (progressFails) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(QJsonObject{{"data", progressRows}});
        });
        service.on("GET", "/v2/groups/with-stats", [this](const FakeRequest&) {
            if (groupsFail) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            return FakeResponse::json(groupRows);
        });
        service.on("GET", "/v2/root/*", [this](const FakeRequest& req) {
            // With both flags set the 404 wins, because it is tested first.
            if (lookupFails) return FakeResponse::json(QJsonObject{{"message", "gone"}}, 404);
            if (lookupDown) return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
            return rootAnswer(req);
        });
        service.on("GET", "/v1/morphology/tasreef", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        });
    }
    // The order is fixed: look-ups, controllers, then services in the reverse of the order they
    // were put in, and the base fixture last. The wait is limited to three seconds and teardown
    // goes on whatever its result.
    void TearDown() override {
        // Look-ups still running reach the repositories of this test: let them end first.
        FakeService::waitUntil([&] {
            return std::none_of(made.begin(), made.end(), [](const auto& c) { return c->isLookingUp(); });
        }, 3000);
        for (auto& c : made) c->closeNow();
        made.clear();
        navtest::settle();
        auto& r = platform::Registry::instance();
        r.remove<GroupService>({}, true);
        r.remove<LearningService>({}, true);
        r.remove<QuranService>({}, true);
        r.remove<SearchService>({}, true);
        RootsControllerTest::TearDown();
    }

    // Returns once the deck is built or has failed; the first cards may still be looked up, so
    // tests that need them also wait on loadedAt(). The copy in made keeps the controller alive
    // when a test drops its own.
    std::shared_ptr<FlashcardsController> start(FlashcardConfig config) {
        auto c = std::make_shared<FlashcardsController>(std::move(config));
        made << c;
        c->onInit();
        EXPECT_TRUE(FakeService::waitUntil([&] { return !c->loading.peek(); }));
        return c;
    }
    // Unlimited and unshuffled by default, so the deck has a known order unless a test asks
    // otherwise.
    static FlashcardConfig topic(QStringList roots, int limit = -1, bool shuffle = false) {
        FlashcardConfig c;
        c.source = FlashcardSource::topic;
        c.topicRoots = std::move(roots);
        c.limit = limit;
        c.shuffle = shuffle;
        return c;
    }
    static FlashcardConfig of(FlashcardSource source, int limit = -1, bool shuffle = false) {
        FlashcardConfig c;
        c.source = source;
        c.limit = limit;
        c.shuffle = shuffle;
        return c;
    }
    static QStringList rootsOf(const FlashcardsController& c) {
        QStringList out;
        for (const Flashcard& f : c.cards.peek()) out << f.root;
        return out;
    }
    // The index must lie inside the deck, because at() does not accept one outside it.
    static bool loadedAt(const FlashcardsController& c, int i) { return c.cards.peek().at(i).loaded; }
    // Replaces the rows the service answers with, but not the list the learning service has
    // already fetched; a test that changes them after a session also clears learning->progress.
    void setProgress(const QStringList& roots, double level = 1) {
        progressRows = {};
        for (const QString& root : roots) progressRows.append(QJsonObject{{"root", root}, {"level", level}});
    }
    // Counts requests received, whether they were answered with a record or with an error.
    int lookups() const { return int(service.requests("GET", "/v2/root/*").size()); }
    // The roots of the lookups received, in order.
    QStringList lookedUp() const {
        QStringList out;
        // The path "/v2/root/x" splits into an empty part, "v2", "root" and "x", so the root is
        // part 3. It is decoded because Arabic letters travel percent-encoded.
        for (const FakeRequest& r : service.requests("GET", "/v2/root/*"))
            out << QUrl::fromPercentEncoding(r.rawPath.split('/').value(3));
        return out;
    }

    std::shared_ptr<HttpHelperImpl> learningHttp;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<GroupRepository> groupRepository;
    QList<std::shared_ptr<FlashcardsController>> made;
    QJsonArray progressRows;
    QJsonArray groupRows;
    bool progressFails = false;
    bool groupsFail = false;
    bool lookupFails = false;  // the service knows no such root (404)
    bool lookupDown = false;   // the service cannot answer (503)
};

}  // namespace flashcards_testing
