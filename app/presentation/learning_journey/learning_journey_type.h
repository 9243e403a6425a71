#pragma once
// What a learning journey is: its kind, the status of a root by the learner's progress, which
// roots it takes, and the one argument map of "/learning-journey", read key by key (a value of
// the wrong kind counts as missing).

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/revision.model.h"
#include "app/presentation/groups/widgets/topic_group_compose_options.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// Index order matters: the controller and the screen dispatch on it.
enum class LearningJourneyType { single, binary, groups, difference };
enum class LearningJourneyRootStatus { unlearned, read, needsReview, learned };
enum class LearningJourneyScope { all, newOnly, groupsOnly, custom };

inline constexpr LearningJourneyRootStatus kLearningJourneyRootStatuses[] = {
    LearningJourneyRootStatus::unlearned, LearningJourneyRootStatus::read, LearningJourneyRootStatus::needsReview,
    LearningJourneyRootStatus::learned};

// The value's own name ("single", "needsReview", "newOnly").
QString learningJourneyTypeName(LearningJourneyType type);
QString learningJourneyRootStatusName(LearningJourneyRootStatus status);
QString learningJourneyScopeName(LearningJourneyScope scope);
// "LearningJourneyType.single" and the like.
QString toString(LearningJourneyType type);
QString toString(LearningJourneyRootStatus status);
QString toString(LearningJourneyScope scope);
// Exact names only.
std::optional<LearningJourneyRootStatus> learningJourneyRootStatusFromName(const QString& name);
std::optional<LearningJourneyScope> learningJourneyScopeFromName(const QString& name);

inline size_t qHash(LearningJourneyRootStatus s, size_t seed = 0) noexcept { return ::qHash(int(s), seed); }

// The scope sheet's answer; the statuses are empty unless the scope is custom.
class LearningJourneyScopeSelection {
public:
    static LearningJourneyScopeSelection all() { return LearningJourneyScopeSelection(LearningJourneyScope::all, {}); }
    static LearningJourneyScopeSelection newOnly() {
        return LearningJourneyScopeSelection(LearningJourneyScope::newOnly, {});
    }
    static LearningJourneyScopeSelection groupsOnly() {
        return LearningJourneyScopeSelection(LearningJourneyScope::groupsOnly, {});
    }
    static LearningJourneyScopeSelection custom(QSet<LearningJourneyRootStatus> statuses) {
        return LearningJourneyScopeSelection(LearningJourneyScope::custom, std::move(statuses));
    }

    LearningJourneyScope scope() const { return scope_; }
    const QSet<LearningJourneyRootStatus>& statuses() const { return statuses_; }
    bool hasCustomStatuses() const { return scope_ == LearningJourneyScope::custom && !statuses_.isEmpty(); }
    // The statuses' names in index order (for "rootsStatusFilters").
    QStringList statusNames() const;
    bool operator==(const LearningJourneyScopeSelection&) const = default;

private:
    LearningJourneyScopeSelection(LearningJourneyScope scope, QSet<LearningJourneyRootStatus> statuses)
        : scope_(scope), statuses_(scope == LearningJourneyScope::custom ? std::move(statuses)
                                                                         : QSet<LearningJourneyRootStatus>{}) {}
    LearningJourneyScope scope_;
    QSet<LearningJourneyRootStatus> statuses_;
};

// A LearningJourneyType value as it is; a text (trimmed, lower case): "binary", "pair", "pairs"
// → binary; "groups", "group" → groups; "difference", "semantic_difference", "diff" →
// difference; anything else, and any other value, → single.
LearningJourneyType learningJourneyTypeFromArgument(const QVariant& value);

// The route's argument map, every key read on its own.
struct LearningJourneyArguments {
    bool isMap = false;
    QString title;  // trimmed; empty when blank or missing
    LearningJourneyType type = LearningJourneyType::single;
    std::optional<QList<QStringList>> chunks;
    LearningJourneyScope scope = LearningJourneyScope::newOnly;
    QSet<LearningJourneyRootStatus> statuses;
    DifferenceType differenceType = DifferenceType::diff;
    std::optional<QList<DifferenceLearningGroup>> differenceGroups;
    QList<std::optional<qint64>> duoIds;
    bool reviewMode = false;
    bool planSession = false;
    bool revisionSession = false;
    std::optional<QVariant> revisionRoots;  // the raw list, read by the controller's round seeding
    std::optional<QVariantMap> revisionBatch;
    std::optional<TopicGroupComposeOptions> topicGroupCompose;

    static LearningJourneyArguments read(const QVariant& arguments);
};

// The parsers of single keys, with the rules above.
std::optional<QList<QStringList>> parseJourneyChunks(const QVariant& value);
std::optional<QList<DifferenceLearningGroup>> parseJourneyDifferenceGroups(const QVariant& value);
QList<std::optional<qint64>> parseJourneyDuoIds(const QVariant& value);
// The maps of a list read as RevisionRoot records; other items and unreadable maps are skipped.
QList<RevisionRoot> parseJourneyRevisionRoots(const QVariant& value);

}  // namespace app

Q_DECLARE_METATYPE(app::LearningJourneyType)
Q_DECLARE_METATYPE(app::DifferenceLearningGroup)
