#pragma once
// How features open a learning journey over a list of roots: the learner is asked which roots to
// take when some are already learned, every root becomes its own chunk, and "/learning-journey"
// is pushed or put in place of the current route. None of these throws or reports a result.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/presentation/learning_journey/learning_journey_type.h"
#include "app/presentation/groups/widgets/topic_group_compose_options.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

inline constexpr const char kLearningJourneyRoute[] = "/learning-journey";

// True when the journey's route is registered in this build.
bool learningJourneyAvailable();

// The trimmed root texts of the models, empty ones dropped, in order.
QStringList rootNamesFromModels(const QList<RootModel>& models);

// The roots a scope selection keeps: all for all and groupsOnly, the unlearned for newOnly, the
// roots of the chosen statuses for custom (none without a status).
QStringList rootsForLearningJourneySelection(const QStringList& roots, const std::optional<QList<ProgressLevel>>& progress,
                                             const LearningJourneyScopeSelection& selection);

// A single journey, one chunk per root in the given order. With onReturn, completes (and runs
// it) only once the learner has left the journey.
QCoro::Task<> openLearningJourneyWithRootsAsync(QString title, QStringList roots,
                                                std::function<QCoro::Task<>()> onReturn = {},
                                                bool replaceRoute = false);
// The models' root texts; with none left, "لا توجد جذور للتعلم" and nothing opens.
QCoro::Task<> openLearningJourneyWithRootModelsAsync(QString title, QList<RootModel> roots);
// A journey titled "تكوين مجموعة" that remembers the compose options.
QCoro::Task<> openLearningJourneyForComposedTopicGroup(QStringList roots, TopicGroupComposeOptions options);
// The same in place of the journey that asked for it.
QCoro::Task<> replaceLearningJourneyForComposedTopicGroup(QStringList roots, TopicGroupComposeOptions options);
// A journey over a suggested group's unlearned roots in place of the current one.
QCoro::Task<> replaceLearningJourneyForSuggestion(ProgressSuggestedGroup group);

}  // namespace app
