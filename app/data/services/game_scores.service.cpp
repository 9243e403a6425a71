/*
 * Folds each finished round into its game's stored record and passes the round on to the
 * challenges side. Recording reads the old record, computes the new one, writes it as JSON text
 * and then submits, holding a write failure back until the submission has been tried. The day's
 * ledger is separate: it reads its own key once, on construction, and takes the points only if
 * they belong to today.
 */
#include "app/data/services/game_scores.service.h"

#include "app/data/services/challenges.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/utils/ordered_json.h"
#include "platform/time/clock.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace app {

namespace {

// Whole numbers pass, as do texts holding one: 12.0 and " 12 " give 12, while 12.5, the text
// "12.5" and a text too long for 64 bits give 0.
qint64 lenientInt(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? qint64(d) : 0;
    }
    QString text;
    if (v.isString()) text = v.toString();
    else if (v.isBool()) text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else return 0;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The text carries no UTC offset, so reading it back takes it as local time, in whatever zone the
// device then has.
QString localIso(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return text;  // the clock has millisecond precision: no microseconds to add
}

}  // namespace

QString GameScoreSummary::toJsonText() const {
    OrderedJsonMembers members = {{"v", 1},
                                  {"bestScore", double(bestScore)},
                                  {"gamesPlayed", double(gamesPlayed)},
                                  {"totalScore", double(totalScore)},
                                  {"lastScore", double(lastScore)}};
    if (lastPlayedAt) members.append({"lastPlayedAt", localIso(*lastPlayedAt)});
    return writeOrderedJsonObject(members);
}

std::optional<GameScoreSummary> GameScoreSummary::fromJsonText(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject json = doc.object();
    GameScoreSummary s;
    s.bestScore = lenientInt(json.value("bestScore"));
    s.gamesPlayed = lenientInt(json.value("gamesPlayed"));
    s.totalScore = lenientInt(json.value("totalScore"));
    s.lastScore = lenientInt(json.value("lastScore"));
    const QJsonValue at = json.value("lastPlayedAt");
    // A missing key reads as undefined and leaves the record without a date; a key present with
    // null ends in the last branch and rejects the whole record.
    if (!at.isUndefined() && !at.isNull()) {
        if (!at.isString()) return std::nullopt;
        QDateTime parsed = QDateTime::fromString(at.toString(), Qt::ISODateWithMs);
        if (!parsed.isValid()) parsed = QDateTime::fromString(at.toString(), Qt::ISODate);
        if (parsed.isValid()) s.lastPlayedAt = parsed;
    } else if (at.isNull()) {
        return std::nullopt;
    }
    return s;
}

GameScoresService::GameScoresService(std::shared_ptr<StorageProvider> storage, ChallengesResolver resolver)
    : storage_(std::move(storage)), resolver_(resolver ? std::move(resolver) : ChallengesResolver(&registeredChallengesSink)) {}

std::optional<GameScoreSummary> GameScoresService::summaryFor(const QString& gameId) const {
    if (!storage_) return std::nullopt;
    try {
        const std::optional<QString> text = storage_->getString(keyFor(gameId));
        if (!text || text->isEmpty()) return std::nullopt;
        return GameScoreSummary::fromJsonText(*text);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<GameScoresService::Recorded> GameScoresService::recordRound(QString gameId, qint64 durationMs, qint64 rootsFound,
                                                                         qint64 rootsTotal, qint64 score, qint64 moves) {
    // A record that is missing or unreadable counts as zeros here, so the write below replaces it
    // with one that starts at this round.
    const GameScoreSummary previous = summaryFor(gameId).value_or(GameScoreSummary{});
    Recorded out;
    // A tie is no new best: after 40, a score of 40 gives false and 41 gives true. A first round
    // counts only when it scores above 0.
    out.newBest = previous.bestScore < score;
    out.summary.bestScore = std::max(previous.bestScore, score);
    out.summary.gamesPlayed = previous.gamesPlayed + 1;
    out.summary.totalScore = previous.totalScore + score;
    out.summary.lastScore = score;
    out.summary.lastPlayedAt = platform::Clock::current().now().toLocalTime();
    // Held until after the submission, so a failing store cannot keep the round from the
    // challenges side.
    std::exception_ptr writeError;
    try {
        if (storage_) storage_->setString(keyFor(gameId), out.summary.toJsonText());
    } catch (...) {
        writeError = std::current_exception();
    }
    try {
        if (resolver_) {
            // The fields are filled by position, in the order GameRoundSubmission declares them;
            // the score goes in as points.
            if (auto submit = resolver_()) submit({durationMs, gameId, moves, score, rootsFound, rootsTotal});
        }
    } catch (...) {
        // The challenges side queues or drops what it cannot take; nothing reaches the round.
    }
    if (writeError) std::rethrow_exception(writeError);
    co_return out;
}

GameDailyLedger::GameDailyLedger(std::shared_ptr<StorageProvider> storage) : storage_(std::move(storage)) { restore(); }

QString GameDailyLedger::dayKeyFor(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

void GameDailyLedger::restore() {
    if (!storage_) return;
    try {
        const std::optional<QString> text = storage_->getString(QString::fromLatin1(kStorageKey));
        if (!text || text->isEmpty()) return;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        if (!doc.isObject()) return;
        const QJsonObject json = doc.object();
        const QJsonValue day = json.value("day");
        // Points of another local day are not taken; the stored text is left as it is.
        if (!day.isString() || day.toString() != dayKeyFor(platform::Clock::current().now().toLocalTime().date())) return;
        const QJsonObject games = json.value("games").toObject();
        for (auto it = games.begin(); it != games.end(); ++it) {
            const QJsonValue v = it.value();
            // Only this entry is dropped; the other games keep their points.
            if (!json::isInteger(v)) continue;
            pointsByGame_.insert(it.key(), qint64(v.toDouble()));
        }
    } catch (...) {
        // An unreadable ledger leaves the day empty.
    }
}

}  // namespace app
