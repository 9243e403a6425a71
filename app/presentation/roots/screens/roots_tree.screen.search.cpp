// The tree screen's header search (fly to the leaf, hold it highlighted, then open its card),
// the buds from the learning suggestions and the meanings shown on the cards.

#include "app/presentation/roots/screens/roots_tree.screen.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/search.service.h"
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

// The record's own explanation, else the first definition that is more than a root heading.
// A failing step counts as nothing found; the lookup never throws.
QCoro::Task<> lookUpMeaning(QString root, std::shared_ptr<TreeMeaning> meaning) {
    std::shared_ptr<SearchService> search = platform::tryFindShared<SearchService>();
    if (!search) {
        meaning->finish(std::nullopt);
        co_return;
    }
    // A peek: the same lookup as a search, without moving the app's current root.
    QCoro::Task<Result<RootSearchResult>> peeking = search->peekRoot(root, WordCategory::root);
    Result<RootSearchResult> found = co_await std::move(peeking);
    if (found && found->lisan) {
        if (std::optional<QString> text = cleanTreeMeaning(*found->lisan)) {
            meaning->finish(text);
            co_return;
        }
    }
    QCoro::Task<Result<QList<RootDefinitionModel>>> defining = search->getRootDefinitions(root);
    Result<QList<RootDefinitionModel>> definitions = co_await std::move(defining);
    if (definitions) {
        for (const RootDefinitionModel& d : *definitions) {
            const std::optional<QString> text = cleanTreeMeaning(d.def);
            if (!text || text->startsWith(QStringLiteral("جذر:")) || text->startsWith(QStringLiteral("جذر :"))) continue;
            meaning->finish(text);
            co_return;
        }
    }
    meaning->finish(std::nullopt);
}

}  // namespace

std::shared_ptr<TreeMeaning> RootsTreeScreen::meaningOf(const QString& root) {
    auto it = meanings_.find(root);
    if (it != meanings_.end()) return *it;
    auto meaning = std::make_shared<TreeMeaning>();
    meanings_.insert(root, meaning);
    lookUpMeaning(root, meaning);
    return meaning;
}

void RootsTreeScreen::enterSearch() {
    if (searchMode_) return;
    searchMode_ = true;
    rebuild();
    field_->setFocus(Qt::OtherFocusReason);
}

void RootsTreeScreen::leaveSearch() {
    searchMode_ = false;
    noMatch_ = false;
    field_->clear();
    rebuild();
    setFocus(Qt::OtherFocusReason);
}

void RootsTreeScreen::runSearch(const QString& text) {
    const QString q = normalizeTreeQuery(text);
    if (q.isEmpty()) return;
    std::optional<QString> match;
    if (leafPositions_.contains(q)) match = q;
    if (!match)
        if (std::shared_ptr<const TreeModel> model = canvas_->model())
            for (const TreeLeaf& leaf : model->leaves)
                if (leafPositions_.contains(leaf.root) && leaf.root.contains(q)) {
                    match = leaf.root;
                    break;
                }
    if (!match) {
        noMatch_ = true;
        rebuild();
        return;
    }
    const QString m = *match;
    field_->clearFocus();
    setFocus(Qt::OtherFocusReason);
    leafFlight_.stop();
    searchMode_ = false;
    noMatch_ = false;
    selected_.reset();
    cardAnchor_.reset();
    cardBound_.reset();
    flightRoot_.reset();
    pendingTarget_ = m;
    rebuild();
    // Two frames on, once the header has closed and the tree has its final size.
    QTimer::singleShot(0, this, [this, m] {
        QTimer::singleShot(0, this, [this, m] {
            if (pendingTarget_ != m) return;
            auto it = leafPositions_.constFind(m);
            if (it == leafPositions_.constEnd()) return;
            flyTo(*it);
            afterCamera([this, m] {
                platform::Clock::current().singleShot(kSearchHoldMs, this, [this, m] {
                    if (pendingTarget_ != m) return;
                    pendingTarget_.reset();
                    if (selected_ != m) select(m);
                    else rebuild();
                });
            });
        });
    });
}

QCoro::Task<> RootsTreeScreen::loadBuds() {
    std::shared_ptr<LearningService> learning = platform::tryFindShared<LearningService>();
    if (!learning) co_return;
    QPointer<RootsTreeScreen> self(this);
    if (learning->suggestions.peek().isEmpty()) {
        QCoro::Task<Result<QList<ProgressSuggestedGroup>>> fetching = learning->fetchSuggestions();
        Result<QList<ProgressSuggestedGroup>> fetched = co_await std::move(fetching);
        if (!self) co_return;
        if (!fetched) co_return;  // a failed fetch leaves the buds as they were
    }
    QStringList candidates = buds_;
    for (const ProgressSuggestedGroup& group : learning->suggestions.peek())
        for (const QString& root : group.unlearnedRoots)
            if (!candidates.contains(root)) candidates << root;
    candidates.removeIf([this](const QString& r) { return byName_.contains(r); });
    if (candidates.isEmpty()) co_return;
    buds_ = candidates.mid(0, kMaxBuds);
    rebuild();
}

}  // namespace app
