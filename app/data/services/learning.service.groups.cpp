// LearningService: difference groups, duo pairs, group levels and the group badges.
#include "app/data/services/learning.service.h"

#include "app/data/repositories/learning.repository.h"
#include "app/infrastructure/utils/safe_call.h"

#include <QPointer>

#include <algorithm>

namespace app {

// The enum value is the index into the five parallel arrays, so a new type needs a matching slot
// in each of them. The loading flag is lowered on both outcomes, whichever user is signed in,
// while data and failure are stored only for the generation that asked. A failure leaves the
// groups, their meta and the loaded flag as they were, so a type that loaded once still counts as
// loaded.
QCoro::Task<Result<QList<DifferenceLearningGroup>>> LearningService::fetchDifference(DifferenceType type) {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 generation = userGeneration_;
    const size_t i = size_t(type);
    *differenceLoading_[i] = true;
    auto call = [repository, type] { return repository->fetchDifference(type); };
    auto task = safeCall(call);
    Result<ListWithMeta<DifferenceLearningGroup>> result = co_await std::move(task);
    if (!result) {
        if (self) {
            *self->differenceLoading_[i] = false;
            if (generation == self->userGeneration_) *self->differenceFailure_[i] = result.error();
        }
        co_return fail(result.error());
    }
    if (!self) co_return result->items;
    *self->differenceLoading_[i] = false;
    if (generation == self->userGeneration_) {
        *self->differenceFailure_[i] = std::nullopt;
        // The loaded flag is a plain bool that observers cannot follow, so it is set before
        // groupsRevision is raised at the end. Raising the revision first would let the badges be
        // computed from the old flag.
        self->differenceLoaded_[i] = true;
        self->differenceGroups_[i]->assignAll(result->items);
        self->differenceMeta_[i] = result->meta;
        self->groupsRevision = self->groupsRevision.peek() + 1;
    }
    co_return result->items;
}

// Skips the types that are loaded or already loading, starts all the others, and only then waits,
// so the requests run side by side. The results are not passed on; a failure is found through
// differenceFailureOf, and since the loaded flag stays false, the next call tries that type again.
QCoro::Task<> LearningService::ensureDifferenceGroupsLoaded() {
    std::vector<QCoro::Task<Result<QList<DifferenceLearningGroup>>>> started;
    for (DifferenceType type : kDifferenceTypes) {
        const size_t i = size_t(type);
        if (differenceLoaded_[i] || differenceLoading_[i]->peek()) continue;
        started.push_back(fetchDifference(type));
    }
    for (auto& task : started) co_await std::move(task);
}

// Empties all types, then raises the revision once, after every loaded flag is down, so that badge
// observers see the finished state. Loading flags stay up for fetches still running, which lower
// them when they end.
void LearningService::clearDifferenceGroups() {
    for (size_t i = 0; i < differenceGroups_.size(); ++i) {
        differenceLoaded_[i] = false;
        differenceGroups_[i]->clear();
        *differenceFailure_[i] = std::nullopt;
        differenceMeta_[i].reset();
    }
    groupsRevision = groupsRevision.peek() + 1;
}

const platform::RxList<DifferenceLearningGroup>& LearningService::differenceGroupsOf(DifferenceType type) const {
    return *differenceGroups_[size_t(type)];
}

const platform::Rx<bool>& LearningService::isLoadingDifferenceOf(DifferenceType type) const {
    return *differenceLoading_[size_t(type)];
}

const platform::Rx<std::optional<Failure>>& LearningService::differenceFailureOf(DifferenceType type) const {
    return *differenceFailure_[size_t(type)];
}

std::optional<ListResponseMeta> LearningService::differenceMetaOf(DifferenceType type) const {
    return differenceMeta_[size_t(type)];
}

// On failure the pairs and their meta are emptied along with recording the reason, whereas
// fetchDifference keeps its old groups. Only the loading flag changes when the user generation has
// moved on. The caller receives just the items, as the meta is kept in duosMeta.
QCoro::Task<Result<QList<DuoLearningPair>>> LearningService::fetchDuos() {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    const quint64 generation = userGeneration_;
    isLoadingDuos = true;
    auto call = [repository] { return repository->fetchDuos(); };
    auto task = safeCall(call);
    Result<ListWithMeta<DuoLearningPair>> result = co_await std::move(task);
    if (self) {
        self->isLoadingDuos = false;
        if (generation == self->userGeneration_) {
            if (result) {
                self->duos.assignAll(result->items);
                self->duosMeta = result->meta;
                self->duosFailure = std::nullopt;
            } else {
                self->duos.clear();
                self->duosMeta = std::nullopt;
                self->duosFailure = result.error();
            }
        }
    }
    if (!result) co_return fail(result.error());
    co_return result->items;
}

QCoro::Task<Result<void>> LearningService::saveGroupLearningLevel(LearningGroupRef ref, double level) {
    QPointer<LearningService> self(this);
    auto repository = repository_;
    auto call = [repository, ref, level] { return repository->saveGroupLearningLevel(ref, level); };
    auto task = safeCall(call);
    Result<void> result = co_await std::move(task);
    if (!self || !result) co_return result;
    // The local mark shows the group as learned at once, without refetching the groups. It works
    // one way only: saving a level that does not count as learned leaves an earlier mark standing.
    if (isLearnedProgressLevel(level)) self->markGroupLearnedLocally(ref);
    self->refreshAfterSave();
    co_return result;
}

// Finds the one entry the reference names and replaces it with a learned copy; an entry already
// marked is not replaced, so its observers are not disturbed. The search stops at the first match,
// which also means the peeked list is not read again after replace() has changed it. A duo
// reference without an id matches nothing.
void LearningService::markGroupLearnedLocally(const LearningGroupRef& ref) {
    if (ref.groupType == LearningGroupType::duo) {
        const QList<DuoLearningPair>& pairs = duos.peek();
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (ref.duoId && pairs[i].id == *ref.duoId) {
                if (!pairs[i].learned) duos.replace(i, pairs[i].withLearned());
                return;
            }
        }
        return;
    }
    // A difference group is identified by its type and its semantic domain together, so a
    // reference lacking either, or with a blank domain, marks nothing. Both sides are trimmed
    // before comparing: " a" and "a " name the same group.
    if (!ref.differenceType || !ref.semanticDomain) return;
    const QString domain = ref.semanticDomain->trimmed();
    if (domain.isEmpty()) return;
    platform::RxList<DifferenceLearningGroup>& list = *differenceGroups_[size_t(*ref.differenceType)];
    const QList<DifferenceLearningGroup>& groups = list.peek();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i].semanticDomain.trimmed() == domain) {
            if (!groups[i].learned) list.replace(i, groups[i].withLearned());
            return;
        }
    }
}

