#pragma once
// The index groups of the mushaf colouring: per group its colour, roots, name, kind, source id
// and enabled flag, kept together as one JSON value under "index_groups" (migrated once from
// five older keys). Every operation reads, changes and writes the value within one turn of the
// event loop, so overlapping operations never lose each other's changes.

#include "app/infrastructure/utils/ordered_json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class StorageProvider;

// Fresh data of one surah or topic for the refreshers.
struct IndexGroupSource {
    int id = 0;
    QString name;
    QStringList roots;
};

class IndexGroupCache {
public:
    explicit IndexGroupCache(StorageProvider* storage);

    QCoro::Task<QMap<QString, quint32>> getIndexGroupColors();
    QCoro::Task<QMap<QString, QStringList>> getIndexGroupRoots();
    QCoro::Task<QMap<QString, QString>> getIndexGroupNames();
    QCoro::Task<QMap<QString, QString>> getIndexGroupType();
    QCoro::Task<QMap<QString, QString>> getIndexGroupId();
    QCoro::Task<QMap<QString, bool>> getIndexGroupEnabled();
    // Every stored group record in the order the groups were added (the maps above come sorted);
    // synchronous, for the colour configuration's load.
    OrderedJsonMembers indexGroupsInOrder();

    // Merges colours into the stored groups; other groups stay as they are.
    QCoro::Task<> saveIndexGroupColors(QMap<QString, quint32> colors);
    // Replaces every group; no group keeps an enabled flag.
    QCoro::Task<> saveIndexGroupsFull(QMap<QString, quint32> colors, QMap<QString, QStringList> roots,
                                      QMap<QString, QString> names, QMap<QString, QString> kinds,
                                      QMap<QString, QString> ids);
    // Keys that are not stored are ignored.
    QCoro::Task<> saveIndexGroupEnabled(QMap<QString, bool> enabled);

    QCoro::Task<> refreshIndexGroupCacheForSurahs(QList<IndexGroupSource> surahs);
    QCoro::Task<> refreshIndexGroupCacheForSurahDistinct(QList<IndexGroupSource> surahs);
    QCoro::Task<> refreshIndexGroupCacheForJuz(QMap<int, QStringList> juz);
    QCoro::Task<> refreshIndexGroupCacheForJuzDistinct(QMap<int, QStringList> juz);
    QCoro::Task<> refreshIndexGroupCacheForLetters(QMap<QString, QStringList> letters);
    QCoro::Task<> refreshIndexGroupCacheForFreq(QMap<int, QStringList> counts);
    QCoro::Task<> refreshIndexGroupCacheForTopics(QList<IndexGroupSource> topics);

private:
    // The store, or none once it is gone: a refresh that resumes after it does nothing, and a read
    // or a save throws.
    StorageProvider* store() const;
    StorageProvider& openStore() const;

    StorageProvider* storage_;
    std::weak_ptr<const void> storageLife_;
};

}  // namespace app
