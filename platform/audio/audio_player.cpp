#include "platform/audio/audio_player.h"

#include "platform/audio/audio_container.h"
#include "platform/audio/audio_host_gate.h"
#include "platform/audio/mpv_library.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <mpv/client.h>

namespace platform::audio {

namespace {

enum Observed : uint64_t { kTimePos = 1, kDuration, kPause, kIdle, kPlaylistPos, kCoreIdle, kSeeking, kEofReached };

QString canonicalPath(const QString& path) {
    const QFileInfo fi(path);
    const QString c = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    return c;
}

}  // namespace

bool SourcePolicy::accepts(const QUrl& url, QString* why) const {
    auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!url.isValid()) return refuse(QStringLiteral("invalid url"));
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || (allowPlainHttp && scheme == u"http")) {
        if (!allowedHosts.contains(url.host().toLower())) return refuse(QStringLiteral("host not allowed: ") + url.host());
        return true;
    }
    if (url.isLocalFile()) {
        const QString local = url.toLocalFile();
        if (!QDir::isAbsolutePath(local) || local.startsWith(QStringLiteral("//"))) return refuse(QStringLiteral("not an absolute local path"));
        const QString path = canonicalPath(local);
        for (const QString& root : allowedRoots) {
            const QString r = canonicalPath(root);
            if (r.isEmpty() || (path != r && !path.startsWith(r + u'/'))) continue;
            // mpv follows what the bytes say: a playlist or an EDL named "001.mp3" would open
            // other hosts or files.
            if (QFileInfo(path).isFile() && !fileLooksLikeAudio(path)) return refuse(QStringLiteral("file is not audio"));
            return true;
        }
        return refuse(QStringLiteral("file outside the app's folders"));
    }
    return refuse(QStringLiteral("scheme not allowed: ") + scheme);
}

