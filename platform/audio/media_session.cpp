/*
 * Publishes an audio player on the D-Bus session bus as an MPRIS media player. Desktop calls reach
 * the adaptors, which pass them to MediaSession and from there to the attached AudioPlayer, while
 * next and previous only leave as signals for whoever listens. In the other direction, the
 * player's signals are joined into stateChanged, which is sent to the bus as PropertiesChanged.
 * initialize and attach may come in either order, since property reads ask the session for its
 * current values.
 */
#include "platform/audio/media_session.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <QCoro/QCoroTask>

namespace platform::audio {

namespace {

constexpr auto kObjectPath = "/org/mpris/MediaPlayer2";

// org.mpris.MediaPlayer2
class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ schemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ mimeTypes)
public:
    explicit RootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tavrel"); }
    QStringList schemes() const { return {}; }
    QStringList mimeTypes() const { return {}; }
public slots:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player
class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ yes)
    Q_PROPERTY(bool CanControl READ yes)
public:
    // The raw session pointer holds because the adaptor's parent is a child of the session, so the
    // adaptor cannot outlive it.
    PlayerAdaptor(QObject* parent, MediaSession* session) : QDBusAbstractAdaptor(parent), session_(session) {}
    QString playbackStatus() const { return session_->playbackStatus(); }
    QVariantMap metadata() const { return session_->metadata(); }
    double rate() const { return session_->player() ? session_->player()->speed() : 1.0; }
    // The player counts milliseconds and MPRIS microseconds, so 1500 ms is told as 1500000.
    qlonglong position() const { return session_->player() ? session_->player()->position() * 1000 : 0; }
    // One getter serves all six Can properties. They read true even with no player attached, when
    // the playback commands simply do nothing.
    bool yes() const { return true; }
public slots:
    void Play() { session_->play(); }
    void Pause() { session_->pause(); }
    void PlayPause() { session_->playPause(); }
    void Stop() { session_->stop(); }
    void Next() { emit session_->nextRequested(); }
    void Previous() { emit session_->previousRequested(); }
    // Integer division drops the part below a millisecond, so an offset of 1999 µs seeks by 1 ms.
    void Seek(qlonglong offsetUs) { session_->seekBy(offsetUs / 1000); }

private:
    MediaSession* session_;
};

}  // namespace

MediaSession::MediaSession(QObject* parent) : QObject(parent) {}

MediaSession::~MediaSession() {
    // published_ is set only after both registrations succeeded, so a session that failed to
    // publish has nothing to take back here.
    if (published_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        bus.unregisterService(serviceName_);
    }
}

bool MediaSession::initialize(const MediaSessionSettings& settings) {
    settings_ = settings;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // Adaptors export themselves through their parent object. A holder of their own lets the
    // failure path below remove both with one delete.
    auto* holder = new QObject(this);
    new RootAdaptor(holder);
    new PlayerAdaptor(holder, this);
    // The process id keeps the names of several running instances apart, as a bus name has one
    // owner at a time.
    serviceName_ = QStringLiteral("org.mpris.MediaPlayer2.tavrel.instance%1").arg(QCoreApplication::applicationPid());
    // The object is registered before the name, so a client that sees the name appear already
    // finds the player behind it.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), holder) || !bus.registerService(serviceName_)) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        delete holder;
        return false;
    }
    published_ = true;
    connect(this, &MediaSession::stateChanged, this, [this] {
        // Tell the desktop what changed.
        QDBusMessage msg = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"));
        // Both values go out whichever of them changed, and the empty list says that no property
        // was merely invalidated. Position is not sent, so clients have to read it.
        msg << QStringLiteral("org.mpris.MediaPlayer2.Player")
            << QVariantMap{{QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Metadata"), metadata()}}
            << QStringList();
        QDBusConnection::sessionBus().send(msg);
    });
    return true;
}

void MediaSession::attach(AudioPlayer* player) {
    // Without this the previous player would go on triggering stateChanged after being replaced.
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    player_ = player;
    if (!player) return;
    connections_ << connect(player, &AudioPlayer::playingChanged, this, &MediaSession::stateChanged)
                 << connect(player, &AudioPlayer::currentIndexChanged, this, &MediaSession::stateChanged)
                 << connect(player, &AudioPlayer::processingStateChanged, this, &MediaSession::stateChanged);
    // The new player may already be playing, so its state is told now instead of at its next
    // change.
    emit stateChanged();
}

void MediaSession::play() {
    if (player_) player_->play();
}
void MediaSession::pause() {
    if (player_) player_->pause();
}
void MediaSession::playPause() {
    if (!player_) return;
    if (player_->playing()) player_->pause();
    else player_->play();
}
void MediaSession::stop() {
    if (player_) player_->stop();
}
void MediaSession::seekBy(qint64 deltaMs) {
    if (!player_) return;
    // A rewind past the start stops at zero: position 4000 with a delta of -10000 gives 0. There
    // is no upper limit here.
    const qint64 target = std::max<qint64>(0, player_->position() + deltaMs);
    // The lambda takes its values as parameters because those are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension. Nobody awaits
    // the task, so an AudioError ends here.
    [](QPointer<AudioPlayer> p, qint64 t) -> QCoro::Task<> {
        try {
            if (p) co_await p->seek(t);
        } catch (const AudioError&) {
        }
    }(player_, target);
}

QString MediaSession::playbackStatus() const {
    // Having no player and an idle one look the same to the desktop. A completed item whose
    // playing flag is off reads as Paused, not Stopped.
    if (!player_ || player_->processingState() == ProcessingState::Idle) return QStringLiteral("Stopped");
    return player_->playing() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap MediaSession::metadata() const {
    QVariantMap m;
    if (!player_) return m;
    const auto item = player_->currentItem();
    if (!item) return m;
    const QString id = item->id.isEmpty() ? QStringLiteral("none") : item->id;
    QString safeId;
    // A D-Bus object path allows only ASCII letters, digits and underscores in its elements, so an
    // id such as "2:255" becomes "2_255". An empty element is not allowed either, hence "none"
    // above.
    for (QChar c : id) safeId += (c.isLetterOrNumber() && c.unicode() < 128) ? c : u'_';
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tavrel/track/") + safeId)));
    m.insert(QStringLiteral("xesam:title"), item->title);
    m.insert(QStringLiteral("xesam:album"), item->album);
    // The length is left out while the duration is unknown, and is in microseconds like the
    // position.
    if (const auto d = player_->duration()) m.insert(QStringLiteral("mpris:length"), qlonglong(*d * 1000));
    return m;
}

}  // namespace platform::audio

#include "media_session.moc"
