#pragma once
// The recitation player of the app: plays a verse, a page or a range of verses with the selected
// reciter, repeats verses and ranges, moves on from surah to surah and publishes the playing
// verse and word for the reader's highlights. It owns the one audio player of the feature
// (made on first use), the reciter selection, the speed and the chapter-audio caches.
//
// Requests are ordered by a generation counter: each asynchronous step remembers the generation
// it started in and drops its results once a newer request or a stop has moved it on.

#include "app/data/models/audio/recitation_range.model.h"
#include "app/data/models/audio/recitation.model.h"
#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/audio/verse_audio.model.h"
#include "app/data/models/mushaf/lru_map.h"
#include "app/data/services/mushaf_audio_boundary.h"
#include "app/infrastructure/errors/failures.h"
#include "app/infrastructure/helpers/setting.h"
#include "platform/audio/audio_player.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace app {

class QuranAudioRepository;
class Mp3QuranAudioRepository;
class QuranService;
class MushafPageService;
class StorageProvider;

// What the player keeps between runs.
namespace MushafAudioSettings {
// Decimal text ("1.25"); a stored speed is snapped to the nearest allowed one.
inline const Setting<double> playbackSpeed{"playback_speed", 1.0};
// ReciterRef::encode(); absent until the user picks one.
inline const Setting<QString> selectedReciter{"selected_recitation", {}};
// A surah's timings as compact JSON, under the encoded reciter, '_' and the surah number.
inline const KeyedSetting<QString> chapterTimings{"audio_ts_", {}};
// The persisted cache's keys as a JSON array, oldest first: it keeps kPersistedChapterLimit surahs.
inline const Setting<QString> chapterOrder{"audio_ts_order", {}};
}  // namespace MushafAudioSettings

enum class MushafAudioState { idle, loadingChapter, playing, paused, seekingLoop, switchingChapter, error };

inline constexpr std::array<double, 4> kMushafPlaybackSpeeds{0.75, 1.0, 1.25, 1.5};
// The allowed speed nearest to the value (the slower one on a tie); 0.75 for NaN.
double nearestMushafPlaybackSpeed(double value);
// "0.75x", "1x", "1.25x", "1.5x"
QString mushafSpeedLabel(double speed);

class MushafAudioService : public platform::Lifecycle {
public:
    using PlayerFactory = std::function<std::unique_ptr<platform::audio::AudioPlayer>()>;
    // Where the failure message and the analytics events go (the app's snack bar and analytics
    // by default).
    struct Outlets {
        std::function<void(const QString&)> showSnackbar;
        std::function<void(const QString&, const QVariantMap&)> capture;
    };

    static constexpr int kChapterCacheSize = 4;
    static constexpr int kPersistedChapterLimit = 30;
    static constexpr int kMaxSkips = 3;
    static constexpr qint64 kPreviousRestartsAfterMs = 2000;

    MushafAudioService(QuranAudioRepository* quranAudio, Mp3QuranAudioRepository* mp3Quran, QuranService* quran,
                       MushafPageService* pages, StorageProvider* storage, PlayerFactory makePlayer,
                       Outlets outlets = {});
    ~MushafAudioService() override;

    platform::Rx<MushafAudioState> state = MushafAudioState::idle;
    platform::Rx<double> speed = 1.0;
    platform::RxList<Recitation> recitations;
    // Why the newest recitations load failed (none once one succeeds).
    platform::Rx<std::optional<Failure>> recitationsFailure;
    platform::Rx<std::optional<ReciterRef>> selectedReciter;
    platform::Rx<std::optional<QString>> playingVerse;
    platform::Rx<std::optional<PlayingWord>> playingWord;

    void onInit() override;
    void onClose() override;

    QCoro::Task<> loadRecitations();
    QCoro::Task<> playAyah(QString verseKey);
    QCoro::Task<> playRange(RangeSpec range);
    QCoro::Task<> playFromPage(int page);
    QCoro::Task<> pause();
    QCoro::Task<> resume();
    QCoro::Task<> stop();
    QCoro::Task<> retry();
    QCoro::Task<> nextAyah();
    QCoro::Task<> previousAyah();
    QCoro::Task<> setSpeed(double value);
    QCoro::Task<> cycleSpeed();
    QCoro::Task<> changeReciter(ReciterRef reciter);
    std::optional<QString> displayNameOf(const std::optional<ReciterRef>& reciter) const;
    QCoro::Task<std::optional<QString>> firstVerseOfPage(int page);
    // One surah's audio and timing (also the download manager's way to a surah's file). Never throws.
    QCoro::Task<Result<ChapterAudio>> chapterAudioFor(ReciterRef reciter, int surah);
    bool hasWordHighlighting() const;

    // The player, once made (tests and the media session read it).
    platform::audio::AudioPlayer* currentPlayer() const { return player_.get(); }

