// While audio plays: the verse under the play position, repeats of a verse and of a range, the
// move to the next surah, next and previous verse, the playing word, and the player's events.
#include "app/data/services/mushaf_audio.service.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/word_keys.h"
#include "platform/async/detach.h"

#include <limits>

namespace app {

using platform::audio::ProcessingState;

namespace {

// Starts a step that nobody waits for; it runs to its end on its own.
using platform::detach;

// The surah of a verse key, or `otherwise` when it does not parse.
int surahOf(const QString& verseKey, int otherwise) {
    const VerseRef ref = parseVerseKey(verseKey);
    return ref.valid() ? ref.surah : otherwise;
}

}  // namespace

// --- verse windows -------------------------------------------------------------------------------

int MushafAudioService::verseIndexAt(qint64 positionMs) const {
    // Binary search for the last verse that starts at or before the position; it needs timestamps
    // in ascending order and chapterAudio_ set. With starts 0, 5000 and 9000 and position 6000, lo
    // ends at 2 and the result is 1. Before the first start the result is -1. A gap between two
    // verses belongs to the earlier one.
    const QList<VerseTimestamp>& ts = chapterAudio_->timestamps;
    qsizetype lo = 0;
    qsizetype hi = ts.size() - 1;
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (double(positionMs) < ts[mid].timestampFrom) hi = mid - 1;
        else lo = mid + 1;
    }
    return int(lo - 1);
}

MushafAudioService::VerseWindow MushafAudioService::chapterWindow(int i) const {
    const VerseTimestamp& t = chapterAudio_->timestamps[i];
    return {t.verseKey, i, t.timestampFrom, t.timestampTo, i == chapterAudio_->timestamps.size() - 1, t.segments};
}

// In a playlist each verse is its own item, so its window starts at 0. The player's duration is
// that of its current item, so the end is right only when i is that item. While the duration is
// unknown the end stays empty.
MushafAudioService::VerseWindow MushafAudioService::playlistWindow(int i) const {
    VerseWindow w{verseKeyOf(currentSurah_.value_or(0), i + 1), i, 0, std::nullopt, i + 1 == playlistLength_, {}};
    if (player_ && player_->duration()) w.endMs = double(*player_->duration());
    return w;
}

// The window under the position, or none when the player has no valid item, no timings are loaded,
// or the position lies before the first verse.
std::optional<MushafAudioService::VerseWindow> MushafAudioService::currentWindow(qint64 positionMs) const {
    if (playlistLength_ > 0) {
        const int i = player_ ? player_->currentIndex() : -1;
        if (i >= 0 && i < playlistLength_) return playlistWindow(i);
        return std::nullopt;
    }
    if (chapterAudio_ && !chapterAudio_->timestamps.isEmpty()) {
        const int i = verseIndexAt(positionMs);
        if (i >= 0) return chapterWindow(i);
    }
    return std::nullopt;
}

std::optional<MushafAudioService::VerseWindow> MushafAudioService::windowFor(const QString& verseKey) const {
    const VerseRef ref = parseVerseKey(verseKey);
    if (!currentSurah_ || ref.surah != *currentSurah_) return std::nullopt;
    if (playlistLength_ > 0) {
        if (ref.ayah < 1 || ref.ayah > playlistLength_) return std::nullopt;
        VerseWindow w = playlistWindow(ref.ayah - 1);
        // The duration just read belongs to the item now playing, not necessarily to the verse
        // asked for, so it is removed.
        w.endMs.reset();
        return w;
    }
    if (!chapterAudio_) return std::nullopt;
    for (int i = 0; i < chapterAudio_->timestamps.size(); ++i)
        if (chapterAudio_->timestamps[i].verseKey == verseKey) return chapterWindow(i);
    return std::nullopt;
}

std::optional<MushafAudioService::VerseWindow> MushafAudioService::lastWindowOfChapter() const {
    if (playlistLength_ > 0) return playlistWindow(playlistLength_ - 1);
    if (chapterAudio_ && !chapterAudio_->timestamps.isEmpty()) return chapterWindow(int(chapterAudio_->timestamps.size()) - 1);
    return std::nullopt;
}

