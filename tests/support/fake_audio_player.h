#pragma once
// A scripted audio player for tests of code above the player. While it plays, its position moves
// on the process clock (a VirtualClock in tests) in steps of kTickMs; items end at their
// duration and the next one starts; an unplayable item reports an error with its index and
// stays silent until a seek moves on. Loads and seeks end on a later event-loop turn, as a real
// engine's do, and every call is recorded.

#include "platform/audio/audio_player.h"

#include <QList>

#include <functional>

namespace platform {
class Clock;
}

namespace testing_support {

class FakeAudioPlayer final : public platform::audio::AudioPlayer {
    Q_OBJECT
public:
    using AudioSource = platform::audio::AudioSource;
    using ProcessingState = platform::audio::ProcessingState;
    static constexpr qint64 kTickMs = 50;

    struct Load {
        QList<AudioSource> sources;
        int startIndex = 0;
        qint64 startMs = 0;
    };
    struct Seek {
        qint64 ms = 0;
        std::optional<int> index;
    };

    explicit FakeAudioPlayer(QObject* parent = nullptr);
    ~FakeAudioPlayer() override;

    // The script.
    std::function<qint64(const AudioSource&)> durationOf = [](const AudioSource&) { return qint64(60000); };
    std::function<bool(const AudioSource&)> unplayable = [](const AudioSource&) { return false; };
    int failLoads = 0;  // the next n loads throw
    int failSeeks = 0;  // the next n seeks throw
    // What happened.
    QList<Load> loads;
    QList<Seek> seeks;
    QList<double> speeds;
    int playCalls = 0;
    int pauseCalls = 0;
    int stopCalls = 0;
    bool released = false;

    // Moves the position to ms in the current item and reports it (a user's scrub, say).
    void emitPosition(qint64 ms);
    // Ends the current item now.
    void finishItem();
    // Reports an error for item index without moving.
    void failItem(int index, const QString& message = QStringLiteral("unplayable"));

    bool isAvailable() const override { return !released; }
    QCoro::Task<> setSources(QList<AudioSource> sources, int startIndex = 0, qint64 startMs = 0) override;
    using AudioPlayer::setSource;
    void play() override;
    void pause() override;
    void stop() override;
    QCoro::Task<> seek(qint64 ms, std::optional<int> index = std::nullopt) override;
    QCoro::Task<> setSpeed(double speed) override;
    void release() override;

    qint64 position() const override { return position_; }
    int currentIndex() const override { return index_; }
    std::optional<qint64> duration() const override { return duration_; }
    ProcessingState processingState() const override { return state_; }
    bool playing() const override { return playing_; }
    double speed() const override { return speed_; }
    const QList<AudioSource>& sources() const override { return sources_; }

private:
    QCoro::Task<> nextTurn();
    void enterItem(int index, qint64 ms);
    void setState(ProcessingState s);
    void setPlaying(bool p);
    void scheduleTick();
    void tick();

    platform::Clock& clock_;
    QList<AudioSource> sources_;
    int index_ = -1;
    qint64 position_ = 0;
    std::optional<qint64> duration_;
    ProcessingState state_ = ProcessingState::Idle;
    bool playing_ = false;
    bool stalled_ = false;  // on an item that failed
    double speed_ = 1.0;
    quint64 tickId_ = 0;
    quint64 generation_ = 0;
};

}  // namespace testing_support
