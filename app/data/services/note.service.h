#pragma once
// The user's notes: every call through a safe call, with the verse text attached to Quran notes
// from the Quran text store. Keeps no state. A call whose service is destroyed while it waits
// touches it no more: a load fails, a note already created comes without its verse.

#include "app/data/models/note.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class NoteRepository;
class QuranService;

class NoteService {
public:
    NoteService(std::shared_ptr<NoteRepository> repository, QuranService* quran);
    virtual ~NoteService() { *alive_ = false; }

    // All notes in the service's order, Quran notes with their verse where it was found. A
    // failed verse lookup fails the load.
    virtual QCoro::Task<Result<QList<NoteModel>>> loadNotes();
    // The created note as the service returned it, with its verse for a Quran note. The note
    // is created once the service said so: a failed verse lookup only leaves it without a verse.
    virtual QCoro::Task<Result<NoteModel>> createNote(NoteModel note);
    // The updated note as the service returned it (no verse attached).
    virtual QCoro::Task<Result<NoteModel>> updateNote(NoteModel note);
    virtual QCoro::Task<Result<void>> deleteNote(qint64 id);

private:
    QCoro::Task<QList<NoteModel>> loadWithVerses();
    QCoro::Task<NoteModel> createWithVerse(NoteModel note);

    std::shared_ptr<NoteRepository> repository_;
    QuranService* quran_;
    // False once the service is destroyed; each call holds a copy.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
