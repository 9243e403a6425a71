/*
 * Turns learning-plan operations into single HTTP requests under v2 and their JSON answers into
 * model values. Reads build a path, await the client and pass the answer through a shape helper
 * (unwrapList, asJsonMap or learningPathRootNames) before the result is built. Writes list their
 * members as ready JSON text, await the request so that its errors reach the caller, and drop the
 * answer. The only state is the shared client: nothing is cached, so a caller sees the effect of a
 * write only by fetching again.
 */
#include "app/data/repositories/learning_path.repository.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace app {

namespace {

const QString kV2 = QStringLiteral("v2");
const QString kMe = QStringLiteral("me");
const QString kPaths = QStringLiteral("learning-paths");

bool isReview(LearningPathPurpose purpose) { return purpose == LearningPathPurpose::review; }

QString idText(qint64 id) { return QString::number(id); }

// Gives the bare JSON literal. Member values enter the body as finished JSON text, so booleans go
// in as they are, while strings must first pass through compactJsonText.
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A body of members in their given order.
HttpOptions withBody(const JsonTextMembers& members) {
    HttpOptions options;
    // The bytes are fixed here and sent as a raw body because a QJsonObject would sort its keys
    // and lose the order of the members.
    options.rawBody = jsonObjectText(members).toUtf8();
    return options;
}

// Serves the two plan lists, where the purpose is a query item; previewPlan and createCustomPlan
// put it in the body instead. For any other purpose the options stay at their defaults.
HttpOptions purposeQuery(LearningPathPurpose purpose) {
    HttpOptions options;
    if (isReview(purpose)) options.queryParameters.insert(QStringLiteral("purpose"), QStringLiteral("REVIEW"));
    return options;
}

// Keeps the order of the answer; fetchDefaultPlans sorts afterwards, fetchMyPlans does not.
QList<LearningPlan> plansOf(const QJsonValue& answer) {
    QList<LearningPlan> plans;
    for (const QJsonObject& o : unwrapList(answer)) plans.append(LearningPlan::fromJson(o));
    return plans;
}

// Tries the shapes in a fixed order and stops at the first that applies. An object under "root"
// settles the matter alone: {"root":{"id":3},"name":"x"} gives nothing and does not fall back to
// "name". With "root" missing, null or a number, "name" is read.
std::optional<QString> nameOf(const QJsonValue& element) {
    if (element.isString()) return element.toString();
    if (!element.isObject()) return std::nullopt;
    const QJsonObject o = element.toObject();
    const QJsonValue root = o.value(QStringLiteral("root"));
    if (root.isString()) return root.toString();
    if (root.isObject()) {
        const QJsonValue inner = root.toObject().value(QStringLiteral("root"));
        return inner.isString() ? std::optional<QString>(inner.toString()) : std::nullopt;
    }
    const QJsonValue name = o.value(QStringLiteral("name"));
    return name.isString() ? std::optional<QString>(name.toString()) : std::nullopt;
}

}  // namespace

QStringList learningPathRootNames(const QJsonValue& answer) {
    QJsonValue list = answer;
    if (answer.isObject()) {
        const QJsonObject o = answer.toObject();
        const QJsonValue data = o.value(QStringLiteral("data"));
        // A null "data" counts as missing, so {"data":null,"roots":["a"]} reads "roots". A "data"
        // of any other type wins even when it is no list: {"data":{},"roots":["a"]} ends as an
        // empty list.
        list = (data.isNull() || data.isUndefined()) ? o.value(QStringLiteral("roots")) : data;
    }
    QStringList names;
    if (!list.isArray()) return names;
    for (const QJsonValue& element : list.toArray()) {
        const std::optional<QString> name = nameOf(element);
        if (!name) continue;
        // Trimming comes before the emptiness test, so a name of spaces is dropped too. Repeated
        // names are kept.
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty()) names.append(trimmed);
    }
    return names;
}

// Shares ownership, so the client lives at least as long as the repository. The pointer must not
// be null, as the methods dereference it without a check.
LearningPathRepository::LearningPathRepository(std::shared_ptr<HttpHelper> http) : http_(std::move(http)) {}

