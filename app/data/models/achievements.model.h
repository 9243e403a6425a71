#pragma once
// The badges: a fixed catalogue of fourteen badges in four groups, each earning up to four stars
// as a counter of the learner's crosses its thresholds, and the membership level their total
// (at most 56) reaches. Pure values: the achievement services gather the counters and build a
// summary whenever a screen asks.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/membership_level.model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct RootModel;

struct BadgeSpec {
    QString id, title;
    QList<int> thresholds;  // four, ascending
    QString (*unit)(int);
    QString description;
    bool inDevelopment = false;
    std::optional<QString> allLabel;
    std::optional<QStringList> stepLabels;
    // The catalogue in order.
    static const QList<BadgeSpec>& catalogue();
    static const BadgeSpec* byId(const QString& id);
};

class BadgeState {
public:
    BadgeState(const BadgeSpec& spec, int value, std::optional<int> cap, int floor)
        : spec_(&spec), value_(std::max(0, value)), cap_(cap), floor_(std::max(0, floor)) {}
    const BadgeSpec& spec() const { return *spec_; }
    int value() const { return value_; }
    std::optional<int> cap() const { return cap_; }
    int floor() const { return floor_; }

    QList<int> thresholds() const;
    int computedStars() const;
    int stars() const;
    bool complete() const;
    int nextTarget() const;
    bool chasingAll() const;
    double fraction() const;
    QString caption() const;
    QString nextStarHint() const;

private:
    const BadgeSpec* spec_;
    int value_;
    std::optional<int> cap_;
    int floor_;
};

struct BadgeGroup {
    QString title;
    QList<BadgeState> badges;
};

struct CatalogBadgeCounts {
    int mostFrequent = 0, rare = 0, goldenLetter = 0, surahs = 0, certificates = 0, gameRounds = 0, surahsTotal = 0, quadTotal = 0;
};

// The learned and loaded difference groups of the three group badges.
struct GroupBadgeCounts {
    int meaningsLearned = 0, anagramsLearned = 0, swapsLearned = 0;
    int meaningsTotal = 0, anagramsTotal = 0, swapsTotal = 0;
};

class AchievementsSummary {
public:
    static AchievementsSummary of(const QList<ProgressLevel>& progress, const CatalogBadgeCounts& counts,
                                  const QHash<QString, int>& floors, const GroupBadgeCounts& groups,
                                  const std::optional<QList<ProgressHistoryItem>>& history);
    const QList<BadgeGroup>& groups() const { return groups_; }
    QList<BadgeState> badges() const;
    int stars() const;
    MembershipLevel level() const;
    std::optional<int> starsToNext() const;
    std::optional<BadgeState> nearestStar() const;

private:
    QList<BadgeGroup> groups_;
};

// The sources behind the badges: a badge's value is trusted only once its source has loaded.
extern const QSet<QString> kCatalogBadgeIds;
extern const QSet<QString> kGroupBadgeIds;
extern const QSet<QString> kHistoryBadgeIds;

// More than three characters once every blank is removed (the text is not trimmed first).
bool isQuadrilateralRoot(const QString& root);
// The n roots that occur most, largest count first, equal counts by text.
QStringList mostFrequentRootPool(const QList<RootModel>& roots, int n);

// The counted units: 1 and 2 have their own words, 3 to 10 the plural, any other the singular.
namespace BadgeUnits {
QString roots(int n);
QString letters(int n);
QString surahs(int n);
QString days(int n);
QString times(int n);
QString groups(int n);
QString certificates(int n);
QString rounds(int n);
QString shares(int n);
}  // namespace BadgeUnits

}  // namespace app
