#pragma once
// How features open a learning journey over a list of roots: the learner is asked which roots to
// take when some are already learned, every root becomes its own chunk, and "/learning-journey"
// is pushed or put in place of the current route. None of these throws or reports a result.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/revision.model.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The difficulty and frequency choices of a composed topic group. They travel with the learning
// journey under "topicGroupCompose", so that a finished journey can restart or continue with the
// same choices.

namespace app {

struct TopicGroupComposeOptions {
    QStringList difficulties;
    QStringList frequencies;

    // Each axis from its plural key, else (absent or null) from the older singular key; a list
    // keeps its trimmed non-empty texts, a text becomes a one-element list, anything else nothing.
    static TopicGroupComposeOptions fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The difficulties, then the frequencies: the tokens of a suggestion request.
    QStringList tokens() const;
    // The label of the action that continues with the same choices.
    QString continueLearningPhrase() const;

    bool operator==(const TopicGroupComposeOptions&) const = default;
};

// "easy" → "سهل", "hard" → "صعب" (ignoring case and blanks), else the trimmed token.
QString topicGroupDifficultyLabel(const QString& token);
// "most" → "كثيرة التكرار", "least" → "قليلة التكرار", else the trimmed token.
QString topicGroupFrequencyLabel(const QString& token);

}  // namespace app

// What a learning journey is: its kind, the status of a root by the learner's progress, which
// roots it takes, and the one argument map of "/learning-journey", read key by key (a value of
// the wrong kind counts as missing).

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

// A root's standing by the learner's progress, and root lists filtered by it. Two rules stay
// apart on purpose: "learned" (level 2 or more, or familiar) decides what "new only" leaves out,
// while the status ladder puts level 2 under "needs review".

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace app {

using ProgressList = std::optional<QList<ProgressLevel>>;

// The first record whose trimmed root equals the trimmed root.
std::optional<ProgressLevel> progressForRoot(const QString& root, const ProgressList& progress);
bool rootIsLearned(const QString& root, const ProgressList& progress);
LearningJourneyRootStatus rootStatusForLearningJourney(const QString& root, const ProgressList& progress);
bool rootMatchesAnyStatus(const QString& root, const ProgressList& progress,
                          const QSet<LearningJourneyRootStatus>& statuses);
QStringList filterRootsNewOnly(const QStringList& roots, const ProgressList& progress);
// An empty set keeps nothing.
QStringList filterRootsByStatuses(const QStringList& roots, const ProgressList& progress,
                                  const QSet<LearningJourneyRootStatus>& statuses);
// A progress list that is present and not empty, and at least one learned root.
bool groupHasLearnedRoots(const QStringList& roots, const ProgressList& progress);

}  // namespace app

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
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

class LearningJourneyController;

// A journey controller as the plan session's flows reach it, held weakly: one that closed or went
// meanwhile reads as gone.
class JourneyHandle {
public:
    // The journey controller already made, else an empty handle.
    static JourneyHandle made();
    // The registered journey controller (made now if it waited in the registry), else empty.
    static JourneyHandle registered();
    // Whether the handle was taken from a journey (it may have gone since).
    bool isSet() const { return set_; }
    // Gone, or closed.
    bool isGone() const;
    bool isPlanSession() const;
    bool isEnded() const;
    int loadedChunkCount() const;
    // Starts the journey again over the chunks; completes at once when it is gone.
    QCoro::Task<> restartWithChunks(QList<QStringList> chunks) const;

private:
    std::weak_ptr<LearningJourneyController> journey_;
    bool set_ = false;
};

// The plan session's next round of a whole goal, which its ending offers; set by the learning
// path when it is part of the app (registerLearningPathPorts), empty until then.
std::function<QCoro::Task<>()>& nextPlanSessionRound();

// A journey controller left registered by another route would keep its old arguments: before a
// new journey is pushed it is dropped, unless the journey's own route is on top.
void dropJourneyOffItsRoute();

// The cards the root group screens share with the journeys over several roots: a root's card
// (name and count, tags, core meaning, optionally its inflection and one verse; with difference
// items, the meaning read as a difference meaning with lemma marks), and the card above a
// difference group that shows the meaning its roots share.
QWidget* makeJourneyRootCard(RootSearchResult root, std::optional<QuranAyah> ayah, bool hideInflection,
                             std::optional<QList<DifferenceItem>> differenceItems, QWidget* parent = nullptr);
QWidget* makeDifferenceDomainCard(QString domain, QColor accent, std::optional<DifferenceType> type = {},
                                  QWidget* parent = nullptr);

// The scope sheet (all, new only, by status, or the groups); completes with the chosen
// selection, or none when the sheet is dismissed.
QCoro::Task<std::optional<LearningJourneyScopeSelection>> showLearningJourneyScopeSheet(
    std::optional<QList<ProgressLevel>> progress = std::nullopt, QStringList roots = {},
    bool showBrowseGroupsOption = false, std::optional<QString> title = std::nullopt);

}  // namespace app
