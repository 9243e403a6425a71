// The loaders of ChallengesService (statistics, the two leaderboards, the player's name) and the
// name change. Each publishes into its observable values and returns what it fetched.
#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/challenges.service.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {

// With a status code the number decides: 403 gives unauthorized, 404 and 500 give server, and a
// negative one gives offline. A reply that could not be parsed counts as server, and anything else
// thrown as offline.
ChallengesError classify(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ServerException& e) {
        if (e.statusCode() == 401 || e.statusCode() == 403) return ChallengesError::unauthorized;
        if (e.statusCode() < 0) return ChallengesError::offline;
        return ChallengesError::server;
    } catch (const ParsingException&) {
        return ChallengesError::server;
    } catch (...) {
        return ChallengesError::offline;
    }
}

using ErrorRx = platform::Rx<std::optional<ChallengesError>>;

// A view's load refused while signed out: its error says so and its value goes.
template <typename T>
ChallengesLoad<T> signedOutLoad(platform::Rx<std::optional<T>>& value, ErrorRx& error) {
    // The error is set before the value goes, so code that reacts to the emptied value can already
    // read the reason.
    error = ChallengesError::signedOut;
    value = std::nullopt;
    return {std::nullopt, ChallengesError::signedOut};
}

// One fetch for a view: its value lands in `value`, a failure, classified, in `error`; both in the
// answer. The caller keeps the service alive across the wait.
template <typename T, typename Fetch>
QCoro::Task<ChallengesLoad<T>> fetchInto(Fetch fetch, platform::Rx<std::optional<T>>& value, ErrorRx& error) {
    ChallengesLoad<T> out;
    std::exception_ptr failure;
    try {
        auto fetching = fetch();
        T fetched = co_await std::move(fetching);
        // The observable gets a copy first and the answer then takes the object by move, so these
        // two steps cannot change places.
        value = std::optional<T>(fetched);
        out.value = std::move(fetched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // value is not touched on a failure: what an earlier load published stays there beside the
        // new error.
        out.error = classify(failure);
        error = out.error;
    }
    co_return out;
}

// The whole text must be a number that fits 64 bits: "409" passes, "409 Conflict" and an empty
// text do not.
bool isIntegerText(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// The server's words for a refused change: from the body when it has any, else the exception's
// own text unless that is only the status code or raw JSON.
std::optional<QString> serverMessage(const ServerException& e) {
    if (e.body() && !e.body()->isEmpty()) {
        QJsonParseError error{};
        // A bare JSON text or number decodes only inside an array.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + e.body()->toUtf8() + "]", &error);
        // A body "Taken", quotes included, becomes ["Taken"] and passes. A body 1,2 would become a
        // list of two; the size check refuses it, since it was not one JSON value.
        if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1) {
            try {
                // When the body parses but holds no usable words, control falls through to the
                // exception's own text below.
                if (std::optional<QString> picked = ChallengesService::pickMessage(doc.array().at(0))) return picked;
            } catch (...) {
            }
        }
    }
    const QString own = e.message().trimmed();
    if (own.isEmpty() || isIntegerText(own) || own.startsWith(QLatin1Char('{')) || own.startsWith(QLatin1Char('[')))
        return std::nullopt;
    return own;
}

}  // namespace

// Calls itself for nested values until it reaches plain text, and gives nullopt instead of an
// empty message, so a caller that gets a text can show it as it is.
std::optional<QString> ChallengesService::pickMessage(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    case QJsonValue::Array: {
        // Elements without words are left out and the rest go on lines of their own: ["Too short",
        // null, {"detail": "No spaces"}] gives "Too short" and "No spaces" on two lines.
        QStringList found;
        for (const QJsonValue& element : value.toArray())
            if (std::optional<QString> m = pickMessage(element)) found << *m;
        if (found.isEmpty()) return std::nullopt;
        return found.join(QLatin1Char('\n'));
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // The order is the preference. The first key that is present and not null decides alone;
        // the later ones are then not looked at.
        for (const char* key : {"messageAr", "message", "detail"}) {
            const QJsonValue v = object.value(QLatin1String(key));
            if (!v.isUndefined() && !v.isNull()) return pickMessage(v);
        }
        return std::nullopt;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: return std::nullopt;
    // Numbers and booleans are what is left for this case.
    default: {
        const QString text = challenge_json::plainText(value).trimmed();
        if (text.isEmpty()) return std::nullopt;
        return text;
    }
    }
}

QCoro::Task<ChallengesLoad<UserChallengeStats>> ChallengesService::loadMyStats() {
    // Holds the service until the coroutine ends, because fetchInto writes through references to
    // its members after the wait.
    auto keep = weak_from_this().lock();
    if (!isLoggedIn()) co_return signedOutLoad(myStats, statsError);
    isLoadingStats = true;
    statsError = std::nullopt;
    auto loading = fetchInto([this] { return repository_->fetchMyStats(); }, myStats, statsError);
    ChallengesLoad<UserChallengeStats> out = co_await std::move(loading);
    // Reached after a failed fetch too, since fetchInto catches what the fetch throws; otherwise
    // the loading flag would stay on.
    isLoadingStats = false;
    co_return out;
}

