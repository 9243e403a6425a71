// Sessions, requests, loading a surah, the reciter list and selection, the speed.
#include "app/data/services/mushaf_audio.service.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/data/models/quran/word_keys.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/safe_call.h"
#include "app/infrastructure/utils/snackbars.h"

#include <cmath>

namespace app {

using platform::audio::AudioSource;
using platform::audio::MediaItem;

namespace {

const char kFailureMessage[] = "تعذر تحميل التلاوة — تحقق من الاتصال";
const char kUnavailableSourceMessage[] = "قرّاء هذا المصدر غير متاحين في هذه النسخة — اختر قارئًا آخر";
const char kAlbum[] = "Quran";

QString surahTitle(const std::optional<QuranSurah>& surah, int number) {
    return QString::fromUtf8("سورة ") + (surah ? surah->name : QString::number(number));
}

std::optional<QuranSurah> surahRecord(const QList<QuranSurah>& chapters, int surah) {
    for (const QuranSurah& s : chapters)
        if (s.id == surah) return s;
    return std::nullopt;
}

}  // namespace

double nearestMushafPlaybackSpeed(double value) {
    if (std::isnan(value)) return kMushafPlaybackSpeeds[0];
    double best = kMushafPlaybackSpeeds[0];
    double distance = std::abs(value - best);
    for (std::size_t i = 1; i < kMushafPlaybackSpeeds.size(); ++i) {
        const double d = std::abs(value - kMushafPlaybackSpeeds[i]);
        // The strict comparison keeps the earlier entry on a tie: 1.125 lies 0.125 from both 1.0
        // and 1.25, and 1.0 stays because the table runs from slow to fast.
        if (d < distance) {
            best = kMushafPlaybackSpeeds[i];
            distance = d;
        }
    }
    return best;
}

QString mushafSpeedLabel(double speed) {
    if (speed == std::floor(speed)) return QString::number(qint64(speed)) + u'x';
    // The 'g' format drops trailing zeros, so 1.25 gives "1.25x" and 1.5 gives "1.5x".
    return QString::number(speed, 'g', 15) + u'x';
}

MushafAudioService::MushafAudioService(QuranAudioRepository* quranAudio, Mp3QuranAudioRepository* mp3Quran,
                                       QuranService* quran, MushafPageService* pages, StorageProvider* storage,
                                       PlayerFactory makePlayer, Outlets outlets)
    : quranAudio_(quranAudio), mp3Quran_(mp3Quran), quran_(quran), pages_(pages), storage_(storage),
      settings_(storage), makePlayer_(std::move(makePlayer)), outlets_(std::move(outlets)) {
    // Callers, such as tests, may set one outlet and leave the other empty. Each empty one gets
    // the app's own target here, so the rest of the class can call both without checking.
    if (!outlets_.showSnackbar) outlets_.showSnackbar = [](const QString& m) { GetSnackbars::shortSnackbar(m); };
    if (!outlets_.capture) {
        outlets_.capture = [](const QString& name, const QVariantMap& properties) {
            if (auto* analytics = AnalyticsService::tryInstance()) analytics->capture(name, properties);
        };
    }
}

// Clearing the shared flag tells suspended coroutines that the service is gone, since each holds
// its own copy of the pointer. The connections must go too: their lambdas hold `this`, and the
// player member is destroyed only after alive_ and playerConnections_, so a signal sent while it
// goes down would reach a half-destroyed service.
MushafAudioService::~MushafAudioService() {
    *alive_ = false;
    for (const auto& c : playerConnections_) QObject::disconnect(c);
}

void MushafAudioService::onInit() {
    if (const auto stored = settings_.stored(MushafAudioSettings::playbackSpeed)) speed = nearestMushafPlaybackSpeed(*stored);
    selectedReciter = ReciterRef::decode(settings_.stored(MushafAudioSettings::selectedReciter));
    // Without the service's credentials its word-timed reciters cannot be listed: the first
    // reciter the user could pick stands in, not stored since the user did not choose it.
    if (!selectedReciter.peek() && !qfAvailable()) selectedReciter = ReciterRef::mp3quran();
    adoptStrayChapters();
}

bool MushafAudioService::qfAvailable() const { return quranAudio_ && quranAudio_->available(); }

// The handlers are disconnected before the release, so whatever the player reports while it shuts
// down no longer changes the published state. A later call of player() would make and connect a
// new one.
void MushafAudioService::onClose() {
    for (const auto& c : playerConnections_) QObject::disconnect(c);
    playerConnections_.clear();
    if (player_) player_->release();
    player_.reset();
}

// Makes the player on first use and connects its four signals to the handlers of the progress
// part. The speed is not set here; playFromVerse applies it after each load. Code that must not
// create a player as a side effect tests player_ instead of calling this.
platform::audio::AudioPlayer& MushafAudioService::player() {
    if (!player_) {
        player_ = makePlayer_();
        auto* p = player_.get();
        using platform::audio::AudioPlayer;
        playerConnections_ << QObject::connect(p, &AudioPlayer::positionChanged, p, [this](qint64 ms) { onPosition(ms); })
                           << QObject::connect(p, &AudioPlayer::processingStateChanged, p,
                                               [this](platform::audio::ProcessingState s) { onPlayerState(s); })
                           << QObject::connect(p, &AudioPlayer::playingChanged, p, [this](bool on) { onPlayingChanged(on); })
                           << QObject::connect(p, &AudioPlayer::errorOccurred, p,
                                               [this](int index, const QString&) { onPlaybackError(index); });
    }
    return *player_;
}

// --- the reciter list ----------------------------------------------------------------------------

QCoro::Task<> MushafAudioService::loadRecitations() {
    // A filled list is kept for the life of the service, and a call during a running load returns
    // at once instead of waiting for it. Callers therefore check selectedReciter afterwards rather
    // than rely on the return.
    if (!recitations.peek().isEmpty() || loadingRecitations_ || !qfAvailable()) co_return;
    loadingRecitations_ = true;
    const auto alive = alive_;
    QuranAudioRepository* repository = quranAudio_;
    auto call = [repository] { return repository->getRecitations(); };
    auto load = safeCall(call);
    const Result<QList<Recitation>> answer = co_await std::move(load);
    // The service may have been destroyed during the wait, so the local copy of the flag is read
    // before any member is touched. The other coroutines follow the same order after a wait.
    if (!*alive) co_return;
    loadingRecitations_ = false;
    // A failure leaves the list as it was; the player falls back to what is selected.
    if (!answer) recitationsFailure = answer.error();
    else recitationsFailure = std::nullopt;
    // An empty answer clears the failure but leaves the list empty, so the next call asks again.
    if (!answer || answer->isEmpty()) co_return;
    QList<Recitation> sorted = *answer;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Recitation& a, const Recitation& b) { return a.name < b.name; });
    recitations.assignAll(sorted);
    const auto& selected = selectedReciter.peek();
    // Checks that the selected reciter can still be found. Ids of the qf source are numbers in the
    // list but text in the reference, hence the conversion; the other two sources are looked up in
    // their own tables, independent of the list just loaded.
    bool resolves = false;
    if (selected) {
        switch (selected->source) {
        case ReciterSource::qf:
            for (const Recitation& r : sorted) resolves = resolves || QString::number(r.id) == selected->id;
            break;
        case ReciterSource::everyayah: resolves = everyayahReciterFor(selected->id).has_value(); break;
        case ReciterSource::mp3quran: resolves = mp3QuranReciterFor(selected->id).has_value(); break;
        }
    }
    // Not stored: the user has not chosen it.
    if (!resolves) selectedReciter = ReciterRef::qf(sorted.first().id);
}

