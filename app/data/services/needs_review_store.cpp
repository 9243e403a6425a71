/*
 * Keeps a list of root texts in memory and mirrors it to one storage key as a compact JSON array
 * of strings. The constructor fills the list from that key. After that each effective change
 * rewrites the whole array and the key is not read again, so the list in memory is what counts
 * while the object lives.
 */
#include "app/data/services/needs_review_store.h"

#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

NeedsReviewStore::NeedsReviewStore(std::shared_ptr<StorageProvider> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {
    load();
}

void NeedsReviewStore::load() {
    const std::optional<QString> stored = storage_ ? storage_->getString(QString::fromLatin1(kStorageKey)) : std::nullopt;
    if (!stored || stored->isEmpty()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray()) return;  // a damaged value is overwritten by the next change
    QStringList loaded;
    // Entries that are not strings are skipped and repeats dropped: ["a", 3, "a"] loads as the
    // single root a.
    for (const QJsonValue& v : doc.array())
        if (v.isString() && !loaded.contains(v.toString())) loaded.append(v.toString());
    roots.assignAll(loaded);
}

void NeedsReviewStore::persist() {
    try {
        if (storage_)
            storage_->setString(QString::fromLatin1(kStorageKey),
                                QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(roots.peek())).toJson(QJsonDocument::Compact)));
    } catch (...) {
        // The set in memory stays as changed.
    }
}

void NeedsReviewStore::add(const QString& root) {
    if (roots.peek().contains(root)) return;
    roots.add(root);
    persist();
}

void NeedsReviewStore::remove(const QString& root) {
    if (!roots.removeOne(root)) return;
    persist();
}

}  // namespace app
