#pragma once
// The recitation service on the fake HTTP service (token, reciters, chapter recitations with
// made-up but regular timings), the REST client pointed at it as an outside host, and the clock
// helpers for tests that let audio play on the virtual clock.

#include "app/data/repositories/quran_audio.repository.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/time/clock.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace audio_testing {

using testing_support::FakeRequest;
using testing_support::FakeResponse;

inline constexpr char kClientId[] = "0b6c2f0e-3a1d-4c55-9f1e-2d7a8b9c0d1e";
inline constexpr char kClientSecret[] = "abcdefghij_klmnopqrstu_vwx";

// Every verse of the fake service lasts kVerseMs; words start kLeadMs into the verse, last
// kWordMs and are kWordStepMs apart; a verse ends kTailMs before the next begins.
inline constexpr qint64 kVerseMs = 3000;
inline constexpr qint64 kLeadMs = 100;
inline constexpr qint64 kWordMs = 400;
inline constexpr qint64 kWordStepMs = 450;
inline constexpr qint64 kTailMs = 100;
inline constexpr int kWordsPerVerse = 6;

inline qint64 verseStart(int verse) { return qint64(verse - 1) * kVerseMs; }
inline qint64 verseEnd(int verse) { return verseStart(verse) + kVerseMs - kTailMs; }

// The verse a position of a surah file falls in, or 0 in the silence before the first.
inline int verseAt(qint64 ms) { return int(ms / kVerseMs) + 1; }

inline QJsonObject chapterJson(int surah, int verses, const QString& audioUrl) {
    QJsonArray timestamps;
    for (int v = 1; v <= verses; ++v) {
        QJsonArray segments;
        for (int w = 1; w <= kWordsPerVerse; ++w) {
            const qint64 start = verseStart(v) + kLeadMs + (w - 1) * kWordStepMs;
            segments.append(QJsonArray{w, double(start), double(start + kWordMs)});
        }
        timestamps.append(QJsonObject{{"verse_key", QStringLiteral("%1:%2").arg(surah).arg(v)},
                                      {"timestamp_from", double(verseStart(v))},
                                      {"timestamp_to", double(verseEnd(v))},
                                      {"segments", segments}});
    }
    return {{"audio_file", QJsonObject{{"audio_url", audioUrl}, {"timestamps", timestamps}}}};
}

class FakeRecitationService {
public:
    testing_support::FakeService service;
    int expiresIn = 3600;
    int tokensIssued = 0;
    // Verse counts by surah; other surahs answer 404.
    QMap<int, int> verseCounts{{1, 7}, {2, 286}, {113, 5}, {114, 6}};
    std::function<QString(int surah)> audioUrlOf = [](int surah) {
        return QStringLiteral("https://audio.quran.example/7/%1.mp3").arg(surah, 3, 10, QLatin1Char('0'));
    };

    FakeRecitationService() {
        service.on("POST", "/oauth2/token", [this](const FakeRequest&) {
            ++tokensIssued;
            return FakeResponse::json(QJsonObject{{"access_token", QStringLiteral("token-%1").arg(tokensIssued)},
                                                  {"expires_in", expiresIn},
                                                  {"token_type", "bearer"}});
        });
        service.on("GET", "/content/api/v4/resources/chapter_reciters", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"reciters", QJsonArray{
                QJsonObject{{"id", 900}, {"name", "Zed Reciter"}, {"style", QJsonObject{{"name", "Murattal"}}}},
                QJsonObject{{"id", 901}, {"name", "Ali Reciter"}, {"translated_name", QJsonObject{{"name", "Ali Reciter (ar)"}}}},
                QJsonObject{{"id", 7}, {"name", "Mishari"}, {"style", QJsonObject{{"name", "Kids repeat"}}}},
            }}});
        });
        service.on("GET", "/content/api/v4/chapter_recitations/*", [this](const FakeRequest& r) {
            const QStringList parts = r.path().split(u'/');
            const int surah = parts.last().toInt();
            if (!verseCounts.contains(surah)) return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
            return FakeResponse::json(chapterJson(surah, verseCounts.value(surah), audioUrlOf(surah)));
        });
    }

    app::RecitationServiceSettings settings(bool withCredentials = true) const {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(service.port());
        return {host, host, withCredentials ? QString::fromLatin1(kClientId) : QString(),
                withCredentials ? QString::fromLatin1(kClientSecret) : QString()};
    }
    int chapterRequests() const { return service.count("GET", "/content/api/v4/chapter_recitations/*"); }
};

// The REST client as the app has it: the recitation service is an outside host, never trusted
// with the user's session token (there is one stored, to prove it stays home).
inline std::shared_ptr<app::HttpHelperImpl> outsideClient(testing_support::MemoryStorageProvider& storage,
                                                          quint16 unusedPort = 9) {
    app::BuildSettingsObject s = app::BuildSettingsObject::local(unusedPort);
    s.apiHost = QStringLiteral("api.tavrel.example");
    s.trustedHosts.clear();
    storage.setString(QStringLiteral("access_token"), QStringLiteral("user-session-token"));
    return std::make_shared<app::HttpHelperImpl>(s, &storage);
}

inline void pump() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Lets time pass on the virtual clock in the player's steps, with the event loop turning. Answers
// of the loopback service take real time, which a loaded machine can stretch past the virtual
// budget: once it is spent, each step also waits a real millisecond, for up to ten seconds.
inline bool runUntil(platform::VirtualClock& clock, const std::function<bool()>& done, qint64 maxMs) {
    pump();
    QElapsedTimer real;
    real.start();
    for (qint64 t = 0; !done() && (t < maxMs || real.elapsed() < 10000); t += 50) {
        if (t >= maxMs) QThread::msleep(1);
        clock.advance(50);
        pump();
    }
    return done();
}

}  // namespace audio_testing