QCoro::Task<QList<LearningPlan>> LearningPathRepository::fetchMyPlans(LearningPathPurpose purpose) {
    auto request = http_->get(path({kV2, kMe, kPaths}), purposeQuery(purpose));
    const QJsonValue answer = co_await std::move(request);
    co_return plansOf(answer);
}

QCoro::Task<QList<LearningPlan>> LearningPathRepository::fetchDefaultPlans(LearningPathPurpose purpose) {
    auto request = http_->get(path({kV2, kPaths, QStringLiteral("defaults")}), purposeQuery(purpose));
    const QJsonValue answer = co_await std::move(request);
    QList<LearningPlan> plans = plansOf(answer);
    // The stable sort keeps the answer's order among equal values: plans A, B, C with orders 2, 1,
    // 1 come out as B, C, A.
    std::stable_sort(plans.begin(), plans.end(), [](const LearningPlan& a, const LearningPlan& b) { return a.order < b.order; });
    co_return plans;
}

// Default plans sit outside the "me" branch: id 7 asks for v2/learning-paths/defaults/7/blocks,
// while fetchMyPlanBlocks asks for v2/me/learning-paths/7/blocks. The ids of one list therefore
// belong with its own method.
QCoro::Task<PlanResolvedStructure> LearningPathRepository::fetchDefaultPlanBlocks(qint64 id) {
    auto request = http_->get(path({kV2, kPaths, QStringLiteral("defaults"), idText(id), QStringLiteral("blocks")}));
    const QJsonValue answer = co_await std::move(request);
    co_return PlanResolvedStructure::fromJson(asJsonMap(answer));
}

QCoro::Task<PlanResolvedStructure> LearningPathRepository::fetchMyPlanBlocks(qint64 id) {
    auto request = http_->get(path({kV2, kMe, kPaths, idText(id), QStringLiteral("blocks")}));
    const QJsonValue answer = co_await std::move(request);
    co_return PlanResolvedStructure::fromJson(asJsonMap(answer));
}

// The block is addressed beneath its plan, so both ids are needed: (7, 3) asks for
// v2/me/learning-paths/7/blocks/3/roots.
QCoro::Task<QStringList> LearningPathRepository::fetchBlockRoots(qint64 id, qint64 blockId) {
    auto request = http_->get(
        path({kV2, kMe, kPaths, idText(id), QStringLiteral("blocks"), idText(blockId), QStringLiteral("roots")}));
    const QJsonValue answer = co_await std::move(request);
    co_return learningPathRootNames(answer);
}

// An empty result can mean an empty list or an answer of unknown shape, since
// learningPathRootNames does not tell the two apart.
QCoro::Task<QStringList> LearningPathRepository::fetchRemainingRoots(qint64 id) {
    auto request = http_->get(path({kV2, kMe, kPaths, idText(id), QStringLiteral("remaining-roots")}));
    const QJsonValue answer = co_await std::move(request);
    co_return learningPathRootNames(answer);
}

// The path carries no plan id, unlike fetchRemainingRoots, and take is sent as given, with no
// range check here.
QCoro::Task<NextRootsBatch> LearningPathRepository::fetchNextRoots(qint64 take) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("take"), QString::number(take));
    auto request = http_->get(path({kV2, kMe, kPaths, QStringLiteral("next-roots")}), options);
    const QJsonValue answer = co_await std::move(request);
    co_return NextRootsBatch::fromJson(asJsonMap(answer));
}

QCoro::Task<QList<TopicIndexModel>> LearningPathRepository::fetchBuilderIndexes() {
    auto request = http_->get(path({kV2, QStringLiteral("learning-path-options"), QStringLiteral("indexes")}));
    const QJsonValue answer = co_await std::move(request);
    QList<TopicIndexModel> indexes;
    for (const QJsonObject& o : unwrapList(answer)) indexes.append(TopicIndexModel::fromJson(o));
    co_return indexes;
}

QCoro::Task<RootTopicsByIndexModel> LearningPathRepository::fetchBuilderIndexTopics(qint64 indexId) {
    auto request = http_->get(
        path({kV2, QStringLiteral("learning-path-options"), QStringLiteral("indexes"), idText(indexId), QStringLiteral("topics")}));
    const QJsonValue answer = co_await std::move(request);
    co_return RootTopicsByIndexModel::fromJson(asJsonMap(answer));
}

