#pragma once
// The client of the outside recitation and content service: its client-credentials token (kept
// until 60 seconds before the lifetime the token host gave), the chapter reciters and one
// surah's recitation with verse timestamps and word segments. Throws what the REST client
// throws, ParsingException for malformed answers and StateError when the build has no client
// credentials (the "qf" source is then unavailable; the others work).

#include "app/data/models/audio/recitation.model.h"
#include "app/data/models/audio/verse_audio.model.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class HttpHelper;

struct RecitationServiceSettings {
    QString apiHost;    // "name" or "name:port"
    QString tokenHost;
    QString clientId;      // a UUID; empty in a build without credentials
    QString clientSecret;

    static RecitationServiceSettings fromBuild();
    bool hasCredentials() const { return !clientId.isEmpty() && !clientSecret.isEmpty(); }
};

class QuranAudioRepository {
public:
    static constexpr int kTokenMarginSeconds = 60;

    QuranAudioRepository(HttpHelper* http, RecitationServiceSettings settings);
    virtual ~QuranAudioRepository() = default;

    // False in a build without client credentials: nothing of the "qf" source can be fetched.
    bool available() const { return settings_.hasCredentials(); }

    virtual QCoro::Task<QList<Recitation>> getRecitations();
    virtual QCoro::Task<ChapterAudio> getChapterAudio(int surah, qint64 reciterId);

    // The headers of an API request: the client id and a token, fetched when none is held or
    // the one held has run out.
    QCoro::Task<QMap<QString, QString>> authHeaders();

private:
    QCoro::Task<> fetchToken();
    // GET "/content/api/v4/<segments>" on the API host with one query parameter.
    QCoro::Task<QJsonObject> getApi(QStringList segments, QString queryName, QString queryValue);

    HttpHelper* http_;
    RecitationServiceSettings settings_;
    std::optional<QString> token_;
    std::optional<QDateTime> expiry_;
};

}  // namespace app
