/*
 * Fetches reciters and surah recordings over HTTP with a bearer of client credentials. Both public
 * fetches go through getApi, which first awaits authHeaders; that in turn runs fetchToken when the
 * held token is missing or has run out. The token and its expiry are the state shared between
 * requests, and they are set together once an answer has been read in full.
 */
#include "app/data/repositories/quran_audio.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "platform/time/clock.h"

#include <tavrel/build_settings.h>

#include <QJsonArray>

namespace app {

// The values follow the field order of the struct; all four are QString, so a swapped pair would
// still compile.
RecitationServiceSettings RecitationServiceSettings::fromBuild() {
    return {QString::fromLatin1(tavrel::build::kQuranContentHost), QString::fromLatin1(tavrel::build::kQuranAuthHost),
            QString::fromLatin1(tavrel::build::kQuranClientId), QString::fromLatin1(tavrel::build::kQuranClientSecret)};
}

QuranAudioRepository::QuranAudioRepository(HttpHelper* http, RecitationServiceSettings settings)
    : http_(http), settings_(std::move(settings)) {}

QCoro::Task<> QuranAudioRepository::fetchToken() {
    HttpOptions options;
    options.host = settings_.tokenHost;
    options.sendsOwnCredentials = true;
    // HTTP Basic authentication takes the id and secret joined by a colon, then Base64-encoded.
    const QByteArray pair = (settings_.clientId + u':' + settings_.clientSecret).toUtf8();
    options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64()));
    options.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    // The body is form-encoded text, which the Content-Type set above has to match.
    options.rawBody = QByteArray("grant_type=client_credentials&scope=content");
    const QString tokenPath = QStringLiteral("/oauth2/token");
    auto request = http_->post(tokenPath, options);
    const QJsonValue answer = co_await std::move(request);
    if (!answer.isObject()) throw ParsingException(QStringLiteral("token answer is not an object"));
    const QJsonObject o = answer.toObject();
    const QString token = json::requireString(o, QStringLiteral("access_token"));
    const qint64 lifetime = json::requireInt(o, QStringLiteral("expires_in"));
    // The answer read last wins when several requests fetched at once.
    token_ = token;
    // A lifetime of 3600 gives an expiry 3540 seconds from now. At 60 or less the expiry is
    // already reached, so the next authHeaders call fetches again.
    expiry_ = platform::Clock::current().now().addSecs(lifetime - kTokenMarginSeconds);
}

QCoro::Task<QMap<QString, QString>> QuranAudioRepository::authHeaders() {
    if (!settings_.hasCredentials()) throw StateError(QStringLiteral("the recitation service has no client credentials in this build"));
    QMap<QString, QString> headers;
    headers.insert(QStringLiteral("x-client-id"), settings_.clientId);
    // The comparison is strict, so a token counts as run out at the very instant of its expiry.
    if (!token_ || !expiry_ || !(platform::Clock::current().now() < *expiry_)) {
        auto fetch = fetchToken();
        co_await std::move(fetch);
    }
    // The dereference holds because fetchToken either sets the token or throws.
    headers.insert(QStringLiteral("x-auth-token"), *token_);
    co_return headers;
}

QCoro::Task<QJsonObject> QuranAudioRepository::getApi(QStringList segments, QString queryName, QString queryValue) {
    auto headersTask = authHeaders();
    HttpOptions options;
    // This assignment replaces the whole header map, so any extra header must be inserted after
    // it.
    options.headers = co_await std::move(headersTask);
    options.host = settings_.apiHost;
    options.sendsOwnCredentials = true;
    options.queryParameters.insert(queryName, queryValue);
    const QString endpoint = path(QStringList{QStringLiteral("content"), QStringLiteral("api"), QStringLiteral("v4")} + segments);
    auto request = http_->get(endpoint, options);
    const QJsonValue answer = co_await std::move(request);
    if (!answer.isObject()) throw ParsingException(endpoint + QStringLiteral(": the answer is not an object"));
    co_return answer.toObject();
}

QCoro::Task<QList<Recitation>> QuranAudioRepository::getRecitations() {
    auto request = getApi({QStringLiteral("resources"), QStringLiteral("chapter_reciters")}, QStringLiteral("language"),
                          QStringLiteral("ar"));
    const QJsonObject answer = co_await std::move(request);
    QList<Recitation> out;
    // One malformed entry fails the whole list; no partial result is returned.
    for (const QJsonValue& r : json::requireArray(answer, QStringLiteral("reciters"))) {
        if (!r.isObject()) throw ParsingException(QStringLiteral("reciter is not an object"));
        out.append(Recitation::fromJson(r.toObject()));
    }
    co_return out;
}

// The path puts the reciter before the surah, the reverse of the parameters: surah 2 by reciter 7
// ends in chapter_recitations/7/2.
QCoro::Task<ChapterAudio> QuranAudioRepository::getChapterAudio(int surah, qint64 reciterId) {
    auto request = getApi({QStringLiteral("chapter_recitations"), QString::number(reciterId), QString::number(surah)},
                          QStringLiteral("segments"), QStringLiteral("true"));
    const QJsonObject answer = co_await std::move(request);
    co_return ChapterAudio::fromJson(answer);
}

}  // namespace app
