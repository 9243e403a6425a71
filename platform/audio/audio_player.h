#pragma once
// The audio player the app plays recitation with: a list of URL or file sources with media
// items, play, pause, stop, seek (within an item), speed; position, item index, duration,
// processing state, the playing flag and errors (with the failing item's index) as signals, all
// delivered on the UI thread. MpvAudioPlayer is the real one; tests script a fake.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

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
// the app's own folders. Everything else is refused before it reaches the engine.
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
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // False when the engine is missing or failed to start; every command then fails.
    virtual bool isAvailable() const = 0;

    // Replaces the playlist and waits until the start item is loaded. Throws AudioError when a
    // source is refused, the start item cannot be loaded or the player is missing.
    virtual QCoro::Task<> setSources(QList<AudioSource> sources, int startIndex = 0, qint64 startMs = 0) = 0;
    QCoro::Task<> setSource(AudioSource source) { return setSources({std::move(source)}); }
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Seeks to ms within item index (the current item when omitted). An item that cannot be
    // played is told through errorOccurred, as during playback; the seek itself still ends.
    virtual QCoro::Task<> seek(qint64 ms, std::optional<int> index = std::nullopt) = 0;
    virtual QCoro::Task<> setSpeed(double speed) = 0;
    // Stops and frees the engine.
    virtual void release() = 0;

    virtual qint64 position() const = 0;
    virtual int currentIndex() const = 0;
    virtual std::optional<qint64> duration() const = 0;
    virtual ProcessingState processingState() const = 0;
    virtual bool playing() const = 0;
    virtual double speed() const = 0;
    virtual const QList<AudioSource>& sources() const = 0;
    std::optional<MediaItem> currentItem() const {
        const int i = currentIndex();
        if (i < 0 || i >= sources().size()) return std::nullopt;
        return sources()[i].item;
    }

signals:
    // Completion of the last item comes before the playing flag drops.
    void positionChanged(qint64 ms);
    void currentIndexChanged(int index);
    void durationChanged(std::optional<qint64> ms);
    void processingStateChanged(platform::audio::ProcessingState state);
    void playingChanged(bool playing);
    void errorOccurred(int index, const QString& message);
};

}  // namespace platform::audio
