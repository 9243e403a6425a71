#pragma once
// MushafAudioService over the fake recitation service, the shipped Quran database (surahs and
// page starts) and the scripted player, with what the listener heard recorded verse by verse.

#include "tests/app/data/audio/audio_fixture.h"

#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "tests/support/async.h"
#include "tests/support/fake_audio_player.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "test_dirs.h"

namespace audio_testing {

class AudioServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QFile::exists(kQuranDb)) return;
        dir = new QTemporaryDir;
        provider = new app::DatabaseProviderImpl(dir->filePath("support"), kQuranDb);
        testing_support::runTask(provider->init());
    }
    static void TearDownTestSuite() {
        delete provider;
        delete dir;
        provider = nullptr;
        dir = nullptr;
    }

    void SetUp() override {
        if (!provider) FAIL() << "the Quran database is not built";
    }

    // Makes the service, after the test had its say on the stored keys.
    app::MushafAudioService& service() {
        if (!audio) {
            audio = std::make_unique<app::MushafAudioService>(
                serviceClient, &mp3Quran, &quran, &pages, &storage,
                [this] {
                    auto p = std::make_unique<testing_support::FakeAudioPlayer>();
                    player = p.get();
                    preparePlayer(*p);
                    return std::unique_ptr<platform::audio::AudioPlayer>(std::move(p));
                },
                app::MushafAudioService::Outlets{[this](const QString& m) { snackbars << m; },
                                                 [this](const QString& n, const QVariantMap& p) { events << qMakePair(n, p); }});
            audio->onInit();
        }
        return *audio;
    }

    void select(const QString& wire) { storage.setString(QStringLiteral("selected_recitation"), wire); }

    bool runUntilState(app::MushafAudioState s, qint64 maxMs = 120000) {
        return runUntil(clock, [&] { return audio->state.peek() == s; }, maxMs);
    }
    bool runUntilHeard(const QString& verseKey, qint64 maxMs = 120000) {
        return runUntil(clock, [&] { return heard.contains(verseKey); }, maxMs);
    }
    void start(QCoro::Task<> task) {
        testing_support::runTask(std::move(task));
        pump();
    }

    static inline const QString kQuranDb = (testdirs::data() + QStringLiteral("/assets/data/quran-v4.db"));
    static inline QTemporaryDir* dir = nullptr;
    static inline app::DatabaseProviderImpl* provider = nullptr;

    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    FakeRecitationService fake;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<app::HttpHelperImpl> http = outsideClient(storage);
    app::QuranAudioRepository quranAudio{http.get(), fake.settings()};
    // The recitation service's client the player is made with (a test may give one without
    // credentials).
    app::QuranAudioRepository* serviceClient = &quranAudio;
    std::unique_ptr<app::QuranAudioRepository> bareClient;
    // The service made next is that of a build without the recitation service's credentials.
    void withoutCredentials() {
        bareClient = std::make_unique<app::QuranAudioRepository>(http.get(), fake.settings(false));
        serviceClient = bareClient.get();
    }
    app::Mp3QuranAudioRepository mp3Quran{[](QString) -> QCoro::Task<QByteArray> {
        QJsonArray spans;
        for (int v = 1; v <= 6; ++v) spans.append(QJsonArray{v, double(verseStart(v)), double(verseEnd(v))});
        co_return QJsonDocument(QJsonObject{{"tables", QJsonObject{{"123:114", QJsonObject{{"spans", spans}}}}}}).toJson();
    }};
    app::QuranRepository quranRepository{provider, &storage};
    app::QuranService quran{&quranRepository};
    app::MushafRepository mushafRepository{provider};
    app::MushafColorConfigService colors{&storage};
    app::MushafFontService fonts;
    app::MushafPageService pages{&mushafRepository, &colors, &fonts};
    std::unique_ptr<app::MushafAudioService> audio;

    testing_support::FakeAudioPlayer* player = nullptr;
    QSet<QString> unplayableFiles;  // file names ("114002.mp3") the player cannot play
    QStringList heard;              // each verse as it started to sound, repeats included
    QStringList snackbars;
    QList<QPair<QString, QVariantMap>> events;

private:
    void preparePlayer(testing_support::FakeAudioPlayer& p) {
        p.durationOf = [this](const platform::audio::AudioSource& s) -> qint64 {
            if (s.item.id.contains(u':')) return 2000;  // one verse of a per-verse playlist
            return qint64(fake.verseCounts.value(s.item.id.toInt(), 7)) * kVerseMs + 500;
        };
        p.unplayable = [this](const platform::audio::AudioSource& s) {
            return unplayableFiles.contains(s.url.fileName()) || s.url.path().contains(QStringLiteral("/stale/"));
        };
        QObject::connect(&p, &platform::audio::AudioPlayer::positionChanged, &p, [this, &p](qint64 ms) {
            // Only what is heard while the service plays: loads and seeks pass through others.
            const auto item = p.currentItem();
            if (!item || !audio || audio->state.peek() != app::MushafAudioState::playing) return;
            QString key;
            if (item->id.contains(u':')) {
                key = item->id;
            } else {
                // The silence after a verse, and the file's tail after the last one.
                if (ms > verseEnd(verseAt(ms)) || verseAt(ms) > fake.verseCounts.value(item->id.toInt(), 7)) return;
                key = QStringLiteral("%1:%2").arg(item->id).arg(verseAt(ms));
            }
            const bool restarted = ms + 500 < lastHeardMs_ && key == lastKey_ && p.currentIndex() == lastIndex_;
            if (key != lastKey_ || restarted) heard << key;
            lastKey_ = key;
            lastHeardMs_ = ms;
            lastIndex_ = p.currentIndex();
        });
    }
    QString lastKey_;
    qint64 lastHeardMs_ = 0;
    int lastIndex_ = -1;
};

}  // namespace audio_testing