// A qf name comes from the loaded recitations, so it is empty until loadRecitations has succeeded.
// The other two sources need no load.
std::optional<QString> MushafAudioService::displayNameOf(const std::optional<ReciterRef>& reciter) const {
    if (!reciter) return std::nullopt;
    switch (reciter->source) {
    case ReciterSource::mp3quran:
        if (const auto row = mp3QuranReciterFor(reciter->id)) return row->name;
        return std::nullopt;
    case ReciterSource::everyayah:
        if (const auto row = everyayahReciterFor(reciter->id)) return row->name;
        return std::nullopt;
    case ReciterSource::qf:
        for (const Recitation& r : recitations.peek())
            if (QString::number(r.id) == reciter->id) return r.name;
        return std::nullopt;
    }
    return std::nullopt;
}

// A running session is stopped before the selection changes, because its loaded audio belongs to
// the old reciter. In the idle and error states there is nothing to stop. Choosing the reciter
// already selected returns early and does not interrupt playback.
QCoro::Task<> MushafAudioService::changeReciter(ReciterRef reciter) {
    if (selectedReciter.peek() == reciter) co_return;
    const auto alive = alive_;
    const MushafAudioState s = state.peek();
    if (s != MushafAudioState::idle && s != MushafAudioState::error) {
        auto stopping = stop();
        co_await std::move(stopping);
        if (!*alive) co_return;
    }
    selectedReciter = reciter;
    settings_.set(MushafAudioSettings::selectedReciter, reciter.encode());
}