// A badge is ready once its groups have loaded, even if the list came back empty. The swaps badge
// draws on three types and needs all of them: with fasel and tanawuFa loaded but not tanawuAin it
// is left out.
QStringList LearningService::readyGroupBadgeIds() const {
    auto loaded = [this](DifferenceType t) { return differenceLoaded_[size_t(t)]; };
    QStringList ids;
    if (loaded(DifferenceType::diff)) ids.append(QStringLiteral("meanings"));
    if (loaded(DifferenceType::takleb)) ids.append(QStringLiteral("anagrams"));
    if (loaded(DifferenceType::fasel) && loaded(DifferenceType::tanawuFa) && loaded(DifferenceType::tanawuAin))
        ids.append(QStringLiteral("swaps"));
    return ids;
}

bool LearningService::groupBadgesReady() const {
    (void)groupsRevision.get();  // observers rebuild on every bulk change
    // The 3 is the number of ids readyGroupBadgeIds can return, so adding a badge there means
    // changing it here too.
    return readyGroupBadgeIds().size() == 3;
}

// Counts groups per badge, adding the three types other than diff and takleb into swaps. If those
// hold 4, 5 and 6 groups with 1, 0 and 2 learned, swaps shows 3 of 15. Types not yet loaded add
// zero, so groupBadgesReady tells whether the totals are complete. Reading with get() ties an
// observer to every list, including single marks that do not raise groupsRevision.
LearnedGroupCounts LearningService::learnedGroupCounts() const {
    LearnedGroupCounts c;
    for (DifferenceType type : kDifferenceTypes) {
        const QList<DifferenceLearningGroup>& groups = differenceGroups_[size_t(type)]->get();
        const int total = int(groups.size());
        const int learned = int(std::count_if(groups.begin(), groups.end(), [](const auto& g) { return g.learned; }));
        if (type == DifferenceType::diff) {
            c.learnedMeanings += learned;
            c.totalMeanings += total;
        } else if (type == DifferenceType::takleb) {
            c.learnedAnagrams += learned;
            c.totalAnagrams += total;
        } else {
            c.learnedSwaps += learned;
            c.totalSwaps += total;
        }
    }
    return c;
}

}  // namespace app
