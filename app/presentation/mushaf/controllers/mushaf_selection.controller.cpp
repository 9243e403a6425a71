/*
 * Keeps marks_, the state the page overlays draw, in step with presses, flashes, notes and the
 * study pane. Presses and studied words are stored apart and merged into one tint by syncWordTint,
 * while the selected verse is written directly and guarded by value checks when it is cleared.
 * Root previews live in the host under a tag and are released when their pane entry goes.
 */
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"

#include "app/data/models/quran/word_keys.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace app {

MushafSelectionController::MushafSelectionController(QObject* parent) : platform::Controller(parent) {}

MushafSelectionController::~MushafSelectionController() = default;

void MushafSelectionController::onInit() {
    notes_ = platform::tryFind<MushafNotesLink>();
    if (!notes_) return;  // no verse is marked as noted
    // The connection hangs on its own object, so deleting that object ends the updates while the
    // controller still exists.
    notesObserver_ = new QObject(this);
    connect(&notes_->notesList(), &platform::RxBase::changed, notesObserver_, [this] { recomputeNotedVerses(); });
    recomputeNotedVerses();
}

void MushafSelectionController::onClose() {
    cancelFlash();
    // Deleted before notes_ is cleared, because recomputeNotedVerses dereferences notes_ without a
    // check.
    delete notesObserver_;
    notesObserver_ = nullptr;
    notes_ = nullptr;
    if (const auto& entry = studyPane.peek()) {
        if (auto* host = platform::tryFind<MushafAyahActionsHost>(); host && host->hasRootPreview(entry->tag))
            host->removeRootPreview(entry->tag);
    }
}

void MushafSelectionController::recomputeNotedVerses() {
    auto keys = std::make_shared<QSet<QString>>();
    for (const auto& [surah, verse] : notes_->notedVerses()) keys->insert(verseKeyOf(surah, verse));
    // A new set object each time: the overlays compare by identity.
    marks_.notedVerses = NotedVerses(std::move(keys));
}

void MushafSelectionController::cancelFlash() {
    if (flashTimer_) platform::Clock::current().cancel(*std::exchange(flashTimer_, std::nullopt));
}

void MushafSelectionController::setPressed(const std::optional<MushafWordHit>& hit) {
    pressedWord_ = hit ? std::optional<QString>(hit->run.wordKey) : std::nullopt;
    syncWordTint();
}

void MushafSelectionController::flashAyah(const QString& verseKey) {
    cancelFlash();
    marks_.selectedVerse = verseKey;
    flashTimer_ = platform::Clock::current().singleShot(kFlashMs, this, [this, verseKey] {
        flashTimer_.reset();
        // A verse selected since the flash began is left alone.
        if (marks_.selectedVerse.peek() == verseKey) marks_.selectedVerse = std::nullopt;
    });
}

void MushafSelectionController::clearSelection() {
    cancelFlash();
    marks_.selectedVerse = std::nullopt;
}

void MushafSelectionController::studyWord(const QuranWord& word) {
    cancelFlash();
    studiedWord_ = word.location;
    studiedVerse_ = verseKeyOf(word.surah, word.ayah);
    marks_.selectedVerse = studiedVerse_;
    syncWordTint();
}

// A press wins over the studied word; when it ends, the studied word gets its tint back.
void MushafSelectionController::syncWordTint() { marks_.tintedWord = pressedWord_ ? pressedWord_ : studiedWord_; }

void MushafSelectionController::closeStudyPane(std::optional<MushafStudyPaneEntry> entry) {
    // A copy, because studyPane is emptied below and the tag is still needed at the end.
    const auto current = studyPane.peek();
    // Without an argument whatever is shown closes; with one, only the entry with the same seq and
    // tag.
    if (!current || (entry && !(*entry == *current))) return;
    studyPane = std::nullopt;
    // Compared before studiedVerse_ is reset, so a selection on another verse stays.
    if (marks_.selectedVerse.peek() == studiedVerse_) clearSelection();
    studiedWord_.reset();
    studiedVerse_.reset();
    syncWordTint();
    releasePreviewLater(current->tag);
}

void MushafSelectionController::releasePreviewLater(const QString& tag) {
    // After the frame, so that a pane being rebuilt never loses the preview it still shows.
    platform::afterNextFrame(this, [this, tag] {
        // Checked when the callback runs, not when it was queued: a pane that has since taken up
        // this tag keeps its preview.
        const auto& shown = studyPane.peek();
        if (shown && shown->tag == tag) return;
        auto* host = platform::tryFind<MushafAyahActionsHost>();
        if (host && host->hasRootPreview(tag)) host->removeRootPreview(tag);
    });
}

}  // namespace app
