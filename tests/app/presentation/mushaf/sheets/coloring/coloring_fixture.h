/*
 * Sets up a colouring suite in which sheets and pickers find their services through the platform
 * registry while groups and topic indexes come from canned answers. SetUp fills the registry on
 * top of the search fixture, registers two fake endpoints and loads the colour configuration last.
 * openSheet shows the sheet from a detached coroutine, which writes its result into shared fields
 * when the sheet closes. TearDown takes the services out again before the base fixture is torn
 * down, because they hold plain pointers to objects owned by the fixtures.
 */
#pragma once
// The word-colouring sheet and its pickers on a real navigator over the shipped data: the offline
// seed (every root with its count), the Quran service, the root index service with topic indexes
// from the fake service, the colour configuration over an in-memory container, the sign-in
// service (signed in unless a test says otherwise) and the group service's answers.

#include "app/data/repositories/topic.repository.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/data/services/group.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/color_picker.sheet.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_pickers.h"
#include "app/presentation/mushaf/sheets/coloring/roots_coloring.sheet.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"

#include <QJsonArray>
#include <QLabel>

namespace coloring_testing {

using namespace app;
using search_testing::settle;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

// The user's groups as the group service gives them.
class CannedGroups : public GroupService {
public:
    // The base gets null for both collaborators, so a test may rely on the overridden fetchGroups
    // alone.
    CannedGroups() : GroupService(nullptr, nullptr) {}
    QCoro::Task<Result<QList<GroupModel>>> fetchGroups() override {
        // Counted before the failure check, so a fetch that fails counts as well.
        ++fetches;
        if (fail) co_return std::unexpected<Failure>(UnknownFailure(QStringLiteral("offline")));
        co_return groups;
    }
    QList<GroupModel> groups;
    bool fail = false;
    int fetches = 0;
};

inline GroupModel userGroup(qint64 id, const QString& name, QStringList roots) {
    GroupModel g;
    g.id = id;
    g.name = name;
    g.roots = roots;
    g.rootsCount = roots.size();
    return g;
}

// Builds a topic in the service's JSON shape, where a root is an array of three values. With the
// roots {"رحم", "رأف"} the list holds two such arrays and roots_count is 2; with no roots it is an
// empty array and 0.
inline QJsonObject topic(int id, const QString& name, const QStringList& roots) {
    QJsonArray list;
    for (const QString& r : roots) list << QJsonArray{r, r, 1};
    return {{"id", id}, {"topic", name}, {"roots", list}, {"roots_count", list.size()}};
}

class ColoringTest : public search_testing::SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be asked
        // for here before the base's services are used.
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        config = std::make_shared<MushafColorConfigService>(&colorStorage, [] { return false; });
        config->onCapReached = [](const QString& m) { GetSnackbars::shortSnackbar(m); };
        r.put(config);
        signedIn = true;
        // AuthState is given the address of a member, which is why TearDown binds it to null
        // before the fixture goes.
        AuthState::bind(&signedIn);
        topics = std::make_unique<TopicRepository>(http.get());
        // The index service takes raw pointers to the Quran service and to topics, so it has to
        // leave the registry before either of them is destroyed.
        r.put(std::make_shared<RootIndexService>(quranService.get(), topics.get()));
        groups = std::make_shared<CannedGroups>();
        r.put<GroupService>(groups);
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{
                {"data", QJsonArray{QJsonObject{{"id", 7}, {"name", QString::fromUtf8("الفهرس الموضوعي")}}}}});
        });
        service.on("GET", "/v2/root-topics/by-index/7", [](const FakeRequest&) {
            // Topic 71 is in both lists, 72 has no roots and is in the typed list alone, and 73 is
            // in the flat list alone. That lets a test tell the two lists apart and pick one topic
            // by two ways.
            const QJsonArray typed{topic(71, QString::fromUtf8("الرحمة"), {"رحم", "رأف"}),
                                   topic(72, QString::fromUtf8("فارغ"), {})};
            const QJsonArray flat{topic(71, QString::fromUtf8("الرحمة"), {"رحم", "رأف"}),
                                  topic(73, QString::fromUtf8("العلم"), {"علم"})};
            return FakeResponse::json(QJsonObject{
                {"data", QJsonObject{{"id", 7},
                                     {"name", QString::fromUtf8("الفهرس الموضوعي")},
                                     {"types", QJsonArray{QJsonObject{{"typeId", 3},
                                                                      {"type", QJsonObject{{"name", QString::fromUtf8("الصفات")}}},
                                                                      {"topics", typed}}}},
                                     {"topics", QJsonObject{{"count", 2}, {"items", flat}}}}}});
        });
        config->load(false, false);
    }
    void TearDown() override {
        // Pending events run while the services are still registered.
        settle();
        auto& r = platform::Registry::instance();
        r.remove<GroupService>({}, true);
        r.remove<RootIndexService>({}, true);
        AuthState::bind(nullptr);
        r.remove<MushafColorConfigService>({}, true);
        SearchScreensTest::TearDown();
    }

    // Opens the colouring sheet on a tab and keeps its answer.
    RootsColoringSheet* openSheet(std::optional<int> tab = std::nullopt) {
        answer.reset();
        answered = false;
        // The lambda captures nothing and takes what it needs as parameters, because these are
        // copied into the coroutine's frame while captures would die with the lambda at the end of
        // openSheet.
        auto run = [](ColoringTest* self, std::optional<int> t) -> QCoro::Task<> {
            auto shown = RootsColoringSheet::show(t);
            // Written before answered, so whoever sees answered set can read the result.
            self->answer = co_await std::move(shown);
            self->answered = true;
        };
        // The coroutine starts at once and goes on after its task object is dropped, so openSheet
        // returns while the sheet is still open.
        run(this, tab);
        settle(6);
        return named<RootsColoringSheet>(QStringLiteral("rootsColoringSheet"));
    }
    // The snack bars shown since the last call, oldest first.
    QStringList snacks() {
        QStringList out;
        settle();
        // Closing a bar lets the next queued one appear after a settle, and the loop ends when
        // none is current. The bars are gone afterwards.
        while (QWidget* bar = nav().currentSnackBar()) {
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            nav().closeSnackBar();
            settle();
        }
        return out;
    }
    QStringList occurrenceKeys() const {
        QStringList keys;
        for (const auto& [k, on] : config->occurrenceEnabled()) keys << k;
        return keys;
    }
    // An unknown key gives false, the same as a count that is switched off; occurrenceKeys tells
    // the two apart.
    bool occurrenceOn(const QString& key) const {
        for (const auto& [k, on] : config->occurrenceEnabled())
            if (k == key) return on;
        return false;
    }
    bool waitUntil(const std::function<bool()>& done) {
        // Events are pumped before the condition is asked, so the condition needs no settling of
        // its own.
        return testing_support::FakeService::waitUntil([&] {
            settle(1);
            return done();
        });
    }

    // Declared before config, which holds a pointer to it and is therefore destroyed first.
    testing_support::MemoryStorageProvider colorStorage;
    std::shared_ptr<MushafColorConfigService> config;
    platform::Rx<bool> signedIn{true};
    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<CannedGroups> groups;
    // Empty while the sheet is open and also when it closes without a result, so answered is
    // needed beside it.
    std::optional<bool> answer;
    bool answered = false;
};

}  // namespace coloring_testing
