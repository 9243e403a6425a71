#pragma once
// REST access to the user's learning: progress levels (one, in bulk, per group, undo), the
// statistics, the paged history and its full sweep, suggestions, root photos, difference groups
// and duos. Throws what the REST client throws; the learning service turns it into failures.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/duo_learning_pair.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/learning_progress.model.h"
#include "app/data/models/root_photo.model.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class HttpHelper;

struct ProgressHistoryPage {
    QList<ProgressHistoryItem> items;
    std::optional<qint64> total;
};

template <typename T>
struct ListWithMeta {
    QList<T> items;
    std::optional<ListResponseMeta> meta;
};

class LearningRepository {
public:
    static constexpr int kProgressLimit = 2000;
    static constexpr int kHistoryPageSize = 200;
    static constexpr int kHistoryMaxPages = 100;

    explicit LearningRepository(std::shared_ptr<HttpHelper> http);
    virtual ~LearningRepository() = default;

    QCoro::Task<QList<ProgressLevel>> fetchProgress();
    QCoro::Task<ProgressLevel> createLearningLevel(qint64 rootId, double level);
    QCoro::Task<> bulkSaveLearningLevel(QStringList roots, double level);
    QCoro::Task<> undoLearningLevel(qint64 rootId);
    QCoro::Task<ProgressStatsModel> fetchProgressStats();
    QCoro::Task<ProgressHistoryPage> fetchHistoryPage(int page);
    // Page 1 only.
    QCoro::Task<QList<ProgressHistoryItem>> fetchRecentProgressHistory();
    // Page 1, then pages 2 to min(ceil(total / 200), 100) at once, each retried once and empty
    // after a second error; deduplicated by id, the first kept.
    QCoro::Task<QList<ProgressHistoryItem>> fetchProgressHistory();
    QCoro::Task<QList<ProgressSuggestedGroup>> fetchSuggestions();
    QCoro::Task<LearningSuggestions> fetchSuggestionPreview(qint64 rootId);
    QCoro::Task<QStringList> fetchTopicGroupSuggestion(QStringList tokens);
    QCoro::Task<QList<RootPhoto>> fetchRootPhotos();

    QCoro::Task<ListWithMeta<DifferenceLearningGroup>> fetchDifference(DifferenceType type);
    QCoro::Task<ListWithMeta<DuoLearningPair>> fetchDuos();
    QCoro::Task<> saveGroupLearningLevel(LearningGroupRef ref, double level);

private:
    QCoro::Task<ProgressHistoryPage> fetchHistoryPageOrNothing(int page);

    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