AudioPlayer::AudioPlayer(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    if (!MpvLibrary::load()) return;
    const MpvApi& api = MpvLibrary::api();
    mpv_ = api.create();
    if (!mpv_) return;
    // Every connection libmpv opens, each redirect hop included, goes through the gate, which
    // reaches only the policy's hosts. A "no_proxy" entry would let libmpv's HTTP layer go round it.
    gate_ = new AudioHostGate(options_.policy.allowedHosts, options_.policy.allowPlainHttp, this);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    const QByteArray proxy = gate_->isListening() ? gate_->proxyUrl().toUtf8() : QByteArray("http://0.0.0.0:9");
    // No user configuration, scripts, key bindings, or playlist files that could reach further.
    const std::pair<const char*, QByteArray> opts[] = {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"load-unsafe-playlists", "no"},
        {"access-references", "no"},
        {"video", "no"},
        {"vid", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        {"keep-open", "no"},
        {"audio-display", "no"},
        {"demuxer-lavf-o", "protocol_whitelist=[file,http,https,tls,tcp,httpproxy]"},
        {"http-proxy", proxy},
        {"tls-verify", "yes"},
        {"ao", options_.audioOutput.toUtf8()},
    };
    for (const auto& [name, value] : opts) {
        if (value.isEmpty()) continue;
        if (api.setOptionString(mpv_, name, value.constData()) < 0 && qstrcmp(name, "http-proxy") == 0) {
            // Without the gate a remote source could lead anywhere: such a player takes files only.
            gate_->deleteLater();
            gate_ = nullptr;
        }
    }
    if (api.initialize(mpv_) < 0) {
        api.terminateDestroy(mpv_);
        mpv_ = nullptr;
        return;
    }
    api.observeProperty(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api.observeProperty(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
    api.observeProperty(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
    api.observeProperty(mpv_, kIdle, "idle-active", MPV_FORMAT_FLAG);
    api.observeProperty(mpv_, kPlaylistPos, "playlist-pos", MPV_FORMAT_INT64);
    api.observeProperty(mpv_, kCoreIdle, "core-idle", MPV_FORMAT_FLAG);
    api.observeProperty(mpv_, kSeeking, "seeking", MPV_FORMAT_FLAG);
    // Events are drained on the UI thread; the callback only queues a call.
    api.setWakeupCallback(mpv_, [](void* self) {
        QMetaObject::invokeMethod(static_cast<AudioPlayer*>(self), &AudioPlayer::drainEvents, Qt::QueuedConnection);
    }, this);
    api.setPropertyString(mpv_, "pause", "yes");
}

AudioPlayer::~AudioPlayer() { release(); }

void AudioPlayer::release() {
    if (!mpv_) return;
    const MpvApi& api = MpvLibrary::api();
    api.setWakeupCallback(mpv_, nullptr, nullptr);
    api.terminateDestroy(mpv_);
    mpv_ = nullptr;
    setPlaying(false);
    setState(ProcessingState::Idle);
}

std::optional<MediaItem> AudioPlayer::currentItem() const {
    if (currentIndex_ < 0 || currentIndex_ >= sources_.size()) return std::nullopt;
    return sources_[currentIndex_].item;
}

void AudioPlayer::command(const QStringList& args) {
    if (!mpv_) throw AudioError("audio player unavailable");
    QList<QByteArray> utf8;
    for (const QString& a : args) utf8 << a.toUtf8();
    std::vector<const char*> argv;
    for (const QByteArray& b : utf8) argv.push_back(b.constData());
    argv.push_back(nullptr);
    const int rc = MpvLibrary::api().command(mpv_, argv.data());
    if (rc < 0) throw AudioError(std::string("mpv: ") + MpvLibrary::api().errorString(rc));
}

QCoro::Task<> AudioPlayer::setSources(QList<AudioSource> sources, int startIndex, qint64 startMs) {
    if (!mpv_) throw AudioError("audio player unavailable");
    if (sources.isEmpty()) throw AudioError("no sources");
    for (const AudioSource& s : sources) {
        QString why;
        if (!options_.policy.accepts(s.url, &why)) throw AudioError(("source refused: " + why).toStdString());
        if (!s.url.isLocalFile() && !(gate_ && gate_->isListening()))
            throw AudioError("source refused: no gate for remote sources");
    }
    startIndex = std::clamp(startIndex, 0, int(sources.size()) - 1);
    const quint64 generation = ++loadGeneration_;
    sources_ = std::move(sources);
    durationMs_.reset();
    positionMs_ = startMs;
    setState(ProcessingState::Loading);
    command({QStringLiteral("playlist-clear")});
    for (int i = 0; i < sources_.size(); ++i) {
        const QUrl& u = sources_[i].url;
        const QString target = u.isLocalFile() ? u.toLocalFile() : u.toString(QUrl::FullyEncoded);
        if (i == 0) command({QStringLiteral("loadfile"), target, QStringLiteral("replace")});
        else command({QStringLiteral("loadfile"), target, QStringLiteral("append")});
    }
    if (startIndex > 0) MpvLibrary::api().setPropertyString(mpv_, "playlist-pos", QByteArray::number(startIndex).constData());
    if (startMs > 0) {
        const QByteArray start = QByteArray::number(double(startMs) / 1000.0, 'f', 3);
        MpvLibrary::api().setPropertyString(mpv_, "start", start.constData());
    } else {
        MpvLibrary::api().setPropertyString(mpv_, "start", "none");
    }
    currentIndex_ = startIndex;
    emit currentIndexChanged(currentIndex_);
    co_await waitLoaded();
    if (generation != loadGeneration_) co_return;
}

QCoro::Task<> AudioPlayer::waitLoaded() {
    // Ready, or an error for the item, ends the load.
    QPointer<AudioPlayer> self(this);
    while (self && state_ == ProcessingState::Loading) {
        co_await qCoro(this, &AudioPlayer::processingStateChanged);
    }
    if (!self) co_return;
    if (state_ == ProcessingState::Idle) throw AudioError("source could not be loaded");
}

void AudioPlayer::play() {
    if (!mpv_) return;
    MpvLibrary::api().setPropertyString(mpv_, "pause", "no");
    setPlaying(true);
}

void AudioPlayer::pause() {
    if (!mpv_) return;
    MpvLibrary::api().setPropertyString(mpv_, "pause", "yes");
    setPlaying(false);
}

void AudioPlayer::stop() {
    if (!mpv_) return;
    ++loadGeneration_;
    command({QStringLiteral("stop")});
    setPlaying(false);
    setState(ProcessingState::Idle);
}

QCoro::Task<> AudioPlayer::seek(qint64 ms, std::optional<int> index) {
    if (!mpv_) throw AudioError("audio player unavailable");
    if (index && *index != currentIndex_) {
        if (*index < 0 || *index >= sources_.size()) throw AudioError("seek index out of range");
        MpvLibrary::api().setPropertyString(mpv_, "start", QByteArray::number(double(ms) / 1000.0, 'f', 3).constData());
        MpvLibrary::api().setPropertyString(mpv_, "playlist-pos", QByteArray::number(*index).constData());
        setState(ProcessingState::Loading);
        co_await waitLoaded();
        MpvLibrary::api().setPropertyString(mpv_, "start", "none");
        co_return;
    }
    command({QStringLiteral("seek"), QString::number(double(ms) / 1000.0, 'f', 3), QStringLiteral("absolute+exact")});
    positionMs_ = ms;
    emit positionChanged(ms);
}

QCoro::Task<> AudioPlayer::setSpeed(double speed) {
    if (!mpv_) throw AudioError("audio player unavailable");
    if (speed <= 0) throw AudioError("speed must be positive");
    double v = speed;
    const int rc = MpvLibrary::api().setProperty(mpv_, "speed", MPV_FORMAT_DOUBLE, &v);
    if (rc < 0) throw AudioError(std::string("mpv: ") + MpvLibrary::api().errorString(rc));
    speed_ = speed;
    co_return;
}

void AudioPlayer::setState(ProcessingState s) {
    if (state_ == s) return;
    state_ = s;
    emit processingStateChanged(s);
}

void AudioPlayer::setPlaying(bool p) {
    if (playing_ == p) return;
    playing_ = p;
    emit playingChanged(p);
}

void AudioPlayer::drainEvents() {
    if (!mpv_) return;
    const MpvApi& api = MpvLibrary::api();
    while (mpv_) {
        mpv_event* ev = api.waitEvent(mpv_, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        switch (ev->event_id) {
        case MPV_EVENT_START_FILE: setState(ProcessingState::Loading); break;
        case MPV_EVENT_FILE_LOADED: setState(ProcessingState::Ready); break;
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(ev->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString msg = QString::fromUtf8(api.errorString(end->error));
                const int failed = currentIndex_;
                if (currentIndex_ >= sources_.size() - 1) setState(ProcessingState::Idle);
                emit errorOccurred(failed, msg);
            } else if (end->reason == MPV_END_FILE_REASON_EOF && currentIndex_ >= sources_.size() - 1) {
                setPlaying(false);
                setState(ProcessingState::Completed);
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(ev->data);
            const bool has = prop->format != MPV_FORMAT_NONE && prop->data;
            switch (ev->reply_userdata) {
            case kTimePos:
                if (has) {
                    positionMs_ = qint64(*static_cast<double*>(prop->data) * 1000.0);
                    emit positionChanged(positionMs_);
                }
                break;
            case kDuration:
                durationMs_ = has ? std::optional<qint64>(qint64(*static_cast<double*>(prop->data) * 1000.0)) : std::nullopt;
                emit durationChanged(durationMs_);
                break;
            case kPause:
                if (has) paused_ = *static_cast<int*>(prop->data) != 0;
                break;
            case kPlaylistPos:
                if (has) {
                    const int idx = int(*static_cast<int64_t*>(prop->data));
                    if (idx >= 0 && idx != currentIndex_) {
                        currentIndex_ = idx;
                        emit currentIndexChanged(idx);
                    }
                }
                break;
            case kIdle:
                if (has) idle_ = *static_cast<int*>(prop->data) != 0;
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
}

}  // namespace platform::audio
