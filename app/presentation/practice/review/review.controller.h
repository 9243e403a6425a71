#pragma once
// The review list: every root the learner has progress on, narrowed by a plain substring and by
// the needs-review marks (kept in the needs-review store, which other features read too), the
// root shown in the definition panel, and each root's definitions fetched once.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class LearningService;
class NeedsReviewStore;
class SearchService;

enum class ReviewLoadState { loading, ready, empty, failed };
enum class ReviewFilter { all, needsReview };

class ReviewController : public platform::Controller {
    Q_OBJECT
public:
    ReviewController(std::shared_ptr<LearningService> learning, std::shared_ptr<SearchService> search,
                     std::shared_ptr<NeedsReviewStore> marks, QObject* parent = nullptr);

    platform::Rx<ReviewLoadState> loadState{ReviewLoadState::loading};
    platform::Rx<QStringList> roots;
    platform::Rx<QString> query;
    platform::Rx<ReviewFilter> filter{ReviewFilter::all};
    platform::Rx<std::optional<QString>> selectedRoot;
    // Why the progress could not be fetched (the failed state); none once a load succeeds.
    platform::Rx<std::optional<Failure>> loadFailure;

    void onInit() override;
    // Asks for the progress again (the failed state's retry).
    void retry() { load(); }

    // The roots to show: the filter, then the trimmed query as a plain substring, in load order.
    QStringList filteredRoots() const;
    int needsReviewCount() const;
    int totalCount() const { return int(roots.get().size()); }
    bool isNeedsReview(const QString& root) const;
    // The store, for views that follow the marks.
    const NeedsReviewStore& marks() const { return *marks_; }

    void markNeedsReview(const QString& root);
    // Clears the mark; leaves the needs-review filter once no loaded root is marked.
    void markKnown(const QString& root);
    void search(const QString& text) { query = text; }
    void setFilter(ReviewFilter f) { filter = f; }
    void select(const QString& root) { selectedRoot = root; }
    void clearSelection() { selectedRoot = std::nullopt; }

    // Cached per root for the controller's life; a failure gives an empty list and is asked again
    // next time.
    QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsFor(QString root);
    bool hasDefinitionsFor(const QString& root) const { return definitions_.contains(root); }

    // Every progress entry's trimmed root, without empty texts and repeats, in list order.
    static QStringList rootsOf(const QList<ProgressLevel>& progress);

private:
    QCoro::Task<> load();

    std::shared_ptr<LearningService> learning_;
    std::shared_ptr<SearchService> search_;
    std::shared_ptr<NeedsReviewStore> marks_;
    QHash<QString, QList<RootDefinitionModel>> definitions_;
};

}  // namespace app
