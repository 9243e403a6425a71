// The ayah actions of a chosen word: opening them as a sheet or in the study pane, and the
// sheet's actions (study another word, close, note, share, play, open the root).
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <exception>
#include <limits>

namespace app {

// Static, with a guarded pointer and arguments held by value, so it can finish after the
// controller or the sheet has gone. self is used only before the first suspension.
QCoro::Task<> MushafSelectionController::shareVerse(QPointer<MushafSelectionController> self, bool pane, EntrySlot entry,
                                                    QString tag, QList<QuranWord> words, QString key, QString rootText,
                                                    bool asRoot) {
    if (!self) co_return;
    auto* host = platform::tryFind<MushafAyahActionsHost>();
    // The root result is read before closingStep, because closing leads to the removal of the
    // preview stored under this tag.
    const QVariant rootResult = host && host->hasRootPreview(tag) ? host->rootResultOf(tag) : QVariant();
    self->closingStep(pane, entry);
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return;
    QList<QuranAyah> verses;
    try {
        auto lookup = quran->getAyahsByVerseKey({key});
        verses = co_await std::move(lookup);
    } catch (const std::exception&) {
        verses.clear();  // nothing to share
    }
    // Looked up again, since the host found earlier may have gone during the wait.
    host = platform::tryFind<MushafAyahActionsHost>();
    if (verses.isEmpty() || !host) co_return;
    auto sharing = host->share(verses.first(), rootResult, rootText, asRoot, words);
    co_await std::move(sharing);
}

QCoro::Task<> MushafSelectionController::playVerse(QPointer<MushafSelectionController> self, bool pane, EntrySlot entry,
                                                   QString key) {
    if (!self) co_return;
    self->closingStep(pane, entry);
    // Set before the audio lookup, so the chrome shows even when there is no audio service.
    if (auto* view = platform::tryFind<MushafViewController>()) view->chromeVisible = true;
    auto* audio = platform::tryFind<MushafAudioService>();
    if (!audio) co_return;
    auto playing = audio->playAyah(key);
    co_await std::move(playing);
}

// Takes the smallest and largest word id on the page's lines and asks for that whole range: ids
// 120, 118, 119 lead to getWordRange(118, 120). Exceptions are not caught here; openActions turns
// them into an empty list.
QCoro::Task<QList<QuranWord>> MushafSelectionController::pageWordsInReadingOrder(int page) {
    auto* pages = platform::tryFind<MushafPageService>();
    auto* quran = platform::tryFind<QuranService>();
    if (!pages || !quran) co_return QList<QuranWord>{};
    auto loadPage = pages->getRawPage(page);
    const MushafPageData data = co_await std::move(loadPage);
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::min();
    for (const auto& line : data.lines)
        for (const auto& word : line.words) {
            first = std::min(first, word.id);
            last = std::max(last, word.id);
        }
    // A page without words leaves both limits at their starting values, so first is still above
    // last.
    if (first > last) co_return QList<QuranWord>{};
    auto loadWords = quran->getWordRange(first, last);
    QList<QuranWord> words = co_await std::move(loadWords);
    co_return words;
}

// A missing service, an unknown verse and a failed lookup all give an empty string, so the caller
// needs no error handling.
QCoro::Task<QString> MushafSelectionController::displayTextOf(QString verseKey) {
    auto* quran = platform::tryFind<QuranService>();
    if (!quran) co_return QString();
    QString text;
    try {
        auto lookup = quran->getAyahsByVerseKey({verseKey});
        const QList<QuranAyah> found = co_await std::move(lookup);
        if (!found.isEmpty()) text = found.first().uthmani;
    } catch (const std::exception&) {
        text.clear();  // the sheet still opens, without the verse's text
    }
    co_return text;
}

// Marks the verse, loads the page's words, builds the sheet around the pressed one, then either
// publishes it as a study pane entry or shows it and tidies up afterwards. Each wait is followed
// by an isClosed() check before the members are touched again.
QCoro::Task<> MushafSelectionController::openActions(WordRun run, int page) {
    auto alive = keepAlive();
    // A flash still running for this verse would otherwise clear the selection while its actions
    // are open.
    cancelFlash();
    // Marked before the loading starts, so the press has an immediate effect; it is taken back
    // below if the word is not found.
    marks_.selectedVerse = run.verseKey;
    QList<QuranWord> words;
    try {
        auto loading = pageWordsInReadingOrder(page);
        words = co_await std::move(loading);
    } catch (const std::exception&) {
        words.clear();
    }
    if (isClosed()) co_return;
    const auto found = std::find_if(words.cbegin(), words.cend(), [&](const QuranWord& w) { return w.location == run.wordKey; });
    // A failed load arrives here as an empty list and ends the same way as a word that is not on
    // the page.
    if (found == words.cend()) {
        marks_.selectedVerse = std::nullopt;
        co_return;
    }
    const QuranWord word = *found;
    const QString verse = verseKeyOf(word.surah, word.ayah);
    auto lookup = displayTextOf(verse);
    const QString displayText = co_await std::move(lookup);
    if (isClosed()) co_return;

    auto sheet = std::make_shared<MushafAyahActions>();
    sheet->tag = QStringLiteral("ayah_root_") + verse;
    sheet->verseKey = verse;
    sheet->displayText = displayText;
    sheet->root = word.base.value_or(QString());
    sheet->type = word.type;
    sheet->paneMode = studyPaneAvailable;
    // One pass fills two collections: wordsByVerse takes each word, which is what sharing needs,
    // while studyWords skips end marks and words whose base is missing or blank.
    for (const auto& w : words) {
        sheet->wordsByVerse[verseKeyOf(w.surah, w.ayah)].append(w);
        if (w.type != WordType::end && !w.base.value_or(QString()).trimmed().isEmpty()) sheet->studyWords.append(w);
    }
    // A pressed word without a base was filtered out above and gives -1. It then becomes the only
    // study word, at index 0, so the index always points into the list.
    sheet->index = int(sheet->studyWords.indexOf(word));
    if (sheet->index < 0) {
        sheet->studyWords = {word};
        sheet->index = 0;
    }
    auto* host = platform::tryFind<MushafAyahActionsHost>();
    if (host) host->createRootPreview(sheet->tag);
    // The slot is shared because the actions are wired before the entry exists. The pane branch
    // fills it afterwards, and the callbacks see the value through the same pointer; for a sheet
    // it stays empty.
    auto entry = std::make_shared<std::optional<MushafStudyPaneEntry>>();
    wireActions(*sheet, entry, word);

    if (sheet->paneMode) {
        auto* view = platform::tryFind<MushafViewController>();
        auto* reader = platform::tryFind<MushafController>();
        // With two pages side by side, the page of the chosen word becomes the current one.
        if (view && reader && view->viewMode.peek() == MushafViewMode::page &&
            view->axis.peek() == MushafAxis::horizontal && page != reader->currentPage().peek())
            reader->onPageChanged(page, MushafNavSource::programmatic);
        // The actions keep the entry without its sheet, which holds them.
        *entry = MushafStudyPaneEntry{++studySeq_, sheet->tag, nullptr};
        const auto previous = studyPane.peek();
        // Carries the same seq and tag as the copy in the slot. Entries compare by those two
        // alone, so closeStudyPane accepts the copy although its sheet is null.
        studyPane = MushafStudyPaneEntry{studySeq_, sheet->tag, sheet};
        studyWord(word);
        // The tag comes from the verse, so another word of the same verse reuses the preview,
        // which must then stay.
        if (previous && previous->tag != sheet->tag) releasePreviewLater(previous->tag);
        co_return;
    }
    if (!host) co_return;
    auto showing = host->showSheet(sheet);
    co_await std::move(showing);
    if (isClosed()) co_return;
    const auto& shown = studyPane.peek();
    // The pane may have taken up the same tag while the sheet was showing; the preview is then
    // left to it.
    if (!(shown && shown->tag == sheet->tag) && host->hasRootPreview(sheet->tag)) host->removeRootPreview(sheet->tag);
    // Cleared only if it is still this sheet's verse, so a selection made in the meantime
    // survives.
    if (marks_.selectedVerse.peek() == verse) marks_.selectedVerse = std::nullopt;
}

// Shared first step of the actions that leave the sheet or pane. A sheet is popped only if one is
// open, so a sheet that has already gone does not cost another route its place.
void MushafSelectionController::closingStep(bool paneMode, const EntrySlot& entry) {
    if (paneMode) {
        // An entry that has been replaced no longer matches: an action wired for seq 4 leaves the
        // pane alone once seq 5 is shown.
        if (*entry) closeStudyPane(**entry);
        return;
    }
    if (isAppSheetOpen()) {
        if (auto* nav = platform::Nav::tryInstance()) nav->pop();
    }
    clearSelection();
}

// The callbacks hold copies and a guarded pointer, not the sheet itself. Capturing the sheet's
// shared pointer would make it own itself and never be freed.
void MushafSelectionController::wireActions(MushafAyahActions& sheet, const EntrySlot& entry, const QuranWord& word) {
    const QPointer<MushafSelectionController> self(this);
    const bool pane = sheet.paneMode;
    if (pane)
        sheet.studyWord = [self](const QuranWord& w) {
            if (self) self->studyWord(w);
        };
    sheet.close = [self, pane, entry] {
        if (self) self->closingStep(pane, entry);
    };
    sheet.verseNote = [self, pane, entry, word](const QString& key) {
        if (!self) return;
        self->closingStep(pane, entry);
        // A key that does not read notes the pressed word's verse.
        const VerseRef ref = parseVerseKey(key);
        auto* notes = platform::tryFind<MushafNotesLink>();
        if (notes) notes->handleNoteTap(ref.valid() ? ref.surah : word.surah, ref.valid() ? ref.ayah : word.ayah);
    };
    // The coroutines take their captures as arguments: the sheet holding these functions may go
    // while they are suspended.
    sheet.share = [self, pane, entry, tag = sheet.tag, byVerse = sheet.wordsByVerse](QString key, QString rootText,
                                                                                   bool asRoot) {
        return shareVerse(self, pane, entry, tag, byVerse.value(key), key, rootText, asRoot);
    };
    sheet.play = [self, pane, entry](QString key) { return playVerse(self, pane, entry, key); };
    sheet.openRoot = [self, pane, entry, verse = sheet.verseKey](const QuranWord& w) {
        // The check for a base also protects the dereferences below.
        if (!self || !w.base) return;
        // Closing comes before openRoot: in sheet mode it pops the navigator, which afterwards
        // could remove what openRoot had just shown.
        self->closingStep(pane, entry);
        if (auto* host = platform::tryFind<MushafAyahActionsHost>()) host->openRoot(*w.base, w.type);
        // The verse key is the one the sheet was opened for, even if w is a study word from
        // another verse of the page.
        if (auto* analytics = platform::tryFind<AnalyticsService>())
            analytics->capture(QStringLiteral("quran_word_selected"),
                               QVariantMap{{QStringLiteral("word"), w.text},
                                           {QStringLiteral("root"), *w.base},
                                           {QStringLiteral("action"), QStringLiteral("root")},
                                           {QStringLiteral("verse_key"), verse}});
    };
}

}  // namespace app
