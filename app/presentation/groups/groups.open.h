#pragma once

// The difficulty and frequency choices of a composed topic group. They travel with the learning
// journey under "topicGroupCompose", so that a finished journey can restart or continue with the
// same choices.

#include <QJsonObject>
#include <QStringList>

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
// The deep link to one group: found in the group service's list (fetched first when that list is
// empty) it opens "/group-info"; otherwise "/user-groups".

#include <QCoro/QCoroTask>

namespace app {

QCoro::Task<> openGroupLink(qint64 groupId);

}  // namespace app
