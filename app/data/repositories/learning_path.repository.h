#pragma once
// REST access to learning plans: the user's plans and enrolments, the platform's default plans,
// a plan's resolved stages and their roots, the next roots to learn, the builder's catalogue of
// topic indexes, previews, and the changes to custom plans. Bodies keep the member order the
// service expects; the purpose travels only for review ("REVIEW"). Throws what the REST client
// throws, and ParsingException for an answer of the wrong shape.

#include "app/data/models/learning_path.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class HttpHelper;

// Root names from any of the answer shapes: a list, or an object's "data" (else "roots") list;
// each element a text, an object's "root" (text, or an object with a "root"), else its "name".
// Trimmed, blanks dropped, order kept; anything else gives an empty list.
QStringList learningPathRootNames(const QJsonValue& answer);

class LearningPathRepository {
public:
    explicit LearningPathRepository(std::shared_ptr<HttpHelper> http);
    virtual ~LearningPathRepository() = default;

    virtual QCoro::Task<QList<LearningPlan>> fetchMyPlans(LearningPathPurpose purpose);
    // Sorted by order.
    virtual QCoro::Task<QList<LearningPlan>> fetchDefaultPlans(LearningPathPurpose purpose = LearningPathPurpose::learn);
    virtual QCoro::Task<PlanResolvedStructure> fetchDefaultPlanBlocks(qint64 id);
    virtual QCoro::Task<PlanResolvedStructure> fetchMyPlanBlocks(qint64 id);
    virtual QCoro::Task<QStringList> fetchBlockRoots(qint64 id, qint64 blockId);
    virtual QCoro::Task<QStringList> fetchRemainingRoots(qint64 id);
    virtual QCoro::Task<NextRootsBatch> fetchNextRoots(qint64 take);
    virtual QCoro::Task<QList<TopicIndexModel>> fetchBuilderIndexes();
    virtual QCoro::Task<RootTopicsByIndexModel> fetchBuilderIndexTopics(qint64 indexId);
    virtual QCoro::Task<PlanResolvedStructure> previewPlan(QList<PlanBlockSelector> selectors, bool includeRemaining,
                                                           LearningPathPurpose purpose);
    virtual QCoro::Task<> createCustomPlan(QList<PlanBlockSelector> selectors, bool includeRemaining, QString name,
                                           LearningPathPurpose purpose);
    virtual QCoro::Task<> updateCustomPlanBlocks(qint64 id, QList<PlanBlockSelector> selectors,
                                                 std::optional<bool> includeRemaining);
    virtual QCoro::Task<> updateIncludeRemaining(qint64 id, bool include);
    virtual QCoro::Task<> updateEnrollment(qint64 id);
    virtual QCoro::Task<> selectDefaultPlan(qint64 id);
    virtual QCoro::Task<> deleteOrUnenroll(qint64 id);

private:
    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