QCoro::Task<ChallengesLoad<OverallBoardPage>> ChallengesService::loadOverallLeaderboard(qint64 limit, qint64 page) {
    auto keep = weak_from_this().lock();
    if (!isLoggedIn()) co_return signedOutLoad(overallBoard, overallError);
    // Cleared up front because fetchInto writes the error only on a failure; an old error would
    // otherwise outlive a good load.
    overallError = std::nullopt;
    auto loading =
        fetchInto([this, limit, page] { return repository_->fetchOverallLeaderboard(limit, page); }, overallBoard, overallError);
    ChallengesLoad<OverallBoardPage> out = co_await std::move(loading);
    co_return out;
}

QCoro::Task<ChallengesLoad<GameBoardPage>> ChallengesService::loadGameLeaderboard(QString gameId, qint64 page) {
    auto keep = weak_from_this().lock();
    if (!isLoggedIn()) co_return signedOutLoad(gameBoard, gameBoardError);
    gameBoardError = std::nullopt;
    // Comes before challengeIdFor, which turns the game's id into the numeric one that the
    // leaderboard request needs.
    auto ensure = ensureCatalogueLoaded();
    co_await std::move(ensure);
    const std::optional<qint64> challengeId = challengeIdFor(gameId);
    if (!challengeId) {
        // A game without a challenge id has no board to ask for: the previous game's board is
        // cleared, no request is made, and gameBoardError stays empty.
        gameBoard = std::nullopt;
        co_return ChallengesLoad<GameBoardPage>{};
    }
    auto loading = fetchInto([this, id = *challengeId, page] { return repository_->fetchLeaderboard(id, page); }, gameBoard,
                             gameBoardError);
    ChallengesLoad<GameBoardPage> out = co_await std::move(loading);
    co_return out;
}

QCoro::Task<> ChallengesService::loadPlayerName() {
    auto keep = weak_from_this().lock();
    if (!isLoggedIn()) {
        // The returned load is not needed, as this method has no answer; callers read playerName
        // and playerNameError.
        signedOutLoad(playerName, playerNameError);
        co_return;
    }
    isLoadingPlayerName = true;
    playerNameError = std::nullopt;
    auto loading = fetchInto([this] { return repository_->fetchMyPlayerName(); }, playerName, playerNameError);
    co_await std::move(loading);
    isLoadingPlayerName = false;
}

// Checks in a fixed order, blank, signed out, busy, and the first that applies is the answer,
// before any request. The name is sent trimmed. Failures come back as a refusal and are not
// written to playerNameError, which belongs to the loading of the name.
QCoro::Task<PlayerNameChangeResult> ChallengesService::changePlayerName(QString name) {
    auto keep = weak_from_this().lock();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return PlayerNameRefused{PlayerNameRefusal::blank, std::nullopt};
    if (!isLoggedIn()) co_return PlayerNameRefused{PlayerNameRefusal::signedOut, std::nullopt};
    if (isChangingPlayerName.peek()) co_return PlayerNameRefused{PlayerNameRefusal::busy, std::nullopt};
    // No wait lies between the check above and this line, so a second call on the same thread
    // finds the flag set and is refused as busy.
    isChangingPlayerName = true;
    PlayerNameChangeResult result = PlayerNameRefused{PlayerNameRefusal::offline, std::nullopt};
    try {
        auto update = repository_->updateMyPlayerName(trimmed);
        GamePlayerName record = co_await std::move(update);
        // A reply without a name is completed with the one just sent, so the published record
        // always carries a name after a successful change.
        if (!record.hasName()) record = record.copyWith(trimmed);
        playerName = std::optional<GamePlayerName>(record);
        playerNameError = std::nullopt;
        // Their rows carry the old name; their screens load them again.
        overallBoard = std::nullopt;
        gameBoard = std::nullopt;
        result = PlayerNameChanged{record};
    } catch (const ServerException& e) {
        const int status = e.statusCode();
        // The order matters: 401 and 403 are taken out before the 4xx range. So 409 is rejected
        // with the server's words, 500 is server, also with its words, and a negative status is
        // offline.
        if (status == 401 || status == 403) result = PlayerNameRefused{PlayerNameRefusal::unauthorized, std::nullopt};
        else if (status >= 400 && status <= 499) result = PlayerNameRefused{PlayerNameRefusal::rejected, serverMessage(e)};
        else if (status >= 0) result = PlayerNameRefused{PlayerNameRefusal::server, serverMessage(e)};
        else result = PlayerNameRefused{PlayerNameRefusal::offline, std::nullopt};
    } catch (const ParsingException&) {
        result = PlayerNameRefused{PlayerNameRefusal::server, std::nullopt};
    } catch (...) {
        result = PlayerNameRefused{PlayerNameRefusal::offline, std::nullopt};
    }
    // All exceptions of the request are caught above, so the flag is released on success and on
    // failure alike and a later change is not refused as busy.
    isChangingPlayerName = false;
    co_return result;
}

}  // namespace app
