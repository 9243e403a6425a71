#pragma once
// The one in-memory state of the user's notes. The notes screen shows it; the reader's verse
// selection, the ayah actions and a root page's actions fan read its two lists and open its add
// and edit sheets through handleNoteTap. It loads on sign-in and forgets the lists on sign-out,
// so that the next person at the machine does not see them.

#include "app/data/models/note.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QMetaObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class AuthService;
class NoteService;

struct NoteTap {
    std::optional<EntryType> type;
    std::optional<QString> root;
    std::optional<int> surah;
    std::optional<int> aya;
    bool review = false;
};

class NotesController : public platform::Controller {
    Q_OBJECT
public:
    NotesController(std::shared_ptr<NoteService> notes, AuthService* auth, QObject* parent = nullptr);
    ~NotesController() override;

    platform::RxList<NoteModel> rootNotes;
    platform::RxList<NoteModel> quranNotes;
    platform::Rx<bool> isLoading{false};
    // The newest load's failure (none once a load succeeds): the lists are then not known.
    platform::Rx<std::optional<Failure>> loadFailure;
    // The text of the add and edit sheets.
    platform::Rx<QString> noteText;

    void onInit() override;
    void onClose() override;

    // Newest load wins; the flag drops when it ends. A failed load empties the lists and keeps
    // its failure, which the screen shows in their place.
    QCoro::Task<> fetchNotes();

    // The first root note whose root equals the trimmed argument; none for an empty one.
    std::optional<NoteModel> getNoteByRoot(const std::optional<QString>& root) const;
    std::optional<NoteModel> getNoteByAyah(std::optional<int> surah, std::optional<int> aya) const;

    // The edit sheet of the matching note, else the add sheet. A tap that names neither a root
    // nor both verse numbers has nothing to attach a note to and does nothing.
    void handleNoteTap(NoteTap tap);
    void showAddNoteDialog(EntryType type, std::optional<QString> root = {}, std::optional<int> surah = {},
                           std::optional<int> aya = {}, bool review = false);
    void showEditNoteDialog(NoteModel note, EntryType type, bool review = false);

    // Creates the note; on success it goes to the front of its list. True when stored.
    QCoro::Task<bool> saveNewNote(EntryType type, QString text, std::optional<QString> root, std::optional<int> surah,
                                  std::optional<int> aya);
    // True when the service stored the change.
    QCoro::Task<bool> updateNoteContent(NoteModel note, QString text, std::optional<EntryType> type = std::nullopt);
    // True when the note is gone. A note without a service id was never stored there: it is
    // only dropped from the lists.
    QCoro::Task<bool> deleteNote(NoteModel note);

    // Sheets present through this hook (tests replace it); the default shows the app sheet.
    std::function<void(QWidget* content)> presentSheet;

private:
    void forget();

    std::shared_ptr<NoteService> notes_;
    AuthService* auth_;
    int loadRequest_ = 0;
    QMetaObject::Connection signedIn_;
};

}  // namespace app