    // Whether the "qf" source (the word-timed reciters) can be reached in this build.
    bool qfAvailable() const;

private:
    struct VerseWindow {
        QString verseKey;
        qint64 index = 0;
        double startMs = 0;
        std::optional<double> endMs;
        bool isLast = false;
        QList<AudioSegment> segments;
    };
    using Request = std::function<QCoro::Task<>()>;

    // --- sessions and loading (mushaf_audio.service.cpp)
    QCoro::Task<> request(Request run);
    QCoro::Task<> startSession(int plays, std::optional<RangeSpec> range, QString startKey);
    QCoro::Task<> playFromVerse(QString verseKey, quint64 generation, bool resume);
    QCoro::Task<> loadChapterFile(ReciterRef reciter, int surah, QString verseKey, QString chapterKey, quint64 generation);
    QCoro::Task<> loadChapterPlaylist(ReciterRef reciter, int surah, int verse, QString chapterKey, quint64 generation);
    void fail();
    platform::audio::AudioPlayer& player();
    bool current(quint64 generation) const { return *alive_ && session_ == generation; }

    // --- chapter audio and downloaded files (mushaf_audio.service.chapters.cpp)
    QCoro::Task<ChapterAudio> loadChapterAudio(ReciterRef reciter, int surah, bool* fromCache = nullptr);
    QCoro::Task<ChapterAudio> fetchChapterAudio(ReciterRef reciter, int surah);
    void touchChapter(const QString& memoryKey, const ChapterAudio& audio);
    // Moves a stored surah to the newest end of the order and lets the oldest beyond the bound go.
    void noteStoredUse(const QString& storedKey);
    // Puts stored surahs missing from the order at its oldest end (at start).
    void adoptStrayChapters();
    void storeChapter(const ReciterRef& reciter, int surah, const ChapterAudio& audio);
    void dropChapter(const ReciterRef& reciter, int surah);
    QCoro::Task<std::optional<QString>> downloadedChapterFile(ReciterRef reciter, int surah);
    QCoro::Task<QMap<int, QString>> downloadedAyahFiles(ReciterRef reciter, int surah);

    // --- while audio plays (mushaf_audio.service.progress.cpp)
    void onPosition(qint64 ms);
    void onPlayerState(platform::audio::ProcessingState processing);
    void onPlayingChanged(bool playing);
    void onPlaybackError(int index);
    std::optional<VerseWindow> currentWindow(qint64 positionMs) const;
    std::optional<VerseWindow> windowFor(const QString& verseKey) const;
    VerseWindow chapterWindow(int i) const;
    VerseWindow playlistWindow(int i) const;
    std::optional<VerseWindow> lastWindowOfChapter() const;
    int verseIndexAt(qint64 positionMs) const;
    MushafAudioAdvance decide(const VerseWindow& w, qint64 positionMs, qint64 endMs, bool lastVerse) const;
    void applyAdvance(const MushafAudioAdvance& advance, const VerseWindow& window);
    QCoro::Task<> seekToVerseIndex(qint64 index, bool resume);
    QCoro::Task<> seekTo(bool resume, qint64 ms, std::optional<int> index = std::nullopt);
    QCoro::Task<> restartRange();
    QCoro::Task<> switchChapter(int surah, bool resume = true);
    // Plays from the verse in generation g; a failure of that generation ends in the error state.
    QCoro::Task<> replayFrom(QString verseKey, quint64 generation, bool resume);
    bool isRangeEnd(const QString& verseKey) const;
    void updateHighlight(const VerseWindow& w, qint64 positionMs);
    bool skipUnplayableItem(std::optional<int> index);
    QCoro::Task<> skipTo(int index, bool resume, quint64 generation);

    QuranAudioRepository* quranAudio_;
    Mp3QuranAudioRepository* mp3Quran_;
    QuranService* quran_;
    MushafPageService* pages_;
    StorageProvider* storage_;
    SettingStore settings_;
    PlayerFactory makePlayer_;
    Outlets outlets_;

    quint64 session_ = 0;
    bool transitioning_ = false;
    std::optional<QString> loadedKey_;
    std::optional<ReciterSource> loadedSource_;
    std::optional<ChapterAudio> chapterAudio_;
    std::optional<int> currentSurah_;
    int playlistLength_ = 0;
    int skipCount_ = 0;
    std::optional<RangeSpec> range_;
    int sessionAyahRepeat_ = 1;
    int ayahRepeatsLeft_ = 1;
    std::optional<int> rangeRepeatsLeft_;
    std::optional<QString> currentVerseKey_;
    std::optional<Request> lastRequest_;
    bool loadingRecitations_ = false;
    LruMap<QString, ChapterAudio> chapterCache_;
    std::optional<QMap<int, QString>> pageStarts_;
    std::unique_ptr<platform::audio::AudioPlayer> player_;
    QList<QMetaObject::Connection> playerConnections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
