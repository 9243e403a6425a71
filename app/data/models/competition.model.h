#pragma once
// The current learning competition as the service answers it: its name and its topics, each with
// the topic's roots, the learner's progress in it, the last exam and the certificate once issued.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// An exam mark passes from 80 up: the exam, the topic stages and the certificate flow agree on it.
inline constexpr qint64 kCompetitionPassMark = 80;

struct CompetitionProgress {
    qint64 learned = 0;
    qint64 total = 0;
    static CompetitionProgress fromJson(const QJsonObject& json);
    bool operator==(const CompetitionProgress&) const = default;
};

struct CompetitionLastExam {
    qint64 attemptId = 0;
    qint64 mark = 0;  // percent
    static CompetitionLastExam fromJson(const QJsonObject& json);
    bool operator==(const CompetitionLastExam&) const = default;
};

struct CompetitionCertificate {
    QString id;
    QString name;
    std::optional<QDateTime> date;  // local time
    bool receiveNews = false;
    bool publishAchievements = false;
    static CompetitionCertificate fromJson(const QJsonObject& json);
    bool operator==(const CompetitionCertificate&) const = default;
};

struct CompetitionTopic {
    qint64 id = 0;
    QString topic;
    QStringList roots;
    CompetitionProgress progress;
    std::optional<CompetitionLastExam> lastExam;
    std::optional<CompetitionCertificate> certificate;
    static CompetitionTopic fromJson(const QJsonObject& json);
    bool operator==(const CompetitionTopic&) const = default;
};

struct CompetitionModel {
    QString name;
    QList<CompetitionTopic> topics;

    bool hasTopics() const { return !topics.isEmpty(); }
    // Missing keys take their defaults; a key of the wrong type throws ParsingException, so a
    // reply is read whole or not at all.
    static CompetitionModel fromJson(const QJsonObject& json);
    bool operator==(const CompetitionModel&) const = default;
};

}  // namespace app