// With nothing loaded the answer is true; after a load it depends on the source of the loaded
// audio, not on the selected reciter.
bool MushafAudioService::hasWordHighlighting() const { return !loadedSource_ || *loadedSource_ == ReciterSource::qf; }

QCoro::Task<std::optional<QString>> MushafAudioService::firstVerseOfPage(int page) {
    // The map of page starts is built once and kept. If the load throws, pageStarts_ stays empty
    // and the next call tries again.
    if (!pageStarts_) {
        const auto alive = alive_;
        auto load = quran_->getPageStartInfo();
        const QMap<int, PageStartInfo> info = co_await std::move(load);
        if (!*alive) co_return std::nullopt;
        QMap<int, QString> starts;
        for (auto it = info.begin(); it != info.end(); ++it) starts.insert(it.key(), verseKeyOf(it->surah, it->ayah));
        pageStarts_ = starts;
    }
    const auto it = pageStarts_->constFind(page);
    if (it == pageStarts_->cend()) co_return std::nullopt;
    const QString key = *it;
    co_return key;
}

// --- the speed -----------------------------------------------------------------------------------

QCoro::Task<> MushafAudioService::setSpeed(double value) {
    // The snapped value is what gets reported, published and stored: a request for 1.3 becomes
    // 1.25 everywhere. Without a player the speed is only remembered, and playFromVerse applies it
    // when audio is loaded.
    const double snapped = nearestMushafPlaybackSpeed(value);
    outlets_.capture(QStringLiteral("mushaf_playback_speed_changed"), {{QStringLiteral("speed"), snapped}});
    speed = snapped;
    settings_.set(MushafAudioSettings::playbackSpeed, snapped);
    if (player_) {
        auto apply = player_->setSpeed(snapped);
        co_await std::move(apply);
    }
}

QCoro::Task<> MushafAudioService::cycleSpeed() {
    // The current speed is snapped first so that the search below finds an exact match in the
    // table. The remainder wraps the end round to the start: 1.0 at index 1 leads to 1.25, and 1.5
    // at index 3 leads to (3 + 1) % 4 = 0, which is 0.75.
    const double nearest = nearestMushafPlaybackSpeed(speed.peek());
    std::size_t i = 0;
    while (i < kMushafPlaybackSpeeds.size() && kMushafPlaybackSpeeds[i] != nearest) ++i;
    auto next = setSpeed(kMushafPlaybackSpeeds[(i + 1) % kMushafPlaybackSpeeds.size()]);
    co_await std::move(next);
}

// --- requests ------------------------------------------------------------------------------------

QCoro::Task<> MushafAudioService::request(Request run) {
    // Remembered before it runs, so that retry() can repeat a request that failed. The parameter
    // copy stays in this coroutine's frame until the run ends; the closure of playFromPage is
    // itself a coroutine and reads its captures after waits, so it must not depend on
    // lastRequest_, which a newer request overwrites.
    lastRequest_ = run;
    auto running = run();
    co_await std::move(running);
}

QCoro::Task<> MushafAudioService::playAyah(QString verseKey) {
    // The event is sent outside the stored request, so retry() does not count as another play.
    outlets_.capture(QStringLiteral("mushaf_audio_play"), {{QStringLiteral("mode"), QStringLiteral("ayah")}});
    Request run = [this, verseKey] { return startSession(1, std::nullopt, verseKey); };
    auto requested = request(run);
    co_await std::move(requested);
}

