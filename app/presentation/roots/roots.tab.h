#pragma once
// The roots tab's stand-in while the roots controller is not there: a notice that the search page
// is still to come, and the app's root search, whose choices open a root's own page; its other
// operations are the ones of an empty tab (nothing to go back to, no result).

#include "app/presentation/main/shell.open.h"

namespace app {

class PendingRootsTab final : public ShellRootsTab {
public:
    QWidget* makePage() override;
    bool isIndexOpen() const override { return indexOpen_; }
    void setIndexOpen(bool open) override { indexOpen_ = open; }
    bool hasRootResult() const override { return false; }
    bool canGoBackInRoots() const override { return false; }
    bool goBackInRoots() override { return false; }
    void openIndex() override {}
    void clearSearch() override { indexOpen_ = false; }
    QCoro::Task<> search(QString root, WordCategory category) override;
    QCoro::Task<> searchRootById(qint64 rootId) override;
    void openSearchSuggestions() override {}
    QCoro::Task<> showDailyHarvestSheet() override;

private:
    bool indexOpen_ = false;
};

}  // namespace app
