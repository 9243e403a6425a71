/*
 * Keeps a verse's study state in observable fields, filled by two coroutines: loadIfNeeded looks
 * up a word's root, and loadBooksIfNeeded fetches the verse's books. Each takes a request number
 * before it waits and drops its answer if the controller has closed or a newer number has been
 * given out. A finished root lookup runs on into recordRootOpened, which saves a learning level
 * and takes its mark back when the save can't be done. A finished book load ends in
 * ensureSelections, which settles on one slug per book type. Only the slugs are kept as the
 * choice; the chosen entries are searched for again at each read.
 */
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/registry.h"

#include <tavrel/build_settings.h>

#include <QHash>

#include <algorithm>
#include <exception>

namespace app {

namespace {

std::optional<QString> slugOf(const TafsirModel& entry) { return entry.book ? entry.book->name : std::nullopt; }

// The two texts the default-book matchers read: the Arabic name without spaces, the name in
// lower case.
std::pair<QString, QString> matcherTexts(const std::optional<BookModel>& book) {
    QString arabic = book ? book->arabicName.value_or(QString()) : QString();
    arabic.remove(QLatin1Char(' '));
    const QString latin = book ? book->name.value_or(QString()).toLower() : QString();
    return {arabic, latin};
}

// The empty checks matter because contains() is true for an empty string: with one word empty, the
// test would otherwise pass on the other word alone.
bool holdsBoth(const QString& text, const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && text.contains(a) && text.contains(b);
}

}  // namespace

AyahRootPreviewController::AyahRootPreviewController(SearchService* search, LearningService* learning,
                                                     QuranService* quran, QObject* parent)
    : platform::Controller(parent), search_(search), learning_(learning), quran_(quran) {}

QCoro::Task<> AyahRootPreviewController::loadIfNeeded(QString rootText, WordType type) {
    // The handle stays in the coroutine's frame to the end, past every wait; whether the
    // controller has closed meanwhile is asked separately with isClosed().
    auto alive = keepAlive();
    const QString text = rootText.trimmed();
    if (text.isEmpty() || type == WordType::end) co_return;
    // The type belongs in the key because it decides which lookup runs below, so the same text
    // under another type is looked up anew.
    const QString key = text + QLatin1Char('|') + wordTypeName(type);
    if (key == rootKey_) {
        if (isLoading.peek()) co_return;  // that very lookup is running
        // This word already has its answer, so only the recording is tried again. A failed lookup
        // is not repeated here either; it runs again once another word has replaced the key.
        if (root.peek() || error.peek()) {
            auto recording = recordRootOpened();
            co_await std::move(recording);
            co_return;
        }
    }
    // Numbered: a quick step to another word starts its own lookup, and only the newest word's
    // answer is shown, so an older word's root never stays on screen.
    if (!search_) co_return;
    const int request = ++rootRequest_;
    // Key and flag are set before the wait, so a second call for the same word meanwhile stops at
    // the checks above.
    rootKey_ = key;
    isLoading = true;
    error = std::nullopt;
    const bool named = type == WordType::name || type == WordType::harf;
    auto lookup = named ? search_->lookupAsmaHorof(text) : search_->search(text);
    const Result<RootSearchResult> result = co_await std::move(lookup);
    // An outdated answer leaves without clearing isLoading, because the newer lookup has set it
    // for itself and will clear it.
    if (isClosed() || request != rootRequest_) co_return;
    if (!result) {
        // Root and error exclude each other after an answer: a failure empties the root, a success
        // empties the error.
        error = FailureMessage::userMessage(result.error());
        root = std::nullopt;
    } else {
        error = std::nullopt;
        root = *result;
    }
    isLoading = false;
    // Runs after isLoading is cleared, so the root is shown without waiting for the connection
    // check or the save.
    auto recording = recordRootOpened();
    co_await std::move(recording);
}

std::optional<double> AyahRootPreviewController::currentProgressLevel() const {
    const auto& shown = root.peek();
    if (!shown) return std::nullopt;
    // Progress carried by the result itself comes first, even if it has no level; only a result
    // without progress is matched by root text in the learner's list.
    if (shown->progress) return shown->progress->level;
    if (!shown->root || !learning_) return std::nullopt;
    const QList<ProgressLevel> list = learning_->progress.peek().value_or(QList<ProgressLevel>());
    for (const ProgressLevel& p : list)
        if (p.root == shown->root) return p.level;
    return std::nullopt;
}

QCoro::Task<> AyahRootPreviewController::recordRootOpened() {
    auto alive = keepAlive();
    // A copy, because another word may replace the root during the waits below.
    const std::optional<RootSearchResult> shown = root.peek();
    const QString text = shown ? shown->root.value_or(QString()).trimmed() : QString();
    // Only a result with an id, the root category and a text that isn't blank is recorded; after a
    // failed lookup there is no root and the call ends here.
    if (!shown || !shown->id || shown->category != WordCategory::root || text.isEmpty()) co_return;
    if (recordedRoots_.contains(text)) co_return;
    recordedRoots_.insert(text);  // before any await: two quick calls save once
    // The session's signed-in flag; a guest's opening is never tried again here.
    if (!AuthState::isLoggedIn().peek()) co_return;
    auto* connectivity = platform::tryFind<ConnectivityService>();
    if (!connectivity || !learning_) {
        // Taken out again so that a later opening of the same root can retry, here as after a
        // failed check or save below.
        recordedRoots_.remove(text);
        co_return;
    }
    auto checking = connectivity->hasInternetConnection();
    const bool online = co_await std::move(checking);
    if (isClosed()) co_return;
    if (!online) {
        recordedRoots_.remove(text);  // tried again the next time the word is opened
        co_return;
    }
    // Never lower a level: a familiar root (0.5) keeps its level.
    const double level = openedRootProgressLevel(currentProgressLevel());
    auto saving = learning_->saveLearningLevel(*shown, level);
    const Result<ProgressLevel> saved = co_await std::move(saving);
    if (isClosed()) co_return;
    if (!saved) {
        recordedRoots_.remove(text);
        co_return;
    }
    const auto& now = root.peek();
    // The level is saved either way, but it goes into the shown result only while the same root is
    // still there; another word must not receive it.
    if (saved->id && saved->level && now && now->root.value_or(QString()).trimmed() == text)
        root = now->copyWithProgress(saved->id, saved->level);
}

QCoro::Task<> AyahRootPreviewController::loadBooksIfNeeded(QString verseKey) {
    auto alive = keepAlive();
    const QString key = verseKey.trimmed();
    if (key.isEmpty()) co_return;
    // A verse counts as loaded only while the list holds something, so one whose books came back
    // empty is asked for again.
    if (key == booksVerseKey_ && !tafsirs.peek().isEmpty()) co_return;
    // Catches a repeat only once the verse has been found, since key and flag are set at that
    // point. An earlier repeat takes a new number, and the first request then drops out.
    if (isBooksLoading.peek() && key == booksVerseKey_) co_return;
    const int request = ++booksRequest_;
    if (!quran_) co_return;
    QList<QuranAyah> verses;
    try {
        auto lookup = quran_->getAyahsByVerseKey({key});
        verses = co_await std::move(lookup);
    } catch (const std::exception&) {
        verses.clear();  // no verse: nothing changes
    }
    if (isClosed() || request != booksRequest_ || verses.isEmpty()) co_return;
    // Set only after the verse lookup has succeeded and is still the newest, so an unknown key
    // doesn't replace the key in use.
    booksVerseKey_ = key;
    isBooksLoading = true;
    booksError = std::nullopt;
    auto loading = quran_->getTafsir(verses.first().surah, verses.first().id);
    const Result<TafsirDataBundle> bundle = co_await std::move(loading);
    if (isClosed() || request != booksRequest_) co_return;  // the newer request owns the flag
    if (!bundle) {
        booksError = FailureMessage::userMessage(bundle.error());
    } else {
        // Indexed by id so that each entry finds its book directly; of two books with the same id,
        // the later one stays.
        QHash<qint64, BookModel> books;
        for (const BookModel& b : bundle->books) books.insert(b.id, b);
        QList<TafsirModel> joined;
        joined.reserve(bundle->tafsirs.size());
        for (const TafsirModel& entry : bundle->tafsirs) {
            // An entry that brings its own book keeps it. One whose id isn't among the books goes
            // through without a book, so its type counts as empty and it is listed under neither
            // tafsir nor sciences.
            if (!entry.book && entry.bookId && books.contains(*entry.bookId)) {
                TafsirModel copy = entry;
                copy.book = books.value(*entry.bookId);
                joined.append(copy);
            } else {
                joined.append(entry);
            }
        }
        // The offline flag, the installed ids and the list must all be in place before
        // ensureSelections, which reads them to decide what can be chosen. Resolved earlier, the
        // choice would rest on the previous verse's books.
        offlineNotice = bundle->offlineNotice.value_or(QString());
        isOffline = bundle->isOffline;
        installedBookIds = bundle->installedBookIds;
        tafsirs.assignAll(joined);
        ensureSelections();
    }
    isBooksLoading = false;
}

QCoro::Task<> AyahRootPreviewController::reloadBooks() {
    auto alive = keepAlive();
    if (!booksVerseKey_ || booksVerseKey_->isEmpty()) co_return;
    // Copied before the reset. Forgetting the key defeats both early returns in loadBooksIfNeeded,
    // even for a load still running, whose answer is then outnumbered. The selected slugs stay, so
    // the same book is kept if it is still available.
    const QString key = *booksVerseKey_;
    booksVerseKey_.reset();
    tafsirs.clear();
    auto loading = loadBooksIfNeeded(key);
    co_await std::move(loading);
}

QList<TafsirModel> AyahRootPreviewController::booksOfType(const QString& type) const {
    QList<TafsirModel> out;
    for (const TafsirModel& entry : tafsirs.get())
        if ((entry.book ? entry.book->type.value_or(QString()) : QString()) == type) out.append(entry);
    return out;
}

bool AyahRootPreviewController::isBookAvailable(std::optional<qint64> bookId) const {
    if (!isOffline.get()) return true;
    // Without an id a book can't be matched to an installed one, so offline it counts as
    // unavailable.
    return bookId && installedBookIds.get().contains(*bookId);
}

std::optional<qint64> AyahRootPreviewController::bookIdOf(const TafsirModel& entry) {
    if (entry.bookId) return entry.bookId;
    if (entry.book) return entry.book->id;
    return std::nullopt;
}

bool AyahRootPreviewController::isAlI3rabAlMuyassar(const std::optional<BookModel>& book) {
    const auto [arabic, latin] = matcherTexts(book);
    // contains() compares letter by letter, so the spelling with the hamza and the bare one each
    // need their own test. The Latin words are in lower case because the name was lowered: "I3rab
    // Al-Muyassar" becomes "i3rab al-muyassar" and holds both.
    return holdsBoth(arabic, QStringLiteral("الإعراب"), QStringLiteral("الميسر")) ||
           holdsBoth(arabic, QStringLiteral("اعراب"), QStringLiteral("ميسر")) ||
           holdsBoth(latin, QStringLiteral("i3rab"), QStringLiteral("muyassar")) ||
           holdsBoth(latin, QStringLiteral("irab"), QStringLiteral("muyassar"));
}

bool AyahRootPreviewController::isWajizBook(const std::optional<BookModel>& book) {
    const auto [arabic, latin] = matcherTexts(book);
    // The second word comes from the build settings. The Arabic one must hold no space, since
    // matcherTexts takes the spaces out of the name; the Latin one is lowered here to match.
    return holdsBoth(arabic, QStringLiteral("الوجيز"), QString::fromUtf8(tavrel::build::kWajizAuthorAr)) ||
           holdsBoth(arabic, QStringLiteral("وجيز"), QString::fromUtf8(tavrel::build::kWajizAuthorArBare)) ||
           holdsBoth(latin, QStringLiteral("wajiz"), QString::fromUtf8(tavrel::build::kWajizAuthorLatin).toLower());
}

void AyahRootPreviewController::ensureSelections() {
    // The present choice goes in as the first candidate, which is how it lasts from verse to
    // verse. A type without books ends with no slug.
    selectedTafsirSlug = resolveSlug(selectedTafsirSlug.peek(), &isWajizBook, SourceFavoriteSettings::lastTafsirBook,
                                     QString::fromLatin1(kTafsirType));
    selectedI3rabSlug = resolveSlug(selectedI3rabSlug.peek(), &isAlI3rabAlMuyassar, SourceFavoriteSettings::lastI3rabBook,
                                    QString::fromLatin1(kI3rabType));
}

std::optional<QString> AyahRootPreviewController::resolveSlug(
    const std::optional<QString>& current, const std::function<bool(const std::optional<BookModel>&)>& matcher,
    const Setting<QString>& lastChoice, const QString& type) const {
    // Candidates are tried in order: current choice, stored choice, default book, first book with
    // text, first book left. Say the reader is offline, A is stored but not installed, B is
    // installed and empty, C is installed with text, and no default matches: A is passed over for
    // now, B has no text, and C is chosen.
    const QList<TafsirModel> books = booksOfType(type);
    if (books.isEmpty()) return std::nullopt;
    QList<TafsirModel> available;
    for (const TafsirModel& entry : books)
        if (isBookAvailable(bookIdOf(entry))) available.append(entry);
    auto availableWithSlug = [&](const QString& slug) {
        return std::any_of(available.cbegin(), available.cend(), [&](const TafsirModel& e) { return slugOf(e) == slug; });
    };
    if (current && availableWithSlug(*current)) return current;
    // The stored choice is only read: an unavailable one stays stored and wins once available.
    const std::optional<QString> stored = SourceFavoritesService::app().lastBook(lastChoice);
    if (stored && availableWithSlug(*stored)) return stored;
    for (const TafsirModel& e : available)
        if (matcher(e.book) && slugOf(e)) return slugOf(e);
    for (const TafsirModel& e : available)
        if (!e.data.value_or(QString()).isEmpty() && slugOf(e)) return slugOf(e);
    // With nothing available the first book is still named, so a returned slug doesn't promise
    // that its book can be read; isBookAvailable has to be asked as well.
    return slugOf(available.isEmpty() ? books.first() : available.first());
}

void AyahRootPreviewController::storeChoice(const Setting<QString>& lastChoice, const QString& slug) {
    SourceFavoritesService::app().storeLastBook(lastChoice, slug);
}

void AyahRootPreviewController::selectTafsirBook(const QString& slug) {
    // The slug is taken unchecked; if no entry carries it, selectedTafsirModel finds nothing until
    // the next ensureSelections.
    selectedTafsirSlug = slug;
    storeChoice(SourceFavoriteSettings::lastTafsirBook, slug);
}

void AyahRootPreviewController::selectI3rabBook(const QString& slug) {
    selectedI3rabSlug = slug;
    storeChoice(SourceFavoriteSettings::lastI3rabBook, slug);
}

std::optional<TafsirModel> AyahRootPreviewController::selectedOf(const std::optional<QString>& slug) const {
    // Searches the entries of both types together, so if two books share a slug the earlier entry
    // is returned.
    for (const TafsirModel& entry : tafsirs.get())
        if (slugOf(entry) == slug) return entry;
    return std::nullopt;
}

std::optional<TafsirModel> AyahRootPreviewController::selectedTafsirModel() const {
    return selectedOf(selectedTafsirSlug.get());
}

std::optional<TafsirModel> AyahRootPreviewController::selectedI3rabModel() const {
    return selectedOf(selectedI3rabSlug.get());
}

void AyahRootPreviewController::increaseTafsirFontSize() {
    // Clamped at both ends: from 18, seven steps up reach 32 and an eighth changes nothing, while
    // three steps down reach 12.
    tafsirFontSize = std::clamp(tafsirFontSize.peek() + kFontSizeStep, kFontSizeMin, kFontSizeMax);
}

void AyahRootPreviewController::decreaseTafsirFontSize() {
    tafsirFontSize = std::clamp(tafsirFontSize.peek() - kFontSizeStep, kFontSizeMin, kFontSizeMax);
}

}  // namespace app