bool MushafAudioService::isRangeEnd(const QString& verseKey) const { return range_ && verseKey == range_->toVerseKey; }

// --- the boundary --------------------------------------------------------------------------------

MushafAudioAdvance MushafAudioService::decide(const VerseWindow& w, qint64 positionMs, qint64 endMs, bool lastVerse) const {
    MushafAudioBoundary::Input in;
    // With no surah loaded the fallback is the last one, so no next surah is offered.
    in.nextSurahExists = currentSurah_.value_or(quran::kSurahCount) < quran::kSurahCount;
    in.lastVerse = lastVerse;
    in.rangeEnd = isRangeEnd(w.verseKey);
    in.freePlay = !range_;
    in.versePlaysLeft = ayahRepeatsLeft_;
    in.positionMs = positionMs;
    in.speed = speed.peek();
    in.rangePlaysLeft = rangeRepeatsLeft_;
    in.endMs = endMs;
    return MushafAudioBoundary::decideBoundary(in);
}

// Carries out the decision of decide(). The steps it starts run detached because the player's
// signal handlers cannot wait for them; each reports its own failure.
void MushafAudioService::applyAdvance(const MushafAudioAdvance& advance, const VerseWindow& window) {
    switch (advance.action) {
    case MushafBoundaryAction::none: return;
    case MushafBoundaryAction::repeatAyah: {
        ayahRepeatsLeft_ = advance.ayahRepeat;
        // A repeat whose seek fails ends the session in the error state, rather than leaving
        // it seeking for ever.
        const quint64 g = session_;
        // The values are passed as parameters and not captured: the temporary lambda is gone after
        // this statement, while the coroutine's parameters live on in its frame.
        detach([](MushafAudioService* self, std::shared_ptr<bool> alive, qint64 index, quint64 g) -> QCoro::Task<> {
            bool failed = false;
            try {
                auto seeking = self->seekToVerseIndex(index, true);
                co_await std::move(seeking);
            } catch (const std::exception&) {
                failed = true;
            }
            // The liveness flag comes first, before `self` is read. A session that has moved on
            // owns the state now and must not be failed by this seek.
            if (!*alive || !failed || self->session_ != g) co_return;
            self->transitioning_ = false;
            self->fail();
        }(this, alive_, window.index, g));
        return;
    }
    case MushafBoundaryAction::loopRange:
        rangeRepeatsLeft_ = advance.rangeRepeat;
        detach(restartRange());
        return;
    case MushafBoundaryAction::nextChapter: {
        const int s = currentSurah_.value_or(0);
        // A range whose end lies before the next surah must not run on into it. If surah 3 is
        // playing and the range ends in surah 3, then 3 < 4 and the range counts as finished. An
        // end key that does not parse gives 0 and finishes it too.
        if (range_ && surahOf(range_->toVerseKey, 0) < s + 1) {
            // With 3 range plays left the count drops to 2 and the range restarts; with 1 left the
            // session stops. An empty count restarts without limit.
            if (!rangeRepeatsLeft_ || *rangeRepeatsLeft_ > 1) {
                if (rangeRepeatsLeft_) *rangeRepeatsLeft_ -= 1;
                detach(restartRange());
            } else {
                detach(stop());
            }
            return;
        }
        detach(switchChapter(s + 1, true));
        return;
    }
    case MushafBoundaryAction::stop: detach(stop()); return;
    }
}

// --- the player's events -------------------------------------------------------------------------

