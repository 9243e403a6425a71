/*
 * Plays a list of sources without sound, as a small state machine. Loads and seeks are recorded,
 * yield one event-loop turn and then go through enterItem, which sets index, duration and state
 * and emits the signals. play() starts a chain of one-shot clock ticks that move the position and
 * call finishItem at an item's end. generation_ grows with a load, a stop or a seek that re-enters
 * an item, so that work resuming later can tell it was overtaken.
 */
#include "tests/support/fake_audio_player.h"

#include "platform/time/clock.h"

#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace testing_support {

using platform::audio::AudioError;

// The clock is taken once, here: a test must install its virtual clock before making the player,
// and the clock must outlive it.
FakeAudioPlayer::FakeAudioPlayer(QObject* parent) : AudioPlayer(parent), clock_(platform::Clock::current()) {}

FakeAudioPlayer::~FakeAudioPlayer() {
    // The pending tick's callback uses this object. An id of 0 means none is pending.
    if (tickId_) clock_.cancel(tickId_);
}

QCoro::Task<> FakeAudioPlayer::nextTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
}

void FakeAudioPlayer::setState(ProcessingState s) {
    if (state_ == s) return;
    state_ = s;
    emit processingStateChanged(s);
}

void FakeAudioPlayer::setPlaying(bool p) {
    if (playing_ == p) return;
    playing_ = p;
    emit playingChanged(p);
}

// index must lie within sources_; the callers check or clamp it.
void FakeAudioPlayer::enterItem(int index, qint64 ms) {
    if (index != index_) {
        index_ = index;
        emit currentIndexChanged(index);
    }
    if (unplayable(sources_[index])) {
        stalled_ = true;
        duration_.reset();
        emit durationChanged(duration_);
        setState(ProcessingState::Loading);
        // The error comes a turn later, as from a real engine, and is dropped if a load, a stop or
        // a seek has moved on by then.
        const quint64 generation = generation_;
        QTimer::singleShot(0, this, [this, index, generation] {
            if (generation == generation_ && index == index_ && stalled_) emit errorOccurred(index, QStringLiteral("unplayable"));
        });
        return;
    }
    stalled_ = false;
    position_ = ms;
    // Position and duration are set before Ready is announced, so a listener that reads them on
    // that signal sees the new item's values.
    duration_ = durationOf(sources_[index]);
    emit durationChanged(duration_);
    setState(ProcessingState::Ready);
    emit positionChanged(ms);
}

QCoro::Task<> FakeAudioPlayer::setSources(QList<AudioSource> sources, int startIndex, qint64 startMs) {
    if (released) throw AudioError("audio player unavailable");
    if (sources.isEmpty()) throw AudioError("no sources");
    loads.append({sources, startIndex, startMs});
    const quint64 generation = ++generation_;
    sources_ = std::move(sources);
    stalled_ = false;
    setState(ProcessingState::Loading);
    // The player may be destroyed during the turn; the pointer is checked before a member is
    // touched again.
    QPointer<FakeAudioPlayer> self(this);
    co_await nextTurn();
    // A load overtaken by a newer one or by stop() ends quietly, without an error.
    if (!self || generation != generation_) co_return;
    // Out-of-range starts are clamped: with three sources, 7 becomes 2 and -1 becomes 0.
    const int start = std::clamp(startIndex, 0, int(sources_.size()) - 1);
    if (failLoads > 0 || unplayable(sources_[start])) {
        if (failLoads > 0) --failLoads;
        setState(ProcessingState::Idle);
        throw AudioError("source could not be loaded");
    }
    enterItem(start, startMs);
}

void FakeAudioPlayer::play() {
    ++playCalls;
    setPlaying(true);
    scheduleTick();
}

void FakeAudioPlayer::pause() {
    ++pauseCalls;
    // A pending tick is not cancelled; it finds playing_ false and ends the chain.
    setPlaying(false);
}

void FakeAudioPlayer::stop() {
    ++stopCalls;
    // Drops a load still waiting for its turn. Sources and index stay, so a later seek can enter
    // an item again.
    ++generation_;
    setPlaying(false);
    setState(ProcessingState::Idle);
}

QCoro::Task<> FakeAudioPlayer::seek(qint64 ms, std::optional<int> index) {
    if (released) throw AudioError("audio player unavailable");
    seeks.append({ms, index});
    QPointer<FakeAudioPlayer> self(this);
    co_await nextTurn();
    if (!self) co_return;
    if (failSeeks > 0) {
        --failSeeks;
        throw AudioError("seek failed");
    }
    const int target = index.value_or(index_);
    if (target < 0 || target >= sources_.size()) throw AudioError("seek index out of range");
    // A stalled, completed or stopped item must be entered afresh to become Ready; otherwise
    // moving the position is enough.
    if (target != index_ || stalled_ || state_ == ProcessingState::Completed || state_ == ProcessingState::Idle) {
        ++generation_;
        enterItem(target, ms);
    } else {
        position_ = ms;
        emit positionChanged(ms);
    }
    if (playing_) scheduleTick();
}

QCoro::Task<> FakeAudioPlayer::setSpeed(double speed) {
    speeds.append(speed);
    speed_ = speed;
    QPointer<FakeAudioPlayer> self(this);
    co_await nextTurn();
}

void FakeAudioPlayer::release() {
    released = true;
    stop();
}

void FakeAudioPlayer::emitPosition(qint64 ms) {
    position_ = ms;
    emit positionChanged(ms);
}

void FakeAudioPlayer::finishItem() {
    if (index_ < 0 || index_ >= sources_.size()) return;
    // Playback runs on into the next item; playing_ turns false only after the last one.
    if (index_ + 1 < sources_.size()) return enterItem(index_ + 1, 0);
    setState(ProcessingState::Completed);
    setPlaying(false);
}

void FakeAudioPlayer::failItem(int index, const QString& message) { emit errorOccurred(index, message); }

void FakeAudioPlayer::scheduleTick() {
    if (tickId_ || !playing_) return;
    tickId_ = clock_.singleShot(kTickMs, this, [this] {
        // Cleared before tick(), or scheduleTick would think a tick is still pending and the chain
        // would stop.
        tickId_ = 0;
        tick();
    });
}

void FakeAudioPlayer::tick() {
    if (!playing_) return;
    if (state_ == ProcessingState::Ready && !stalled_) {
        // Steps scale with speed: 50 ms at 1.0, 75 ms at 1.5. Fractions are cut, so 1.25 gives 62.
        position_ += qint64(double(kTickMs) * speed_);
        if (duration_ && position_ >= *duration_) {
            position_ = *duration_;
            emit positionChanged(position_);
            finishItem();
        } else {
            emit positionChanged(position_);
        }
    }
    // Also reached while loading or stalled, so the position moves on once an item is Ready. After
    // the last item playing_ is false and this does nothing.
    scheduleTick();
}

}  // namespace testing_support
