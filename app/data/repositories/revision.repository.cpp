/*
 * Builds the revision requests under v2 and turns each answer into its model. The three methods
 * follow one sequence: fill an HttpOptions, start the call, await it, pass the answer through
 * asJsonMap and hand the result to the model's fromJson. Only posting sends a body, and it goes
 * out as raw bytes, not as a QJsonObject.
 */
#include "app/data/repositories/revision.repository.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

RevisionRepository::RevisionRepository(std::shared_ptr<HttpHelper> http) : http_(std::move(http)) {}

QCoro::Task<RevisionIngestResponse> RevisionRepository::postEvents(QList<RevisionEvent> batch) {
    // Written by hand so that each event keeps its members in wire order.
    QByteArray body = "{\"events\":[";
    // The comma goes in front of each event but the first, so none can trail: two events A and B
    // give {"events":[A,B]}. An empty batch is still posted, as {"events":[]}.
    for (qsizetype i = 0; i < batch.size(); ++i) {
        if (i) body += ',';
        body += writeOrderedJsonObject(batch[i].toWire()).toUtf8();
    }
    body += "]}";
    HttpOptions options;
    options.rawBody = body;
    const QString p = path({QStringLiteral("v2"), QStringLiteral("revision"), QStringLiteral("events")});
    auto request = http_->post(p, options);
    const QJsonValue answer = co_await std::move(request);
    co_return RevisionIngestResponse::fromJson(asJsonMap(answer));
}

QCoro::Task<RevisionStats> RevisionRepository::fetchStats(qint64 tzOffsetMin) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("tz_offset_min"), QString::number(tzOffsetMin));
    const QString p = path({QStringLiteral("v2"), QStringLiteral("revision"), QStringLiteral("stats")});
    auto request = http_->get(p, options);
    const QJsonValue answer = co_await std::move(request);
    co_return RevisionStats::fromJson(asJsonMap(answer));
}

QCoro::Task<RevisionBatch> RevisionRepository::fetchNextRoots(bool ahead, qint64 take, qint64 tzOffsetMin) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("take"), QString::number(take));
    options.queryParameters.insert(QStringLiteral("tz_offset_min"), QString::number(tzOffsetMin));
    // False is expressed by leaving the key out; "ahead=false" is never sent.
    if (ahead) options.queryParameters.insert(QStringLiteral("ahead"), QStringLiteral("true"));
    const QString p = path({QStringLiteral("v2"), QStringLiteral("me"), QStringLiteral("revision"), QStringLiteral("next-roots")});
    auto request = http_->get(p, options);
    const QJsonValue answer = co_await std::move(request);
    co_return RevisionBatch::fromJson(asJsonMap(answer));
}

}  // namespace app
