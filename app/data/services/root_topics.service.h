#pragma once
// The groups of related roots that the word games deal from (letter permutations, roots sharing
// two letters, roots differing in one radical), loaded from four fixed topic indexes: the
// installed packs first, then the stored copy, then the service, then the groups seeded with the
// app. Every group is cleaned against the root pool; a load that found groups stays loaded (a
// refresh from the service only replaces them with other groups).

#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/utils/single_flight.h"

#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>

namespace app {

class RootPoolService;
class StorageProvider;
class TopicRepository;

class RootTopicsService : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<qint64, 4> kWantedIndexes = {1, 3, 9, 8};
    static constexpr const char* kStorageKey = "games_root_topics_v1";
    static constexpr int kMinGameRoots = 3;

    RootTopicsService(std::shared_ptr<TopicRepository> repository, std::shared_ptr<StorageProvider> storage,
                      std::shared_ptr<RootPoolService> pool, QObject* parent = nullptr);
    ~RootTopicsService() override;

    // True when groups are loaded; callers during a load share it; a load that finds nothing
    // lets the next call try again.
    QCoro::Task<bool> ensureLoaded();
    bool isLoaded() const { return !groups_.isEmpty(); }
    const QList<RootTopicGroup>& groups() const { return groups_; }
    // Permutation groups (type 1) of at least 3 roots, for the anagram game.
    QList<RootTopicGroup> byType() const;
    // One-letter-difference groups (types 59, 60, 22) of at least 3 roots, for the letter swap.
    QList<RootTopicGroup> swapGroups() const;

    // Typed groups first (with their type's id and trimmed name), then the flat ones.
    static QList<RootTopicGroup> flattenIndex(const RootTopicsByIndexModel& index);
    // The type id a seeded group's type name stands for.
    static qint64 seededTypeId(const QString& typeName);

private:
    QCoro::Task<bool> load();
    QCoro::Task<QList<RootTopicGroup>> fetchAll();
    QCoro::Task<QList<RootTopicGroup>> readSeeded();
    QList<RootTopicGroup> clean(const QList<RootTopicGroup>& groups) const;
    QList<RootTopicGroup> readStored() const;
    void writeStored(const QList<RootTopicGroup>& groups);
    void startRefresh();

    std::shared_ptr<TopicRepository> repository_;
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<RootPoolService> pool_;
    QList<RootTopicGroup> groups_;
    SingleFlight<bool> flight_;
};

}  // namespace app
