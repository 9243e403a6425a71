#pragma once
// Quick learning: the easy roots that ship with the app (one morphological form, level 1, by
// scoring), the learner's already learned ones, and the selection that one request saves at the
// familiar level.

#include "app/data/models/offline/root_search_result.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace app {

class QuickLearningController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr double kFamiliarLevel = 0.5;

    platform::Rx<bool> loading{true};
    platform::Rx<bool> saving{false};
    // The database was not open or its query failed: the screen offers a retry.
    platform::Rx<bool> loadFailed{false};
    platform::RxList<RootSearchResult> roots;
    platform::Rx<QSet<QString>> learned;
    platform::Rx<QStringList> selected;  // in the order of selection

    void onInit() override;
    QCoro::Task<> load();

    static QString keyOf(const RootSearchResult& root);
    bool isLearned(const QString& key) const { return learned.peek().contains(key); }
    bool isSelected(const QString& key) const { return selected.peek().contains(key); }
    int learnedCount() const;
    bool allLearned() const;

    void toggleSelect(const QString& key);
    QList<RootSearchResult> pageRoots(int page, int perPage) const;
    int pageCount(int perPage) const;
    int firstUnlearnedPage(int perPage) const;
    QStringList selectableOn(int page, int perPage) const;
    bool pageHasSelectable(int page, int perPage) const { return !selectableOn(page, perPage).isEmpty(); }
    bool pageAllSelected(int page, int perPage) const;
    void toggleSelectPage(int page, int perPage);

    // 0 when nothing is selected, -1 when the save failed (the selection stays), else the
    // number saved.
    QCoro::Task<int> confirmSelection();
    // The failure's own message of the last failed save.
    QString lastSaveError() const { return lastSaveError_; }

private:
    quint64 loadRequest_ = 0;
    QString lastSaveError_;
};

// "جذر", "جذرين", "جذور" or "جذرًا" for a count of roots.
QString quickLearningRootsNoun(int n);
// The snack bar after n roots were saved.
QString quickLearningSavedMessage(int n);

}  // namespace app