QCoro::Task<> MushafAudioService::playRange(RangeSpec range) {
    outlets_.capture(QStringLiteral("mushaf_audio_play"), {{QStringLiteral("mode"), QStringLiteral("range")}});
    // The range is captured by value, so a retry starts with the full repeat counts and not with
    // what the failed session had left.
    Request run = [this, range] { return startSession(range.perAyahRepeat, range, range.fromVerseKey); };
    auto requested = request(run);
    co_await std::move(requested);
}

QCoro::Task<> MushafAudioService::playFromPage(int page) {
    outlets_.capture(QStringLiteral("mushaf_audio_play"), {{QStringLiteral("mode"), QStringLiteral("page")}});
    // The page lookup is part of the request, so a retry repeats it as well. A lookup that fails
    // and a page without an entry both end here before startSession, and so leave the current
    // session and state as they are.
    Request run = [this, page]() -> QCoro::Task<> {
        const auto alive = alive_;
        std::optional<QString> first;
        try {
            auto lookup = firstVerseOfPage(page);
            first = co_await std::move(lookup);
        } catch (const std::exception&) {
            first.reset();
        }
        if (!*alive || !first) co_return;
        auto session = startSession(1, std::nullopt, *first);
        co_await std::move(session);
    };
    auto requested = request(run);
    co_await std::move(requested);
}

QCoro::Task<> MushafAudioService::retry() {
    if (!lastRequest_) {
        state = MushafAudioState::idle;
        co_return;
    }
    // A copy is run, not the stored request itself, so the closure stays valid if another request
    // replaces lastRequest_ during the wait.
    const Request run = *lastRequest_;
    auto running = run();
    co_await std::move(running);
}

QCoro::Task<> MushafAudioService::pause() {
    if (state.peek() != MushafAudioState::playing) co_return;
    // The state changes before the player is told, so the playingChanged signal that follows finds
    // the paused state already set. resume() keeps the same order.
    state = MushafAudioState::paused;
    if (player_) player_->pause();
}

QCoro::Task<> MushafAudioService::resume() {
    if (state.peek() != MushafAudioState::paused) co_return;
    state = MushafAudioState::playing;
    if (player_) player_->play();
}

QCoro::Task<> MushafAudioService::stop() {
    // Moving the counter on makes the loads and seeks still in progress drop their results when
    // they wake up.
    ++session_;
    range_.reset();
    rangeRepeatsLeft_.reset();
    sessionAyahRepeat_ = 1;
    ayahRepeatsLeft_ = 1;
    currentVerseKey_.reset();
    transitioning_ = false;
    chapterAudio_.reset();
    currentSurah_.reset();
    loadedSource_.reset();
    playlistLength_ = 0;
    skipCount_ = 0;
    // Without a loaded key the next session hands its sources to the player again, even for the
    // same surah.
    loadedKey_.reset();
    playingWord = std::nullopt;
    playingVerse = std::nullopt;
    // The idle state is set before the player stops; otherwise onPlayingChanged would take the end
    // of playback for a pause.
    state = MushafAudioState::idle;
    if (player_) player_->stop();
    co_return;
}

// Shared end of failed loads, seeks and playback. It does not move the session counter, so
// coroutine callers first check that the failure belongs to the current generation. The stored
// request is kept, which lets retry() run it again.
void MushafAudioService::fail() {
    if (player_) player_->pause();
    playingWord = std::nullopt;
    playingVerse = std::nullopt;
    state = MushafAudioState::error;
    // A reciter of a source this build cannot reach is no connection fault.
    const auto& reciter = selectedReciter.peek();
    const bool unreachable = reciter && reciter->source == ReciterSource::qf && !qfAvailable();
    outlets_.showSnackbar(QString::fromUtf8(unreachable ? kUnavailableSourceMessage : kFailureMessage));
}

