/*
 * Plays a list of audio sources through libmpv. Requests go out as libmpv commands and properties,
 * and results come back as events that drainEvents turns into state, index, position and signals.
 * A load started by setSources or by a seek to another item suspends in waitLoaded until
 * loadSettled is emitted. Each new load, stop or release raises loadGeneration_, by which an older
 * waiter knows that it was overtaken. A null mpv_ means the player is unavailable: the plain
 * controls then do nothing and the coroutines throw.
 */
#include "platform/audio/mpv_audio_player.h"

#include "platform/audio/audio_host_gate.h"
#include "platform/audio/mpv_library.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <mpv/client.h>

namespace platform::audio {

namespace {

// These ids are handed to observeProperty and come back in reply_userdata, where drainEvents tells
// the properties apart by them.
enum Observed : uint64_t { kTimePos = 1, kDuration, kPlaylistPos, kPausedForCache };

// Gives libmpv's decimal seconds with a point whatever the locale: 1234 ms becomes "1.234".
QByteArray seconds(qint64 ms) { return QByteArray::number(double(ms) / 1000.0, 'f', 3); }

}  // namespace

// A failure to load, create or initialize libmpv leaves mpv_ null, which isAvailable reports;
// nothing is thrown from here.
MpvAudioPlayer::MpvAudioPlayer(Options options, QObject* parent) : AudioPlayer(parent), options_(std::move(options)) {
    if (!MpvLibrary::load()) return;
    const MpvApi& api = MpvLibrary::api();
    mpv_ = api.create();
    if (!mpv_) return;
    // Every connection libmpv opens, each redirect hop included, goes through the gate, which
    // reaches only the policy's hosts. A "no_proxy" entry would let libmpv's HTTP layer go round it.
    gate_ = new AudioHostGate(options_.policy.allowedHosts, options_.policy.allowPlainHttp, this);
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    // If the gate is not listening, a proxy is still set, because with none libmpv would connect
    // directly. setSources also refuses remote sources in that case.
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
    // These have to be set before initialize, which already acts on some of them, such as
    // "config". An empty audioOutput is skipped and so leaves libmpv's default output in place.
    for (const auto& [name, value] : opts) {
        if (value.isEmpty()) continue;
        if (api.setOptionString(mpv_, name, value.constData()) < 0 && qstrcmp(name, "http-proxy") == 0) {
            // Without the gate a remote source could lead anywhere: such a player takes files only.
            gate_->deleteLater();
            // setSources tests this pointer, so null makes it refuse every source that is not a
            // local file.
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
    api.observeProperty(mpv_, kPlaylistPos, "playlist-pos", MPV_FORMAT_INT64);
    api.observeProperty(mpv_, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    // Events are drained on the UI thread; the callback only queues a call.
    api.setWakeupCallback(mpv_, [](void* self) {
        // A call that is still queued when release() has run finds mpv_ null in drainEvents and
        // does nothing.
        QMetaObject::invokeMethod(static_cast<MpvAudioPlayer*>(self), &MpvAudioPlayer::drainEvents, Qt::QueuedConnection);
    }, this);
    // Starting paused matches playing_ being false, so setSources can load an item without
    // sounding it before play().
    api.setPropertyString(mpv_, "pause", "yes");
}

MpvAudioPlayer::~MpvAudioPlayer() { release(); }

// The wakeup callback is cleared first, since it holds a raw pointer to this object. The
// generation rises before loadSettled is emitted, so that woken waiters see they were overtaken
// and end quietly. A second call returns at once, which lets the destructor follow an explicit
// release.
void MpvAudioPlayer::release() {
    if (!mpv_) return;
    const MpvApi& api = MpvLibrary::api();
    api.setWakeupCallback(mpv_, nullptr, nullptr);
    api.terminateDestroy(mpv_);
    mpv_ = nullptr;
    ++loadGeneration_;
    setPlaying(false);
    setState(ProcessingState::Idle);
    emit loadSettled();
}

void MpvAudioPlayer::command(const QStringList& args) {
    if (!mpv_) throw AudioError("audio player unavailable");
    QList<QByteArray> utf8;
    for (const QString& a : args) utf8 << a.toUtf8();
    // argv only points into the utf8 list, which therefore has to live until the command returns,
    // and libmpv finds the end of the arguments by the null entry.
    std::vector<const char*> argv;
    for (const QByteArray& b : utf8) argv.push_back(b.constData());
    argv.push_back(nullptr);
    const int rc = MpvLibrary::api().command(mpv_, argv.data());
    if (rc < 0) throw AudioError(std::string("mpv: ") + MpvLibrary::api().errorString(rc));
}

// "start" applies to every file opened while it is set, so whoever sets it relies on waitLoaded to
// put it back to "none". For 90500 ms the value is "90.500".
void MpvAudioPlayer::setStart(std::optional<qint64> ms) {
    MpvLibrary::api().setPropertyString(mpv_, "start", ms ? seconds(*ms).constData() : "none");
}

int MpvAudioPlayer::indexOfEntry(qint64 entryId) const { return entryIndex_.value(entryId, -1); }

// Must run before "playlist-pos" is set, so that the outcome finds loadingIndex_ in place. The
// Loading state also makes drainEvents ignore time positions until the file is loaded.
void MpvAudioPlayer::beginLoad(int index) {
    loadingIndex_ = index;
    loadError_.reset();
    durationMs_.reset();
    setState(ProcessingState::Loading);
}

void MpvAudioPlayer::settleLoad(int index, const QString& error) {
    // Only the awaited item counts: while item 3 is awaited, a failure of item 2 changes nothing
    // here. loadingIndex_ is cleared before the signal because waitLoaded loops for as long as it
    // is set.
    if (!loadingIndex_ || *loadingIndex_ != index) return;
    loadingIndex_.reset();
    if (!error.isEmpty()) loadError_ = error;
    emit loadSettled();
}

QCoro::Task<> MpvAudioPlayer::setSources(QList<AudioSource> sources, int startIndex, qint64 startMs) {
    if (!mpv_) throw AudioError("audio player unavailable");
    if (sources.isEmpty()) throw AudioError("no sources");
    // The whole list is checked before anything is changed, so a refused source leaves the current
    // playback as it was.
    for (const AudioSource& s : sources) {
        QString why;
        if (!options_.policy.accepts(s.url, &why)) throw AudioError(("source refused: " + why).toStdString());
        if (!s.url.isLocalFile() && !(gate_ && gate_->isListening()))
            throw AudioError("source refused: no gate for remote sources");
    }
    // An index outside the list is moved to its nearest end: with 5 sources, 9 becomes 4.
    startIndex = std::clamp(startIndex, 0, int(sources.size()) - 1);
    const quint64 generation = ++loadGeneration_;
    // "stop" empties libmpv's playlist; appended entries wait until one is chosen, so nothing
    // before the start item is opened.
    command({QStringLiteral("stop")});
    sources_ = std::move(sources);
    entryIndex_.clear();
    for (const AudioSource& s : sources_) {
        const QUrl& u = s.url;
        command({QStringLiteral("loadfile"), u.isLocalFile() ? u.toLocalFile() : u.toString(QUrl::FullyEncoded),
                 QStringLiteral("append")});
    }
    const MpvApi& api = MpvLibrary::api();
    // Events name a playlist entry by libmpv's own id, not by its position, so the ids are read
    // back to map them to indexes in sources_. Late events of the former playlist then find no
    // index.
    for (int i = 0; i < sources_.size(); ++i) {
        int64_t id = 0;
        const QByteArray name = "playlist/" + QByteArray::number(i) + "/id";
        if (api.getProperty(mpv_, name.constData(), MPV_FORMAT_INT64, &id) >= 0) entryIndex_.insert(id, i);
    }
    positionMs_ = startMs;
    currentIndex_ = startIndex;
    // Emitted even when the number is the same as before, because it now stands for an item of a
    // new list.
    emit currentIndexChanged(currentIndex_);
    beginLoad(startIndex);
    // The start has to be in place before "playlist-pos" is set, as that opens the file.
    setStart(startMs > 0 ? std::optional<qint64>(startMs) : std::nullopt);
    api.setPropertyString(mpv_, "playlist-pos", QByteArray::number(startIndex).constData());
    co_await waitLoaded(generation, true);
}

QCoro::Task<> MpvAudioPlayer::waitLoaded(quint64 generation, bool throwOnError) {
    // The player may be destroyed while this coroutine is suspended, so self is tested before any
    // member is read.
    QPointer<MpvAudioPlayer> self(this);
    while (self && generation == loadGeneration_ && loadingIndex_) {
        co_await qCoro(this, &MpvAudioPlayer::loadSettled);
    }
    // A newer load, a stop or a release took over: this one ends quietly.
    if (!self || generation != loadGeneration_) co_return;
    // Otherwise the next item would inherit the offset: after a seek to 90500 ms in item 2, item 3
    // would also begin at 90.5 seconds.
    setStart(std::nullopt);
    if (loadError_ && throwOnError) {
        const std::string why = "source could not be loaded: " + loadError_->toStdString();
        loadError_.reset();
        throw AudioError(why);
    }
}

void MpvAudioPlayer::play() {
    if (!mpv_) return;
    MpvLibrary::api().setPropertyString(mpv_, "pause", "no");
    // The flag follows the request, not an event, since "pause" is not among the observed
    // properties.
    setPlaying(true);
}

void MpvAudioPlayer::pause() {
    if (!mpv_) return;
    MpvLibrary::api().setPropertyString(mpv_, "pause", "yes");
    setPlaying(false);
}

void MpvAudioPlayer::stop() {
    if (!mpv_) return;
    ++loadGeneration_;
    loadingIndex_.reset();
    command({QStringLiteral("stop")});
    // With the ids gone, end events caused by the stop are ignored. sources_ stays, but a later
    // seek throws until setSources fills the table again.
    entryIndex_.clear();
    setPlaying(false);
    setState(ProcessingState::Idle);
    emit loadSettled();
}

QCoro::Task<> MpvAudioPlayer::seek(qint64 ms, std::optional<int> index) {
    if (!mpv_) throw AudioError("audio player unavailable");
    const int target = index.value_or(currentIndex_);
    // After the last item ended libmpv holds no file: a seek opens the item again.
    const bool reopen = target != currentIndex_ || state_ == ProcessingState::Completed || state_ == ProcessingState::Idle;
    if (reopen) {
        if (target < 0 || target >= sources_.size() || entryIndex_.isEmpty()) throw AudioError("seek index out of range");
        const quint64 generation = ++loadGeneration_;
        beginLoad(target);
        setStart(ms);
        // Setting the position opens the item, so the load and its start offset are prepared
        // first. If libmpv refuses, no event will settle the load, and it is undone here.
        if (MpvLibrary::api().setPropertyString(mpv_, "playlist-pos", QByteArray::number(target).constData()) < 0) {
            loadingIndex_.reset();
            setState(ProcessingState::Idle);
            throw AudioError("seek failed");
        }
        // An item that cannot be played is told through errorOccurred, as during playback.
        co_await waitLoaded(generation, false);
        co_return;
    }
    command({QStringLiteral("seek"), QString::fromLatin1(seconds(ms)), QStringLiteral("absolute+exact")});
    // The new position is told at once, without waiting for the next "time-pos" event.
    positionMs_ = ms;
    emit positionChanged(ms);
}

QCoro::Task<> MpvAudioPlayer::setSpeed(double speed) {
    if (!mpv_) throw AudioError("audio player unavailable");
    if (speed <= 0) throw AudioError("speed must be positive");
    double v = speed;
    const int rc = MpvLibrary::api().setProperty(mpv_, "speed", MPV_FORMAT_DOUBLE, &v);
    if (rc < 0) throw AudioError(std::string("mpv: ") + MpvLibrary::api().errorString(rc));
    speed_ = speed;
    co_return;
}

void MpvAudioPlayer::setState(ProcessingState s) {
    // Signals go out only on a real change, and after the member is updated, so a handler that
    // reads the player sees the new state.
    if (state_ == s) return;
    state_ = s;
    emit processingStateChanged(s);
}

void MpvAudioPlayer::setPlaying(bool p) {
    if (playing_ == p) return;
    playing_ = p;
    emit playingChanged(p);
}

void MpvAudioPlayer::drainEvents() {
    const MpvApi& api = MpvLibrary::api();
    // One wakeup can stand for several events, so the queue is emptied with a zero timeout, which
    // never blocks. mpv_ is tested on each turn because a slot run by one of these signals may
    // release the player.
    while (mpv_) {
        mpv_event* ev = api.waitEvent(mpv_, 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        switch (ev->event_id) {
        case MPV_EVENT_START_FILE: {
            const int idx = indexOfEntry(static_cast<mpv_event_start_file*>(ev->data)->playlist_entry_id);
            // libmpv moves on to the next entry by itself, and this is where the index follows it.
            if (idx >= 0 && idx != currentIndex_) {
                currentIndex_ = idx;
                emit currentIndexChanged(idx);
            }
            durationMs_.reset();
            setState(ProcessingState::Loading);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            // The cache flag may have arrived while the file was still loading, when it could not
            // change the state, so it is applied now.
            setState(bufferingForCache_ ? ProcessingState::Buffering : ProcessingState::Ready);
            settleLoad(currentIndex_, {});
            break;
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(ev->data);
            const int idx = indexOfEntry(end->playlist_entry_id);
            // Entries of an earlier playlist are not ours any more.
            if (idx < 0) break;
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString msg = QString::fromUtf8(api.errorString(end->error));
                const int failed = idx;
                // After a failed last item nothing follows, so the player goes idle. With 3
                // sources that is index 2; a failure at 0 or 1 leaves the state alone, as libmpv
                // goes on to the next entry.
                if (failed >= sources_.size() - 1) {
                    setPlaying(false);
                    setState(ProcessingState::Idle);
                }
                settleLoad(failed, msg.isEmpty() ? QStringLiteral("error") : msg);
                emit errorOccurred(failed, msg);
            } else if (end->reason == MPV_END_FILE_REASON_EOF && idx >= sources_.size() - 1) {
                // Completion is told while the playing flag still holds, so that whoever moves on
                // at the end sees playback as running.
                setState(ProcessingState::Completed);
                setPlaying(false);
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* prop = static_cast<mpv_event_property*>(ev->data);
            const bool has = prop->format != MPV_FORMAT_NONE && prop->data;
            switch (ev->reply_userdata) {
            case kTimePos:
                // During Loading a time may still belong to the previous file and would overwrite
                // the start position set by setSources.
                if (has && state_ != ProcessingState::Loading) {
                    positionMs_ = qint64(*static_cast<double*>(prop->data) * 1000.0);
                    emit positionChanged(positionMs_);
                }
                break;
            case kDuration: {
                const std::optional<qint64> d =
                    has ? std::optional<qint64>(qint64(*static_cast<double*>(prop->data) * 1000.0)) : std::nullopt;
                // Losing a known duration counts as a change too and is told as an empty optional.
                if (d != durationMs_) {
                    durationMs_ = d;
                    emit durationChanged(durationMs_);
                }
                break;
            }
            case kPlaylistPos:
                if (has) {
                    const int idx = int(*static_cast<int64_t*>(prop->data));
                    // libmpv reports -1 when no entry is current. The last index is kept then, so
                    // that a seek after completion can open that item again.
                    if (idx >= 0 && idx != currentIndex_) {
                        currentIndex_ = idx;
                        emit currentIndexChanged(idx);
                    }
                }
                break;
            case kPausedForCache:
                bufferingForCache_ = has && *static_cast<int*>(prop->data) != 0;
                // The flag only switches between Ready and Buffering, so it cannot disturb a
                // Loading, Completed or Idle state.
                if (state_ == ProcessingState::Ready && bufferingForCache_) setState(ProcessingState::Buffering);
                else if (state_ == ProcessingState::Buffering && !bufferingForCache_) setState(ProcessingState::Ready);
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
