#pragma once
// The audio player over libmpv (loaded at run time). libmpv runs with its unsafe features off
// (no config files, scripts, ytdl hook, default bindings or unsafe playlists; a protocol
// whitelist) and reaches the network only through AudioHostGate. Its events are drained on the
// UI thread.

#include "platform/audio/audio_player.h"

#include <QHash>

struct mpv_handle;

namespace platform::audio {

class MpvAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    struct Options {
        SourcePolicy policy;
        QString audioOutput;  // "null" in tests; empty for the default output
    };

    explicit MpvAudioPlayer(Options options, QObject* parent = nullptr);
    ~MpvAudioPlayer() override;

    bool isAvailable() const override { return mpv_ != nullptr; }

    QCoro::Task<> setSources(QList<AudioSource> sources, int startIndex = 0, qint64 startMs = 0) override;
    using AudioPlayer::setSource;
    void play() override;
    void pause() override;
    void stop() override;
    QCoro::Task<> seek(qint64 ms, std::optional<int> index = std::nullopt) override;
    QCoro::Task<> setSpeed(double speed) override;
    void release() override;

    qint64 position() const override { return positionMs_; }
    int currentIndex() const override { return currentIndex_; }
    std::optional<qint64> duration() const override { return durationMs_; }
    ProcessingState processingState() const override { return state_; }
    bool playing() const override { return playing_; }
    double speed() const override { return speed_; }
    const QList<AudioSource>& sources() const override { return sources_; }

signals:
    // The item being waited for loaded or failed.
    void loadSettled();

private:
    void drainEvents();
    void setState(ProcessingState s);
    void setPlaying(bool p);
    void command(const QStringList& args);
    void setStart(std::optional<qint64> ms);
    void beginLoad(int index);
    void settleLoad(int index, const QString& error);
    int indexOfEntry(qint64 entryId) const;
    QCoro::Task<> waitLoaded(quint64 generation, bool throwOnError);

    Options options_;
    class AudioHostGate* gate_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    QList<AudioSource> sources_;
    QHash<qint64, int> entryIndex_;  // libmpv's playlist entry ids of the current playlist
    qint64 positionMs_ = 0;
    int currentIndex_ = -1;
    std::optional<qint64> durationMs_;
    ProcessingState state_ = ProcessingState::Idle;
    bool playing_ = false;
    bool bufferingForCache_ = false;
    double speed_ = 1.0;
    quint64 loadGeneration_ = 0;
    // The item a setSources or a seek to another item waits for, and how its load ended.
    std::optional<int> loadingIndex_;
    std::optional<QString> loadError_;
};

}  // namespace platform::audio