void MushafAudioService::onPosition(qint64 ms) {
    // Positions count only in the playing and paused states. During a seek or load the player may
    // still report the old place, and acting on that would repeat or skip a verse by mistake.
    const MushafAudioState s = state.peek();
    if ((s != MushafAudioState::playing && s != MushafAudioState::paused) || transitioning_ || !player_) return;
    const ProcessingState processing = player_->processingState();
    if (processing == ProcessingState::Buffering || processing == ProcessingState::Loading) return;
    const std::optional<VerseWindow> w = currentWindow(ms);
    if (!w) return;
    updateHighlight(*w, ms);
    // While paused only the highlight follows the position, for example after a seek; no boundary
    // is decided. The same holds as long as the verse's end is unknown.
    if (s == MushafAudioState::paused || !w->endMs) return;
    // Audio is moving again, so the allowance of skips for unplayable verses starts afresh.
    skipCount_ = 0;
    if (currentVerseKey_ != w->verseKey) {
        if (currentVerseKey_) {
            // The verse left behind ended between two updates: its end is decided first.
            if (const auto p = windowFor(*currentVerseKey_); p && p->index < w->index) {
                // The verse left behind is judged as if the position stood exactly at its end. If
                // it ended at 10000 and the updates came at 9950 and 10100, the repeat due at
                // 10000 would otherwise be missed. A playlist verse has no known end here, so 0
                // stands for both values.
                const qint64 end = p->endMs ? qint64(*p->endMs) : 0;
                const MushafAudioAdvance advance = decide(*p, end, end, p->isLast);
                if (advance.action != MushafBoundaryAction::none) return applyAdvance(advance, *p);
            }
        }
        // The new verse gets its full number of plays only after the old one has asked for nothing
        // more.
        currentVerseKey_ = w->verseKey;
        ayahRepeatsLeft_ = sessionAyahRepeat_;
    }
    applyAdvance(decide(*w, ms, qint64(*w->endMs), w->isLast), *w);
}

void MushafAudioService::onPlayerState(ProcessingState processing) {
    if (processing != ProcessingState::Completed) return;
    if (transitioning_ || state.peek() != MushafAudioState::playing) return;
    // The audio can finish before a last position update reaches the verse's end, so the end of
    // the surah is decided here as well. Audio without verse windows, or a decision of none, ends
    // the session.
    if (const auto w = lastWindowOfChapter()) {
        const qint64 end = w->endMs ? qint64(*w->endMs) : 0;
        const MushafAudioAdvance advance = decide(*w, end, end, true);
        if (advance.action != MushafBoundaryAction::none) return applyAdvance(advance, *w);
    }
    detach(stop());
}

void MushafAudioService::onPlayingChanged(bool playing) {
    const MushafAudioState s = state.peek();
    // Keeps the state in step with pauses and starts that did not come through pause() or
    // resume(). Other states are left alone, so the player's pauses while loading or seeking do
    // not show as paused.
    if (!playing && s == MushafAudioState::playing) state = MushafAudioState::paused;
    else if (playing && s == MushafAudioState::paused) state = MushafAudioState::playing;
}

void MushafAudioService::onPlaybackError(int index) {
    const MushafAudioState s = state.peek();
    // While a surah loads or switches, a failure reaches playFromVerse as an exception and is
    // handled by its callers. Handling the signal too would report it twice.
    if (s == MushafAudioState::idle || s == MushafAudioState::error || s == MushafAudioState::loadingChapter ||
        s == MushafAudioState::switchingChapter)
        return;
    if (!skipUnplayableItem(index >= 0 ? std::optional<int>(index) : std::nullopt)) fail();
}

// Tries to step over a verse that will not play and returns false when the session has to fail
// instead. This works only for playlists of single verses. After three skips without progress in
// between, the next error fails the session.
bool MushafAudioService::skipUnplayableItem(std::optional<int> index) {
    if (playlistLength_ <= 0 || loadedSource_ != ReciterSource::everyayah || skipCount_ >= kMaxSkips) return false;
    const int i = index ? *index : (player_ ? player_->currentIndex() : -1);
    if (i < 0 || i + 1 >= playlistLength_) return false;
    // Item i holds verse i + 1. Skipping the range's last verse would carry playback past the
    // range, so that counts as a failure.
    if (isRangeEnd(verseKeyOf(currentSurah_.value_or(0), i + 1))) return false;
    ++skipCount_;
    // Forgetting the verse keeps onPosition from deciding the end of one that never played.
    currentVerseKey_.reset();
    detach(skipTo(i + 1, state.peek() != MushafAudioState::paused, session_));
    return true;
}