QCoro::Task<> MushafAudioService::startSession(int plays, std::optional<RangeSpec> range, QString startKey) {
    // Taking a new generation outdates whatever an earlier session still waits for. The fields
    // below are then set together before the first wait, so no step of this session sees counts or
    // a verse left from the previous one.
    const quint64 g = ++session_;
    const auto alive = alive_;
    if (player_ && player_->playing()) player_->pause();
    range_ = range;
    // sessionAyahRepeat_ is the count given to each verse as it begins, while ayahRepeatsLeft_
    // counts down for the verse now playing. Zero or negative plays count as 1.
    sessionAyahRepeat_ = range ? range->perAyahRepeat : 1;
    ayahRepeatsLeft_ = plays > 0 ? plays : 1;
    // Within a range, an empty count means it repeats without limit; applyAdvance treats it that
    // way.
    rangeRepeatsLeft_ = range ? range->rangeRepeat : std::nullopt;
    currentVerseKey_ = startKey;
    transitioning_ = false;
    skipCount_ = 0;
    state = MushafAudioState::loadingChapter;
    bool failed = false;
    try {
        if (!selectedReciter.peek()) {
            auto loading = loadRecitations();
            co_await std::move(loading);
            if (!*alive) co_return;
            if (!selectedReciter.peek()) throw StateError(QStringLiteral("no reciter available"));
        }
        auto playing = playFromVerse(startKey, g, true);
        co_await std::move(playing);
    } catch (const std::exception&) {
        failed = true;
    }
    // A failure from an outdated generation is dropped, so it cannot push a newer session into the
    // error state.
    if (failed && current(g)) fail();
}

// Common path of new sessions, range restarts and surah switches. It loads the surah in the form
// its source needs, one file or one item per verse, then sets the speed and starts or stays
// paused. Exceptions pass to startSession or replayFrom, which turn them into the error state.
QCoro::Task<> MushafAudioService::playFromVerse(QString verseKey, quint64 g, bool resume) {
    const auto alive = alive_;
    if (!selectedReciter.peek()) throw StateError(QStringLiteral("no reciter available"));
    const ReciterRef reciter = *selectedReciter.peek();
    // A key that does not read plays from the first verse.
    const VerseRef ref = parseVerseKey(verseKey);
    const int surah = ref.valid() ? ref.surah : 1;
    const int verse = ref.valid() ? ref.ayah : 1;
    // The key joins reciter and surah, so the same surah by another reciter counts as different
    // audio and is loaded anew.
    const QString chapterKey = reciter.encode() + u':' + QString::number(surah);
    if (reciter.source == ReciterSource::everyayah) {
        auto loading = loadChapterPlaylist(reciter, surah, verse, chapterKey, g);
        co_await std::move(loading);
    } else {
        auto loading = loadChapterFile(reciter, surah, verseKey, chapterKey, g);
        co_await std::move(loading);
    }
    if (!*alive || !current(g)) co_return;
    auto applySpeed = player().setSpeed(speed.peek());
    co_await std::move(applySpeed);
    if (!*alive || !current(g)) co_return;
    if (resume) {
        player().play();
        state = MushafAudioState::playing;
    } else {
        state = MushafAudioState::paused;
    }
}