QCoro::Task<PlanResolvedStructure> LearningPathRepository::previewPlan(QList<PlanBlockSelector> selectors,
                                                                       bool includeRemaining, LearningPathPurpose purpose) {
    JsonTextMembers members{{QStringLiteral("blocks"), selectorsJson(selectors)},
                            {QStringLiteral("includeRemaining"), boolText(includeRemaining)}};
    // Appended last, so the other members keep their places whether or not the purpose is sent.
    if (isReview(purpose)) members.append({QStringLiteral("purpose"), compactJsonText(QStringLiteral("REVIEW"))});
    auto request = http_->post(path({kV2, kPaths, QStringLiteral("preview")}), withBody(members));
    const QJsonValue answer = co_await std::move(request);
    co_return PlanResolvedStructure::fromJson(asJsonMap(answer));
}

// Sends makePrimary as true every time, so a caller cannot create a plan through this method
// without asking for it to become the primary one. The new plan is not returned.
QCoro::Task<> LearningPathRepository::createCustomPlan(QList<PlanBlockSelector> selectors, bool includeRemaining,
                                                       QString name, LearningPathPurpose purpose) {
    JsonTextMembers members{{QStringLiteral("name"), compactJsonText(name)},
                            {QStringLiteral("blocks"), selectorsJson(selectors)},
                            {QStringLiteral("includeRemaining"), boolText(includeRemaining)},
                            {QStringLiteral("makePrimary"), boolText(true)}};
    if (isReview(purpose)) members.append({QStringLiteral("purpose"), compactJsonText(QStringLiteral("REVIEW"))});
    auto request = http_->post(path({kV2, kMe, kPaths, QStringLiteral("custom")}), withBody(members));
    co_await std::move(request);
}

QCoro::Task<> LearningPathRepository::updateCustomPlanBlocks(qint64 id, QList<PlanBlockSelector> selectors,
                                                             std::optional<bool> includeRemaining) {
    JsonTextMembers members{{QStringLiteral("blocks"), selectorsJson(selectors)}};
    // Unset and false differ: unset leaves the member out of the body, false sends
    // "includeRemaining":false. Use updateIncludeRemaining to send the flag without blocks.
    if (includeRemaining) members.append({QStringLiteral("includeRemaining"), boolText(*includeRemaining)});
    // The JSON body argument stays undefined because the payload travels as raw bytes in the
    // options; the other PATCH calls below do the same.
    auto request = http_->patch(path({kV2, kMe, kPaths, idText(id)}), QJsonValue(QJsonValue::Undefined),
                                withBody(members));
    co_await std::move(request);
}

QCoro::Task<> LearningPathRepository::updateIncludeRemaining(qint64 id, bool include) {
    auto request = http_->patch(path({kV2, kMe, kPaths, idText(id)}), QJsonValue(QJsonValue::Undefined),
                                withBody({{QStringLiteral("includeRemaining"), boolText(include)}}));
    co_await std::move(request);
}

// Uses the same PATCH path as the two updates above; the body member alone tells the changes
// apart. It can only ask for primary, never withdraw it.
QCoro::Task<> LearningPathRepository::updateEnrollment(qint64 id) {
    auto request = http_->patch(path({kV2, kMe, kPaths, idText(id)}), QJsonValue(QJsonValue::Undefined),
                                withBody({{QStringLiteral("makePrimary"), boolText(true)}}));
    co_await std::move(request);
}

// The id goes in the body as a bare number, not in the path: id 7 sends
// {"learningPathId":7,"makePrimary":true}.
QCoro::Task<> LearningPathRepository::selectDefaultPlan(qint64 id) {
    auto request = http_->post(path({kV2, kMe, kPaths, QStringLiteral("select")}),
                               withBody({{QStringLiteral("learningPathId"), QString::number(id)},
                                                    {QStringLiteral("makePrimary"), boolText(true)}}));
    co_await std::move(request);
}

// One DELETE covers both cases. Only the id is sent, so nothing on this side distinguishes a
// custom plan from an enrolment.
QCoro::Task<> LearningPathRepository::deleteOrUnenroll(qint64 id) {
    auto request = http_->del(path({kV2, kMe, kPaths, idText(id)}));
    co_await std::move(request);
}

}  // namespace app