QCoro::Task<> MushafAudioService::skipTo(int index, bool resume, quint64 g) {
    const auto alive = alive_;
    bool failed = false;
    try {
        auto seeking = seekTo(resume, 0, index);
        co_await std::move(seeking);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed && current(g)) fail();
}

// --- seeking, restarts and surah switches --------------------------------------------------------

QCoro::Task<> MushafAudioService::seekToVerseIndex(qint64 index, bool resume) {
    // The index means a playlist item or a timestamp, depending on the loaded form. An index out
    // of bounds returns without seeking.
    if (playlistLength_ > 0) {
        if (index < 0 || index >= playlistLength_) co_return;
        auto seeking = seekTo(resume, 0, int(index));
        co_await std::move(seeking);
        co_return;
    }
    if (!chapterAudio_ || index < 0 || index >= chapterAudio_->timestamps.size()) co_return;
    auto seeking = seekTo(resume, qint64(chapterAudio_->timestamps[index].timestampFrom));
    co_await std::move(seeking);
}

QCoro::Task<> MushafAudioService::seekTo(bool resume, qint64 ms, std::optional<int> index) {
    // A seek remembers the current generation but does not start a new one, since it belongs to
    // the running session. The flag set below makes onPosition and onPlayerState ignore the player
    // until the seek is done.
    const quint64 g = session_;
    const auto alive = alive_;
    transitioning_ = true;
    if (state.peek() == MushafAudioState::playing) state = MushafAudioState::seekingLoop;
    try {
        auto seeking = player().seek(ms, index);
        co_await std::move(seeking);
    } catch (...) {
        // The flag is released but the state is not restored; the callers catch the rethrown error
        // and call fail().
        if (*alive && session_ == g) transitioning_ = false;
        throw;
    }
    // A newer request owns the flag now.
    if (!*alive || session_ != g) co_return;
    // The player may have stopped at the end of its audio or after an error, so a seek alone would
    // not bring the sound back.
    if (resume && !player().playing()) player().play();
    if (state.peek() == MushafAudioState::seekingLoop) state = MushafAudioState::playing;
    transitioning_ = false;
}

QCoro::Task<> MushafAudioService::restartRange() {
    if (!range_) co_return;
    const quint64 g = session_;
    transitioning_ = true;
    const QString from = range_->fromVerseKey;
    // The fallback of 1 matches playFromVerse, which also plays surah 1 for a key that does not
    // parse.
    const int s = surahOf(from, 1);
    currentVerseKey_ = from;
    ayahRepeatsLeft_ = sessionAyahRepeat_;
    // The state only tells listeners whether the restart stays in the surah. Whether anything is
    // loaded again is decided by the loaded key inside playFromVerse.
    state = currentSurah_ == s ? MushafAudioState::seekingLoop : MushafAudioState::switchingChapter;
    auto playing = replayFrom(from, g, true);
    co_await std::move(playing);
}

QCoro::Task<> MushafAudioService::replayFrom(QString verseKey, quint64 g, bool resume) {
    bool failed = false;
    try {
        auto playing = playFromVerse(verseKey, g, resume);
        co_await std::move(playing);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed && current(g)) fail();
    // Cleared after success and failure alike, but only for the current generation, because a
    // newer session sets the flag for itself.
    if (current(g)) transitioning_ = false;
}

QCoro::Task<> MushafAudioService::switchChapter(int surah, bool resume) {
    if (surah > quran::kSurahCount) {
        auto stopping = stop();
        co_await std::move(stopping);
        co_return;
    }
    // The session continues across surahs, so its range and remaining range plays are kept; only
    // the verse and its own count start again.
    const quint64 g = session_;
    transitioning_ = true;
    const QString key = verseKeyOf(surah, 1);
    currentVerseKey_ = key;
    ayahRepeatsLeft_ = sessionAyahRepeat_;
    state = MushafAudioState::switchingChapter;
    auto playing = replayFrom(key, g, resume);
    co_await std::move(playing);
}

// --- next and previous ---------------------------------------------------------------------------

