#pragma once
// The background-playback notification: on Linux an MPRIS player on the session bus, so that
// desktop media controls show what plays and can pause it; a no-op where there is no bus.

#include "platform/audio/audio_player.h"

#include <QObject>
#include <QPointer>

namespace platform::audio {

struct MediaSessionSettings {
    QString channelName = QStringLiteral("Quran Audio");
    QString channelId;           // the build's dotted identifier ending in ".quran_audio"
    bool ongoing = true;
    bool resumeOnClick = true;
    bool stopForegroundOnPause = true;
    int fastForwardMs = 10000;
    int rewindMs = 10000;
    bool preloadArtwork = false;
};

class MediaSession : public QObject {
    Q_OBJECT
public:
    explicit MediaSession(QObject* parent = nullptr);
    ~MediaSession() override;

    // Publishes the session; false (and nothing published) when no session bus answers.
    bool initialize(const MediaSessionSettings& settings);
    bool isPublished() const { return published_; }
    const MediaSessionSettings& settings() const { return settings_; }
    QString serviceName() const { return serviceName_; }

    // The player whose state the session shows and whose commands it forwards.
    void attach(AudioPlayer* player);
    AudioPlayer* player() const { return player_; }

    // Commands from the desktop, forwarded to the player (also used by the adaptor).
    void play();
    void pause();
    void playPause();
    void stop();
    void seekBy(qint64 deltaMs);

    QString playbackStatus() const;
    QVariantMap metadata() const;

signals:
    void nextRequested();
    void previousRequested();
    void stateChanged();

private:
    MediaSessionSettings settings_;
    QPointer<AudioPlayer> player_;
    QList<QMetaObject::Connection> connections_;
    bool published_ = false;
    QString serviceName_;
};

}  // namespace platform::audio
