#pragma once
// The roots the user marked as needing review, kept on the device whoever is signed in, so the
// review screen can filter and count them across restarts. Texts are kept exactly as given.

#include "platform/registry/rx.h"

#include <QObject>
#include <QString>

#include <memory>

namespace app {

class StorageProvider;

class NeedsReviewStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "review_needs_review_roots";

    // Loads the stored set at once.
    explicit NeedsReviewStore(std::shared_ptr<StorageProvider> storage, QObject* parent = nullptr);

    // Insertion order, no duplicates.
    platform::RxList<QString> roots;

    bool contains(const QString& root) const { return roots.get().contains(root); }
    // Each saves only when the set changed.
    void add(const QString& root);
    void remove(const QString& root);

private:
    void load();
    void persist();

    std::shared_ptr<StorageProvider> storage_;
};

}  // namespace app