QCoro::Task<> MushafAudioService::nextAyah() {
    if (!player_) co_return;
    const std::optional<VerseWindow> w = currentWindow(player_->position());
    // At the last verse of a range the call does nothing, so the listener cannot step out of the
    // range.
    if (!w || isRangeEnd(w->verseKey)) co_return;
    const bool resume = state.peek() == MushafAudioState::playing;
    const quint64 g = session_;
    bool failed = false;
    try {
        if (w->isLast) {
            const int s = currentSurah_.value_or(quran::kSurahCount) + 1;
            // From the last verse the step leads to the next surah, unless there is none or the
            // range ends before it. A paused session stays paused there because `resume` is false.
            if (s <= quran::kSurahCount && !(range_ && surahOf(range_->toVerseKey, 0) < s)) {
                auto switching = switchChapter(s, resume);
                co_await std::move(switching);
            }
            co_return;
        }
        // Without this, onPosition would see the old verse as just ended and might repeat it,
        // pulling the listener back.
        currentVerseKey_.reset();
        auto seeking = seekToVerseIndex(w->index + 1, resume);
        co_await std::move(seeking);
    } catch (const std::exception&) {
        failed = true;
    }
    // The player refused the seek: a failure of playback like any other.
    if (failed && current(g)) fail();
}

QCoro::Task<> MushafAudioService::previousAyah() {
    if (!player_) co_return;
    const qint64 position = player_->position();
    const std::optional<VerseWindow> w = currentWindow(position);
    if (!w) co_return;
    const bool resume = state.peek() == MushafAudioState::playing;
    qint64 target = w->index;
    // Goes back to the start of the verse once 2000 ms of it have played. For a verse starting at
    // 12000, position 13500 leads to the previous verse and 14000 restarts this one. The first
    // verse of the audio and the first of a range restart too, as there is nothing earlier to go
    // to.
    const bool restart = double(position) >= w->startMs + double(kPreviousRestartsAfterMs) || w->index == 0 ||
                         (range_ && w->verseKey == range_->fromVerseKey);
    if (!restart) {
        // Only a move to another verse forgets the current one, which gives the new verse its full
        // plays. A restart keeps the count as it stands.
        currentVerseKey_.reset();
        target = w->index - 1;
    }
    const quint64 g = session_;
    bool failed = false;
    try {
        auto seeking = seekToVerseIndex(target, resume);
        co_await std::move(seeking);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed && current(g)) fail();
}

// --- the playing verse and word ------------------------------------------------------------------

void MushafAudioService::updateHighlight(const VerseWindow& w, qint64 positionMs) {
    playingVerse = w.verseKey;
    // These two sources publish the verse only, so a word left from an earlier session is cleared.
    if (loadedSource_ == ReciterSource::everyayah || loadedSource_ == ReciterSource::mp3quran) {
        playingWord = std::nullopt;
        return;
    }
    const double position = double(positionMs);
    const AudioSegment* hit = nullptr;
    for (const AudioSegment& seg : w.segments) {
        // A word without its own end lasts until the verse ends, or without limit if that is
        // unknown too. The start belongs to the word and the end does not, so two adjoining words
        // are not both hit.
        const double end = seg.end ? *seg.end : w.endMs.value_or(std::numeric_limits<double>::infinity());
        if (seg.start <= position && position < end) {
            hit = &seg;
            break;
        }
    }
    if (!hit) {
        // Between two words the last one stays lit; a verse without a lit word clears it.
        if (playingWord.peek() && playingWord.peek()->verseKey != w.verseKey) playingWord = std::nullopt;
        return;
    }
    const VerseRef ref = parseVerseKey(w.verseKey);
    const QString wordKey = wordKeyOf(ref.surah, ref.ayah, correctWordNumber(ref.surah, ref.ayah, int(hit->word)));
    // Position updates come many times within a word; returning here avoids publishing the same
    // word again.
    if (playingWord.peek() && playingWord.peek()->wordKey == wordKey) return;
    playingWord = PlayingWord{w.verseKey, hit->word, wordKey};
}

}  // namespace app
