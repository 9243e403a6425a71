/*
 * Builds the JSON replies of the topic index endpoints and a fixture that runs the root index
 * service against them. The builders nest: rows of roots go into groups, and groups into a flat or
 * a typed index. A test serves these bodies through the fake service and may first store colour
 * groups, then reads roots and names back through the Quran service to see what a refresh changed.
 * SetUp has to finish before the helpers that use the Quran service are called.
 */
#pragma once
// The root index service over the shipped data and the fake service, with helpers that serve
// a catalogue and topic indexes and colour groups of the user's.

#include "app/data/services/offline/offline_download.service.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "tests/app/data/roots/roots_fixture.h"

#include <QJsonArray>

#include <tuple>

namespace root_index_testing {
using namespace app;


// Each root becomes an array read by position, with null in the middle: a pair of "كتب" and 3
// gives ["كتب", null, 3].
inline QJsonArray positional(const QList<std::pair<const char*, int>>& roots) {
    QJsonArray out;
    for (const auto& [root, count] : roots) out << QJsonArray{QString::fromUtf8(root), QJsonValue(), count};
    return out;
}

inline QJsonObject group(int id, const char* title, const QList<std::pair<const char*, int>>& roots) {
    return QJsonObject{{"id", id}, {"topic", QString::fromUtf8(title)}, {"roots", positional(roots)}};
}

// In this shape the groups sit under topics.items, whereas typedIndex puts them directly in the
// topics array of each type.
inline QJsonObject flatIndex(int id, const char* name, const QJsonArray& groups) {
    return QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}, {"topics", QJsonObject{{"items", groups}}}};
}

inline QJsonObject typedIndex(int id, const char* name, const QList<std::pair<const char*, QJsonArray>>& types) {
    QJsonArray list;
    // Type ids count from 1 in list order and appear twice in each entry, as typeId and inside
    // type.
    int typeId = 1;
    for (const auto& [typeName, groups] : types) {
        list << QJsonObject{{"typeId", typeId}, {"type", QJsonObject{{"id", typeId}, {"name", QString::fromUtf8(typeName)}}},
                            {"topics", groups}};
        ++typeId;
    }
    return QJsonObject{{"id", id}, {"name", QString::fromUtf8(name)}, {"types", list}};
}

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

class RootIndexTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // services would be built on an unfinished base.
        if (IsSkipped()) return;
        quranService = std::make_unique<QuranService>(quran.get());
        topics = std::make_unique<TopicRepository>(http.get());
        index = std::make_unique<RootIndexService>(quranService.get(), topics.get());
    }
    void TearDown() override {
        // Both registrations are dropped before the base is torn down, so no test inherits the
        // catalogue or download service of the one before.
        platform::Registry::instance().remove<TopicIndexCatalogService>({}, true);
        platform::Registry::instance().remove<OfflineDownloadService>({}, true);
        RootsTest::TearDown();
    }
    void serveCatalogue(const QJsonArray& indexes) {
        service.on("GET", "/v2/topic-index", [indexes](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", indexes}});
        });
    }
    void serveIndex(int id, const QJsonObject& body) {
        // The id is part of the path, so several indexes can be served side by side.
        service.on("GET", QStringLiteral("/v2/root-topics/by-index/%1").arg(id),
                   [body](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", body}}); });
    }
    // Coloured groups of the user's (key, kind, id), so that the refreshes of the colouring store show.
    void colourGroups(const QList<std::tuple<QString, QString, QString>>& groups) {
        // All five maps share the same keys. Every group starts with the same old root and name,
        // so any other value read later must come from a refresh.
        QMap<QString, quint32> colours;
        QMap<QString, QStringList> roots;
        QMap<QString, QString> names, kinds, ids;
        for (const auto& [key, kind, id] : groups) {
            colours.insert(key, 1);
            roots.insert(key, {"قديم"});
            names.insert(key, "old");
            kinds.insert(key, kind);
            ids.insert(key, id);
        }
        runTask(quranService->indexGroups().saveIndexGroupsFull(colours, roots, names, kinds, ids));
    }
    // An unknown key gives an empty list, so it looks the same as a group without roots.
    QStringList colouredRoots(const QString& key) { return runTask(quranService->getIndexGroupRoots()).value(key); }
    QString colouredName(const QString& key) { return runTask(quranService->getIndexGroupNames()).value(key); }

    std::unique_ptr<QuranService> quranService;
    std::unique_ptr<TopicRepository> topics;
    // Holds plain pointers to the two members above, so it is declared last and destroyed first.
    std::unique_ptr<RootIndexService> index;
};

}  // namespace root_index_testing
