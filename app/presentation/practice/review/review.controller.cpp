/*
 * Loads the learner's progress, reduces it to a list of distinct roots and holds what the review
 * views choose on top of it: query, filter and selection. load() ends with loadState at ready,
 * empty or failed; filteredRoots() and needsReviewCount() then work out their answers from the
 * current values on each call, so no narrowed copy has to be kept in step. Definitions come
 * through definitionsFor(), which fills definitions_ as roots are asked for.
 */
#include "app/presentation/practice/review/review.controller.h"

#include "app/data/models/learning_progress.model.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/needs_review_store.h"
#include "app/data/services/search.service.h"

#include <QSet>

namespace app {

ReviewController::ReviewController(std::shared_ptr<LearningService> learning, std::shared_ptr<SearchService> search,
                                   std::shared_ptr<NeedsReviewStore> marks, QObject* parent)
    : platform::Controller(parent), learning_(std::move(learning)), search_(std::move(search)), marks_(std::move(marks)) {}

void ReviewController::onInit() { load(); }

QStringList ReviewController::rootsOf(const QList<ProgressLevel>& progress) {
    QStringList out;
    QSet<QString> seen;
    for (const ProgressLevel& p : progress) {
        if (!p.root) continue;
        const QString root = p.root->trimmed();
        if (root.isEmpty() || seen.contains(root)) continue;
        seen.insert(root);
        out << root;
    }
    return out;
}

QCoro::Task<> ReviewController::load() {
    auto alive = keepAlive();
    loadState = ReviewLoadState::loading;
    std::optional<QList<ProgressLevel>> progress = learning_ ? learning_->progress.peek() : std::nullopt;
    if (!progress && learning_) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetching = learning_->fetchProgress();
        const Result<QList<ProgressLevel>> fetched = co_await std::move(fetching);
        if (isClosed()) co_return;
        // The service's own value counts, not the fetched result: a failed fetch still goes on if
        // a progress is there by now, and a successful one that left none ends as empty.
        progress = learning_->progress.peek();
        // Not fetched: the roots are not known, which is not "none learned".
        if (!progress && !fetched) {
            // Set before loadState, because the screen reads the failure as soon as the state
            // changes to failed.
            loadFailure = fetched.error();
            loadState = ReviewLoadState::failed;
            co_return;
        }
    }
    loadFailure = std::nullopt;
    const QStringList loaded = rootsOf(progress.value_or(QList<ProgressLevel>{}));
    roots = loaded;
    loadState = loaded.isEmpty() ? ReviewLoadState::empty : ReviewLoadState::ready;
}

QStringList ReviewController::filteredRoots() const {
    const bool onlyMarked = filter.get() == ReviewFilter::needsReview;
    const QStringList& marked = marks_->roots.get();
    const QString q = query.get().trimmed();
    QStringList out;
    for (const QString& r : roots.get()) {
        if (onlyMarked && !marked.contains(r)) continue;
        if (!q.isEmpty() && !r.contains(q)) continue;
        out << r;
    }
    return out;
}

int ReviewController::needsReviewCount() const {
    const QStringList& marked = marks_->roots.get();
    int n = 0;
    for (const QString& r : roots.get())
        if (marked.contains(r)) ++n;
    return n;
}

bool ReviewController::isNeedsReview(const QString& root) const { return marks_->roots.get().contains(root); }

void ReviewController::markNeedsReview(const QString& root) { marks_->add(root); }

void ReviewController::markKnown(const QString& root) {
    marks_->remove(root);
    // The count is taken after the removal: taking away the last mark gives 0 and falls back to
    // the full list instead of an empty one.
    if (filter.peek() == ReviewFilter::needsReview && needsReviewCount() == 0) filter = ReviewFilter::all;
}

QCoro::Task<Result<QList<RootDefinitionModel>>> ReviewController::definitionsFor(QString root) {
    if (auto it = definitions_.constFind(root); it != definitions_.cend()) {
        QList<RootDefinitionModel> cached = *it;
        co_return cached;
    }
    auto alive = keepAlive();
    QList<RootDefinitionModel> out;
    if (search_) {
        QCoro::Task<Result<QList<RootDefinitionModel>>> fetching = search_->getRootDefinitions(root);
        const Result<QList<RootDefinitionModel>> result = co_await std::move(fetching);
        if (!result) co_return result;  // a failure is not "no definitions": asked again next time
        out = *result;
    }
    // An empty answer is cached too, so a root without definitions is not asked for again; without
    // a search service that is what a root gets.
    definitions_.insert(root, out);
    co_return out;
}

}  // namespace app
