/*
 * Keeps the user's notes in two lists, root notes and verse notes, and carries loads, adds, edits
 * and deletes between them and the note service. Signing in starts a load and signing out empties
 * the state. A tap looks its note up in the lists and opens a sheet through presentSheet. The
 * coroutines hold keepAlive() across the service call and test isClosed() after it, so a
 * controller closed meanwhile leaves its lists untouched and shows no message. An add or edit
 * reaches a list only after the service reports success.
 */
#include "app/presentation/notes/controllers/notes.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/note.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/notes/widgets/note_sheet.widget.h"
#include "platform/async/detach.h"

namespace app {

namespace {

using platform::detach;
void tell(const QString& text) { GetSnackbars::shortSnackbar(text); }
void tellFailure(const Failure& failure) { tell(Message::fromFailure(failure).toString()); }

}  // namespace

NotesController::NotesController(std::shared_ptr<NoteService> notes, AuthService* auth, QObject* parent)
    : platform::Controller(parent), notes_(std::move(notes)), auth_(auth) {
    // The sheet's task is detached because nothing here waits for the sheet to close; saving and
    // deleting report through their own coroutines.
    presentSheet = [](QWidget* content) {
        AppSheetOptions options;
        options.isScrollControlled = true;
        options.surfaceBackground = true;
        platform::detach(showAppSheet([content] { return content; }, options));
    };
}

// Covers a controller destroyed without onClose(); disconnecting a connection that is already gone
// does nothing.
NotesController::~NotesController() { QObject::disconnect(signedIn_); }

void NotesController::onInit() {
    if (!auth_) return;
    // Loads at once for a user who is already signed in; the subscription below handles the later
    // changes.
    if (auth_->isLoggedIn.peek()) detach(fetchNotes());
    signedIn_ = platform::ever(auth_->isLoggedIn, this, [this] {
        if (auth_->isLoggedIn.peek()) detach(fetchNotes());
        else forget();
    });
}

void NotesController::onClose() {
    QObject::disconnect(signedIn_);
    noteText = QString();
}

void NotesController::forget() {
    // A later answer of the previous user's load must not bring the lists back.
    ++loadRequest_;
    // The load dropped by the new request number returns before it resets this flag, so it has to
    // be lowered here.
    isLoading = false;
    loadFailure = std::nullopt;
    rootNotes.clear();
    quranNotes.clear();
    noteText = QString();
}

QCoro::Task<> NotesController::fetchNotes() {
    auto alive = keepAlive();
    // Each load takes the next number. If load 1 is still waiting when load 2 starts, loadRequest_
    // is 2, so the answer to 1 is discarded whenever it comes, and isLoading stays up until 2
    // ends.
    const int request = ++loadRequest_;
    isLoading = true;
    auto load = notes_->loadNotes();
    Result<QList<NoteModel>> result = co_await std::move(load);
    if (isClosed() || request != loadRequest_) co_return;
    if (result) {
        QList<NoteModel> roots, quran;
        // Everything that is not of type ROOT counts as a verse note.
        for (const NoteModel& n : *result) (n.type == EntryType::ROOT ? roots : quran).append(n);
        rootNotes.assignAll(roots);
        quranNotes.assignAll(quran);
        loadFailure = std::nullopt;
    } else {
        rootNotes.clear();
        quranNotes.clear();
        // A guest, or an account the service refuses notes to (401, 403), has none to miss; any
        // other failure leaves the notes unknown, and the screen says so.
        const std::optional<int> code = result.error().statusCode();
        // A failure without a status code is not a refusal, so a signed-in user sees it.
        const bool refused = code && (*code == 401 || *code == 403);
        loadFailure = auth_ && auth_->isLoggedIn.peek() && !refused ? std::optional<Failure>(result.error()) : std::nullopt;
    }
    isLoading = false;
}

std::optional<NoteModel> NotesController::getNoteByRoot(const std::optional<QString>& root) const {
    if (!root) return std::nullopt;
    const QString wanted = root->trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    for (const NoteModel& n : rootNotes.peek())
        if (n.content.root && *n.content.root == wanted) return n;
    return std::nullopt;
}

std::optional<NoteModel> NotesController::getNoteByAyah(std::optional<int> surah, std::optional<int> aya) const {
    // Without this check an empty surah and aya would equal the empty fields of a note that has no
    // verse.
    if (!surah || !aya) return std::nullopt;
    for (const NoteModel& n : quranNotes.peek())
        if (n.content.surah == surah && n.content.aya == aya) return n;
    return std::nullopt;
}

void NotesController::handleNoteTap(NoteTap tap) {
    // A root decides the kind even when the type says otherwise. A ROOT tap with no usable root
    // stops below and does not fall back to its verse numbers.
    const bool rootNote = tap.type == EntryType::ROOT || tap.root.has_value();
    if (rootNote) {
        if (!tap.root || tap.root->trimmed().isEmpty()) return;
        if (auto note = getNoteByRoot(tap.root)) return showEditNoteDialog(*note, EntryType::ROOT, tap.review);
        return showAddNoteDialog(EntryType::ROOT, tap.root->trimmed(), std::nullopt, std::nullopt, tap.review);
    }
    if (!tap.surah || !tap.aya) return;
    if (auto note = getNoteByAyah(tap.surah, tap.aya)) return showEditNoteDialog(*note, EntryType::QURAN);
    showAddNoteDialog(EntryType::QURAN, std::nullopt, tap.surah, tap.aya);
}

void NotesController::showAddNoteDialog(EntryType type, std::optional<QString> root, std::optional<int> surah,
                                        std::optional<int> aya, bool review) {
    // Both sheets share noteText, so whatever the last one left is cleared before a new one opens.
    noteText = QString();
    NoteSheetSpec spec;
    spec.type = type;
    spec.root = root;
    spec.surah = surah;
    spec.aya = aya;
    spec.review = review;
    // The widget is built only when there is a hook to take it; otherwise nothing would own it.
    if (presentSheet) presentSheet(new NoteSheet(this, spec));
}

void NotesController::showEditNoteDialog(NoteModel note, EntryType type, bool review) {
    noteText = note.text();
    NoteSheetSpec spec;
    spec.type = type;
    spec.note = note;
    spec.review = review;
    if (presentSheet) presentSheet(new NoteSheet(this, spec));
}

QCoro::Task<bool> NotesController::saveNewNote(EntryType type, QString text, std::optional<QString> root,
                                               std::optional<int> surah, std::optional<int> aya) {
    auto alive = keepAlive();
    NoteModel note;
    // Zero means not stored yet; deleteNote() treats ids of zero or less the same way.
    note.id = 0;
    note.type = type;
    note.content.content = text.trimmed();
    if (type == EntryType::ROOT) {
        note.content.root = root;
    } else {
        note.content.surah = surah;
        note.content.aya = aya;
    }
    auto create = notes_->createNote(note);
    Result<NoteModel> result = co_await std::move(create);
    // The caller still learns whether the service stored the note, though the list is left alone.
    if (isClosed()) co_return bool(result);
    if (!result) {
        tellFailure(result.error());
        co_return false;
    }
    (type == EntryType::ROOT ? rootNotes : quranNotes).insert(0, *result);
    tell(QStringLiteral("تمت الإضافة بنجاح"));
    co_return true;
}

QCoro::Task<bool> NotesController::updateNoteContent(NoteModel note, QString text, std::optional<EntryType> type) {
    auto alive = keepAlive();
    // `type` chooses which reference is sent and which list is updated; the note sent keeps its
    // own type.
    const EntryType kind = type.value_or(note.type);
    NoteModel changed;
    changed.id = note.id;
    changed.type = note.type;
    if (kind == EntryType::ROOT) changed.content.root = note.content.root;
    else {
        changed.content.surah = note.content.surah;
        changed.content.aya = note.content.aya;
    }
    changed.content.content = text.trimmed();
    changed.content.ayah = note.content.ayah;
    auto update = notes_->updateNote(changed);
    Result<NoteModel> result = co_await std::move(update);
    if (isClosed()) co_return bool(result);
    if (!result) {
        tellFailure(result.error());
        co_return false;
    }
    NoteModel stored = *result;
    // The ayah is carried over from the note passed in, whatever the answer holds.
    stored.content.ayah = note.content.ayah;
    auto& list = kind == EntryType::ROOT ? rootNotes : quranNotes;
    const QList<NoteModel>& items = list.peek();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].id == stored.id) {
            list.replace(i, stored);
            // `items` refers to the list just changed, so the walk stops here. When no id matches,
            // no list changes and the result is still true.
            break;
        }
    }
    tell(QStringLiteral("تم التعديل بنجاح"));
    co_return true;
}

QCoro::Task<bool> NotesController::deleteNote(NoteModel note) {
    auto alive = keepAlive();
    // Without a service id only the whole value can identify the note, so all equal copies go.
    const auto same = [&note](const NoteModel& n) { return n == note; };
    if (!note.id || *note.id <= 0) {
        rootNotes.removeWhere(same);
        quranNotes.removeWhere(same);
        tell(QStringLiteral("تم حذف الملاحظة بنجاح"));
        co_return true;
    }
    const qint64 id = *note.id;
    auto remove = notes_->deleteNote(id);
    Result<void> result = co_await std::move(remove);
    if (isClosed()) co_return bool(result);
    if (!result) {
        tellFailure(result.error());
        co_return false;
    }
    // An id does not tell which list holds the note, so both are searched.
    const auto withId = [id](const NoteModel& n) { return n.id == id; };
    rootNotes.removeWhere(withId);
    quranNotes.removeWhere(withId);
    tell(QStringLiteral("تم حذف الملاحظة بنجاح"));
    co_return true;
}

}  // namespace app