// Loads a surah that is one audio file with verse timings, then seeks to the verse. If the file is
// already the loaded one, the sources are left alone and only the seek remains, which makes range
// restarts within a surah cheap.
QCoro::Task<> MushafAudioService::loadChapterFile(ReciterRef reciter, int surah, QString verseKey, QString chapterKey,
                                                  quint64 g) {
    const auto alive = alive_;
    bool fromCache = false;
    auto lookup = loadChapterAudio(reciter, surah, &fromCache);
    ChapterAudio audio = co_await std::move(lookup);
    if (!*alive || !current(g)) co_return;
    if (loadedKey_ != chapterKey) {
        auto chaptersTask = pages_->chapters();
        const QList<QuranSurah> chapters = co_await std::move(chaptersTask);
        if (!*alive || !current(g)) co_return;
        const MediaItem item{QString::number(surah), surahTitle(surahRecord(chapters, surah), surah), QString::fromLatin1(kAlbum)};
        auto localTask = downloadedChapterFile(reciter, surah);
        const std::optional<QString> local = co_await std::move(localTask);
        if (!*alive || !current(g)) co_return;
        // A cached address may have gone stale (the service signs its file addresses): the
        // cached entry is dropped and the surah asked for once more.
        for (int attempt = 0;; ++attempt) {
            // A downloaded file takes precedence over the network address.
            const QUrl url = local ? QUrl::fromLocalFile(*local) : QUrl(audio.audioUrl);
            std::exception_ptr error;
            try {
                auto loading = player().setSources({AudioSource{url, item}});
                co_await std::move(loading);
            } catch (...) {
                // The exception is kept and handled after the block because C++ does not allow
                // co_await inside a catch handler.
                error = std::current_exception();
            }
            if (!*alive || !current(g)) co_return;
            if (!error) break;
            // Only a cached qf address on its first attempt earns a second try. If attempt 0
            // fails, the entry is dropped and a new address fetched; if attempt 1 fails as well,
            // the error goes to the caller. A fresh address, a local file or another source fails
            // at once.
            if (attempt > 0 || !fromCache || local || reciter.source != ReciterSource::qf) std::rethrow_exception(error);
            dropChapter(reciter, surah);
            auto again = loadChapterAudio(reciter, surah, &fromCache);
            audio = co_await std::move(again);
            if (!*alive || !current(g)) co_return;
        }
        // Set only once the player has accepted the sources, so a failed load is not taken for a
        // loaded surah next time.
        loadedKey_ = chapterKey;
    }
    loadedSource_ = reciter.source;
    // Zero marks the single-file form. The window and seek functions read this length first to
    // decide between playlist items and timestamps.
    playlistLength_ = 0;
    chapterAudio_ = audio;
    currentSurah_ = surah;
    int i = -1;
    for (int k = 0; k < audio.timestamps.size() && i < 0; ++k)
        if (audio.timestamps[k].verseKey == verseKey) i = k;
    // A verse without a timing starts the file from the beginning. So does the first timed verse
    // of an mp3quran file: if its timing begins at 4200 ms, playback still starts at 0 and the
    // part before it is heard.
    const double start = (i < 0 || (reciter.source == ReciterSource::mp3quran && i == 0)) ? 0 : audio.timestamps[i].timestampFrom;
    auto seeking = player().seek(qint64(start));
    co_await std::move(seeking);
}

QCoro::Task<> MushafAudioService::loadChapterPlaylist(ReciterRef reciter, int surah, int verse, QString chapterKey,
                                                      quint64 g) {
    const auto alive = alive_;
    if (loadedKey_ == chapterKey) {
        // Verses count from 1 and playlist items from 0. With 286 items, verse 1 gives item 0 and
        // verse 300 is held at 285. The inner max keeps the upper bound from falling below the
        // lower one, which std::clamp does not allow.
        const int item = std::clamp(verse - 1, 0, std::max(0, playlistLength_ - 1));
        auto seeking = player().seek(0, item);
        co_await std::move(seeking);
        co_return;
    }
    auto chaptersTask = pages_->chapters();
    const QList<QuranSurah> chapters = co_await std::move(chaptersTask);
    if (!*alive || !current(g)) co_return;
    const std::optional<QuranSurah> record = surahRecord(chapters, surah);
    // The playlist holds one item per verse, so it cannot be built without the verse count.
    if (!record || record->versesCount < 1) throw StateError(QStringLiteral("no verse count for chapter ") + QString::number(surah));
    auto filesTask = downloadedAyahFiles(reciter, surah);
    const QMap<int, QString> files = co_await std::move(filesTask);
    if (!*alive || !current(g)) co_return;
    QList<AudioSource> sources;
    const QString title = surahTitle(record, surah);
    for (int v = 1; v <= record->versesCount; ++v) {
        // Downloaded and remote verses may be mixed in one playlist; the choice is made verse by
        // verse.
        const QUrl url = files.contains(v) ? QUrl::fromLocalFile(files.value(v)) : everyayahAyahUrl(reciter.id, surah, v);
        sources.append({url, MediaItem{verseKeyOf(surah, v), title, QString::fromLatin1(kAlbum)}});
    }
    auto loading = player().setSources(sources, std::clamp(verse - 1, 0, record->versesCount - 1));
    co_await std::move(loading);
    if (!*alive || !current(g)) co_return;
    loadedSource_ = ReciterSource::everyayah;
    playlistLength_ = record->versesCount;
    // This source has no timestamps, so those of an earlier single-file surah must not linger
    // beside the playlist.
    chapterAudio_.reset();
    currentSurah_ = surah;
    loadedKey_ = chapterKey;
}

}  // namespace app
