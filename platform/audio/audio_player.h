#pragma once
// An audio player over libmpv: a list of URL or file sources with media items, play, pause,
// stop, seek (within an item), speed; position, item index, duration, processing state, the
// playing flag and errors as signals.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

struct mpv_handle;

namespace platform::audio {

// What the background-playback notification shows for a source.
struct MediaItem {
    QString id;
    QString title;
    QString album;
    bool operator==(const MediaItem&) const = default;
};

struct AudioSource {
    QUrl url;  // https URL or a local file URL
    MediaItem item;
};

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };

// Which sources the player accepts: https URLs of known hosts, or absolute local paths inside
// the app's own folders. Everything else is refused before it reaches libmpv.
struct SourcePolicy {
    QSet<QString> allowedHosts;
    QStringList allowedRoots;
    bool allowPlainHttp = false;  // tests serve files from 127.0.0.1 over http
    bool accepts(const QUrl& url, QString* why = nullptr) const;
};

class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    struct Options {
        SourcePolicy policy;
        QString audioOutput;  // "null" in tests; empty for the default output
    };

    explicit AudioPlayer(Options options, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // False when libmpv is missing or failed to start; every command then fails.
    bool isAvailable() const { return mpv_ != nullptr; }

    // Replaces the playlist. Throws AudioError when a source is refused or the player is missing.
    QCoro::Task<> setSources(QList<AudioSource> sources, int startIndex = 0, qint64 startMs = 0);
    QCoro::Task<> setSource(AudioSource source) { return setSources({std::move(source)}); }
    void play();
    void pause();
    void stop();
    // Seeks to ms within item index (the current item when omitted).
    QCoro::Task<> seek(qint64 ms, std::optional<int> index = std::nullopt);
    QCoro::Task<> setSpeed(double speed);
    // Stops and frees the engine.
    void release();

    qint64 position() const { return positionMs_; }
    int currentIndex() const { return currentIndex_; }
    std::optional<qint64> duration() const { return durationMs_; }
    ProcessingState processingState() const { return state_; }
    bool playing() const { return playing_; }
    double speed() const { return speed_; }
    const QList<AudioSource>& sources() const { return sources_; }
    std::optional<MediaItem> currentItem() const;

signals:
    void positionChanged(qint64 ms);
    void currentIndexChanged(int index);
    void durationChanged(std::optional<qint64> ms);
    void processingStateChanged(platform::audio::ProcessingState state);
    void playingChanged(bool playing);
    void errorOccurred(int index, const QString& message);

private:
    void drainEvents();
    void setState(ProcessingState s);
    void setPlaying(bool p);
    void command(const QStringList& args);
    QCoro::Task<> waitLoaded();

    Options options_;
    class AudioHostGate* gate_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    QList<AudioSource> sources_;
    qint64 positionMs_ = 0;
    int currentIndex_ = -1;
    std::optional<qint64> durationMs_;
    ProcessingState state_ = ProcessingState::Idle;
    bool playing_ = false;
    bool paused_ = true;
    bool idle_ = true;
    double speed_ = 1.0;
    quint64 loadGeneration_ = 0;
};

}  // namespace platform::audio
