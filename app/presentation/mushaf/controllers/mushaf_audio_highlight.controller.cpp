/*
 * Copies the playing word and verse into the marks and keeps the reader on their page. Each change
 * from the audio service goes through followVerse, which finds the page in verseToPage_ and asks
 * the reader to jump if it is not showing. followPlayback gates this: a page change by the user
 * turns it off, and a loading chapter or resumeFollow turns it on.
 */
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"

#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "platform/async/detach.h"

#include <exception>

namespace app {

namespace {

using platform::detach;

}  // namespace

MushafAudioHighlightController::MushafAudioHighlightController(MushafAudioService* audio, MushafPageService* pages,
                                                               MushafAudioFollowReader* reader, MushafAudioMarks marks,
                                                               QObject* parent)
    : platform::Controller(parent), audio_(audio), pages_(pages), reader_(reader), marks_(marks) {}

// Suspended coroutines share this flag and read it before they touch the object again.
MushafAudioHighlightController::~MushafAudioHighlightController() { *alive_ = false; }

void MushafAudioHighlightController::onInit() {
    observers_ = new QObject(this);
    connect(&audio_->playingWord, &platform::RxBase::changed, observers_, [this] { onPlayingWord(); });
    connect(&audio_->playingVerse, &platform::RxBase::changed, observers_, [this] { onPlayingVerse(); });
    connect(&audio_->state, &platform::RxBase::changed, observers_, [this] { onAudioState(); });
    connect(&reader_->currentPage(), &platform::RxBase::changed, observers_, [this] { onPageChanged(); });
    // The object and the flag are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would go away with the lambda.
    detach([](MushafAudioHighlightController* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        std::optional<QHash<QString, int>> map;
        try {
            auto load = self->pages_->verseToPageMap();
            map = co_await std::move(load);
        } catch (const std::exception&) {
            map.reset();  // nothing is followed without it; the highlights still show
        }
        if (!*alive || self->isClosed() || !map) co_return;
        self->verseToPage_ = std::move(map);
        // Changes that came before the map could not be followed, so both are run again.
        self->onPlayingWord();
        self->onPlayingVerse();
    }(this, alive_));
    detach(audio_->loadRecitations());
    // The connections report later changes only, so what is already playing is marked here.
    onPlayingWord();
    onPlayingVerse();
}

void MushafAudioHighlightController::onClose() {
    delete observers_;
    observers_ = nullptr;
}

// With word highlighting the verse mark is cleared and only the word is marked; the page follows
// the verse either way.
void MushafAudioHighlightController::onPlayingVerse() {
    const std::optional<QString> verse = audio_->playingVerse.peek();
    if (marks_.playingVerseKey) *marks_.playingVerseKey = audio_->hasWordHighlighting() ? std::nullopt : verse;
    followVerse(verse);
}

void MushafAudioHighlightController::onPlayingWord() {
    const auto& word = audio_->playingWord.peek();
    if (marks_.playingWordKey) *marks_.playingWordKey = word ? std::optional<QString>(word->wordKey) : std::nullopt;
    followVerse(word ? std::optional<QString>(word->verseKey) : std::nullopt);
}

void MushafAudioHighlightController::followVerse(const std::optional<QString>& verseKey) {
    if (!verseKey || !followPlayback.peek() || !verseToPage_) return;
    const auto it = verseToPage_->constFind(*verseKey);
    if (it == verseToPage_->cend()) return;
    if (!reader_->showsPage(*it)) detach(followTo(*it));
}

// One jump runs at a time; requests during it are dropped, and a later word or verse change tries
// again. The exception is held so that jumping_ is cleared after a failure too, then thrown again.
QCoro::Task<> MushafAudioHighlightController::followTo(int page) {
    if (jumping_) co_return;
    jumping_ = true;
    const auto alive = alive_;
    std::exception_ptr error;
    try {
        auto jump = reader_->jumpToPageForAudio(page);
        co_await std::move(jump);
    } catch (...) {
        error = std::current_exception();
    }
    if (!*alive) co_return;
    jumping_ = false;
    if (error) std::rethrow_exception(error);
}

void MushafAudioHighlightController::onAudioState() {
    if (audio_->state.peek() == MushafAudioState::loadingChapter) followPlayback = true;
}

void MushafAudioHighlightController::onPageChanged() {
    const MushafAudioState s = audio_->state.peek();
    // Page changes during the controller's own jump must not count as the user leaving.
    if (jumping_ || s == MushafAudioState::idle || s == MushafAudioState::error) return;
    if (reader_->lastPageChangeByUser()) followPlayback = false;
}

// Goes to the playing verse at once instead of waiting for the next change.
void MushafAudioHighlightController::resumeFollow() {
    followPlayback = true;
    const auto& verse = audio_->playingVerse.peek();
    if (!verse || !verseToPage_) return;
    const auto it = verseToPage_->constFind(*verse);
    if (it != verseToPage_->cend() && !reader_->showsPage(*it)) detach(followTo(*it));
}

}  // namespace app
