/*
 * Sends the games' requests and brings each loosely shaped reply into the form a record can read.
 * The catalogue, the saved round, the statistics and the name are unwrapped here, each by its own
 * rule, while the two leaderboards hand the whole reply to their page records. No state is kept
 * between calls apart from the shared client, so they can be made in any order.
 */
#include "app/data/repositories/challenges.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {


namespace {

// These paths are constants; callers' values travel in the query or the body, so no path needs
// encoding.
const QString kChallenges = QStringLiteral("/v2/challenges");
const QString kRounds = QStringLiteral("/v2/challenges/rounds");
const QString kLeaderboard = QStringLiteral("/v2/challenges/leaderboard");
const QString kOverall = QStringLiteral("/v2/challenges/leaderboard/overall");
const QString kMyStats = QStringLiteral("/v2/challenges/me/stats");
const QString kMyName = QStringLiteral("/v2/challenges/me/name");

// The name object of a reply: one with "name" as it is, else its "data" object, else itself.
QJsonObject namePayload(const QJsonValue& reply) {
    const QJsonObject object = challenge_json::asMap(reply);
    // The order matters: a reply with "name" at the top is kept whole even if "data" stands beside
    // it. A "data" that is not an object is ignored, so the result may still lack a name.
    if (object.contains(QStringLiteral("name"))) return object;
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (data.isObject()) return data.toObject();
    return object;
}

}  // namespace

QCoro::Task<QList<ChallengeDto>> ChallengesRepository::fetchChallenges() {
    auto request = http_->get(kChallenges);
    const QJsonValue reply = co_await std::move(request);
    // An object without "data" gives an undefined value, so asMapList can be handed something that
    // is not a list.
    const QJsonValue list = reply.isObject() ? reply.toObject().value(QStringLiteral("data")) : reply;
    QList<ChallengeDto> out;
    for (const QJsonObject& row : challenge_json::asMapList(list)) out.append(ChallengeDto::fromJson(row));
    co_return out;
}

QCoro::Task<SaveChallengeRoundResult> ChallengesRepository::saveRound(CreateChallengeRound round) {
    HttpOptions options;
    // Sent as ready-made text because a QJsonObject sorts its keys, which would lose the order
    // toJsonText wrote.
    options.rawBody = round.toJsonText().toUtf8();
    auto request = http_->post(kRounds, options);
    const QJsonValue reply = co_await std::move(request);
    QJsonObject object = challenge_json::asMap(reply);
    const QJsonValue data = object.value(QStringLiteral("data"));
    // Only an object replaces the outer reply; with {"data": null} the outer one is read.
    if (data.isObject()) object = data.toObject();
    co_return SaveChallengeRoundResult::fromJson(object);
}

QCoro::Task<GameBoardPage> ChallengesRepository::fetchLeaderboard(qint64 challengeId, qint64 page) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("challenge_id"), QString::number(challengeId));
    options.queryParameters.insert(QStringLiteral("page"), QString::number(page));
    options.queryParameters.insert(QStringLiteral("limit"), QString::number(kGamePageSize));
    auto request = http_->get(kLeaderboard, options);
    const QJsonValue reply = co_await std::move(request);
    // The reply goes in with its wrapper unopened, and the row reader is passed along for the page
    // record to use on the entries.
    co_return GameBoardPage::fromJson(reply, &LeaderboardEntry::fromJson);
}

// The limit comes first and the page second; both have the same type, so swapped arguments would
// compile. Keep one limit while paging, since a page number means little without it.
QCoro::Task<OverallBoardPage> ChallengesRepository::fetchOverallLeaderboard(qint64 limit, qint64 page) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("page"), QString::number(page));
    options.queryParameters.insert(QStringLiteral("limit"), QString::number(limit));
    auto request = http_->get(kOverall, options);
    const QJsonValue reply = co_await std::move(request);
    co_return OverallBoardPage::fromJson(reply, &OverallLeaderboardEntry::fromJson);
}

QCoro::Task<UserChallengeStats> ChallengesRepository::fetchMyStats() {
    auto request = http_->get(kMyStats);
    const QJsonValue reply = co_await std::move(request);
    // A reply that is not an object counts as a player with no statistics, not as an error.
    if (!reply.isObject()) co_return UserChallengeStats::zero();
    QJsonObject object = reply.toObject();
    // The wrapper counts only when neither part stands at the top.
    if (!object.contains(QStringLiteral("totals")) && !object.contains(QStringLiteral("games"))) {
        const QJsonValue data = object.value(QStringLiteral("data"));
        if (data.isObject()) object = data.toObject();
    }
    co_return UserChallengeStats::fromJson(object);
}

QCoro::Task<GamePlayerName> ChallengesRepository::fetchMyPlayerName() {
    auto request = http_->get(kMyName);
    const QJsonValue reply = co_await std::move(request);
    const QJsonObject payload = namePayload(reply);
    // The message quotes the whole reply rather than the unwrapped part, so the wrapper can be
    // seen too.
    if (!payload.contains(QStringLiteral("name")))
        throw ParsingException(QStringLiteral("GET /v2/challenges/me/name: no name in ") + challenge_json::plainText(reply));
    co_return GamePlayerName::fromJson(payload);
}

QCoro::Task<GamePlayerName> ChallengesRepository::updateMyPlayerName(QString name) {
    auto request = http_->patch(kMyName, QJsonObject{{QStringLiteral("name"), name}});
    const QJsonValue reply = co_await std::move(request);
    // Unlike the fetch above, a reply without "name" is not refused here but goes to the record as
    // it is.
    co_return GamePlayerName::fromJson(namePayload(reply));
}

}  // namespace app
