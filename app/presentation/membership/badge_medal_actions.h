#pragma once
// Where each badge's calls to action lead: the learning that makes its counter grow. Every
// action is asynchronous and never fails to its caller; an empty result ends in a snack bar.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

enum class DifferenceType;

struct BadgeCta {
    QString label;
    std::function<QCoro::Task<>()> action;
};

// The primary call of a badge (always one) and the secondary one, when it has one.
BadgeCta badgeLearnCta(const QString& badgeId);
std::optional<BadgeCta> badgeCta(const QString& badgeId);

namespace BadgeActions {
// Opens the learning journey on a learnable group of a topic index (a random one without a
// group hint).
QCoro::Task<> startLearningInIndex(QString index, std::optional<QString> type, std::optional<QString> group);
// Opens a journey on one difference group of a type, fresh ones first.
QCoro::Task<> startGroupLearning(DifferenceType type, QString title);
QCoro::Task<> openCompetition();
QCoro::Task<> openIndex(QString index, std::optional<QString> type, std::optional<QString> group);
void openLearningCards();
void openGames();
// Picks which of the swap families the swaps badge starts (tests fix it).
void setSwapPicker(std::function<int(int)> pick);
}  // namespace BadgeActions

}  // namespace app
