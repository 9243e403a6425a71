#pragma once
// The signed-in user's learning, kept in step with the service: the level of every root, the
// history (swept on demand, refreshed with its newest page after each action), suggestions,
// root photos, difference groups and duo pairs with the group badges. Every operation returns a
// Result; the newest request wins; everything held for a user goes when that user signs out.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/duo_learning_pair.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/root_photo.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/infrastructure/helpers/response_envelope.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <array>
#include <memory>
#include <optional>

namespace app {

class LearningRepository;

// Learned and total groups of the three group badges (meanings, anagrams, swaps).
struct LearnedGroupCounts {
    int learnedMeanings = 0;
    int learnedAnagrams = 0;
    int learnedSwaps = 0;
    int totalMeanings = 0;
    int totalAnagrams = 0;
    int totalSwaps = 0;
    bool operator==(const LearnedGroupCounts&) const = default;
};

class LearningService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 kHistorySweepTimeoutMs = 45'000;

    explicit LearningService(std::shared_ptr<LearningRepository> repository, QObject* parent = nullptr);
    ~LearningService() override;

    platform::Rx<std::optional<QList<ProgressLevel>>> progress;
    platform::Rx<std::optional<QList<ProgressHistoryItem>>> history;
    // Why the last progress fetch failed, until one succeeds.
    platform::Rx<std::optional<Failure>> progressFailure;
    // No progress is held because its fetch failed: its counts are unknown, not zero.
    bool progressFailed() const { return !progress.peek() && progressFailure.peek().has_value(); }
    platform::RxList<ProgressSuggestedGroup> suggestions;
    platform::Rx<bool> isLoadingSuggestions{false};
    platform::RxList<RootPhoto> rootPhotos;
    platform::Rx<bool> isLoadingRootPhotos{false};
    // Why the last fetch failed, until one succeeds: a failed list is not an empty one.
    platform::Rx<std::optional<Failure>> rootPhotosFailure;
    platform::RxList<DuoLearningPair> duos;
    platform::Rx<std::optional<ListResponseMeta>> duosMeta;
    platform::Rx<bool> isLoadingDuos{false};
    platform::Rx<std::optional<Failure>> duosFailure;
    // Raised on every bulk change of the difference groups.
    platform::Rx<int> groupsRevision{0};

    // Watches the signed-in flag: a sign-out drops what is held for the user.
    void onInit() override;
    void onClose() override;

    QCoro::Task<Result<QList<ProgressLevel>>> fetchProgress();
    QCoro::Task<Result<ProgressLevel>> saveLearningLevel(RootSearchResult root, double level);
    QCoro::Task<Result<void>> saveLearningLevelsBulk(QStringList roots, double level);
    QCoro::Task<Result<void>> undoLearningLevel(qint64 rootId);
    QCoro::Task<Result<QList<ProgressHistoryItem>>> fetchProgressHistory();
    QCoro::Task<> ensureHistoryLoaded();
    QCoro::Task<> refreshHistoryAfterLearn();
    void abandonHistorySweep();
    QCoro::Task<Result<QList<ProgressSuggestedGroup>>> fetchSuggestions();
    QCoro::Task<Result<LearningSuggestions>> fetchSuggestionPreview(qint64 rootId);
    QCoro::Task<Result<QStringList>> fetchTopicGroupSuggestion(QStringList tokens);
    QCoro::Task<Result<QList<RootPhoto>>> fetchRootPhotos();
    int todayLearnedRootsCount() const;

    // Difference groups and duos.
    QCoro::Task<Result<QList<DifferenceLearningGroup>>> fetchDifference(DifferenceType type);
    QCoro::Task<> ensureDifferenceGroupsLoaded();
    void clearDifferenceGroups();
    const platform::RxList<DifferenceLearningGroup>& differenceGroupsOf(DifferenceType type) const;
    const platform::Rx<bool>& isLoadingDifferenceOf(DifferenceType type) const;
    const platform::Rx<std::optional<Failure>>& differenceFailureOf(DifferenceType type) const;
    std::optional<ListResponseMeta> differenceMetaOf(DifferenceType type) const;
    QCoro::Task<Result<QList<DuoLearningPair>>> fetchDuos();
    QCoro::Task<Result<void>> saveGroupLearningLevel(LearningGroupRef ref, double level);
    void markGroupLearnedLocally(const LearningGroupRef& ref);
    QStringList readyGroupBadgeIds() const;
    bool groupBadgesReady() const;
    LearnedGroupCounts learnedGroupCounts() const;

    // Drops everything held for the signed-in user (on sign-out).
    void clearUserState();

    LearningRepository& repository() const { return *repository_; }

private:
    struct Sweep;
    void refreshAfterSave();
    QCoro::Task<Result<QList<ProgressHistoryItem>>> runSweep(std::shared_ptr<Sweep> sweep, quint64 number);

    std::shared_ptr<LearningRepository> repository_;
    quint64 progressIssued_ = 0;
    quint64 progressApplied_ = 0;
    quint64 historyIssued_ = 0;
    quint64 historyApplied_ = 0;
    quint64 userGeneration_ = 0;
    std::shared_ptr<Sweep> sweep_;
    std::array<std::unique_ptr<platform::RxList<DifferenceLearningGroup>>, 5> differenceGroups_;
    std::array<std::unique_ptr<platform::Rx<bool>>, 5> differenceLoading_;
    std::array<std::unique_ptr<platform::Rx<std::optional<Failure>>>, 5> differenceFailure_;
    std::array<bool, 5> differenceLoaded_{};
    std::array<std::optional<ListResponseMeta>, 5> differenceMeta_{};
    QMetaObject::Connection signInWatcher_;
};

}  // namespace app
