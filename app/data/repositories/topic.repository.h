#pragma once
// The topic calls of the maker's service: the catalogue of topic indexes, the groups of one
// index, the flat topic list, the current learning competition with its exams and certificates. It maps JSON to records and throws; it never catches and caches
// nothing (the root index and game services cache what they read).

#include "app/data/models/competition.model.h"
#include "app/data/models/competition_exam.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

namespace app {

class HttpHelper;

class TopicRepository {
public:
    static constexpr int kTopicsLimit = 1000;

    explicit TopicRepository(HttpHelper* http) : http_(http) {}
    virtual ~TopicRepository() = default;

    // The envelope's list (the body or its "data"), objects only; empty for anything else.
    virtual QCoro::Task<QList<TopicIndexModel>> fetchTopicIndexes();
    // The "data" object, else the body; a body that is not an object fails.
    virtual QCoro::Task<RootTopicsByIndexModel> fetchRootTopicsByIndex(qint64 indexId);
    // The body's "data" must be a list of objects.
    virtual QCoro::Task<QList<TopicModel>> fetchTopics();
    // The current learning competition: the "data" object, else the body; no object fails.
    virtual QCoro::Task<CompetitionModel> fetchCompetitions();
    // Opens an exam attempt: POST "/v2/competitions/start?topicId=…" without a body.
    virtual QCoro::Task<CompetitionExamStart> startCompetitionExam(qint64 topicId);
    // One answer of an attempt; the body is {"questionId", "selectedChoice"}.
    virtual QCoro::Task<CompetitionExamAnswer> submitCompetitionAnswer(qint64 attemptId, qint64 questionId,
                                                                       QString choiceId, qint64 topicId);
    // Issues the certificate of a passed attempt. The body keeps the service's key order.
    virtual QCoro::Task<CompetitionCertificate> requestCertificate(qint64 attemptId, QString name,
                                                                   bool publishAchievements, bool receiveNews);
    // The certificate's PNG. The id goes into the path as one encoded segment: an empty, "." or
    // ".." id fails before anything is sent.
    virtual QCoro::Task<QByteArray> downloadCertificatePng(QString certificateId);

private:
    HttpHelper* http_;
};

}  // namespace app
